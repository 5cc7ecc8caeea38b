#pragma once
// The manual tuning page of the tuning window: the preparation when the
// manual method is chosen (directionality, contents, the library's work
// table, limits, starting bands, degree spans), the adjusters' and links'
// scroll bars with their change and end-of-scroll handlers, and the
// direction-and-degree display (arrows, degree, overshoot and factor
// gauges, link lamps, the feed-forward row's blink). The rules are in
// tuning/manual/ManualRules.h; this object applies them to the window's
// controls and fills the wizard's manual hooks.
#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "tuning/manual/ManualLibRav.h"
#include "tuning/manual/ManualRules.h"
#include "tuning/wizard/WizardNext.h"

class QScrollBar;
class QTimer;

namespace tavi {

class TVozAzuTuningForm;
class TTuneIndicator;

class TManualPage : public QObject {
  Q_OBJECT
 public:
  explicit TManualPage(TVozAzuTuningForm* form);
  ~TManualPage() override;

  // The preparation on leaving the method page: 0, or the tool code to show.
  int Prepare();
  // The page set up for the chosen content (throws manual::SManualFailed).
  void InitManualTuning();
  // The adjusters' current values for the tuned gains.
  bool ManualAdj(wiz::SManualAdj* out) const;
  // The library's work table given up.
  void DeleteManualTbl();

  // The display (each throws manual::SManualFailed on a failing call).
  void DspLedIntrlckOvershoot();
  void DspDirAdjstrAll();
  void SetPrptyDgrAdjstrAll();
  void DspDgrAdjstrAll();
  void DspDgrAdjstr(int adj);
  void DspFactorBandSetting();
  // One tick of the 500 ms timer.
  void BlinkManualTuning();

  // The handlers of the scroll bars (adjusters 0..5, links 6..7): a
  // position change, and the end of a scroll.
  void ScrollChanged(int index);
  void ScrollEnded(int index);

  manual::SManualState S;

  // How often each part of the display was drawn (for the tests and the
  // benchmark): degree gauges per adjuster, overshoot gauges, factor
  // gauges, arrows, lamps, display properties, scroll bars per index.
  struct SDraws {
    std::array<int, manual::kAdjstrs> dgr{};
    int overshoot = 0, factor = 0, arrows = 0, leds = 0, prpty = 0;
    std::array<int, manual::kAdjstrs + manual::kLinks> scroll{};
  } Draws;

 private:
  QWidget* C(const QString& name) const;
  TTuneIndicator* G(const QString& name) const;
  QScrollBar* Bar(int index) const;
  void ApplyScroll(int index, const manual::SScroll& sc);
  void ScrollAdjstr(int adj);
  void ScrollLink(int link);
  void FillCntnt();
  void StartBands();
  void DegreeSpans();
  void DspFeedfrwrd();
  void DspOvershoot(int adj);
  void SetArrow(const QString& name, int32_t code, int32_t* kept);
  void ShowErr(int code) const;
  void Guard(const std::function<void()>& body);

  TVozAzuTuningForm* form_;
  manual::CManualLibRav lib_;
  QTimer* blink_;
};

// Creates the manual page on a tuning window and fills the wizard's hooks.
void InstallManualPage(TVozAzuTuningForm* form);

}  // namespace tavi
