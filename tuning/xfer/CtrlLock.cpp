/*
 * Builds one ordered list of control names, each paired with the same flag e, from the choices
 * held in SLockState. Shared controls are added in every case, and the branches between them add
 * those of the chosen side or method. Because the state decides which names appear, a lock and its
 * unlock cover the same controls only when both calls get the same state.
 */
#include "tuning/xfer/CtrlLock.h"

#include <initializer_list>

namespace tavi::xfer {

std::vector<std::pair<QString, bool>> CtrlsWrtPara(bool e, const SLockState& s) {
  std::vector<std::pair<QString, bool>> out;
  auto add = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) out.emplace_back(QString::fromLatin1(n), e);
  };
  add({"rdbSelectModelNewTuningModel", "rdbSelectModelLogTuningModel"});
  // Only one side is listed, so the controls of the other side keep whatever enabled state they
  // had.
  if (s.NewModelSide)
    add({"cmbSelectModelNewKindData", "cmbSelectModelNewKindModel", "cmbSelectModelNewKindModelLead",
         "edtSelectModelNewKindModelStroke", "cmbSelectModelNewKindModelTypeDirInstll"});
  else
    add({"spdbtnOpenFileDatRcrdAdjsted", "cmbSelectModelLogKindData", "cmbSelectModelLogKindModel",
         "cmbSelectModelLogKindModelLead", "edtSelectModelLogKindModelStroke",
         "cmbSelectModelLogKindModelTypeDirInstll", "bitbtnSelectModelDoubleIncrement", "bitbtnSelectModelIncrement",
         "edtSelectModelNumerator", "bitbtnSelectModelDecrement", "bitbtnSelectModelDoubleDecrement"});
  add({"rdbMassTransportAssignment"});
  // Both flags are needed: with the capability but offline, this radio is left out, so an unlock
  // does not enable it.
  if (s.CapSysIdentify && s.Online) add({"rdbMassTransportSystemIdentification"});
  if (s.SysIdentify)
    add({"edtMassTransportStartPosition", "edtMassTransportEndPosition", "edtMassTransport_MassTransport",
         "edtMassTransportAcceleration", "edtMassTransportDeceleration", "edtMassTransportVelocity",
         "cmbSlctFinPosSysIdentify", "bitbtnSetPtnRunFastestSysIdentify", "bitbtnMassTransportStartSystemIdentification",
         "bitbtnMassTransportStopSystemIdentification", "gpbTestRunResultGraph", "pnlMassTransportIdentificationGraph"});
  else
    add({"edtMassTransportAssignment"});
  add({"cmbNoGainAdjsting", "rdbTuningMethodSetStandardControlZone", "rdbTuningMethodSimpleTuning",
       "rdbTuningMethodSimpleManual"});
  if (s.SimpleTuning) add({"cmbTuningMethodTuningRule"});
  if (s.SimpleManual) add({"cmbTuningMethodBaseGain", "cmbTuningMethodDirectionality"});
  add({"cmbManualTuningContents", "chkManualTuningSeasonViscs", "pnlManualTuningSettingGainPos",
       "pnlManualTuningSettingFreqBreakPI", "pnlManualTuningSettingBandCntrlVel", "pnlManualTuningSettingBandFiltrTrq",
       "pnlManualTuningSettingBandCntrlCrrnt", "pnlManualTuningSettingFeedfrwrd",
       "pnlManualTuningSettingAdjstrIntrlck1", "pnlManualTuningSettingAdjstrIntrlck2"});
  // With SysIdentify set, gpbTestRunResultGraph is already in the list and appears twice. Both
  // entries carry the same e, so applying them in turn gives the same result as one.
  add({"gpbTestRunGainTuned", "gpbTestRunSetting", "gpbTestRunResultGraph", "bitbtnSaveDataSave"});
  if (s.HasRcrd) add({"bitbtnSaveDataOverWrt"});
  add({"cmbNoGain", "spdbtnBack", "spdbtnNext"});
  if (s.NoPage == 4 || s.NoPage == 5) add({"spdbtnDspFormTactTimeCalc"});
  return out;
}

}  // namespace tavi::xfer
