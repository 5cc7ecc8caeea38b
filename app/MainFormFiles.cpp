// The main window's shared file dialogs, the default folder of file
// dialogs and the recent-files list.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <QMdiArea>

#include "app/FileActions.h"
#include "app/MainForm.h"
#include "app/MaintActions.h"
#include "app/PollTimers.h"
#include "common/EnvSetting.h"
#include "common/FileHistoryMenu.h"
#include "common/Folders.h"

namespace tavi {
namespace {

// Stays empty until SetFileDlgRunner is called; while it is empty, ExecFileDlg runs the dialog's
// own exec().
FileDlgRunner g_runner;

}  // namespace

// A runner stands in for exec() and must return QDialog::Accepted for the choice to count. An
// empty runner brings exec() back.
void SetFileDlgRunner(FileDlgRunner runner) { g_runner = std::move(runner); }

// The pair in use: the classic dialogs, or the new-style ones when the
// settings say so. Both are the same dialog here; each keeps its own state.
static int DlgSlot(int save) {
  const bool newStyle = (uint32_t(EnvSetting.Flg0) & kFlg0NewFileDialogs) != 0;
  // Slots 0 and 1 are open and save of the classic pair, 2 and 3 those of the new-style pair: with
  // the flag set and save nonzero, 2 + 1 gives slot 3. The flag is read at each call, so
  // PrepFileDlg and the ExecFileDlg that follows must run under the same setting to meet in one
  // slot.
  return (newStyle ? 2 : 0) + (save ? 1 : 0);
}

void TMainForm::PrepFileDlg(int save, const QString& folder, const QString& defaultExt, const QString& filter,
                            int filterIndex, const QString& fileName) {
  PrepFileDlgState(&dlgState_[DlgSlot(save)], folder, defaultExt, filter, filterIndex, fileName);
}

const FileDlgState& TMainForm::FileDlgStateOf(int save) const { return dlgState_[DlgSlot(save)]; }

// Returns 0 with *path filled, or -1 with *path and the kept state untouched. The state comes from
// the last PrepFileDlg for the same slot, or from the last accepted run.
int TMainForm::ExecFileDlg(int save, QString* path) {
  FileDlgState& s = dlgState_[DlgSlot(save)];
  QFileDialog dlg(this);
  dlg.setObjectName(QString::fromLatin1(save ? "SaveDialog" : "OpenDialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!s.folder.isEmpty()) dlg.setDirectory(s.folder);
  QString ext = s.defaultExt;
  // Drops one leading dot only: ".abc" becomes "abc".
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  dlg.setDefaultSuffix(ext);
  const QStringList filters = NameFiltersOf(SplitFilterTypes(s.filter));
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // filterIndex counts from 1 and the list from 0. With three filters, index 2 gives position 1,
    // while 0 gives position 0 and 9 gives position 2, so the list access stays in range.
    const int idx = qBound(0, s.filterIndex - 1, int(filters.size()) - 1);
    dlg.selectNameFilter(filters[idx]);
  }
  if (!s.fileName.isEmpty()) dlg.selectFile(s.fileName);
  const int r = g_runner ? g_runner(dlg) : dlg.exec();
  // A save dialog always asks before replacing a file.
  if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (r != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return -1;
  *path = dlg.selectedFiles().constFirst();
  // As a dialog component keeps them: the chosen name and file type.
  s.fileName = *path;
  // Back to counting from 1: the filter at position 1 is kept as 2. A filter that is not found
  // gives -1 + 1 = 0, which the clamp above turns into the first filter on the next run.
  if (!filters.isEmpty()) s.filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
  return 0;
}

// The folder is tested at each call, so one that was deleted or never set falls back to the
// special folder.
QString TMainForm::GetFolderDat() const {
  if (!FolderDat.isEmpty() && QFileInfo(FolderDat).isDir()) return FolderDat;
  return GetFolderSpecial(1);
}

// Stored without a test; GetFolderDat decides at reading time whether the folder can be used.
void TMainForm::SetFolderDat(const QString& folder) { FolderDat = folder; }

void TMainForm::AddFileHis(const QString& path) {
  // With no history menu the path is dropped, not kept for later.
  if (pFileHis) pFileHis->Add(path);
}

// ---- The window as the file and window-opening actions see it ------------------------------

struct TMainForm::FileHostImpl final : IFileHost {
  explicit FileHostImpl(TMainForm* form) : w(form) {}
  QWidget* DlgOwner() override { return w; }
  bool AnyChildOpen() const override { return !w->MdiArea_->subWindowList().isEmpty(); }
  uint8_t GetModePara() const override { return w->ModePara; }
  void SetModePara(uint8_t kind) override { w->ModePara = kind; }
  void PrepFileDlg(int save, const QString& folder, const QString& defaultExt, const QString& filter, int filterIndex,
                   const QString& fileName) override {
    w->PrepFileDlg(save, folder, defaultExt, filter, filterIndex, fileName);
  }
  int ExecFileDlg(int save, QString* path) override { return w->ExecFileDlg(save, path); }
  QString GetFolderDat() const override { return w->GetFolderDat(); }
  void SetFolderDat(const QString& folder) override { w->SetFolderDat(folder); }
  void AddFileHis(const QString& path) override { w->AddFileHis(path); }
  uint8_t GetCntNewFile() const override { return w->CntNewFile; }
  void SetCntNewFile(uint8_t n) override { w->CntNewFile = n; }
  bool OpenNowAfterIoCheck(int axis, Deferred which) override {
    // The masks live in Poll, so InstallPoll must have run before this is called.
    int32_t* mask = which == Deferred::ParaModbus ? &w->Poll->MaskOpenParaModbus : &w->Poll->MaskOpenMonitAxis;
    if (ChkIoSettingDova(w, axis, mask) != 0) return false;
    // ChkIoSettingDova also returns 0 when it put the opening off by setting the axis's bit. For
    // axis 3 the mask then holds 8 and the answer is false, so the caller does not open the window
    // now.
    return (*mask & (int32_t(1) << axis)) == 0;
  }
  void ShowEditPntDova(int axis) override {
    tavi::ShowEditPntDova(*this, axis, [this](int a) { w->DeferEditPntDova(a); });
  }
  // Not owned; the window owns this host and frees it in RemoveFileHost.
  TMainForm* w;
};

void TMainForm::InstallFileHost() { fileHost_ = new FileHostImpl(this); }

void TMainForm::RemoveFileHost() {
  delete fileHost_;
  fileHost_ = nullptr;
}

// Valid only between InstallFileHost and RemoveFileHost, as the pointer is null after removal.
IFileHost& TMainForm::FileHost() { return *fileHost_; }

int TMainForm::OpenFileAuto(const QString& path) { return tavi::OpenFileAuto(FileHost(), path); }

}  // namespace tavi
