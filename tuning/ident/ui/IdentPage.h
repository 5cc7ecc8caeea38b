#pragma once
// The identification on the tuning window's carrier-load page: Start, Stop
// and the fastest-pattern button, the velocity/current radio buttons of the
// result chart, and the window's side of the sequence (boxes, the page's
// enabling, the result panels, the FMNT write). Online, the page uses the
// window's motion sequencer and waveform engine, whose chart it shows on the
// page's graph panel; a window without them gets the page's own on the
// first Start. The steps run on a 100 ms timer of their own; the window may
// drive Tick from its Timer1 instead.
#include <QObject>

#include <functional>
#include <memory>

#include "tuning/ident/SysIdent.h"

class QTimer;

namespace tavi {

class TVozAzuTuningForm;
class CCtrlMotion;
class CMonitSrvBuf;

class TIdentPage : public QObject, public ident::ISysIdentWin {
 public:
  explicit TIdentPage(TVozAzuTuningForm* form);
  ~TIdentPage() override;

  void Start();
  void Stop();
  void Fastest();
  void Tick();
  // The identification chart as a csv file (the chart's csv buttons).
  void SaveCsv();
  // Asks for the csv file's path (a test answers it); empty: not saved.
  std::function<QString(const QString& filter)> askCsvPath;
  // The run as the page and the controller give it now.
  ident::SIdentRun RunOfPage() const;
  ident::CSysIdent* Seq() const { return seq_.get(); }
  CMonitSrvBuf* Engine() const { return engine_; }
  // The engine's chart onto the page's graph panel.
  void PlaceChart();
  // Entering the carrier-load page: the chart, when there is one, cleared
  // and placed on the page, positions in mm and currents in percent of the
  // rated current (what the evaluation hands the tuning library), the
  // velocity and current series titled and shown as the radio buttons say.
  void EnterPage();

  // ISysIdentWin.
  void ShowErr(int code) override;
  bool AskConf(int conf) override;
  void InfoConf(int conf, int edt, const QString& limit) override;
  void MainMsg(int msg, int arg) override;
  void Focus(int edt) override;
  void EnblPage(bool usable) override;
  void Results(const QString& jt, const QString& bm, const QString& dm) override;
  bool OfferRestart() override;
  int WrtFmnt(uint32_t value, bool* restartPend) override;
  void SafetySpeed() override;
  void PrepChart(double v, double ms) override;
  void EndChart() override;

 private:
  bool Ensure();  // the engine, chart, motion sequencer and sequence of the axis
  void SelectSeries();
  CMonitSrvBuf* Chart() const;  // the engine in use, else the window's

  TVozAzuTuningForm* form_;
  QTimer* timer_;
  // The window's engine and motion sequencer when it has them, else the
  // page's own.
  CMonitSrvBuf* engine_ = nullptr;
  CCtrlMotion* motion_ = nullptr;
  std::unique_ptr<CMonitSrvBuf> ownEngine_;
  std::unique_ptr<CCtrlMotion> ownMotion_;
  std::unique_ptr<ident::CSysIdent> seq_;
  // The window's flag of a restart still to be done (its wizard's; a window
  // that opened has one).
  uint8_t& RestartPend() const;
};

// Puts the identification on the window's carrier-load page (the main
// window's tuning action calls it for every window it opens).
TIdentPage* InstallIdentPage(TVozAzuTuningForm* form);

}  // namespace tavi
