/*
 * Gives the cycle-time calculator what it needs from the tuning window and the program.
 * InstallTactOpener passes the opener two callbacks: one fills the calculator's record from the
 * tuning window, the other builds an environment for the window's axis at that moment.
 */
#include "app/TactWindows.h"

#include <algorithm>
#include <array>

#include "common/EnvSetting.h"
#include "position/PntTable.h"
#include "tuning/tact/ui/TactOnline.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {

void InstallTactOpener(TVozAzuTuningForm* tuning, const tune::ITuneAxis& axes,
                       std::function<void(int axis)> lockPntTools) {
  auto record = [tuning, &axes](tact::SDatTactTimeCalc* d) { return tact::TactRecordOfTuning(tuning, axes, d); };
  auto env = [tuning, &axes, lockPntTools] {
    tact::STactEnv e;
    e.rav = &RavFns();
    // Copied by value into the callbacks below, so they keep this axis even if the window's NoAxis
    // changes. A negative axis leaves the callbacks that need a controller unset.
    const int axis = tuning->NoAxis;
    e.sMotionPara = axis < 0 || tuning->FlgSMotionMode != 0;
    if (axis >= 0) {
      tact::SetTactOnline(&e, axis);
      e.refreshGainDisplay = [tuning] {
        if (tuning->Wizard && tuning->Wizard->RefreshGainTestRun) tuning->Wizard->RefreshGainTestRun();
      };
      // The tuning window's saved S-motion values follow the controller; its
      // tuned set's feed-forward gain and its gain displays with them.
      e.handOverSMotion = [tuning](const std::array<int32_t, 5>& v) {
        tuning->SetValSMotionInit(v);
        tuning->SetGainFeedfrwrdTuned();
        tuning->RefreshGainAll();
      };
      if (lockPntTools) e.lockPntEditorTools = [lockPntTools, axis] { lockPntTools(axis); };
    }
    e.makerMode = EnvSetting.ModeMaker != 0;
    e.setPntCopyBuf = [](const QStringList& lines) { GridCopyBuf() = lines; };
    if (axis >= 0) {
      // The largest carrier load of the controller's actuator setting.
      e.controllerLoadMax = [&axes, axis](int32_t* load) {
        // A refusal leaves the caller's value untouched. Otherwise the result is the largest of
        // items 16 to 19 and at least 0: 5, 12, 0 and 8 give 12.
        if (!axes.IsConnected(axis) || axes.ItemAddr(axis, 6, 16) == 0) return false;
        int32_t m = 0;
        for (int item = 16; item <= 19; ++item) m = std::max(m, axes.ItemLong(axis, 6, item));
        *load = m;
        return true;
      };
    }
    return e;
  };
  tact::InstallTactTimeOpener(tuning, record, env);
}

}  // namespace tavi
