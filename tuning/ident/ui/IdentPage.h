#pragma once
// The identification on the tuning window's carrier-load page: Start, Stop
// and the fastest-pattern button, the velocity/current radio buttons of the
// result chart, and the window's side of the sequence (boxes, the page's
// enabling, the result panels, the FMNT write). The steps run on a 100 ms
// timer of their own; the window may drive Tick from its Timer1 instead.
#include <QObject>

#include <memory>

#include "tuning/ident/SysIdent.h"

class QTimer;

namespace tavi {

class TVozAzuTuningForm;
class CCtrlMotion;
class CSrvBufChartModel;
class CSrvBufCore;

class TIdentPage : public QObject, public ident::ISysIdentWin {
 public:
  explicit TIdentPage(TVozAzuTuningForm* form);
  ~TIdentPage() override;

  void Start();
  void Stop();
  void Fastest();
  void Tick();
  // The run as the page and the controller give it now.
  ident::SIdentRun RunOfPage() const;
  ident::CSysIdent* Seq() const { return seq_.get(); }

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
  void PrepChart(double, double) override {}

 private:
  bool Ensure();  // the engine, chart, motion sequencer and sequence of the axis
  void SelectSeries();

  TVozAzuTuningForm* form_;
  QTimer* timer_;
  std::unique_ptr<CSrvBufChartModel> chart_;
  std::unique_ptr<CSrvBufCore> engine_;
  std::unique_ptr<CCtrlMotion> motion_;
  std::unique_ptr<ident::CSysIdent> seq_;
  bool restartPend_ = false;
};

// Puts the identification on the window's carrier-load page (the main
// window's tuning action calls it for every window it opens).
TIdentPage* InstallIdentPage(TVozAzuTuningForm* form);

}  // namespace tavi
