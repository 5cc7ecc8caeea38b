// The alarm list and register information windows against the simulated
// controllers, through the link, as a user drives them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include "alarm/ErrDef.h"
#include "alarm/ErrorForm.h"
#include "alarm/InfoRegForm.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/StallWatch.h"
#include "data/RegImage.h"
#include "link/MakerCmd.h"
#include "tests/link/QueuedReq.h"
#include "tests/restart/SimLinkFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace tavi {
namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// and not as an error of its own.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every message box recorded and answered with `answer`.
struct Boxes {
  std::vector<MsgBoxRequest> shown;
  // Yes is the default so that a question such as the one ClearList asks is accepted without
  // further setup.
  int answer = kIdYes;
  Boxes() {
    // The hook holds this object's address. Tests create the object before the window, so it is
    // destroyed after it and a box raised by a window's constructor or destructor still lands
    // here.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      shown.push_back(r);
      return answer;
    });
  }
  ~Boxes() { SetMsgBoxHook(nullptr); }
  bool Shown(const QString& text) const {
    for (const MsgBoxRequest& r : shown)
      if (r.text.contains(text)) return true;
    return false;
  }
};

class AlarmSimTest : public test::SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    savedFlg0_ = EnvSetting.Flg0;
    // Clearing the flags switches the alarm filter off, so a test starts from the unfiltered list
    // whatever the settings held before.
    EnvSetting.Flg0 = 0;
  }
  void TearDown() override {
    EnvSetting.Flg0 = savedFlg0_;
    AlarmListEnv() = SAlarmListEnv{};
    SimLinkFixture::TearDown();
  }
  // Stations count from 1 and axis indexes from 0, so station n is installed as axis n - 1. The
  // tests that start the link call this first.
  sim::CSimAxis& Axis(const sim::SAxisConfig& c) {
    sim::CSimAxis& a = bus.AddAxis(c);
    test::InstallSimMap(c.Station - 1, a);
    return a;
  }
  // Opens the list and waits for the history.
  std::unique_ptr<TErrorForm> Open(int axis) {
    auto f = std::make_unique<TErrorForm>(nullptr, axis);
    // A timeout is recorded as a failure but the window is still returned, because ASSERT cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(test::PumpUntil([&] { return !f->Waiting(); }, 3000));
    return f;
  }
  // Row 0 is the heading, so records begin at row 1. A column the row lacks reads as an empty
  // string, while the row index is not checked.
  static QString Cell(const TErrorForm& f, int row, int col) { return f.Grid()[size_t(row)].value(col); }
  uint32_t savedFlg0_ = 0;
};

TEST_F(AlarmSimTest, RegisterAxisListsItsHistoryNewestFirst) {
  sim::SAxisConfig c;
  sim::CSimAxis& ax = Axis(c);
  StartLink();
  // The zeros between the codes end one alarm before the next, so three occurrences are recorded.
  // Newest first, that makes record 0 0C8, record 1 0E0 and record 2 0B0; record n appears in grid
  // row n + 1.
  for (int code : {0xB0, 0, 0xE0, 0, 0xC8, 0}) ax.SetAlarm(code);
  // The fields are address and detail, code, then time. The low half 0xFFFF means no address, the
  // high half 0 no detail, and 1000 milliseconds appear as 0:00:01 in row 4.
  ax.SetAlarmRecord(3, {0x0000FFFF, 0xE0, 1000});
  ax.SetAlarmRecord(1, {0, 0, 0});  // a record with code 0
  Boxes boxes;
  auto f = Open(0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(Cell(*f, 1, 1), QStringLiteral("0C8"));
  EXPECT_TRUE(Cell(*f, 2, 1).isEmpty()) << "the record with code 0 leaves its row empty";
  EXPECT_EQ(Cell(*f, 3, 1), QStringLiteral("0B0"));
  EXPECT_EQ(Cell(*f, 4, 1), QStringLiteral("0E0"));
  EXPECT_EQ(Cell(*f, 4, 5), QStringLiteral("0:00:01"));
  EXPECT_TRUE(Cell(*f, 1, 5).contains(u':'));
  // The table widget keeps the heading outside its items, so its row 0 is row 1 of Grid().
  EXPECT_EQ(f->GridWidget()->item(0, 1)->text(), QStringLiteral("0C8"));
  EXPECT_TRUE(f->ClearAction()->isVisible());
  // The window is never shown here, so isVisible() would be false for any child widget;
  // isVisibleTo() tells whether the box would appear along with its window.
  EXPECT_FALSE(f->FailAddrBox()->isVisibleTo(f.get()));

  // The filter from the settings' codes: only 0E0, from row 1.
  ax.SetAlarmRecord(1, {0x0000FFFF, 0xE0, 2000});
  EnvSetting.Flg0 = kFlg0ErrInfoFilter;
  for (uint32_t& e : EnvSetting.ErrInfo) e = 0;
  EnvSetting.ErrInfo[0] = 0xE0;
  EnvSetting.ErrInfo[1] = 0xB0;
  EnvSetting.ErrListFltr = 0;
  auto g = Open(0);
  // Three entries: the one for all alarms, then 0E0 and 0B0 in the order of the settings. Index 1
  // is therefore 0E0.
  ASSERT_EQ(g->FilterList()->count(), 3);
  g->FilterList()->setCurrentIndex(1);
  // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the selection
  // is applied by a direct call.
  g->SelectFilter(1);
  ASSERT_TRUE(test::PumpUntil([&] { return !g->Waiting(); }, 3000));
  EXPECT_EQ(Cell(*g, 1, 1), QStringLiteral("0E0"));
  EXPECT_EQ(Cell(*g, 2, 1), QStringLiteral("0E0"));
  EXPECT_TRUE(Cell(*g, 3, 1).isEmpty());
  // Row 1 has a label of its own and later rows are numbered one less than their row, so row 3
  // carries the number 2.
  EXPECT_EQ(Cell(*g, 3, 0), FormatMsg(MsgText(428), {2})) << "the row labels keep their texts";
  g->close();
  // What is stored is the alarm code, not the index in the list, so the choice does not depend on
  // the order of the configured codes.
  EXPECT_EQ(EnvSetting.ErrListFltr, 0xE0) << "kept for the next opening";

  // Clear asks, sends command 15 and the list comes back empty.
  g->ClearList();
  // Comparing the first ten characters keeps the check independent of the rest of the message.
  EXPECT_TRUE(boxes.Shown(MsgText(477).left(10)));
  ASSERT_TRUE(test::PumpUntil([&] { return !g->Waiting(); }, 3000));
  EXPECT_EQ(ax.CommandUses(CmdClrAlarmList), 1);
  for (size_t r = 1; r < g->Grid().size(); ++r) EXPECT_TRUE(Cell(*g, int(r), 1).isEmpty()) << r;
}

TEST_F(AlarmSimTest, ItemLengthOneWithClockTimes) {
  sim::SAxisConfig c;
  c.AlarmItemLen = 1;
  c.AlarmClock = true;
  sim::CSimAxis& ax = Axis(c);
  StartLink();
  ax.SetAlarm(0xB0);
  Boxes boxes;
  auto f = Open(0);
  EXPECT_EQ(Cell(*f, 1, 1), QStringLiteral("0B0"));
  // The heading of the time column changes with the kind of time: message 1185 for a clock, 427
  // for elapsed time.
  EXPECT_EQ(f->Grid()[0][5], MsgText(1185));
  // 16-bit times of a clock read as a time early in 2000.
  EXPECT_TRUE(Cell(*f, 1, 5).startsWith(QStringLiteral("00/01/"))) << Cell(*f, 1, 5).toStdString();
}

TEST_F(AlarmSimTest, ProgramAlarmDetailOpensTheProgramAlarmBox) {
  sim::SAxisConfig c;
  c.ServoPress = true;
  c.TypeCode = 0xAA0D;
  sim::CSimAxis& ax = Axis(c);
  StartLink();
  // The detail word packs two values: the high byte 0x03 is the program and the low byte 0x12 the
  // program's alarm code. The box expected below is composed from exactly these, with axis 0.
  ax.SetAlarm(kAlmPrssPrg, 0x0312);
  Boxes boxes;
  auto f = Open(0);
  ASSERT_EQ(Cell(*f, 1, 1), QStringLiteral("094"));
  ASSERT_EQ(Cell(*f, 1, 4), QStringLiteral("0312"));
  EXPECT_EQ(Cell(*f, 1, 3), QStringLiteral("----"));
  // Column 3 is the address and column 4 the detail; the same row is clicked in both to show that
  // the column decides.
  f->CellClicked(1, 3);
  EXPECT_TRUE(boxes.shown.empty()) << "not the detail column";
  f->CellClicked(1, 4);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, ComposeTextMsgErrPrg(0x12, 0, 3));
}

TEST_F(AlarmSimTest, NoHistoryRegionShowsTheMessage) {
  sim::SAxisConfig c;
  c.AlarmRecords = 0;
  Axis(c);
  StartLink();
  Boxes boxes;
  // Built directly and not through Open(), because with no history to read the window must be idle
  // as soon as its constructor returns.
  TErrorForm f(nullptr, 0);
  EXPECT_FALSE(f.Waiting());
  EXPECT_TRUE(f.NoListLabel()->isVisibleTo(&f));
  EXPECT_EQ(f.NoListLabel()->text(), MsgText(430));
  EXPECT_FALSE(f.GridWidget()->isVisibleTo(&f));
  EXPECT_TRUE(boxes.shown.empty());
}

// A request that cannot be queued is reported and Refresh stays usable.
TEST_F(AlarmSimTest, UnqueuedRequestIsReported) {
  sim::SAxisConfig c;
  Axis(c);
  // The recorder has to exist before the window, since the constructor makes the request and
  // reports its failure itself.
  Boxes boxes;
  test::FillQueues();  // nothing can be queued
  TErrorForm f(nullptr, 0);
  EXPECT_FALSE(f.Waiting());
  EXPECT_TRUE(f.RefreshAction()->isEnabled());
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(AlarmSimTest, CsvSavesAndWriteErrorsKeepTheOldFile) {
  sim::SAxisConfig c;
  sim::CSimAxis& ax = Axis(c);
  StartLink();
  ax.SetAlarm(0xE7);
  Boxes boxes;
  auto f = Open(0);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("alarms.csv"));
  ASSERT_EQ(f->SaveTo(path), 0);
  const QByteArray good = ReadAll(path);
  EXPECT_TRUE(good.contains("\r\n"));
  {
    // The limit lies below the size of the finished file, so the save fails while writing. The
    // block ends it before the file is read again.
    test::FileSizeLimit limit(100);
    // Without a working limit the second save would succeed and the test would prove nothing.
    ASSERT_TRUE(limit.Ok());
    EXPECT_EQ(f->SaveTo(path), kErrFileWrite);
  }
  // One box in all: the successful save before it showed none.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("103")));
  EXPECT_EQ(ReadAll(path), good);
}

class AsciiAlarmSimTest : public test::AsciiSimLinkFixture {};

TEST_F(AsciiAlarmSimTest, OldProtocolLayoutWithFailingDataAddress) {
  sim::CSimAsciiAxis& ax = AddAxis(0);
  StartLink();
  ax.SetAlarm(0xB0);
  Boxes boxes;
  TErrorForm f(nullptr, 0);
  ASSERT_TRUE(test::PumpUntil([&] { return !f.Waiting(); }, 5000));
  EXPECT_TRUE(boxes.shown.empty());
  // A heading and nine alarms, with three columns in place of the six of the register protocol.
  ASSERT_EQ(f.Grid().size(), 10u);
  EXPECT_EQ(f.Grid()[0].size(), 3);
  EXPECT_EQ(f.Grid()[1][1], QStringLiteral("0B0")) << "the simulator's newest word";
  EXPECT_EQ(f.Grid()[2][1], QStringLiteral("FFF"));
  EXPECT_FALSE(f.Grid()[2][2].isEmpty()) << "the power-on entry has its title";
  EXPECT_FALSE(f.ClearAction()->isVisible());
  EXPECT_TRUE(f.FailAddrBox()->isVisibleTo(&f));
  EXPECT_TRUE(f.FailAddrBox()->text().endsWith(u'h'));
  // Eight characters and the closing h.
  EXPECT_EQ(f.FailAddrBox()->text().size(), 9);
}

// ---- Register information window --------------------------------------------------------------

class InfoRegSimTest : public test::SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    EnvSetting.InfoRegOpt = 0;
  }
  void TearDown() override {
    // The hooks installed by the tests refer to local variables of the test body, so they must not
    // remain for the next test.
    InfoRegEnv() = SInfoRegEnv{};
    EnvSetting.InfoRegOpt = 0;
    SimLinkFixture::TearDown();
  }
  sim::CSimAxis& Start() {
    sim::SAxisConfig c;
    c.FirstCoils = {{7, 0xB000}};
    sim::CSimAxis& a = bus.AddAxis(c);
    test::InstallSimMap(0, a);
    StartLink();
    return a;
  }
  // Finds the first row that starts at the register, or -1. Row positions change when undefined
  // words are joined into 32-bit rows, so look the index up again after such a change.
  static int Index(const TInfoRegForm& f, uint16_t reg) {
    const auto& rows = f.Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].Reg == reg) return int(i);
    return -1;
  }
  // Grid rows count from 1 here, as in SetPosition, EditValue and ToggleBit, while the table's
  // items count from 0. Column 4 holds the value.
  static QString Data(const TInfoRegForm& f, int gridRow) { return f.Grid()->item(gridRow - 1, 4)->text(); }
  // Shows the row at the top and waits until its value is the one given.
  static bool ShowsValue(TInfoRegForm& f, uint16_t reg, const QString& text) {
    f.SetPosition(Index(f, reg), 1);
    // The value arrives through the link some time after the row is shown, so the text is polled.
    return test::PumpUntil([&] { return Data(f, 1) == text; }, 3000);
  }
};

TEST_F(InfoRegSimTest, RowsValuesAndByteOrders) {
  sim::CSimAxis& ax = Start();
  TInfoRegForm f(nullptr);
  // Eight rows form one directory entry: rows 8 to 15 run from CI01 to MS01, and row 16 begins the
  // next with CI02.
  EXPECT_EQ(f.Rows()[8].NameText(), QStringLiteral("CI01"));
  EXPECT_EQ(f.Rows()[15].NameText(), QStringLiteral("MS01"));
  EXPECT_EQ(f.Rows()[16].NameText(), QStringLiteral("CI02"));
  // A 32-bit row and a 16-bit row of undefined words, in every byte order.
  ax.SetReg(0x2000, 0xABCD);
  ax.SetReg(0x2001, 0x1234);
  // Joins pairs of undefined words into one row, the lower register supplying the high half:
  // 0xABCD and 0x1234 appear as ABCD1234.
  f.UndefDW()->setChecked(true);
  ASSERT_TRUE(ShowsValue(f, 0x2000, QStringLiteral("ABCD1234")));
  // Order 0 shows the value as it is, 1 swaps the bytes within both words, 2 swaps the words, and
  // 3 does both, which reverses all four bytes.
  const char* orders[] = {"ABCD1234", "CDAB3412", "1234ABCD", "3412CDAB"};
  for (int o = 0; o < 4; ++o) {
    f.OrderList()->setCurrentIndex(o);
    emit f.OrderList()->activated(o);
    // Checked without pumping: a change of order must convert the value already read, not wait for
    // another read.
    EXPECT_EQ(Data(f, 1), QString::fromLatin1(orders[o])) << o;
  }
  f.UndefDW()->setChecked(false);
  f.SetPosition(Index(f, 0x2000), 1);
  EXPECT_EQ(Data(f, 1), QStringLiteral("CDAB")) << "a 16-bit row, bytes swapped in order 3";
}

TEST_F(InfoRegSimTest, VisibleRangeAcrossARegionEndIsReadInTwo) {
  sim::CSimAxis& ax = Start();
  TInfoRegForm f(nullptr);
  uint16_t start = 0;
  int32_t len = 0;
  ASSERT_EQ(GetAreaSpan(0, kAreaAlmHist, &start, &len), 0);
  const uint16_t last = uint16_t(start + len - 1);
  // Drops the reads made so far, so that what is found below comes from the new position.
  ax.ClearLogs();
  // The two rows cover last - 3 to last, four registers. The row after them starts at last + 1, in
  // another region, and has to be read by a separate request.
  f.SetPosition(Index(f, uint16_t(last - 3)), 1);  // two 32-bit rows before the end
  ASSERT_TRUE(test::PumpUntil(
      [&] {
        bool first = false;
        for (const auto& r : ax.RegReads()) {
          // The read at last + 1 counts only once the one at last - 3 has been seen, which fixes
          // their order.
          if (r.first == last - 3) first = true;
          if (first && r.first == last + 1) return true;
        }
        return false;
      },
      3000));
  // The wait above has proved that a read at last - 3 is in the log, so the search that follows
  // must end.
  const auto reads = ax.RegReads();
  size_t i = 0;
  while (reads[i].first != last - 3) ++i;
  EXPECT_EQ(reads[i].second, 4) << "the first ends at the region's last register";
  ASSERT_LT(i + 1, reads.size());
  EXPECT_EQ(reads[i + 1].first, last + 1);
}

TEST_F(InfoRegSimTest, WriteRegisterAndToggleBits) {
  sim::CSimAxis& ax = Start();
  Boxes boxes;
  int asked = 0;
  QString entered;
  // Stands in for the input dialog. It hands over whatever the variable holds at the time of the
  // call, and true means the user accepted.
  InfoRegEnv().input = [&](QWidget*, const QString&, const QString&, int, int, QString* text) {
    ++asked;
    *text = entered;
    return true;
  };
  TInfoRegForm f(nullptr);
  // A writable 16-bit row of the control words and a writable 32-bit row of
  // the controller parameters (both with coils).
  int r16 = -1, r32 = -1;
  // The rows are found by their properties and not by fixed indexes; the first match is kept in
  // both cases.
  for (size_t i = 0; i < f.Rows().size(); ++i) {
    const SInfoRegRow& r = f.Rows()[i];
    if (r16 < 0 && r.Wr && r.Size == 1 && r.Reg == 0x0A00) r16 = int(i);
    if (r32 < 0 && r.Wr && r.Size == 2 && r.Reg >= 0x0600 && r.Reg < 0x0620) r32 = int(i);
  }
  ASSERT_GE(r16, 0);
  ASSERT_GE(r32, 0);

  // FC10 write, read back.
  const uint16_t reg32 = f.Rows()[size_t(r32)].Reg;
  f.SetPosition(r32, 1);
  entered = QStringLiteral("12345678");
  f.EditValue(1);
  EXPECT_EQ(asked, 1);
  // First the controller has to hold the new value, then the window has to show it after reading
  // it back.
  ASSERT_TRUE(test::PumpUntil([&] { return ax.Long(reg32) == 0x12345678u; }, 3000));
  ASSERT_TRUE(test::PumpUntil([&] { return Data(f, 1) == QStringLiteral("12345678"); }, 3000));

  // Bad input: the input error, nothing written.
  entered = QStringLiteral("XYZ");
  boxes.shown.clear();
  f.EditValue(1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("122")));

  // Bits: the shown bit changes, in every byte order of a 32-bit row.
  const struct {
    int order;
    int shownBit;
    bool high;
  } toggles[] = {{0, 3, false}, {0, 4, true}, {3, 0, false}, {1, 2, true}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(testing::Message() << "order " << t.order << " bit " << t.shownBit << (t.high ? " high" : ""));
    f.OrderList()->setCurrentIndex(t.order);
    emit f.OrderList()->activated(t.order);
    f.SetPosition(r32, 1);
    const uint32_t before = ax.Long(reg32);
    const int bit = t.shownBit + (t.high ? 16 : 0);
    // The words go in high half first. Converting before and after with the same order lets the
    // two be compared as the user sees them.
    const uint32_t shownBefore = ConvertRegValue(2, uint16_t(before >> 16), uint16_t(before), t.order);
    ax.ClearLogs();
    f.ToggleBit(t.shownBit, t.high);
    // A toggle reaches the controller as a coil write, so the coil log tells when it has arrived.
    ASSERT_TRUE(test::PumpUntil([&] { return !ax.CoilWrites().empty(); }, 3000));
    const uint32_t after = ax.Long(reg32);
    const uint32_t shownAfter = ConvertRegValue(2, uint16_t(after >> 16), uint16_t(after), t.order);
    // The exclusive or holds the bits that differ, so this also fails when a neighbouring bit was
    // changed.
    EXPECT_EQ(shownBefore ^ shownAfter, 1u << bit) << std::hex << before << " -> " << after;
    // The window shows the new value before the next toggle reads it.
    ASSERT_TRUE(test::PumpUntil([&] { return Data(f, 1) == RegValueText(2, shownAfter, kRadixHex); }, 3000));
  }
  f.OrderList()->setCurrentIndex(0);
  emit f.OrderList()->activated(0);
  // A 16-bit control word: bit 1 of DRG1.
  const uint16_t reg16 = f.Rows()[size_t(r16)].Reg;
  f.SetPosition(r16, 1);
  const uint16_t w = ax.Reg(reg16);
  ax.ClearLogs();
  f.ToggleBit(1, false);
  ASSERT_TRUE(test::PumpUntil([&] { return !ax.CoilWrites().empty(); }, 3000));
  EXPECT_EQ(ax.Reg(reg16) ^ w, 1 << 1);

  // A read-only row refuses the double-click.
  asked = 0;
  f.SetPosition(0, 1);
  f.EditValue(1);
  EXPECT_EQ(asked, 0);
}

TEST_F(InfoRegSimTest, JumpSearchOptionsAndCsv) {
  Start();
  QString searchText;
  InfoRegEnv().input = [&](QWidget*, const QString&, const QString&, int, int, QString* text) {
    *text = searchText;
    return true;
  };
  QString saved;
  {
    TInfoRegForm f(nullptr);
    // Three digits are enough: the text is read as hexadecimal and gives 0x01A2.
    f.AddressField()->setText(QStringLiteral("1A2"));
    f.JumpRegAddr();
    EXPECT_EQ(f.Rows()[size_t(f.Position())].Reg, 0x01A2);
    searchText = QStringLiteral("alc");
    // The text comes from the input hook in lower case and must still find the name ALC.
    f.SearchAsk(true);
    const int first = f.Position();
    EXPECT_EQ(f.Rows()[size_t(first)].NameText(), QStringLiteral("ALC"));
    // A forward search starts behind the current row, otherwise it would find the same row again;
    // the backward search then returns to the first match.
    f.Search(QStringLiteral("ALC"), true);
    EXPECT_GT(f.Position(), first);
    f.Search(QStringLiteral("ALC"), false);
    EXPECT_EQ(f.Position(), first);
    f.Search(QStringLiteral("ABCDEFG"), true);
    EXPECT_EQ(f.Position(), first) << "seven characters do nothing";

    QTemporaryDir dir;
    InfoRegEnv().saveDialog = [&](QWidget*, const QString&, const QString&, QString* path) {
      *path = dir.filePath(QStringLiteral("regs.csv"));
      return true;
    };
    f.SaveRegisterCsv();
    const QByteArray csv = ReadAll(dir.filePath(QStringLiteral("regs.csv")));
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines.size() - 1, qsizetype(f.Rows().size()));
    // The head of the list (header words, directory, first regions) against
    // the golden file (TAVI_UPDATE_GOLDEN=1 writes it).
    const QByteArray head = lines.mid(0, 300).join('\n') + '\n';
    const QString golden = QStringLiteral(TAVI_ALARM_GOLDEN "/registers_head.csv");
    if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
      // The file closes at the end of this block, so the comparison after it reads complete
      // contents.
      QFile g(golden);
      ASSERT_TRUE(g.open(QIODevice::WriteOnly));
      g.write(head);
    }
    EXPECT_EQ(head, ReadAll(golden));

    f.RadixList()->setCurrentIndex(0);
    emit f.RadixList()->activated(0);
    f.OrderList()->setCurrentIndex(2);
    emit f.OrderList()->activated(2);
    f.AddressField()->setText(QStringLiteral("0400"));
    f.JumpRegAddr();
    // Ending the dialog stores the radix, the byte order and the position, which the second window
    // picks up when it is shown.
    f.done(0);
  }
  TInfoRegForm g(nullptr);
  g.show();
  EXPECT_EQ(g.RadixList()->currentIndex(), 0);
  EXPECT_EQ(g.OrderList()->currentIndex(), 2);
  EXPECT_EQ(g.Rows()[size_t(g.Position())].Reg, 0x0400) << "options restored at the next opening";
  g.done(0);
}

TEST_F(InfoRegSimTest, CommunicationErrorClosesTheWindow) {
  Start();
  TInfoRegForm f(nullptr);
  f.show();
  SetAxisCommErr(0, 1);
  // The window closes on its next tick; a window that has not ticked in the
  // program's own stall limit is stuck, however busy the machine.
  EXPECT_TRUE(test::PumpUntil([&] { return !f.isVisible(); }, int(CStallWatch::kDefaultLimitMs)));
  // The error state lies outside the fixture's window, so it is cleared here for the tests that
  // follow.
  SetAxisCommErr(0, 0);
}

}  // namespace
}  // namespace tavi
