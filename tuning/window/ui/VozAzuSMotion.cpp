// The window's saved S-motion values as others hand them back.
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {

void TVozAzuTuningForm::SetGainFeedfrwrdTuned() {
  if (NoAxis < 0 || NoAxis >= tune::kQntAxisTune || !Wizard) return;
  const int set = Wizard->DatRcrdAdjsted.NoGainSetTuned;
  if (set < 0 || set > 3) return;
  Wizard->DatRcrdAdjsted.GainFfTuned = int16_t(ValSMotionInit[size_t(set)]);
}

void TVozAzuTuningForm::RefreshGainAll() {
  if (Wizard) Wizard->RefreshGainAll();
}

}  // namespace tavi
