// The actuator attribute data and the mechanics from it, through the built
// library over the sample database beside it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <string>

#include "tests/tuning/RavFixture.h"
#include "tests/tuning/RavPlant.h"

namespace tavi {
namespace {

// Model and lead numbers count from 0, so SL42-M at index 1 is the second of four models. The
// fixed counts tie this test to the sample database: adding a row there means changing them here,
// along with the out-of-range numbers 4 and 6 used in the bad-argument test.
TEST(RavActuators, SampleDatabaseLoadsWithNamesAndLimits) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  EXPECT_EQ(rav->GetQntAtrDatActuatorRavEriZevi(), 4);
  EXPECT_EQ(rav->GetQntAtrDatLeadRavEriZevi(), 6);
  // The library states the buffer size, counted in char16_t, so the name call cannot run short
  // here.
  std::vector<char16_t> buf(size_t(rav->GetSizBuffStrTypeActuatorRavEriZevi()));
  ASSERT_EQ(rav->GetStrTypeActuatorRavEriZevi(1, buf.data(), int32_t(buf.size())), 0);
  EXPECT_EQ(std::u16string(buf.data()), u"SL42-M");
  // The next test loops over this same list and would pass without checking a thing if it were
  // empty, so its length is pinned here.
  EXPECT_EQ(Axes(*rav).size(), 10u);
}

// For each model and lead pair, four rising loads are turned into an equivalent inertia and back,
// and each result is compared with that of the load before it. The comparisons are strict, so the
// loads must differ: with a maximum below 4 the integer division maxH / 4 would give 0 a second
// time.
TEST(RavActuators, InertiaRoundTripAndLoadTrends) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  for (const Axis& a : Axes(*rav)) {
    SCOPED_TRACE(testing::Message() << "model " << a.model << " lead " << a.lead);
    int32_t maxH = -1, maxV = -1;
    ASSERT_EQ(rav->GetMaxMassCrrierRavEriZevi(a.model, a.lead, a.strokeMax, 0, &maxH), 0);
    ASSERT_EQ(rav->GetMaxMassCrrierRavEriZevi(a.model, a.lead, a.strokeMax, 1, &maxV), 0);
    ASSERT_GT(maxH, 0);
    if (a.type == 0) {
      EXPECT_LT(maxV, maxH);  // vertical mounting carries less
    }
    // Starting values that the first load passes: a gain above -1 and an acceleration below
    // INT32_MAX. They are set afresh for each axis, as gains of different axes are not comparable.
    double lastGain = -1;
    int32_t lastAcc = INT32_MAX;
    for (int32_t load : {0, maxH / 4, maxH / 2, maxH}) {
      double j = 0, back = 0;
      ASSERT_EQ(rav->CalcInrtiaEquivalntRavEriZevi(a.model, a.lead, load, a.strokeMax, &j), 0);
      ASSERT_EQ(rav->CalcLoadCrrierFromInrtiaEquivalntRavEriZevi(a.model, a.lead, j, a.strokeMax, &back), 0);
      // The tolerance is relative, with a floor for the empty carrier: a load of 20000 may be off
      // by 2e-5, a load of 0 by 1e-9 instead of by nothing.
      EXPECT_NEAR(back, load, 1e-9 * std::max(1, load));
      // A heavier load: a larger velocity-loop gain, a lower top acceleration.
      double gain = 0;
      // The -1 in the gain method's place is accepted; the bad-argument test passes 7 in the same
      // place and is refused.
      ASSERT_EQ(rav->CalcGainPrprtnlLoopVelRavEriZevi(a.model, a.lead, load, 0.0, a.strokeMax, -1, &gain), 0);
      EXPECT_GT(gain, lastGain);
      lastGain = gain;
      int32_t acc = 0;
      ASSERT_EQ(rav->GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(a.model, a.lead, a.strokeMax, load, 0.0, 0.0, 0, 0,
                                                                0, 0, 1000, 0, &acc),
                0);
      EXPECT_LT(acc, lastAcc);
      lastAcc = acc;
    }
    double vMax = 0;
    ASSERT_EQ(rav->GetMaxVelRavEriZevi(a.model, a.lead, a.strokeMax, &vMax), 0);
    double vShort = 0;
    ASSERT_EQ(rav->GetMaxVelRavEriZevi(a.model, a.lead, a.strokeMin, &vShort), 0);
    // Equality is allowed below because an axis may have the same limit at its shortest and its
    // longest stroke.
    EXPECT_GT(vMax, 0);
    EXPECT_GE(vShort, vMax);  // a longer screw whirls sooner
  }
}

// The calls run while the table is being initialised, in the order of its rows, and the loop
// afterwards only compares the stored statuses. They share d and i as outputs, so one look at the
// two marks at the end covers every row, though it does not tell which call wrote.
TEST(RavActuators, BadArgumentsGiveAStatusAndWriteNothing) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // Both marks are values the refused calls would hardly produce, and -7.5 is exact in binary, so
  // the plain equality check at the end is sound.
  constexpr double kMark = -7.5;
  double d = kMark;
  int32_t i = -77;
  struct {
    const char* what;
    int32_t status, want;
  } const cases[] = {
      {"model -1", rav->GetMaxStrokeRavEriZevi(-1, &i), kRavStsBadIndex},
      {"model 4", rav->GetTypeMotionRavEriZevi(4, &i), kRavStsBadIndex},
      {"stroke null", rav->GetMinStrokeRavEriZevi(0, nullptr), kRavStsNullPointer},
      {"lead no 6", rav->GetLeadFromNoAtrDatLeadRavEriZevi(6, &d), kRavStsBadIndex},
      {"lead of a gear", rav->GetLeadFromNoAtrDatLeadRavEriZevi(4, &d), kRavStsBadValue},
      {"ratio of a lead", rav->GetRatioGearFromNoAtrDatLeadRavEriZevi(0, &d), kRavStsBadValue},
      {"lead not offered", rav->CalcInrtiaEquivalntRavEriZevi(0, 20.0, 0, 100, &d), kRavStsBadValue},
      {"stroke beyond", rav->CalcInrtiaEquivalntRavEriZevi(0, 5.0, 0, 301, &d), kRavStsBadValue},
      {"negative load", rav->CalcInrtiaEquivalntRavEriZevi(0, 5.0, -1, 100, &d), kRavStsBadValue},
      {"inertia null", rav->CalcInrtiaEquivalntRavEriZevi(0, 5.0, 0, 100, nullptr), kRavStsNullPointer},
      {"inertia 0", rav->CalcLoadCrrierFromInrtiaEquivalntRavEriZevi(0, 5.0, 0.0, 100, &d), kRavStsBadValue},
      {"attitude 2", rav->GetMaxMassCrrierRavEriZevi(0, 5.0, 100, 2, &i), kRavStsBadValue},
      {"max load null", rav->GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi(0, 5.0, 0, nullptr),
       kRavStsNullPointer},
      {"friction model", rav->GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(9, 5.0, &d), kRavStsBadIndex},
      {"gain method 7", rav->CalcGainPrprtnlLoopVelRavEriZevi(0, 5.0, 0, 0.0, 100, 7, &d), kRavStsBadValue},
      {"acc ratio 101",
       rav->GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(0, 5.0, 100, 0, 0.0, 0.0, 0, 0, 101, 0, 1000, 1, &i),
       kRavStsBadValue},
      {"vel null", rav->GetMaxVelRavEriZevi(0, 5.0, 100, nullptr), kRavStsNullPointer},
      {"ratio records short",
       rav->CalcRatioCrrntRatedTaktTimeCalc(1, 10.0, 400, 300000, 400000, 30, 30, 0, 100, 1.0, 0, 30, 0, 0, 0, 5e-5,
                                            0, 0, &d, 1, &i),
       kRavStsShortBuffer},
      {"ratio records no inertia",
       rav->CalcRatioCrrntRatedTaktTimeCalc(1, 10.0, 400, 300000, 400000, 30, 30, 0, 100, 1.0, 0, 30, 0, 0, 0, 0.0, 0,
                                            0, &d, 1, &i),
       kRavStsBadValue},
      {"load factor null",
       rav->CalcFactorLoadAloneRefFileAtrDatActuatorTaktTimeCalc(1, 10.0, 400, 300000, 400000, 30, 30, 0, 100, 0,
                                                                 900.0, 1.0, 0, 30, 0, 0, 0, 5e-5, 0, 0, 1000,
                                                                 nullptr),
       kRavStsNullPointer},
      {"load factor negative dwell",
       rav->CalcFactorLoadAloneRefFileAtrDatActuatorTaktTimeCalc(1, 10.0, 400, 300000, 400000, 30, 30, 0, 100, -1,
                                                                 900.0, 1.0, 0, 30, 0, 0, 0, 5e-5, 0, 0, 1000, &i),
       kRavStsBadValue},
      {"total time model 7",
       rav->CalcTimeTotalPlanRunningTaktTimeCalc(7, 10.0, 400, 0, 0, 0, 300000, 0, 0, 0, 0, 400000, 30, 30, 0, &d),
       kRavStsBadIndex},
      {"risk null",
       rav->JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi(1, 10.0, 400, 0, 0, 0, 0, 300000, 0, 0, 100, 90, 400000,
                                                              30, 30, 0, nullptr),
       kRavStsNullPointer},
      {"risk no distance",
       rav->JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi(1, 10.0, 400, 0, 0, 0, 0, 0, 0, 0, 100, 90, 400000, 30,
                                                              30, 0, &i),
       kRavStsBadValue},
      {"identify lead", rav->CalcSysIdentifyTarnRavEriZevi(1, 10.0, 400, &i, &i, 1, 1, 20, 1, 0, &i, &i, nullptr),
       kRavStsNullPointer},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, c.want) << c.what;
  EXPECT_EQ(d, kMark);
  EXPECT_EQ(i, -77);
  // The array has 8 places but the call is told 6, one fewer than the six letters and the
  // terminator need. A write past the stated size would still land inside the array and show up in
  // the comparison.
  std::u16string canary(8, u'#');
  EXPECT_EQ(rav->GetStrTypeActuatorRavEriZevi(1, canary.data(), 6), kRavStsShortBuffer);  // "SL42-M" needs 7
  EXPECT_EQ(canary, std::u16string(8, u'#'));
}

// The recording as the servo monitor hands it over: carrier velocity in
// 0.001 mm/s and motor current in percent of the rated current, truncated
// toward zero.
TEST(RavActuators, IdentificationThroughTheExport) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // SL42-M with the 10 mm lead; its torque constant in the sample data is
  // 0.054 Nm/A, its rated current 2.6 A.
  const double perRad = 10e-3 / (2 * M_PI) / 1e-6, kt = 0.054, rated = 2.6;
  const Plant plant{4.8e-5, 2e-5, 0.02, 0};
  // The export takes bare pointers and a separate count, so vel and cur must hold at least the
  // 15000 samples announced to it below.
  const Recording r = Record(plant, 15000, 0.01, 11);
  std::vector<int32_t> vel, cur;
  for (size_t i = 0; i < r.vel.size(); ++i) {
    // One rad/s of the motor is 10 mm / 2 pi of travel per second, about 1591.5 units of 0.001
    // mm/s.
    vel.push_back(int32_t(r.vel[i] * perRad));
    // The rated torque is 0.054 x 2.6 = 0.1404 Nm and gives 100. A torque of 0.02 Nm gives 14.2
    // and is stored as 14, so small torques lose a good part of their precision here.
    cur.push_back(int32_t(r.trq[i] / kt / rated * 100));
  }
  int32_t jt = -1, bm = -1, dm = -1;
  ASSERT_EQ(rav->CalcSysIdentifyTarnRavEriZevi(1, 10.0, 400, vel.data(), cur.data(), 15000, 1, 20, 1, 10000, &jt,
                                               &bm, &dm),
            0);
  // The results are scaled integers: 1e-9 per count for the first two, 1e-6 for the third. A value
  // of 4.8e-5 comes back as about 48000, and 3 percent of that is 1440 counts. The allowed errors
  // differ for the three results.
  EXPECT_NEAR(jt * 1e-9, plant.j, 0.03 * plant.j);
  EXPECT_NEAR(bm * 1e-9, plant.b, 0.20 * plant.b);
  EXPECT_NEAR(dm * 1e-6, plant.d, 0.10 * plant.d);

  // At constant velocity the data cannot tell inertia from friction.
  std::vector<int32_t> still(5000, 300000), hold(5000, 400);
  // The marks are put back after the successful call, so that the check of jt at the end speaks
  // for the refused calls that follow.
  jt = bm = dm = -1;
  EXPECT_EQ(rav->CalcSysIdentifyTarnRavEriZevi(1, 10.0, 400, still.data(), hold.data(), 5000, 1, 20, 1, 0, &jt, &bm,
                                               &dm),
            kRavStsIllConditioned);
  // The good recording announced as only 30 samples is refused as a bad value, a different status
  // from data that is long enough but carries no information.
  EXPECT_EQ(rav->CalcSysIdentifyTarnRavEriZevi(1, 10.0, 400, vel.data(), cur.data(), 30, 1, 20, 1, 0, &jt, &bm, &dm),
            kRavStsBadValue);
  EXPECT_EQ(rav->CalcSysIdentifyTarnRavEriZevi(1, 10.0, 400, nullptr, cur.data(), 15000, 1, 20, 1, 0, &jt, &bm,
                                               &dm),
            kRavStsNullPointer);
  EXPECT_EQ(rav->CalcSysIdentifyTarnRavEriZevi(1, 3.0, 400, vel.data(), cur.data(), 15000, 1, 20, 1, 0, &jt, &bm,
                                               &dm),
            kRavStsBadValue);  // no such lead
  EXPECT_EQ(jt, -1);
}

// A run of SL42-M with the 10 mm lead: 300 mm at 400 mm/s and 0.3 G.
struct CycleRun {
  int32_t load, attitude, dwell;  // 0.001 kg, 0/1, 0.001 s
};

// Runs the exports in the order they depend on each other: load to inertia, number of records
// needed, current ratio records, then the load factor. The checks are EXPECT because gtest's
// ASSERT macros can only be used in functions returning void; after a failure the function goes
// on, and lf stays -1 unless the last call writes it.
int32_t LoadFactor(const RavEriZeviFnTbl& rav, const CycleRun& c, std::vector<double>* ratio = nullptr) {
  double j = 0;
  EXPECT_EQ(rav.CalcInrtiaEquivalntRavEriZevi(1, 10.0, c.load, 400, &j), 0);
  int32_t n = 0, m = 0, lf = -1;
  EXPECT_EQ(rav.CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(300000, 400000, 30, 30, c.dwell, 1.0, 30, &n), 0);
  // If the count call fails, n stays 0; one element keeps buf.data() a usable pointer.
  std::vector<double> buf(size_t(std::max(n, 1)));
  // The load pulls along the axis only when mounted vertically, so a horizontal run passes 0.
  const int32_t gravity = c.attitude ? c.load : 0;
  // n is the room in the buffer and m the number of records written, which may be fewer.
  EXPECT_EQ(rav.CalcRatioCrrntRatedTaktTimeCalc(1, 10.0, 400, 300000, 400000, 30, 30, gravity, 100, 1.0, 0, 30, 0,
                                                6e-6, 0.018, j, c.attitude, 0, buf.data(), n, &m),
            0);
  // m records span m - 1 steps, so 901 records at a step of 1.0 give a running time of 900.0. The
  // dwell is passed separately.
  EXPECT_EQ(rav.CalcFactorLoadAloneRefFileAtrDatActuatorTaktTimeCalc(1, 10.0, 400, 300000, 400000, 30, 30, gravity,
                                                                     100, c.dwell, (m - 1) * 1.0, 1.0, 0, 30, 0,
                                                                     6e-6, 0.018, j, c.attitude, 0, n, &lf),
            0);
  // Only the m written records are handed out; the zeros behind them would pull down an average
  // taken over the buffer.
  if (ratio) *ratio = std::vector<double>(buf.begin(), buf.begin() + m);
  return lf;
}

TEST(RavActuators, LoadFactorFollowsLoadDwellAndMounting) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  std::vector<double> ratio;
  const int32_t base = LoadFactor(*rav, {5000, 0, 0}, &ratio);
  EXPECT_GT(base, 0);
  EXPECT_GT(LoadFactor(*rav, {20000, 0, 0}), base);       // heavier
  EXPECT_LT(LoadFactor(*rav, {5000, 0, 1000}), base);     // a second's rest
  // Both runs have the same rest, since it is at rest that only the vertical axis still needs
  // current.
  EXPECT_GT(LoadFactor(*rav, {5000, 1, 1000}), LoadFactor(*rav, {5000, 0, 1000}));  // holding against gravity
  // The factor is the RMS of the rated-current ratio over the run.
  double sum = 0;
  // Trapezoidal rule on the squares: ratios 100, 100, 0 give 10000 + 5000 over two steps, a mean
  // of 7500 and a factor of 86.6. Writing i + 1 < size avoids an unsigned wrap on an empty list.
  // The tolerance of 1.0 leaves room for the factor being a whole number.
  for (size_t i = 0; i + 1 < ratio.size(); ++i) sum += (ratio[i] * ratio[i] + ratio[i + 1] * ratio[i + 1]) / 2;
  EXPECT_NEAR(base, std::sqrt(sum / double(ratio.size() - 1)), 1.0);

  // The total plan time agrees with the phases; the velocity limit falls
  // with the load and refuses a load above the maximum.
  double total = 0, t[4];
  ASSERT_EQ(rav->CalcTimeTotalPlanRunningTaktTimeCalc(1, 10.0, 400, 5000, 6e-6, 0.018, 300000, 0, 0, 0, 0, 400000, 30,
                                                      30, 0, &total),
            0);
  ASSERT_EQ(rav->CalcTimeRunAccUniformDclTaktTimeCalc(1, 10, 400, 5000, 6e-6, 0.018, 300000, 0, 0, 0, 0, 400000, 30,
                                                      30, 0, &t[0], &t[1], &t[2], &t[3]),
            0);
  EXPECT_DOUBLE_EQ(total, t[0]);
  int32_t vLight = 0, vHeavy = 0, maxLoad = 0, v = -5;
  ASSERT_EQ(rav->GetMaxVelCrrspndLoadCrrier_RavEriZevi(1, 10.0, 0, 0, &vLight), 0);
  ASSERT_EQ(rav->GetMaxVelCrrspndLoadCrrier_RavEriZevi(1, 10.0, 30000, 0, &vHeavy), 0);
  EXPECT_LT(vHeavy, vLight);
  ASSERT_EQ(rav->GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi(1, 10.0, 1, &maxLoad), 0);
  // The last flag must be the one the maximum was asked with, or maxLoad + 1 need not be the first
  // load refused.
  EXPECT_EQ(rav->GetMaxVelCrrspndLoadCrrier_RavEriZevi(1, 10.0, maxLoad + 1, 1, &v), kRavStsBadValue);
  EXPECT_EQ(v, -5);

  // Overshoot risk: a gentle S-motion run with feed-forward has none; one
  // asking more than the drive gives, or without feed-forward, has.
  struct {
    // The second row changes load and acceleration but keeps the feed-forward of 90; the third
    // changes only the feed-forward. Each risk of 1 therefore has a single cause.
    int32_t load, acc, ff, risk;
  } const risks[] = {{5000, 30, 90, 0}, {40000, 300, 90, 1}, {5000, 30, 20, 1}};
  for (const auto& r : risks) {
    int32_t risk = -1;
    ASSERT_EQ(rav->JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi(1, 10.0, 400, r.load, 6e-6, 0.018, 0, 300000, 0,
                                                                     0, 100, r.ff, 400000, r.acc, r.acc, 0, &risk),
              0);
    EXPECT_EQ(risk, r.risk) << r.load << " " << r.acc << " " << r.ff;
  }
}

TEST(RavActuators, MalformedDataFilesAreRefusedAndTheDataKept) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // The bad model rows are variations of the row that loads at the end of this test, so each
  // refusal comes from the change and not from the rest of the row. The last field is a lead
  // number from 0: with one lead row, 1 points nowhere. A version of 40000 does not fit the
  // int16_t it is read back into.
  const char* const bad[] = {
      "lead,abc\n",
      "lead,0\n",
      "lead,5\nmodel,X,0,10,100,1e-5,0.05,2,3,5000,1e-5,1,10,5,0,0,10,1\n",          // lead 1 missing
      "lead,5\nmodel,X,0,100,10,1e-5,0.05,2,3,5000,1e-5,1,10,5,0,0,10,0\n",         // min above max
      "lead,5\nmodel,X,2,10,100,1e-5,0.05,2,3,5000,1e-5,1,10,5,0,0,10,0\n",         // motion 2
      "lead,5\nmodel,X,0,10,100,1e-5,0.05,2,3,5000,1e-5,1,10,5,0,0,10\n",           // a field short
      "lead,5\nmodel,,0,10,100,1e-5,0.05,2,3,5000,1e-5,1,10,5,0,0,10,0\n",          // no name
      "lead,5\nmodel,X,0,10,100,nan,0.05,2,3,5000,1e-5,1,10,5,0,0,10,0\n",
      "speed,5\n",
      "version,1\nversion,2\nlead,5\n",  // a second version
      "version,1.5\nlead,5\n",
      "version,40000\nlead,5\n",
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("bad.csv");
  for (const char* text : bad) {
    WriteText(path, text);
    EXPECT_EQ(rav->ReadFileAtrDatActuatorRavEriZevi(path.toStdU16String().c_str()), kRavStsFileFormat) << text;
    // The four sample models must still be there after each refusal, so a file has to be checked
    // in full before it replaces the loaded data.
    EXPECT_EQ(rav->GetQntAtrDatActuatorRavEriZevi(), 4) << text;
  }
  int16_t ver = -1;
  ASSERT_EQ(rav->GetVerFileAtrDatActuatorRavEriZevi(&ver), 0);
  EXPECT_EQ(ver, 1);  // the sample data's version row, kept
  EXPECT_EQ(rav->GetVerFileAtrDatActuatorRavEriZevi(nullptr), kRavStsNullPointer);
  // A file without a version row is version 0.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("lead,5\nmodel,X,0,10,100,1e-5,0.05,2,3,5000,1e-5,1,10,5,0,0,10,0\n");
  // Closing writes out Qt's buffer; the library opens the file by its path and could otherwise
  // find it empty.
  f.close();
  // This load succeeds and replaces the sample data, which is why the version then changes from 1
  // to 0.
  ASSERT_EQ(rav->ReadFileAtrDatActuatorRavEriZevi(path.toStdU16String().c_str()), 0);
  ASSERT_EQ(rav->GetVerFileAtrDatActuatorRavEriZevi(&ver), 0);
  EXPECT_EQ(ver, 0);
  ASSERT_NE(RavWithDb(), nullptr);  // the sample data back for the tests after this one
}

}  // namespace
}  // namespace tavi
