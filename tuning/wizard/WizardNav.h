#pragma once
// The tuning wizard's page order: six pages, one row each, and the three
// places where the tuning method changes where Next and Back go.
#include <array>

namespace tavi::wiz {

struct SPageRow {
  const char* Panel;
  int Title;    // caption numbers
  int NextCap;
  bool Back;    // Back shown
  int BackTo;
  int NextTo;
};

// 0 actuator model, 1 carrier load, 2 tuning method, 3 manual tuning,
// 4 test run, 5 saving the adjustment record.
extern const std::array<SPageRow, 6> PageTblRavEriZevi;

// The page Next leads to from page (after its step succeeded): without the
// tuning-method pages (capTuningMethod 0) page 1 goes straight to the test
// run, and page 2 skips the manual page unless manual tuning is chosen.
int NextPageTo(int page, int capTuningMethod, bool manual);
// The page Back leads to: the same skips backwards from the test run.
int BackPageTo(int page, int capTuningMethod, bool manual);

}  // namespace tavi::wiz
