// The simple two-end screen without widgets: conversions, entries, push,
// limits, cycle times, history, write preparation, load dialog, files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "position/PntFileOps.h"
#include "position/qv/QvFile.h"
#include "position/qv/QvRules.h"
#include "tests/position/PntTestUtil.h"
#include "tests/position/QvTrapezoid.h"

namespace tavi {
namespace {

using test::CQvTrapezoid;

// Builds one known screen state and pins the numbers that the screen's rules, load dialog, file
// functions and table print must produce from it. Most tests start from Online(), which loads the
// history records into the two unit copies in Scr and then derives the limits in Fmt. Edits go to
// Scr, PrepareWrite turns them into a rolled record list, and CommitHistory installs that list in
// Work. Limits are stored, not computed on demand, so a test that changes Ctl, Unit or the library
// status calls UpdateLimits again before reading them. CQvTrapezoid, RecWriter and RecReport
// replace the library, controller and printer.
SQvCtl Ctl() {
  SQvCtl c;
  c.Maxv = 50000, c.Maxa = 100, c.Maxd = 80, c.Mxpp = 70, c.Akid = 0x0103, c.Org = 0, c.Tcpc = 150, c.Tcoa = 10;
  c.Inp = 10, c.Plg0 = 3, c.Plfg = 0, c.Scrv = 25, c.Mini = 100, c.Limm = 10000, c.Liml = 0;
  return c;
}

// Leaves the remaining fields zero. The push bit in CtlWord goes with a nonzero push force, so a
// record made without one is a plain motion.
SPntDat Rec(int32_t pos, int32_t vel, int32_t acc, int32_t dcl, int32_t push = 0) {
  SPntDat r{};
  r.Pos = pos, r.Vel = vel, r.Acc = acc, r.Dcl = dcl, r.Push = push;
  if (push) r.CtlWord = kPntCtlPush;
  return r;
}

// An online screen: backward end 10.00 mm, forward end 90.00 mm, both
// motions set, its history current.
CQvScreen Online(IQvTuning* lib = nullptr) {
  // With lib null the screen is online but has no tuning, so the tests that need cycle times or
  // optimum values pass a library.
  CQvScreen s;
  s.Online = true;
  s.TuningUsable = lib != nullptr;
  s.Ctl = Ctl();
  // Index 0 and 1 are the backward and forward end. Work[256] and Work[257] hold their current
  // history in physical units, and the live records start out equal to them.
  s.Work[256] = s.Work[0] = Rec(1000, 20000, 50, 40);
  s.Work[257] = s.Work[1] = Rec(9000, 30000, 60, 50);
  // The same two motions in percent: 20000 of 50000 is 40, and a deceleration of 50 of 80 is 62.5,
  // rounded up to 63. Change these together with the physical records above, or the two copies
  // disagree from the start.
  s.Work[260] = Rec(1000, 40, 50, 50);
  s.Work[261] = Rec(9000, 60, 60, 63);
  // The order matters: the screen copies are filled from Work first, then the limits are worked
  // out, since position limits depend on the other end's position.
  s.LoadCurrentFromHistory();
  s.UpdateLimits(lib);
  return s;
}

// A physical value becomes a percentage by rounding up, 25001 x 100 / 50000 = 50.002 giving 51,
// while a percentage becomes a value by truncation. Hence a round trip may change the value: 25001
// goes to 51 and comes back as 25500.
TEST(QvRules, ConversionsRoundUpOneWayAndTruncateTheOther) {
  const SQvCtl c = Ctl();
  struct Case { int32_t in; int kind; bool toPct; std::optional<int32_t> out; };
  const Case cases[] = {
      {25001, kQvKindVel, true, 51},       // just above half of MAXV
      {51, kQvKindVel, false, 25500},      // 51 % of MAXV, not the value typed before
      {50, kQvKindAcc, true, 50},
      {1, kQvKindAcc, false, 1},
      {1, kQvKindDcl, false, 1},           // 0.8 truncates to 0: 1 is used
      {0, kQvKindVel, false, 1},           // never 0 for speed
      {20, kQvKindPush, false, 52},        // 20 / 70 x 150 + 10
      {52, kQvKindPush, true, 20},
      {0, kQvKindPush, false, 10},         // TCOA alone
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.toPct ? QvValToPct(c, k.in, k.kind) : QvPctToVal(c, k.in, k.kind), k.out) << k.in << " " << k.kind;
  // A zero maximum must give no value at all rather than a division by zero; callers have to
  // handle the empty optional.
  SQvCtl zero;  // a file may hold every divisor as 0
  // Counts through the kinds as integers, so it relies on the values from kQvKindAcc to
  // kQvKindPush being consecutive.
  for (int kind = kQvKindAcc; kind <= kQvKindPush; ++kind) {
    EXPECT_EQ(QvValToPct(zero, 100, kind), std::nullopt);
    EXPECT_EQ(QvPctToVal(zero, 50, kind), std::nullopt);
  }
}

// The unit in force decides which copy receives the typed number exactly; the other copy is
// converted from it. Typing 250.01 mm/s keeps 25001 and derives 51, but typing 51 % afterwards
// replaces 25001 with 25500.
TEST(QvRules, EachEntryWritesItsOwnCopyAndDerivesTheOther) {
  CQvScreen s = Online();
  s.Unit = kQvPhys;
  ASSERT_EQ(s.StoreEntry(kQvTagVel, 1, "250.01"), 0);
  EXPECT_EQ(s.Scr[kQvPhys][1].Vel, 25001);
  EXPECT_EQ(s.Scr[kQvPct][1].Vel, 51);
  s.Unit = kQvPct;
  ASSERT_EQ(s.StoreEntry(kQvTagVel, 1, "51"), 0);
  EXPECT_EQ(s.Scr[kQvPhys][1].Vel, 25500);
  s.Unit = kQvPhys;
  ASSERT_EQ(s.StoreEntry(kQvTagVel, 1, "0.001"), 0);  // rounds to 0: the speed stays
  EXPECT_EQ(s.Scr[kQvPhys][1].Vel, 25500);
  EXPECT_TRUE(s.Modified && s.Untransferred);
  // Empty text returns -1, which differs from the positive message codes, so the caller can tell
  // "nothing to store" from an entry to complain about.
  EXPECT_EQ(s.StoreEntry(kQvTagAcc, 0, ""), -1);  // nothing to store, no message
}

// Code 260 means below the range, 261 above it and 290 not a number. Position ranges hang on the
// other end as well as on the stroke: with the ends at 10.00 and 90.00, the backward end may lie
// in 0.30 to 90.00 and the forward end in 10.00 to 99.70.
TEST(QvRules, EntryChecksRangesAndRewritesTheText) {
  CQvScreen s = Online();
  s.Unit = kQvPhys;
  struct Case { int tag, field; const char* text; int rc; const char* shown; };
  const Case cases[] = {
      {kQvTagVel, 1, "1.5", 0, "1.50"},
      {kQvTagVel, 1, "500.01", 261, ""},  // above MAXV
      {kQvTagVel, 1, "0", 260, ""},
      {kQvTagVel, 1, "x", 290, ""},
      {kQvTagAcc, 1, "1.00", 0, "1.00"},
      {kQvTagAcc, 1, "1.01", 261, ""},
      {kQvTagPos, kQvPosBackward, "0.29", 260, ""},   // LIML + 0.30
      {kQvTagPos, kQvPosBackward, "90.01", 261, ""},  // beyond the forward end
      {kQvTagPos, kQvPosForward, "99.70", 0, "99.70"},
      {kQvTagPos, kQvPosForward, "99.71", 261, ""},
      {kQvTagPos, kQvPosForward, "9.99", 260, ""},
  };
  for (const Case& k : cases) {
    int32_t v = 0;
    QString shown;
    bool empty = false;
    EXPECT_EQ(s.ChkEntry(k.tag, k.field, k.text, &v, &shown, &empty), k.rc) << k.text;
    // The rewritten text is compared only for accepted entries, so the empty strings in the
    // refused cases are placeholders, not expected output.
    if (k.rc == 0) {
      EXPECT_EQ(shown, k.shown);
    }
  }
}

// Scrv of 25 stretches the divisor to 100 + 25. Acceleration drops from 100 to 80 and deceleration
// from 80 to 80 x 100 / 125 = 64, and both are 80 % of their maxima. Push limits do not depend on
// it: 70 % gives 70 / 70 x 150 + 10 = 160.
TEST(QvRules, AccelerationLimitFollowsTheSMotion) {
  CQvScreen s = Online();
  EXPECT_EQ(s.Fmt[3].max, 100);
  s.Ctl.SMotion = true;  // 100 x 100 / 125
  // Setting SMotion alone leaves the old limits in Fmt.
  s.UpdateLimits(nullptr);
  EXPECT_EQ(s.Fmt[3].max, 80);
  EXPECT_EQ(s.Fmt[2].max, 80);
  EXPECT_EQ(s.Fmt[7].max, 64);
  EXPECT_EQ(s.Fmt[6].max, 80);
  EXPECT_EQ(s.Fmt[9].max, 160);  // 70 %
  EXPECT_EQ(s.Fmt[9].min, 52);   // 20 %
}

// With push on, the motion's end becomes the stroke end and the stored position becomes the push
// start, which must stay at least MINI away from it. Here 9970 - 100 = 9870, so the start moves
// back from 99.70 to 98.70.
TEST(QvRules, PushMovesTheEndInsideTheStroke) {
  CQvScreen s = Online();
  // Positions are held in both unit copies, so a test that sets one directly has to set both to
  // keep them equal.
  s.Scr[0][1].Pos = s.Scr[1][1].Pos = 9970;
  ASSERT_TRUE(s.SetPush(1, true));
  EXPECT_EQ(s.PosText(kQvPosForward), "99.70");  // LIMM - 0.30
  EXPECT_EQ(s.PosText(kQvPosPush), "98.70");      // moved inside MINI
  int32_t lo = 0, hi = 0;
  ASSERT_TRUE(s.PosRange(kQvPosPush, &lo, &hi));
  EXPECT_EQ(lo, 1000);
  EXPECT_EQ(hi, 9970 - 100);  // LIMM - 0.30 - MINI
  EXPECT_EQ(s.Scr[kQvPct][1].Push, 20);  // raised to the minimum,
  EXPECT_EQ(s.Scr[kQvPhys][1].Push, 52); // both copies
  // Only one side can push at a time. Pushing backward mirrors the range: the lower bound is now
  // the minus stroke end plus MINI, 30 + 100 = 130.
  ASSERT_TRUE(s.SetPush(0, true));       // the other side's box goes off
  EXPECT_FALSE(s.Ticked[1]);
  ASSERT_TRUE(s.PosRange(kQvPosPush, &lo, &hi));
  EXPECT_EQ(lo, 30 + 100);

  // The push start would have to be at least 9900, the backward end, and at most 9870, so no
  // position fits. SetPush then refuses and leaves both the tick and the position as they were.
  CQvScreen t = Online();
  t.Scr[0][0].Pos = t.Scr[1][0].Pos = 9900;  // within MINI of the other stroke end
  t.Scr[0][1].Pos = t.Scr[1][1].Pos = 9950;
  EXPECT_FALSE(t.SetPush(1, true));
  EXPECT_FALSE(t.Ticked[1]);
  EXPECT_EQ(t.Scr[kQvPhys][1].Pos, 9950);
}

// Without a controller the stroke is not applied, so the forward end is bounded only by the fixed
// 0 to 999999, in hundredths. 9999.99 is exactly the top and 10000 is one step over.
TEST(QvRules, OfflineScreenKeepsStaticPositionLimits) {
  CQvScreen s;
  s.Ctl = Ctl();
  s.UpdateLimits(nullptr);
  EXPECT_EQ(s.Fmt[1].min, 0);
  EXPECT_EQ(s.Fmt[1].max, 999999);
  int32_t v = 0;
  QString shown;
  bool empty = false;
  EXPECT_EQ(s.ChkEntry(kQvTagPos, kQvPosForward, "9999.99", &v, &shown, &empty), 0);
  EXPECT_EQ(s.ChkEntry(kQvTagPos, kQvPosForward, "10000", &v, &shown, &empty), 261);
  const auto h = s.HistoryTexts(nullptr);
  for (const auto& row : h) EXPECT_EQ(row[3], "-");
}

TEST(QvRules, OptimumValuesAndRecommendedRange) {
  CQvTrapezoid lib;
  CQvScreen s = Online(&lib);
  // The library's optimum of 25001 is 50.002 %. Rounding up as QvValToPct does would give 51 % and
  // exceed the optimum, so it is cut to 50 %, which is 25000.
  EXPECT_EQ(s.OptVel[1], 25000);  // percent: lowered to a whole 50 %
  EXPECT_EQ(s.OptAcc[1], 60);
  s.Unit = kQvPhys;
  // The stored optimum depends on the unit, so it has to be refreshed after a unit change.
  s.UpdateLimits(&lib);
  EXPECT_EQ(s.OptVel[1], 25001);
  EXPECT_TRUE(s.AboveRecommended(kQvTagVel, 1, "250.02", std::nullopt));
  EXPECT_FALSE(s.AboveRecommended(kQvTagVel, 1, "250.01", std::nullopt));
  // The last argument is an optional minimum speed: 10.00 is 1000, under 1500, so a speed that is
  // too low is reported by the same function.
  EXPECT_TRUE(s.AboveRecommended(kQvTagVel, 1, "10.00", 1500));  // below MINV
  EXPECT_TRUE(s.AboveRecommended(kQvTagDcl, 1, "0.61", std::nullopt));
  // A failing library leaves -1 as the optimum, and no entry is then held to be outside the
  // recommendation.
  lib.Status = 1;
  s.UpdateLimits(&lib);
  EXPECT_EQ(s.OptVel[0], -1);
  EXPECT_FALSE(s.AboveRecommended(kQvTagAcc, 0, "0.99", std::nullopt));
}

TEST(QvRules, CycleTimesArePlausibleAndBounded) {
  CQvTrapezoid lib;
  CQvScreen s = Online(&lib);
  const auto d = s.CalcDistance();
  EXPECT_EQ(d[0], 8000);
  EXPECT_EQ(d[1], 8000);
  SQvCycle c;
  // 80 mm at 300 mm/s, 0.6 G up, 0.5 G down: 80/300 s plus half the ramps.
  ASSERT_EQ(s.CalcCycleTime(&lib, s.Scr[kQvPhys][1], d[1], &c), 0);
  // Comes to 266.7 + 25.5 + 30.6, about 322.8 ms. Each ramp costs half its duration on top of the
  // cruise time, because its mean speed is half the top speed.
  const double expect = 1000.0 * (80.0 / 300 + 300 / (2 * 0.6 * 9806.65) + 300 / (2 * 0.5 * 9806.65));
  EXPECT_NEAR(c.TimeMs, expect, 2.0);
  EXPECT_EQ(c.Step, 1);

  // The move lasts about 8000 s, so the sampling step has to grow beyond 1 for the curve to fit in
  // kQvMaxSamples.
  SPntDat slow = Rec(0, 1, 1, 1);  // 0.01 mm/s over 80 mm: far beyond 30,000 samples
  ASSERT_EQ(s.CalcCycleTime(&lib, slow, 8000, &c), 0);
  EXPECT_LE(c.Count, kQvMaxSamples);
  EXPECT_GT(c.Step, 1);
  // The count returned by the library is capped as well, otherwise a reader of the buffer would
  // run past its end.
  lib.ExtraRecords = 500;  // the library claims more than the buffer holds
  ASSERT_EQ(s.CalcCycleTime(&lib, slow, 8000, &c), 0);
  EXPECT_EQ(c.Count, kQvMaxSamples);

  // A pushing outward motion: the return starts at the stroke end.
  s.SetPush(1, true);
  EXPECT_EQ(s.CalcDistance()[0], 9970 - 1000);
  lib.Status = 3;
  EXPECT_EQ(s.CalcCycleTime(&lib, s.Scr[kQvPhys][0], 100, &c), -1);
}

// Rows run outward current, outward previous, return current, return previous. A dash marks a
// record that was not set, here Work[258], while "NA" marks a set motion whose cycle time the
// library failed to compute.
TEST(QvRules, HistoryRowsShowCurrentAndPrevious) {
  CQvTrapezoid lib;
  CQvScreen s = Online(&lib);
  s.Unit = kQvPhys;
  s.Work[259] = Rec(9000, 10000, 30, 30);  // previous outward
  auto h = s.HistoryTexts(&lib);
  EXPECT_EQ(h[0][1], "300.00");  // outward current speed
  EXPECT_EQ(h[1][1], "100.00");  // outward previous speed
  EXPECT_EQ(h[3][0], "-");       // return previous: unset
  EXPECT_EQ(h[3][3], "-");
  EXPECT_FALSE(h[0][3].isEmpty());
  EXPECT_NE(h[0][3], "NA");
  lib.Status = 2;
  h = s.HistoryTexts(&lib);
  EXPECT_EQ(h[0][3], "NA");
}

// PrepareWrite works on a copy and leaves Work alone, so a write that does not go through needs no
// undo; the caller commits after success. Speed 400.00 is 40000, or 80 %, so the percent records
// roll in step: 261 takes 80 and 263 the former 60.
TEST(QvRules, WriteRollsTheHistoryOnlyWhenCommitted) {
  CQvScreen s = Online();
  s.Unit = kQvPhys;
  ASSERT_EQ(s.StoreEntry(kQvTagVel, 1, "400"), 0);
  const std::vector<SPntDat> before = s.Work;
  std::vector<SPntDat> rolled;
  ASSERT_EQ(s.PrepareWrite(0, 10000, 10, &rolled), 0);
  EXPECT_EQ(s.Work[257].Vel, before[257].Vel);  // declined or refused: nothing rolled
  EXPECT_EQ(rolled[257].Vel, 40000);           // new values current,
  EXPECT_EQ(rolled[259].Vel, 30000);           // old ones previous
  EXPECT_EQ(rolled[261].Vel, 80);
  EXPECT_EQ(rolled[263].Vel, 60);
  EXPECT_EQ(rolled[1].Band, 10);                 // INP without a push
  s.CommitHistory(rolled);
  EXPECT_EQ(s.Work[1].Vel, 40000);

  // Forward end before the backward end.
  CQvScreen t = Online();
  t.Scr[1][0].Pos = t.Scr[0][0].Pos = 9500;
  EXPECT_EQ(t.PrepareWrite(0, 10000, 10, &rolled), 290);
}

// Without a push the band is the in-position width. With one it is the signed distance from push
// start to stroke end: 970 forward and -970 backward, with kPntCtlPushDir set only for forward.
// The current history records must carry the same band and control word as the live ones.
TEST(QvRules, WriteSetsPushBands) {
  CQvScreen s = Online();
  ASSERT_TRUE(s.SetPush(1, true));
  std::vector<SPntDat> r;
  ASSERT_EQ(s.PrepareWrite(0, 10000, 10, &r), 0);
  EXPECT_EQ(r[1].Band, 9970 - 9000);
  EXPECT_TRUE(r[1].CtlWord & kPntCtlPushDir);
  EXPECT_EQ(r[257].Band, r[1].Band);
  EXPECT_EQ(r[261].CtlWord, r[1].CtlWord);
  EXPECT_EQ(r[0].Push, 0);

  CQvScreen b = Online();
  ASSERT_TRUE(b.SetPush(0, true));
  ASSERT_EQ(b.PrepareWrite(0, 10000, 10, &r), 0);
  EXPECT_EQ(r[0].Band, 30 - 1000);  // toward the minus end
  EXPECT_FALSE(r[0].CtlWord & kPntCtlPushDir);
  // The band would be 30 - 30 = 0, leaving no distance to push over, so the write is refused.
  b.Scr[0][0].Pos = b.Scr[1][0].Pos = 30;  // push start on the stroke end
  EXPECT_EQ(b.PrepareWrite(0, 10000, 10, &r), 290);
}

TEST(QvRules, PictureChoice) {
  SQvCtl c = Ctl();  // rod, AKID bit 8 set, ORG bit 0 clear
  SQvPicture p = QvPicture(c, true, false);
  EXPECT_TRUE(p.Rod);
  EXPECT_EQ(p.Variant, 1);
  EXPECT_FALSE(p.Mirrored);
  // Org, Akid and both flags change together here, so the second half pins the result of the
  // combination and not the effect of one input.
  c.Org = 1;
  c.Akid = 0x0101;
  p = QvPicture(c, false, true);
  EXPECT_FALSE(p.Rod);
  EXPECT_EQ(p.Variant, 2);
  EXPECT_TRUE(p.Mirrored);
  EXPECT_TRUE(p.ForwardButtonFirst);
  EXPECT_EQ(p.BackwardX, 377);
}

// The speed arrives in thousandths and leaves in hundredths or whole percent: 123450 becomes
// 12345. Values over the maximum are capped, and percentages are cut down, so 50.002 gives 50 and
// not 51.
TEST(QvLoad, OptimumValuesNeverExceedTheMaxima) {
  struct Case { int32_t vel, acc; int unit; int32_t outVel, outAcc; };
  const Case cases[] = {
      {250010, 60, kQvPct, 50, 60},   // 250.01 mm/s: lowered to the whole 50 %
      {600000, 150, kQvPct, 100, 100},
      {600000, 150, kQvPhys, 50000, 100},
      {123450, 33, kQvPhys, 12345, 33},
  };
  for (const Case& k : cases) {
    const SQvLoadOpt o = QvLoadOptimum(k.vel, k.acc, 50000, 100, k.unit);
    EXPECT_LE(*o.Vel, k.unit == kQvPct ? 100 : 50000);
    EXPECT_LE(*o.Acc, 100);
    EXPECT_EQ(*o.Vel, k.outVel) << k.vel;
    EXPECT_EQ(*o.Acc, k.outAcc) << k.acc;
  }
  // With zero maxima there is no value, so the result must be tested before it is dereferenced;
  // the loop above may skip that because its maxima are nonzero.
  EXPECT_FALSE(QvLoadOptimum(1000, 10, 0, 0, kQvPct).Vel.has_value());
}

// Loads are integers in thousandths of the typed figure, so "2.000" is 2000. The vertical limit of
// 2000 cuts the second load and leaves the first untouched; typed loads are refused instead of
// cut.
TEST(QvLoad, LoadsAreCutAndChecked) {
  CQvTrapezoid lib;
  SQvLoads l;
  l.Load[0] = 1500, l.Load[1] = 5000;
  l.Vertical = true;
  QvCutLoads(&l, lib.MaxLoad(l.Vertical));
  EXPECT_EQ(l.Load[0], 1500);
  EXPECT_EQ(l.Load[1], 2000);
  int32_t g = 0;
  EXPECT_EQ(QvChkLoad("2.000", 2000, &g), 0);
  EXPECT_EQ(g, 2000);
  EXPECT_EQ(QvChkLoad("2.001", 2000, &g), 261);
  EXPECT_EQ(QvChkLoad("-0.001", 2000, &g), 260);
  EXPECT_EQ(QvChkLoad("kg", 2000, &g), 290);
}

// Records the order of the writes; each ends at once with its code.
class RecWriter : public IQvLoadWriter {
 public:
  // The codes handed to done; the functions themselves return 0 either way, so these fields
  // simulate a write that started and then failed.
  int settingRc = 0, clearRc = 0;
  bool pendingBit = true;
  // One counter numbers both kinds of write, so settingAt and clearAt can be compared. Zero means
  // that write was not made.
  int order = 0, settingAt = 0, clearAt = 0;
  int WriteSetting(const SQvLoads&, std::function<void(int)> done) override {
    // The number is taken before done runs, because done may start the next write from inside this
    // call.
    settingAt = ++order;
    done(settingRc);
    return 0;
  }
  int ClearLoadsPending(std::function<void(int)> done) override {
    clearAt = ++order;
    // The bit survives a failed clear.
    if (clearRc == 0) pendingBit = false;
    done(clearRc);
    return 0;
  }
};

// Result 0 keeps the dialog open, 1 accepts and 2 acts as Cancel. The old loads are replaced once
// the setting has been accepted, even if clearing the bit then fails; clearing first could lose
// the pending mark while the controller still held the old loads.
TEST(QvLoad, OkWritesTheSettingBeforeClearingThePendingBit) {
  SQvLoads old, work;
  old.Load[0] = 100;
  work.Load[0] = 900;
  RecWriter w;
  int result = -1, err = -1;
  // Captures the locals by reference, which works because RecWriter calls back before QvLoadOk
  // returns.
  auto end = [&](int r, int e) { result = r, err = e; };
  QvLoadOk(false, work, &old, w, end);  // offline: as Cancel
  EXPECT_EQ(result, 2);
  EXPECT_EQ(w.order, 0);
  w.settingRc = -1;
  QvLoadOk(true, work, &old, w, end);  // the setting refused: stays open
  EXPECT_EQ(result, 0);
  EXPECT_EQ(err, 1957);
  EXPECT_TRUE(w.pendingBit);
  EXPECT_EQ(w.clearAt, 0);
  EXPECT_EQ(old.Load[0], 100);
  w.settingRc = 0;
  QvLoadOk(true, work, &old, w, end);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(err, 0);
  EXPECT_LT(w.settingAt, w.clearAt);
  EXPECT_FALSE(w.pendingBit);
  EXPECT_EQ(old.Load[0], 900);
  // The bit could not be cleared: the loads are the controller's all the
  // same, and the failure is told.
  SQvLoads old2;
  w.pendingBit = true;
  w.clearRc = -1;
  QvLoadOk(true, work, &old2, w, end);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(err, 1957);
  EXPECT_TRUE(w.pendingBit);
  EXPECT_EQ(old2.Load[0], 900);
}

// ---- files ---------------------------------------------------------------------------------------

const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));
using test::ReadAll;

// Compares saved bytes with a stored file, then reads the file back and saves it again. The second
// save must match byte for byte, which needs the fixed time kWhen and shows that reading loses
// nothing that is written.
TEST(QvFile, GoldenFilesAndRoundTrip) {
  QTemporaryDir dir;
  struct Case { const char* golden; bool push; };
  for (const Case& k : {Case{"qv_nopush.ptx52", false}, Case{"qv_push.ptx52", true}}) {
    CQvScreen s = Online();
    s.Work[258] = s.Work[256], s.Work[262] = s.Work[260];
    if (k.push) {
      ASSERT_TRUE(s.SetPush(1, true));
      std::vector<SPntDat> r;
      ASSERT_EQ(s.PrepareWrite(0, 10000, 10, &r), 0);
      s.CommitHistory(r);
    }
    const QString a = dir.filePath(QString::fromLatin1(k.golden));
    ASSERT_EQ(SaveQvFile(s, a, 2, 0x00AE5000, kWhen), 0);
    const QByteArray bytes = ReadAll(a);
    const QString golden = test::PntFixture(k.golden);
    // With the variable set, the stored file is overwritten first, so the comparison below passes
    // whatever was saved. Inspect the new files before keeping them.
    if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
      test::WriteAll(golden, bytes);
    }
    EXPECT_EQ(bytes, ReadAll(golden)) << k.golden;
    // Lines with a semicolon are not records, so subtracting the semicolons from the line ends
    // leaves the record count. This holds as long as such lines carry exactly one each.
    EXPECT_EQ(bytes.count("\r\n") - bytes.count(";"), 10);  // records 0, 1, 256..263

    CQvScreen back;
    ASSERT_EQ(ReadQvFile(back, a), 0);
    EXPECT_FALSE(back.Modified || back.Untransferred);
    EXPECT_EQ(back.Ticked[1], k.push);
    EXPECT_EQ(back.Ctl.FileKeys(), s.Ctl.FileKeys());
    const QString b = dir.filePath(QStringLiteral("again.ptx52"));
    ASSERT_EQ(SaveQvFile(back, b, 2, 0x00AE5000, kWhen), 0);
    EXPECT_EQ(ReadAll(b), bytes);
  }
}

// Saving an edited screen rolls the history as a controller write does: 12345 becomes current in
// Work[256] and 20000 moves to Work[258]. A save that fails must neither create a file nor roll
// anything, or a retry would push the same edit in twice.
TEST(QvFile, SavedEditsOfAFileBecomeTheCurrentHistory) {
  QTemporaryDir dir;
  CQvScreen s = Online();
  const QString a = dir.filePath(QStringLiteral("a.ptx52"));
  ASSERT_EQ(SaveQvFile(s, a, -1, 0, kWhen), 0);
  CQvScreen f;
  ASSERT_EQ(ReadQvFile(f, a), 0);
  f.Unit = kQvPhys;
  ASSERT_EQ(f.StoreEntry(kQvTagVel, 0, "123.45"), 0);
  EXPECT_EQ(SaveQvFile(f, dir.filePath(QStringLiteral("a.txt")), -1, 0, kWhen), 1206);  // no model: nothing
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.txt"))));
  EXPECT_EQ(f.Work[256].Vel, 20000);
  ASSERT_EQ(SaveQvFile(f, a, -1, 0, kWhen), 0);
  EXPECT_EQ(f.Work[256].Vel, 12345);
  EXPECT_EQ(f.Work[258].Vel, 20000);
}

// Physical entries need no maximum to be stored, but their percentage cannot be derived, so the
// percent view shows a dash and a percent entry is refused.
TEST(QvFile, ZeroMaximaOpenWithoutFault) {
  QTemporaryDir dir;
  CQvScreen s = Online();
  s.Ctl.Maxv = s.Ctl.Maxa = s.Ctl.Maxd = s.Ctl.Mxpp = s.Ctl.Tcpc = 0;
  const QString a = dir.filePath(QStringLiteral("z.ptx52"));
  ASSERT_EQ(SaveQvFile(s, a, -1, 0, kWhen), 0);
  CQvScreen f;
  ASSERT_EQ(ReadQvFile(f, a), 0);
  f.Unit = kQvPhys;
  ASSERT_EQ(f.StoreEntry(kQvTagVel, 1, "100"), 0);
  EXPECT_EQ(f.SideTexts(1)[1], "100.00");
  f.Unit = kQvPct;
  EXPECT_EQ(f.SideTexts(1)[1], "-");
  EXPECT_EQ(f.StoreEntry(kQvTagVel, 1, "50"), 290);  // no maximum to take 50 % of
  EXPECT_EQ(ReadQvFile(f, dir.filePath(QStringLiteral("z.unknown"))), 269);
}

// Records what a print hands the report printer.
class RecReport : public IPntReport {
 public:
  bool ok = true;
  // The starting values are ones no case expects from a completed print, so a count still at -1
  // shows that no data was handed over.
  int count = -1, model = -1, axis = -2, decimals = -1, printed = 0;
  int32_t firstVel = 0;
  bool SettingsDialog() override { return ok; }
  void SetFontSize(int) override {}
  void SetPositionDataDec(int a, int m, int n, const SPntDat* recs, const QString&, int dec) override {
    // Reads the first record without looking at n, so it expects at least one.
    axis = a, model = m, count = n, decimals = dec, firstVel = recs[0].Vel;
  }
  void PrintPositionTable() override { ADD_FAILURE() << "the screen prints the extended table"; }
  void PrintPositionTableExt() override { ++printed; }
};

// The count ends at the last record in Work with a nonzero speed: 20000 and 0 give 1. When both
// are zero, or the settings are cancelled, the result is -1 and the printer receives no records.
TEST(QvFile, PrintTakesTheRecordsUpToTheLastWithASpeed) {
  struct Case { bool ok; int32_t vel0, vel1; int rc, count; };
  const Case cases[] = {
      {true, 20000, 30000, 0, 2},
      {true, 20000, 0, 0, 1},
      {true, 0, 0, -1, -1},      // nothing with a speed: nothing printed
      {false, 20000, 30000, -1, -1},  // the settings dialog cancelled
  };
  for (const Case& k : cases) {
    CQvScreen s = Online();
    s.Work[0].Vel = k.vel0, s.Work[1].Vel = k.vel1;
    // The edit is on side 1 while firstVel comes from record 0, so it would show up in the count:
    // in the second case Work[1].Vel is 0, and counting from Scr would give 2 instead of 1.
    s.Scr[kQvPhys][1].Vel = 12345;  // an unsent edit is not printed
    RecReport r;
    r.ok = k.ok;
    EXPECT_EQ(PrintQvTable(s, r, 3, 53, "t"), k.rc);
    EXPECT_EQ(r.count, k.count);
    EXPECT_EQ(r.printed, k.rc == 0 ? 1 : 0);
    if (k.rc == 0) {
      EXPECT_EQ(r.axis, 3);
      EXPECT_EQ(r.model, 53);
      EXPECT_EQ(r.decimals, 2);
      EXPECT_EQ(r.firstVel, k.vel0);
    }
  }
}

}  // namespace
}  // namespace tavi
