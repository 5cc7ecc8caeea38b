#pragma once
// TMainForm: the program's main window, an MDI frame that owns the menus,
// the tool bars, the axis tree, the communication log, the status bar and
// the polling timers. Every other window is a child window or a modal
// dialog opened from it.
//
// Start-up (constructor): settings defaults and file, the closed tool
// libraries, fonts and captions. Show: the settings dialog first when the
// settings file could not be read (the program ends unless it is confirmed),
// then the connect action and the timers. Close: the communication thread is
// stopped; destruction frees the libraries and writes the settings.
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/FileDlgCore.h"
#include "app/ToolLibs.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavi {

class TFileHistory;
class TAxisTree;
class IFileHost;
class CPollTimers;

struct MainFormOptions {
  // The user asked for the program folder (Shift and Ctrl held at start, or
  // the command-line switch): settings and history files live there.
  bool useExeFolder = false;
  // Where the program lies: the tool libraries, the help folder and the
  // parameter conversion tool. Empty: the running program's folder.
  QString programFolder;
};

// What an editor shown as a child window tells the main window through
// its properties: its kind (a ChildKind value) and whether its transfer
// and print buttons may be used now.
inline constexpr char kPropChildKind[] = "childKind";
inline constexpr char kPropCanSaveCtl[] = "canSaveCtl";
inline constexpr char kPropCanPrint[] = "canPrint";

// File name of the parameter conversion tool in the program folder.
inline constexpr char kCnvParaToolName[] = "Cf01CnvParaTool";
// The help document below the program folder.
inline constexpr char kHelpFile[] = "Help/TAVIE.chm";

// Runs a prepared file dialog in place of its modal loop (tests answer the
// dialog through it); returns the dialog's result. Empty: exec().
using FileDlgRunner = std::function<int(QFileDialog& dialog)>;
void SetFileDlgRunner(FileDlgRunner runner);

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(const MainFormOptions& options = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // An action, menu, tool button or panel by its name (nullptr when none).
  // The window's own actions and menus are looked up in a table made as
  // they are created; any other name is searched for among its children.
  QAction* Act(const QString& name) const;
  QMdiArea* MdiArea() const { return MdiArea_; }
  // The axis and program of the axis tree's context menu.
  int PopupAxisNo() const { return PopupAxis; }
  int PopupPrgNoOf() const { return PopupPrgNo; }
  const QString& ProgramFolderPath() const { return programFolder_; }

  // Applies the window state once, the first time only (after the first
  // connection scan).
  void SetWindowStateFirst(Qt::WindowStates state);
  // Settings dialog variant flag: true until the first window state was set.
  bool IsWndStateFirst() const { return FlgWndStateFirst != 0; }

  void SetFontForm();
  void SetCaptionForm();
  int WindowFontSize() const { return font().pointSize(); }

  // The shared file dialogs: save 0 the open dialog, 1 the save dialog. A
  // text "0" leaves a setting (the default extension is cleared); an index
  // below 0 leaves the index. ExecFileDlg: 0 and the chosen path, or -1
  // when cancelled (the path is left alone).
  void PrepFileDlg(int save, const QString& folder, const QString& defaultExt, const QString& filter,
                   int filterIndex, const QString& fileName);
  int ExecFileDlg(int save, QString* path);
  const FileDlgState& FileDlgStateOf(int save) const;
  // The default folder of the file dialogs.
  QString GetFolderDat() const;
  void SetFolderDat(const QString& folder);
  void AddFileHis(const QString& path);
  TFileHistory* FileHistory() const { return pFileHis.get(); }
  // The main window as the file and window-opening actions see it.
  IFileHost& FileHost();

  // The status-bar progress gauge.
  void ShowGauge(int maximum);
  void HideGauge();
  void SetGaugeProgress(int position);
  bool IsGaugeVisible() const;

  // Closes every window of the axis; -1 when one of them refuses.
  int CloseFormAxis(int axis);
  // The small-controller position editor of a connected axis opens once
  // its information regions, asked for again now, have arrived.
  void DeferEditPntDova(int axis);
  // The axis tree: rebuilt by the connect action and the axis numbering,
  // refreshed by the polling timers.
  void BuildTreeAxis();
  void UpdateNodeAxis(int axis, int force);
  void UpdateNodeAxisAll(int force);
  TAxisTree* AxisTree() const { return tree_.get(); }
  // One line of the communication log (the communication thread's lines
  // arrive here on the UI thread).
  void AddLogComm(const QString& text);
  // Several lines at once, as AddLogComm one after the other would leave
  // the log, in one append.
  void AddLogCommLines(const QStringList& lines);
  // Restarts the controller of the axis (checks, servo off, restart dialog).
  int SoftRstCntlr(int axis);
  // Ends the program without asking anything (the desktop ends it): the
  // timers and the line stop, the event loops end; deleting the window
  // then writes the settings and the history as after the exit action.
  void EndWithoutAsking();
  // Caption of an axis node of the tree.
  QString TextNodeAxis(int axis) const;
  // The modal MANU mode choice after a connection.
  void SlctModeManu();

  // The connect action's settings step before a scan.
  void ReConnectExecute();
  // Ends the communication with every controller.
  void DiscnctExecute();

  // Tool library state (the libraries stay loaded until destruction).
  const ToolLib& RavEriZeviLib() const { return *libRavEriZevi; }
  // The mode combo of the tool bar shows the MANU operation mode.
  void ShowModeManu(int mode);
  const ToolLib& FranaLib() const { return *libFrana; }

  // Settings could not be read at start and the settings dialog has not
  // been confirmed: the settings file is not written.
  bool IsErrEnvFile() const { return FlgErrEnvFile != 0; }

  // Idle update of the actions' state.
  void ActionList1Update();

 signals:
  // The window font changed (font actions); child windows that follow the
  // main window's font re-apply it.
  void WindowFontChanged(const QFont& font);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBars();
  void BuildPanels();
  void LoadToolLibs();
  void FormShowSteps();
  bool FormCloseQuery();
  QAction* NewAct(const char* name);
  QMenu* NewMenu(const char* name, QMenu* parentMenu);
  void SetFontLargestExecute(QAction* sender);
  void WindowTile(Qt::Orientation orientation);
  void WindowArrangeAll();
  void RebuildWindowMenu();
  void SettingApplExecute();
  void HelpHelpExecute();
  void HelpAbout1Execute();
  void Cf01CnvParaToolExecute();
  void cbSlctModeClick(int index);
  void Panel4MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods);
  void sbClrLogClick();
  void sbMoniCommRClick();
  void sbMoniCommBClick();
  void MoniCommExecute();
  void sbCloseCommClick();
  void DispTreeViewExecute();
  void sbCloseTreeClick();
  void sbSetLogClick();
  void DockLog(bool bottom);
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void EnableTimers(bool on);
  void ShowStatusBar();
  void FormResize();
  QWidget* ActiveChild() const;
  void ForwardToChild(int command);
  void TreeView1DblClick(QTreeWidgetItem* item);
  bool ToolWindowOpen() const;
  void TreeView1ContextPopup(const QPoint& pos);
  void SetNumberExecute();
  void EditNameAxisExecute();
  int OpenFileAuto(const QString& path);
  QString CnvParaToolPath() const;
  // Looks whether the parameter conversion tool is there: when the program
  // starts and each time the parameter menu opens, never on the idle
  // update of the actions.
  void CheckCnvParaTool();

  // Panels and controls (named as the rest of the program refers to them).
  QToolBar* ToolBar2 = nullptr;
  QFrame* ToolBar1 = nullptr;
  QLabel* Panel7 = nullptr;
  QComboBox* cbSlctMode = nullptr;
  QToolButton* sbPauseCnct = nullptr;
  QFrame* Panel1 = nullptr;
  QFrame* Panel2 = nullptr;
  QFrame* Panel5 = nullptr;
  QToolButton* sbCloseTree = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  QSplitter* Splitter1 = nullptr;
  QSplitter* Splitter2 = nullptr;
  QMdiArea* MdiArea_ = nullptr;
  QFrame* Panel3 = nullptr;
  QFrame* Panel4 = nullptr;
  QFrame* Panel6 = nullptr;
  QToolButton* sbClrLog = nullptr;
  QToolButton* sbPauseLog = nullptr;
  QToolButton* sbMoniCommR = nullptr;
  QToolButton* sbMoniCommB = nullptr;
  QToolButton* sbSetLog = nullptr;
  QToolButton* sbCloseComm = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QFrame* pnlBottom = nullptr;
  QProgressBar* CGauge = nullptr;
  QStatusBar* StatusBar = nullptr;
  std::array<QLabel*, 3> StatusPanels{};
  QMenu* MenuWindow = nullptr;
  QMenu* pmTreeView = nullptr;
  QActionGroup* FontGroup = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* Timer3 = nullptr;
  QTimer* IdleUpdate = nullptr;
  // The actions NewAct and NewMenu made, by name: the action states are set
  // several times a second, and a search through every child each time
  // cost more than the states themselves.
  QHash<QString, QPointer<QAction>> acts_;

  // Process state kept by the window.
  uint8_t FlgWndStateFirst = 1;
  uint8_t FlgErrEnvFile = 0;
  uint8_t ModePara = 0;
  std::unique_ptr<TAxisTree> tree_;
  int32_t PopupAxis = -1;
  int32_t PopupPrgNo = -1;
  QString FolderDat;
  std::unique_ptr<TFileHistory> pFileHis;
  uint8_t CntNewFile = 0;
  uint8_t FlgUseExeFolder = 0;

  QString programFolder_;
  bool cnvToolPresent_ = false;  // as CheckCnvParaTool last found it
  bool shownOnce_ = false;
  bool closing_ = false;
  bool scanning_ = false;
  std::unique_ptr<ToolLib> libRavEriZevi;
  std::unique_ptr<ToolLib> libFrana;
  FileDlgState dlgState_[4];  // OpenDialog, SaveDialog, FileOpenDialog, FileSaveDialog
  // The settings fields and window services the data store asks for.
  void InstallDataAdapters();
  void RemoveDataAdapters();
  struct DataAdapters;
  DataAdapters* adapters_ = nullptr;  // owned, freed by RemoveDataAdapters
  void InstallFileHost();
  void RemoveFileHost();
  struct FileHostImpl;
  FileHostImpl* fileHost_ = nullptr;  // owned, freed by RemoveFileHost
  // The polling timers' work and their view of this window.
  void InstallPoll();
  void RemovePoll();
  struct PollHostImpl;
  PollHostImpl* pollHost_ = nullptr;  // owned, freed by RemovePoll
  std::unique_ptr<CPollTimers> Poll;
  // The backup and restore actions' view of this window.
  void InstallBackupActions();
  void RemoveBackupActions();
  struct BackupHostImpl;
  BackupHostImpl* backupHost_ = nullptr;  // owned, freed by RemoveBackupActions
  bool directOpen_ = false;  // the raw command window is shown
};

// The one main window, or null.
extern QPointer<TMainForm> MainForm;

}  // namespace tavi
