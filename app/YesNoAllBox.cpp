/*
 * Puts one question to the user, or to the installed hook, and returns the ID of the answer. A
 * single button list drives the button set, the captions and the translation of the result, so the
 * three cannot drift apart.
 */
#include "app/YesNoAllBox.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <mutex>
#include <vector>

#include "common/MsgText.h"

namespace tavi {

namespace {

std::mutex g_hookMutex;
YesNoAllHook g_hook;

constexpr int kMsgYes = 1531;       // "はい(&Y)"
constexpr int kMsgNo = 1532;        // "いいえ(&N)"
constexpr int kMsgCancel = 1533;    // "キャンセル"
constexpr int kMsgNoToAll = 1534;   // "すべていいえ(&O)"
constexpr int kMsgYesToAll = 1535;  // "すべてはい(&A)"

}  // namespace

void SetYesNoAllHook(YesNoAllHook hook) {
  std::lock_guard<std::mutex> g(g_hookMutex);
  g_hook = std::move(hook);
}

int ShowYesNoAllBox(QWidget* owner, const QString& caption, const QString& text, bool cancel) {
  YesNoAllRequest req{caption, text, cancel};
  {
    YesNoAllHook hook;
    {
      std::lock_guard<std::mutex> g(g_hookMutex);
      // The hook is copied under the lock and called after its release, so a hook may itself call
      // SetYesNoAllHook without a deadlock.
      hook = g_hook;
    }
    if (hook) return hook(req);
  }
  QMessageBox box(owner);
  box.setObjectName(QStringLiteral("YesNoAllBox"));
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);  // the text may carry a file path
  box.setText(text);
  box.setIcon(QMessageBox::Question);
  struct Btn {
    QMessageBox::StandardButton sb;
    int msg;
    int id;
  };
  std::vector<Btn> btns = {{QMessageBox::Yes, kMsgYes, kIdYes}, {QMessageBox::No, kMsgNo, kIdNo}};
  if (cancel) btns.push_back({QMessageBox::Cancel, kMsgCancel, kIdCancel});
  btns.push_back({QMessageBox::NoToAll, kMsgNoToAll, kIdNoToAll});
  btns.push_back({QMessageBox::YesToAll, kMsgYesToAll, kIdYesToAll});
  QMessageBox::StandardButtons all;
  for (const Btn& b : btns) all |= b.sb;
  // The buttons must exist before the next loop, because button() returns null for one that has
  // not been added.
  box.setStandardButtons(all);
  for (const Btn& b : btns) box.button(b.sb)->setText(MsgText(b.msg));
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(cancel ? QMessageBox::Cancel : QMessageBox::No);
  const int r = box.exec();
  for (const Btn& b : btns)
    if (r == b.sb) return b.id;
  // Reached when exec() returns none of the listed buttons; the answer is then the one that Escape
  // gives.
  return cancel ? kIdCancel : kIdNo;
}

}  // namespace tavi
