// The decisions of the backup actions without a display: which backup file
// a controller takes and how, the substitute files of the batch restore,
// the restart sets and the servo-off plan before the restart.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <string>

#include "app/BackupActions.h"
#include "app/FileDlgCore.h"
#include "app/YesNoAllBox.h"
#include "common/MsgText.h"

namespace tavi {
namespace {

// ---- Which file fits which controller --------------------------------------------------------

TEST(ClassifyBkupRestore, OwnExtensionAnyCaseForeignByTableAsciiOnlyOwn) {
  // A refusal is expected to report the source model as -1. In the other rows src is the model
  // whose own extension the file carries: row {1, 5, ".bkx02"} expects 3, because .bkx02 is the
  // own extension of model 3.
  struct Case {
    int prt;
    int model;
    const char* ext;
    int kind;
    int src;
  } cases[] = {
      // The model's own backup, whatever the letter case.
      {1, 11, ".bkx09", kBkupRstOwn, 11},
      {1, 11, ".BKX09", kBkupRstOwn, 11},
      {1, 6, ".Bkx04", kBkupRstOwn, 6},
      {0, 3, ".BKX02", kBkupRstOwn, 3},
      // Old-protocol backups into the register controllers that replace them.
      {1, 5, ".bkx02", kBkupRstOldVer, 3},
      {1, 6, ".bkx02", kBkupRstOldVer, 3},
      {1, 15, ".BKX02", kBkupRstOldVer, 3},
      {1, 7, ".bkx03", kBkupRstOldVer, 4},
      {1, 10, ".bkx03", kBkupRstOldVer, 4},
      {1, 16, ".bkx03", kBkupRstOldVer, 4},
      {1, 5, ".bkx03", kBkupRstRefuse, -1},
      // Small multi-axis controllers into the larger ones.
      {1, 29, ".bkx18", kBkupRstFromDova, 20},
      {1, 29, ".BKX24", kBkupRstFromDova, 26},
      {1, 30, ".bkx17", kBkupRstFromDova, 19},
      {1, 31, ".bkx23", kBkupRstFromDova, 25},
      {1, 29, ".bkx17", kBkupRstRefuse, -1},
      {1, 30, ".bkx18", kBkupRstRefuse, -1},
      // The two partner models.
      {1, 43, ".bkx51", kBkupRstPartner, 52},
      {1, 52, ".bkx41", kBkupRstPartner, 43},
      {1, 43, ".bkx50", kBkupRstRefuse, -1},
      // Under the ASCII protocol only the own extension.
      {0, 5, ".bkx02", kBkupRstRefuse, -1},
      {0, 3, ".bkx03", kBkupRstRefuse, -1},
      // Nothing else.
      {1, 11, ".bkx10", kBkupRstRefuse, -1},
      {1, 11, "", kBkupRstRefuse, -1},
      {1, -1, ".bkx09", kBkupRstRefuse, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prt) + " " + std::to_string(c.model) + " " + c.ext);
    // 99 is no row's expected source, so a refusal that left src unwritten would fail: -1 has to
    // be stored on refusal too.
    int src = 99;
    EXPECT_EQ(ClassifyBkupRestore(c.prt, c.model, QString::fromLatin1(c.ext), &src), c.kind);
    EXPECT_EQ(src, c.src);
  }
}

TEST(BkupPaths, ExtensionFolderAndAxisFile) {
  // The folder name holds a dot as well. Only a dot behind the last slash starts an extension, so
  // the second path gives an empty string and not ".y/Axis00". The letter case is kept as it
  // stands.
  EXPECT_EQ(FileExtOf(QStringLiteral("/d/x.y/Axis00.BKX02")), QStringLiteral(".BKX02"));
  EXPECT_EQ(FileExtOf(QStringLiteral("/d/x.y/Axis00")), QString());
  EXPECT_EQ(FolderOfPath(QStringLiteral("/d/e/Axis00.bkx02")), QStringLiteral("/d/e/"));
  // The slash is added only where the folder lacks one, and the axis number is padded to two
  // digits: 3 becomes "03", 12 stays "12".
  EXPECT_EQ(BkupAxisFilePath(QStringLiteral("/d/e"), 3, QStringLiteral(".bkx18")), QStringLiteral("/d/e/Axis03.bkx18"));
  EXPECT_EQ(BkupAxisFilePath(QStringLiteral("/d/e/"), 12, QStringLiteral(".bkx18")),
            QStringLiteral("/d/e/Axis12.bkx18"));
}

// ---- Substitute files of the batch restore -----------------------------------------------------

TEST(BkupSubstitute, ByModelRowAndForRow29ByModelCode) {
  // A row of -1 means that no other model's file may stand in. Model 29 comes three times because
  // its model alone does not decide: code 0xAE4A leads to 20, 0xAE4B to 26 and 0xAE4C to nothing.
  struct Case {
    int model;
    uint16_t code;
    int row;
  } cases[] = {
      {29, 0xAE4A, 20}, {29, 0xAE4B, 26}, {29, 0xAE4C, -1}, {30, 0xAC3A, 19}, {31, 0xAC5A, 25},
      {43, 0xAE66, 52}, {52, 0xAE68, 43}, {20, 0xAE28, -1}, {11, 0xAC00, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(BkupSubstituteRow(c.model, c.code), c.row) << c.model << " " << c.code;
}

TEST(BkupSubstitute, FolderLookupTakesFilesOnly) {
  // files and dirs are what the folder holds before the lookup, and path is the file name expected
  // back. A null path marks the cases that find nothing; their Path is not checked.
  struct Case {
    const char* name;
    int model;
    uint16_t code;
    std::vector<const char*> files;
    std::vector<const char*> dirs;
    bool found;
    bool substitute;
    const char* path;
  } cases[] = {
      {"own file", 43, 0xAE66, {"Axis00.bkx41", "Axis00.bkx51"}, {}, true, false, "Axis00.bkx41"},
      {"partner file only", 43, 0xAE66, {"Axis00.bkx51"}, {}, true, true, "Axis00.bkx51"},
      {"CT29 of code AE4B takes .bkx24", 29, 0xAE4B, {"Axis00.bkx24"}, {}, true, true, "Axis00.bkx24"},
      {"CT29 of code AE4B never .bkx18", 29, 0xAE4B, {"Axis00.bkx18"}, {}, false, false, nullptr},
      {"CT29 of code AE4A takes .bkx18", 29, 0xAE4A, {"Axis00.bkx18", "Axis00.bkx24"}, {}, true, true, "Axis00.bkx18"},
      {"directory named like the file", 11, 0xAC00, {}, {"Axis00.bkx09"}, false, false, nullptr},
      {"directory, then the substitute file", 43, 0xAE66, {"Axis00.bkx51"}, {"Axis00.bkx41"}, true, true,
       "Axis00.bkx51"},
      {"no substitute for the model", 11, 0xAC00, {"Axis00.bkx51"}, {}, false, false, nullptr},
      {"another axis's file", 11, 0xAC00, {"Axis01.bkx09"}, {}, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new folder, deleted at the end of its turn, so a file of one case can never
    // be found by the next.
    QTemporaryDir dir;
    for (const char* f : c.files) {
      // The files stay empty: the lookup has to decide by name and kind of entry, not by content.
      // The destructor closes the file before the lookup runs.
      QFile file(dir.filePath(QString::fromLatin1(f)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const char* d : c.dirs) ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(d)));
    // The lookup is for axis 0, so it looks for names that begin with Axis00; the case holding
    // only Axis01.bkx09 must therefore find nothing.
    const SBkupAxisFile f = FindBkupAxisFile(dir.path(), 0, c.model, c.code);
    EXPECT_EQ(f.Found, c.found);
    EXPECT_EQ(f.Substitute, c.substitute);
    if (c.path) {
      EXPECT_EQ(f.Path, dir.filePath(QString::fromLatin1(c.path)));
    }
  }
}

// ---- Restart sets --------------------------------------------------------------------------------

TEST(BkupRstSets, OldModelsNeverRestartedTwoAxisControllersApart) {
  // The array starts uninitialised, so every axis is first given model 11 and then the few that
  // matter are overwritten.
  int32_t model[kQntAxis];
  std::fill(std::begin(model), std::end(model), 11);
  model[0] = 0;   // CT00..CT02: no restart by command
  model[1] = 2;
  model[2] = 3;   // old protocol, single axis
  model[4] = 21;  // two-axis controllers
  model[5] = 21;
  model[7] = 29;
  // Bit n stands for axis n, and bit 6 is clear. Axis 6 has a model that could be restarted, yet
  // it must appear in no set because it was not asked for. Axes 0 and 1 are asked for but fall out
  // by their models, which leaves 2, 3, 4, 5 and 7.
  const SBkupRstSets s = MakeBkupRstSets(0b1011'1111u, model);
  EXPECT_EQ(s.Rst, 0b1011'1100u);
  // Pair and Sngl split Rst without overlap: axes 4, 5 and 7 on one side, 2 and 3 on the other.
  EXPECT_EQ(s.Pair, 0b1011'0000u);
  EXPECT_EQ(s.Sngl, 0b0000'1100u);
  // With only axes 0 and 1 asked for, nothing is left to restart.
  EXPECT_EQ(MakeBkupRstSets(0b11u, model).Rst, 0u);
}

TEST(BkupAxisList, AscendingAxesInBrackets) {
  // Bits 0, 3 and 15 are set. Each axis is followed by a space, the last one included.
  EXPECT_EQ(BkupAxisListText(0b1000'0000'0000'1001u), MsgText(326) + QStringLiteral("[0] [3] [15] "));
}

// ---- Servo-off plan -------------------------------------------------------------------------------

// Controllers and answers of one case, and what the plan did.
struct Fake {
  // In this mask and the four below, bit n belongs to axis n. The defaults describe a plan without
  // obstacles: all 16 axes connected, none busy, no servo on, nothing refused.
  uint32_t cnct = 0xFFFF;
  uint32_t busy = 0;
  uint32_t on = 0;
  uint32_t refuse = 0;    // CloseFormAxis refuses
  uint32_t noQueue = 0;   // a servo-off cannot be queued
  // Taken from the front, one for each question. Once they run out, the answer is Yes.
  std::deque<int> answers;
  std::vector<std::string> log;

  // The callbacks capture this, so the Fake must stay alive and in its place while the returned
  // operations are in use. They write into its log and use up its answers.
  SBkupServoOffOps Ops() {
    SBkupServoOffOps o;
    o.cnct = [this](int n) { return (cnct >> n) & 1; };
    o.busy = [this](int n) { return (busy >> n) & 1; };
    // The attempt is logged before the answer is chosen, so a refused close shows in the log as
    // well.
    o.closeFormAxis = [this](int n) {
      log.push_back("close " + std::to_string(n));
      return (refuse >> n) & 1 ? -1 : 0;
    };
    o.servoOn = [this](int n) { return (on >> n) & 1; };
    o.showBusy = [this] { log.push_back("box 215"); };
    o.ask = [this](int a, int b) {
      // A negative b means a question about a single axis, logged as "ask 2"; otherwise both axes
      // of the board are named, as in "ask 2,3".
      log.push_back(b < 0 ? "ask " + std::to_string(a) : "ask " + std::to_string(a) + "," + std::to_string(b));
      const int r = answers.empty() ? kIdYes : answers.front();
      if (!answers.empty()) answers.pop_front();
      return r;
    };
    // A servo-off that cannot be queued is still logged, which is why the last case of the table
    // expects "off 1" although axis 1 is dropped.
    o.sendServoOff = [this](int n) {
      log.push_back("off " + std::to_string(n));
      return (noQueue >> n) & 1 ? -1 : 0;
    };
    o.sendPairServoOff = [this](int n) {
      log.push_back("pair off " + std::to_string(n));
      return (noQueue >> n) & 1 ? -1 : 0;
    };
    return o;
  }
};

// Only what was asked and sent, in order.
std::vector<std::string> AsksAndSends(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  // Searching for "off" catches both "off 2" and "pair off 2". What falls out are the "close"
  // entries, whose order has a test of its own.
  for (const std::string& s : log)
    if (s.rfind("ask", 0) == 0 || s.find("off") != std::string::npos || s == "box 215") out.push_back(s);
  return out;
}

// sets goes into the plan and want is what must be left of it; acts is the filtered log. The set
// values are written in the order Rst, Pair, Sngl, and Rst is the union of the other two.
struct PlanCase {
  const char* name;
  SBkupRstSets sets;
  Fake fake;
  SBkupRstSets want;
  std::vector<std::string> acts;
  // The two flags stay 0 unless a case names them, so an ordinary Yes or No must not set either.
  uint8_t yesToAll = 0;
  uint8_t noToAll = 0;
};

TEST(BkupServoOffPlan, EdgeCases) {
  using V = std::vector<std::string>;
  // Sets only the servos that are on and the answers; cases that need another obstacle build their
  // Fake in place.
  const auto fake = [](uint32_t on, std::deque<int> answers = {}) {
    Fake f;
    f.on = on;
    f.answers = std::move(answers);
    return f;
  };
  // In the first case axes 1, 2 and 3 are to restart and only servo 2 is on. Axes 1 and 3 get
  // their servo-off unasked, and No removes axis 2, so 0b1110 becomes 0b1010. With No to all and
  // servos 1 and 3 on, axis 1 is asked, axis 3 is dropped without a question, and axis 2 stays
  // because its servo is off: 0b0100.
  std::vector<PlanCase> cases = {
      {"single axes, No for the one whose servo is on",
       {0b1110, 0, 0b1110}, fake(0b0100, {kIdNo}), {0b1010, 0, 0b1010}, V{"off 1", "ask 2", "off 3"}},
      {"Yes to all asks once",
       {0b1110, 0, 0b1110}, fake(0b1110, {kIdYesToAll}), {0b1110, 0, 0b1110},
       V{"ask 1", "off 1", "off 2", "off 3"}, 1, 0},
      {"No to all asks once and keeps the axes whose servo is off",
       {0b1110, 0, 0b1110}, fake(0b1010, {kIdNoToAll}), {0b0100, 0, 0b0100}, V{"ask 1", "off 2"}, 0, 1},
      {"busy axis among single and two-axis controllers",
       {0b11'0010, 0b11'0000, 0b10}, [] { Fake f; f.busy = 0b10; return f; }(), {0b11'0000, 0b11'0000, 0},
       V{"box 215", "pair off 4"}},
      {"busy single axis alone",
       {0b10, 0, 0b10}, [] { Fake f; f.busy = 0b10; return f; }(), {0, 0, 0}, V{"box 215"}},
      {"axis 2 of the board 2/3 alone with a single axis, servo of 3 on",
       {0b10'0100, 0b100, 0b10'0000}, fake(0b1000, {kIdYes}), {0b10'0100, 0b100, 0b10'0000},
       V{"ask 2,3", "pair off 2", "off 5"}},
      {"axis 5 alone with its servo off, axis 4 of its board on",
       {0b10'0010, 0b10'0000, 0b10}, fake(0b1'0000, {kIdYes}), {0b10'0010, 0b10'0000, 0b10},
       V{"off 1", "ask 4,5", "pair off 5"}},
      {"both axes of a board, servos off: one command, no question",
       {0b11, 0b11, 0}, fake(0), {0b11, 0b11, 0}, V{"pair off 0"}},
      {"upper axis of a board alone, lower one on: asked for the board, sent to the upper",
       {0b10, 0b10, 0}, fake(0b01, {kIdYes}), {0b10, 0b10, 0}, V{"ask 0,1", "pair off 1"}},
      {"No for a board drops both its axes",
       {0b1111, 0b1111, 0}, fake(0b0100, {kIdNo}), {0b0011, 0b0011, 0}, V{"pair off 0", "ask 2,3"}},
      {"windows that will not close",
       {0b110, 0, 0b110}, [] { Fake f; f.refuse = 0b10; return f; }(), {0b100, 0, 0b100}, V{"off 2"}},
      {"partner busy drops the restored axis of its board",
       {0b01, 0b01, 0}, [] { Fake f; f.busy = 0b10; return f; }(), {0, 0, 0}, V{"box 215"}},
      {"off line axis",
       {0b110, 0, 0b110}, [] { Fake f; f.cnct = 0b100; return f; }(), {0b100, 0, 0b100}, V{"off 2"}},
      {"servo-off that cannot be queued",
       {0b110, 0, 0b110}, [] { Fake f; f.noQueue = 0b10; return f; }(), {0b100, 0, 0b100}, V{"off 1", "off 2"}},
  };
  // The reference is not const because running a case changes its Fake: answers are popped and the
  // log grows.
  for (PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The plan edits the sets in place, so it works on a copy.
    SBkupRstSets s = c.sets;
    // Both flags start at 0 for each case; a leftover "to all" answer would silence the questions
    // of the next one.
    uint8_t yes = 0, no = 0;
    PlanBkupServoOff(&s, c.fake.Ops(), &yes, &no);
    EXPECT_EQ(s.Rst, c.want.Rst);
    EXPECT_EQ(s.Pair, c.want.Pair);
    EXPECT_EQ(s.Sngl, c.want.Sngl);
    EXPECT_EQ(AsksAndSends(c.fake.log), c.acts);
    EXPECT_EQ(yes, c.yesToAll);
    EXPECT_EQ(no, c.noToAll);
  }
}

TEST(BkupServoOffPlan, AxisAndPartnerWindowsClosedBeforeAnyQuestion) {
  Fake f;
  // Only servo 3 is on. Axis 3 is not in the sets, but it shares a board with axis 2, so its servo
  // alone makes the plan ask.
  f.on = 0b1000;
  SBkupRstSets s{0b10'0100, 0b100, 0b10'0000};
  uint8_t yes = 0, no = 0;
  PlanBkupServoOff(&s, f.Ops(), &yes, &no);
  // Axis 3 is closed as the partner of axis 2. Axis 5 is closed before the question about 2 and 3,
  // although its own servo-off comes last. No answers were queued, so the question gets Yes.
  const std::vector<std::string> want = {"close 2", "close 3", "close 5", "ask 2,3", "pair off 2", "off 5"};
  EXPECT_EQ(f.log, want);
}

}  // namespace
}  // namespace tavi
