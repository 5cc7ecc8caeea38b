// The backup and restore actions of the main window: the window as the
// actions see it, and the restart the re-initialising restore asks for.
#include "app/BackupActions.h"
#include "app/MainForm.h"
#include "app/SoftRst.h"
#include "parameter/ui/BackupForm.h"

namespace tavi {

// Adapts the window to IBackupHost, so that the four backup functions can run without knowing
// TMainForm; the restart goes to the free function SoftRstCntlr instead. InstallBackupActions
// creates the adapter, sets the restart hook and connects the actions, and RemoveBackupActions
// undoes the first two. The connections stay and read backupHost_ when an action fires, so the
// actions may only be triggered between the two calls.
struct TMainForm::BackupHostImpl final : IBackupHost {
  explicit BackupHostImpl(TMainForm* form) : w(form) {}
  QWidget* Owner() override { return w; }
  int CloseFormAxis(int axis) override { return w->CloseFormAxis(axis); }
  int SoftRstCntlr(int axis) override { return tavi::SoftRstCntlr(axis); }
  QString GetFolderDat() override { return w->GetFolderDat(); }
  void SetFolderDat(const QString& folder) override { w->SetFolderDat(folder); }
  void PrepFileDlg(int save, const QString& folder, const QString& defaultExt, const QString& filter, int filterIndex,
                   const QString& fileName) override {
    w->PrepFileDlg(save, folder, defaultExt, filter, filterIndex, fileName);
  }
  int ExecFileDlg(int save, QString* path) override { return w->ExecFileDlg(save, path); }
  SSoftRstEnv SoftRstEnv() override {
    SSoftRstEnv env;
    // The callback holds the window pointer and not this adapter, so a copy of env may outlive the
    // adapter but not the window.
    env.showGauge = [f = w](int maximum) { f->ShowGauge(maximum); };
    return env;
  }
  TMainForm* w;
};

void TMainForm::InstallBackupActions() {
  backupHost_ = new BackupHostImpl(this);
  SetBkupRestartHook([](int axis) { return tavi::SoftRstCntlr(axis); });
  auto on = [this](const char* name, void (*fn)(IBackupHost&)) {
    connect(Act(QString::fromLatin1(name)), &QAction::triggered, this, [this, fn] { fn(*backupHost_); });
  };
  on("FileBackupD", &FileBackupDExecute);
  on("FileBackupU", &FileBackupUExecute);
  on("FileBackupAllD", &FileBackupAllDExecute);
  on("FileBackupAllU", &FileBackupAllUExecute);
}

void TMainForm::RemoveBackupActions() {
  SetBkupRestartHook({});
  delete backupHost_;
  backupHost_ = nullptr;
}

}  // namespace tavi
