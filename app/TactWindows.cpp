#include "app/TactWindows.h"

#include <QComboBox>

#include <algorithm>

#include "common/EnvSetting.h"
#include "position/PntTable.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi {

void InstallTactOpener(TVozAzuTuningForm* tuning, const tune::ITuneAxis& axes) {
  // Until the test-run page hands over its record, the calculator takes the
  // model chosen on the model page with the library's data for it.
  auto record = [tuning](tact::SDatTactTimeCalc* d) {
    auto* models = tuning->Ctrl<QComboBox>(QStringLiteral("cmbSelectModelNewKindModel"));
    const int model = models ? std::max(0, models->currentIndex()) : 0;
    return tact::TactRecordOfModel(RavFns(), model, tuning->KindMotor, tuning->VariantDrv, d);
  };
  auto env = [tuning, &axes] {
    tact::STactEnv e;
    e.rav = &RavFns();
    const int axis = tuning->NoAxis;
    e.sMotionPara = axis < 0 || tuning->FlgSMotionMode != 0;
    e.qntGainSet = axis >= 0 && axes.ItemAddr(axis, 8, 77) == 0 ? 1 : 4;
    e.makerMode = EnvSetting.ModeMaker != 0;
    e.setPntCopyBuf = [](const QStringList& lines) { GridCopyBuf() = lines; };
    if (axis >= 0) {
      // The largest carrier load of the controller's actuator setting.
      e.controllerLoadMax = [&axes, axis](int32_t* load) {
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
