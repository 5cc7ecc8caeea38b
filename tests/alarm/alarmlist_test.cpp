// The alarm list without its window: the grid of both protocols, the
// filter, the detail code of a press-program alarm and the CSV file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "alarm/AlarmList.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/RtcCalendar.h"
#include "tests/support/FileSizeLimit.h"

namespace tavi {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The written file equals the golden file byte for byte
// (TAVI_UPDATE_GOLDEN=1 writes the golden file instead).
void ExpectGolden(const QString& path, const char* name) {
  const QString golden = QStringLiteral(TAVI_ALARM_GOLDEN) + u'/' + QString::fromLatin1(name);
  if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
    // QFile::copy() does not overwrite an existing file, so the old golden file has to go first.
    QFile::remove(golden);
    ASSERT_TRUE(QFile::copy(path, golden));
  }
  const QByteArray want = ReadAll(golden);
  // ReadAll() returns empty data for a file it cannot open. Without this check, two unreadable
  // files would count as equal.
  ASSERT_FALSE(want.isEmpty()) << "missing " << golden.toStdString();
  EXPECT_EQ(ReadAll(path), want);
}

class AlarmListTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = EnvSetting.Flg0; }
  void TearDown() override { EnvSetting.Flg0 = saved_; }
  uint32_t saved_ = 0;
};

// Takes the code first because the tests vary it most, and puts it second in the record. The
// defaults stand for no address, no detail and time 0.
SAlmRecord Rec(uint32_t alc, uint32_t ala = 0x0000FFFF, uint32_t alt = 0) { return {ala, alc, alt}; }

TEST_F(AlarmListTest, ModbusRowsSkipAndFilter) {
  const struct {
    const char* name;
    std::vector<SAlmRecord> recs;
    bool filterOn;
    int filter;
    std::vector<QString> codes;  // code column of rows 1..n
  } cases[] = {
      {"a record with code 0 keeps its row empty", {Rec(0), Rec(0xB0)}, false, 0, {"", "0B0"}},
      {"the filter moves matching records up", {Rec(0xB0), Rec(0xE0), Rec(0xC8), Rec(0xE0)}, true, 0xE0,
       {"0E0", "0E0", "", ""}},
      {"a filter code while filtering is off shows all", {Rec(0xB0), Rec(0xE0)}, false, 0xE0, {"0B0", "0E0"}},
      {"filter 0 shows all", {Rec(0xB0), Rec(0xE0)}, true, 0, {"0B0", "0E0"}},
      {"an empty record advances even when filtered", {Rec(0xB0), Rec(0), Rec(0xE0)}, true, 0xE0, {"", "0E0", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The grid takes the filter code as an argument but the on/off switch from the settings, so
    // both are set for each case.
    EnvSetting.Flg0 = c.filterOn ? uint32_t(kFlg0ErrInfoFilter) : 0u;
    const AlmGrid g = AlmGridModbus(c.recs, AlmLayout::Modbus, false, c.filter);
    // The size follows the number of records, not of matches: rows freed by the filter stay at the
    // end as empty rows.
    ASSERT_EQ(g.size(), c.recs.size() + 1);
    // In the last case 0B0 is dropped without using a row, the record with code 0 takes row 1 and
    // leaves it empty, and 0E0 lands in row 2. Row 3 remains empty.
    for (size_t r = 0; r < c.codes.size(); ++r) EXPECT_EQ(g[r + 1][1], c.codes[r]) << "row " << r + 1;
    EXPECT_EQ(g[1][0], MsgText(429));
    if (g.size() > 2) {
      EXPECT_EQ(g[2][0], FormatMsg(MsgText(428), {1}));
    }
  }
}

TEST_F(AlarmListTest, ModbusCells) {
  SRtcDateTime t{26, 12, 13, 4, 5, 6};
  const struct {
    const char* name;
    SAlmRecord rec;
    bool clock;
    // The first word splits into detail (high half) and address (low half): 0x0312FFFF gives
    // "----" and "0312", 0x00000123 gives "0123" and "----". Elapsed times are in milliseconds, so
    // 3723000 is 1:02:03, while clock times are in seconds.
    QStringList cells;  // columns 1..5
  } cases[] = {
      {"detail of a program alarm, no address", Rec(0x94, 0x0312FFFF, 3723000), false,
       {"094", "", "----", "0312", "1:02:03"}},
      {"address, no detail", Rec(0xB0, 0x00000123, 0), false, {"0B0", "", "0123", "----", "0:00:00"}},
      {"no time", Rec(0xB0, 0x0000FFFF, 0xFFFFFFFF), false, {"0B0", "", "----", "----", "--:--:--"}},
      {"clock time", Rec(0xB0, 0x0000FFFF, CnvDateToSecRtc(t)), true, {"0B0", "", "----", "----", "26/12/13 04:05:06"}},
      {"clock beyond 2099", Rec(0xB0, 0x0000FFFF, 0xFFFFFFF0), true, {"0B0", "", "----", "----", "--/--/-- --:--:--"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AlmGrid g = AlmGridModbus({c.rec}, AlmLayout::Modbus, c.clock, 0);
    ASSERT_EQ(g[1].size(), 6);
    for (int i = 0; i < 5; ++i) {
      // Column 2 is the alarm's title; its entry in the table is a blank that is not compared.
      if (i != 1) {
        EXPECT_EQ(g[1][i + 1], c.cells[i]) << "column " << i + 1;
      }
    }
    EXPECT_EQ(g[0][5], MsgText(c.clock ? 1185 : 427));
  }
}

TEST_F(AlarmListTest, QvLayoutHasTheCategoryColumns) {
  // Two category columns follow the row label, so the code moves from column 1 to column 3 and the
  // row grows from six cells to eight.
  const AlmGrid g = AlmGridModbus({Rec(0xB0), Rec(0xFFF)}, AlmLayout::ModbusQv, false, 0);
  ASSERT_EQ(g[0].size(), 8);
  EXPECT_EQ(g[0][1], MsgText(1671));
  EXPECT_EQ(g[1][3], QStringLiteral("0B0"));
  EXPECT_FALSE(g[1][1].isEmpty());
  EXPECT_EQ(g[2][3], QStringLiteral("FFF"));
  EXPECT_EQ(g[2][2], QStringLiteral("-"));
}

TEST_F(AlarmListTest, AsciiRows) {
  // The first nine words are alarms, newest first. The tenth is the failing address, so it gets no
  // row and the grid has ten rows with its heading.
  int32_t h[kQntAlmHist] = {0x41, 0xE7, 0, -1, 0xB0, 0, 0, 0, 0x0FFFFFF, 0x4C};
  const AlmGrid g = AlmGridAscii(h);
  ASSERT_EQ(g.size(), 10u);
  EXPECT_EQ(g[1][0], MsgText(296));
  EXPECT_EQ(g[9][0], MsgText(304));
  EXPECT_EQ(g[2][1], QStringLiteral("0E7"));
  // This title contains commas, which is why the CSV tests use the same code to check quoting.
  EXPECT_EQ(g[2][2], QStringLiteral("A,B,Z相断線"));
  EXPECT_TRUE(g[3][1].isEmpty());
  EXPECT_TRUE(g[4][1].isEmpty()) << "a word below 1";
  EXPECT_EQ(g[5][1], QStringLiteral("0B0"));
}

TEST_F(AlarmListTest, FilterListFromTheSettings) {
  // 0xE0, 0xB0 and 0xE7 remain, in this order, behind the entry for all alarms. 0x1000 is too
  // large and 0x7FF has no title.
  const uint32_t codes[12] = {0, 0xE0, 0x1000, 0xB0, 0x7FF, 0, 0, 0, 0, 0, 0, 0xE7};
  const std::vector<SAlmFilterItem> items = AlmFilterItems(codes);
  ASSERT_EQ(items.size(), 4u) << "0, codes above 0xFFF and codes without a title are left out";
  EXPECT_EQ(items[0].Text, u'(' + MsgText(632) + u')');
  EXPECT_EQ(items[1].Code, 0xE0);
  EXPECT_TRUE(items[1].Text.startsWith(QStringLiteral("0E0 : ")));
  EXPECT_EQ(items[3].Code, 0xE7);
  const struct {
    int index;
    const char* text;
    int code;
  } picks[] = {{0, "(all)", 0}, {1, "0E0 : x", 0xE0}, {2, "zz", 0}};
  // Index 0 means no filter whatever its text. For other entries the code is read from the start
  // of the text, and text that is no hexadecimal number gives 0, which also shows all.
  for (const auto& p : picks) EXPECT_EQ(AlmFilterCode(p.index, QString::fromUtf8(p.text)), p.code) << p.text;
}

TEST_F(AlarmListTest, ProgramAlarmFromDetail) {
  const struct {
    const char* text;
    bool ok;
    int code, program;
  } cases[] = {{"0312", true, 0x12, 3}, {"----", false, 0, 0}, {"0000", false, 0, 0}, {"3F05", true, 5, 0x3F}};
  for (const auto& c : cases) {
    int code = -1, program = -1;
    // The high byte is the program and the low byte the code, so "3F05" is code 5 of program 0x3F.
    // Dashes and an all-zero detail name no program alarm.
    EXPECT_EQ(PrgAlarmOfDetail(QString::fromLatin1(c.text), &code, &program), c.ok) << c.text;
    // The outputs are compared on success only; nothing is required of them after a refusal.
    if (c.ok) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(program, c.program);
    }
  }
}

TEST_F(AlarmListTest, CsvCellsAreQuotedWhenTheyMustBe) {
  const struct {
    const char* cell;
    const char* out;
  } cases[] = {{"plain", "plain,"}, {"A,B", "\"A,B\","}, {"say \"hi\"", "\"say \"\"hi\"\"\","}, {"", ","}};
  for (const auto& c : cases) {
    QString line;
    // The separator is written after the cell, even after an empty one. A comma or a quote puts
    // the cell in quotes, and inner quotes are doubled.
    AppendAlmCsvCell(&line, QString::fromUtf8(c.cell));
    EXPECT_EQ(line, QString::fromUtf8(c.out));
  }
}

SAlmCsvSource CsvSource(AlmLayout layout, int modelIdx) {
  SAlmCsvSource s;
  // A fixed time keeps the output identical from run to run, which a byte-for-byte comparison
  // needs.
  s.When = QDateTime(QDate(2026, 12, 13), QTime(4, 5, 6));
  s.ModelName = QStringLiteral("SIM-AC00");
  s.ModelIdx = modelIdx;
  s.CntlrId = 0xAC000100;
  // Different values make a swapped or repeated entry visible in the golden file.
  for (int i = 0; i < kQntMfgInfo; ++i) s.MfgInfo[i] = 0x1000 + i;
  s.Layout = layout;
  if (layout == AlmLayout::Ascii) {
    int32_t h[kQntAlmHist] = {0x41, 0xE7, 0xB0, 0, 0, 0, 0, 0, 0, 0x4C};
    s.Grid = AlmGridAscii(h);
    // The failing address travels beside the grid, because the grid has no row for it.
    s.FailAddr = h[9];
  } else {
    // The record with code 0 in the middle puts an empty row between two alarms into the golden
    // file.
    s.Grid = AlmGridModbus({Rec(0xE7, 0x0312FFFF, 3723000), Rec(0), Rec(0xB0, 0x00000123, 5000)}, layout, false, 0);
  }
  return s;
}

TEST_F(AlarmListTest, CsvGoldenFiles) {
  QTemporaryDir dir;
  const struct {
    const char* golden;
    AlmLayout layout;
    int model;
  } cases[] = {{"alarm_modbus.csv", AlmLayout::Modbus, 5},
               {"alarm_qv.csv", AlmLayout::ModbusQv, 5},
               {"alarm_ascii.csv", AlmLayout::Ascii, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const QString path = dir.filePath(QString::fromLatin1(c.golden));
    // Saves to the temporary folder, so the golden file itself changes only in update mode.
    ASSERT_EQ(SaveAlarmListCsv(path, CsvSource(c.layout, c.model)), 0);
    ExpectGolden(path, c.golden);
  }
  const QString modbus = AlmListCsvText(CsvSource(AlmLayout::Modbus, 5));
  EXPECT_TRUE(modbus.contains(QStringLiteral("\"A,B,Z相断線\"")));
  EXPECT_TRUE(modbus.contains(MsgText(309).left(4)));
  EXPECT_FALSE(AlmListCsvText(CsvSource(AlmLayout::Modbus, 2)).contains(MsgText(309).left(4)))
      << "no manufacturing lines below model index 3";
  // The file for this layout leaves out the category column that the window shows.
  EXPECT_FALSE(AlmListCsvText(CsvSource(AlmLayout::ModbusQv, 5)).contains(MsgText(1671)));
}

TEST_F(AlarmListTest, CsvWriteErrorsLeaveTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("list.csv"));
  ASSERT_EQ(SaveAlarmListCsv(path, CsvSource(AlmLayout::Modbus, 5)), 0);
  const QByteArray good = ReadAll(path);
  {
    // 64 bytes are less than the list needs, so opening succeeds and writing fails.
    test::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.Ok());
    EXPECT_EQ(SaveAlarmListCsv(path, CsvSource(AlmLayout::Modbus, 5)), kErrFileWrite);
  }
  EXPECT_EQ(ReadAll(path), good) << "a failed write never replaces a good file";
  // Counting the files in the folder also finds a partly written temporary file under any other
  // name.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
  // A missing folder fails before anything is written and has its own error code, different from a
  // failed write.
  EXPECT_EQ(SaveAlarmListCsv(dir.filePath(QStringLiteral("no/such/folder.csv")), CsvSource(AlmLayout::Modbus, 5)),
            kErrFileOpenWrite);
}

}  // namespace
}  // namespace tavi
