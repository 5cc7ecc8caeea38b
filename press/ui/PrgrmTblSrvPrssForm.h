#pragma once
// TPrgrmTblSrvPrssForm: all press programs of a servo-press axis, or of a
// program file, side by side: one column per program and one row per item
// in seven grids (one per item group) in one scroll box, whose program
// columns scroll together. Cells are edited in place: the first accepted
// key replaces the text, Enter (or Tab, or an arrow) finishes it, Esc puts
// the old text back; choices are picked in a list or toggled by a double
// click. Changed cells are red until a write, a read or a load.
//
// The table and its rules are CPrssPrgTbl's, the transfers CPrssPrgXfer's;
// the window draws, forwards keys and clicks, asks the user and arms its
// timers (single shots, armed again after each tick that asks for it).
#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "press/PrssPrgCmds.h"
#include "press/PrssPrgTbl.h"
#include "press/PrssPrgXfer.h"
#include "press/ui/PrssProgressHost.h"

class QAction;
class QMenu;
class QDialog;
class QLabel;
class QScrollArea;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;

namespace tavi {

// Runs a modal dialog of the press windows (tests answer it); empty: exec().
using PrssDlgRunner = std::function<int(QDialog&)>;
void SetPrssDlgRunner(PrssDlgRunner runner);
int RunPrssDlg(QDialog& dlg);

class TPrgrmTblSrvPrssForm;

// What the program table needs of the main window: the save dialog, the
// axis choice for a file's programs and the press program report (which
// shows the range and print settings dialogs). Installed at start; without
// it nothing can be saved through the dialog and the print button stays
// hidden.
class IPrssTblEnv {
 public:
  virtual ~IPrssTblEnv() = default;
  // The save dialog for a ".prg" file proposing name (in the data folder,
  // which it then keeps): 0 and the path, -1 cancelled. FileSaved: a file
  // was written (into the file history).
  virtual int SaveDialog(const QString& name, QString* path) = 0;
  virtual void FileSaved(const QString& path) = 0;
  // The axis selection of the press program transfer: the chosen mask.
  virtual int32_t SelectXferAxes(QWidget* owner) = 0;
  // The range dialog (programs 0..count-1) and the print settings dialog:
  // true on OK.
  virtual bool PrintRange(QWidget* owner, int* first, int* last, int count) = 0;
  virtual bool PrintSettings(QWidget* owner) = 0;
  // Prints the defined programs first..last of recs (64 records): 0 or -1.
  virtual int PrintPrograms(int axis, int first, int last, const SPrssPrg* recs, const QString& fileName) = 0;
};
void SetPrssTblEnv(IPrssTblEnv* env);
IPrssTblEnv* PrssTblEnv();

// The cells of one group: rows are its items after the program numbers,
// columns the programs.
class CPrssGrpModel final : public QAbstractTableModel {
 public:
  CPrssGrpModel(TPrgrmTblSrvPrssForm& form, int group, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  int Item(int row) const;
  void Refresh();
  void Reset();

 private:
  TPrgrmTblSrvPrssForm& form_;
  int group_;
};

// Draws a cell: grey when it cannot be edited, its text red when changed,
// nothing of an empty program but its mode, bottom-aligned with a 2-pixel
// margin.
class CPrssCellDelegate final : public QStyledItemDelegate {
 public:
  CPrssCellDelegate(TPrgrmTblSrvPrssForm& form, int group, QObject* parent);
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

 private:
  TPrgrmTblSrvPrssForm& form_;
  int group_;
};

class TPrgrmTblSrvPrssForm : public QWidget, private IPrssXferUi {
  Q_OBJECT

 public:
  // online: the programs of axis `axis` (read at once by StartOnline);
  // otherwise an empty table of 64 programs until ReadFilePrg.
  TPrgrmTblSrvPrssForm(QWidget* owner, bool online, int axis);
  ~TPrgrmTblSrvPrssForm() override;

  CPrssPrgTbl& Table() { return *table_; }
  CPrssPrgXfer& Xfer() { return *xfer_; }
  int Axis() const { return axis_; }
  bool IsOnline() const { return online_; }
  QTableView* Grid(int g) const { return grids_[size_t(g)]; }
  QString StatusText(int panel) const;
  const QString& FilePath() const { return path_; }

  // Puts the cursor on a program's mode cell and shows it.
  void ShowProgram(int prg);
  // Starts the read of an online window (timers on).
  void StartOnline();
  // tbRefreshClick: reads again (asks first when something is changed).
  void tbRefreshClick();
  // Loads a program file: 0, or the reader's code (the window shows none).
  int ReadFilePrg(const QString& path);
  // Saves to a file: 0, 268 or 259; a table without an axis takes the path
  // as its caption and drops its marks.
  int SaveFilePrg(const QString& path, const QDateTime* when = nullptr);
  // Writes to an axis (the window's, or the one chosen for a file's
  // table): false when refused or a cell cannot be read.
  bool SaveCtl(int axis);
  // Closes the window unless a transfer runs, something is changed or a
  // cell is being typed into: 0 closed, -1 refused.
  int CloseIfIdle();

  // The tool buttons: write to the controller (its refusals and questions,
  // then the write), save to a file (through the save dialog), print.
  void tbSaveCtlClick();
  void tbSaveFileClick();
  // The file save behind the button; true once the file is written.
  bool SaveToFile();
  void tbPrintClick();
  // The grid's context menu at a cell: false when none is shown there.
  // The menu's actions are then set up for that cell (tests trigger them
  // without opening it).
  bool PrepareContextMenu(int group, int row, int prg);
  QAction* MenuAction(const char* name) const;
  void MenuGetPosNowClick();
  void MenuSetAllADCClick();
  void MenuPrgCopyClick();
  void MenuPrgPasteClick();
  bool CloseAfter() const { return closeAfter_; }

  // Tests drive the timers themselves (and progress boxes are not modal).
  void SetTimersDriven(bool driven) {
    driven_ = driven;
    progress_.SetDriven(driven);
  }
  bool StepTimerTick();
  bool CommWatchTick();
  // The cursor cell: program and item.
  int CurPrg() const;
  int CurItem() const;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend class CPrssGrpModel;
  friend class CPrssCellDelegate;
  struct SEdit {
    bool typing = false;
    int prg = 0, item = 0;
    QString startText;
  };

  // IPrssXferUi.
  void StartProgress(const QString& caption, int max) override;
  void SetProgress(int pos) override;
  void EndProgress() override;
  void DisableXfer() override;
  void TableRead() override;
  void ShowCell(int prg, int item) override;
  void PrgErrBox(int code, int axis, int prg) override;
  void ErrBox(int code, int axis) override;
  void BusyBox() override;
  void ChangesCleared() override;

  void Build();
  void LayOut();
  void RefreshAll();
  void ShowStatus();
  void ShowPrssItemRange(int prg, int item);
  int GroupOf(QObject* o) const;
  bool KeyDown(int g, QKeyEvent* k);
  bool KeyChar(int g, QChar c);
  int CommitPrssCell(int g);
  void MovePrssCell(int g, int key);
  void SelectCell(int g, const QModelIndex& cur);
  void DblClick(int g, const QModelIndex& idx);
  void ArmStepTimer(bool on);
  bool AnyTyping() const;
  bool AllCellsReadable();
  void RestartTexts(int prg);
  int FormCloseQuery();
  void BuildMenu();
  void ContextPopup(int g, const QPoint& pos);

  int axis_;
  bool online_;
  std::unique_ptr<CPrssPrgTbl> table_;
  std::unique_ptr<CPrssPrgXfer> xfer_;
  QToolBar* toolBar_ = nullptr;
  QToolButton* tbRefresh_ = nullptr;
  QAction* refreshAct_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::array<QLabel*, kQntPrssGrp> labels_{};
  std::array<QTableView*, kQntPrssGrp> grids_{};
  std::array<CPrssGrpModel*, kQntPrssGrp> models_{};
  std::array<SEdit, kQntPrssGrp> edit_{};
  QStatusBar* status_ = nullptr;
  std::array<QLabel*, 4> panels_{};
  QTimer* timer_ = nullptr;
  QTimer* timerComm_ = nullptr;
  QToolButton* tbSaveCtl_ = nullptr;
  QToolButton* tbSaveFile_ = nullptr;
  QToolButton* tbPrint_ = nullptr;
  QAction* saveCtlAct_ = nullptr;
  QAction* printAct_ = nullptr;
  QMenu* popup_ = nullptr;
  CPrssPrgClip clip_;
  int ctxGroup_ = 0, ctxItem_ = 0, ctxPrg_ = 0;
  bool closeAfter_ = false;
  QString path_;
  bool fileCut_ = false;        // the programs came from a file cut short
  QLabel* lblFileCut_ = nullptr;
  bool driven_ = false;
  CPrssProgressHost progress_{this, CPrssProgressHost::Place::BottomAtMiddle};
  bool syncing_ = false;
};

}  // namespace tavi
