#pragma once
// TEditPntQVForm: the simple position screen of the second actuator
// family. The user sets the backward and the forward end, an optional push
// at one of them and the acceleration, speed and deceleration of both
// motions in percent or physical units, sees the last two transferred
// settings, sends them to the controller and moves the axis between its
// ends while holding a button.
//
// The data and rules are CQvScreen's, the transfers and the motion
// CQvSteps'; this window lays out, takes the entries, asks the user and
// arms its two timers.
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "position/PntAsk.h"
#include "position/PntEditSteps.h"
#include "position/qv/QvRules.h"
#include "position/qv/QvSteps.h"
#include "position/qv/ui/SetLoadCrrierQVForm.h"

class QCheckBox;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;
class QTimer;
class QToolButton;

namespace tavi {

class IPntFileUi;
class IPntReport;
class CQvRavTuning;
class CQvPositionPanel;

// What the velocity-profile window of a side is given: the profile of the
// set motion (samples 0.001 mm/s), MAXV as the 100 % speed, the unit.
struct SQvWave {
  int Axis = -1, Side = 0, Unit = 0;
  int32_t Maxv = 0;
  const SQvCycle* Cycle = nullptr;
};

class TEditPntQVForm : public QWidget, private IQvUi {
  Q_OBJECT

 public:
  // model: model row << 16 | column flag; axis: the connected axis (online)
  // or -1 for a file. fileUi: the main window's file dialogs (may be null).
  TEditPntQVForm(QWidget* owner, int32_t model, bool online, int axis, IPntFileUi* fileUi);
  ~TEditPntQVForm() override;

  // A position file into a screen of a file: 0, or the reader's code (the
  // caller closes the window).
  int ReadFilePnt(const QString& path);
  void StartOnline();
  void SetAsk(IPntAsk* ask);
  void SetEnv(SPntEditEnv env);
  // The standard editor of an axis as the test-run window: whether one is
  // open, and opening it.
  void SetTestRunHooks(std::function<bool(int)> isOpen, std::function<void(int)> open);
  // The velocity-profile window of a side: open (create and show it) on a
  // click of the side's velocity picture, else re-plot it when open.
  void SetWaveHook(std::function<void(const SQvWave&, bool open)> hook) { waveHook_ = std::move(hook); }
  // Tests: a stand-in for the tuning library (usable: the screen may use
  // the actuator setting) and for the load dialog's writes.
  void SetTuning(IQvTuning* lib, bool usable);
  void SetLoadWriter(IQvLoadWriter* writer) { testWriter_ = writer; }
  // The report printer of the print button (none: the button is off).
  void SetReport(IPntReport* report);
  // The print button: 0 printed, -1 nothing printed.
  int Print();
  void SetLoadWriteDeadlineMs(uint32_t ms) { loadDeadlineMs_ = ms; }

  CQvScreen& Screen() { return screen_; }
  CQvSteps& Steps() { return *steps_; }
  int Axis() const { return axis_; }

  // The buttons and fields, for the main window and tests.
  QLineEdit* Field(int tag, int field) const;
  QCheckBox* PushBox(int side) const { return pushBox_[side]; }
  QTableWidget* History() const { return history_; }
  CQvPositionPanel* PositionPanel() const { return posPanel_; }
  QToolButton* MoveButton(bool forward) const { return forward ? btnForward_ : btnBackward_; }
  QLabel* CycleLabel(int side) const { return cycleVal_[side]; }
  QWidget* CyclePanel(int side) const { return cyclePanel_[side]; }
  QToolButton* VelocityPicture(int side) const { return velPic_[side]; }
  QToolButton* LoadButton() const { return btnLoad_; }
  QToolButton* PrintButton() const { return tbtnPrint_; }
  QLabel* StatusPanel(int i) const { return panel_[i]; }
  const SQvCycle& Cycle(int side) const { return cycle_[side]; }
  IQvTuning* Tuning() const { return lib_; }
  // The load dialog (opened modal, not waited for), or null when tuning
  // is not usable; the open one when it is open already.
  TSetLoadCrrier_QVForm* OpenLoadDialog();
  TSetLoadCrrier_QVForm* LoadDialog() const { return loadDlg_; }
  // A velocity picture's click.
  void VelocityClicked(int side);
  void SaveToCtl();
  void Refresh();
  void SwitchUnit();
  // The save command: 0 written, -1 nothing written.
  int SaveFile();
  bool CanSaveCtl() const;
  // -1 while a transfer, an entry or changes stand in the way; else the
  // window closes: 0.
  int CloseIfIdle();
  void SetEnblCtrls() override;

  // Tests tick the two timers themselves.
  void SetTimersDriven(bool on) { timersDriven_ = on; }
  bool XferArmed() const { return xferArmed_; }
  bool MoveArmed() const { return moveArmed_; }
  void XferTick();
  void MoveTick();

 signals:
  void canSaveCtlChanged(bool on);

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;
  void closeEvent(QCloseEvent* ev) override;

 private:
  // IQvUi
  void SetXferTimer(bool on) override;
  void SetMoveTimer(bool on) override;
  void ShowGauge(int max) override;
  void SetGauge(int pos) override;
  void HideGauge() override;
  void DisableCtrls() override;
  void DataChanged() override;
  void FocusField(int code) override;
  bool EntryInProgress() const override { return entry_; }
  bool TestRunOpen(int axis) const override { return testRunOpen_ && testRunOpen_(axis); }
  void CloseWindow() override;

  void Build();
  QLineEdit* MakeEdit(int tag, int field);
  void ShowRecords();
  void ShowHistory();
  void ShowCycleTimes();
  // The actuator picture and the order of the manual-operation buttons.
  void ShowPicture();
  // The history grid's columns and rows as large as their texts.
  void FitHistory();
  // The frame takes the size the whole screen asks once that changes (a
  // push box ticked or unticked, the other unit, the values read), larger
  // or smaller, within the work area; the scrolling part's layout requests
  // call it.
  void FitFrame();
  void ShowCaptions();
  void ShowStatus();
  void ShowHints(QLineEdit* e);
  bool Commit(QLineEdit* e);
  void PushClicked(int side, bool on);
  bool FieldOf(const QLineEdit* e, int* tag, int* field) const;

  IQvTuning* CycleLib() const { return screen_.Online ? lib_ : nullptr; }
  bool LoadsPending() const;
  // The user has entered a field: the load dialog while the loads wait to
  // be confirmed.
  void AskLoadsOnEntry();

  CQvScreen screen_;
  std::unique_ptr<CQvRavTuning> rav_;  // online with the library loaded
  IQvTuning* lib_ = nullptr;            // rav_, or a test's stand-in
  std::unique_ptr<IQvLoadWriter> loadWriter_;
  IQvLoadWriter* testWriter_ = nullptr;
  uint32_t loadDeadlineMs_ = 30000;
  QPointer<TSetLoadCrrier_QVForm> loadDlg_;
  bool loadAsked_ = false;  // an entry's load dialog comes once the entry's events are handled
  SQvCycle cycle_[kQvSides];
  std::function<void(const SQvWave&, bool)> waveHook_;
  IPntReport* report_ = nullptr;
  std::unique_ptr<CQvSteps> steps_;
  int axis_;
  int model_;
  IPntFileUi* fileUi_;
  IPntAsk* ask_;
  QString path_;
  bool entry_ = false;
  QLineEdit* entryEdit_ = nullptr;  // the field whose entry is in progress
  QString remembered_;
  bool timersDriven_ = false, xferArmed_ = false, moveArmed_ = false;
  bool held_ = false;
  bool closing_ = false;
  bool fitQueued_ = false;
  std::function<bool(int)> testRunOpen_;
  std::function<void(int)> openTestRun_;

  QWidget* body_ = nullptr;  // the scrolling part's body, which holds the fields
  QLabel* lblFileCut_ = nullptr;  // shown while the records came from a file cut short
  QToolButton *tbtnSaveFile_ = nullptr, *tbtnSaveCtl_ = nullptr, *tbtnRfrsh_ = nullptr, *tbtnPrint_ = nullptr,
              *bitbtnStop_ = nullptr,
              *btnChngUnit_ = nullptr, *btnLoad_ = nullptr, *btnTestMove_ = nullptr,
              *btnSaveCtl_ = nullptr;  // the manual-operation box's transfer
  QGroupBox* gbSide_[kQvSides] = {};
  QLabel* caption_[kQvSides][3] = {};
  QLineEdit* edit_[kQvSides][4] = {};  // acceleration, speed, deceleration, push
  QCheckBox* pushBox_[kQvSides] = {};
  QWidget* pushPanel_[kQvSides] = {};
  QLabel* pushCaption_[kQvSides] = {};
  QLabel* pushNote_[kQvSides] = {};
  QWidget* cyclePanel_[kQvSides] = {};
  QLabel* cycleVal_[kQvSides] = {};
  QToolButton* velPic_[kQvSides] = {};
  QLineEdit* ePos_[3] = {};
  CQvPositionPanel* posPanel_ = nullptr;
  QBoxLayout* moveRow_ = nullptr;
  QLabel* lPosPush_ = nullptr;
  QLabel* lPosForwardNote_ = nullptr;
  QGroupBox* gbTestMove_ = nullptr;
  QLabel* lPosNow_ = nullptr;
  QToolButton *btnBackward_ = nullptr, *btnForward_ = nullptr;
  QTableWidget* history_ = nullptr;
  QLabel* panel_[3] = {};
  QProgressBar* gauge_ = nullptr;
  QTimer* tmReadWrite_ = nullptr;
  QTimer* tmMove_ = nullptr;
};

}  // namespace tavi
