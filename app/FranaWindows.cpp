/*
 * Connects the frequency tool to the main window through two adapters. FranaAxes answers questions
 * about an axis from the data store, and FranaHost opens the tool's window and passes file
 * dialogs, position editor, restart and printing on to the main window. FranaHostOf makes the host
 * on first use and keeps it for later calls. A register that cannot be read is reported as 0.
 */
#include "app/FranaWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "app/AxisWindows.h"
#include "app/FileActions.h"
#include "app/FranaPrint.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "common/MdiChild.h"
#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "frequency/tool/FranaForms.h"
#include "position/ui/EditPntForm.h"
#include "print/DRPrint.h"

namespace tavi {

namespace {

class FranaAxes : public IFranaAxisInfo {
 public:
  bool IsConnected(int axis) const override { return IsAxisCnct(axis) != 0; }
  bool IsParaEditOpen(int axis) const override { return AxisWins().IsOpen(AxisWinKind::EditParaModbus, axis); }
  int32_t Mvpt(int axis) const override {
    uint16_t v = 0;
    // A failed read gives 0, which the caller cannot tell from a stored 0.
    return GetMapItemVal(axis, mi::MVPT.Area, mi::MVPT.Item, 0, &v) == 0 ? v : 0;
  }
  int32_t ModelCode(int axis) const override { return GetCntlrModelCode(axis); }
};

// Holds the main window by reference, so it may be used only while that window exists.
class FranaHost : public IFranaHost {
 public:
  explicit FranaHost(TMainForm& main) : main_(main) {}
  QWidget* MainWindow() override { return &main_; }
  void AddChild(QWidget* window) override {
    if (auto* f = qobject_cast<TFranaMainForm*>(window)) f->FitRoom(MdiFormRoom(main_.MdiArea()));
    // A fixed border: the window menu and the minimise button only.
    QMdiSubWindow* sub = OpenMdiChild(main_.MdiArea(), window,
                                      Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Centred on the main window's client area.
    const QSize area = main_.MdiArea()->size();
    // Uses the size the sub-window has after opening. In an area 800 wide a window of 600 goes to
    // x 100; one of 900 would get -50 and is held at 0, so its title bar stays reachable.
    sub->move(std::max(0, (area.width() - sub->width()) / 2), std::max(0, (area.height() - sub->height()) / 2));
  }
  bool Modbus() const override { return EnvSetting.Prt == 1; }
  const IFranaAxisInfo& Axes() const override { return axes_; }
  int32_t Sup2(int axis) const override {
    int32_t v = 0;
    return GetMapItemLong(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &v) == 0 ? v : 0;
  }
  bool AskFile(bool save, const QString& filter, const QString& defaultExt, bool folderDat, QString* path) override {
    const QString folder = folderDat ? main_.GetFolderDat() : kDlgNotGiven;
    // Opening starts with an empty file name, while saving passes "0" and keeps the name left in
    // the dialog. The index -1 likewise keeps the filter index.
    main_.PrepFileDlg(save ? 1 : 0, folder, defaultExt.isEmpty() ? kDlgNotGiven : defaultExt, filter, -1,
                      save ? kDlgNotGiven : QString());
    return main_.ExecFileDlg(save ? 1 : 0, path) == 0;
  }
  void SetFolderDat(const QString& folder) override { main_.SetFolderDat(folder); }
  SFranaFolders Folders() const override { return FranaFoldersInForce(); }
  const FranaFnTbl& Fns() const override { return FranaFns(); }
  void NotAvailable() override { ShowWinNotAvailable(); }
  bool PntEditorOpen(int axis) override { return PntEditor(axis) != nullptr; }
  int EditPntStepMove(int axis) override {
    TEditPntForm* f = PntEditor(axis);
    // -1 tells that the axis has no online position editor.
    return f ? f->MotionStep() : -1;
  }
  // Does nothing when the axis has no online editor, so an unlock after the editor was closed is
  // harmless.
  void LockEditPnt(int axis, bool lock) override {
    TEditPntForm* f = PntEditor(axis);
    if (!f) return;
    if (lock) f->LockCtrlsTool();
    else f->UnlockCtrlsTool();
  }
  void OpenEditPnt(int axis) override { ShowEditPnt(main_.FileHost(), axis); }
  void RestartCntlr(int axis) override { main_.SoftRstCntlr(axis); }
  void PrintFrana(TFranaMainForm& window, const SPrtOptFrana& opt) override {
    // Without a report printer the request is dropped silently.
    if (pDRPrint) RunPrtFrana(*pDRPrint, window, opt);
  }

 private:
  // The axis's online position editor, or null.
  TEditPntForm* PntEditor(int axis) const {
    // Searches the open windows on each call instead of keeping a pointer, so a closed editor is
    // not found. An offline editor is passed over even when its table has the same axis number.
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      auto* f = qobject_cast<TEditPntForm*>(sub->widget());
      if (f && f->Table().IsOnline && f->Table().AxisEdit == axis) return f;
    }
    return nullptr;
  }

  TMainForm& main_;
  FranaAxes axes_;
};

}  // namespace

IFranaHost& FranaHostOf(TMainForm& main) {
  static std::unique_ptr<FranaHost> host;
  static TMainForm* of = nullptr;
  // A different main window replaces the host, which ends references handed out for the earlier
  // one.
  if (!host || of != &main) {
    host = std::make_unique<FranaHost>(main);
    of = &main;
  }
  return *host;
}

// Picks the overload that takes the tool's host.
void ParaFranaExecute(TMainForm& main) { ParaFranaExecute(FranaHostOf(main)); }

bool IsFranaOpen() { return !FranaMainForm().isNull(); }

}  // namespace tavi
