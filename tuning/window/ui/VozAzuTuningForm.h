#pragma once
// The off-board tuning window: an MDI child with an information strip, a
// button strip and six pages (actuator model, carrier load, tuning method,
// manual tuning, test run, saving the adjustment record). The constructor
// reads what the window needs (capability flags, the 25 saved parameters,
// the library's data files), lays the window out from its captions in its
// font and fixes its size. It fails by throwing; the caller then opens
// nothing. What the pages do is built page by page over this frame.
#include <QFont>
#include <QIcon>
#include <QMap>
#include <QSize>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tuning/window/TuneLayout.h"
#include "tuning/window/TuneRules.h"

namespace tavi {

// What the window needs from the main window and the rest of the program.
struct SVozAzuTuningEnv {
  const tune::ITuneAxis* axes = nullptr;
  QString programFolder;  // the program's folder (it holds DB_VOZAZU)
  QString dataFolder;     // the user's data folder, empty when not set
  std::function<bool(const QString&)> fileExists;
  std::function<int()> modeManu;          // the main window's MANU operation mode
  std::function<void(int)> setModeManu;   // sets it and the main window's mode combo
  std::function<int(int axis)> posDecimals;
  std::function<bool()> makerMode;
  std::function<void(int axis)> axisClosed;  // gives the axis's position editor its tools back
  // The axes are the program's own (the register image the poll keeps): the
  // window's servo-monitor engine and motion sequencer then work on the
  // axis; over any other axis view they are made offline.
  bool liveAxes = false;
  // The client size the window may take in the work area it opens in
  // (invalid: as large as its pages): a window whose pages would not fit
  // lays itself out in a smaller font, a point at a time, and takes the
  // room's width.
  QSize room;
};

// The construction failed (what failed was shown to the user, or is a
// failure the user is not told of: see the constructor).
struct SVozAzuCtorFailed {};

class TTuneWizard;
class CMonitSrvBuf;
class CCtrlMotion;
class TTuneIndicator;

class TVozAzuTuningForm : public QWidget {
  Q_OBJECT
 public:
  // Throws SVozAzuCtorFailed when the window cannot be built.
  TVozAzuTuningForm(QWidget* owner, int16_t variantDrv, int16_t kindMotor, int32_t modeManu, int32_t axis,
                    int32_t codeLang, const QFont& font, SVozAzuTuningEnv env);
  ~TVozAzuTuningForm() override;

  // The window's state.
  int32_t NoAxis = -1;
  int16_t KindMotor = 0;
  int16_t VariantDrv = 3;
  int32_t ModeManuInit = 0;
  int32_t CodeLang = 0;
  int32_t DigitDecPos = 2;
  tune::SParaInit ParaInit;
  int32_t ModeMonitInit = 0;
  uint8_t FlgSMotionMode = 1;
  uint8_t FlgWrtPara = 0;  // a parameter write of the window runs: closing is refused
  uint8_t FlgReqStop = 0;
  int32_t NoPage = 0;
  QString NameFileRcrdAdjsted;
  TTuneWizard* Wizard = nullptr;  // Next, Back, the model page and the records
  int16_t VerFileAdjstManu = 0;  // the manual-adjustment data's version (for the record)

  // The servo-monitor engine and chart of the window (online and offline;
  // its chart starts in the identification graph panel) and the axis's
  // motion sequencer (online only, stopped when the window closes).
  CMonitSrvBuf* pMonitSrvBuf = nullptr;
  std::unique_ptr<CCtrlMotion> pCtrlMotion;
  // The position feed-forward gains of gain sets 0..3 and the S-motion
  // ratio as the window found them (online): the one store of these saved
  // values. The wizard re-reads it on entering the test-run page, the gain
  // transfer sets its set's gain, and the cycle-time calculator hands back
  // what its writes left in the controller.
  std::array<int32_t, 5> ValSMotionInit{};
  void SetValSMotionInit(const std::array<int32_t, 5>& v) { ValSMotionInit = v; }
  // Online: the working record's tuned feed-forward gain follows the saved
  // value of its tuned gain set.
  void SetGainFeedfrwrdTuned();
  // The test-run gain display and the record's gains shown again.
  void RefreshGainAll();
  // What the test-run chart's velocity/current radio does besides (the
  // comparison series and the settling band); unset: nothing.
  std::function<void()> DspSeriesCmpr;
  std::function<void()> ShowTimeSettle;

  // Chart tool buttons (nothing without the engine): copy, one zoom step,
  // press-and-hold zoom of kind 0..3 (left axis in/out, bottom axis in/out)
  // until released, and the test-run chart's series radio.
  void tlbtnCopyToClipboardBitmapClick();
  void tlbtnZoomInLeftAxisClick();
  void tlbtnZoomOutLeftAxisClick();
  void tlbtnZoomInBottomAxisClick();
  void tlbtnZoomOutBottomAxisClick();
  void ZoomMouseDown(int kind);
  void tlbtnZoomInLeftAxisMouseUp();
  void rdbDspSeriesTestRunResultClick();

  // Small handlers: the carrier-load captions and formats of a model's
  // motion type (tool errors 17, 27 thrown); the attribute data loaded
  // again when the window is activated (errors shown).
  void SetUnitCrrierLoad(int32_t noModel);
  // The same for a motion type known already (0 linear, else rotary).
  void ApplyUnitCrrierLoad(int typeMotion);
  void FormActivate();
  // Widths of two gauges in proportion to their value spans.
  void SetWidthGaugePair(TTuneIndicator* a, TTuneIndicator* b, int width);
  // Asked when the window is to close, after the write check: false keeps
  // it open (the restore of what the tool changed; null: none).
  std::function<bool()> CloseQuery;

  // Before an axis motion of the window: unless the MANU mode is 1 already,
  // asks whether the safety speed is to be off while the axis moves (Yes:
  // mode 1 and the main window's mode combo). Closing gives the mode back.
  void ChkSafetySpeed();
  // The page-5 button: the working record saved as a new one (nothing for
  // another sender).
  void bitbtnSaveDataSaveClick(QObject* sender);
  // Empties the adjustment-record candidates (the wizard's list).
  void ClearListRcrdAdjsted();

  // The pictures of the chart tool buttons and the button glyphs, by
  // ETuneImg (TuneGlyphs.h).
  std::vector<QIcon> imglstVozAzuTuningForm;

  // A control by its object name (null for an unknown name).
  QWidget* Ctrl(const QString& name) const { return ctrls_.value(name, nullptr); }
  template <class T>
  T* Ctrl(const QString& name) const {
    return qobject_cast<T*>(Ctrl(name));
  }
  // Shows page n with its title, Next caption and Back button. (Moving
  // between pages with their entry and exit steps belongs to the page
  // machine.)
  void ShowPage(int n);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateCtrls();
  void SetFontForm(const QFont& font);
  void InitCtrlForm();
  void SetCaptionForm();
  void ReadFileAtrDatMotor();
  void ReadDataFiles();
  void LayoutForm();
  // The layout in font f (roomWidth as SLayoutIn has it); the actuator type
  // name's longest length from the library.
  tune::SLayoutOut LayoutIn(const QFont& f, int32_t lenTypeName, int roomWidth) const;
  // Every font of the window and its controls (and the chart's) smaller by
  // this many points.
  void ShrinkFonts(int points);
  // The chart's font: the window's, not above the chart's largest size.
  void SetChartFontFrom(const QFont& font);
  void InitItemCombo();
  void SetNameFileRcrdAdjsted();
  void InitPageSelectModel();
  void ReflectActuatorSetCntlr();
  bool ActuatorSetTexts(uint32_t stn1, uint32_t stn2, tune::SActSetTexts* t) const;
  void CreateMonitSrvBuf(const QFont& font);
  void PlaceChart();
  void SetImagesForm();
  void BindChartButtons();
  void InstallKeyFilters();
  void SetFaceRecordStep();
  QString LibFileName(const std::function<int32_t(char16_t*, int32_t)>& fn, int errCode) const;

  SVozAzuTuningEnv env_;
  QMap<QString, QWidget*> ctrls_;
  std::unique_ptr<CMonitSrvBuf> monit_;  // pMonitSrvBuf's owner
};

// The servo-monitor chart fills a graph panel below the panel's tool bar,
// which stays in front of it.
void PlaceChartBelowBar(CMonitSrvBuf* chart, QWidget* panel, QWidget* bar);

}  // namespace tavi
