#pragma once
// The main window connected to simulated controllers on an in-process
// line, in maker mode, for the value monitors' end-to-end tests and their
// screenshot program.
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

#include "common/StallWatch.h"
#include "tests/monitor/MonitRig.h"

namespace tavi::test {

// A value or window the program's polling brings is waited for as long as
// the program itself waits on a stalled step: a busy machine polls late.
inline constexpr int kUpTo = static_cast<int>(CStallWatch::kDefaultLimitMs);

class MainSession : public MonitSession {
 public:
  // prt: "00000001" Modbus, "00000000" the old protocol.
  void Open(const QString& prt) {
    std::vector<std::pair<QString, QString>> more = {{"Flg0:", "80000401"}};
    if (fontSize > 0) more.push_back({QStringLiteral("Font:"), QString::number(fontSize)});
    MonitSession::Open(prt, more);
  }
  // Starts the line and the main window; success once the axes are listed
  // and the MANU mode chosen (the old protocol asks for none), else what
  // was missing.
  ::testing::AssertionResult Connect(SimLine& line, int axes, bool ascii = false) {
    line.Start(false, ascii ? SimLine::kAscii : SimLine::kModbus);
    Open(ascii ? QStringLiteral("00000000") : QStringLiteral("00000001"));
    return WaitConnected(axes, !ascii, 20000);
  }
  // The child window of a kind, once it is there.
  template <class T>
  T* WaitWindow() {
    T* f = nullptr;
    WaitFor([&] { return (f = w->findChild<T*>()) != nullptr; }, kUpTo);
    return f;
  }
  // The next axis choice takes the first offered axis.
  static void ChooseFirstAxis() {
    OnNextModal([](QDialog* d) {
      auto* list = d->findChild<QListWidget*>(QStringLiteral("ListBox1"));
      if (list && list->count() > 0) list->setCurrentRow(0);
      if (auto* b = d->findChild<QPushButton*>(QStringLiteral("bSelectOne"))) b->click();
      if (auto* ok = d->findChild<QPushButton*>(QStringLiteral("bOK"))) ok->click();
    });
  }

  int fontSize = 0;  // the main window's font size in points; 0: the default
};

// The window with its frame in the work area.
inline QWidget* FrameOf(QWidget* w) {
  auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
  return sub ? sub : w;
}

}  // namespace tavi::test
