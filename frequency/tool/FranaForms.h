#pragma once
// The frequency tool's windows: the data-source dialog through which the
// tool opens, and the tool window (offline: on a measurement or analysis
// file). The window is thin over CFranaModel; what it needs of the main
// window comes through IFranaHost.
#include <QDialog>
#include <QPointer>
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
class QAction;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace tavi {

class CCustomChart;
class CMonitSrvBuf;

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
  // What is not built yet (sampling from a controller, the resonance write).
  virtual void NotAvailable() = 0;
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
  // axis -1: offline (the only mode built); the caller then loads a file.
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

  CFranaModel& Model() { return model_; }
  CMonitSrvBuf* MonitSmpl() const { return monitSmpl_; }
  CMonitSrvBuf* MonitTrgt() const { return monitTrgt_; }
  CCustomChart* ChartRslt() const { return chartRslt_.get(); }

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

  IFranaHost& host_;
  CFranaModel model_;
  int axis_ = -1;
  CMonitSrvBuf* monitSmpl_ = nullptr;
  CMonitSrvBuf* monitTrgt_ = nullptr;
  std::unique_ptr<CCustomChart> chartRslt_;
  bool editEntered_ = false;
  bool syncing_ = false;
  int page_ = 0;
  QString pathFile_;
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
