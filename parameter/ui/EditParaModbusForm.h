#pragma once
// TEditParaModbusForm: the parameter editor of a register controller, a
// child window of the work area, on a connected axis or on a parameter file
// opened without a controller.
//
// User mode shows the parameter list (parameter No. 1 upward, laid out by
// the controller's definition set) with its choice box and help pane;
// system mode (maker mode only) shows the raw items of the five
// information regions on five tabs, typed in the radix of the tool bar's
// box. Both views edit one data set (CParaEditData); every entry passes
// the checks of ParaChk.h before it replaces a value.
//
// Transfers (the read when an online window opens, the write with the
// store handshake and the restart question, the maintenance read before a
// file save, the user-data initialisation before a file of an older model
// is written) are CEditParaModbusSeq's; Timer1 (100 ms) ticks it, and the
// window shows and asks what the sequence tells it.
//
//   auto* w = new TEditParaModbusForm(owner, sysMode, axis);      // reads at once
//   auto* f = new TEditParaModbusForm(owner, path, sysMode);      // file
//   if (f->OpenResult() != 0) { report it; delete f; }
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "parameter/EditParaModbusSeq.h"
#include "parameter/ParaEditData.h"
#include "parameter/ui/ParaFormBase.h"

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QAction;

namespace tavi {

// The report calls of the print engine the editor uses.
class IParaModbusPrinter {
 public:
  virtual ~IParaModbusPrinter() = default;
  // The print settings dialog: 1 prints.
  virtual int SetPrint(QWidget* owner) = 0;
  virtual void SetFontSize(int points) = 0;
  // The five regions in a radix (0 signed, 1 unsigned, 2 hexadecimal).
  virtual void PrintSysParamsModbus(int axis, int modelRow, int radix, const SParaDataSet& set,
                                    const QString& fileName) = 0;
  // The parameter list.
  virtual void PrintUserParamsModbus(int axis, int modelRow, int paraSet, const SParaDataSet& set,
                                     const QString& fileName) = 0;
};

// The report printer of the old-protocol controllers' editor.
class IParaOldPrinter {
 public:
  virtual ~IParaOldPrinter() = default;
  // The print settings dialog: 1 prints.
  virtual int SetPrint(QWidget* owner) = 0;
  virtual void SetFontSize(int points) = 0;
  // The raw parameters in a form (0 signed, 1 unsigned, 2 hexadecimal).
  virtual void PrintSysParams(int axis, int modelRow, int count, const int32_t* raw, const QString& caption,
                              int form) = 0;
  // The user parameters in engineering units.
  virtual void PrintUserParams(int axis, int modelRow, int count, const int32_t* user, const QString& caption) = 0;
};

// What the editor needs of the main window. Empty entries: the least that
// keeps the editor sound (no restart, no save dialog, no history).
struct SEditParaModbusEnv {
  // The controller restart (its windows are closed first, this one too).
  std::function<int(int axis)> restart;
  // The save dialog: 0 and the chosen path, or -1.
  std::function<int(QWidget* owner, const QString& folder, const QString& defaultExt, const QString& filter,
                    int filterIndex, const QString& fileName, QString* path)>
      saveDialog;
  // The open dialog, as the save dialog. Empty: no file is chosen.
  std::function<int(QWidget* owner, const QString& folder, const QString& filter, int filterIndex, QString* path)>
      openDialog;
  std::function<QString()> folderDat;
  std::function<void(const QString& folder)> setFolderDat;
  std::function<void(const QString& path)> addFileHis;
  // The axis's node of the tree after the window closed.
  std::function<void(int axis)> refreshAxisNode;
  // The axis choice of a file write (selection type 4). Empty: the
  // selection dialog.
  std::function<int32_t(QWidget* owner, int type)> selectAxes;
  // Offers to switch a small controller to teach mode: 0 switched. Empty:
  // the data layer's question.
  std::function<int(int axis)> askTeachMode;
  // The print engine; null: no print button.
  IParaModbusPrinter* printer = nullptr;
  // The same for the old-protocol editor; null: no print button.
  IParaOldPrinter* oldPrinter = nullptr;
  // The time written into saved files. Empty: the clock.
  std::function<QDateTime()> now;
  // The main window's progress gauge with this maximum (press programs
  // read again after they were cleared). Empty: no gauge.
  std::function<void(int maximum)> showGauge;
};
void SetEditParaModbusEnv(SEditParaModbusEnv env);
const SEditParaModbusEnv& EditParaModbusEnv();

class TEditParaModbusForm : public CParaFormBase, private IEditParaModbusUi {
  Q_OBJECT

 public:
  static constexpr int kQntGrid = 6;

  // A window on a connected axis: builds the data set and starts the read.
  TEditParaModbusForm(QWidget* owner, bool sysMode, int axis);
  // A window on a parameter file.
  TEditParaModbusForm(QWidget* owner, const QString& path, bool sysMode);
  ~TEditParaModbusForm() override;

  // 0, or why the window cannot be used: the file reader's code (267, 269,
  // 273; not shown), or -1 when the read could not start (shown).
  int OpenResult() const { return openRc_; }
  // Closes the window unless a cell is being typed into, data is modified
  // or a transfer runs: 0 closed, -1 busy.
  int CloseIfIdle();
  void SetFontForm(const QFont& font);
  // The size the layout rules give (widest grid plus margins, 500 high).
  QSize sizeHint() const override { return preferred_; }

  // ---- Handlers ----------------------------------------------------------------
  void tbSaveCtlClick();
  void tbSaveFileClick();
  void tbPrintClick();
  void Timer1Timer();

  // ---- For tools and tests --------------------------------------------------------
  const CParaEditData& Data() const { return D; }
  CParaEditData& Data() { return D; }
  int Step() const { return static_cast<int>(seq_.Step()); }
  int XferAxis() const { return seq_.XferAxis(); }
  bool AnyEditing() const;
  void SetTickMs(int ms);
  void SetStallLimitMs(uint32_t ms) { seq_.SetStallLimitMs(ms); }
  QTableWidget* Grid(int tbl) const { return Grids[tbl]; }
  // The grid row of a record of a table (-1 when not shown).
  int GridRowOf(int tbl, int idx) const;
  // Redisplays every value (after ComboBox1 changed, a read, a write).
  void DisplayAll();

  QTabWidget* PageControl1 = nullptr;
  QComboBox* comboBoxParaSelect = nullptr;
  QSplitter* SplitterParaInfo = nullptr;
  QWidget* panelParaInfo = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* lblFileCut = nullptr;  // shown while the data came from a file cut short
  QTextEdit* RichEditParaInfo = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Init();
  void LayoutForm();
  void BuildGrid(int tbl);
  void EnableToolBar(bool on);
  void CloseWindow();
  // Frees the axis of an online window (and its tree node when refreshTree).
  void FormClose(bool refreshTree);
  void SetCaptionFile();

  // ---- Display and editing (EditParaModbusForm.cpp) ------------------------------------
  int TblOfGrid(const QObject* grid) const;
  int IdxOfGridRow(int tbl, int row) const;
  QString ValueText(int tbl, int idx) const;
  void DisplayCell(int tbl, int row);
  bool IsEditable(int tbl, int idx) const;
  bool GridKeyPress(int tbl, QKeyEvent* key);
  void StartTyping(int tbl, const QString& text);
  // Checks the typed cell; false when refused (its text restored).
  bool CheckCell(int tbl, int row);
  void RestoreCell(int tbl, int row);
  void Store(int tbl, int idx, int32_t value);
  void GridSelectCell(int tbl, int row, int prevRow);
  void TellNotTaken(int tbl, int row);
  void ClearTell();
  void OpenAddressDialog(int row, const QString& firstKey);
  void MenuInputBinClick();
  void PlaceChoiceBox();
  void comboBoxParaSelectSelect(int index);
  void ShowHelp(int row);
  void ResizeInfoPane();

  // ---- Transfers (EditParaModbusXfer.cpp) --------------------------------------------
  void ShowGauge(int maximum) override;
  void SetGauge(int pos) override;
  void XferDone() override;
  void XferAborted() override;
  void XferLost(CEditParaModbusSeq::EStep step) override;
  void ReadFailed() override;
  void MainteRead() override;
  void ShowErr(int code, int axis) override;
  bool AskRestart() override;
  void TellStored() override;
  void Stored(bool restarting) override;
  bool Restart(int axis) override;
  void HideGaugeLater();
  // The checks before a write; the target axis, or -1 when refused.
  // initUserDat, dropHighOutput: what an older model's data needs first.
  int PrepareWrite(bool* initUserDat, bool* dropHighOutput);
  void ShowParaErr(int code, int axis, int no);

  CParaEditData D;
  QTableWidget* Grids[kQntGrid] = {};
  QWidget* TabSheet[kQntGrid] = {};

  int openRc_ = 0;
  bool FlgCloseAfterSave = false;
  bool FlgMainteRead = false;
  bool lostEnd_ = false;  // the tick ended a transfer whose axis dropped
  bool closing_ = false;
  bool formClosed_ = false;
  bool pressFile_ = false;
  bool tbEnabled_ = false;
  bool told_ = false;  // the status line tells why a key was not taken
  QSize preferred_{600, 500};
  bool Editing[kQntGrid] = {};
  QString TextBefore[kQntGrid];
  CEditParaModbusSeq seq_{*this, D};
};

// The open online window of each axis, or null.
extern QPointer<TEditParaModbusForm> EditParaModbusForm[16];

}  // namespace tavi
