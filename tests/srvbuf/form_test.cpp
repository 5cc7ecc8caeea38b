// The servo monitor window against a simulated controller: channel
// setup, recordings at once and on a trigger, the stop, the refusals, the
// PIO page, and the recording saved and reopened as a viewer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <vector>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/RtcCalendar.h"
#include "record/MonitFileDlg.h"
#include "record/ui/MonitSrvBuf.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "record/SrvBufCore.h"
#include "record/SrvBufTrgRules.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi {
namespace {

using test::PumpUntil;

// This is an item code, not a list position. Confirm turns it into the combo index through
// ItemCodeAt, because the index shifts with the maker-only entries.
constexpr int kItemPos = 2;  // a position channel

// Every test starts from the same global settings and from a simulated axis described by cfg. A
// test adjusts cfg, ModeMaker or Flg0 first, then calls Open, which builds the controller and the
// window, and then Confirm, without which the window refuses to record. Message boxes never
// appear; their texts collect in boxes, where Shown and the size checks read them.
class SrvBufFormTest : public test::SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    // EnvSetting is shared by the whole process and the tests change it, so each value they rely
    // on is set again here instead of being inherited from the test before.
    EnvSetting.SmplActive = 0;
    EnvSetting.SmplAxis = 0;
    EnvSetting.QntMonitTimer = 0;
    EnvSetting.MthodAcqDatMonit = 0;
    EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
    EnvSetting.ModeMaker = 0;
    EnvSetting.SetFileSav1 = 1 | 2 | 4;
    // The hook answers each box with 1, so no test waits for a user. It captures this fixture,
    // which is why TearDown has to remove it.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    });
    cfg.Station = 1;
    cfg.TypeCode = 0xAE30;
    cfg.Channels = 2;
    cfg.Recorder.Cycle = 1;
    cfg.Recorder.Records = 400;
    cfg.Recorder.RealTime = true;
    cfg.Recorder.Sup2 = 0x80001004u;  // trigger function, trigger record, time trigger
    cfg.Recorder.PioIn = 4;
    cfg.Recorder.PioOut = 2;
    // Port 2 has function 0, which counts as unassigned. The signal lists therefore hold three
    // entries (5, 6, 7) for four input ports, and list position 2 belongs to port 3.
    const uint16_t in[4] = {5, 6, 0, 7};
    const uint16_t out[2] = {3, 4};
    std::copy(in, in + 4, cfg.Recorder.PortFncIn);
    std::copy(out, out + 2, cfg.Recorder.PortFncOut);
    cfg.Recorder.PortHighByte = true;
    // The value counts seconds from 2000-01-01: 9131 whole days take 788918400 s, and the
    // remaining 81600 s are 22:40.
    cfg.Recorder.Clock = 789000000;  // 2024-12-31 22:40:00
  }
  // The window goes first, while the hook, the dialogs and the simulated link it works with still
  // exist. The file dialog hooks are replaced as well, since a test may have left a lambda there
  // that refers to its own locals.
  void TearDown() override {
    form.reset();
    SetMsgBoxHook(nullptr);
    MonitFileDlg() = SMonitFileDlg{};
    SimLinkFixture::TearDown();
  }
  // The controller and the window of axis 0.
  TMonitSrvBufForm& Open() {
    // The axis and its map are in place before the link starts, and the link runs before the
    // window is built on axis 0.
    ctl = &bus.AddAxis(cfg);
    test::InstallSimMap(0, *ctl);
    StartLink();
    form = std::make_unique<TMonitSrvBufForm>(nullptr, QStringLiteral("0"), 0);
    return *form;
  }
  // Usable only once ctl is set, by Open or by the test itself.
  sim::CSimRecorder& Rec() { return ctl->Recorder(); }
  bool Shown(int msg) const {
    // A text with filled-in values differs from its template further on, so agreement in the first
    // 12 characters is enough for a match.
    for (const QString& t : boxes)
      if (t == MsgText(msg) || t.startsWith(MsgText(msg).left(12))) return true;
    return false;
  }
  // Returns false when the window is still busy at the end of the limit, so callers assert the
  // result.
  bool Idle() { return PumpUntil([this] { return !form->IsBusy(); }, 8000); }
  // Chooses the items of the channels and confirms them.
  void Confirm(std::initializer_list<int> items) {
    int i = 0;
    for (int code : items) {
      // Items go to the channels in order, starting with channel 0; a channel without an item in
      // the list keeps its selection.
      QComboBox* c = form->cmbCh[i++];
      for (int k = 0; k < c->count(); ++k)
        if (ItemCodeAt(k) == code) c->setCurrentIndex(k);
    }
    // The click runs the window's own handler, which sends the setup to the controller; the result
    // is there only after the window is idle again.
    form->sbSetChType->click();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(Idle());
  }
  // Item code of list position k (maker-only entries are not listed).
  int ItemCodeAt(int k) const {
    // pos counts just the entries that are listed. With entries A, B (maker only) and C and maker
    // mode off, k = 1 gives C. ModeMaker must therefore have the same value here as when the
    // window filled its lists.
    int pos = 0;
    // The type code has to agree with cfg.TypeCode, otherwise this list and the one in the window
    // could differ.
    for (const SMonitChItem& e : GetItemList(15, 0xAE30)) {
      if (e.MakerOnly && EnvSetting.ModeMaker == 0) continue;
      if (pos++ == k) return e.Code;
    }
    return -1;
  }
  // Counts the 0x16 commands with a nonzero P1 since the last ClearCommands. A test that expects a
  // refusal compares this with 0 to prove that nothing reached the controller.
  int Starts() {
    int n = 0;
    for (const sim::SRecCmd& c : Rec().Commands()) n += c.Cmd == 0x16 && c.P1 != 0;
    return n;
  }

  sim::SAxisConfig cfg;
  // Points to the axis that the bus handed out; the fixture does not own it.
  sim::CSimAxis* ctl = nullptr;
  std::unique_ptr<TMonitSrvBufForm> form;
  // Texts in the order they were shown. Tests clear the list before a step whose boxes they count.
  std::vector<QString> boxes;
};

TEST_F(SrvBufFormTest, ConfirmRecordStopSaveAndReopen) {
  EnvSetting.ModeMaker = 1;  // the PIO item is a maker item of this model
  TMonitSrvBufForm& f = Open();
  ctl->Place(1234, true, true);  // the position recorded: 12.34 mm
  EXPECT_TRUE(f.IsChNotSet());
  EXPECT_EQ(f.windowTitle().contains(MsgText(1038)), true);
  f.show();
  EXPECT_FALSE(f.tbtnSaveCsv->isVisible()) << "the CSV export is offline only";
  EXPECT_TRUE(f.tbtnStartTrgr->isVisible());
  EXPECT_EQ(f.PnlTimeSvMonitMesr, nullptr) << "the measured time is a maker option";
  Confirm({kItemPos, 36});
  EXPECT_TRUE(f.sbSetChType->isChecked());
  EXPECT_FALSE(f.IsChNotSet());
  // The items are read back from the simulated recorder, which shows that the confirmation reached
  // the controller and did not just change the window.
  EXPECT_EQ(Rec().Item(0), kItemPos);
  EXPECT_EQ(Rec().Item(1), 36);
  // A checked PIO channel offers the PIO page.
  EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tsDspPIO)));

  // The buttons are checked straight after the call, with no events pumped in between, so the
  // switch to the recording state has to happen inside the click itself.
  f.tbtnStartClick();
  EXPECT_TRUE(f.tbtnStop->isEnabled());
  EXPECT_FALSE(f.tbtnStart->isEnabled());
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(f.tbtnStart->isEnabled());
  // A recording at once runs until the buffer is full, here the 400 records of cfg.
  EXPECT_EQ(f.Core()->GetRecordsStored(), 400u);
  EXPECT_GT(f.Engine()->GetPointCount(0), 0);
  // Kept as the reference: the text must come back after the unit is switched to pulses and back,
  // and the viewer must compute the same one from the file.
  const QString peakMax = f.lblPeakMax[0]->text();
  EXPECT_FALSE(peakMax.isEmpty());

  // Pulses instead of millimetres re-plot the position channel.
  f.rbUnitPosVel[1]->click();
  EXPECT_NE(f.lblPeakMax[0]->text(), peakMax);
  f.rbUnitPosVel[0]->click();
  EXPECT_EQ(f.lblPeakMax[0]->text(), peakMax);

  // Save in both formats without asking, then reopen the binary file.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("run.bsmks"));
  MonitFileDlg().saveDialog = [&](const QString&, const QString&, const QString&, QString* out) {
    *out = path;
    return 0;
  };
  std::vector<QString> history;
  // TearDown does not reset this hook, so it is cleared by hand right after the save, before
  // history goes out of scope.
  MonitSrvBufHooks().addHistory = [&](const QString& p) { history.push_back(p); };
  f.tbtnSaveFileClick();
  MonitSrvBufHooks().addHistory = nullptr;
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run.csv"))));
  // Only the binary file enters the history, although the CSV is written beside it under the same
  // base name.
  EXPECT_EQ(history, std::vector<QString>{path});

  // Axis -1 stands for no axis: the window works from the file, and its channel and start controls
  // stay disabled.
  TMonitSrvBufForm viewer(nullptr, path, -1);
  ASSERT_EQ(viewer.LoadFile(path), 0);
  EXPECT_EQ(viewer.windowTitle(), MsgText(1038) + "[" + path + "]");
  EXPECT_EQ(viewer.lblPeakMax[0]->text(), peakMax);
  EXPECT_EQ(viewer.lblPeakMin[0]->text(), f.lblPeakMin[0]->text());
  EXPECT_EQ(viewer.Engine()->GetPointCount(0), f.Engine()->GetPointCount(0));
  EXPECT_TRUE(viewer.chkCh[0]->isChecked());
  EXPECT_FALSE(viewer.cmbCh[0]->isEnabled());
  EXPECT_FALSE(viewer.tbtnStart->isEnabled());
  // A recording started at once has no trigger page.
  EXPECT_FALSE(viewer.PageControl1->isTabVisible(viewer.PageControl1->indexOf(viewer.tsSetTrigger)));
  // The file keeps the port functions: the IN rows list the three of them.
  EXPECT_EQ(viewer.cmbPioSig[0]->count(), 3);

  // Page by page: the legend at the top, on the right on the PIO page; the
  // unit groups go along to the peak page and back.
  viewer.PageControl1->setCurrentWidget(viewer.tsDspPeek);
  EXPECT_EQ(viewer.Engine()->LegendAlign(), 2);
  EXPECT_TRUE(viewer.tsDspPeek->isAncestorOf(viewer.rgSetUnitPosVel));
  EXPECT_TRUE(viewer.tsDspPeek->isAncestorOf(viewer.rgSetUnitCur));
  viewer.PageControl1->setCurrentWidget(viewer.tsDspPIO);
  EXPECT_EQ(viewer.Engine()->LegendAlign(), 1);
  viewer.PageControl1->setCurrentWidget(viewer.tsSetChannel);
  EXPECT_EQ(viewer.Engine()->LegendAlign(), 2);
  EXPECT_TRUE(viewer.tsSetChannel->isAncestorOf(viewer.rgSetUnitPosVel));
  // The viewer's confirm button is disabled and does not look pressable.
  EXPECT_FALSE(viewer.sbSetChType->isEnabled());
  EXPECT_FALSE(viewer.sbSetChType->styleSheet().startsWith(QStringLiteral("color")));
}

TEST_F(SrvBufFormTest, RefusedSetupIsNotConfirmed) {
  TMonitSrvBufForm& f = Open();
  // The recorder refuses command 0x15, so the setup sent by Confirm fails. The window must still
  // become idle and leave the channels selectable for another try.
  Rec().RefuseAt(0x15, 1);
  Confirm({kItemPos, kItemPos});
  EXPECT_FALSE(f.sbSetChType->isChecked());
  EXPECT_TRUE(f.IsChNotSet());
  EXPECT_TRUE(f.cmbCh[0]->isEnabled());
  // Clears what the setup sent, so that Starts covers just the two attempts below.
  Rec().ClearCommands();
  f.tbtnStartClick();
  EXPECT_TRUE(Shown(1220));
  f.tbtnStartTrgrClick();
  EXPECT_EQ(Starts(), 0);
  EXPECT_FALSE(f.IsBusy());
}

TEST_F(SrvBufFormTest, StartRefusals) {
  TMonitSrvBufForm& f = Open();
  f.tbtnStartClick();  // before confirming
  EXPECT_TRUE(Shown(1220));
  // The refusal also brings up the page where the missing confirmation is made.
  EXPECT_EQ(f.PageControl1->currentWidget(), f.tsSetChannel);
  Confirm({kItemPos, kItemPos});
  boxes.clear();
  // Another axis records: the sampling mark refuses a second recording.
  EnvSetting.SmplActive = 1;
  // The mark holds a zero-based axis, while the message names it from one: 4 here appears as 5 in
  // the text.
  EnvSetting.SmplAxis = 4;
  Rec().ClearCommands();
  f.tbtnStartClick();
  f.tbtnStartTrgrClick();
  // One box for each of the two ways to start.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], FormatMsg(MsgText(2098), {5}));
  EXPECT_EQ(Starts(), 0);
  EnvSetting.SmplActive = 0;
}

TEST_F(SrvBufFormTest, WindowRefusals) {
  // A model without a catalog row.
  ctl = &bus.AddAxis(cfg);
  test::InstallSimMap(0, *ctl);
  StartLink();
  SetAxisModel(0, 17);
  EXPECT_THROW(TMonitSrvBufForm(nullptr, QStringLiteral("0"), 0), MonitSrvBufRefused);
  EXPECT_TRUE(Shown(2004));
  // An unusable buffer geometry (no records).
  SetAxisModel(0, 15);
  boxes.clear();
  SetMapItemLong(0, 2, 54, 0, 0);
  EXPECT_THROW(TMonitSrvBufForm(nullptr, QStringLiteral("0"), 0), MonitSrvBufRefused);
  EXPECT_TRUE(Shown(2012));
  // A constructor that throws never gets its destructor run, so the axis must have been released
  // on the way out. A bit left in the mask would show here.
  EXPECT_EQ(CSrvBufCore::GetAxisMaskInUse(), 0);
  // A file that is no recording.
  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("bad.bsmks"));
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(100, 'x'));
  file.close();
  boxes.clear();
  EXPECT_THROW(TMonitSrvBufForm(nullptr, bad, -1), MonitSrvBufRefused);
  EXPECT_EQ(boxes.size(), 1u);
}

// late is how long the controller delays its stop, deadline how long the window waits for it, and
// drop tells whether the connection is cut while the stop is pending.
struct StopCase {
  const char* what;
  int late, deadline;
  bool drop;
};

class SrvBufStopTest : public SrvBufFormTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SrvBufStopTest, StopWaitsForTheControllerWithoutBlocking) {
  const StopCase& c = GetParam();
  // The buffer is large enough that the recording is still running when the stop is pressed; 400
  // records could be complete by then.
  cfg.Recorder.Records = 60000;
  cfg.Recorder.StopLateMs = c.late;
  TMonitSrvBufForm& f = Open();
  f.SetStopDeadlineMs(c.deadline);
  Confirm({kItemPos, kItemPos});
  f.tbtnStartClick();
  // Waits for the first stored record, so the stop meets a recording that has really begun.
  ASSERT_TRUE(PumpUntil([&] { return f.Core()->GetRecordsStored() > 0; }, 3000));
  f.tbtnStopClick();
  // Checked right after the click: a stop that waited inside the handler would already be over,
  // and this would fail.
  EXPECT_TRUE(f.IsStopping());
  EXPECT_FALSE(f.tbtnStart->isEnabled());
  if (c.drop) SetAxisCnct(0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !f.IsStopping(); }, 3000));
  EXPECT_TRUE(f.tbtnStart->isEnabled());
  // After a drop the start button is enabled again, but confirming channels needs the controller
  // and stays disabled.
  EXPECT_EQ(f.sbSetChType->isEnabled(), !c.drop);
  // The sampling mark has to be released however the stop ended, because a mark left behind
  // refuses recordings on other axes.
  EXPECT_EQ(EnvSetting.SmplActive, 0);
}

// In "late" the controller stops after 400, well inside the 3000 deadline. In "deadline" it would
// need 60000, so the window gives up after 300. In "axisDrops" neither limit can pass within the
// 3000 the test waits, so only the lost connection can end the stop.
INSTANTIATE_TEST_SUITE_P(Stops, SrvBufStopTest,
                         ::testing::Values(StopCase{"late", 400, 3000, false},
                                           StopCase{"deadline", 60000, 300, false},
                                           StopCase{"axisDrops", 60000, 60000, true}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.what); });

// Chooses a trigger kind by its value.
void PickKind(TMonitSrvBufForm& f, int kind) {
  for (int i = 0; i < f.cmbDataType->count(); ++i)
    if (f.cmbDataType->itemData(i).toInt() == kind) f.cmbDataType->setCurrentIndex(i);
  // Qt emits activated only for a choice made by the user, so the selection handler is called
  // directly. A kind that is not listed leaves the earlier choice in place.
  f.cmbDataTypeSelect();
}

TEST_F(SrvBufFormTest, PioTriggerFiresAndMarksItsRecord) {
  // Set before Open, because the window creates the measured-time panel only with this option;
  // without it the pointer stays null.
  EnvSetting.Flg0 |= 0x80000000u;  // with the measured time
  TMonitSrvBufForm& f = Open();
  ASSERT_NE(f.PnlTimeSvMonitMesr, nullptr);
  EXPECT_EQ(f.PnlTimeSvMonitMesr->text(), "- [ms]");
  Confirm({kItemPos, kItemPos});
  PickKind(f, kTrgPioIn);
  // Online the signal list holds the functions of the assigned ports.
  ASSERT_EQ(f.cmbSignal->count(), 3);
  f.cmbSignal->setCurrentIndex(1);  // function 6 on input port 1
  // At one record per millisecond, 0.05 s before the trigger are 50 records. The trigger thus
  // lands on record 50, which GetTrgPos and the marker confirm below.
  f.edtBeforeTrgr->setText(QStringLiteral("0.05"));
  f.tbtnStartTrgrClick();
  // The input may change only after the wait panel shows, so that the trigger meets a recorder
  // that is already waiting.
  ASSERT_TRUE(PumpUntil([&] { return !f.pnlWaitTrgr->isHidden(); }, 3000));
  EXPECT_TRUE(f.IsTrgPending());
  EXPECT_EQ(f.edtOccrdTime->text(), TrgTimeEmptyText());
  EXPECT_EQ(f.PnlTimeSvMonitMesr->text(), "- [ms]") << "the time runs from the trigger";
  // The second argument sets bits and the third clears them: bit 1 is input port 1, which carries
  // the chosen function 6.
  ctl->SetLiveBits(sim::CSimAxis::LiveItem::Dipm, 1u << 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return f.edtOccrdTime->text() != TrgTimeEmptyText(); }, 3000));
  EXPECT_TRUE(f.pnlWaitTrgr->isHidden());
  ASSERT_TRUE(PumpUntil([&] { return f.chkDspDtctTrgr->isEnabled(); }, 3000));
  EXPECT_EQ(f.Core()->GetTrgPos(), 50);
  EXPECT_TRUE(f.Engine()->Marker().active);
  EXPECT_DOUBLE_EQ(f.Engine()->Marker().x1, 50.0);
  ASSERT_TRUE(Idle());
  // The recording identifies the signal by its function number 6, not by its port number 1.
  EXPECT_EQ(f.Core()->GetTrgDatId(), 6);
  // The panel shows this text while the measurement runs, so the test waits for it to be replaced
  // by the result.
  ASSERT_TRUE(PumpUntil([&] { return f.PnlTimeSvMonitMesr->text() != QStringLiteral("計測中"); }, 3000));
  // The time depends on the machine, so only its form is checked: whole milliseconds with the
  // unit.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ \\[ms\\]$")).match(f.PnlTimeSvMonitMesr->text()).hasMatch())
      << f.PnlTimeSvMonitMesr->text().toStdString();
}

TEST_F(SrvBufFormTest, StopWhileWaitingForgetsTheTrigger) {
  TMonitSrvBufForm& f = Open();
  Confirm({kItemPos, kItemPos});
  PickKind(f, kTrgPioIn);
  f.tbtnStartTrgrClick();
  ASSERT_TRUE(PumpUntil([&] { return !f.pnlWaitTrgr->isHidden(); }, 3000));
  f.tbtnStopClick();
  ASSERT_TRUE(PumpUntil([&] { return !f.IsBusy(); }, 3000));
  EXPECT_TRUE(f.pnlWaitTrgr->isHidden());
  EXPECT_FALSE(f.IsTrgPending());
  // A recording at once follows on the same window, to show that nothing of the abandoned trigger
  // carries over into it.
  f.tbtnStartClick();
  ASSERT_TRUE(Idle());
  // The recording at once is no trigger: no time, no marker.
  EXPECT_EQ(f.edtOccrdTime->text(), TrgTimeEmptyText());
  EXPECT_FALSE(f.chkDspDtctTrgr->isEnabled());
}

TEST_F(SrvBufFormTest, TimeTriggerTakesTheControllerClock) {
  TMonitSrvBufForm& f = Open();
  Confirm({kItemPos, kItemPos});
  // Without maker mode the third kind is the time.
  ASSERT_EQ(f.cmbDataType->count(), 3);
  EXPECT_EQ(f.cmbDataType->itemData(2).toInt(), kTrgTime);
  PickKind(f, kTrgTime);
  // The date boxes are filled from the controller's clock, and the answer takes a moment. Index 24
  // is the year 2024; the month box counts from zero, so December is 11.
  ASSERT_TRUE(PumpUntil([&] { return f.cmbDate[0]->currentIndex() == 24; }, 3000));
  EXPECT_EQ(f.cmbDate[1]->currentIndex(), 11);
  EXPECT_EQ(f.cmbDate[3]->currentIndex(), 22);
  // Two seconds ahead of the controller.
  const uint32_t at = Rec().Clock() + 2;
  SRtcDateTime t;
  ASSERT_EQ(CnvSecToDateRtc(at, &t), 0);
  // Month and day start at 1 in the date but at index 0 in their boxes, hence the subtraction.
  // Year, hour, minute and second already match their index.
  const int idx[6] = {t.Year, t.Month - 1, t.Day - 1, t.Hour, t.Minute, t.Second};
  for (int k = 0; k < 6; ++k) f.cmbDate[k]->setCurrentIndex(idx[k]);
  f.tbtnStartTrgrClick();
  ASSERT_TRUE(PumpUntil([&] { return f.edtOccrdTime->text() != TrgTimeEmptyText(); }, 6000));
  EXPECT_EQ(f.edtOccrdTime->text(), TrgTimeText(at));
  EXPECT_EQ(f.Core()->GetTrgDat(), static_cast<int32_t>(at));
  ASSERT_TRUE(Idle());
}

TEST_F(SrvBufFormTest, BadTriggerValuesAndDatesAreRefused) {
  EnvSetting.ModeMaker = 1;
  TMonitSrvBufForm& f = Open();
  Confirm({kItemPos, kItemPos});
  Rec().ClearCommands();
  PickKind(f, kTrgWord);
  // Each entry breaks a different rule for a 16-bit word: empty, one above 65535, leading zeros,
  // and five hex digits (0x12345 is 74565).
  struct Case {
    QString data;
    bool hex;
  } cases[] = {{"", false}, {"65536", false}, {"007", false}, {"12345", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.toStdString());
    boxes.clear();
    // Moves away from the trigger page first, so the page check below proves that the refusal
    // itself switched back to it.
    f.PageControl1->setCurrentWidget(f.tsSetChannel);
    f.sbtnRadix->setChecked(c.hex);
    f.edtData->setText(c.data);
    f.tbtnStartTrgrClick();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(f.PageControl1->currentWidget(), f.tsSetTrigger);
  }
  f.sbtnRadix->setChecked(false);
  PickKind(f, kTrgTime);
  boxes.clear();
  // The year index counts from 2000, while month and day count from zero: 23, 1 and 28 mean 29
  // February 2023, which does not exist because 2023 is no leap year.
  f.cmbDate[0]->setCurrentIndex(23);
  f.cmbDate[1]->setCurrentIndex(1);
  f.cmbDate[2]->setCurrentIndex(28);  // 2023-02-29
  f.tbtnStartTrgrClick();
  EXPECT_TRUE(Shown(1927));
  // The commands were last cleared before the first bad value, so this covers the four words and
  // the date together.
  EXPECT_EQ(Starts(), 0);
  EXPECT_FALSE(f.IsBusy());
}

TEST_F(SrvBufFormTest, WordTriggerIsShownOfflineInItsRadix) {
  EnvSetting.ModeMaker = 1;
  TMonitSrvBufForm& f = Open();
  Confirm({kItemPos, kItemPos});
  PickKind(f, kTrgWord);
  f.cmbData->setCurrentIndex(f.cmbData->findText(QStringLiteral("DIPM")));
  // "Equal with AND mask" where the model has mask conditions, else "AND":
  // both are met by DIPM 0x11 with data 0x10 (and mask 0x12).
  const int last = f.cmbTrgrType->count() - 1;
  f.cmbTrgrType->setCurrentIndex(last);
  f.cmbTrgrTypeSelect();
  const uint16_t cond = static_cast<uint16_t>(f.cmbTrgrType->itemData(last).toInt());
  ASSERT_TRUE(cond == 13 || cond == 7);
  f.sbtnRadix->setChecked(true);
  // setChecked does not emit clicked, so the handler is called directly; its argument is false for
  // the data radix and true for the mask radix. The radix is set before the text, so that "10"
  // means 0x10.
  f.sbtnRadixClick(false);
  f.edtData->setText(QStringLiteral("10"));
  if (TrgCondHasMask(cond)) {
    f.sbtnRadixMask->setChecked(true);
    f.sbtnRadixClick(true);
    f.edtMask->setText(QStringLiteral("12"));
  }
  // Clears all 16 bits, so the condition is not met at the start and the recorder really waits.
  ctl->SetLiveBits(sim::CSimAxis::LiveItem::Dipm, 0, 0xFFFF);
  f.tbtnStartTrgrClick();
  ASSERT_TRUE(PumpUntil([&] { return !f.pnlWaitTrgr->isHidden(); }, 3000));
  EXPECT_TRUE(Rec().IsWaiting());
  // With the mask, 0x11 and 0x12 give 0x10, which equals the data. With plain AND, 0x11 contains
  // the bit of 0x10.
  ctl->SetLiveBits(sim::CSimAxis::LiveItem::Dipm, 0x11, 0);
  ASSERT_TRUE(PumpUntil([&] { return f.edtOccrdTime->text() != TrgTimeEmptyText(); }, 3000));
  ASSERT_TRUE(Idle());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("trg.bsmks"));
  // Saves through the core directly, so neither the file dialog nor the save settings take part.
  ASSERT_EQ(f.Core()->SaveBinaryAll(path), 0);

  TMonitSrvBufForm viewer(nullptr, path, -1);
  ASSERT_EQ(viewer.LoadFile(path), 0);
  EXPECT_TRUE(viewer.PageControl1->isTabVisible(viewer.PageControl1->indexOf(viewer.tsSetTrigger)));
  EXPECT_EQ(viewer.cmbDataType->currentData().toInt(), kTrgWord);
  EXPECT_EQ(viewer.cmbTrgrType->currentData().toInt(), cond);
  EXPECT_EQ(viewer.edtData->text(), QStringLiteral("10"));
  EXPECT_TRUE(viewer.sbtnRadix->isChecked());
  // The viewer shows the trigger values of the recording but does not let them be edited.
  EXPECT_FALSE(viewer.edtData->isEnabled());
  if (TrgCondHasMask(cond)) {
    EXPECT_EQ(viewer.edtMask->text(), QStringLiteral("12"));
  }
  EXPECT_NE(viewer.edtOccrdTime->text(), TrgTimeEmptyText());
}

TEST_F(SrvBufFormTest, PioPageRowsAndTraces) {
  EnvSetting.ModeMaker = 1;
  TMonitSrvBufForm& f = Open();
  // Online the rows list the assigned ports: IN rows the three functions,
  // OUT rows the two.
  EXPECT_EQ(f.cmbPioSig[0]->count(), 3);
  // Rows 0 to 3 are inputs, and the outputs begin at row 4.
  EXPECT_EQ(f.cmbPioSig[4]->count(), 2);
  EXPECT_EQ(f.cmbPioSig[1]->currentIndex(), 1);
  Confirm({kItemPos, 36});
  f.tbtnStartClick();
  ASSERT_TRUE(Idle());
  // Row 1 is drawn as series 9. It is checked while another page is in front, so its trace has to
  // wait for the PIO page.
  f.chkDspPio[1]->click();
  EXPECT_FALSE(f.Engine()->Series(9)->active) << "traces only on the PIO page";
  f.PageControl1->setCurrentWidget(f.tsDspPIO);
  EXPECT_TRUE(f.Engine()->Series(9)->active);
  EXPECT_GT(f.Engine()->GetPointCount(9), 0);
  EXPECT_FALSE(f.spnScale[1]->isEnabled());
  // The common buttons leave checked rows alone.
  f.spnScaleAll->setValue(70);
  f.btnSetScaleClick();
  // Row 1 is checked and keeps its 50, while the unchecked row 0 takes the common value of 70.
  EXPECT_EQ(f.spnScale[1]->value(), 50);
  EXPECT_EQ(f.spnScale[0]->value(), 70);
  f.bBtnOffsetClick(-1);
  EXPECT_EQ(f.spnOffset[0]->value(), -200);
  EXPECT_EQ(f.spnOffset[1]->value(), -200);
  f.PageControl1->setCurrentWidget(f.tsSetChannel);
  EXPECT_FALSE(f.Engine()->Series(9)->active);
}

// The print goes through the print dialog to the chart's landscape print.
TEST(SrvBufFormPrint, ViewerPrintsItsChartToPdf) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  // The page is judged from a rendered image, so without the renderer the test is skipped instead
  // of failing.
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  EnvSetting.Flg0 = kFlg0NoLowSpeedWarn;
  const QString file = QStringLiteral(TAVI_SRVBUF_FIXTURES "/two_channels.bsmks");
  TMonitSrvBufForm viewer(nullptr, file, -1);
  ASSERT_EQ(viewer.LoadFile(file), 0);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
  // Returns a reference to the printer the chart itself uses, so the settings made here apply to
  // the print. PDF output needs no printing device.
  QPrinter& p = CCustomChart::Printer();
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(pdf);
  p.setPageSize(QPageSize(QPageSize::A4));
  int asked = 0;
  bool answer = false;
  // The lambda reads answer by reference, so one hook cancels the first click and accepts the
  // second.
  MonitSrvBufHooks().printDialog = [&](QWidget*) {
    ++asked;
    return answer;
  };
  viewer.tbtnPrintClick();  // cancelled in the dialog: nothing printed
  EXPECT_FALSE(QFile::exists(pdf));
  answer = true;
  viewer.tbtnPrintClick();
  MonitSrvBufHooks().printDialog = nullptr;
  // The printer outlives this test while the temporary directory does not, so the path is taken
  // out again.
  p.setOutputFileName(QString());
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(QFile::exists(pdf));

  QProcess run;
  run.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                       dir.filePath(QStringLiteral("page"))});
  ASSERT_TRUE(run.waitForFinished(30000));
  // pdftoppm adds the page number to the given prefix, without leading zeros for a document of
  // fewer than ten pages.
  const QImage page(dir.filePath(QStringLiteral("page-1.png")));
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height()) << "landscape";
  // The curves are drawn in colour: pixels that are neither white, black
  // nor grey.
  int coloured = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      // Grey, black and white have equal components and give differences of 0, while pure red
      // gives 255. The threshold of 60 keeps faintly tinted edge pixels out of the count.
      coloured += std::abs(qRed(c) - qGreen(c)) > 60 || std::abs(qGreen(c) - qBlue(c)) > 60;
    }
  EXPECT_GT(coloured, 40);
}

}  // namespace
}  // namespace tavi
