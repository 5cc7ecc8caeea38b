// The gain transfer's lists, the restore on close, the gain display and the
// test-run pattern check as tables; the transfer and the restore against the
// simulator.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <string>
#include <vector>

#include "link/ParaWrtJob.h"
#include "common/MsgBoxFlags.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "tests/srvbuf/SimRecorderRig.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/xfer/GainXfer.h"
#include "tuning/xfer/GainXferRun.h"
#include "tuning/xfer/RavXfer.h"

namespace tavi {
namespace {

using namespace xfer;

// Puts the region in the high byte and the item in the low byte, so an expected address can be
// read back: 0x84D is region 8, item 77. It stays unique as long as items are below 256.
uint16_t FakeAddr(int region, int item) { return uint16_t(region * 0x100 + item); }

// Checks BuildListXfer against whole lists, with order as well as content compared, then the
// inputs it must refuse. The fixed g, a and lim are shared by the rows, so a row differs only in
// kind, set and the controller's present actuator words.
TEST(GainXferList, SixteenTenAndSixEntries) {
  // These six values fill six consecutive items for sets 1 and up: set 1 starts at 0x84D and set 2
  // six further on at 0x853. Set 0 has scattered addresses instead (0x805, 0x820, 0x806 and so
  // on).
  SGainXfer g{5, 40, 2100, 1600, 10, 3};
  // 7 and 2 become the low and high halves of word 0x60E, 300 the low part of word 0x60F, and 5000
  // the load stored in the chosen set's slot.
  SActXfer a{7, 2, 300, false, false, 5000};
  // Bits 16 to 19 of the second word mark gain sets 0 to 3, and the array holds one load per set,
  // -1 for none. Writing set 1 here turns bit 16 alone into 3 << 16 and replaces the 2000 in slot
  // 1 by 5000, while set 0's 1000 stays.
  SCntlrActXfer same{uint32_t(7 | 2 << 16), uint32_t(300 | 1u << 16), {1000, 2000, -1, -1}};
  // Model 8 instead of 7 makes this a different actuator, so what the controller holds for its
  // sets no longer applies. Writing set 2 drops bits 17 and 20, leaves only bit 18 and clears
  // every load but slot 2.
  SCntlrActXfer other{uint32_t(8 | 2 << 16), uint32_t(300 | 1u << 17 | 1u << 20), {1000, 2000, -1, -1}};
  SLimitsXfer lim{100000, 98, 98, 700};
  // The expected pairs stand in list order. The loads come before words 0x60F and 0x60E when gains
  // are sent along, but after them when the setting goes alone.
  struct Case {
    const char* what;
    EXferKind kind;
    int set;
    SCntlrActXfer cntlr;
    std::vector<std::pair<uint16_t, int32_t>> want;
  } cases[] = {
      {"gains and setting, set 1, same actuator", EXferKind::kGainsAndAct, 1, same,
       {{0x84D, 5}, {0x84E, 40}, {0x84F, 2100}, {0x850, 1600}, {0x851, 10}, {0x852, 3},
        {0x610, 1000}, {0x611, 5000}, {0x612, -1}, {0x613, -1},
        {0x60F, int32_t(300 | 3u << 16)}, {0x60E, int32_t(7 | 2 << 16)},
        {0x603, 100000}, {0x604, 98}, {0x605, 98}, {0x816, 700}}},
      {"gains and setting, set 2, changed actuator: loads and set bits cleared", EXferKind::kGainsAndAct, 2, other,
       {{0x853, 5}, {0x854, 40}, {0x855, 2100}, {0x856, 1600}, {0x857, 10}, {0x858, 3},
        {0x610, -1}, {0x611, -1}, {0x612, 5000}, {0x613, -1},
        {0x60F, int32_t(300 | 1u << 18)}, {0x60E, int32_t(7 | 2 << 16)},
        {0x603, 100000}, {0x604, 98}, {0x605, 98}, {0x816, 700}}},
      {"gains only, set 0", EXferKind::kGainsOnly, 0, same,
       {{0x805, 5}, {0x820, 40}, {0x806, 2100}, {0x807, 1600}, {0x808, 10}, {0x822, 3},
        {0x603, 100000}, {0x604, 98}, {0x605, 98}, {0x816, 700}}},
      {"setting only, changed", EXferKind::kActOnly, -1, other,
       {{0x60F, int32_t(300)}, {0x60E, int32_t(7 | 2 << 16)}, {0x610, -1}, {0x611, -1}, {0x612, -1}, {0x613, -1}}},
      {"setting only, same: gain-set bits and loads kept", EXferKind::kActOnly, -1, same,
       {{0x60F, int32_t(300 | 1u << 16)}, {0x60E, int32_t(7 | 2 << 16)}, {0x610, 1000}, {0x611, 2000}, {0x612, -1},
        {0x613, -1}}},
  };
  for (const Case& c : cases) {
    SParaList l;
    ASSERT_EQ(BuildListXfer(c.kind, c.set, 3, g, a, c.cntlr, lim, FakeAddr, &l), 0) << c.what;
    // The length is fixed by the kind alone: 16 for gains and setting, 10 for gains only, 6 for
    // the setting only. Stopping here on a mismatch keeps the pair comparison below meaningful.
    ASSERT_EQ(int(l.Addr.size()), QntXfer(c.kind)) << c.what;
    std::vector<std::pair<uint16_t, int32_t>> got;
    for (size_t i = 0; i < l.Addr.size(); ++i) got.emplace_back(l.Addr[i], l.Val[i]);
    EXPECT_EQ(got, c.want) << c.what;
  }
  SParaList l;
  // Sets run from 0 to 3, so 4 is refused. The -1 on the next call is refused too, because gains
  // need a target set; the table above passes -1 only with the setting alone.
  EXPECT_EQ(BuildListXfer(EXferKind::kGainsOnly, 4, 3, g, a, same, lim, FakeAddr, &l), kErrXfer);
  EXPECT_EQ(BuildListXfer(EXferKind::kGainsAndAct, -1, 3, g, a, same, lim, FakeAddr, &l), kErrXfer);
  // Address 0 means that the controller has no such item. Region 8, item 22 is the last of the ten
  // entries (0x816), and its absence must fail the whole list rather than shorten it.
  auto noEcnt = [](int region, int item) { return region == 8 && item == 22 ? uint16_t(0) : FakeAddr(region, item); };
  EXPECT_EQ(BuildListXfer(EXferKind::kGainsOnly, 0, 3, g, a, same, lim, noEcnt, &l), kErrXfer);
  // Driver variant 0 keeps set 0's velocity gains in GSPC/GSIC.
  ASSERT_EQ(BuildListXfer(EXferKind::kGainsOnly, 0, 0, g, a, same, lim, FakeAddr, &l), 0);
  // Items 99 and 100 replace items 6 and 7, which the same two positions hold for variant 3 in the
  // table (0x806 and 0x807).
  EXPECT_EQ(l.Addr[2], 0x863);
  EXPECT_EQ(l.Addr[3], 0x864);
}

// Covers the small rules the transfer is built from: when the actuator counts as changed, how the
// second word is composed, which gain decides the limits, and how the monitoring mode is replaced.
TEST(GainXferList, ActuatorChangeAndLimits) {
  // The first flag is set here, and it corresponds to bit 20 of the second word; the second flag
  // corresponds to bit 21. The four checks below vary one part at a time against this record.
  SActXfer a{7, 2, 300, true, false, 0};
  EXPECT_FALSE(IsActuatorSetChanged(7 | 2 << 16, 999 | 1u << 20, a)) << "stroke alone is no change";
  EXPECT_TRUE(IsActuatorSetChanged(7 | 2 << 16, 300, a));
  EXPECT_TRUE(IsActuatorSetChanged(7 | 3 << 16, 1u << 20, a));
  EXPECT_TRUE(IsActuatorSetChanged(7 | 2 << 16, 1u << 20 | 1u << 21, a));
  // The stroke and bit 20 come from the record, bit 19 marks set 3, and bits 16 and 22 are carried
  // over from the controller's word. Losing bit 16 would unmark a set that is still valid.
  EXPECT_EQ(ActWord2(a, 1u << 22 | 1u << 16, false, 3), 300u | 1u << 16 | 1u << 19 | 1u << 20 | 1u << 22);
  // A gain number n stands for position 5n + 5, and the tuned set's own number is replaced by the
  // new position. The candidates are 30, 60, 105 and 155, so 30 wins; with 20 tuned, as on the
  // next line, the tuned one is lowest.
  EXPECT_EQ(MinGainPosXfer(60, 1, 4, {5, 1, 20, 30}), 30) << "set 0's 5 x 5 + 5";
  EXPECT_EQ(MinGainPosXfer(20, 1, 4, {5, 1, 20, 30}), 20);
  EXPECT_EQ(MinGainPosXfer(60, 0, 1, {5, 1, 2, 3}), 60) << "one gain set: only the tuned one";
  // Only the lowest hex digit is the mode: 3 becomes 1, and the rest of the word, including the 2
  // beside it, is kept.
  EXPECT_EQ(FmntWithMode(0x10023, 1), 0x10021);
  for (const auto& [mode, pre] : {std::pair{0, 2}, {1, 1}, {2, 2}, {3, 2}}) EXPECT_EQ(ModeMonitPreselect(mode), pre);
}

// BuildRestoreList compares the values at opening with the present ones, asks 7 for FMNT and 27
// for the S-motion values, and returns what to write. Any Yes yields the complete list, FMNT
// included; with no Yes the list is empty.
TEST(GainXferRestore, ConfirmationsAndList) {
  SRestoreIn in;
  in.HasFmnt = true, in.AddrFmnt = 0x735, in.FmntInit = 0x10001;
  // The first four belong to gain sets 0 to 3 and the fifth is SCRV, in the same order as the
  // addresses below. With one gain set only the first and the fifth are compared and written.
  in.SMotionInit = {40, 41, 42, 43, 0};
  in.AddrSMotion = {0x820, 0x84E, 0x854, 0x85A, 0x827};
  struct Case {
    const char* what;
    int32_t fmntNow;
    std::array<int32_t, 5> now;
    int qnt;
    std::map<int, bool> answers;
    std::vector<int> asked;
    std::vector<std::pair<uint16_t, int32_t>> want;
  } cases[] = {
      {"nothing changed", 0x10001, {40, 41, 42, 43, 0}, 4, {}, {}, {}},
      {"FMNT changed, Yes: only FMNT and the unchanged values", 0x10002, {40, 41, 42, 43, 0}, 4, {{7, true}}, {7},
       {{0x735, 0x10001}, {0x820, 40}, {0x84E, 41}, {0x854, 42}, {0x85A, 43}, {0x827, 0}}},
      {"FMNT changed, No", 0x10002, {40, 41, 42, 43, 0}, 4, {{7, false}}, {7}, {}},
      {"FMNT Yes, S-motion No: the current ones written back", 0x10002, {90, 41, 42, 43, 100}, 4,
       {{7, true}, {27, false}}, {7, 27},
       {{0x735, 0x10001}, {0x820, 90}, {0x84E, 41}, {0x854, 42}, {0x85A, 43}, {0x827, 100}}},
      {"S-motion changed in set 2, Yes", 0x10001, {40, 41, 90, 43, 0}, 4, {{27, true}}, {27},
       {{0x735, 0x10001}, {0x820, 40}, {0x84E, 41}, {0x854, 42}, {0x85A, 43}, {0x827, 0}}},
      {"one gain set: set 0 and SCRV only", 0x10001, {90, 41, 42, 43, 100}, 1, {{27, true}}, {27},
       {{0x735, 0x10001}, {0x820, 40}, {0x827, 0}}},
      {"one gain set ignores the other sets' changes", 0x10001, {40, 99, 99, 99, 0}, 1, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SRestoreIn r = in;
    r.FmntNow = c.fmntNow, r.SMotionNow = c.now, r.QntGainSet = c.qnt;
    std::vector<int> asked;
    // Records each question, so the rows also check that 7 comes before 27 and that nothing is
    // asked for unchanged values. A number missing from the row's answers counts as No.
    const SParaList l = BuildRestoreList(r, [&](int conf) {
      asked.push_back(conf);
      return c.answers.count(conf) ? c.answers.at(conf) : false;
    });
    std::vector<std::pair<uint16_t, int32_t>> got;
    for (size_t i = 0; i < l.Addr.size(); ++i) got.emplace_back(l.Addr[i], l.Val[i]);
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// Checks the conversion of the six gains to text, from the controller's registers and from a tuned
// result, together with the range limits that turn the result into an error.
TEST(GainXferDisplay, TextsAndRanges) {
  tune::SParaInit init;
  // Consecutive addresses make the layout visible: each set takes six entries, so set 1 uses
  // entries 6 to 11, which are the addresses 0x106 to 0x10B filled in below.
  for (int i = 0; i < tune::kQntParaInit; ++i) init.Addr[size_t(i)] = uint16_t(0x100 + i);
  std::map<uint16_t, int32_t> image{{0x106, 6}, {0x107, 30}, {0x108, 2000}, {0x109, 1500}, {0x10A, 0}, {0x10B, 2}};
  // An address without an entry reads as 0. The count test comes first because indexing the map
  // directly would insert the address.
  auto reg = [&](uint16_t a) { return image.count(a) ? image[a] : 0; };
  std::array<QString, 6> t;
  ASSERT_EQ(GainTextsCntlr(init, 1, reg, &t), 0);
  EXPECT_EQ(t, (std::array<QString, 6>{"6", "30", "2000", "1500", "0", "2"}));
  // The sixth value is out of range at 5, while 4 is still accepted in the tuned values further
  // down.
  image[0x10B] = 5;
  EXPECT_EQ(GainTextsCntlr(init, 1, reg, &t), kErrDspTestRun);
  EXPECT_EQ(GainTextsCntlr(init, 4, reg, &t), kErrDspTestRun);
  init.Addr[6] = 0;
  EXPECT_EQ(GainTextsCntlr(init, 1, reg, &t), kErrDspTestRun) << "no such item";
  // 31 is the highest servo gain number accepted; the next line changes only that value to 32 and
  // must fail.
  EXPECT_EQ(GainTextsTuned({31, 100, 27661, 217270, 2500, 4}, &t), 0);
  EXPECT_EQ(GainTextsTuned({32, 100, 27661, 217270, 2500, 4}, &t), kErrDspTuned);
  EXPECT_EQ(GainTextsTuned({0, 0, 0, 1, 0, 0}, &t), kErrDspTuned) << "velocity P below 1";
  EXPECT_EQ(NoGainSetText(2), "2");
  EXPECT_EQ(NoGainSetText(-1), RavCaption(183));
}

// ChkPtnTestRun converts the distance to encoder pulses and compares it with a minimum that
// depends on the driver variant. Each row changes a copy of one valid pattern, so the expected
// code can come only from that change.
TEST(GainXferPtnChk, TestRunPattern) {
  // Lead 10 mm, 800 pulses: 12.5 um a pulse; the lowest velocity 12.5 mm/s.
  SPtnChkIn base;
  // Lengths are in micrometres: 100000 is 100 mm, and a distance of 37 is 37 / 12.5 = 2.96,
  // rounded to 3 pulses. Reaching the minimum is not enough: 3 pulses fail where 3 is the limit
  // and 4 pass. A rotary axis counts thousandths of a degree, 450 a pulse here, so 1000 gives 2
  // pulses.
  base.Distnc = 100000, base.Vel = 200000, base.Acc = 30, base.Dcl = 30, base.Epls = 800, base.RatioGear = 1000,
  base.Lead = 10000, base.VelTri = 150000, base.VariantDrv = 0;
  struct Case {
    const char* what;
    std::function<void(SPtnChkIn*)> set;
    int want;
  } cases[] = {
      {"fine", {}, 0},
      {"velocity at the lowest", [](SPtnChkIn* p) { p->Vel = 12500; }, kErrVelLow},
      {"velocity just above it", [](SPtnChkIn* p) { p->Vel = 12501; }, 0},
      {"triangle below the lowest", [](SPtnChkIn* p) { p->VelTri = 12000; }, kErrVelLow},
      {"3 pulses, variant 0 needs 3", [](SPtnChkIn* p) { p->Distnc = 37; }, kErrDistShort},
      {"4 pulses, variant 0", [](SPtnChkIn* p) { p->Distnc = 50; }, 0},
      {"variant 2: 800 / 266 rounds up to 4", [](SPtnChkIn* p) { p->Distnc = 50, p->VariantDrv = 2; },
       kErrDistShort},
      {"variant 1 at least 3", [](SPtnChkIn* p) { p->Distnc = 37, p->Epls = 400, p->Lead = 5000, p->VariantDrv = 1; },
       kErrDistShort},
      {"other variant: a whole revolution", [](SPtnChkIn* p) { p->Distnc = 10000, p->VariantDrv = 7; },
       kErrDistShort},
      {"rotary: 360 degrees a revolution, 2 pulses", [](SPtnChkIn* p) { p->Rotary = true, p->Distnc = 1000; },
       kErrDistShort},
      {"rotary, 22 pulses", [](SPtnChkIn* p) { p->Rotary = true, p->Distnc = 10000; }, 0},
      {"no triangle velocity", [](SPtnChkIn* p) { p->VelTri = -1; }, kErrData},
      {"no encoder", [](SPtnChkIn* p) { p->Epls = 0; }, kErrData},
  };
  for (const Case& c : cases) {
    SPtnChkIn in = base;
    // The first row has an empty function, and calling that would throw std::bad_function_call.
    if (c.set) c.set(&in);
    EXPECT_EQ(ChkPtnTestRun(in), c.want) << c.what;
  }
}

// The window as the transfer sees it.
struct FakeXferWin : IGainXferWin {
  std::vector<QString> asked;
  std::map<QString, int> answers;  // by text; Yes otherwise
  std::vector<int> errs;
  // -1 matches no real axis, so the position editor counts as closed unless a test sets the axis
  // used by In(), which is 0.
  int pntEditor = -1;
  // A modeChoice of -1 accepts the preselected mode. modeShown keeps the mode passed to the
  // dialog, before any choice is made.
  int modeAnswer = kIdNo, modeChoice = -1, modeShown = -1, dialogs = 0;
  // -9 is no valid set and also differs from the -1 used for none, so a transfer that never
  // reports its set shows up in a comparison.
  int gainTestRun = -9, geometry = 0, actWritten = 0;
  QString noGainAdjsted;
  // Keeps the order of the calls, so a test can tell that the controls were locked first and
  // released afterwards.
  std::vector<bool> locks;
  int Ask(const QString& t, unsigned) override {
    asked.push_back(t);
    return answers.count(t) ? answers[t] : kIdYes;
  }
  void ShowErr(int code) override { errs.push_back(code); }
  bool PntEditorOpen(int axis) override { return axis == pntEditor; }
  void EnblCtrlWrtPara(bool on) override { locks.push_back(on); }
  void EnblNextBack(bool) override {}
  // Changes the mode only on Yes; on No and Cancel the caller's value stays as it was, and only
  // the returned button tells the two apart.
  int SlctModeMonit(int* mode) override {
    ++dialogs;
    modeShown = *mode;
    if (modeAnswer == kIdYes) *mode = modeChoice >= 0 ? modeChoice : ModeMonitPreselect(*mode);
    return modeAnswer;
  }
  void SetNoGainTestRun(int set) override { gainTestRun = set; }
  void SetNoGainAdjsted(const QString& t) override { noGainAdjsted = t; }
  void ActuatorSetWritten(int, uint32_t, uint32_t, const std::array<int32_t, 4>&) override { ++actWritten; }
  void ReadBufferGeometry() override { ++geometry; }
};

// A stand-in library for the limits.
RavEriZeviFnTbl XferLib() {
  // Value initialisation leaves every entry not assigned below empty, so only these four functions
  // may be called through the table.
  RavEriZeviFnTbl t{};
  // The inverse of position 5n + 5: the tuned position 55 gives number 10, the value expected in
  // item 77 after a transfer to set 1.
  t.CalcNoGainSrvRavEriZevi = [](int32_t gainPos, int32_t* no) -> int32_t {
    *no = (gainPos - 5) / 5;
    return 0;
  };
  t.GetMaxVelRavEriZevi = [](int32_t, double, int32_t, double* v) -> int32_t {
    *v = 800.0;
    return 0;
  };
  t.GetMaxAccRavEriZevi = [](int32_t, double, int32_t, int32_t* a) -> int32_t {
    *a = 98;
    return 0;
  };
  // Makes the result depend on the gain, so the register shows which gain was used: position 35
  // with 800 pulses gives 228, while the tuned position 55 would give 145.
  t.CalcCntErrFromStatnryErr_RavEriZevi = [](int32_t, double, int32_t, int32_t gainPos, int32_t epls,
                                             int32_t* cnt) -> int32_t {
    *cnt = epls * 10 / gainPos;
    return 0;
  };
  return t;
}

// Runs the real transfer against the simulator. Open sets up the controller, copies its registers
// into the image that the transfer reads, and installs a message hook; In supplies an input that
// matches that controller, so each test changes only what it is about.
class GainXferSimTest : public test::SimRecorderRig {
 public:
  void Open(uint32_t fmnt = 0x10001) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAE30;
    c.GainSets = true;
    // The six words are items 14 to 19 of region 6. Model 7 with 2 in the upper half equals In()'s
    // actuator, so a transfer counts as unchanged by default; set 0 is marked and carries the load
    // 3000, the other sets have none.
    c.ActuatorSet[0] = 7 | 2u << 16;
    c.ActuatorSet[1] = 300 | 1u << 16;
    c.ActuatorSet[2] = 3000;
    c.ActuatorSet[3] = c.ActuatorSet[4] = c.ActuatorSet[5] = uint32_t(-1);
    Start(c);
    // Gain sets 1..3 as set 0's servo gain number; the monitoring function.
    for (int item : {77, 83, 89}) Ctl()->SetItemLong(8, item, 0, Ctl()->ItemLong(8, 5));
    Ctl()->SetItemLong(7, 53, 0, fmnt);
    // Has to follow the register writes above, since the image is a copy and would otherwise miss
    // them.
    Image();
    xfer::SXferHooks h;
    h.msgBoxRav = [this](const QString& t, unsigned) {
      boxes.push_back(t);
      return kIdNo;  // no restart
    };
    SetXferHooks(h);
  }
  // The register image as the main window's polling would have it.
  void Image() {
    for (int region : {0, 6, 7, 8, 13}) {
      for (int item = 0; item < 110; ++item) {
        uint16_t a = 0;
        // Items that this axis does not have give an error or address 0 and are skipped.
        if (GetMapItemAddr(0, region, item, 0, &a) == 0 && a != 0)
          SetMapItemLong(0, region, item, 0, int32_t(Ctl()->ItemLong(region, item)));
      }
    }
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed before the fixture goes away.
    SetXferHooks({});
    test::SimRecorderRig::TearDown();
  }
  SGainXferIn In(int set) {
    SGainXferIn in;
    in.Axis = 0;
    in.VariantDrv = 3;
    in.CapTuningMethod = true;
    in.SetChosen = set;
    in.GainPosTuned = 55;
    // The leading 0 is only a placeholder: the transfer derives the servo gain number from
    // GainPosTuned, and item 77 ends up with 10.
    in.Gains = {0, 45, 2500, 1800, 12, 3};
    in.Act = {7, 2, 300, false, false, 5000};
    in.Lead = 10;
    return in;
  }
  std::vector<QString> boxes;
  RavEriZeviFnTbl lib = XferLib();
};

TEST_F(GainXferSimTest, TransferToSet1PutsTheSixteenEntriesIntoTheController) {
  Open();
  FakeXferWin win;
  std::array<int32_t, 5> windowSMotion{};  // the tuning window's saved S-motion values
  CGainXferRun run(lib, tune::RegImageTuneAxis(), win, &windowSMotion);
  const int storesBefore = Ctl()->Stores();
  ASSERT_EQ(run.WrtGainToCntlr(In(1)), 0);
  // The confirmation text carries a printf-style %hd for the set number, which has to be filled in
  // before the texts can match.
  EXPECT_EQ(win.asked, std::vector<QString>{QString(RavConfText(15)).replace("%hd", "1")});
  EXPECT_EQ(win.errs, std::vector<int>{});
  // Set 1's gains, the loads (set 1's word the carrier load), the words, the limits.
  const std::vector<std::pair<int, uint32_t>> want{
      {77, 10}, {78, 45}, {79, 2500}, {80, 1800}, {81, 12}, {82, 3}, {22, 800 * 10 / 35}};  // the loosest gain: set 0's 6 x 5 + 5
  for (const auto& [item, v] : want) EXPECT_EQ(Ctl()->ItemLong(8, item), v) << "item " << item;
  EXPECT_EQ(Ctl()->ItemLong(6, 16), 3000u);
  // Only set 1's load word takes the new 5000; set 0 keeps its 3000 and set 2 stays at -1, because
  // the actuator is the same.
  EXPECT_EQ(Ctl()->ItemLong(6, 17), 5000u);
  EXPECT_EQ(Ctl()->ItemLong(6, 18), uint32_t(-1));
  EXPECT_EQ(Ctl()->ItemLong(6, 15), 300u | 1u << 16 | 1u << 17) << "set 1's bit beside set 0's";
  EXPECT_EQ(Ctl()->ItemLong(6, 14), 7u | 2u << 16);
  // The library's 800.0 mm/s is stored in hundredths, hence 80000.
  EXPECT_EQ(Ctl()->ItemLong(6, 3), 80000u);
  EXPECT_EQ(Ctl()->ItemLong(6, 4), 98u);
  EXPECT_GT(Ctl()->Stores(), storesBefore);
  EXPECT_EQ(boxes, std::vector<QString>{RavConfText(11)}) << "the restart offered";
  // The hook answered No to the restart, so the run remembers that one is still due; CloseQuery
  // looks at this flag later.
  EXPECT_EQ(run.FlgRestartPend, 1);
  EXPECT_EQ(win.gainTestRun, 1);
  EXPECT_EQ(win.noGainAdjsted, "1");
  // The window's saved value follows the transfer. Otherwise closing would see the new 45 as a
  // change made by the tool and offer to undo it.
  EXPECT_EQ(windowSMotion[1], 45);
  EXPECT_EQ(win.actWritten, 1);
  EXPECT_EQ(win.locks, (std::vector<bool>{false, true}));
  EXPECT_EQ(win.dialogs, 0) << "maker mode off: no monitoring dialog";
}

TEST_F(GainXferSimTest, ChangedActuatorClearsLoadsAndSetBits) {
  Open();
  FakeXferWin win;
  CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
  SGainXferIn in = In(2);
  // The controller holds model 7, so this brings up the second question, 40. Agreeing to it gives
  // up set 0's mark and its load of 3000, as the registers below show.
  in.Act.NoModel = 8;
  ASSERT_EQ(run.WrtGainToCntlr(in), 0);
  ASSERT_EQ(win.asked.size(), 2u);
  EXPECT_EQ(win.asked[1], RavConfText(40));
  EXPECT_EQ(Ctl()->ItemLong(6, 15), 300u | 1u << 18);
  EXPECT_EQ(Ctl()->ItemLong(6, 16), uint32_t(-1));
  EXPECT_EQ(Ctl()->ItemLong(6, 18), 5000u);
  EXPECT_EQ(Ctl()->ItemLong(6, 14), 8u | 2u << 16);
}

TEST_F(GainXferSimTest, Edges) {
  Open();
  // Both values are taken once and compared after the three refusing blocks, so a write in any of
  // them is noticed.
  const uint32_t set0Before = Ctl()->ItemLong(8, 5);
  const int storesBefore = Ctl()->Stores();
  // Set 0 asks the home warning; No leaves the controller untouched and shows "-".
  {
    FakeXferWin win;
    win.answers[RavConfText(44)] = kIdNo;
    CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
    // No is a normal outcome and returns 0, unlike Cancel in the next block, which returns -1.
    EXPECT_EQ(run.WrtGainToCntlr(In(0)), 0);
    EXPECT_EQ(win.asked, std::vector<QString>{RavConfText(44)});
    EXPECT_EQ(win.gainTestRun, 0);
    EXPECT_EQ(win.noGainAdjsted, RavCaption(183));
    EXPECT_EQ(run.NoGainSetTransfer, -1);
  }
  // Cancel: -1, nothing written.
  {
    FakeXferWin win;
    win.answers[QString(RavConfText(15)).replace("%hd", "3")] = kIdCancel;
    CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
    EXPECT_EQ(run.WrtGainToCntlr(In(3)), -1);
  }
  // The open position editor with another actuator refuses with 41.
  {
    FakeXferWin win;
    win.pntEditor = 0;
    CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
    SGainXferIn in = In(1);
    // The stroke alone does not count as a changed actuator in IsActuatorSetChanged, yet with the
    // position editor open on this axis it is enough to refuse the transfer.
    in.Act.Stroke = 400;
    EXPECT_EQ(run.WrtGainToCntlr(in), -1);
    EXPECT_EQ(win.asked.back(), RavConfText(41));
  }
  EXPECT_EQ(Ctl()->ItemLong(8, 5), set0Before);
  EXPECT_EQ(Ctl()->Stores(), storesBefore) << "nothing written";
  // The same actuator with the editor open goes on.
  {
    FakeXferWin win;
    win.pntEditor = 0;
    CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
    EXPECT_EQ(run.WrtGainToCntlr(In(1)), 0);
    EXPECT_EQ(win.errs, std::vector<int>{});
  }
  // Offline: nothing.
  {
    FakeXferWin win;
    CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
    SGainXferIn in = In(1);
    // A negative axis means offline: the call succeeds without asking anything.
    in.Axis = -1;
    EXPECT_EQ(run.WrtGainToCntlr(in), 0);
    EXPECT_TRUE(win.asked.empty());
  }
}

// In maker mode the monitoring dialog comes even when the gain transfer itself is declined. Each
// row gives the word before, the answer and the word expected after it; only the lowest hex digit
// may differ.
TEST_F(GainXferSimTest, MonitoringModeInMakerMode) {
  struct Case {
    const char* what;
    uint32_t fmnt;
    int answer;
    int choice;
    int shown;
    uint32_t after;
    int rc;
  } cases[] = {
      {"mode 0 preselects 8CH, Yes writes 2", 0x50000, kIdYes, -1, 0, 0x50002, 0},
      {"mode 3 with 4CH chosen writes 1", 0x50003, kIdYes, 1, 3, 0x50001, 0},
      {"unchanged: nothing written", 0x50002, kIdYes, -1, 2, 0x50002, 0},
      {"No keeps it", 0x50001, kIdNo, -1, 1, 0x50001, 0},
      {"Cancel keeps it and stays", 0x50001, kIdCancel, -1, 1, 0x50001, -1},
  };
  for (const Case& c : cases) {
    // Starts the controller afresh for every row, so no mode written by an earlier row is left
    // over.
    Open(c.fmnt);
    FakeXferWin win;
    win.modeAnswer = c.answer;
    win.modeChoice = c.choice;
    win.answers[QString(RavConfText(15)).replace("%hd", "1")] = kIdNo;  // no gains, only the mode
    CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
    SGainXferIn in = In(1);
    in.MakerMode = true;
    const int stores = Ctl()->Stores();
    EXPECT_EQ(run.WrtGainToCntlr(in), c.rc) << c.what;
    EXPECT_EQ(win.modeShown, int(c.fmnt & 0xF)) << c.what;
    EXPECT_EQ(Ctl()->ItemLong(7, 53), c.after) << c.what;
    // The buffer geometry depends on the mode, so it is read again exactly once after a change and
    // not at all otherwise.
    EXPECT_EQ(win.geometry, c.after != c.fmnt ? 1 : 0) << c.what;
    if (c.after == c.fmnt) {
      EXPECT_EQ(Ctl()->Stores(), stores) << c.what;
    }
  }
}

// Follows CloseQuery through its outcomes: restoring after a Yes, refusing while a write runs or a
// restart is pending, and closing at once when offline.
TEST_F(GainXferSimTest, CloseRestoresWhatTheToolChanged) {
  Open();
  FakeXferWin win;
  CGainXferRun run(lib, tune::RegImageTuneAxis(), win);
  // The S-motion values have to be saved before the registers are changed, as they are what
  // CloseQuery compares with later.
  GetValSMotionAll(0, run.ValSMotionInit.data());
  const int32_t fmntInit = 0x10001;
  // A test run changed FMNT: 7 is offered and only FMNT changes.
  Ctl()->SetItemLong(7, 53, 0, 0x10002);
  Ctl()->SetItemLong(8, 39, 0, 0);
  // Brings the changed FMNT into the image; without it the comparison would still see 0x10001 and
  // ask nothing.
  Image();
  // Item 78 is set 1's S-motion value. It is written back along with FMNT, so it has to come out
  // unchanged.
  const uint32_t ff1 = Ctl()->ItemLong(8, 78);
  EXPECT_TRUE(run.CloseQuery(0, fmntInit, false));
  EXPECT_EQ(win.asked, std::vector<QString>{RavConfText(7)});
  EXPECT_EQ(Ctl()->ItemLong(7, 53), 0x10001u);
  EXPECT_EQ(Ctl()->ItemLong(8, 78), ff1);
  // A write running, or a restart left pending and refused: the window stays.
  EXPECT_FALSE(run.CloseQuery(0, fmntInit, true));
  // Set by hand in place of a declined restart. The hook answers No to question 34, so the window
  // stays; the flag is still 1 for the last call, where axis -1 closes regardless.
  run.FlgRestartPend = 1;
  EXPECT_FALSE(run.CloseQuery(0, fmntInit, false));
  EXPECT_EQ(boxes.back(), RavConfText(34));
  // Offline windows close at once.
  EXPECT_TRUE(run.CloseQuery(-1, fmntInit, false));
}

}  // namespace
}  // namespace tavi
