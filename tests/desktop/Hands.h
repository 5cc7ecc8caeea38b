#pragma once
// The user's hands on the X server's mouse and keyboard (through the
// server's XTEST extension, tests/support/XMouse.h and XKeys.h): the
// server hands the events to the window under the pointer or with the
// focus, as it does those of a real hand. Each step returns once the
// program has handled it (the release of the button, the press of the
// key, which may bring up a dialog that the user answers meanwhile).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>

#include "tests/app/AppTestUtil.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/support/WmTitle.h"
#include "tests/support/XKeys.h"
#include "tests/support/XMouse.h"

namespace tavi::test {

// A widget by its class and name, for a failure's message.
inline std::string WidgetName(const QWidget* w) {
  return w ? ClassOf(w) + " '" + w->objectName().toStdString() + "'" : std::string("nothing");
}

// Where the user clicks a check box or a radio button: on its square or
// circle; else the middle of the widget.
inline QRect ClickArea(QWidget* w) {
  QStyleOptionButton box;
  box.initFrom(w);
  if (qobject_cast<QCheckBox*>(w)) return w->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
  if (qobject_cast<QRadioButton*>(w)) return w->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &box, w);
  return w->rect();
}

class CHands final : public QObject {
 public:
  CHands() { qApp->installEventFilter(this); }
  ~CHands() override { qApp->removeEventFilter(this); }

  // A click of the left button on the widget, where ClickArea says, or
  // where given.
  ::testing::AssertionResult Click(QWidget* w) { return Click(w, ClickArea(w).center()); }
  ::testing::AssertionResult Click(QWidget* w, QPoint at) {
    xcb_connection_t* c = wmtitle::Connection();
    if (!c) return ::testing::AssertionFailure() << "not on an X display";
    // The user clicks what the screen shows there: a window still laying
    // itself out (a busy machine lets it take its time) is waited for
    // until the widget is the one under the point.
    QPoint on = w->mapToGlobal(at);
    const auto under = [&] {
      on = w->mapToGlobal(at);
      QWidget* there = QApplication::widgetAt(on);
      return there && (there == w || w->isAncestorOf(there));
    };
    if (!WaitFor(under, 10000))
      return ::testing::AssertionFailure() << "the point of " << WidgetName(w) << " to click shows "
                                           << WidgetName(QApplication::widgetAt(on));
    const int seen = mouseUps_;
    if (!(xmouse::MoveTo(c, on.x(), on.y()) && xmouse::Press(c) && xmouse::Release(c)))
      return ::testing::AssertionFailure() << "the X server refused the mouse (no XTEST?)";
    if (!WaitFor([&] { return mouseUps_ > seen; }, 10000))
      return ::testing::AssertionFailure() << "the program was not told of the click on " << WidgetName(w);
    return ::testing::AssertionSuccess();
  }
  // Keys typed one after the other: digits, '.', '-' and letters, whose X
  // key symbols are their (lower-case) characters; or one key by its symbol.
  ::testing::AssertionResult Type(const QString& text) {
    for (QChar ch : text)
      if (auto r = Key(ch.toLower().unicode()); !r) return r << " (typing \"" << text.toStdString() << "\")";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Key(uint32_t symbol) {
    xcb_connection_t* c = wmtitle::Connection();
    if (!c) return ::testing::AssertionFailure() << "not on an X display";
    const int seen = keyDowns_;
    if (!xkeys::Type(c, symbol))
      return ::testing::AssertionFailure() << "the X server took no key 0x" << std::hex << symbol;
    if (!WaitFor([&] { return keyDowns_ > seen; }, 10000))
      return ::testing::AssertionFailure() << "the program was not told of the key 0x" << std::hex << symbol;
    return ::testing::AssertionSuccess();
  }

 private:
  // Each input event comes to one of the program's windows first, once.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o->isWindowType()) {
      if (e->type() == QEvent::MouseButtonRelease) ++mouseUps_;
      if (e->type() == QEvent::KeyPress) ++keyDowns_;
    }
    return false;
  }
  int mouseUps_ = 0;
  int keyDowns_ = 0;
};

}  // namespace tavi::test
