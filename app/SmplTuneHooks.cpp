/*
 * Hands the tuning library's function table and data folder to the simple tuning, and later puts
 * its panel on online position editors. BindSmplTune has to come first, since
 * AttachSmplTuneToEditor asks the shared SmplTuneLib whether a library is present.
 */
#include "app/SmplTuneHooks.h"

#include <QAction>

#include "app/MainForm.h"
#include "app/ToolLibs.h"
#include "position/tune/ui/SmplTunePanel.h"
#include "tunelib/RavDataFolder.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {

void BindSmplTune(const ToolLib& lib, const QString& programFolder) {
  static RavEriZeviFnTbl tbl;
  // Cleared before the checks, so a refused library leaves no table from an earlier call.
  SmplTuneLib() = STuneLib{};
  if (!lib.Usable()) return;
  tbl = RavEriZeviFnTbl{};
  if (!FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &tbl)) return;
  SmplTuneLib().fn = &tbl;
  SmplTuneLib().dataFolder = DbVozAzuFolder(programFolder);
}

void AttachSmplTuneToEditor(TMainForm& main, TEditPntForm* form) {
  if (!form || !form->Table().IsOnline) return;
  SSmplTuneEnv env;
  env.libVisible = SmplTuneLib().Present() && main.Act(QStringLiteral("ParaRavEriZevi"))->isVisible();
  env.restartCntlr = [&main](int axis) { main.SoftRstCntlr(axis); };
  AttachSmplTune(form, std::move(env));
}

}  // namespace tavi
