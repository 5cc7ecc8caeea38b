/*
 * Keeps the page order as a table of default neighbours, with the skips that depend on the tuning
 * method coded in the two functions; both answer 0 for a page outside 0..5.
 */
#include "tuning/wizard/WizardNav.h"

namespace tavi::wiz {

const std::array<SPageRow, 6> PageTblRavEriZevi = {{
    {"pnlSelectModel", 6, 5, false, 0, 1},
    {"pnlMassTransport", 34, 5, true, 0, 2},
    {"pnlTuningMethod", 50, 5, true, 1, 3},
    {"pnlManualTuning", 53, 5, true, 2, 4},
    {"pnlTestRun", 57, 5, true, 3, 5},
    {"pnlSaveDataLogTuned", 95, 98, true, 4, 0},
}};

int NextPageTo(int page, int capTuningMethod, bool manual) {
  if (page < 0 || page > 5) return 0;
  if (page == 2 && !manual) return 4;
  if (page == 1 && capTuningMethod == 0) return 4;
  return PageTblRavEriZevi[page].NextTo;
}

int BackPageTo(int page, int capTuningMethod, bool manual) {
  if (page < 0 || page > 5) return 0;
  if (page == 4) {
    // Tested before manual, which has no meaning when the method pages were skipped.
    if (capTuningMethod == 0) return 1;
    return manual ? PageTblRavEriZevi[4].BackTo : 2;
  }
  return PageTblRavEriZevi[page].BackTo;
}

}  // namespace tavi::wiz
