#include "common/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <mutex>

#include "common/Layout.h"
#include "common/MsgText.h"

namespace tavi {

namespace {

std::mutex g_hookMutex;
MsgBoxHook g_hook;

QString IconCaption(unsigned icon) {
  switch (icon) {
    case 0x10: return MsgText(118);
    case 0x20: return MsgText(117);
    case 0x30: return MsgText(115);
    case 0x40: return MsgText(116);
    default: return MsgText(0);
  }
}

// Captions are at most 255 characters; box texts at most 511.
QString Capped(QString s, int max) {
  if (s.size() > max) s.truncate(max);
  return s;
}

QString Tail(int m) {
  QString s = QStringLiteral("\r\n\r\n");
  if (m >= 0) s += MsgText(m);
  return s;
}

}  // namespace

MsgBoxRequest MakeMsgBox(const QString& text, unsigned flags) {
  MsgBoxRequest r;
  r.text = text;
  r.flags = flags;
  const unsigned icon = flags & 0x70;
  if (icon == kMbIconPrgAlarm) {
    r.caption = MsgText(1523);
    r.flags = flags & ~0x40u;  // shows the stop icon
  } else {
    r.caption = IconCaption(icon);
  }
  r.caption = Capped(r.caption, 255);
  return r;
}

MsgBoxRequest MakeMsgBoxComposed(const QString& text, unsigned flags) {
  MsgBoxRequest r;
  r.text = Capped(text, 511);
  r.flags = flags;
  r.caption = Capped(IconCaption(flags & 0x70), 255);
  return r;
}

QString ComposeTextAxisPnt(int n, int m, int axis, int position) {
  QString s = MsgText(n);
  if (axis >= 0) s += Capped(FormatMsg(MsgText(107), {axis}), 99);
  if (position >= 0) s += Capped(FormatMsg(MsgText(409), {position}), 99);
  return s + Tail(m);
}

QString ComposeTextAxisPrg(int n, int m, int axis, int program) {
  QString s = MsgText(n);
  if (axis >= 0) s += Capped(FormatMsg(MsgText(107), {axis}), 99);
  if (program >= 0) s += Capped(FormatMsg(MsgText(1528), {program}), 99);
  return s + Tail(m);
}

QString ComposeTextTextPrg(int n, int m, const QString& text, int program) {
  QString s = MsgText(n) + u'[' + text + u']';
  if (program >= 0) s += Capped(FormatMsg(MsgText(1528), {program}), 99);
  return s + Tail(m);
}

int ShowMsgBox(const QString& text, unsigned flags) { return ExecMsgBox(MakeMsgBox(text, flags)); }

int ShowMsgBoxAxisPnt(int n, int m, int axis, int position, unsigned flags) {
  return ExecMsgBox(MakeMsgBoxComposed(ComposeTextAxisPnt(n, m, axis, position), flags));
}

int ShowMsgBoxAxisPrg(int n, int m, int axis, int program, unsigned flags) {
  return ExecMsgBox(MakeMsgBoxComposed(ComposeTextAxisPrg(n, m, axis, program), flags));
}

int ShowMsgBoxTextPrg(int n, int m, const QString& text, int program, unsigned flags) {
  return ExecMsgBox(MakeMsgBoxComposed(ComposeTextTextPrg(n, m, text, program), flags));
}

void SetMsgBoxHook(MsgBoxHook hook) {
  std::lock_guard<std::mutex> g(g_hookMutex);
  g_hook = std::move(hook);
}

int ExecMsgBox(const MsgBoxRequest& request) { return ExecMsgBox(request, nullptr); }

namespace {

// A box at least as wide as its caption asks. Qt sizes a box to its text
// and buttons alone, so that over a short text the window manager's title
// bar cuts the caption (the program's title) in the middle. The caption's
// room goes into the box's layout as the least width of its row of
// buttons, which spans the box: Qt's own sizing, which fixes the box's size
// when it is shown and after each change of its layout, then gives the
// text, the buttons and the caption their room in one step, and places the
// box over its owner at that width. Nothing here reads the box's present
// width: the window system may still report the size the window had before
// Qt sized it (a late report of its first move), and a width taken from
// that would be narrower than the text.
class CCaptionWideBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::WindowTitleChange: KeepCaptionRoom(); break;
      default: break;
    }
    return QMessageBox::event(e);
  }

 private:
  // The row of buttons at least as wide as the caption's room within the
  // layout's margins; a change posts a layout request, on which Qt sizes
  // the box again.
  void KeepCaptionRoom() {
    auto* buttons = findChild<QDialogButtonBox*>();
    if (!buttons || !layout()) return;
    int left = 0, right = 0;
    layout()->getContentsMargins(&left, nullptr, &right, nullptr);
    const QMargins own = contentsMargins();
    buttons->setMinimumWidth(std::max(0, CaptionRoomWidth(this) - left - right - own.left() - own.right()));
  }
};

QMessageBox::StandardButton ButtonOfId(int id) {
  switch (id) {
    case kIdOk: return QMessageBox::Ok;
    case kIdCancel: return QMessageBox::Cancel;
    case kIdAbort: return QMessageBox::Abort;
    case kIdRetry: return QMessageBox::Retry;
    case kIdIgnore: return QMessageBox::Ignore;
    case kIdYes: return QMessageBox::Yes;
    case kIdNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

}  // namespace

void CMsgBoxHandle::End(int id) {
  if (box_) box_->done(ButtonOfId(id));
}

int ExecMsgBox(const MsgBoxRequest& request, CMsgBoxHandle* handle) {
  {
    MsgBoxHook hook;
    {
      std::lock_guard<std::mutex> g(g_hookMutex);
      hook = g_hook;
    }
    if (hook) return hook(request);
  }
  CCaptionWideBox box(QApplication::activeWindow());
  box.setObjectName(QStringLiteral("MsgBox"));
  box.setWindowTitle(request.caption);
  box.setTextFormat(Qt::PlainText);  // texts may carry controller data
  if (request.flags & kMbTopMost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  QString text = request.text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(text);
  switch (request.flags & 0x70) {
    case 0x10: box.setIcon(QMessageBox::Critical); break;
    case 0x20: box.setIcon(QMessageBox::Question); break;
    case 0x30: box.setIcon(QMessageBox::Warning); break;
    case 0x40: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  struct Btn {
    QMessageBox::StandardButton sb;
    int id;
  };
  std::vector<Btn> btns;
  switch (request.flags & 0x0F) {
    case kMbOkCancel: btns = {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}}; break;
    case kMbAbortRetryIgnore:
      btns = {{QMessageBox::Abort, kIdAbort}, {QMessageBox::Retry, kIdRetry}, {QMessageBox::Ignore, kIdIgnore}};
      break;
    case kMbYesNoCancel:
      btns = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
      break;
    case kMbYesNo: btns = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}}; break;
    case kMbRetryCancel: btns = {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}}; break;
    default: btns = {{QMessageBox::Ok, kIdOk}}; break;
  }
  QMessageBox::StandardButtons all;
  for (const auto& b : btns) all |= b.sb;
  box.setStandardButtons(all);
  if (auto* ok = box.button(QMessageBox::Ok)) ok->setText(MsgText(69));
  if (auto* cancel = box.button(QMessageBox::Cancel)) cancel->setText(MsgText(70));
  const size_t def = (request.flags & 0x300) >> 8;
  if (def < btns.size()) box.setDefaultButton(btns[def].sb);
  // Closing the box with Escape or the title bar counts as Cancel where the
  // box has one, else as its only button (OK).
  if (handle) handle->box_ = &box;
  const int r = box.exec();
  if (handle) handle->box_.clear();
  for (const auto& b : btns)
    if (r == b.sb) return b.id;
  for (const auto& b : btns)
    if (b.id == kIdCancel) return kIdCancel;
  return btns.size() == 1 ? btns[0].id : kIdCancel;
}

}  // namespace tavi
