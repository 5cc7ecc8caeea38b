#pragma once
// The simple-program row of the position editor of an axis: the 16
// entries (CPntPrgEdit under a one-row grid), the start/stop button, reading
// a program from a position file, clearing it, the stop-time dialog, the
// run count and the remaining count. The program itself lives in the
// axis's SAxisMotion record; the panel shows it and writes it back.
#include <QDialog>
#include <QFrame>
#include <QTableWidget>

#include <cstdint>
#include <functional>

#include "position/PntProgram.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;

namespace tavi {

class IPntAsk;
class IPntFileUi;

// The one-row entry grid: its keys go to the panel's CPntPrgEdit.
class CPrgGrid : public QTableWidget {
  Q_OBJECT

 public:
  CPrgGrid(CPntPrgEdit& edit, QWidget* parent);
  // Texts again from the entries; the cursor on the current entry.
  void Refresh();
  // Blink phase of the entry being run: true draws it without highlight.
  void SetBlinkOff(bool off);

 signals:
  // A committed entry was refused (error 290 to show).
  void refused();
  // An "R" came or went.
  void repeatChanged();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  CPntPrgEdit& edit_;
  bool moving_ = false;
};

class CPrgPanel : public QFrame {
  Q_OBJECT

 public:
  CPrgPanel(QWidget* parent, IPntAsk* ask);

  void SetAsk(IPntAsk* ask) { ask_ = ask; }
  void SetFileUi(IPntFileUi* ui) { fileUi_ = ui; }
  // The start button's action (the editor's steps).
  void SetStart(std::function<void()> start) { start_ = std::move(start); }
  // Online/connected test for the reset button.
  void SetOnline(std::function<bool()> online) { online_ = std::move(online); }

  // Fills the panel from the axis's record (when the editor opens).
  void Setup(int axis, int qntPnt);
  // The typed entries into the axis's program.
  void ToMotion();
  // Lays the panel out for the window's font.
  void Relayout();

  // While a run goes: everything but the start/stop button is locked.
  void SetRunning(bool on);
  void ShowRemCount(bool endless);
  void SetCursor(int idx);
  void SetBlinkOff(bool off);
  int Cursor() const { return edit_.Cur(); }
  bool HasRpt() const { return edit_.HasRpt(); }
  CPntPrgEdit& Edit() { return edit_; }

  // Handlers.
  void sbReadFileProgClick();
  void sbClrProgClick();
  void btStopTimeClick();
  void btResetClick();
  void UpdateRptReset();

  CPrgGrid* ProgGrid = nullptr;
  QToolButton* sbProg = nullptr;
  QToolButton* sbReadFileProg = nullptr;
  QToolButton* sbClrProg = nullptr;
  QToolButton* sbStopTime = nullptr;
  QLabel* lbRptPrg = nullptr;
  QSpinBox* SpnEdtCntr = nullptr;
  QLabel* lblRem = nullptr;
  QFrame* pnlRem = nullptr;
  QLabel* lblRemQnt = nullptr;
  QPushButton* btReset = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  SAxisMotion* Mot() const;
  void FillFromMotion();
  void RepeatChanged();

  CPntPrgEdit edit_;
  IPntAsk* ask_;
  IPntFileUi* fileUi_ = nullptr;
  std::function<void()> start_;
  std::function<bool()> online_;
  int axis_ = -1;
  bool running_ = false;
};

// The stop times T1..T5 in seconds with one decimal, 0.0..20.0; OK stores
// them in ms (multiples of 100). Closed any other way, nothing changes.
class TSetStpTimeForm : public QDialog {
  Q_OBJECT

 public:
  TSetStpTimeForm(QWidget* owner, uint16_t* stpTime);

  QLineEdit* Edit[kQntStpTime] = {};
  QScrollBar* UpDown[kQntStpTime] = {};
  QPushButton* btOk = nullptr;

  void btOkClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  uint16_t* stpTime_;
};

}  // namespace tavi
