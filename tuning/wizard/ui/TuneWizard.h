#pragma once
// The tuning wizard on the tuning window: Next and Back with the page
// entry steps, the model page (data kinds, models, leads, directions, the
// record side with its filters and browsing), the carrier-load and
// tuning-method pages as far as they need no controller, the tuned gains
// and the adjustment records' display and saving. The rules are in
// tuning/wizard/; this object reads and writes the window's controls.
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "tunelib/RavRecords.h"
#include "tuning/wizard/WizardNext.h"
#include "tuning/wizard/WizardRcrd.h"
#include "tuning/wizard/WizardSMotion.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tavi {

class TVozAzuTuningForm;
namespace tune {
class ITuneAxis;
}
struct SVozAzuTuningEnv;

class TTuneWizard : public QObject {
  Q_OBJECT
 public:
  TTuneWizard(TVozAzuTuningForm* form, const SVozAzuTuningEnv& env);

  // Hooks other parts of the window fill (a null hook is skipped):
  // the transfer of the tuned gains to the controller (online; non-zero
  // keeps the page),
  std::function<int()> WrtGainToCntlr;
  // the manual page's preparation when the manual method is chosen (a tool
  // code, 0 goes on) and the adjusters' current values for the gains,
  std::function<int()> PrepManualTuning;
  std::function<bool(wiz::SManualAdj*)> ManualAdj;
  // the library's manual-adjust work table is given up.
  std::function<void()> DeleteManualTbl;
  // The manual page rebuilt for the contents chosen in
  // cmbManualTuningContents (0, or the tool code to show: 60, 61).
  std::function<int()> ManualContentsChange;
  // Online: the actuator setting stored in the controller reflected into
  // the model page (after a record file was opened, on a new tuning).
  std::function<void()> ReflectActuatorSetCntlr;
  // The open dialog of another record file: the chosen path, empty when
  // cancelled (null: the platform's dialog).
  std::function<QString(const QString& folder, const QString& filter)> OpenFileDlg;
  // The test-run page's gain display refreshed (after a restart).
  std::function<void()> RefreshGainTestRun;
  // The gain set the tuned gains were last written to (-1 none), named
  // beside them on the test-run page.
  std::function<int()> NoGainSetWrt;
  // The test-run page's defaults when Next leads to it (0, or the tool
  // code to show: 37, 38), and its controls set on entering it.
  std::function<int()> InitTestRunSetting;
  std::function<void()> EnterTestRunPage;
  // Entering the carrier-load page (the identification page's chart).
  std::function<void()> EnterIdentPage;
  // Online services with the tuning tool's transfers as defaults (tests
  // replace them): the gain-set count, the restart offer (true: restarted),
  // a locked parameter write (0 or -1; *restartPending as the write leaves
  // it) and the S-motion values of the register image.
  std::function<int()> QntGainSet;
  std::function<bool()> OfferRestart;
  std::function<int(const wiz::SParaList&, uint8_t* restartPending)> WrtParaList;
  std::function<wiz::SValSMotion()> ValSMotionNow;

  // The wizard's state (the window's fields of the same names).
  SDatRcrdAdjsted DatRcrdAdjsted{};
  SDatRcrdAdjsted DatRcrdAdjstedOrg{};
  int32_t NoRcrdAdjsted = -1;
  int32_t Lead = 0;           // 0.001 mm (0.001 gear ratio)
  int32_t Attitude = 0;
  int32_t TypeMotion = 0;
  double InrtiaTotal = 0, TrqFrctnDynamic = 0, CffcntFrctnViscs = 0;
  int NoRuleSmplTune = -1;
  int NoGainSet = 0;
  wiz::STuned Tuned;
  // A controller restart left pending by a parameter write. (The S-motion
  // values before the test run are the window's ValSMotionInit.)
  uint8_t FlgRestartPend = 0;
  std::vector<int> Cands;     // record Nos. of the candidates

  // 0, or the tool code shown.
  int InitPageSelectModel();
  void Next();
  void Back();
  // Shows the page NoPage of the window and sets it up as Next and Back do.
  void EnterPage();
  // Stores the working record (new or over NoRcrdAdjsted): 0 or 39.
  int SaveDatRcrdAdjsted(bool overwrite);
  // The identification settings enabled or disabled (around a run).
  void EnblCtrlSysIdentify(bool on);
  // Opens another record file (the open-file button).
  void OpenFileDatRcrdAdjsted();
  // The save buttons' click (new or over the loaded record).
  void SaveClick(bool overwrite);
  // The new side's model page steps the window's actuator reflection runs:
  // the attribute data of a data kind loaded (0, or 21), the model list
  // filled, a model's leads listed, the attitude taken from the direction.
  int ReadFileAtrDat(int kind);
  void SetListModel(int side);
  void ModelChange(int side);
  void DirChange(int side);
  // The test-run gain display, then the working record's gains before and
  // after tuning, shown again.
  void RefreshGainAll();

 private:
  template <class T = QWidget>
  T* C(const char* name) const;
  QString Text(const char* name) const;
  bool Checked(const char* name) const;
  void SetText(const char* name, const QString& t);
  bool Online() const;

  // Runs a handler; a tool error is shown (warning), anything else as the
  // handler's catch-all code (0: none).
  void Guard(int catchAll, const std::function<void()>& body);
  void ShowErr(int code);

  void NextModel();
  void NextLoad();
  void NextMethod();
  void NextManual();
  bool NextTestRun();
  bool NextSave();
  bool RestartIfPending();
  bool KeepOrWriteBackSMotion(bool next);
  int WrtValSMotionInit();
  int QntSets() const;
  void RunCalcGainTuned(int method);
  void SelectTuningMethod();
  void SelectMethodMassTransport();
  void NoGainChange();
  void SetUnitCrrierLoad();
  void SetCaptionLeadStroke(int model, int side);
  void LayoutHdrModel();
  void ApplyModel(const wiz::SModelOut& o);
  void FillBaseGain(bool fromRecord);

  int KindOf(QComboBox* combo) const;
  void KindChange(int side);
  void SideClick();

  void LoadRecs();
  int ReadFileRcrdAdjsted();
  int FilterRcrdAdjsted();
  void SelectRcrd(wiz::EBrowse op);
  void DspRcrdAdjsted(int no);
  int DspGainBeforeAfter(const SDatRcrdAdjsted& r);
  void ClearDspRcrdAdjsted();
  void SetEnabledLogKind(bool on);
  // The six gain panels of a row (position gain ... current band No.).
  void SetGains(const char* prefix, const std::array<QString, 6>& v);
  void DspGainTuned();
  wiz::SRcrdNames Names() const;
  QString LibName(int kind) const;

  TVozAzuTuningForm* form_;
  const tune::ITuneAxis* axes_;
  QString programFolder_, dataFolder_;
  std::vector<SDatRcrdAdjsted> recs_;  // the library's records, as last read
  int rcrdRead_ = 0;  // the last ReadFileRcrdAdjsted's result
  QPoint gpbPos_;  // the record group's place on the model page

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace tavi
