// The off-board tuning tool against simulated controllers: the axis dialog
// and the window over the register image as the simulator lays it out, and
// the main window's tuning action with its checks, one window at a time,
// and the lock of the axis's position editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "app/TuningWindows.h"
#include "app/WindowOpeners.h"
#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "position/ui/EditPntForm.h"
#include "sim/SimBus.h"
#include "tests/app/AppTestUtil.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneAppUtil.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi {
namespace {

constexpr uint16_t kTuneModel = 0xAA02;  // model row 14: the tuning tool with all its capabilities
constexpr uint16_t kPlainModel = 0xAC00;  // model row 11: no tuning tool
const QString kDb = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/");

// The library's name of a standard attribute-data file.
QString AtrName(int kind, int variant) { return QStringLiteral("AtrDatActuator_M%1_D%2.csv").arg(kind).arg(variant); }

// Simulated controllers whose registers the program's image holds, as
// after the connection scan.
class TuneSim : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    NoLowSpeedWarning();
    ASSERT_NE(Rav(), nullptr);
    RavFns() = *Rav();
    SetRavLang(0);
  }
  void TearDown() override { RavFns() = *Rav(); }

  sim::CSimAxis& Add(int axis, uint16_t type, const std::function<void(sim::SAxisConfig&)>& cfg = {}) {
    sim::SAxisConfig c;
    c.Station = axis + 1;
    c.TypeCode = type;
    if (cfg) cfg(c);
    sim::CSimAxis& ctl = bus.AddAxis(c);
    test::InstallSimMap(axis, ctl);
    return ctl;
  }
  // The acquisition method that needs no warning before an online
  // servo-monitor engine is made.
  static void NoLowSpeedWarning() { EnvSetting.MthodAcqDatMonit = 2; }
  // The image again after the controller changed.
  static void Refresh(int axis, const sim::CSimAxis& ctl) { test::InstallSimMap(axis, ctl); }

  SSlctAxisEnv DialogEnv(int* mode) {
    SSlctAxisEnv env;
    env.axes = &tune::RegImageTuneAxis();
    env.atrFileName = AtrName;
    env.dataFolder = kDb;
    env.fileExists = [](const QString& p) { return QFile::exists(p); };
    env.modeManu = [mode] { return *mode; };
    env.setModeManu = [mode](int m) { *mode = m; };
    return env;
  }
  SVozAzuTuningEnv WindowEnv(int* mode) {
    SVozAzuTuningEnv env = test::TuneWindowEnv(&tune::RegImageTuneAxis(), mode);
    env.liveAxes = true;
    return env;
  }

  sim::CSimBus bus;
};

TEST_F(TuneSim, AxisDialogOffersTuningAxesInManuAndChecksTheServoMonitor) {
  Add(0, kTuneModel);
  sim::CSimAxis& autoAxis = Add(1, kTuneModel);
  autoAxis.SetManu(false);
  Refresh(1, autoAxis);
  Add(2, kPlainModel);
  Add(3, kTuneModel, [](sim::SAxisConfig& c) { c.Tune.ServoMonitor = 0; });
  Add(4, kTuneModel, [](sim::SAxisConfig& c) { c.Tune.MonitorOff = true; });
  const tune::ITuneAxis& ax = tune::RegImageTuneAxis();
  EXPECT_EQ(tune::OfferedAxes(ax), (std::vector<int>{0, 3, 4}));
  EXPECT_TRUE(tune::AnyTuneAxisNotManu(ax));

  const struct {
    const char* what;
    int axis, mode;
    int wantResult, wantMode;
    QString wantBox;  // the last box, empty for none
  } cases[] = {
      {"monitor mode 2 answered Yes", 0, 3, QDialog::Accepted, 1, MsgTextErr(261)},
      {"teach mode", 0, 0, QDialog::Accepted, 0, QString()},
      {"no servo monitor", 3, 1, QDialog::Accepted, 1, RavConfText(47)},
      {"monitor switched off, after the mode switch", 4, 2, QDialog::Rejected, 0, RavErrText(92)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoxRecorder boxes;
    boxes.answer = kIdYes;
    int mode = c.mode;
    int16_t variant = -9, kind = -9;
    int32_t axis = -9;
    TSlctAxisRavEriZeviForm dlg(nullptr, &variant, &kind, &axis, QFont(), DialogEnv(&mode));
    ASSERT_EQ(dlg.cmbNoAxis->count(), 3);
    dlg.cmbNoAxis->setCurrentText(QString::number(c.axis));
    dlg.btnOkClick();
    EXPECT_EQ(dlg.result(), c.wantResult);
    EXPECT_EQ(mode, c.wantMode);
    if (c.wantBox.isEmpty()) {
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      ASSERT_FALSE(boxes.boxes.empty());
      EXPECT_TRUE(boxes.boxes.back().text.contains(c.wantBox)) << boxes.boxes.back().text.toStdString();
    }
    if (c.wantResult == QDialog::Accepted) {
      EXPECT_EQ(axis, c.axis);
      EXPECT_EQ(kind, 0);
      EXPECT_EQ(variant, 3);
    }
  }
}

TEST_F(TuneSim, WindowReadsTheControllersGainSetsCapabilitiesAndActuator) {
  const struct {
    const char* what;
    bool fourSets, sMotion;
    uint32_t model;  // the actuator setting's model No.
    bool unknownModel;
  } cases[] = {
      {"four gain sets, S-motion item", true, true, 1, false},
      {"one gain set, no S-motion item, unknown actuator", false, false, 999, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ResetLinkState();
    sim::CSimBus own;
    sim::SAxisConfig cfg;
    cfg.Station = 1;
    cfg.TypeCode = kTuneModel;
    cfg.ActuatorSet[0] = c.model | 1u << 16;  // lead No. 1
    cfg.ActuatorSet[1] = 300;                // stroke
    if (!c.fourSets) {
      cfg.GainSets = false;
      for (int item = 77; item <= 94; ++item) cfg.Region8Missing.push_back(item);
    }
    if (!c.sMotion) cfg.Region8Missing.push_back(39);
    cfg.Tune.Atyp = 1 << 18;
    sim::CSimAxis& ctl = own.AddAxis(cfg);
    for (int i = 0; i < tune::kQntParaInit; ++i) {
      const auto [region, item] = tune::ParaInitItem(3, i);
      if (ctl.ItemAddr(region, item) != 0) ctl.SetItemLong(region, item, 0, uint32_t(100 + i));
    }
    if (c.sMotion) ctl.SetItemLong(8, 39, 0, 55);  // the S-motion ratio
    test::InstallSimMap(0, ctl);

    test::BoxRecorder boxes;
    boxes.answer = kIdOk;
    int mode = 0;
    auto* w = new TVozAzuTuningForm(nullptr, 3, 0, 0, 0, 0, QFont(), WindowEnv(&mode));
    for (int i = 0; i < tune::kQntParaInit; ++i) {
      const int want = i < 6 || i == 24 || c.fourSets ? 100 + i : 100 + i % 6;
      EXPECT_EQ(w->ParaInit.Val[size_t(i)], want) << "item " << i;
    }
    EXPECT_EQ(w->ModeMonitInit, 124);
    EXPECT_EQ(w->Ctrl<QComboBox>("cmbNoGain")->count(), c.fourSets ? 4 : 1);
    EXPECT_EQ(tune::CapTune().CapSysIdentify, 1);
    EXPECT_EQ(tune::CapTune().CapMonitVel, 1);
    EXPECT_EQ(tune::CapTune().CapSMotionPara, c.sMotion ? 1 : 0);
    EXPECT_EQ(tune::RegImageTuneAxis().ItemLong(0, 6, 6), 1 << 18);  // ATYP as configured
    // A one-register item reads as its register alone: MVPT's bit 11 gives
    // the controller four gain sets.
    uint16_t mvpt = 0;
    ASSERT_EQ(GetMapItemVal(0, 0, 2, 0, &mvpt), 0);
    EXPECT_EQ(tune::RegImageTuneAxis().ItemLong(0, 0, 2), mvpt);
    EXPECT_EQ(xfer::GetQntGainSetAxis(0), (mvpt >> 11) & 1 ? 4 : 1);
    EXPECT_EQ((mvpt >> 11) & 1, c.fourSets ? 1 : 0);
    // The feed-forward gains of the sets and the S-motion ratio as found;
    // the servo-monitor engine and the motion sequencer work on the axis.
    EXPECT_EQ(w->ValSMotionInit[0], 101);
    if (c.fourSets) {
      EXPECT_EQ(w->ValSMotionInit[3], 119);
    }
    EXPECT_EQ(w->ValSMotionInit[4], c.sMotion ? 55 : 0);
    ASSERT_NE(w->pMonitSrvBuf, nullptr);
    EXPECT_NE(w->pCtrlMotion, nullptr);
    // An actuator the tuning data do not name is left unsaid: the window's
    // record names none yet.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts();
    if (!c.unknownModel) {
        EXPECT_EQ(w->Ctrl<QComboBox>("cmbSelectModelNewKindModel")->currentIndex(), int(c.model));
    }
    // Closing stops the motion the window may have started.
    SetPcMotionActive(0, 1);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(IsPcMotionActive(0), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// ---- A 24 V pulse-motor controller (driver kind 2) ----

// The program's axes as the register image holds them, as driver kind 2.
// The kind is a column of the program's model table, which gives every row
// kind 0; everything else the rules read comes from the simulated
// controller.
class PulseMotorAxes final : public tune::ITuneAxis {
 public:
  bool IsConnected(int a) const override { return Img().IsConnected(a); }
  bool EnbTuning(int a) const override { return Img().EnbTuning(a); }
  bool IsModeManu(int a) const override { return Img().IsModeManu(a); }
  int DrvKind(int) const override { return 2; }
  uint8_t TuneCap(int a, int i) const override { return Img().TuneCap(a, i); }
  uint16_t ItemAddr(int a, int region, int item) const override { return Img().ItemAddr(a, region, item); }
  int32_t RegLong(int a, uint16_t address) const override { return Img().RegLong(a, address); }
  int32_t ItemLong(int a, int region, int item) const override { return Img().ItemLong(a, region, item); }

 private:
  static const tune::ITuneAxis& Img() { return tune::RegImageTuneAxis(); }
};

// A data folder holding the pulse-motor attribute files of some variants only.
QString PulseMotorFolder(const QString& folder, std::initializer_list<int> variants) {
  QDir().mkpath(folder);
  for (int v : variants) {
    QFile f(folder + u'/' + AtrName(2, v));
    if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot make " << f.fileName().toStdString();
  }
  return folder + u'/';
}

// A controller on its own bus whose registers the image holds as axis 0.
sim::CSimAxis& PulseController(sim::CSimBus& bus, int drvVariant,
                               const std::function<void(sim::SAxisConfig&)>& more = {}) {
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = kTuneModel;
  c.Tune.DrvVariant = drvVariant;
  if (more) more(c);
  sim::CSimAxis& ctl = bus.AddAxis(c);
  test::InstallSimMap(0, ctl);
  return ctl;
}

// The axis dialog over pulse-motor axes with a data folder of its own, and
// what it hands back.
struct PulseDialog {
  PulseDialog(SSlctAxisEnv env, const QString& folder) {
    env.axes = &axes;
    env.dataFolder = folder;
    dlg = std::make_unique<TSlctAxisRavEriZeviForm>(nullptr, &variant, &kind, &axis, QFont(), std::move(env));
  }
  PulseMotorAxes axes;
  int16_t variant = -9, kind = -9;
  int32_t axis = -9;
  std::unique_ptr<TSlctAxisRavEriZeviForm> dlg;
};

TEST_F(TuneSim, PulseMotorDriverSettingsSelectTheVariant) {
  const PulseMotorAxes pulse;
  for (int v : {-1, 0, 1, 2, 3}) {
    SCOPED_TRACE(v);
    test::ResetLinkState();
    sim::CSimBus own;
    const sim::CSimAxis& ctl = PulseController(own, v);
    const bool highOutput = v == 0 || v == 2, gainScheduling = v == 0 || v == 1;
    EXPECT_EQ(ctl.ItemLong(8, 103) != 0, highOutput);  // BUDO
    EXPECT_EQ((ctl.ItemLong(6, 6) >> 18) & 1, highOutput ? 1u : 0u);  // ATYP
    EXPECT_EQ(ctl.ItemLong(8, 98) > 100, gainScheduling);  // GSUL
    EXPECT_EQ(tune::GetVariantDrvTune(pulse, 0, 2), v < 0 ? 3 : v);
    EXPECT_EQ(tune::GetVariantDrvTune(tune::RegImageTuneAxis(), 0, 0), 3) << "only kind 2 has variants";
  }
  // A one-set pulse-motor controller: set 0 read for every set, with current
  // band No. 0.
  test::ResetLinkState();
  sim::CSimBus own;
  sim::CSimAxis& ctl = PulseController(own, 3, [](sim::SAxisConfig& c) {
    c.GainSets = false;
    for (int item = 77; item <= 94; ++item) c.Region8Missing.push_back(item);
  });
  for (int i = 0; i < 6; ++i) {
    const auto [region, item] = tune::ParaInitItem(3, i);
    ctl.SetItemLong(region, item, 0, uint32_t(100 + i));
  }
  test::InstallSimMap(0, ctl);
  const tune::SParaInit p = tune::ReadParaInit(pulse, 0, 3, 2);
  for (int set = 0; set < 4; ++set)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(p.Val[size_t(set * 6 + k)], k == 5 ? 0 : 100 + k) << set << "," << k;
  EXPECT_EQ(xfer::GetQntGainSetAxis(0), 1);
}

// The dialog hands back the kind and the variant the controller's settings
// select; the tuning action's checks then stop with 304 when other settings
// would find data, 310 when none would.
TEST_F(TuneSim, PulseMotorAxisThroughTheDialogAndTheOpenChecks) {
  const struct {
    const char* what;
    int variant;
    std::initializer_list<int> files;
    bool actuatorSet;
    int wantMsg;  // 0: the window may open
  } cases[] = {
      {"the variant's own data", 0, {0}, true, 0},
      {"high output with gain scheduling, plain data only", 0, {3}, true, 304},
      {"high output only, gain-scheduling data only", 2, {0}, true, 304},
      {"gain scheduling only, plain data only", 1, {3}, true, 304},
      {"neither, gain-scheduling data only", 3, {1}, true, 304},
      {"neither, high-output data only", 3, {0, 2}, true, 310},
      {"no actuator setting in the controller", 2, {3}, false, 310},
  };
  QTemporaryDir tmp;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ResetLinkState();
    sim::CSimBus own;
    PulseController(own, c.variant, [&c](sim::SAxisConfig& cfg) {
      if (!c.actuatorSet) cfg.Region6Missing = {16};
    });
    const QString folder = PulseMotorFolder(tmp.path() + u'/' + QString::number(n++), c.files);
    int mode = 0;
    PulseDialog d(DialogEnv(&mode), folder);
    ASSERT_EQ(d.dlg->cmbNoAxis->count(), 1);
    d.dlg->btnOkClick();
    ASSERT_EQ(d.dlg->result(), QDialog::Accepted);
    EXPECT_EQ(d.axis, 0);
    EXPECT_EQ(d.kind, 2);
    EXPECT_EQ(d.variant, c.variant);
    const auto exists = [&folder](int k, int v) { return QFile::exists(folder + AtrName(k, v)); };
    EXPECT_EQ(tune::ChkOpenTuneAxis(d.axes, d.axis, d.kind, d.variant, exists, false), c.wantMsg);
  }
}

TEST_F(TuneSim, OnlyPulseMotorCategoriesWhenOnlyTheirDataIsThere) {
  QTemporaryDir tmp;
  Add(0, kTuneModel, [](sim::SAxisConfig& c) { c.Tune.DrvVariant = 1; });
  int mode = 0;
  PulseDialog d(DialogEnv(&mode), PulseMotorFolder(tmp.path(), {0, 1, 2, 3}));
  TSlctAxisRavEriZeviForm& dlg = *d.dlg;
  ASSERT_EQ(dlg.cmbSlctCtgryMotor->count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.cmbSlctCtgryMotor->itemText(i), SlctAxisCategoryName(0, 2 + i));
  EXPECT_EQ(dlg.cmbSlctCtgryMotor->currentIndex(), 0);
  EXPECT_TRUE(dlg.rbOnLine->isChecked());
  EXPECT_FALSE(dlg.cmbSlctCtgryMotor->isEnabled());
  // Offline work on the high-output gain-scheduling category.
  dlg.rbOffLine->setChecked(true);
  dlg.rbOnLineClick();
  EXPECT_TRUE(dlg.cmbSlctCtgryMotor->isEnabled());
  dlg.cmbSlctCtgryMotor->setCurrentIndex(1);
  dlg.btnOkClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(d.axis, -1);
  EXPECT_EQ(d.kind, 2);
  EXPECT_EQ(d.variant, 0);
}

// ---- The main window's tuning action ----

class TuneSimApp : public TuneSim {
 protected:
  void Open(bool withAtrM0D3) {
    test::MakeProgramFolder(home.programFolder, withAtrM0D3);
    MainFormOptions opt;
    opt.programFolder = home.programFolder;  // as the program has it: no trailing separator
    w = std::make_unique<TMainForm>(opt);
    NoLowSpeedWarning();
  }
  void TearDown() override {
    if (w) w->MdiArea()->closeAllSubWindows();
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TuneSim::TearDown();
  }
  void Trigger() {
    w->Act(QStringLiteral("ParaRavEriZevi"))->trigger();
    QCoreApplication::processEvents();
  }

  test::TempHome home;
  std::unique_ptr<TMainForm> w;
};

TEST_F(TuneSimApp, OneWindowAtATimeWithThePositionEditorLocked) {
  Open(true);
  ASSERT_TRUE(w->Act(QStringLiteral("ParaRavEriZevi"))->isVisible());
  // The online position editor of axis 1, opened before the controllers answer.
  WinOpenArgs a;
  a.kind = WinKind::EditPnt;
  a.axis = 1;
  a.online = 1;
  auto* editor = qobject_cast<TEditPntForm*>(Openers().Open(a).window.data());
  ASSERT_NE(editor, nullptr);
  sim::CSimAxis& autoAxis = Add(0, kTuneModel);
  autoAxis.SetManu(false);
  Refresh(0, autoAxis);
  Add(1, kTuneModel);
  home.boxes.answer = kIdOk;

  test::AxisDialogAnswerer dlg(1);
  Trigger();
  // Axis 0 is in AUTO: message 260 once, and the dialog lists axis 1 only.
  EXPECT_EQ(dlg.shown, 1);
  EXPECT_EQ(dlg.listed, std::vector<int>{1});
  ASSERT_FALSE(home.boxes.boxes.empty());
  EXPECT_EQ(home.boxes.boxes[0].text, MsgTextErr(260));
  TVozAzuTuningForm* f = test::TuningWindow(*w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NoAxis, 1);
  EXPECT_TRUE(IsTuningWindowOpen());
  EXPECT_FALSE(editor->sbMoveAll->isEnabled());

  // A second start does nothing while the window is open.
  const size_t boxesBefore = home.boxes.boxes.size();
  Trigger();
  EXPECT_EQ(dlg.shown, 1);
  EXPECT_EQ(home.boxes.boxes.size(), boxesBefore);

  // Closing gives the editor its tools back.
  f->parentWidget()->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(IsTuningWindowOpen());
  EXPECT_TRUE(editor->sbMoveAll->isEnabled());
  EXPECT_EQ(test::TuningWindow(*w), nullptr);
}

TEST_F(TuneSimApp, OnlineChecksStopBeforeTheWindow) {
  const struct {
    const char* what;
    bool atrFile, moving;
    int wantMsg;  // 0: the window opens
  } cases[] = {
      {"a PC motion of the axis runs", true, true, 300},
      {"no attribute data for the actuator", false, false, 310},
      {"all present, at rest", true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (w) {
      w->MdiArea()->closeAllSubWindows();
      w.reset();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QDir(home.programFolder).removeRecursively();
    QDir().mkpath(home.programFolder);
    Open(c.atrFile);
    test::ResetLinkState();
    // An actuator setting the sample data knows (SL42-M, 5 mm, 300 mm).
    Add(0, kTuneModel, [](sim::SAxisConfig& a) {
      a.ActuatorSet[0] = 1u | 1u << 16;
      a.ActuatorSet[1] = 300;
    });
    const bool moving = c.moving;
    Hooks().isPcMotionActive = [moving](int) { return moving; };
    home.boxes.boxes.clear();
    home.boxes.answer = kIdOk;
    test::AxisDialogAnswerer dlg(0);
    Trigger();
    EXPECT_EQ(dlg.shown, 1);
    if (c.wantMsg != 0) {
      ASSERT_EQ(home.boxes.boxes.size(), 1u);
      EXPECT_EQ(home.boxes.boxes[0].text, MsgTextErr(c.wantMsg));
      EXPECT_EQ(test::TuningWindow(*w), nullptr);
    } else {
      EXPECT_TRUE(home.boxes.boxes.empty());
      EXPECT_NE(test::TuningWindow(*w), nullptr);
    }
  }
}

}  // namespace
}  // namespace tavi
