#pragma once
// TProgramSrvPrssForm: one press program in a form laid out by stages: the
// stage diagram beside eight small two-column grids (program origin,
// approach, explore, press, depress, return, judgement, times), the press
// mode, the stage check boxes, the judgement kind, the options and the
// comment. Three views: simple, detailed with one combined acceleration
// row, detailed with every stage's own. The focused grid lights its stage.
// Changed values are red until the program is written, read or (file
// editor) saved.
//
// The program, its limits and checks are CPrgEdit's, the transfers
// CPrgEditXfer's; the window mirrors the program, forwards keys, asks the
// user and arms its timers. An online editor reads its program when it is
// shown; a file editor is loaded by ReadFilePrg and writes to an axis and
// program the user chooses.
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "press/prg/PrgCell.h"
#include "press/prg/PrgEditXfer.h"
#include "press/prg/PrgLink.h"
#include "press/ui/PrssProgressHost.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace tavi {

class CStgCtlSrvPrss;
class TDspPrgLinkForm;

// Reads every data region of an axis through the backup window before a
// new file is written (true on OK); installed by the main window.
using PrgBackupReader = std::function<bool(QWidget* owner, int axis)>;
void SetPrgBackupReader(PrgBackupReader reader);

class TProgramSrvPrssForm : public QWidget, private IPrgXferUi {
  Q_OBJECT

 public:
  TProgramSrvPrssForm(QWidget* owner, bool online, int program, int axis);
  ~TProgramSrvPrssForm() override;

  // The open online editor of an axis and program, or null.
  static TProgramSrvPrssForm* Find(int axis, int program);

  CPrgEdit& Edit() { return *edit_; }
  CPrgEditXfer& Xfer() { return *xfer_; }
  int Axis() const { return xfer_->Axis(); }
  int NoPrg() const { return noPrg_; }
  bool IsOnline() const { return online_; }
  const QString& NameFile() const { return nameFile_; }
  QTableWidget* Grid(int g) const { return grids_[size_t(g)]; }
  CStgCtlSrvPrss* Stage() const { return stg_; }
  QComboBox* ModeBox() const { return cmbMode_; }
  QCheckBox* StageBox(int s) const { return chk_[size_t(s)]; }
  QLabel* ChngMsg() const { return lblChngMsg_; }
  QString StatusText(int panel) const;
  int DspMode() const { return edit_->DspMode; }
  bool RefreshEnabled() const;
  bool SaveCtlEnabled() const;
  TDspPrgLinkForm* LinkForm() const;

  // Starts the read of an online editor (timers on).
  void StartOnline();
  // Loads program prg of a file into a file editor: 0 or the reader's code.
  int ReadFilePrg(const QString& path, int prg);
  // Closes unless a transfer runs, something is changed or a cell is typed
  // into: 0 closed, -1 refused.
  int CloseIfIdle();

  // The tool buttons.
  void tbRefreshClick();
  void tbSaveCtlClick();
  void tbSaveFileClick();
  // The file save behind the button; true once the file is written.
  bool SaveToFile();
  void tbPrintClick();
  void spbClickDspChng();
  void btnChgDspAdcClick(bool checked);
  void spbDspLinkPrgClick();
  void btnCommentClick();
  // Chooses press mode item index (as the user picking it).
  void ChooseModeItem(int index);
  // The current-position menu at a cell: false when none is offered there.
  bool PrepareContextMenu(int g, int row);
  void MenuPosPresentClick();

  // Tests drive the timers themselves (progress boxes are not modal then).
  void SetTimersDriven(bool driven) {
    driven_ = driven;
    progress_.SetDriven(driven);
  }
  bool StepTimerTick();
  bool CommWatchTick();
  bool CloseRequested() const { return closeReq_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // IPrgXferUi.
  void StartProgress(const QString& caption, int max) override;
  void SetProgress(int pos) override;
  void EndProgress() override;
  void DisableXfer() override;
  void PrgRead() override;
  void ShowCell(int g, int row) override;
  void PrgErrBox(int code, int axis, int prg) override;
  void ErrBox(int code, int axis) override;
  void BusyBox() override;
  void Written() override;
  void WriteRefused() override;

  void Build();
  void InitCtrlText();
  void ApplyDspMode();
  void ShowPrg();
  void RefreshGrid(int g);
  void RefreshAll();
  void EnableCtrlMode();
  void StageClick(int s);
  void Highlight(int g, bool enter);
  void Changed(QWidget* red, int markG, int markRow);
  void ClearChgMark();
  void Caption();
  void SetDspModeDetail();
  void ShowRange(int g, int row);
  int GridOf(QObject* o) const;
  bool KeyDown(int g, QKeyEvent* k);
  bool KeyChar(int g, QChar c);
  int Commit(int g);
  void MoveTo(int g, int row);
  bool AnyTyping() const;
  void ArmStepTimer(bool on);
  int FormCloseQuery();
  void ModeChanged(bool blank);
  void OptionChanged(QComboBox* box, QLabel* label, int markRow, int index, int stored);
  void Relabel();
  void FitGrids();

  bool online_;
  std::array<int, kQntPrgGrid> labelW_{};  // each grid's widest label
  int noPrg_;
  int cntPrg_ = kQntPrssPrgMax;
  QString nameFile_;
  std::unique_ptr<CPrgEdit> edit_;
  std::unique_ptr<CPrgEditXfer> xfer_;
  std::array<QTableWidget*, kQntPrgGrid> grids_{};
  std::array<QCheckBox*, 4> chk_{};
  QFrame* pnlStage_ = nullptr;
  CStgCtlSrvPrss* stg_ = nullptr;
  QWidget* pnlOption_ = nullptr;
  QWidget* pnlDr_ = nullptr;  // depress and return
  QVBoxLayout* col2_ = nullptr;
  QVBoxLayout* col3_ = nullptr;
  QWidget* setTimeBox_ = nullptr;
  QLabel* lblMode_ = nullptr;
  QComboBox* cmbMode_ = nullptr;
  QPushButton* btnComment_ = nullptr;
  QLabel* lblChngMsg_ = nullptr;
  QLabel* lblPress_ = nullptr;
  QRadioButton* rbJdg_[2] = {};
  QWidget* rgJudge_ = nullptr;
  QComboBox* cmbGain_ = nullptr;
  QComboBox* cmbLink_ = nullptr;
  QComboBox* cmbRtn_ = nullptr;
  QLabel* lblGain_ = nullptr;
  QLabel* lblLink_ = nullptr;
  QLabel* lblRtn_ = nullptr;
  QPushButton* btnChgDspAdc_ = nullptr;
  QToolButton* tbRefresh_ = nullptr;
  QToolButton* tbSaveCtl_ = nullptr;
  QToolButton* tbSaveFile_ = nullptr;
  QToolButton* tbPrint_ = nullptr;
  QStatusBar* status_ = nullptr;
  std::array<QLabel*, 4> panels_{};
  QMenu* popup_ = nullptr;
  QTimer* timer_ = nullptr;
  QTimer* timerComm_ = nullptr;
  int modeOfItem_[10] = {};
  int cntMode_ = 0;
  int idxModeEnter_ = -1;
  bool prgBlank_ = false;
  bool fileCut_ = false;            // the program came from a file cut short
  QLabel* lblFileCut_ = nullptr;
  bool closeReq_ = false;
  bool driven_ = false;
  CPrssProgressHost progress_{this, CPrssProgressHost::Place::Centred};
  bool syncing_ = false;
  int gridPopup_ = 0, rowPopup_ = 0;
  QPointer<TDspPrgLinkForm> linkForm_;  // a file editor's own
};

}  // namespace tavi
