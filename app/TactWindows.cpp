#include "app/TactWindows.h"

#include <QComboBox>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "common/EnvSetting.h"
#include "position/PntTable.h"
#include "tuning/tact/ui/TactOnline.h"
#include "tuning/tact/ui/TactOpener.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi {

void InstallTactOpener(TVozAzuTuningForm* tuning, const tune::ITuneAxis& axes) {
  // Until the test-run page hands over its record, the calculator takes the
  // model chosen on the model page with the library's data for it.
  // The saved S-motion values: read from the controller the first time,
  // then as the calculator hands them back at closing.
  auto saved = std::make_shared<std::optional<std::array<int32_t, 5>>>();
  auto record = [tuning, saved](tact::SDatTactTimeCalc* d) {
    auto* models = tuning->Ctrl<QComboBox>(QStringLiteral("cmbSelectModelNewKindModel"));
    const int model = models ? std::max(0, models->currentIndex()) : 0;
    if (!tact::TactRecordOfModel(RavFns(), model, tuning->KindMotor, tuning->VariantDrv, d)) return false;
    if (tuning->NoAxis >= 0) {
      if (!*saved) *saved = tact::TactValSMotion(tuning->NoAxis);
      d->ValSMotionInit = **saved;
    }
    return true;
  };
  auto env = [tuning, &axes, saved] {
    tact::STactEnv e;
    e.rav = &RavFns();
    const int axis = tuning->NoAxis;
    e.sMotionPara = axis < 0 || tuning->FlgSMotionMode != 0;
    if (axis >= 0) {
      tact::SetTactOnline(&e, axis);
      e.handOverSMotion = [saved](const std::array<int32_t, 5>& v) { *saved = v; };
    }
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
