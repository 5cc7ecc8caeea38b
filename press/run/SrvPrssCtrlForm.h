#pragma once
// The press run window of one servo-press axis: servo, home, alarm reset,
// jog and inching, the direct-value move, program home and program start
// (page "Prg運転" and page "試運転"), the axis status grid, the program's
// mode, stage and judgement with two stage diagrams, alarms, emergency
// stop, MANU/AUTO, and the I/O grids. The operations are CSrvPrssMove's
// steps; the display is CPrssStatDsp's changes.
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "common/MsgBox.h"
#include "press/run/SrvPrssMonit.h"
#include "press/run/SrvPrssMove.h"
#include "press/run/SrvPrssRunRules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QLayout;
class QVBoxLayout;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace tavi {

class CMonitSrvPrs;
class CStgCtlSrvPrss;
class TWaitForm;
struct SMonitPrssDat;

// The program editor of an axis and program, opened from the window's tool
// bar; unset: the button says the editor is not available.
void SetSrvPrssPrgEditOpener(std::function<void(int axis, int program)> open);

// The press monitor viewer the detail button opens (set by the main
// window): whether one shows a live copy, bring it forward, close it, and
// open one over a copy of a recording.
struct SPrssViewerHook {
  std::function<bool()> isOpen;
  std::function<void()> raise;
  std::function<void()> close;
  std::function<void(QWidget* owner, int axis, const SMonitPrssDat& copy)> open;
};
void SetSrvPrssViewerHook(SPrssViewerHook hook);
// A saved ".psmks" file for the file history.
void SetSrvPrssHistoryHook(std::function<void(const QString& path)> add);

class TSrvPrssCtrlForm final : public QWidget, public ISrvPrssRunUi {
 public:
  // Throws PrssMonitError when the controller reports a press monitor
  // whose engine cannot be made (the window then does not exist); its
  // Shown() is what the opener tells the user.
  TSrvPrssCtrlForm(QWidget* owner, int axis);
  ~TSrvPrssCtrlForm() override;

  int Axis() const { return axis_; }
  // -1 while a motion runs; otherwise closes the window and returns 0.
  int CloseIfIdle();
  // One status pass (force: redraw everything).
  void DspStat(bool force);

  CSrvPrssMove& Move() { return *move_; }
  // The press monitor engine, null when the controller offers none.
  CMonitSrvPrs* Monit() const { return monit_; }
  // The recording's steps, null without an engine.
  CPrssRunMonit* Recorder() const { return mon_.get(); }
  const CPrssStatDsp& Stat() const { return *stat_; }
  // Controls, for tests and screenshots.
  QPushButton* Btn(const char* name) const;
  QLineEdit* Edt(int box) const { return edt_[size_t(box)]; }
  QComboBox* PrgCombo() const { return cmbNoPrgrm_; }
  QCheckBox* LinkBox() const { return chkLinkPrgrm_; }
  QTabWidget* Pages() const { return PageOperate_; }
  QRadioButton* JogRadio() const { return rdoJog_; }
  QRadioButton* InchRadio() const { return rdoInch_; }
  QLabel* Panel(const char* name) const;
  QTableWidget* StatGrid() const { return sgStatAxis_; }
  CStgCtlSrvPrss* Stage(int page) const { return page == 0 ? StgCtlP_ : StgCtlT_; }
  // Colour (0x00BBGGRR) of an element of a page's stage diagram.
  uint32_t StageColor(int page, int elem) const;
  QTimer* MoveTimer() const { return TimerMove_; }
  QTimer* StatTimer() const { return TimerStat_; }
  // The open question of the output test, null when none.
  CMsgBoxHandle& TestDoAsk() { return testDoAsk_; }
  // The running-program question of a refused close.
  CMsgBoxHandle& CloseAsk() { return closeAsk_; }
  void TestDOClick();
  void TimerStatTimer();
  void TimerMoveTimer();
  // A status reply of the axis has arrived: one status pass.
  void StatRcvd();

  // ---- Press recording ----
  // The channel setup behind the wait box (also after the settings dialog).
  void ApplyMonitSetting();
  void TimerMonitTimer();
  void tbStartNrmlClick();
  void tbStartTrgrClick();
  void tbStopMonitClick();
  void tbSetMonitClick();
  void tbDspDetailClick();
  void tbSaveMonitClick();
  void chkLinkPrgrmClick();
  void chkDspLegendClick();
  // The window's non-modal information box.
  void DspMsgInfo(const QString& text);
  QMessageBox* MsgInfo() const;
  QWidget* MonitPanel() const { return pnlMonitSrv_; }
  QWidget* IoPanel() const { return pnlIO_; }
  QLabel* WaitTrgrPanel() const { return pnlWaitTrgr_; }
  QToolButton* Tool(const char* name) const;
  QTimer* MonitTimer() const { return TimerMonit_; }
  TWaitForm* WaitBox() const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 public:
  // ISrvPrssRunUi
  QString EdtText(int box) override;
  void SetEdtText(int box, const QString& text) override;
  QString PrgNoText() override;
  bool LinkChecked() override;
  void LockCtrl(bool lock, bool jogHeld, int dir) override;
  void ReleaseStopButtons() override;
  void ErrBox(int code) override;
  void BusyBox() override;
  void StartRecording() override;

 private:
  void Build();
  void BuildMonitPanel(QLayout* beside);
  void InitMonit();
  void AfterMonitStart();
  void ApplyMonitEvents(uint32_t ev);
  void ApplyMonitButtons();
  CStgCtlSrvPrss* NewStagePanel(QWidget* page, const char* name);
  QWidget* BuildProgramPage();
  QWidget* BuildTeachPage();
  void SetCaptions();
  void StartMoveTimer();
  void CommitEdt();
  void JogPressed(int dir);
  void JogReleased();
  // The release of a held jog button can no longer be seen: stop.
  void LoseJog();
  void ApplyChanges(uint32_t chg);
  void ShowGlyph(QPushButton* b, const char* base, bool on, bool red = false);
  void RdoJogInchClick();
  void ExplrClick();
  void EdtPrgrmClick();
  void NetworkClick();
  void FormClose();
  int EdtIndex(QObject* o) const;

  int axis_;
  int cntIn_ = 10, cntOut_ = 10;
  bool dspOlLv_ = false;
  bool networkUsable_ = false;
  int decPos_ = 2;
  int prgCnt_ = 64;
  bool forceDsp_ = true;
  bool closing_ = false;
  bool closeReq_ = false;
  int page_ = 0;  // the page shown (kept while a motion runs)
  QString edtSaved_;
  SEdtLmt edtLmt_[kQntEdt];
  std::unique_ptr<CSrvPrssMove> move_;
  std::unique_ptr<CPrssStatDsp> stat_;
  CMonitSrvPrs* monit_ = nullptr;
  std::unique_ptr<CPrssRunMonit> mon_;
  bool monitShown_ = false;
  bool closeAfterStop_ = false;
  QPointer<QMessageBox> msgInfo_;
  QPointer<TWaitForm> waitForm_;
  QWidget* pnlMonitSrv_ = nullptr;
  QWidget* pnlDspChart_ = nullptr;
  QLabel* pnlWaitTrgr_ = nullptr;
  QToolButton* tbSaveMonit_ = nullptr;
  QToolButton* tbSetMonit_ = nullptr;
  QToolButton* tbDspDetail_ = nullptr;
  QToolButton* tbStartTrgr_ = nullptr;
  QToolButton* tbStartNrml_ = nullptr;
  QToolButton* tbStopMonit_ = nullptr;
  QCheckBox* chkDspLegend_ = nullptr;
  QTimer* TimerMonit_ = nullptr;
  CMsgBoxHandle testDoAsk_;
  CMsgBoxHandle closeAsk_;
  bool testDoAskOpen_ = false;

  QTabWidget* PageOperate_ = nullptr;
  QPushButton* sbServoP_ = nullptr;
  QPushButton* sbServoT_ = nullptr;
  QPushButton* sbHomeP_ = nullptr;
  QPushButton* sbHomeT_ = nullptr;
  QPushButton* sbAlarmP_ = nullptr;
  QPushButton* sbAlarmT_ = nullptr;
  QPushButton* btnDtlAlrmP_ = nullptr;
  QPushButton* btnDtlAlrmT_ = nullptr;
  QComboBox* cmbNoPrgrm_ = nullptr;
  QPushButton* sbHomePrgrm_ = nullptr;
  QPushButton* sbStopExplr_ = nullptr;
  QPushButton* sbPlay_ = nullptr;
  QPushButton* sbStop_ = nullptr;
  QPushButton* sbPlayTeach_ = nullptr;
  QPushButton* sbStopTeach_ = nullptr;
  QPushButton* sbJogB_ = nullptr;
  QPushButton* sbJogF_ = nullptr;
  QPushButton* heldBtn_ = nullptr;
  QRadioButton* rdoJog_ = nullptr;
  QRadioButton* rdoInch_ = nullptr;
  QGroupBox* gbJog_ = nullptr;
  QGroupBox* gbInch_ = nullptr;
  std::array<QLineEdit*, kQntEdt> edt_{};
  QCheckBox* chkLinkPrgrm_ = nullptr;
  QToolButton* tbEdtPrgrm_ = nullptr;
  QToolButton* tbNetwork_ = nullptr;
  QToolButton* TestDO_ = nullptr;
  QPushButton* sbDspInOut_ = nullptr;
  QWidget* pnlIO_ = nullptr;
  QLabel* pnlNoPrgrm_ = nullptr;
  QLabel* pnlPrgrmMode_ = nullptr;
  QLabel* pnlStage_ = nullptr;
  QLabel* pnlAlrmPrgrmP_ = nullptr;
  QLabel* pnlAlrmPrgrmT_ = nullptr;
  QLabel* pnlAlrm_ = nullptr;
  QLabel* pnlEMG_ = nullptr;
  QLabel* pnlManu_ = nullptr;
  QLabel* pnlNwLink_ = nullptr;
  std::array<QLabel*, 3> pnlJdg_{};
  QTableWidget* sgStatAxis_ = nullptr;
  QTableWidget* PinGrid_ = nullptr;
  QTableWidget* PoutGrid_ = nullptr;
  QTableWidget* SipmGrid_ = nullptr;
  CStgCtlSrvPrss* StgCtlP_ = nullptr;
  CStgCtlSrvPrss* StgCtlT_ = nullptr;
  QTimer* TimerStat_ = nullptr;
  QTimer* TimerMove_ = nullptr;
};

}  // namespace tavi
