#pragma once
// CMonitSrvPrs: the press monitor engine as the chart that shows its
// recording. It is a chart view (16 series: channels 1-4 over time,
// channels 2-4 over channel 1, the eight PIO traces) over a CPrssMonitCore,
// which does the work; the run window and the viewer place the chart
// (SetParentCtrl), start runs and poll the flags through Core().
//
//   auto* engine = new CMonitSrvPrs(window, axis, QStringLiteral("0"), 0);
//   engine->SetParentCtrl(panel);
//   engine->Core().StartChannelSetup();   // then wait for IsDoneOk
//
// Construction throws PrssMonitError where the core does; before an online
// engine is made, the low-speed warning may be shown. The owner gives the
// chart its double-click (SetDblClickHandler).
#include <memory>

#include "chart/CustomChart.h"
#include "press/monitor/PrssMonitCore.h"

namespace tavi {

class CMonitSrvPrs : public TSrvBufChart<CCustomChart> {
 public:
  // owner: the window; axis 0..15 online or -1 offline; fileName: a
  // ".psmks" file to take the model and decimals from, or "0" (offline,
  // with the model code given).
  CMonitSrvPrs(QWidget* owner, int axis, const QString& fileName, int modelCode);
  ~CMonitSrvPrs() override;

  CPrssMonitCore& Core() { return *core_; }
  const CPrssMonitCore& Core() const { return *core_; }

 private:
  std::unique_ptr<CPrssMonitCore> core_;
};

}  // namespace tavi
