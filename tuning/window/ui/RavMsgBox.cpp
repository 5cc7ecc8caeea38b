/*
 * Wraps the shared message box and Qt's file dialog for the tuning tool. Error records are turned
 * into text first and then take the same path as plain messages, so both get their caption from
 * the flags.
 */
#include "tuning/window/ui/RavMsgBox.h"

#include <QFileDialog>

#include "common/Folders.h"
#include "common/MsgBox.h"
#include "record/MonitFileDlg.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"

namespace tavi {

int MsgBoxRavEriZevi(const QString& text, unsigned flags) {
  MsgBoxRequest r;
  r.caption = RavCaption(RavMsgBoxCaptionNo(flags));
  r.text = text;
  r.flags = flags;
  return ExecMsgBox(r);
}

int DspMsgErrRavEriZevi(const SInfoErrRavEriZeviTool& err, int codeLang, unsigned flags, const QString& detail) {
  RavLibMsgFn lib;
  // Without the library function, lib stays an empty callable and is passed on as such.
  if (auto* fn = RavFns().GetMsgErrRavEriZevi)
    lib = [fn](int32_t code, int32_t lang, char16_t* buf, int32_t len) { return fn(code, lang, buf, len); };
  QString text = RavErrorMessage(err, codeLang, lib);
  if (!detail.isEmpty()) text += u'\n' + detail;
  return MsgBoxRavEriZevi(text, flags);
}

QString RavFileDialog(QWidget* owner, const QString& filter, const QString& ext, bool save) {
  const auto& dataFolder = MonitFileDlg().folderDat;
  // Only the part of the filter before the first bar reaches Qt, which reads the pattern from its
  // parentheses.
  QFileDialog dlg(owner, QString(), dataFolder ? dataFolder() : GetFolderSetting(), filter.section(u'|', 0, 0));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setDefaultSuffix(ext);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!save) dlg.setFileMode(QFileDialog::ExistingFile);
  return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().front() : QString();
}

}  // namespace tavi
