#pragma once
// The frequency tool's windows: the data-source dialog through which the
// tool opens, and the tool window (offline: on a measurement or analysis
// file; online: sampling a controller axis through its waveform engine and
// writing the resonance back). The window is thin over CFranaModel,
// CFranaSmpl and CFranaWrt; what it needs of the main window comes through
// IFranaHost.
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <memory>

#include "frequency/core/CfgFrana.h"
#include "frequency/core/FranaFns.h"
#include "frequency/tool/FranaModel.h"
#include "frequency/tool/FranaRules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QAction;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace tavi {

class CCustomChart;
class CCtrlMotion;
class CFranaSmpl;
class CFranaWrt;
class CMonitSrvBuf;
class TFranaMainForm;
struct SPrtOptFrana;

// What the tool needs of the main window.
class IFranaHost {
 public:
  virtual ~IFranaHost() = default;
  // Owner of the dialog; its font is the tool's.
  virtual QWidget* MainWindow() = 0;
  // Shows the tool window as a child of the main window.
  virtual void AddChild(QWidget* window) = 0;
  // The link protocol is Modbus.
  virtual bool Modbus() const = 0;
  virtual const IFranaAxisInfo& Axes() const = 0;
  // The controller's SUP2 word (bit 1: servo monitor).
  virtual int32_t Sup2(int axis) const = 0;
  // The shared file dialog: save or open, with the filter, the default
  // extension and, when folderDat, the main window's default folder. True
  // with *path when a file was chosen.
  virtual bool AskFile(bool save, const QString& filter, const QString& defaultExt, bool folderDat,
                       QString* path) = 0;
  virtual void SetFolderDat(const QString& folder) = 0;
  // Where FRANA.his lives.
  virtual SFranaFolders Folders() const = 0;
  // The analysis library's entry points.
  virtual const FranaFnTbl& Fns() const = 0;
  // What is not built yet.
  virtual void NotAvailable() = 0;
  // The axis's online position editor: open, its motion step (-1 when
  // none is open), its motion controls locked or released, opened (or
  // raised) for the axis.
  virtual bool PntEditorOpen(int /*axis*/) { return false; }
  virtual int EditPntStepMove(int /*axis*/) { return -1; }
  virtual void LockEditPnt(int /*axis*/, bool /*lock*/) {}
  virtual void OpenEditPnt(int /*axis*/) {}
  // The main window's controller restart (its checks and dialog).
  virtual void RestartCntlr(int /*axis*/) {}
  // Runs the prints chosen in the print dialog, one document each.
  virtual void PrintFrana(TFranaMainForm& /*window*/, const SPrtOptFrana& /*opt*/) {}
};

// The tool's two arrows beside a value edit: they never hold a position,
// each press steps the partner edit.
class CFranaUpDown : public QWidget {
  Q_OBJECT

 public:
  explicit CFranaUpDown(QWidget* parent);
  QToolButton* up = nullptr;
  QToolButton* down = nullptr;

 signals:
  void step(int dir);
};

// The page tabs, painted by the window: blue for the active page, black
// for a page with something to show, grey otherwise.
class CFranaTabBar : public QTabBar {
 public:
  CFranaTabBar(const CFranaModel& model, QWidget* parent) : QTabBar(parent), model_(model) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const CFranaModel& model_;
};

class CFranaPages : public QTabWidget {
 public:
  CFranaPages(const CFranaModel& model, QWidget* parent);
};

class TFranaMainForm : public QWidget {
  Q_OBJECT

 public:
  // axis -1: offline, the caller then loads a file; 0..15: online on that
  // axis. Throws -1 when the axis is out of range, when it has a waveform
  // engine or motion sequencer already (after the main message saying so)
  // or (after message 57 or 58) when its monitor settings cannot be used;
  // -2 (after message 120) when the engine has no waveform channels for the
  // controller.
  TFranaMainForm(IFranaHost& host, int axis);
  ~TFranaMainForm() override;

  // Loads a measured-data, external or spectrum file: 0, or -1 after the
  // reader's message (none for another extension).
  int ReadFileDat(const QString& path);
  // Writes the measured data or the spectrum: 0, or -1 after message 1833
  // with the path (an existing file stays as it was).
  int SaveFmd(const QString& path);
  int SaveFsd(const QString& path);

  // Handlers (public for the tests).
  void CommitEdit(int i, bool report);
  void ExecFft();
  void FullScaleSmpl();
  void FullScaleTrgt();
  void FullScaleRslt();
  void CommitPeak();
  void FollowBand();
  void ShowSaveMenu();
  // Online: the sampling buttons, Timer1's tick, the run's measured
  // channel, the edit-positions button and the resonance write.
  void sbtnStartSmplClick();
  void sbtnStopSmplClick();
  void Timer1Timer();
  void rbTrqClick(bool trq);
  void chkMoveAxisClick();
  void tbtnEditPntClick();
  void sbtnWrtParaRsltFftClick();
  // The print button: the print dialog, then the chosen prints.
  void tbtnPrintClick();
  // The controls around a sampling run or a write.
  void EnblCtrlFrana(bool on);

  CFranaModel& Model() { return model_; }
  CMonitSrvBuf* MonitSmpl() const { return monitSmpl_; }
  CMonitSrvBuf* MonitTrgt() const { return monitTrgt_; }
  CCustomChart* ChartRslt() const { return chartRslt_.get(); }
  int Axis() const { return axis_; }
  const QString& PathFile() const { return pathFile_; }
  CFranaSmpl* Smpl() const { return smpl_.get(); }
  CFranaWrt* Wrt() const { return wrt_.get(); }
  bool Busy() const;  // a sampling run or a write is active

  // Fits the window to the room it may take in the work area it opens in:
  // a smaller font, a point at a time, while its pages would not fit; then
  // as large as the room allows up to charts of a comfortable size.
  void FitRoom(QSize room);
  std::array<QLineEdit*, kQntEdtVal> EdtVal{};
  std::array<CFranaUpDown*, kQntEdtVal> UdVal{};
  QToolButton* tbtnSaveFile = nullptr;
  QToolButton* tbtnPrint = nullptr;
  QToolButton* tbtnEditPnt = nullptr;
  QMenu* MenuSaveFile = nullptr;
  QAction* MenuSaveFmd = nullptr;
  QAction* MenuSaveFsd = nullptr;
  CFranaPages* pcFft = nullptr;
  QWidget* tsExec = nullptr;
  QWidget* tsRslt = nullptr;
  QComboBox* cmbQntDatUseFft = nullptr;
  QComboBox* cmbWinFncFft = nullptr;
  QCheckBox* chkWinFncFft = nullptr;
  QCheckBox* chkTrqSmpl = nullptr;
  QCheckBox* chkVelSmpl = nullptr;
  QCheckBox* chkMoveAxis = nullptr;
  QPushButton* sbtnStartSmpl = nullptr;
  QPushButton* sbtnStopSmpl = nullptr;
  QComboBox* cmbNoPntStart = nullptr;
  QComboBox* cmbNoPntEnd = nullptr;
  QLabel* lblCycleSmpl = nullptr;
  QRadioButton* rbTrq = nullptr;
  QRadioButton* rbVel = nullptr;
  QWidget* pnlChartDatSmpl = nullptr;
  QWidget* pnlChartDatTrgtFft = nullptr;
  QWidget* pnlChartRsltFft = nullptr;
  QPushButton* sbtnFullScaleDatSmpl = nullptr;
  QPushButton* sbtnFullScaleDatTrgtFft = nullptr;
  QPushButton* sbtnFullScaleDatRsltFft = nullptr;
  QPushButton* sbtnExecFft = nullptr;
  QComboBox* cmbFrqPeakRsltFft = nullptr;
  QComboBox* cmbNoAxisWrt = nullptr;
  QComboBox* cmbNoParaWrt = nullptr;
  QPushButton* sbtnWrtParaRsltFft = nullptr;
  // The status panel at the bottom; its gauge shows while a measured-data
  // file is read.
  QWidget* pnlProgress = nullptr;
  QProgressBar* cgProgress = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  QWidget* BuildSettings();
  QWidget* BuildSmplGroups();
  QWidget* BuildChartGroup(int title, QWidget** panel, int firstEdit, bool offset, QPushButton** full);
  QWidget* BuildResult();
  QLineEdit* MakeEdit(int i);
  QWidget* EditRow(int i);
  void Apply(unsigned redo);
  void SyncEdits();
  void SetRngChartSmplTrgt();
  void DrawDatTrgtFft();
  void SetupChartFrana();
  void ShowSpectrum();
  void FillPeakCombo();
  void MovePeakLine();
  bool KeyInEdit(int i, QKeyEvent* key);
  bool KeyInPeak(QKeyEvent* key);
  void OnPageChanged(int page);
  void ChangeQntDatUse(int idx);
  void ChangeWinFnc(int idx);
  int SaveWith(int (*write)(const SDatAnlyFft&, const QString&), const QString& path);
  void MakeOnline(int axis);
  void SetupOnline();
  void SyncTimer1();

  class SmplWin;
  class WrtWin;
  IFranaHost& host_;
  CFranaModel model_;
  int axis_ = -1;
  CMonitSrvBuf* monitSmpl_ = nullptr;
  CMonitSrvBuf* monitTrgt_ = nullptr;
  std::unique_ptr<CCustomChart> chartRslt_;
  bool syncing_ = false;
  int page_ = 0;
  QString pathFile_;
  // Online.
  std::unique_ptr<CCtrlMotion> ctrlMotion_;
  std::unique_ptr<SmplWin> smplWin_;
  std::unique_ptr<CFranaSmpl> smpl_;
  // Online and on a file.
  std::unique_ptr<WrtWin> wrtWin_;
  std::unique_ptr<CFranaWrt> wrt_;
  QList<QWidget*> moveCtrls_;  // follow chkMoveAxis
};

// The tool window while one exists.
QPointer<TFranaMainForm>& FranaMainForm();

class TFranaSlctDatForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFranaSlctDatForm(IFranaHost& host);

  void btnOkClick();
  // The enabling rule (also run by every source click).
  void EnableSources();

  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QRadioButton* rbCtl = nullptr;
  QLabel* lblNoAxis = nullptr;
  QComboBox* cmbNoAxis = nullptr;
  QRadioButton* rbFileExt = nullptr;
  QComboBox* cmbFileExt = nullptr;
  QToolButton* sbtnFileExt = nullptr;
  QRadioButton* rbFileFam = nullptr;
  QComboBox* cmbFileFam = nullptr;
  QToolButton* sbtnFileFam = nullptr;

 private:
  void Browse(bool ext);
  void OpenFile(bool ext);

  IFranaHost& host_;
};

// The frequency-tool action: the data-source dialog, modal.
void ParaFranaExecute(IFranaHost& host);

}  // namespace tavi
