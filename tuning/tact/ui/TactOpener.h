#pragma once
// Opens the cycle-time calculator from the tuning window's button: one
// window at a time, the tuning window's page navigation and test-run
// settings locked while it is open, and closed first when the tuning window
// closes.
#include <functional>

#include "tuning/tact/ui/TactTimeCalcForm.h"

namespace tavi {
class TVozAzuTuningForm;
}

namespace tavi::tact {

// The open calculator, or null.
TTactTimeCalcForm* TactTimeCalcForm();

// Wires the tuning window's cycle-time button. record gives the window's
// record (false: nothing opens, tool error 52 is shown); env the rest.
void InstallTactTimeOpener(TVozAzuTuningForm* tuning, std::function<bool(SDatTactTimeCalc*)> record,
                           std::function<STactEnv()> env);

// Opens the calculator over the tuning window (what the button does).
TTactTimeCalcForm* OpenTactTimeCalc(TVozAzuTuningForm* tuning, const SDatTactTimeCalc& dat, STactEnv env);

}  // namespace tavi::tact
