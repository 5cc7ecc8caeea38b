/*
 * Runs the tuning action from the axis choice to the open tuning window. InstallTuningWindows
 * fills the shared function table and connects the action; ParaRavEriZeviExecute then shows the
 * axis dialog, checks an online axis, builds the form with its environment and attaches the
 * calculator, the gain transfer and the pages. One QPointer holds the window and answers the two
 * state queries. The axis's online position editors are locked once the window is up and unlocked
 * through its axisClosed callback.
 */
#include "app/TuningWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/TactWindows.h"
#include "app/TuningXfer.h"
#include "common/EnvSetting.h"
#include "common/Folders.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "position/ui/EditPntForm.h"
#include "tunelib/RavDataFolder.h"
#include "tuning/manual/ui/ManualPage.h"
#include "tuning/testrun/ui/TestRunPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/ident/ui/IdentPage.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi {

namespace {

// The one tuning window (null when closed).
QPointer<TVozAzuTuningForm> VozAzuTuningForm;

QString DbFolder(const TMainForm& main) { return DbVozAzuFolder(main.ProgramFolderPath()); }

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

// The library's name of the standard attribute-data file; empty when it
// names none.
QString AtrFileName(int kind, int variant) {
  // Zeroed and passed as 255 places, so the last one stays free as the terminator that fromUtf16
  // looks for.
  char16_t buf[256] = {};
  const auto fn = RavFns().GetDfltNameFileAtrDatActuatorRavEriZevi;
  if (!fn || fn(buf, 255, kind, variant, 0) != 0) return QString();
  return QString::fromUtf16(buf);
}

bool ExistFileAtrDatActuator(const TMainForm& main, int kind, int variant) {
  const QString name = AtrFileName(kind, variant);
  // The name comes from the library, so it has to pass IsPlainFileName before it is joined to the
  // data folder.
  return tune::IsPlainFileName(name) && FileExists(QDir(DbFolder(main)).filePath(name));
}

void SetModeManu(TMainForm& main, int mode) {
  // The setting and its display are changed together, so the main window shows the mode in force.
  EnvSetting.ModeManu = mode;
  main.ShowModeManu(mode);
}

// The tools of the axis's online position editors.
void LockPntTools(TMainForm& main, int axis, bool lock) {
  for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
    auto* f = qobject_cast<TEditPntForm*>(sub->widget());
    // The cast gives null for other kinds of window; offline editors and those of other axes keep
    // their tools.
    if (!f || !f->Table().IsOnline || f->Table().AxisEdit != axis) continue;
    if (lock) f->LockCtrlsTool();
    else f->UnlockCtrlsTool();
  }
}

void ParaRavEriZeviExecute(TMainForm& main) {
  if (VozAzuTuningForm) return;
  const tune::ITuneAxis& axes = tune::RegImageTuneAxis();
  // Only a note: the axis dialog still opens after it.
  if (tune::AnyTuneAxisNotManu(axes)) ShowMsgBox(MsgTextErr(260), kMbOk | kMbIconInformation);
  // Taken before the dialog, which can change the setting through setModeManu. The form is given
  // this earlier value and can read the current one through env.modeManu.
  const int32_t modeManu = EnvSetting.ModeManu;
  int16_t variant = 3, kind = 0;
  int32_t axis = -1;
  {
    SSlctAxisEnv env;
    env.axes = &axes;
    env.atrFileName = AtrFileName;
    env.dataFolder = DbFolder(main);
    env.fileExists = FileExists;
    env.modeManu = [] { return int(EnvSetting.ModeManu); };
    env.setModeManu = [&main](int m) { SetModeManu(main, m); };
    TSlctAxisRavEriZeviForm dlg(&main, &variant, &kind, &axis, main.font(), std::move(env));
    if (dlg.exec() != QDialog::Accepted) return;
  }
  // A negative axis skips these checks and also the locking at the end.
  if (axis >= 0 && axis < tune::kQntAxisTune) {
    const bool moving = Hooks().isPcMotionActive && Hooks().isPcMotionActive(axis);
    const int msg = tune::ChkOpenTuneAxis(
        axes, axis, kind, variant, [&main](int k, int v) { return ExistFileAtrDatActuator(main, k, v); }, moving);
    if (msg != 0) {
      ShowMsgBox(MsgTextErr(msg), kMbOk | kMbIconInformation);
      return;
    }
  }
  SVozAzuTuningEnv env;
  env.axes = &axes;
  env.programFolder = main.ProgramFolderPath();
  // This is the folder setting, whereas the axis dialog was given the attribute-data folder.
  env.dataFolder = GetFolderSetting();
  env.fileExists = FileExists;
  env.modeManu = [] { return int(EnvSetting.ModeManu); };
  env.setModeManu = [&main](int m) { SetModeManu(main, m); };
  env.posDecimals = [](int a) { return PosDecimals(a); };
  env.makerMode = [] { return EnvSetting.ModeMaker != 0; };
  env.axisClosed = [&main](int a) { LockPntTools(main, a, false); };
  env.liveAxes = true;
  env.room = MdiFormRoom(main.MdiArea());
  TVozAzuTuningForm* form = nullptr;
  try {
    form = new TVozAzuTuningForm(nullptr, variant, kind, modeManu, axis, 0, main.font(), std::move(env));
  } catch (...) {
    return;  // what failed was shown; nothing opens
  }
  // Set only after the constructor has succeeded, so a failed opening leaves the pointer null and
  // the action can be tried again.
  VozAzuTuningForm = form;
  QMdiSubWindow* sub = AddMdiChild(main.MdiArea(), form);
  // No maximise button: the window opens at its pages' size.
  sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
  InstallTactOpener(form, axes, [&main](int a) { LockPntTools(main, a, true); });
  AttachTuningXfer(main, form);
  InstallManualPage(form);
  InstallTestRunPage(form);
  InstallIdentPage(form);
  // Other windows may load other attribute data meanwhile: the window loads
  // its own again whenever it becomes the active one.
  QObject::connect(main.MdiArea(), &QMdiArea::subWindowActivated, form, [form, sub](QMdiSubWindow* active) {
    // The signal comes for whichever window becomes active, hence the comparison. With form as the
    // context object, the connection ends when the form is destroyed.
    if (active == sub) form->FormActivate();
  });
  // In front and active, over the window the user came from.
  ShowMdiChild(sub);
  // Locked only now, past all the early returns: had no window opened, its axisClosed callback
  // could not unlock the editors again.
  if (axis >= 0) LockPntTools(main, axis, true);
}

}  // namespace

void InstallTuningWindows(TMainForm& main) {
  // Starts from an empty table, so without a usable library the functions stay null, which
  // AtrFileName tests for before calling.
  RavFns() = RavEriZeviFnTbl{};
  const ToolLib& lib = main.RavEriZeviLib();
  if (lib.Usable()) FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &RavFns());
  InstallTuningXferHooks(main);
  QObject::connect(main.Act(QStringLiteral("ParaRavEriZevi")), &QAction::triggered, &main,
                   [&main] { ParaRavEriZeviExecute(main); });
}

bool IsTuningWindowOpen() { return !VozAzuTuningForm.isNull(); }

// A closed window leaves the pointer null and counts as not writing.
bool IsTuningWindowWriting() { return VozAzuTuningForm && VozAzuTuningForm->FlgWrtPara != 0; }

}  // namespace tavi
