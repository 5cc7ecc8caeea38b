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
#include "press/run/SrvPrssMove.h"
#include "press/run/SrvPrssRunRules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace tavi {

class CMonitSrvPrs;

// The program editor of an axis and program, opened from the window's tool
// bar; unset: the button says the editor is not available.
void SetSrvPrssPrgEditOpener(std::function<void(int axis, int program)> open);

// The stage diagram: the nine elements of a press program in their colours.
class CStageView final : public QWidget {
 public:
  explicit CStageView(QWidget* parent);
  void SetColors(const uint32_t colors[kQntStgElem]);
  uint32_t Color(int elem) const { return colors_[size_t(elem)]; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::array<uint32_t, kQntStgElem> colors_{};
};

class TSrvPrssCtrlForm final : public QWidget, public ISrvPrssRunUi {
 public:
  // Throws PrssMonitError when the controller's press monitor engine
  // cannot be made (the window then does not exist).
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
  CStageView* Stage(int page) const { return page == 0 ? StgCtlP_ : StgCtlT_; }
  QTimer* MoveTimer() const { return TimerMove_; }
  QTimer* StatTimer() const { return TimerStat_; }
  // The open question of the output test, null when none.
  CMsgBoxHandle& TestDoAsk() { return testDoAsk_; }
  // The running-program question of a refused close.
  CMsgBoxHandle& CloseAsk() { return closeAsk_; }
  void TestDOClick();
  void TimerStatTimer();
  void TimerMoveTimer();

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
  CStageView* StgCtlP_ = nullptr;
  CStageView* StgCtlT_ = nullptr;
  QTimer* TimerStat_ = nullptr;
  QTimer* TimerMove_ = nullptr;
};

}  // namespace tavi
