// Next of the model and carrier-load pages and the tuned gains over the
// built tuning library and its sample data.
#include <gtest/gtest.h>

#include "tests/tuning/RavFixture.h"
#include "tuning/wizard/WizardNext.h"
#include "tuning/wizard/WizardRcrd.h"

namespace tavi::wiz {
namespace {

// The defaults make a page that Next accepts, so a test changes just the text it is about. The
// order is stroke, lead, model, unlike the case table below.
SModelNewIn NewIn(const char* stroke = "300", const char* lead = "2.5", const char* model = "SL28-S") {
  SModelNewIn in;
  in.Model = QString::fromLatin1(model);
  in.Stroke = QString::fromLatin1(stroke);
  in.Lead = QString::fromLatin1(lead);
  return in;
}

TEST(WizardNextLib, ModelPageRefusalsAndValues) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  const struct {
    const char *model, *lead, *stroke;
    // Code 14 is a lead that is zero or unreadable, 2 a stroke text that is empty, unreadable or
    // too large, 13 an unknown model. Code 1 is a readable combination the data do not offer: with
    // lead 2.5, stroke 300 passes and 301 does not.
    int code;
  } cases[] = {
      {"SL28-S", "0", "300", 14},      {"SL28-S", "x", "300", 14},    {"SL28-S", "2.5", "32768", 2},
      {"SL28-S", "2.5", "", 2},        {"SL28-S", "2.5", "12a", 2},   {"NOSUCH", "2.5", "300", 13},
      {"SL28-S", "20", "300", 1},      {"SL28-S", "2.5", "301", 1},   {"SL28-S", "2.5", "24", 1},
      {"SL28-S", "2.5", "300", 0},     {"SL28-S", "10", "25", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.lead << " " << c.stroke);
    const SModelOut o = NextModelNew(*rav, NewIn(c.stroke, c.lead, c.model));
    EXPECT_EQ(o.Code, c.code);
    if (c.code != 0) {
      EXPECT_EQ(o.Rec.NoModel, 0);  // a refusal carries nothing to take over
      EXPECT_EQ(o.Lead, 0);
    }
  }
  SModelNewIn in = NewIn();
  // The first of the six is servo gain 5, kept as 5 × 5 + 5 = 30 in GainPosBefore; the fourth,
  // 30000, goes to GainVelIBefore unchanged.
  in.GainsSet0 = std::array<int32_t, 6>{5, 70, 1200, 30000, 50, 2};
  const SModelOut o = NextModelNew(*rav, in);
  ASSERT_EQ(o.Code, 0);
  EXPECT_EQ(o.Rec.NoModel, 0);
  EXPECT_EQ(o.Rec.Stroke, 300);
  // The lead is kept in thousandths, so the text 2.5 becomes 2500.
  EXPECT_EQ(o.Lead, 2500);
  EXPECT_EQ(o.Rec.VerFileAtr, 1);
  EXPECT_EQ(o.Rec.NoRule, -1);
  EXPECT_EQ(o.Rec.GainPosBefore, 30);  // servo gain No. 5
  EXPECT_EQ(o.Rec.GainVelIBefore, 30000);
  EXPECT_TRUE(IsEmptyGainBefore(o.Org)) << "a new record keeps no gains before tuning of its own";
  EXPECT_GT(o.LoadMax, 0);
  EXPECT_GT(o.CffcntFrctnViscs, 0);
}

// The load page works on what the model page gave out, so model, lead and stroke are carried over
// from its result as the wizard would do.
TEST(WizardNextLib, CarrierLoadEdges) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  const SModelOut m = NextModelNew(*rav, NewIn());
  ASSERT_EQ(m.Code, 0);
  SLoadIn in;
  in.NoModel = m.Rec.NoModel;
  in.Lead = m.Lead;
  in.Stroke = m.Rec.Stroke;
  int32_t max = 0;
  // The library takes the lead as a real number, 2.5, while the page input above holds the same
  // lead as 2500.
  ASSERT_EQ(rav->GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi(in.NoModel, 2.5, 300, 0, 0, &max), 0);
  QString maxText, overText;
  // The limit comes from the library and not from a fixed number, so the test follows the sample
  // data. One unit more is the smallest load that must be refused with 25.
  ASSERT_EQ(CnvValToTextFrmt(max, kFrmtLoadLinear, &maxText), 0);
  ASSERT_EQ(CnvValToTextFrmt(max + 1, kFrmtLoadLinear, &overText), 0);
  const struct {
    QString load;
    int code;
  } cases[] = {{"", 73}, {"abc", 26}, {maxText, 0}, {overText, 25}, {"5.000", 0}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.load.toStdString());
    in.Load = c.load;
    EXPECT_EQ(NextLoad(*rav, in).Code, c.code);
  }
  in.Load = "5.000";
  const SLoadOut typed = NextLoad(*rav, in);
  // Three decimals: the text 5.000 is kept as 5000. A typed load leaves the identified inertia at
  // 0.
  EXPECT_EQ(typed.LoadCrrier, 5000);
  EXPECT_GT(typed.InrtiaTotal, 0);
  EXPECT_EQ(typed.InrtiaIdent, 0);
  // Identified: no identification yet, then a load above the maximum is cut.
  in.Typed = false;
  // With Typed off the load text no longer counts. The inertia text is still empty, which gives 73
  // just as an empty load does.
  EXPECT_EQ(NextLoad(*rav, in).Code, 73);
  double jtMax = 0;
  ASSERT_EQ(rav->CalcInrtiaEquivalntRavEriZevi(in.NoModel, 2.5, max, 300, &jtMax), 0);
  QString jt;
  // Twice the inertia at the maximum load, in units of 1e-9, so the load worked out from it lies
  // above the limit. The cast holds while jtMax stays below about 1.07.
  ASSERT_EQ(CnvValToTextFrmt(int32_t(jtMax * 2e9), kFrmtIdent9, &jt), 0);
  in.Jt = jt;
  in.Bm = "0.000002000";
  in.Dm = "0.006000";
  const SLoadOut ident = NextLoad(*rav, in);
  ASSERT_EQ(ident.Code, 0);
  EXPECT_EQ(ident.LoadCrrier, max);
  // The text 0.000002000 is 2e-6 and is kept in units of 1e-9, which gives 2000. The friction
  // torque has units of 1e-6, so 0.006000 gives 6000.
  EXPECT_EQ(ident.ViscsIdent, 2000);
  EXPECT_EQ(ident.TrqFrctnIdent, 6000);
  in.Bm = "x";
  EXPECT_EQ(NextLoad(*rav, in).Code, 17);
}

// Checks a trend and no exact gains: with the rest equal, a heavier load must need a larger
// proportional velocity gain, for methods 0 and 1 alike.
TEST(WizardNextLib, HeavierLoadsGiveLargerProportionalGains) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // The band limiter's data, as the window loads them.
  char16_t name[64];
  ASSERT_EQ(rav->GetDfltNameFileDatLimtrAdjstBandRavEriZevi(name, 64, 0, 0), 0);
  const std::u16string path = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String() + name;
  // The gain calculation asks the library for the limiter's values and gives code 30 if that
  // fails, so the file must be read before CalcGainTuned().
  ASSERT_EQ(rav->ReadFileDatLimtrAdjstBandRavEriZevi(path.c_str()), 0);
  const SModelOut m = NextModelNew(*rav, NewIn());
  ASSERT_EQ(m.Code, 0);
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    // Starts at 0 for each method, so the first gain must be positive and the two methods are not
    // compared with each other.
    int prev = 0;
    for (const char* load : {"0.500", "2.000", "5.000"}) {
      SLoadIn li;
      li.NoModel = m.Rec.NoModel;
      li.Lead = m.Lead;
      li.Stroke = m.Rec.Stroke;
      li.Load = load;
      const SLoadOut l = NextLoad(*rav, li);
      ASSERT_EQ(l.Code, 0);
      SGainIn in;
      in.Method = method;
      in.NoModel = m.Rec.NoModel;
      in.Lead = m.Lead;
      in.Stroke = m.Rec.Stroke;
      in.InrtiaTotal = l.InrtiaTotal;
      in.CffcntFrctnViscs = l.CffcntFrctnViscs;
      in.Rule = method == 1 ? 1 : -1;
      // A fresh copy for each load, since CalcGainTuned() writes its results into the record.
      SDatRcrdAdjsted r = m.Rec;
      STuned t;
      ASSERT_EQ(CalcGainTuned(*rav, in, &r, &t), 0);
      EXPECT_GT(t.VelLoopP, prev) << load;
      prev = t.VelLoopP;
      EXPECT_GE(r.GainPosTuned, 5);
      EXPECT_LE(r.GainPosTuned, kMaxGainPos);
      EXPECT_GT(r.BandVelTuned, 0);
    }
  }
}

// The user picks a record by its place in the candidate list, counted from 1, and gets back the
// library's record number for it.
TEST(WizardNextLib, StoredRecordCandidates) {
  const RavEriZeviFnTbl* rav = RavWithDb();
  ASSERT_NE(rav, nullptr);
  // An empty list holds no candidates.
  EXPECT_EQ(NextModelRcrd(*rav, {}, "1", 0).Code, 1);
  SModelOut m = NextModelNew(*rav, NewIn());
  ASSERT_EQ(m.Code, 0);
  m.Rec.LoadCrrier = 5000;
  m.Rec.InrtiaIdent = 120000;
  m.Rec.ViscsIdent = 2000;
  // The library copies the record into its list and returns the number; a negative one would mean
  // that it was not added.
  const int16_t no = rav->AddDatRcrdAdjstedRavEriZevi(&m.Rec);
  ASSERT_GE(no, 0);
  // The list has one candidate, so 0 and 2 lie outside it, and unreadable or empty text is refused
  // with the same code.
  for (const char* bad : {"0", "x", "2", ""}) EXPECT_EQ(NextModelRcrd(*rav, {no}, bad, 0).Code, 24) << bad;
  const SModelOut o = NextModelRcrd(*rav, {no}, "1", 0);
  ASSERT_EQ(o.Code, 0);
  EXPECT_EQ(o.NoRcrd, no);
  EXPECT_EQ(o.Lead, 2500);
  EXPECT_TRUE(o.Ident);
  // The record keeps the inertia in units of 1e-9 kgm²: 120000 becomes 0.00012.
  EXPECT_DOUBLE_EQ(o.InrtiaTotal, 120000e-9);
}

}  // namespace
}  // namespace tavi::wiz
