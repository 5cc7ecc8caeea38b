/*
 * Builds a list of control names, each paired with the Enabled state it should get, from two fixed
 * name tables and three flags, without touching a widget. The states follow from the arguments
 * alone. Nothing remembers how a control stood before, so the flags must be current at every call.
 */
#include "tuning/tact/TactLock.h"

namespace tavi::tact {

namespace {

// The page buttons and the save buttons: off while the calculator is open.
const char* const kPageCtrls[] = {"spdbtnNext", "spdbtnBack", "spdbtnDspFormTactTimeCalc", "cmbNoGain",
                                  "bitbtnSaveDataSave"};
// The test-run page: off while the calculator is open, and always off offline.
const char* const kTestRunCtrls[] = {
    "gpbTestRunSetting", "lblTestRunStartPosition", "lblTestRunEndPosition", "lblTestRunVelocity",
    "lblTestRunAcceleration", "lblTestRunDeceleration", "lblNoGainTestRun", "lblSlctFinPosTestRun", "lblAccMode",
    "edtTestRunStartPosition", "edtTestRunEndPosition", "edtTestRunVelocity", "edtTestRunAcceleration",
    "edtTestRunDeceleration", "cmbNoGainTestRun", "cmbSlctFinPosTestRun", "cmbAccMode", "bitbtnTestRunStartTestRun",
    "bitbtnTestRunStopTestRun", "spdbtnOpenBsmks", "spdbtnSaveBsmks", "spdbtnCopyToClipboardBitmapTestRunResult",
    "spdbtnZoomInLeftAxisTestRunResult", "spdbtnZoomOutLeftAxisTestRunResult", "spdbtnZoomInBottomAxisTestRunResult",
    "spdbtnZoomOutBottomAxisTestRunResult", "rdbDspSeriesVelTestRunResult", "chkDspTimeCnvrgnc",
    "gpbTestRunResultGraph", "lblNameFileCmprRsltTestRun"};

}  // namespace

std::vector<std::pair<QString, bool>> CtrlsTactTime(bool busy, const STactLockState& s) {
  std::vector<std::pair<QString, bool>> out;
  for (const char* n : kPageCtrls) out.emplace_back(QString::fromLatin1(n), !busy);
  // Needs a loaded record too: with busy false and HasRcrd false this one stays off while
  // bitbtnSaveDataSave is on.
  out.emplace_back(QStringLiteral("bitbtnSaveDataOverWrt"), !busy && s.HasRcrd);
  // Shared by the whole test-run table and the current-series button after it, so CapMonitCur can
  // only narrow that button's state and never switch it on offline.
  const bool c = !busy && s.Online;
  for (const char* n : kTestRunCtrls) out.emplace_back(QString::fromLatin1(n), c);
  out.emplace_back(QStringLiteral("rdbDspSeriesCurTestRunResult"), c && s.CapMonitCur);
  return out;
}

}  // namespace tavi::tact
