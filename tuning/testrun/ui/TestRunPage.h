#pragma once
// The test-run page of the tuning window: its defaults, the Start handler
// (the start checks, then the step sequence), Stop, the 100 ms timer that
// drives the steps, the enabling of the page's controls, the chart's
// preparation and the settling marker, the series shown, the recording's
// save and open buttons and the CSV export, and the velocity edits' text
// when they are left. The checks and the steps are widget-free
// (TestRunStart.h, TestRunSeq.h); this object applies them to the window.
// Online, the page uses the window's motion sequencer and waveform engine
// (its chart moved into the page's graph panel); a window without them
// gets the page's own on the first Start.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "tuning/testrun/TestRunRecord.h"
#include "tuning/testrun/TestRunSeq.h"
#include "tuning/testrun/TestRunStart.h"
#include "tuning/testrun/TestRunView.h"

class QTimer;

namespace tavi {

class TVozAzuTuningForm;
class CCtrlMotion;
class CMonitSrvBuf;
class CTestRunAxisIo;

class TTestRunPage : public QObject, private ITestRunStartUi {
  Q_OBJECT
 public:
  explicit TTestRunPage(TVozAzuTuningForm* form);
  ~TTestRunPage() override;

  // What the page asks of the user and of the rest of the program; the
  // defaults are the message boxes and file dialogs (tests replace them).
  struct SEnv {
    std::function<bool(ITestRunStartUi::Ask)> question;  // true on Yes
    std::function<bool(const QString& text)> askYesNo;   // true on Yes
    std::function<bool()> askHome;                        // confirmation 12
    // A file to save (save) or open; empty when cancelled. The filter is
    // "display|mask".
    std::function<QString(const QString& filter, const QString& ext, bool save)> fileDlg;
    // A tool error; detail (may be empty) is shown beneath its text.
    std::function<void(int toolCode, const QString& detail)> showErr;
    std::function<void(const QString& text)> showInfo;
    std::function<uint32_t()> clock;  // the sequence's clock (null: the program's)
    STestRunTiming timing;
  } Env;

  // Defaults of the page: 0, 37 or 38.
  int InitTestRunSetting();
  void StartClick();
  void StopClick();
  // One tick of the 100 ms timer: the sequence's step.
  void Timer1Timer();
  // The page's controls: flag = online.
  void EnblCtrlTestRun(bool flag);
  // The settling marker (also the check box's handler), then the series.
  void ShowTimeSettle();
  // The chart into the page's graph panel.
  void PlaceChart();
  // Entering the page: the chart cleared and set up for test runs, the
  // comparison dropped, the controls enabled for an online axis.
  void EnterPage();
  // Series 0..4 by the radios, the mode and the plan-finish box; series 5
  // and 6 (comparison) by the radios and the comparison loaded.
  void DspSeriesTestRun();
  void DspSeriesCmpr();
  // The comparison curves from the data loaded, shifted by (dx, dy): 0, or
  // -1 when the comparison channels could not be set back.
  int PlotCmprTestRun(double dx, double dy);
  void SaveCsvClick();
  void SaveBsmksClick();
  void OpenBsmksClick();

  bool Running() const { return seq_ && seq_->Running(); }
  bool FlgCmpr() const { return flgCmpr_; }
  CTestRunSeq* Seq() const { return seq_.get(); }
  CMonitSrvBuf* Engine() const { return engine_; }
  // The chart the page draws on: the run's engine, else the window's.
  CMonitSrvBuf* Chart() const;
  CCtrlMotion* Motion() const { return motion_; }
  QTimer* Timer1() const { return timer_; }
  const STestRunResult& Result() const { return result_; }
  int Runs() const { return runs_; }  // analyses shown

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // ITestRunStartUi
  bool Question(Ask which) override;
  bool RestartPending() override;
  bool OfferRestart() override;
  void RefreshGainTestRun() override;
  int PosStrokeEnd(int32_t* end) override;
  int MaxAccLimtSMotion(int32_t vel, int ratio, int gainFf, int flg, int32_t* acc) override;
  int JudgeTimeAccDcl(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int ratio, int gainFf, int flg,
                      bool* ok) override;
  int32_t FeedfrwrdOfSet(int gainSet) override;
  bool RunModeNeedsChange(int gainSet, int mode) override;
  int WrtValSMotion(int gainSet, int mode) override;
  int ShowPlanTimes(double acc, double uniform, double dcl) override;
  void ChkSafetySpeed() override;
  int SamplingAxis() override;
  int WrtFmnt(uint32_t value) override;
  void ReadBufferGeometry() override;

  bool Online() const;
  bool Monitoring() const;
  QWidget* C(const QString& name) const;
  QString Text(const QString& name) const;
  void ShowErr(int code, const QString& detail = {}) const;
  void ShowCmprLabel(const QString& path);
  STestRunSeriesIn SeriesIn() const;
  // The axis's motion sequencer and engine: true when they exist.
  bool MakeAxisObjects();
  void PrepareChart(double planMs, double velMms);
  int ShowResult(const STestRunResult& r, bool forward, double velMms);
  void RunState(bool running);
  void GoOffline();
  void EditorTransfer(bool enable);
  int WrtPara(uint16_t addr, int32_t value);
  // The actuator, load and axis fields of the start checks; with the
  // page's texts (kept in texts).
  STestRunStartIn ActIn() const;
  STestRunStartIn StartIn(std::string* texts) const;
  // A velocity limit (0.001 mm/s) as the velocity edit shows it: rounded
  // down, so the page never fills or names more than it accepts.
  QString VelLimitText(int64_t vel) const;
  STestRunMoveIn MoveIn(const std::string* texts) const;
  int Index(const char* combo) const;
  template <class In>
  void FillPageIn(In* in, const std::string* texts) const;

  TVozAzuTuningForm* form_;
  QTimer* timer_;
  // The window's engine and motion sequencer when it has them, else the
  // page's own.
  CCtrlMotion* motion_ = nullptr;
  CMonitSrvBuf* engine_ = nullptr;
  std::unique_ptr<CCtrlMotion> ownMotion_;
  std::unique_ptr<CMonitSrvBuf> ownEngine_;
  std::unique_ptr<CTestRunAxisIo> io_;
  std::unique_ptr<CTestRunSeq> seq_;
  STestRunResult result_{};
  STestRunCmpr cmpr_;   // the comparison record's curves
  bool flgCmpr_ = false;  // loaded and drawn
  int runs_ = 0;
};

// Creates the test-run page on a tuning window and binds its buttons.
TTestRunPage* InstallTestRunPage(TVozAzuTuningForm* form);

}  // namespace tavi
