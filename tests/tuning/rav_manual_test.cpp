// Manual adjustment in the tuning library, through the program's binding:
// its data file, the work table, the factors, the allowed changes and the
// gauge data over the window's adjuster records.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>

#include "RavFixture.h"
#include "tunelib/RavRecords.h"

namespace tavi {
namespace {

std::u16string DbPath(const char16_t* name) {
  return QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String() + name;
}

// The library with the sample actuator, limiter and manual-adjustment data.
const RavEriZeviFnTbl* RavManual() {
  const RavEriZeviFnTbl* rav = RavWithDb();
  if (!rav) return nullptr;
  char16_t name[64];
  if (rav->GetDfltNameFileDatLimtrAdjstBandRavEriZevi(name, 64, 0, 0) != 0 ||
      rav->ReadFileDatLimtrAdjstBandRavEriZevi(DbPath(name).c_str()) != 0 ||
      rav->GetDfltNameFileDatAdjstManuEasilyRavEriZevi(name, 64) != 0 ||
      rav->ReadFileDatAdjstManuEasilyRavEriZevi(DbPath(name).c_str()) != 0)
    return nullptr;
  return rav;
}

constexpr double kJt = 2e-5, kBm = 1e-4;  // a small axis: kgm², Nms

// Six adjusters at the standard gains of a 60 Hz band, their ranges the
// limiter bands, and no links.
struct Page {
  SDatAdjstr a[6];
  SDatAdjstrLink l[2];
  Page() {
    std::memset(a, 0, sizeof a);
    std::memset(l, 0, sizeof l);
    const int32_t now[6] = {75, 70, 15, 60, 360, 500};
    const int32_t lo[6] = {5, 0, 1, 5, 50, 500}, hi[6] = {160, 100, 400, 250, 5000, 1500};
    for (int i = 0; i < 6; ++i) {
      a[i].BandMin = a[i].BandMinRng = lo[i];
      a[i].BandMax = a[i].BandMaxRng = hi[i];
      a[i].BandNow = a[i].BandBase = now[i];
      a[i].BandNowReal = now[i];
      a[i].FactorOvershoot = 100;
    }
  }
};

TEST(RavManual, SampleDataFileAndWidthFlags) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  char16_t name[32];
  ASSERT_EQ(rav->GetDfltNameFileDatAdjstManuEasilyRavEriZevi(name, 32), 0);
  EXPECT_EQ(std::u16string(name), u"DatAdjstManuEasily.csv");
  EXPECT_EQ(rav->GetDfltNameFileDatAdjstManuEasilyRavEriZevi(name, 22), kRavStsShortBuffer);
  int16_t ver = -1;
  ASSERT_EQ(rav->GetVerFileDatAdjstManuEasilyRavEriZevi(&ver), 0);
  EXPECT_EQ(ver, 1);
  // Each quality's own row: which way improves it.
  struct Case {
    int32_t quality, adjstr;
    int16_t down, up;
  } cases[] = {{0, 3, 1, 0}, {0, 4, 1, 0}, {1, 5, 1, 0}, {2, 3, 0, 1}, {2, 1, 0, 1}, {3, 2, 0, 1}, {0, 1, 0, 0}};
  for (const Case& c : cases) {
    int16_t d = -1, u = -1;
    ASSERT_EQ(rav->GetWidthBandAdjstRavEriZevi(c.quality, c.quality, c.adjstr, 60, 60, &d, &u), 0);
    EXPECT_EQ(d, c.down) << c.quality << "/" << c.adjstr;
    EXPECT_EQ(u, c.up) << c.quality << "/" << c.adjstr;
  }
  // A secondary content never moves an adjuster against the directionality.
  for (int32_t dir = 0; dir < 4; ++dir)
    for (int32_t c = 0; c < 4; ++c)
      for (int32_t k = 0; k < 6; ++k) {
        int16_t d = 0, u = 0, dd = 0, du = 0;
        ASSERT_EQ(rav->GetWidthBandAdjstRavEriZevi(dir, c, k, 60, 60, &d, &u), 0);
        ASSERT_EQ(rav->GetWidthBandAdjstRavEriZevi(dir, dir, k, 60, 60, &dd, &du), 0);
        if (dd && !du) {
          EXPECT_FALSE(u) << dir << c << k;
        }
        if (du && !dd) {
          EXPECT_FALSE(d) << dir << c << k;
        }
      }
  // Links: the stiffness link moves position gain, PI break and velocity
  // band around the velocity band.
  const int32_t bands[6] = {75, 70, 15, 60, 360, 500};
  uint16_t mask = 0;
  int16_t d = 0, u = 0;
  int32_t base = -1;
  ASSERT_EQ(rav->GetPtnBitIntrlckAndWidthBandAdjstRavEriZevi(2, 2, 0, bands, &mask, &d, &u), 0);
  EXPECT_EQ(mask, 0b1101);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(u, 1);
  ASSERT_EQ(rav->GetNoBaseAdjstrRavEriZevi(2, 2, 0, &base), 0);
  EXPECT_EQ(base, 3);
  ASSERT_EQ(rav->GetPtnBitIntrlckAndWidthBandAdjstRavEriZevi(2, 2, 1, bands, &mask, &d, &u), 0);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(rav->GetNoBaseAdjstrRavEriZevi(2, 2, 1, &base), kRavStsNoData);
}

TEST(RavManual, DamagedDataFilesAreRefusedAndTheDataKept) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  QTemporaryDir dir;
  const char* head = "version,7\nladder,0,g,8\nladder,1,l,5\nladder,2,g,8\nladder,3,g,8\nladder,4,g,8\n";
  const std::string good = std::string(head) + "ladder,5,l,250\n";
  const std::string bad[] = {
      std::string(head),                                      // an adjuster without a ladder
      good + "ladder,5,l,250\n",                              // a ladder twice
      good + "width,0,0,3,1\n",                               // a field missing
      good + "width,0,4,3,1,0\n",                             // content out of range
      good + "width,0,0,3,2,0\n",                             // a flag not 0 or 1
      good + "width,0,0,3,1,0\nwidth,0,0,3,0,1\n",           // a row twice
      good + "link,0,0,0,2,0;3,1,0\n",                        // base not in the link
      good + "link,0,0,2,3,3,1,0\n",                          // link 2
      good + "link,0,0,0,3,3;3,1,0\n",                        // an adjuster twice
      good + "ladder,6,g,8\n",                                // adjuster 6
      std::string("version,7\nversion,7\n") + good.substr(10),  // version twice
      good + "ladder,0,g,0\n",                                // no steps
      good + "strange,1\n",                                   // an unknown row
  };
  for (const std::string& text : bad) {
    const QString file = dir.filePath("m.csv");
    WriteText(file, text.c_str());
    EXPECT_EQ(rav->ReadFileDatAdjstManuEasilyRavEriZevi(file.toStdU16String().c_str()), kRavStsFileFormat) << text;
    int16_t ver = 0;
    ASSERT_EQ(rav->GetVerFileDatAdjstManuEasilyRavEriZevi(&ver), 0);
    EXPECT_EQ(ver, 1) << text;
  }
  EXPECT_EQ(rav->ReadFileDatAdjstManuEasilyRavEriZevi(dir.filePath("none.csv").toStdU16String().c_str()),
            kRavStsFileAccess);
  EXPECT_EQ(rav->ReadFileDatAdjstManuEasilyRavEriZevi(nullptr), kRavStsNullPointer);
  // A good file replaces the data; the sample comes back for the next tests.
  const QString file = dir.filePath("g.csv");
  WriteText(file, good.c_str());
  ASSERT_EQ(rav->ReadFileDatAdjstManuEasilyRavEriZevi(file.toStdU16String().c_str()), 0);
  int16_t ver = 0;
  ASSERT_EQ(rav->GetVerFileDatAdjstManuEasilyRavEriZevi(&ver), 0);
  EXPECT_EQ(ver, 7);
  ASSERT_EQ(rav->ReadFileDatAdjstManuEasilyRavEriZevi(DbPath(u"DatAdjstManuEasily.csv").c_str()), 0);
}

TEST(RavManual, WorkTableLaddersSortAndLookUps) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  ASSERT_EQ(rav->DeleteMemoryTblDatCntrlAdjstManuRavEriZevi(), 0);
  EXPECT_EQ(rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(3, 0, 0), -1);  // no table
  EXPECT_EQ(rav->SortTblDatCntrlAdjstManuRavEriZevi(3, 2, 2, 100, 50, 60, 60, 0), kRavStsNoData);
  ASSERT_EQ(rav->CreateMemoryTblDatCntrlAdjstManuRavEriZevi(2, 2), 0);
  const int32_t lo[6] = {5, 0, 1, 5, 50, 500}, hi[6] = {160, 100, 400, 250, 5000, 1500};
  for (int32_t k = 0; k < 6; ++k) {
    // The ladder rises from the limiter band's lower end to its upper end.
    int32_t prev = -1, pos = 0;
    for (int32_t b; (b = rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(k, pos, 0)) >= 0; ++pos) {
      EXPECT_GT(b, prev) << k;
      EXPECT_EQ(rav->GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi(k, b, 0), pos);
      prev = b;
    }
    EXPECT_EQ(rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(k, 0, 0), lo[k]) << k;
    EXPECT_EQ(prev, hi[k]) << k;
    EXPECT_GE(pos, 5) << k;  // the current bands: 500, 750, .. 1500
    EXPECT_LT(pos, 250) << k;
  }
  // Sorting merges the window's bands into the ladder.
  ASSERT_EQ(rav->SortTblDatCntrlAdjstManuRavEriZevi(3, 2, 2, 173, 41, 59, 61, 0), 0);
  for (int32_t b : {41, 59, 61, 173}) {
    const int32_t pos = rav->GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi(3, b, 0);
    ASSERT_GE(pos, 0);
    EXPECT_EQ(rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(3, pos, 0), b);
  }
  // A band between two steps finds the step below; below the first none.
  const int32_t p60 = rav->GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi(3, 60, 0);
  EXPECT_EQ(p60, rav->GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi(3, 59, 0));
  EXPECT_EQ(rav->GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi(3, 4, 0), -1);
  // The link's table is its base adjuster's ladder (link 0: the velocity band).
  EXPECT_EQ(rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(0, 0, 1), 5);
  // Bad index, position and kind give -1; bad sort arguments a status.
  for (auto [i, p, k] : {std::tuple{6, 0, 0}, {-1, 0, 0}, {2, 0, 1}, {3, -1, 0}, {3, 100000, 0}, {3, 0, 2}})
    EXPECT_EQ(rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(i, p, k), -1) << i << p << k;
  EXPECT_EQ(rav->GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi(6, 60, 0), -1);
  EXPECT_EQ(rav->SortTblDatCntrlAdjstManuRavEriZevi(6, 2, 2, 100, 50, 60, 60, 0), kRavStsBadIndex);
  EXPECT_EQ(rav->SortTblDatCntrlAdjstManuRavEriZevi(3, 4, 2, 100, 50, 60, 60, 0), kRavStsBadValue);
  EXPECT_EQ(rav->SortTblDatCntrlAdjstManuRavEriZevi(3, 2, 2, -1, 50, 60, 60, 0), kRavStsBadValue);
  EXPECT_EQ(rav->CreateMemoryTblDatCntrlAdjstManuRavEriZevi(2, 4), kRavStsBadValue);
  // Deleting (also twice) and the construction's reset leave no table.
  ASSERT_EQ(rav->DeleteMemoryTblDatCntrlAdjstManuRavEriZevi(), 0);
  ASSERT_EQ(rav->DeleteMemoryTblDatCntrlAdjstManuRavEriZevi(), 0);
  EXPECT_EQ(rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(3, 0, 0), -1);
  ASSERT_EQ(rav->CreateMemoryTblDatCntrlAdjstManuRavEriZevi(0, 0), 0);
  ASSERT_EQ(rav->InitDatRelateTblDatCntrlAdjstManuRavEriZevi(), 0);
  EXPECT_EQ(rav->GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(3, 0, 0), -1);
}

TEST(RavManual, Factors) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  // Improvement: the share of the span moved, signed by the way that helps
  // the quality (velocity band: lower for vibration, higher for response;
  // the feed-forward gain does nothing for vibration, so both ways hurt).
  struct Imp {
    int32_t quality, adjstr, base, band, span, want;
  } imps[] = {{0, 3, 60, 30, 60, 50},  {0, 3, 60, 90, 60, -50}, {2, 3, 60, 90, 60, 50},  {2, 3, 60, 240, 60, 100},
              {2, 3, 60, 60, 60, 0},   {0, 1, 70, 80, 20, -50}, {0, 1, 70, 60, 20, -50}, {2, 3, 60, 90, 0, 0}};
  for (const Imp& c : imps) {
    int32_t f = 999;
    ASSERT_EQ(rav->CalcFactorImprvmntTgtAdjsterRavEriZevi(c.quality, c.quality, c.base, c.band, c.span, c.adjstr, 60, &f),
              0);
    EXPECT_EQ(f, c.want) << c.quality << "/" << c.adjstr << " " << c.band;
  }
  // Overshoot: none at the standard gains, more as each adjuster nears the
  // velocity band, 400 at worst; the velocity band itself has none.
  const auto ov = [&](int32_t v, int32_t b, int32_t k) {
    int32_t o = -1;
    EXPECT_EQ(rav->CalcFactorOvershootTgtAdjsterRavEriZevi(v, b, k, &o), 0);
    return o;
  };
  const int32_t standard[6] = {75, 70, 15, 60, 360, 500}, worse[6] = {160, 100, 40, 60, 80, 500};
  for (int32_t k : {0, 1, 2, 4}) {
    EXPECT_EQ(ov(60, standard[k], k), 100) << k;
    EXPECT_GT(ov(60, worse[k], k), 100) << k;
  }
  EXPECT_GT(ov(200, 500, 5), 100);
  EXPECT_EQ(ov(60, 60, 3), 0);
  EXPECT_EQ(ov(1, 10000, 0), 400);
  EXPECT_GT(ov(30, 75, 0), ov(60, 75, 0));  // a lower velocity band: more overshoot
  // Responsiveness rises with position gain and feed-forward, 100 at full
  // feed-forward.
  const auto rsp = [&](int32_t p, int32_t q) {
    int32_t r = -1;
    EXPECT_EQ(rav->CalcFactorRspncTmprWithFeedfrwrdRavEriZevi(p, q, &r), 0);
    return r;
  };
  EXPECT_EQ(rsp(5, 0), 0);
  EXPECT_EQ(rsp(5, 100), 100);
  EXPECT_LT(rsp(20, 0), rsp(40, 0));
  EXPECT_LT(rsp(20, 30), rsp(20, 70));
  // Band setting: the band against the firmest band the load allows; a
  // heavier load allows less, so the same band is set higher.
  const Axis ax = Axes(*rav)[0];
  int32_t loadRef = 0;
  double jRef = 0;
  ASSERT_EQ(rav->GetLoadCrrierRefrnceGainRavEriZevi(ax.model, ax.lead, ax.strokeMin, &loadRef), 0);
  ASSERT_EQ(rav->CalcInrtiaEquivalntRavEriZevi(ax.model, ax.lead, loadRef, ax.strokeMin, &jRef), 0);
  const auto setting = [&](double jt, int32_t band) {
    int32_t f = -1;
    EXPECT_EQ(rav->CalcFactorBandSettingTgtAdjsterWithArgInrtiaRavEriZevi(ax.model, ax.lead, ax.strokeMin, jt, kBm, -1,
                                                                          band, 3, &f), 0);
    return f;
  };
  EXPECT_LT(setting(jRef, 20), setting(jRef, 30));
  EXPECT_LT(setting(jRef, 30), setting(4 * jRef, 30));
  EXPECT_EQ(setting(jRef, 1000), 100);
  EXPECT_EQ(setting(jRef, 0), 0);
}

TEST(RavManual, RatiosToTheVelocityBandRoundTrip) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  const double bands[6] = {75, 70, 15, 60, 360, 500};
  for (double v : {20.0, 60.0, 150.0})
    for (int32_t k = 0; k < 6; ++k) {
      double r = 0, back = 0;
      ASSERT_EQ(rav->CalcRatioBandToBandCntrlVelofBRavEriZevi(k, v, bands[k], kJt, kBm, &r), 0) << k;
      ASSERT_EQ(rav->CalcBandTgtAdjstrFromBandCntrlVelRavEriZevi(k, v, r, kJt, kBm, 1e6, 0, &back), 0) << k;
      EXPECT_NEAR(back, bands[k], 1e-9 * bands[k]) << k << " at " << v;
    }
  // The PI break's ratio is the attenuation rate: it falls as the break rises.
  double r1 = 0, r2 = 0;
  ASSERT_EQ(rav->CalcRatioBandToBandCntrlVelofBRavEriZevi(2, 60, 10, kJt, kBm, &r1), 0);
  ASSERT_EQ(rav->CalcRatioBandToBandCntrlVelofBRavEriZevi(2, 60, 20, kJt, kBm, &r2), 0);
  EXPECT_GT(r1, r2);
  // A ratio outside the limits is brought inside first.
  double b = 0;
  ASSERT_EQ(rav->CalcBandTgtAdjstrFromBandCntrlVelRavEriZevi(4, 60, 20, kJt, kBm, 8, 2, &b), 0);
  EXPECT_DOUBLE_EQ(b, 480);
  double ab = 0;
  ASSERT_EQ(rav->CalcRatioBandToAofBRavEriZevi(60, 15, &ab), 0);
  EXPECT_DOUBLE_EQ(ab, 0.25);
}

TEST(RavManual, AllowedChangesKeepRangesAndLinks) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  ASSERT_EQ(rav->CreateMemoryTblDatCntrlAdjstManuRavEriZevi(2, 2), 0);
  Page p;
  p.a[3].BandMinRng = 40;
  p.a[3].BandMaxRng = 100;
  const auto change = [&](int32_t k, int32_t want) {
    int32_t got = 12345;
    EXPECT_EQ(rav->CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi(k, want, p.a, 6, p.l, 2, kJt, kBm, &got), 0);
    return got;
  };
  EXPECT_EQ(change(3, 10), 10);
  EXPECT_EQ(change(3, 100), 40);
  EXPECT_EQ(change(3, -100), -20);
  EXPECT_EQ(change(3, 0), 0);
  // The velocity band stops above the band the friction alone gives.
  int32_t got = 0;
  ASSERT_EQ(rav->CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi(3, -55, p.a, 6, p.l, 2, kJt, 6e-3, &got), 0);
  EXPECT_EQ(60 + got, int32_t(std::floor(6e-3 / (kJt * 2 * M_PI))) + 1);
  ASSERT_EQ(rav->CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi(3, -55, p.a, 6, p.l, 2, kJt, 1e-2, &got), 0);
  EXPECT_EQ(got, 0);  // already below that band: no further down
  // A link upward: the position gain (ratio 1.25 to the velocity band) stops
  // the base at 160 / 1.25 = 128.
  p.l[0].MaskLink = 0b1101;
  p.l[0].FlgWidthUp = 1;
  p.l[0].RatioLink[0] = 75.0 / 60;
  p.l[0].RatioLink[2] = 15.0 / 60;
  p.l[0].RatioLink[3] = 1;
  p.a[3].BandMaxRng = 250;
  ASSERT_EQ(rav->CalcMaxChangeOfPlanChangeTgtAdjstrIntrlckRavEriZevi(0, 3, 200, p.a, 6, p.l, 2, kJt, kBm, &got), 0);
  EXPECT_EQ(got, 128 - 60);
  ASSERT_EQ(rav->CalcMaxChangeOfPlanChangeTgtAdjstrIntrlckRavEriZevi(0, 3, -10, p.a, 6, p.l, 2, kJt, kBm, &got), 0);
  EXPECT_EQ(got, 0);  // the link may not move down
  // Now: the scroll bar alone, then with the link enabled.
  int32_t down = 1, up = -1;
  ASSERT_EQ(rav->CalcMaxChangeNowTgtAdjstrRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 2, 2, &down, &up, 0, 0, 0, 0), 0);
  EXPECT_EQ(down, 0);
  EXPECT_EQ(up, 0);
  ASSERT_EQ(rav->CalcMaxChangeNowTgtAdjstrRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 2, 2, &down, &up, 1, 0, 0, 0), 0);
  EXPECT_EQ(down, 5 - 75);
  EXPECT_EQ(up, 160 - 75);
  ASSERT_EQ(rav->CalcMaxChangeNowTgtAdjstrRavEriZevi(2, p.a, 6, p.l, 2, kJt, kBm, 2, 2, &down, &up, 0, 1, 0, 0), 0);
  EXPECT_EQ(down, 0);
  EXPECT_EQ(up, 32 - 15);  // 128 x 0.25
  // Band limits: another content never widens them.
  for (int32_t k = 0; k < 6; ++k)
    for (int32_t dir = 0; dir < 4; ++dir)
      for (int32_t c = 0; c < 4; ++c) {
        int32_t mx = 0, mn = 0, omx = 0, omn = 0;
        ASSERT_EQ(rav->GetDatMinMaxBandTgtAdjstrRavEriZevi(k, dir, c, p.a[k].BandBase, &mx, &mn), 0);
        ASSERT_EQ(rav->GetDatMinMaxBandTgtAdjstrRavEriZevi(k, dir, dir, p.a[k].BandBase, &omx, &omn), 0);
        EXPECT_LE(mx, omx);
        EXPECT_GE(mn, omn);
        EXPECT_LE(mn, mx);
      }
}

TEST(RavManual, GaugeDataAndGeometry) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  Page p;
  for (int r = 0; r < 4; ++r) {
    p.a[0].DgrMax[r] = 40;
    p.a[0].DgrMin[r] = -80;
  }
  p.a[0].FactorOvershoot = 100;
  int32_t gMax[4], gMin[4], gVal[4], bMax[4], bMin[4], bVal[4], oGMax, oGMin, oGVal, oBMax, oBMin, oBVal;
  ASSERT_EQ(rav->SetPrptyMinMaxCggDgrAdjstRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 2, 2, 1, 0, 0, gMax, gMin, gVal, bMax,
                                                     bMin, bVal, 4, &oGMax, &oGMin, &oGVal, &oBMax, &oBMin, &oBVal),
            0);
  EXPECT_EQ(p.a[0].DgrDspGoodMax[1], 40);
  EXPECT_EQ(p.a[0].DgrDspBadMax[1], 80);
  EXPECT_EQ(p.a[0].DgrDspBadMin[1], 0);
  EXPECT_EQ(gMax[1], 40);
  EXPECT_EQ(bVal[1], 80);  // the mirrored bad gauge shows nothing
  // The position gain up to 160 at a 60 Hz band overshoots.
  EXPECT_GT(p.a[0].DgrDspOvBadMax, 100);
  EXPECT_EQ(p.a[0].DgrDspOvGoodMin, 100);
  EXPECT_EQ(p.a[0].DgrDspOvBadVal, 100);
  EXPECT_EQ(oBMax, p.a[0].DgrDspOvBadMax);
  // Without storing nothing changes; the velocity band has no overshoot.
  const SDatAdjstr before = p.a[3];
  ASSERT_EQ(rav->SetPrptyMinMaxCggDgrAdjstRavEriZevi(3, p.a, 6, p.l, 2, kJt, kBm, 2, 2, 0, 0, 0, gMax, gMin, gVal, bMax,
                                                     bMin, bVal, 4, &oGMax, &oGMin, &oGVal, &oBMax, &oBMin, &oBVal),
            0);
  EXPECT_EQ(std::memcmp(&before, &p.a[3], sizeof before), 0);
  EXPECT_EQ(oBMax, 0);
  // Widths: in proportion within half the grid, at least the minimum.
  int32_t wG[4], wB[4], vG[4], vB[4], wOG, wOB, vOG, vOB;
  ASSERT_EQ(rav->GetPrptyDspCggDgrAdjstRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 2, 2, 1, 0, 0, 100, 6, wG, wB, vG, vB, 4,
                                                  &wOG, &wOB, &vOG, &vOB),
            0);
  EXPECT_EQ(wG[1], 40);
  EXPECT_EQ(wB[1], 80);
  EXPECT_EQ(vG[1], 1);
  EXPECT_EQ(wOB, 100);  // all of the overshoot pair is on the bad side
  EXPECT_EQ(wOG, 0);
  EXPECT_EQ(vOG, 0);
  // An adjuster that is not active and has not moved shows no gauge.
  ASSERT_EQ(rav->GetPrptyDspCggDgrAdjstRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 2, 2, 0, 0, 0, 100, 6, wG, wB, vG, vB, 4,
                                                  &wOG, &wOB, &vOG, &vOB),
            0);
  EXPECT_EQ(vG[1] + vB[1] + vOB, 0);
}

// Every operation of the family refuses bad arguments and leaves its
// outputs alone.
TEST(RavManual, BadArguments) {
  const RavEriZeviFnTbl* rav = RavManual();
  ASSERT_NE(rav, nullptr);
  Page p;
  constexpr int32_t kGuard = 0x5A5A5A5A;
  int32_t o = kGuard, o2 = kGuard;
  int16_t d = 0x5A5A, u = 0x5A5A;
  double r = 7.5;
  const int32_t bands[6] = {75, 70, 15, 60, 360, 500};
  uint16_t mask = 0x5A5A;
  struct Case {
    const char* what;
    int32_t sts, want;
  } cases[] = {
      {"width null", rav->GetWidthBandAdjstRavEriZevi(0, 0, 0, 60, 60, nullptr, &u), kRavStsNullPointer},
      {"width index", rav->GetWidthBandAdjstRavEriZevi(0, 0, 6, 60, 60, &d, &u), kRavStsBadIndex},
      {"width content", rav->GetWidthBandAdjstRavEriZevi(0, -1, 0, 60, 60, &d, &u), kRavStsBadValue},
      {"improvement null", rav->CalcFactorImprvmntTgtAdjsterRavEriZevi(0, 0, 60, 60, 60, 3, 60, nullptr), kRavStsNullPointer},
      {"improvement span", rav->CalcFactorImprvmntTgtAdjsterRavEriZevi(0, 0, 60, 60, -1, 3, 60, &o), kRavStsBadValue},
      {"improvement index", rav->CalcFactorImprvmntTgtAdjsterRavEriZevi(0, 0, 60, 60, 6, 7, 60, &o), kRavStsBadIndex},
      {"overshoot band 0", rav->CalcFactorOvershootTgtAdjsterRavEriZevi(0, 60, 0, &o), kRavStsBadValue},
      {"overshoot index", rav->CalcFactorOvershootTgtAdjsterRavEriZevi(60, 60, 6, &o), kRavStsBadIndex},
      {"link bands null", rav->GetPtnBitIntrlckAndWidthBandAdjstRavEriZevi(0, 0, 0, nullptr, &mask, &d, &u), kRavStsNullPointer},
      {"link index", rav->GetPtnBitIntrlckAndWidthBandAdjstRavEriZevi(0, 0, 2, bands, &mask, &d, &u), kRavStsBadIndex},
      {"base null", rav->GetNoBaseAdjstrRavEriZevi(0, 0, 0, nullptr), kRavStsNullPointer},
      {"base link", rav->GetNoBaseAdjstrRavEriZevi(0, 0, -1, &o), kRavStsBadIndex},
      {"setting index", rav->CalcFactorBandSettingTgtAdjsterWithArgInrtiaRavEriZevi(0, Axes(*rav)[0].lead, Axes(*rav)[0].strokeMin, kJt, kBm, -1, 60, 6, &o), kRavStsBadIndex},
      {"setting inertia", rav->CalcFactorBandSettingTgtAdjsterWithArgInrtiaRavEriZevi(0, Axes(*rav)[0].lead, Axes(*rav)[0].strokeMin, 0, kBm, -1, 60, 3, &o), kRavStsBadValue},
      {"response gain 0", rav->CalcFactorRspncTmprWithFeedfrwrdRavEriZevi(0, 50, &o), kRavStsBadValue},
      {"response ff 101", rav->CalcFactorRspncTmprWithFeedfrwrdRavEriZevi(30, 101, &o), kRavStsBadValue},
      {"ratio a 0", rav->CalcRatioBandToAofBRavEriZevi(0, 10, &r), kRavStsBadValue},
      {"ratio null", rav->CalcRatioBandToAofBRavEriZevi(1, 10, nullptr), kRavStsNullPointer},
      {"ratio v nan", rav->CalcRatioBandToBandCntrlVelofBRavEriZevi(0, NAN, 10, kJt, kBm, &r), kRavStsBadValue},
      {"ratio index", rav->CalcRatioBandToBandCntrlVelofBRavEriZevi(6, 60, 10, kJt, kBm, &r), kRavStsBadIndex},
      {"band limits", rav->CalcBandTgtAdjstrFromBandCntrlVelRavEriZevi(0, 60, 1, kJt, kBm, 1, 2, &r), kRavStsBadValue},
      {"change count", rav->CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi(0, 1, p.a, 5, p.l, 2, kJt, kBm, &o), kRavStsBadValue},
      {"change null", rav->CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi(0, 1, nullptr, 6, p.l, 2, kJt, kBm, &o), kRavStsNullPointer},
      {"change index", rav->CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi(6, 1, p.a, 6, p.l, 2, kJt, kBm, &o), kRavStsBadIndex},
      {"link change base", rav->CalcMaxChangeOfPlanChangeTgtAdjstrIntrlckRavEriZevi(0, 3, 1, p.a, 6, p.l, 2, kJt, kBm, &o), kRavStsBadIndex},
      {"now reserved", rav->CalcMaxChangeNowTgtAdjstrRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 0, 0, &o, &o2, 1, 0, 0, 1), kRavStsBadValue},
      {"now links", rav->CalcMaxChangeNowTgtAdjstrRavEriZevi(0, p.a, 6, p.l, 1, kJt, kBm, 0, 0, &o, &o2, 1, 0, 0, 0), kRavStsBadValue},
      {"min max index", rav->GetDatMinMaxBandTgtAdjstrRavEriZevi(6, 0, 0, 60, &o, &o2), kRavStsBadIndex},
      {"min max null", rav->GetDatMinMaxBandTgtAdjstrRavEriZevi(0, 0, 0, 60, nullptr, &o2), kRavStsNullPointer},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sts, c.want) << c.what;
  EXPECT_EQ(o, kGuard);
  EXPECT_EQ(o2, kGuard);
  EXPECT_EQ(d, 0x5A5A);
  EXPECT_EQ(u, 0x5A5A);
  EXPECT_EQ(mask, 0x5A5A);
  EXPECT_EQ(r, 7.5);
  // The gauge operations: rows other than 4 and a null array.
  int32_t a4[4], x = kGuard;
  EXPECT_EQ(rav->SetPrptyMinMaxCggDgrAdjstRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 0, 0, 1, 0, 0, a4, a4, a4, a4, a4, a4, 3,
                                                     &x, &x, &x, &x, &x, &x),
            kRavStsBadValue);
  EXPECT_EQ(rav->GetPrptyDspCggDgrAdjstRavEriZevi(0, p.a, 6, p.l, 2, kJt, kBm, 0, 0, 1, 0, 0, 100, 6, a4, nullptr, a4, a4,
                                                  4, &x, &x, &x, &x),
            kRavStsNullPointer);
  EXPECT_EQ(x, kGuard);
}

}  // namespace
}  // namespace tavi
