#pragma once
// The cycle-time calculator opened from the tuning window's button, with
// what the program gives it: the library, the axis's gain sets and
// S-motion parameters, the controller's loads and the position editors'
// row buffer.
namespace tavi {

class TVozAzuTuningForm;
namespace tune {
class ITuneAxis;
}

void InstallTactOpener(TVozAzuTuningForm* tuning, const tune::ITuneAxis& axes);

}  // namespace tavi
