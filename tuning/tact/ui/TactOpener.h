#pragma once
// Opens the cycle-time calculator from the tuning window's button: one
// window at a time, the tuning window's page navigation and test-run
// settings locked while it is open, and closed first when the tuning window
// closes.
#include <functional>

#include "tuning/tact/ui/TactTimeCalcForm.h"

namespace tavi {
class TVozAzuTuningForm;
namespace tune {
class ITuneAxis;
}
}  // namespace tavi

namespace tavi::tact {

// The open calculator, or null.
TTactTimeCalcForm* TactTimeCalcForm();

// Wires the tuning window's cycle-time button. record gives the window's
// record: 0 opens, -1 opens nothing, another code opens nothing and is
// shown as a tool error; env the rest.
void InstallTactTimeOpener(TVozAzuTuningForm* tuning, std::function<int(SDatTactTimeCalc*)> record,
                           std::function<STactEnv()> env);

// The tuning window's record for the calculator: online, a restart left
// pending by a parameter write is offered first (declined: -1, nothing
// opens); then the record from the working record, the window's values,
// the gains saved at opening and its saved S-motion values (0 or tool
// error 52).
int TactRecordOfTuning(TVozAzuTuningForm* tuning, const tune::ITuneAxis& axes, SDatTactTimeCalc* out);

// Opens the calculator over the tuning window (what the button does).
TTactTimeCalcForm* OpenTactTimeCalc(TVozAzuTuningForm* tuning, const SDatTactTimeCalc& dat, STactEnv env);

}  // namespace tavi::tact
