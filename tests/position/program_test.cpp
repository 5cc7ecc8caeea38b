// The simple program without widgets: entry texts and values, typing
// entries, the stop-time and run-count keys, the order in which a run takes
// the entries and counts its repeats, and reading a program back from a
// position file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "data/CntlrModel.h"
#include "data/files/PntFile.h"
#include "position/PntProgram.h"

namespace tavi {
namespace {

// Text and value are not strict inverses. With 19 as the position count, 0 to 18 print as numbers,
// while 19, -2 and -16 print as blank, and a blank always reads back as kPrgEnd (-1). A pause Tn
// is stored as -10 - n, so T5 is -15.
TEST(PrgCells, TextsAndValues) {
  struct Case {
    int32_t v;
    const char* text;
  } cases[] = {{0, "0"}, {12, "12"}, {19, ""}, {-1, ""}, {-10, "R"}, {-11, "T1"}, {-15, "T5"}, {-16, ""}, {-2, ""}};
  for (const Case& k : cases) {
    EXPECT_EQ(PrgCellText(k.v, 19), QString::fromLatin1(k.text)) << k.v;
    const int32_t back = PrgCellValue(QString::fromLatin1(k.text));
    EXPECT_EQ(back, QString::fromLatin1(k.text).isEmpty() ? kPrgEnd : k.v) << k.text;
  }
}

// Types keys into the entry under the cursor; "\t" commits.
int Type(CPntPrgEdit& e, const char* keys) {
  int rc = 0;
  // KeyChar's verdict is dropped, so a refused key simply has no effect. The result is that of the
  // last Commit, or 0 when the keys hold no tab.
  for (const char* p = keys; *p; ++p) {
    if (*p == '\t')
      rc = e.Commit(+1);
    else
      e.KeyChar(QLatin1Char(*p));
  }
  return rc;
}

// Each case starts from a fresh editor holding position 1, R and position 4, so an entry refused
// in one case cannot affect the next.
TEST(PrgEdit, RefusedEntriesGiveTheOldTextBack) {
  struct Case {
    const char* name;
    const char* keys;  // typed into entry 2 (which holds "4"), then Tab
    int rc;
    const char* cell;
  } cases[] = {
      {"position", "9\t", 0, "9"},
      {"beyond the table", "10\t", kErrPrgEntry, "4"},
      {"T0", "T0\t", kErrPrgEntry, "4"},
      {"T6", "t6\t", kErrPrgEntry, "4"},
      {"bare T", "T\t", kErrPrgEntry, "4"},
      {"T3", "t3\t", 0, "T3"},
      {"four digits stop at three", "1234\t", kErrPrgEntry, "4"},
  };
  for (const Case& k : cases) {
    // A table of ten positions takes 0 to 9, so 9 is the last number accepted and 10 the first
    // refused.
    CPntPrgEdit e(10);
    const int32_t prg[kQntPrgStep] = {1, -10, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    e.Fill(prg);
    e.Select(2);
    EXPECT_EQ(Type(e, k.keys), k.rc) << k.name;
    EXPECT_EQ(e.Cell(2), QString::fromLatin1(k.cell)) << k.name;
    // An accepted entry moves the cursor on by Commit's +1, from 2 to 3. A refused one leaves it
    // on entry 2, ready to be typed again.
    EXPECT_EQ(e.Cur(), k.rc ? 2 : 3) << k.name;
    EXPECT_TRUE(e.HasRpt()) << k.name;
  }
}

TEST(PrgEdit, OneRepeatAProgram) {
  CPntPrgEdit e(10);
  const int32_t prg[kQntPrgStep] = {1, -10, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  e.Fill(prg);
  e.Select(3);
  // Entry 1 already holds the R, so the key itself is refused and the cell stays empty without any
  // Commit.
  EXPECT_FALSE(e.KeyChar(QLatin1Char('r'))) << "a second R";
  EXPECT_EQ(e.Cell(3), QString());
  // The R typed over gives up the counter; a refused entry brings it back.
  e.Select(1);
  EXPECT_TRUE(e.KeyChar(QLatin1Char('T')));
  // The repeat is given up at the first key typed over it, before any Commit. A bare T is no valid
  // entry, so the Commit below fails and must restore both the text and the repeat flag.
  EXPECT_FALSE(e.HasRpt());
  EXPECT_EQ(e.Commit(+1), kErrPrgEntry);
  EXPECT_EQ(e.Cell(1), QStringLiteral("R"));
  EXPECT_TRUE(e.HasRpt());
  // Delete removes it; then another cell may take one.
  e.Del();
  EXPECT_FALSE(e.HasRpt());
  e.Select(5);
  // A lower-case r is taken and shown as R. This works only because Del has freed the program's
  // one repeat.
  EXPECT_EQ(Type(e, "r\t"), 0);
  EXPECT_EQ(e.Cell(5), QStringLiteral("R"));
  EXPECT_TRUE(e.HasRpt());
  // A typed entry abandoned by moving away gets its old text back.
  e.Select(0);
  e.KeyChar(QLatin1Char('7'));
  e.Select(6);
  EXPECT_EQ(e.Cell(0), QStringLiteral("1"));
  int32_t out[kQntPrgStep];
  // Deleting entry 1 leaves -1 in its place and the later entries do not move up: 4 stays at index
  // 2 and the new R is at index 5. The abandoned 7 does not reach the steps.
  e.ToSteps(out);
  EXPECT_EQ(std::vector<int32_t>(out, out + 6), (std::vector<int32_t>{1, -1, 4, -1, -1, -10}));
}

// Each key is judged by the text it would produce: 20.0 is the highest time, so "20." takes 0 but
// not 1, and "2" does not take a 1 that would make 21. One decimal place and one separator are
// allowed, and a comma is accepted as the separator.
TEST(PrgKeys, StopTimeKeyByKey) {
  struct Case {
    const char* text;
    int caret;
    char ch;
    bool ok;
  } cases[] = {{"20", 2, '.', true},  {"20.", 3, '0', true}, {"20.", 3, '1', false}, {"3.2", 3, '5', false},
               {"3.", 2, '5', true},  {"2", 1, '1', false},  {"1.5", 3, '.', false}, {"", 0, ',', true},
               {"1", 1, 'x', false}, {"", 0, '9', true}};
  for (const Case& k : cases) {
    QString out;
    EXPECT_EQ(StpTimeKey(QString::fromLatin1(k.text), k.caret, 0, QLatin1Char(k.ch), &out), k.ok)
        << k.text << " + " << k.ch;
  }
  QString out;
  EXPECT_FALSE(StpTimeErase(QStringLiteral("2.5"), 1, 0, true, &out)) << "25 is above 20";
  // A backspace at the end leaves "2.", which must be allowed as an intermediate text or the
  // decimal could not be retyped.
  EXPECT_TRUE(StpTimeErase(QStringLiteral("2.5"), 3, 0, false, &out));
  EXPECT_EQ(out, QStringLiteral("2."));
  EXPECT_EQ(StpTimeTenths(QStringLiteral("1.5")), 15);
  // Conversion to tenths limits instead of refusing: 25 becomes 200, the tenths of 20.0, and text
  // that is no number becomes 0.
  EXPECT_EQ(StpTimeTenths(QStringLiteral("25")), 200);
  EXPECT_EQ(StpTimeTenths(QStringLiteral("x")), 0);
  EXPECT_EQ(StpTimeText(200), QStringLiteral("20.0"));
  // The highest run count is 10,000,000: a 0 appended to 1000000 reaches it exactly, a 1 would
  // give 10,000,001.
  EXPECT_TRUE(RptCountKeyOk(QStringLiteral("1000000"), 7, 0, QLatin1Char('0')));
  EXPECT_FALSE(RptCountKeyOk(QStringLiteral("1000000"), 7, 0, QLatin1Char('1')));
  EXPECT_TRUE(RptCountKeyOk(QStringLiteral("99"), 0, 2, QLatin1Char('5')));
}

// What a run does, as the steps take the entries: the positions moved to,
// the remaining counts shown at each R, and the entry the run ends at.
struct SWalk {
  std::vector<int> moves;
  std::vector<int> rem;
  // Stays -1 when the walk is cut off by its move or step limit instead of reaching an end.
  int endIdx = -1;
};

// Plays the part of the motion steps without a controller: each move is taken as finished at once
// and each pause as already over. The program may have at most 16 entries, and first must index
// one of them.
SWalk Walk(std::vector<int32_t> prg, int first, int32_t count, int32_t rem, int maxMoves = 20) {
  SAxisMotion m{};
  std::fill(std::begin(m.PrgStep), std::end(m.PrgStep), kPrgEnd);
  std::copy(prg.begin(), prg.end(), m.PrgStep);
  for (uint16_t& t : m.StpTime) t = 100;
  m.QntRptPrg = count;
  m.QntRemPrg = rem;
  // Must follow the two counts and precede the first step, since it settles which remaining count
  // the run starts with: 0 or a value above the count becomes the count, while 3 of 5 is kept.
  PrgStartCount(m);
  m.IdxPrg = first;
  m.PntTarget = m.PrgStep[first];
  SWalk w;
  // Both limits are needed because a program with run count 0 never ends by itself; the guard also
  // stops a program that loops without making a move.
  for (int guard = 0; guard < 200 && int(w.moves.size()) < maxMoves; ++guard) {
    if (m.PntTarget >= 0) {
      w.moves.push_back(m.PntTarget);
      PrgNextEntry(m);
      continue;
    }
    uint32_t ms = 0;
    const PrgAct a = PrgAdvanceEntry(m, &ms);
    // Read after PrgAdvanceEntry, so the value is the count already reduced by this R: a run of
    // three records 2, 1, 0.
    if (m.PntTarget == kPrgRepeat || a == PrgAct::Continue || a == PrgAct::Counted) w.rem.push_back(m.QntRemPrg);
    if (a == PrgAct::Wait) {
      // The pause is ended by hand, as no clock runs here, and the walk then steps past the T
      // entry itself.
      m.IsStpWait = false;
      PrgNextEntry(m);
    } else if (a == PrgAct::End || a == PrgAct::Counted) {
      w.endIdx = m.IdxPrg;
      break;
    }
  }
  return w;
}

// The count is in passes, and a pass started at the cursor counts as a whole one. Starting at
// index 2 with count 2 gives 3, 4, then R leaves 1 and restarts at entry 0 for 1, 2, 3, 4, where R
// leaves 0 and the run ends on R at index 4.
TEST(PrgRun, EntryOrderAndCount) {
  struct Case {
    const char* name;
    std::vector<int32_t> prg;
    int first;
    int32_t count, rem;
    std::vector<int> moves;
    std::vector<int> rems;
    int endIdx;
  } cases[] = {
      {"counted three times", {5, -11, 7, -10}, 0, 3, 3, {5, 7, 5, 7, 5, 7}, {2, 1, 0}, 3},
      {"remaining 0 starts from the count", {5, -10}, 0, 2, 0, {5, 5}, {1, 0}, 1},
      {"a stopped count goes on", {5, -10}, 0, 5, 3, {5, 5, 5}, {2, 1, 0}, 1},
      {"above the count starts from it", {5, -10}, 0, 2, 9, {5, 5}, {1, 0}, 1},
      {"first pass from the cursor", {1, 2, 3, 4, -10}, 2, 2, 2, {3, 4, 1, 2, 3, 4}, {1, 0}, 4},
      {"the end at an empty entry", {4, -1, 6}, 0, 0, 0, {4}, {}, 1},
      {"without R once", {4, -12, 6}, 0, 0, 0, {4, 6}, {}, 3},
  };
  for (const Case& k : cases) {
    const SWalk w = Walk(k.prg, k.first, k.count, k.rem);
    EXPECT_EQ(w.moves, k.moves) << k.name;
    EXPECT_EQ(w.rem, k.rems) << k.name;
    EXPECT_EQ(w.endIdx, k.endIdx) << k.name;
  }
  // Run count 0 repeats without end.
  EXPECT_EQ(Walk({5, -10}, 0, 0, 0, 12).moves.size(), 12u);
  // Past entry 16 is the end.
  std::vector<int32_t> full(16);
  for (int i = 0; i < 16; ++i) full[i] = i;
  // With no empty entry and no R, the end index is 16, one past the last entry.
  EXPECT_EQ(Walk(full, 0, 0, 0).endIdx, 16);
}

TEST(PrgFile, KeyLinesAsSigned16BitGroups) {
  const QString text = QStringLiteral(
                           "HEADER\r\n;PRG1=0005FFF50007FFF6FFFFFFFFFFFFzzzz\r\n;PRG2=0001\r\n;STP=05DC0064FFFF00000000\r\n"
                           ";RPT=00000003\r\n0,1.00,\r\n") +
                       QChar(0x1A);
  SPntPrgBlk p{};
  ASSERT_EQ(ParsePrgText(text, &p), 0);
  // Each group of four hex digits is a signed 16-bit value: FFF5 is 65525 - 65536 = -11, or T1.
  // The unreadable group zzzz and the groups absent from the short PRG2 line become -1. PRG2 fills
  // from index 8, whatever PRG1 holds.
  EXPECT_EQ(std::vector<int32_t>(p.PrgStep, p.PrgStep + 10), (std::vector<int32_t>{5, -11, 7, -10, -1, -1, -1, -1, 1, -1}));
  EXPECT_EQ(p.StpTime[0], 1500);
  EXPECT_EQ(p.StpTime[1], 100);
  // Stop times are unsigned, so FFFF stays 65535 here and does not turn into -1 as it does among
  // the steps.
  EXPECT_EQ(p.StpTime[2], 0xFFFF);
  EXPECT_EQ(p.QntRpt, 3);

  SAxisMotion m{};
  TakePrg(m, p);
  EXPECT_EQ(m.QntRptPrg, 3);
  // Taking a program also resets the remaining count to the full count, so a run starts afresh.
  EXPECT_EQ(m.QntRemPrg, 3);
  p.QntRpt = 0x989681;  // 10,000,001
  TakePrg(m, p);
  // A count above 10,000,000 is not cut to the limit but becomes 0, which a run treats as
  // repeating without end.
  EXPECT_EQ(m.QntRptPrg, 0);

  // A line longer than the reader takes.
  EXPECT_EQ(ParsePrgText(QString(300, QLatin1Char('x')) + QChar(0x1A), &p), 269);
}

// Finds the first model row of a family that has positions and a position file extension, as the
// callers build file names from ExtPnt. Returns -1 if there is none, which they must check before
// using the row.
int RowOf(int family) {
  for (int i = 0; i < 54; ++i) {
    const SCntlrModel* m = CntlrModelRow(i);
    if (m && m->Family == family && m->MaxPnt > 0 && m->ExtPnt) return i;
  }
  return -1;
}

TEST(PrgFile, SavedWithTheTableAndReadBack) {
  QTemporaryDir dir;
  const int std = RowOf(kFamilyReg);
  const int small = RowOf(kFamilySmall);
  ASSERT_GE(std, 0);
  ASSERT_GE(small, 0);
  SPntPrgBlk prg{};
  // Values in both halves and in the very last entry show that both key lines are written and put
  // back at the right index.
  const int32_t steps[kQntPrgStep] = {5, -11, 7, -10, -1, -1, -1, -1, 12, -15, -1, -1, -1, -1, -1, 3};
  std::copy(std::begin(steps), std::end(steps), prg.PrgStep);
  const uint16_t stp[kQntStpTime] = {1500, 0, 20000, 100, 300};
  std::copy(std::begin(stp), std::end(stp), prg.StpTime);
  prg.QntRpt = 10000000;
  std::vector<SPntDat> recs(kQntPntMax);
  recs[5].Pos = 500;
  recs[5].Vel = 100;
  const int32_t nos[] = {5};
  SPntFileKeys keys;
  keys.QntPos = 64;
  keys.Prg = &prg;
  const QString path = dir.filePath(QStringLiteral("a") + QString::fromUtf16(CntlrModelRow(std)->ExtPnt));
  ASSERT_EQ(WritePositionFile(path, 0, 0, keys, recs.data(), nos, 1, true, 2), 0);
  SPntPrgBlk back{};
  ASSERT_EQ(ReadPrgFile(path, &back), 0);
  EXPECT_EQ(std::vector<int32_t>(back.PrgStep, back.PrgStep + 16), std::vector<int32_t>(steps, steps + 16));
  EXPECT_EQ(std::vector<uint16_t>(back.StpTime, back.StpTime + 5), std::vector<uint16_t>(stp, stp + 5));
  EXPECT_EQ(back.QntRpt, 10000000);

  // The small controllers' files, files of no model, files without a program.
  const QString smallPath = dir.filePath(QStringLiteral("b") + QString::fromUtf16(CntlrModelRow(small)->ExtPnt));
  // The copy has identical contents, so its refusal can come only from the extension.
  ASSERT_TRUE(QFile::copy(path, smallPath));
  EXPECT_EQ(ReadPrgFile(smallPath, &back), kMsgPrgFileKind);
  // No such file exists, yet the answer is the wrong kind and not a failed open: the extension is
  // checked first.
  EXPECT_EQ(ReadPrgFile(dir.filePath(QStringLiteral("c.txt")), &back), kMsgPrgFileKind);
  const QString none = dir.filePath(QStringLiteral("d") + QString::fromUtf16(CntlrModelRow(std)->ExtPnt));
  // A null Prg writes the position table without program lines. The file is valid, but reading a
  // program from it gives kMsgPrgFileNone.
  keys.Prg = nullptr;
  ASSERT_EQ(WritePositionFile(none, 0, 0, keys, recs.data(), nos, 1, true, 2), 0);
  EXPECT_EQ(ReadPrgFile(none, &back), kMsgPrgFileNone);
  EXPECT_EQ(ReadPrgFile(dir.filePath(QStringLiteral("missing") + QString::fromUtf16(CntlrModelRow(std)->ExtPnt)), &back),
            267);
}

}  // namespace
}  // namespace tavi
