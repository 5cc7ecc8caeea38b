// Position files through the editor's table: golden files of both layouts,
// opening and saving again byte for byte, the questions and refusals of a
// save, both kinds of backup, and the print handler up to the report call.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "position/PntFileOps.h"
#include "position/PntTable.h"
#include "tests/position/PntTestUtil.h"

namespace tavi {
namespace {

// GoogleTest builds a new fixture object for each test, so the directory, the fake dialog and the
// recorder of questions carry nothing over between tests. Within one test they do: a test that
// saves in a loop sees the questions of its earlier passes too.
class PntFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings live outside the fixture, so they have to be reset here or one test could
    // change what the next one starts from.
    test::ResetPntSettings();
    // A fatal failure in SetUp keeps the test body from running, so no test works on paths in a
    // directory that was not created.
    ASSERT_TRUE(dir.isValid());
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // Saves a table to `name` with the entry of `row` chosen (0: the offered one).
  SPntSaveResult Save(CPntTable& t, const QString& path, int row = -1) {
    ui.answerPath = path;
    ui.answerIndex = 0;
    // Row 0 is a real format, so "no row given" is -1. In that case index 0 stays and the table's
    // offered format is used.
    if (row >= 0) {
      const std::vector<int> rows = PntFormatRows(false);
      // The dialog counts its entries from 1: a row that stands third in the list gives 2 + 1 = 3.
      // A row that is not in the list would give one past the last entry.
      ui.answerIndex = int(std::find(rows.begin(), rows.end(), row) - rows.begin()) + 1;
    }
    return SavePntTable(t, ui, ask, QStringLiteral("name"));
  }

  static void Row(CPntTable& t, int p, std::initializer_list<const char*> cells) {
    int c = 1;
    for (const char* text : cells) t.SetCell(c++, p, QString::fromUtf8(text));
  }

  QTemporaryDir dir;
  test::CFakeFileUi ui;
  test::CRecordAsk ask;
};

// The example line of the format: position 3 at 100.00 mm, 50 mm/s, 0.30 G,
// no push, band 0.10 mm, absolute, comment A.
void ShortExample(CPntTable& t) {
  // Only the first entry spells out std::pair. The loop takes its element type from that one, and
  // the bare braces after it are converted to the same type, so the first entry cannot be
  // shortened.
  for (auto [c, text] : {std::pair{kColPos, "100.00"}, {kColVel, "50"}, {kColAcc, "0.30"}, {kColPush, "0"},
                         {kColBand, "0.10"}, {kColAccMax, "0"}, {kColInc, "0"}, {kColCmnt, "A"}})
    t.SetCell(c, 3, QString::fromLatin1(text));
}

void ExtendedExample(CPntTable& t) {
  t.SetPosDecimals(3);
  t.UpdateColumnLimits();
  // Position 0 is a step of this program, so 0 cannot mark an unused step and -1 does. The fill
  // has to come before the three assignments, or it would wipe them.
  std::fill(std::begin(t.PrgBlk.PrgStep), std::end(t.PrgBlk.PrgStep), -1);
  t.PrgBlk.PrgStep[0] = 0;
  t.PrgBlk.PrgStep[1] = 5;
  // 767 is the last position of a table of 768, the upper end of what a step can name here.
  t.PrgBlk.PrgStep[2] = 767;
  t.PrgBlk.StpTime[0] = 1000;
  // Slot 4 gets a time although PrgStep[4] stays -1, so the golden file also covers a time without
  // a step beside it.
  t.PrgBlk.StpTime[4] = 250;
  t.PrgBlk.QntRpt = 3;
  const char* rows[3][16] = {
      {"12.345", "50.00", "0.30", "0.20", "0", "0", "0.010", "100.000", "-100.000", "0", "", "0", "1", "0", "0",
       "start"},
      {"-1.500", "12.50", "1.00", "1.00", "40", "10", "-0.500", "0.000", "0.000", "2", "", "0", "0", "3", "1",
       "push, back"},
      {"-10.000", "100.00", "0.30", "0.30", "0", "0", "0.100", "0.000", "0.000", "0", "", "1", "0", "0", "0", ""},
  };
  // Positions 2 to 4 are left out on purpose: the gap lets the opening test check that a position
  // absent from the file stays empty.
  const int pnts[3] = {0, 1, 5};
  for (int i = 0; i < 3; ++i)
    for (int c = 1; c <= 16; ++c) t.SetCell(c, pnts[i], QString::fromUtf8(rows[i][c - 1]));
}

// The tables are filled cell by cell as text, saved, and compared with the stored files as raw
// bytes, so line ends and number formats count as well. A table saved in its own format must also
// raise no question.
TEST_F(PntFiles, GoldenFilesOfBothLayouts) {
  struct Case {
    const char* golden;
    int colSet, row;
    void (*fill)(CPntTable&);
  } cases[] = {{"example_short.ptx02", 0, 3, &ShortExample}, {"example_ext.ptx06", 1, 8, &ExtendedExample}};
  for (const Case& c : cases) {
    CPntTable t(c.colSet, c.row);
    c.fill(t);
    const QString out = dir.filePath(QString::fromLatin1(c.golden));
    const SPntSaveResult r = Save(t, out);
    ASSERT_EQ(r.rc, 0) << c.golden;
    EXPECT_EQ(test::ReadAll(out), test::ReadAll(test::PntFixture(c.golden))) << c.golden;
    EXPECT_TRUE(ask.asked.empty()) << c.golden;
  }
}

TEST_F(PntFiles, OpenThenSaveGivesTheSameBytes) {
  struct Case {
    const char* golden;
    int colSet;
  } cases[] = {{"example_short.ptx02", 0}, {"example_ext.ptx06", 1}};
  for (const Case& c : cases) {
    // Both tables start on row 3, even the extended one, whose golden file is written from a table
    // of row 8. The starting row must not show in the saved bytes.
    CPntTable t(c.colSet, 3);
    ASSERT_EQ(ReadPntFileIntoTable(t, test::PntFixture(c.golden), c.colSet == 1), 0) << c.golden;
    // Filling the cells while reading must not count as an edit by the user.
    EXPECT_FALSE(t.IsChgPnt);
    // Keeps the name from its first dot on, so example_short.ptx02 is saved as again.ptx02 and the
    // format still follows from the extension.
    const QString out = Path("again") + QString::fromLatin1(c.golden).mid(QString::fromLatin1(c.golden).indexOf('.'));
    ASSERT_EQ(Save(t, out).rc, 0) << c.golden;
    EXPECT_EQ(test::ReadAll(out), test::ReadAll(test::PntFixture(c.golden))) << c.golden;
  }
}

TEST_F(PntFiles, OpeningFillsTheTableOfTheFilesModel) {
  CPntTable t(1, 8);
  ASSERT_EQ(ReadPntFileIntoTable(t, test::PntFixture("example_ext.ptx06"), true), 0);
  EXPECT_EQ(t.ModelIdxFile, 8);
  EXPECT_EQ(t.LenDecPos, 3);
  EXPECT_EQ(t.QntPnt, 768);
  EXPECT_EQ(t.Cell(kColPos, 0), QStringLiteral("12.345"));
  // Commas also separate the fields of a position line, so this comment text shows that the last
  // field is taken whole and not split again.
  EXPECT_EQ(t.Cell(kColCmnt, 1), QStringLiteral("push, back"));
  EXPECT_EQ(t.Cell(kColStop, 1), QStringLiteral("3"));
  EXPECT_EQ(t.Cell(kColInc, 5), QStringLiteral("1"));
  EXPECT_TRUE(t.IsPntRowEmpty(2));
  EXPECT_EQ(t.PrgBlk.PrgStep[2], 767);
  // The input limits of the column have to follow the decimals read from the file, not those the
  // table started with.
  EXPECT_EQ(t.InptLmtCol[kColPos].Decimals, 3);

  // An extension no model has: a position file of row 3.
  const QString odd = Path("odd.txt");
  ASSERT_TRUE(test::WriteAll(odd, test::ReadAll(test::PntFixture("example_short.ptx02"))));
  CPntTable u(0, 3);
  ASSERT_EQ(ReadPntFileIntoTable(u, odd, false), 0);
  EXPECT_EQ(u.ModelIdxFile, 3);
  EXPECT_EQ(u.Cell(kColPos, 3), QStringLiteral("100.00"));

  CPntTable missing(0, 3);
  // A file that does not exist is reported by a nonzero return value.
  EXPECT_EQ(ReadPntFileIntoTable(missing, Path("none.ptx02"), false), 267);
}

// The two zone values in the line differ in sign, so a swap shows at once. With PC=04000000 the
// fields 2.00,-3.00 are read as minus side first, giving -3.00 for kColZoneP. With PC=0C000000, or
// with no PC line at all, the plus side comes first.
TEST_F(PntFiles, OldFilesListZonesTheOtherWayRound) {
  const char* line = "0,1.00,10.00,0.30,0.30,0,0,0.10,2.00,-3.00,00000000,00,";
  struct Case {
    const char* pcLine;
    const char* zoneP;
    const char* zoneM;
  } cases[] = {{";PC=04000000", "-3.00", "2.00"}, {";PC=0C000000", "2.00", "-3.00"}, {nullptr, "2.00", "-3.00"}};
  for (const Case& c : cases) {
    QStringList lines = {QStringLiteral(";POSITION=00000300")};
    // The key goes to the front because it decides how the position lines below it are read.
    if (c.pcLine) lines.prepend(QString::fromLatin1(c.pcLine));
    lines << QString::fromLatin1(line);
    const QString path = Path("zones.ptx06");
    ASSERT_TRUE(test::WriteAll(path, test::FileBytes(lines)));
    CPntTable t(1, 8);
    ASSERT_EQ(ReadPntFileIntoTable(t, path, true), 0);
    EXPECT_EQ(t.Cell(kColZoneP, 0), QString::fromLatin1(c.zoneP)) << (c.pcLine ? c.pcLine : "none");
    EXPECT_EQ(t.Cell(kColZoneM, 0), QString::fromLatin1(c.zoneM)) << (c.pcLine ? c.pcLine : "none");
  }
}

TEST_F(PntFiles, DecimalsKeyInMidFileScalesTheLinesAfterIt) {
  const QString path = Path("mid.ptx06");
  ASSERT_TRUE(test::WriteAll(path, test::FileBytes({QStringLiteral("0,1.00,10.00,0.30,0.30,0,0,0.10,0,0,00000000,00,"),
                                                    QStringLiteral(";LENDEC_POS=00000003"),
                                                    QStringLiteral("1,1.000,10.00,0.30,0.30,0,0,0.100,0,0,00000000,00,")})));
  CPntTable t(1, 8);
  ASSERT_EQ(ReadPntFileIntoTable(t, path, true), 0);
  EXPECT_EQ(t.LenDecPos, 3);
  // Positions are held as whole numbers scaled by the decimals in force when their line is read.
  // At two decimals 1.00 becomes 100, and after the key 1.000 becomes 1000. The key does not reach
  // back to position 0.
  EXPECT_EQ(t.PntDat[0].Pos, 100);
  EXPECT_EQ(t.PntDat[1].Pos, 1000);
  EXPECT_EQ(t.Cell(kColPos, 1), QStringLiteral("1.000"));
}

TEST_F(PntFiles, BothKindsOfBackupOpen) {
  CPntTable reg(1, 8);
  // The fixture macro has to expand to a string literal, because it is joined with the file name
  // at compile time.
  ASSERT_EQ(ReadPntFileIntoTable(reg, QStringLiteral(TAVI_DATAFILES_FIXTURES "/dump_small.bkx06"), true), 0);
  EXPECT_EQ(reg.ModelIdxFile, 8);
  EXPECT_EQ(reg.LenDecPos, 3);
  EXPECT_EQ(reg.QntPnt, CntlrModelTbl[8].MaxPnt);
  EXPECT_EQ(reg.Cell(kColPos, 0), QStringLiteral("12.345"));
  EXPECT_EQ(reg.Cell(kColPush, 1), QStringLiteral("100"));
  EXPECT_TRUE(reg.IsPntRowEmpty(3));

  CPntTable ascii(0, 3);
  ASSERT_EQ(ReadPntFileIntoTable(ascii, QStringLiteral(TAVI_DATAFILES_FIXTURES "/bkup_ascii.bkx02"), false), 0);
  EXPECT_EQ(ascii.ModelIdxFile, 3);
  // The count is that of the backup, 2, and not the 64 positions of a new table of row 3.
  EXPECT_EQ(ascii.QntPnt, 2);
}

// A table read from a file that lacks what it announces is marked cut: a
// register backup cut inside its positions, an old-protocol backup cut
// inside a point, a position file cut inside its last line; whole files
// and a backup cut after its positions are not.
TEST_F(PntFiles, TablesOfFilesCutShortAreMarked) {
  auto bytes = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray dump = bytes(QStringLiteral(TAVI_DATAFILES_FIXTURES "/dump_small.bkx06"));
  const QByteArray ascii = bytes(QStringLiteral(TAVI_DATAFILES_FIXTURES "/bkup_ascii.bkx02"));
  const QByteArray pnt = bytes(test::PntFixture("example_ext.ptx06"));
  // The +2 keeps the line break before the marker and drops the marker's line, so the data ends on
  // a complete line. Such a cut shows only by what is missing, not by a torn line. If the marker
  // were not found, indexOf would give -1 and a single byte would be left.
  auto before = [](const QByteArray& b, const char* line) { return b.left(b.indexOf(line) + 2); };
  const struct {
    const char* what;
    const char* name;
    QByteArray data;
    int colSet, row;
    bool cut;
  } cases[] = {
      {"whole backup", "a.bkx06", dump, 1, 8, false},
      {"backup cut inside its positions", "a.bkx06", before(dump, "\r\n1104,"), 1, 8, true},
      {"backup cut after its positions", "a.bkx06", dump.left(dump.size() - 11), 1, 8, false},
      {"whole old-protocol backup", "a.bkx02", ascii, 0, 3, false},
      {"old-protocol backup cut inside a point", "a.bkx02", before(ascii, "\r\n1C:0000011C"), 0, 3, true},
      {"whole position file", "a.ptx06", pnt, 1, 8, false},
      {"position file cut inside its last line", "a.ptx06", pnt.left(pnt.size() - 4), 1, 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path(c.name);
    ASSERT_TRUE(test::WriteAll(path, c.data));
    CPntTable t(c.colSet, c.row);
    // A cut file still reads with 0. Code that cares about completeness has to look at FileCut,
    // not at the return value.
    ASSERT_EQ(ReadPntFileIntoTable(t, path, c.colSet == 1), 0);
    EXPECT_EQ(t.FileCut, c.cut);
  }
}

TEST_F(PntFiles, FewerPositionsAskBeforeSaving) {
  CPntTable t(0, 3);  // 64 positions
  // All 64 positions are filled, so saving as row 0, which holds 16, would drop defined positions
  // 16 to 63.
  for (int p = 0; p < 64; ++p) {
    t.SetCell(kColPos, p, QString::number(p) + QStringLiteral(".00"));
    for (auto [c, text] : {std::pair{kColVel, "10"}, {kColAcc, "0.30"}, {kColPush, "0"}, {kColBand, "0.10"},
                           {kColAccMax, "0"}, {kColInc, "0"}})
      t.SetCell(c, p, QString::fromLatin1(text));
  }
  // The queued Cancel answers the first save only. The second save below meets the same question
  // without it and goes through.
  ask.Answer(kIdCancel);
  EXPECT_NE(Save(t, Path("sixteen.ptx00"), 0).rc, 0);
  EXPECT_FALSE(QFile::exists(Path("sixteen.ptx00")));
  ASSERT_EQ(ask.asked.size(), 1u);
  // The question names the range that would be kept, positions 0 to 15.
  EXPECT_EQ(ask.asked[0].text, FormatMsg(MsgText(353), {0, 15}));

  ASSERT_EQ(Save(t, Path("sixteen.ptx00"), 0).rc, 0);
  const QList<QByteArray> lines = test::ReadAll(Path("sixteen.ptx00")).split('\n');
  int positions = 0;
  for (const QByteArray& l : lines)
    if (!l.isEmpty() && l[0] != ';') ++positions;
  EXPECT_EQ(positions, 16);
  // The count is written in hexadecimal: 00000010 is 16. The \r remains because the bytes were
  // split at \n only.
  EXPECT_TRUE(lines.contains(QByteArray(";POSITION=00000010\r")));
  EXPECT_EQ(t.ModelIdxFile, 0);
}

TEST_F(PntFiles, ExtendedColumnsIntoAShortFormatAsk) {
  CPntTable t(1, 8);
  ExtendedExample(t);
  ask.Answer(kIdCancel);
  EXPECT_NE(Save(t, Path("short.ptx02"), 3).rc, 0);
  EXPECT_TRUE(ask.AskedText(MsgText(1870)));
  EXPECT_FALSE(QFile::exists(Path("short.ptx02")));
  ASSERT_EQ(Save(t, Path("short.ptx02"), 3).rc, 0);
  // Position 0 in the short layout: the speed 50.00 is written as 50, the position keeps its three
  // decimals, and the 0.20 and both zone values are gone. The line breaks on either side make this
  // a match of the whole line.
  EXPECT_TRUE(test::ReadAll(Path("short.ptx02")).contains("\r\n0,12.345,50,0.30,0,0.010,00,start\r\n"));
}

TEST_F(PntFiles, TheChosenFormatGivesTheExtension) {
  CPntTable t(0, 3);
  ShortExample(t);
  // The table is marked as changed first, so that the check below proves the save cleared the
  // mark.
  t.SetChgPnt(3, true);
  const SPntSaveResult r = Save(t, Path("renamed.txt"), 2);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.path, Path("renamed.ptx01"));
  EXPECT_TRUE(QFile::exists(Path("renamed.ptx01")));
  EXPECT_EQ(t.ModelIdxFile, 2);
  EXPECT_FALSE(t.IsChgPnt);
  // The history gets the path that was written, not the renamed.txt that was typed.
  EXPECT_EQ(ui.history, QStringList{Path("renamed.ptx01")});
  EXPECT_EQ(ui.folder, dir.path() + u'/');
  EXPECT_EQ(ui.offeredName, QStringLiteral("name"));
  EXPECT_EQ(ui.offeredExt, QStringLiteral(".ptx02"));
}

TEST_F(PntFiles, AnExtensionOfNoModelSaysSoAndWritesNothing) {
  auto s = test::RegisterAxis();
  auto t = test::AxisTable(s);
  ShortExample(*t);
  // No entry is chosen here, so the extension itself has to name the format. In the test before,
  // the chosen row 2 replaced .txt.
  EXPECT_NE(Save(*t, Path("table.abc")).rc, 0);
  EXPECT_EQ(ask.asked.size(), 1u);
  EXPECT_TRUE(ask.AskedText(MsgText(1206)));
  EXPECT_FALSE(QFile::exists(Path("table.abc")));
  // A table of an axis offers its own format only.
  EXPECT_EQ(ui.filter.count(u'|'), 2);
  EXPECT_EQ(ui.offeredIndex, 1);
}

TEST_F(PntFiles, ARowThatDoesNotConvertStopsTheSave) {
  CPntTable t(0, 3);
  ShortExample(t);
  // Blanking one cell leaves the rest of the row defined, so the row is an error. A wholly empty
  // row is simply left out of the file.
  t.SetCell(kColAcc, 3, QString());
  const SPntSaveResult r = Save(t, Path("bad.ptx02"));
  EXPECT_NE(r.rc, 0);
  EXPECT_EQ(r.badPnt, 3);
  EXPECT_EQ(r.badCol, kColAcc);
  EXPECT_EQ(ask.Errs(), std::vector<int>{290});
  EXPECT_EQ(ask.asked[0].pnt, 3);
  EXPECT_FALSE(QFile::exists(Path("bad.ptx02")));
  // A failed save leaves no trace in the list of recent files either.
  EXPECT_TRUE(ui.history.isEmpty());
}

TEST_F(PntFiles, FormatListsPutRow14AfterRow8) {
  // The local variable std does not get in the way of std::find below: a name in front of :: is
  // looked up among namespaces and types only.
  const std::vector<int> all = PntFormatRows(true), std = PntFormatRows(false);
  for (const std::vector<int>* rows : {&all, &std}) {
    const auto at8 = std::find(rows->begin(), rows->end(), 8);
    ASSERT_NE(at8, rows->end());
    EXPECT_EQ(*(at8 + 1), 14);
    EXPECT_EQ(std::count(rows->begin(), rows->end(), 17), 0);
    EXPECT_EQ(std::count(rows->begin(), rows->end(), 37), 0);
  }
  EXPECT_NE(std::find(all.begin(), all.end(), 12), all.end());
  EXPECT_EQ(std::find(std.begin(), std.end(), 12), std.end());
}

// ---- Printing --------------------------------------------------------------------------------------

class CRecordReport final : public IPntReport {
 public:
  // Each call adds a line to calls, so a test can compare the calls, their arguments and their
  // order in one step. The return value stands for the user's OK or Cancel.
  bool SettingsDialog() override {
    calls << QStringLiteral("dialog");
    return ok;
  }
  void SetFontSize(int pt) override { calls << QStringLiteral("font %1").arg(pt); }
  void SetPositionDataDec(int axis, int model, int count, const SPntDat* recs, const QString& title,
                          int decimals) override {
    // The values are put in one after another, so a title containing a marker such as %5 would
    // itself be filled in by a later argument.
    calls << QStringLiteral("data %1 %2 %3 %4 %5").arg(axis).arg(model).arg(count).arg(title).arg(decimals);
    firstPos = recs[0].Pos;
  }
  void PrintPositionTable() override { calls << QStringLiteral("short"); }
  void PrintPositionTableExt() override { calls << QStringLiteral("ext"); }
  bool ok = true;
  QStringList calls;
  int32_t firstPos = 0;
};

// The dialog comes first, then the conversion, then the report, so even an empty or faulty table
// logs "dialog". In "data -1 3 4 T 2" the table has no axis and is of row 3. The count is 4
// because position 3 is the highest one defined and the records run from 0. Only the short layout
// sets a font size.
TEST_F(PntFiles, PrintingHandsTheConvertedTableToTheReport) {
  struct Case {
    const char* name;
    int colSet, row;
    bool ok;
    bool empty;
    bool bad;
    QStringList calls;
  } cases[] = {
      {"short layout", 0, 3, true, false, false,
       {"dialog", "data -1 3 4 T 2", "font 9", "short"}},
      {"extended layout", 1, 8, true, false, false, {"dialog", "data -1 8 4 T 2", "ext"}},
      {"dialog cancelled", 0, 3, false, false, false, {"dialog"}},
      {"nothing defined", 0, 3, true, true, false, {"dialog"}},
      {"a row that does not convert", 0, 3, true, false, true, {"dialog"}},
  };
  for (const Case& c : cases) {
    CPntTable t(c.colSet, c.row);
    if (!c.empty) {
      for (auto [col, text] : {std::pair{kColPos, "100.00"}, {kColVel, "50"}, {kColAcc, "0.30"}, {kColDcl, "0.30"},
                               {kColPush, "0"}, {kColThr, "0"}, {kColBand, "0.10"}, {kColZoneP, "0"},
                               {kColZoneM, "0"}, {kColAccMode, "0"}, {kColAccMax, "0"}, {kColInc, "0"},
                               {kColGain, "0"}, {kColStop, "0"}, {kColVib, "0"}})
        t.SetCell(col, 3, QString::fromLatin1(text));
    }
    if (c.bad) t.SetCell(kColBand, 3, QString());
    CRecordReport rep;
    rep.ok = c.ok;
    // A new recorder for each case keeps the error of one case out of the next.
    test::CRecordAsk a;
    // Both start at -1, so a case without a faulty row shows that the position was left untouched.
    int bp = -1, bc = -1;
    const int rc = PrintPntTable(t, rep, a, QStringLiteral("T"), &bp, &bc);
    // More than one call means the print got past the dialog to the report. Cancel, an empty table
    // and a faulty row all return -1, and of these only the faulty row records an error.
    EXPECT_EQ(rc, c.calls.size() > 1 ? 0 : -1) << c.name;
    EXPECT_EQ(rep.calls, c.calls) << c.name;
    EXPECT_EQ(a.Errs(), c.bad ? std::vector<int>{290} : std::vector<int>{}) << c.name;
    EXPECT_EQ(bp, c.bad ? 3 : -1) << c.name;
  }
}

}  // namespace
}  // namespace tavi
