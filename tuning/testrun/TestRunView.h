#pragma once
// What the test-run page shows, without widgets: which series of its
// chart are visible, the velocity text put in canonical form when its edit
// is left, and the filter of the comparison file's open dialog.
#include <QString>

#include <array>

#include "common/FrmtVal.h"

namespace tavi {

// The page's choices that decide the chart's series.
struct STestRunSeriesIn {
  bool Vel = false;             // velocity radio checked
  bool Cur = false;             // current radio checked
  bool Maker = false;           // maker service features on
  int ModeMonit = 0;            // monitoring mode (FMNT low nibble): 2 = 8 channels
  bool DspTimeCnvrgnc = false;  // "plan finish time" box checked
  bool FlgCmpr = false;         // a comparison record is loaded
};

// Series 0..4 of the recording: velocity response, current feedback,
// position response (never shown), velocity plan (velocity, maker mode, and
// the 8-channel mode or the plan-finish box), current command (current,
// maker mode, 8-channel mode).
std::array<bool, 5> TestRunSeriesShown(const STestRunSeriesIn& in);
// Series 5 and 6: the comparison velocity and current, with a comparison
// record loaded and the fitting radio checked.
std::array<bool, 2> CmprSeriesShown(const STestRunSeriesIn& in);

// A velocity text as the edit shows it once left: parsed by its format to
// 0.001 units and written back with the format's decimals (rounded half
// away from zero). An empty text, or one that does not parse, stays as it
// was typed.
QString ReFrmtVelText(const SFrmtVal& f, const QString& text);

// The open dialog's filter from its caption ("...(*%ls)|*%ls"): both
// places get the recording's extension.
QString CmprOpenFilter(const QString& caption, const QString& ext);

}  // namespace tavi
