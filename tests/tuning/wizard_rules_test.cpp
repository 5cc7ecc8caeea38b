// The tuning wizard without widgets or the built library: page order,
// records (comment, filters, browsing, save target) and the tuned gains and
// Next refusals over a scripted library.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "tuning/wizard/WizardEdit.h"
#include "tuning/wizard/WizardNav.h"
#include "tuning/wizard/WizardNext.h"
#include "tuning/wizard/WizardRcrd.h"
#include "tuning/wizard/WizardSMotion.h"

namespace tavi::wiz {
namespace {

// With cap 1 the pages run 0, 1, 2, 4, 5, and manual tuning adds page 3 between 2 and 4. With cap
// 0 pages 2 and 3 drop out both ways, so 1 leads to 4 and 4 back to 1.
TEST(WizardNav, PageOrderWithItsOverrides) {
  const struct {
    int page, cap;
    bool manual;
    int next, back;
  } cases[] = {
      {0, 1, false, 1, 0},  {1, 1, false, 2, 0}, {2, 1, false, 4, 1}, {2, 1, true, 3, 1},
      {3, 1, true, 4, 2},   {4, 1, false, 5, 2}, {4, 1, true, 5, 3},  {5, 1, false, 0, 4},
      {1, 0, false, 4, 0},  {4, 0, false, 5, 1}, {4, 0, true, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " cap " << c.cap << " manual " << c.manual);
    EXPECT_EQ(NextPageTo(c.page, c.cap, c.manual), c.next);
    EXPECT_EQ(BackPageTo(c.page, c.cap, c.manual), c.back);
  }
  // The first page has no way back, which agrees with BackPageTo() giving 0 for page 0.
  EXPECT_FALSE(PageTblRavEriZevi[0].Back);
  EXPECT_EQ(PageTblRavEriZevi[5].NextCap, 98);
}

// The field holds 32 bytes, and a kanji takes two of them. A character that does not fit whole is
// dropped, because half of one would read back as something else.
TEST(WizardRcrd, CommentCutToWholeCharactersIn32Bytes) {
  const QString a30(30, u'a'), a31(31, u'a'), a32(32, u'a');
  const struct {
    QString text;
    int bytes;
    QString kept;
  } cases[] = {
      {a32, 32, a32},
      {a32 + "a", 32, a32},
      {a31 + QStringLiteral("漢"), 31, a31},  // its first byte would be byte 32
      {a30 + QStringLiteral("漢"), 32, a30 + QStringLiteral("漢")},
      {QStringLiteral("ｱｲｳ"), 3, QStringLiteral("ｱｲｳ")},  // half-width katakana: one byte each
      {QString(), 0, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    SDatRcrdAdjsted r;
    // Filled with a pattern so that both mistakes would show: bytes of the comment left uncleared
    // and bytes written behind it.
    std::memset(&r, 0x55, sizeof r);
    EXPECT_EQ(SetCommentRcrd(c.text, &r), c.bytes);
    // The rest of the field must be zero. A comment of the full 32 bytes leaves no room for a
    // closing zero, so CommentRcrd() has to stop at the field's end.
    for (int i = c.bytes; i < 32; ++i) EXPECT_EQ(r.Comment[i], 0);
    EXPECT_EQ(CommentRcrd(r), c.kept);
    EXPECT_EQ(r.KindDat, 0x5555);  // nothing past the comment
  }
}

// Leads are kept in thousandths and shown without trailing zeros: 12500 gives 12.5, 10000 gives
// 10, and 0 gives an empty text.
TEST(WizardRcrd, LeadTextsAndFilterTexts) {
  EXPECT_EQ(LeadText(10000), "10");
  EXPECT_EQ(LeadText(12500), "12.5");
  EXPECT_EQ(LeadText(2500), "2.5");
  EXPECT_EQ(LeadText(0), "");
  SRcrdFilter f;
  ASSERT_TRUE(ParseRcrdFilter("", "", &f));
  // An empty text leaves the filter value unset, which means no filtering by it and is not the
  // same as a filter for 0.
  EXPECT_FALSE(f.Lead);
  EXPECT_FALSE(f.Stroke);
  ASSERT_TRUE(ParseRcrdFilter("12.5", "300", &f));
  EXPECT_EQ(*f.Lead, 12500);
  EXPECT_EQ(*f.Stroke, 300);
  // Starts from a filled filter, so a refused text that had cleared or overwritten something would
  // show.
  SRcrdFilter g = f;
  for (const char* bad : {"x", "-3"}) {
    EXPECT_FALSE(ParseRcrdFilter("", bad, &g)) << bad;
    EXPECT_FALSE(ParseRcrdFilter(bad, "", &g)) << bad;
  }
  EXPECT_EQ(*g.Lead, 12500);  // unchanged on failure
}

// Zeroes the whole record first and then sets the four fields the filter looks at, cast to their
// 16 bits.
SDatRcrdAdjsted Rec(int kind, int model, int noLead, int stroke) {
  SDatRcrdAdjsted r{};
  r.KindDat = int16_t(kind);
  r.NoModel = uint16_t(model);
  r.NoLead = uint16_t(noLead);
  r.Stroke = uint16_t(stroke);
  return r;
}

// The results are places in the record list, so a filtered view can still address the record
// itself. Records whose model has no name drop out even without a filter: of kind 0, records 3 and
// 5 are missing because model 5 is unknown.
TEST(WizardRcrd, FilterAndModelListKeepRecordNos) {
  // Models 0 and 2 share a type name; model 5 is unknown to the data.
  const std::vector<SDatRcrdAdjsted> recs = {Rec(0, 0, 0, 300), Rec(0, 2, 1, 300), Rec(1, 1, 0, 300),
                                             Rec(0, 5, 0, 300), Rec(0, 1, 0, 100), Rec(0, 5, 1, 100)};
  int asked = 0;
  SRcrdNames names;
  names.nameOf = [&](int m) -> std::optional<QString> {
    // Counts the questions, to check below that a model's name is not asked for again and again.
    ++asked;
    if (m == 0 || m == 2) return QStringLiteral("SL28-S");
    if (m == 1) return QStringLiteral("SL42-M");
    return std::nullopt;
  };
  // Records keep a lead number and the filter a lead value, so the filter must translate: number 0
  // is 5000, the others used here are 10000.
  names.leadOf = [](int n) -> std::optional<int32_t> { return n == 0 ? 5000 : 10000; };
  const struct {
    const char* model;
    std::optional<int32_t> lead, stroke;
    int16_t kind;
    std::vector<int> want;
  } cases[] = {
      {"", {}, {}, 0, {0, 1, 4}},
      {"SL28-S", {}, {}, 0, {0, 1}},
      {"", 5000, {}, 0, {0, 4}},
      {"", {}, 100, 0, {4}},
      {"SL28-S", 10000, 300, 0, {1}},
      {"", {}, {}, 1, {2}},
      {"SL60-L", {}, {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    SRcrdFilter f;
    f.KindDat = c.kind;
    f.Model = QString::fromLatin1(c.model);
    f.Lead = c.lead;
    f.Stroke = c.stroke;
    EXPECT_EQ(FilterRcrds(recs, f, names), c.want);
  }
  asked = 0;
  bool leftOut = false;
  // The empty first entry stands for no filter. Models 0 and 2 have the same name and so share one
  // entry.
  EXPECT_EQ(RcrdModelNames(recs, 0, names, &leftOut), (QStringList{"", "SL28-S", "SL42-M"}));
  EXPECT_TRUE(leftOut);
  // Kind 0 has five records but just the model numbers 0, 2, 5 and 1, which makes four questions.
  EXPECT_EQ(asked, 4);  // one question per model No.
  // The flag still holds true from the call before, so RcrdModelNames() has to write false as well
  // as true.
  EXPECT_EQ(RcrdModelNames(recs, 1, names, &leftOut), (QStringList{"", "SL42-M"}));
  EXPECT_FALSE(leftOut);
}

// The number n is the one shown to the user, from 1, and the result an index from 0. Next at
// record 1 of 3 gives index 1, at record 3 it stays at 2; numbers out of range go to the nearest
// end, and an empty list gives -1.
TEST(WizardRcrd, BrowsingClampsAndStays) {
  const struct {
    EBrowse op;
    int32_t n;
    int count, want;
  } cases[] = {
      {EBrowse::Next, 1, 3, 1},    {EBrowse::Next, 3, 3, 2},   {EBrowse::Prev, 1, 3, 0},   {EBrowse::Prev, 3, 3, 1},
      {EBrowse::First, 2, 3, 0},   {EBrowse::Last, 1, 3, 2},   {EBrowse::Select, 0, 3, 0}, {EBrowse::Select, -4, 3, 0},
      {EBrowse::Select, 9, 3, 2},  {EBrowse::Select, 2, 3, 1}, {EBrowse::Next, 0, 0, -1},  {EBrowse::Last, 1, 0, -1},
      {EBrowse::Select, 1, 0, -1}, {EBrowse::Next, 40000, 32767, 32766},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.op) << " n " << c.n << " count " << c.count);
    EXPECT_EQ(BrowseIndex(c.op, c.n, c.count), c.want);
  }
}

TEST(WizardRcrd, SaveOfTheDefaultFileGoesToTheDataFolder) {
  const QString name = "RcrdAdjsted_D3_M0.oksd";
  const QString progDb = "/opt/tavi/DB_VOZAZU", dataDb = "/home/u/tavi/DB_VOZAZU";
  // The program's folder has no trailing separator, the data folder one;
  // either form joins alike.
  for (const QString prog : {"/opt/tavi", "/opt/tavi/"})
    for (const QString data : {"/home/u/tavi/", "/home/u/tavi"}) {
      SCOPED_TRACE((prog + " " + data).toStdString());
      std::vector<QString> made;
      const auto make = [&](bool ok) {
        return [&made, ok](const QString& f) {
          made.push_back(f);
          return ok;
        };
      };
      // The default file in the program's folder is not written in place: its data folder is
      // created first and the same name used there.
      EXPECT_EQ(RcrdSavePath(progDb + "/" + name, prog, data, name, make(true)), dataDb + "/" + name);
      EXPECT_EQ(made, std::vector<QString>{dataDb});
      // An empty current name counts as the default file.
      EXPECT_EQ(RcrdSavePath("", prog, data, name, make(true)), dataDb + "/" + name);
      // If the data folder cannot be created, or none is known as in the next line, the program's
      // folder is what remains.
      EXPECT_EQ(RcrdSavePath("", prog, data, name, make(false)), progDb + "/" + name);
      EXPECT_EQ(RcrdSavePath("", prog, "", name, make(true)), progDb + "/" + name);
      made.clear();
      // A file the user chose elsewhere keeps its path, and no folder is created for it; the same
      // goes for the default file already in the data folder.
      EXPECT_EQ(RcrdSavePath("/tmp/other.oksd", prog, data, name, make(true)), "/tmp/other.oksd");
      EXPECT_EQ(RcrdSavePath(dataDb + "/" + name, prog, data, name, make(true)), dataDb + "/" + name);
      EXPECT_TRUE(made.empty());
    }
}

TEST(WizardRcrd, EmptinessTests) {
  SDatRcrdAdjsted r{};
  // Gain set 0 is a real set, so "none" is -1 and a zeroed record does not count as empty until
  // this is set.
  r.NoGainSetBefore = -1;
  EXPECT_TRUE(IsEmptyGainBefore(r));
  EXPECT_TRUE(IsEmptyIdent(r));
  SDatRcrdAdjsted s = r;
  // Spare fields count too: a record with something in them is not empty.
  s.SpareBefore = 1;
  EXPECT_FALSE(IsEmptyGainBefore(s));
  s = r;
  s.NoGainSetBefore = 0;
  EXPECT_FALSE(IsEmptyGainBefore(s));
  s = r;
  s.ValIdentSpare = 1;
  EXPECT_FALSE(IsEmptyIdent(s));
}

// ---- A scripted library -----------------------------------------------------------

struct Script {
  // The defaults lie within the limits the gains are cut to, so a test that is not about the
  // limits sees them unchanged.
  int32_t gainPos = 30, ff = 70, rate = 100, filter = 50, crrnt = 2;
  double band = 60, breakPI = 20, p = 100, i = 1000, ti = 10, rateManual = 0.5;
  std::string failing;              // name of the one call that fails
  std::map<std::string, double> viscs;  // viscous friction each call received
};
// The table holds plain function pointers, whose lambdas cannot capture, so they reach the script
// through this one object. Tests assign a new Script before a run, which also clears the recorded
// friction.
Script S;

// Some names serve two entries, the stored value and the calculated one: gainPos, band, filter and
// crrnt. One name therefore covers the failure under more than one method.
int32_t Sts(const char* name) { return S.failing == name ? 2 : 0; }

RavEriZeviFnTbl Scripted() {
  RavEriZeviFnTbl t;
  t.GetDatLimtrAdjstBandTgtAdjstrRavEriZevi = [](int32_t, double* a, double* b, double* lo, double* hi) {
    *a = 1, *b = 100, *lo = 5, *hi = 50;
    // The outputs are filled even when the status reports a failure, so a caller that skips the
    // status would go on with numbers that look right.
    return Sts("limiter");
  };
  t.GetGainPosFromAtrDatStrokeRavEriZevi = [](int32_t, double, int32_t, int32_t* g) {
    *g = S.gainPos;
    return Sts("gainPos");
  };
  t.GetNoAtrDatStrokeRavEriZevi = [](int32_t, double, int32_t, int32_t* n) {
    *n = 7;
    return Sts("noStroke");
  };
  t.GetBandCntrlVelFromAtrDatStrokeRavEriZevi = [](int32_t, double* b) {
    *b = S.band;
    return Sts("band");
  };
  t.GetGainPosFeedfrwrdRavEriZevi = [](int32_t, double, int32_t, int32_t* g) {
    *g = S.ff;
    return Sts("ff");
  };
  t.GetRateAttnuatnFromAtrDatStrokeRavEriZevi = [](int32_t, double, int32_t, int32_t* r) {
    *r = S.rate;
    return Sts("rate");
  };
  t.CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi = [](double, double v, double, double, double, double,
                                                                 double* f) {
    // Notes the viscous friction passed in under the call's name; the friction test compares it
    // afterwards.
    S.viscs["breakPI"] = v;
    *f = S.breakPI;
    return Sts("breakPI");
  };
  t.GetCnstntTimeFilterTrqFromAtrDatStrokeRavEriZevi = [](int32_t, double, int32_t, int32_t* f) {
    *f = S.filter;
    return Sts("filter");
  };
  t.GetNoBandCntrlCrrntFromAtrDatStrokeRavEriZevi = [](int32_t, double, int32_t, int32_t* n) {
    *n = S.crrnt;
    return Sts("crrnt");
  };
  t.CalcGainPosWithArgInrtiaRavEriZevi = [](int32_t, double, int32_t, double, double v, int32_t, int32_t* g) {
    S.viscs["gainPos"] = v;
    *g = S.gainPos;
    return Sts("gainPos");
  };
  t.CalcBandCntrlVelWithArgInrtiaRavEriZevi = [](int32_t, double, int32_t, double, double, int32_t, double* b) {
    *b = S.band;
    return Sts("band");
  };
  t.CalcBandFilterTrqWithArgInrtiaRavEriZevi = [](int32_t, double, int32_t, double, double, int32_t, double* b) {
    *b = 400;
    return Sts("bandFilter");
  };
  t.CalcCnstntTimeFilterTrqRavEriZevi = [](double, int32_t* f) {
    *f = S.filter;
    return Sts("filter");
  };
  t.CalcBandCntrlCrrntWithArgInrtiaRavEriZevi = [](int32_t, double, int32_t, double, double, int32_t, double* b) {
    *b = 1000;
    return Sts("bandCrrnt");
  };
  t.CalcNoBandCntrlCrrntRavEriZevi = [](double, int32_t* n) {
    *n = S.crrnt;
    return Sts("crrnt");
  };
  t.CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi = [](double, double v, double, double, double* r) {
    S.viscs["rate"] = v;
    *r = S.rateManual;
    return Sts("rateManual");
  };
  t.CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi = [](int32_t, double, double v, double, double* g) {
    S.viscs["p"] = v;
    *g = S.p;
    return Sts("p");
  };
  t.CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi = [](int32_t, double, double, double, int32_t,
                                                                       double* g) {
    *g = S.i;
    return Sts("i");
  };
  t.CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi = [](int32_t, double, double, double, int32_t,
                                                                             double* t) {
    *t = S.ti;
    return Sts("ti");
  };
  return t;
}

// A plain input with method as the one variable. Lead is in thousandths, inertia and frictions are
// real numbers.
SGainIn GainIn(int method) {
  SGainIn in;
  in.Method = method;
  in.Lead = 10000;
  in.Stroke = 300;
  in.InrtiaTotal = 1e-4;
  in.CffcntFrctnViscs = 3e-5;
  in.TrqFrctnDynamic = 0.02;
  in.Rule = 1;
  // The same six numbers the scripted library gives for the calculated values, so the manual
  // method starts from like values.
  in.Adj = {30, 60, 70, 20, 400, 1000};
  return in;
}

// Each scripted value is set above its limit and must come out cut: position gain 200 to 160,
// feedforward 150 to 100, filter 3000 to 2500, velocity gains 40000 to 27661 and 300000 to 217270.
TEST(WizardGains, CapsAndRounding) {
  const RavEriZeviFnTbl fn = Scripted();
  for (int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    S = Script{};
    S.gainPos = 200;
    S.i = 300000;
    S.p = 40000;
    S.ff = 150;
    S.filter = 3000;
    S.crrnt = 9;
    S.rateManual = 0.123;
    SGainIn in = GainIn(method);
    // Method 2 takes these from the user's adjustments and not from the library, so they must
    // exceed the limits here as well.
    in.Adj.GainPos = 200;
    in.Adj.GainFf = 150;
    SDatRcrdAdjsted r{};
    STuned t;
    ASSERT_EQ(CalcGainTuned(fn, in, &r, &t), 0);
    EXPECT_EQ(r.GainPosTuned, 160);
    EXPECT_EQ(r.GainFfTuned, 100);
    EXPECT_EQ(r.FilterTrqTuned, 2500);
    EXPECT_EQ(r.NoBandCrrntTuned, 4);
    EXPECT_EQ(t.VelLoopP, 27661);
    EXPECT_EQ(t.VelLoopI, 217270);
    // The library gives a ratio: 0.123 is 12.3 percent and becomes 13. The other methods take the
    // stored rate, 100.
    EXPECT_EQ(r.RateAttnTuned, method == 2 ? 13 : 100);  // a manual rate is rounded up
  }
}

// Method 0 works without viscous friction even if the manual switch is set, method 1 uses it, and
// in method 2 the switch decides.
TEST(WizardGains, ViscousFrictionByMethod) {
  const RavEriZeviFnTbl fn = Scripted();
  const struct {
    int method;
    bool viscsManual;
    double want;
  } cases[] = {{0, true, 0}, {1, false, 3e-5}, {2, false, 0}, {2, true, 3e-5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << c.viscsManual);
    S = Script{};
    SGainIn in = GainIn(c.method);
    in.ViscsManual = c.viscsManual;
    SDatRcrdAdjsted r{};
    STuned t;
    ASSERT_EQ(CalcGainTuned(fn, in, &r, &t), 0);
    // Compared exactly, since the friction is passed on as it is and not calculated with.
    EXPECT_EQ(S.viscs["p"], c.want);
    // Method 2 passes its friction to the call for the attenuation rate, the others to the one for
    // the PI break frequency.
    EXPECT_EQ(S.viscs[c.method == 2 ? "rate" : "breakPI"], c.want);
  }
}

TEST(WizardGains, IdentificationValuesAndFilterOff) {
  const RavEriZeviFnTbl fn = Scripted();
  S = Script{};
  SDatRcrdAdjsted r{};
  // Values that must go: identification results left in the record would otherwise be stored
  // beside a load that was typed.
  r.InrtiaIdent = r.ViscsIdent = r.TrqFrctnIdent = 99;
  STuned t;
  SGainIn in = GainIn(1);
  ASSERT_EQ(CalcGainTuned(fn, in, &r, &t), 0);  // a typed load clears them
  EXPECT_EQ(r.InrtiaIdent, 0);
  EXPECT_EQ(r.ViscsIdent, 0);
  EXPECT_EQ(r.TrqFrctnIdent, 0);
  in.Typed = false;
  ASSERT_EQ(CalcGainTuned(fn, in, &r, &t), 0);
  // 1e-4 kgm² in units of 1e-9 is 100000. The friction 3e-5 has the same unit and gives 30000; the
  // torque 0.02 has units of 1e-6 and gives 20000.
  EXPECT_EQ(r.InrtiaIdent, 100000);  // 1e-9 kgm²
  EXPECT_EQ(r.ViscsIdent, 30000);
  EXPECT_EQ(r.TrqFrctnIdent, 20000);
  SGainIn m = GainIn(2);
  m.FilterOff = true;
  ASSERT_EQ(CalcGainTuned(fn, m, &r, &t), 0);
  // The script would give 50, so 0 shows that FilterOff wins over the calculated filter.
  EXPECT_EQ(r.FilterTrqTuned, 0);
}

TEST(WizardGains, EveryLibraryFailureIs30) {
  const RavEriZeviFnTbl fn = Scripted();
  const struct {
    int method;
    // The name of the scripted call that reports a failure; the method beside it is one that makes
    // this call.
    const char* failing;
  } cases[] = {{0, "limiter"}, {0, "gainPos"}, {0, "noStroke"}, {0, "band"},       {0, "ff"},
               {0, "rate"},    {0, "breakPI"}, {0, "filter"},   {0, "crrnt"},      {1, "gainPos"},
               {1, "band"},    {1, "breakPI"}, {1, "bandFilter"}, {1, "bandCrrnt"}, {2, "rateManual"},
               {2, "filter"},  {2, "crrnt"},   {0, "p"},        {1, "i"},          {2, "ti"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << c.failing);
    S = Script{};
    S.failing = c.failing;
    SDatRcrdAdjsted r{};
    STuned t;
    // A mark that must survive: the tuned gains may be handed over only when the whole calculation
    // has succeeded.
    t.VelLoopP = 5;
    EXPECT_EQ(CalcGainTuned(fn, GainIn(c.method), &r, &t), 30);
    EXPECT_EQ(t.VelLoopP, 5);  // the window's gains stay
  }
  SDatRcrdAdjsted r{};
  STuned t;
  const RavEriZeviFnTbl empty;
  // A table with no entry set must be noticed before a call goes through a null pointer, and gives
  // the same code as a failing call.
  EXPECT_EQ(CalcGainTuned(empty, GainIn(0), &r, &t), 30);
  // Methods run from 0 to 2; an unknown one is refused with 30 too.
  EXPECT_EQ(CalcGainTuned(fn, GainIn(3), &r, &t), 30);
}

}  // namespace
}  // namespace tavi::wiz

namespace tavi::wiz {
namespace {

// The edits' formats by tag and which edits take which shared handling.
TEST(WizardEdit, FormatsByTagFilterAndReformat) {
  // Tags -1 and 36 lie just outside the table, whose last format is 35, and give null, so callers
  // must test before they use the format.
  EXPECT_EQ(FrmtEdit(-1), nullptr);
  EXPECT_EQ(FrmtEdit(36), nullptr);
  const SFrmtVal* kg = FrmtEdit(7);
  const SFrmtVal* kgm2 = FrmtEdit(16);
  ASSERT_TRUE(kg && kgm2);
  EXPECT_EQ(kg->Max, 999999);
  EXPECT_EQ(kgm2->QntDecimal, 6);
  EXPECT_EQ(FrmtEdit(35)->QntDigit, 28);
  // Text already in the edit and the key that follows. The check is on the text that would result:
  // 5.12 may take one more digit, 5.123 may not.
  struct Key {
    int tag;
    const char* text;
    QChar key;
    bool ok;
  } keys[] = {
      {0, "123", u'4', true},    {0, "12345", u'6', false},  {0, "12", u'.', false},  // stroke
      {7, "5.12", u'3', true},   {7, "5.123", u'4', false},                          // kg, 3 decimals
      {16, "0.12345", u'6', true}, {16, "0.123456", u'7', false},                    // kgm², 6 decimals
      {8, "9.9", u'9', true},    {8, "9.99", u'9', false},                           // acceleration
      {3, "abcdefghijabcdefghijabcdefghij1", u'2', true},                           // comment, 32 columns
      {3, "abcdefghijabcdefghijabcdefghij12", u'3', false},
  };
  for (const Key& k : keys) {
    const QString t = QString::fromLatin1(k.text);
    // The position passed is the text's length, so the key is judged as typed at the end.
    EXPECT_EQ(ChkKeyFrmt(*FrmtEdit(k.tag), k.key, t, int(t.size()), 0), k.ok) << k.tag << " " << k.text;
  }
  EXPECT_EQ(ReFrmtText(*kg, "5"), "5.000");
  // The three kinds of handling are looked up by the edit's name and do not imply one another:
  // edtBandFilterState is selected on a click but neither filters keys nor is formatted again.
  struct Names {
    const char16_t* name;
    bool click, key, exit;
  } names[] = {
      {u"edtSelectModelNewKindModelStroke", true, true, true},
      {u"edtSelectModelLogKindModelStroke", true, true, false},  // filters when left
      {u"edtSelectModelNumerator", false, true, false},
      {u"edtSelectModelComment", false, true, false},
      {u"edtMassTransportAssignment", true, true, true},
      {u"edtMassTransport_MassTransport", true, true, true},
      {u"edtMassTransportVelocity", true, true, false},  // a handler of its own
      {u"edtBandFilterState", true, false, false},
      {u"edtTestRunMassTransport", false, true, false},
      {u"edtTestRunDeceleration", true, true, true},
      {u"edtManualTuningSettingPG", false, false, false},
  };
  for (const Names& n : names) {
    const QStringView v(n.name);
    EXPECT_EQ(SelAllOnClick(v), n.click) << v.toString().toStdString();
    EXPECT_EQ(KeyFiltered(v), n.key) << v.toString().toStdString();
    EXPECT_EQ(ReFrmtOnExit(v), n.exit) << v.toString().toStdString();
  }
}

// cmbNoGain: "*" the loaded record's own gains, a set No. the values read
// at opening, anything else changes nothing.
TEST(WizardRcrd, ChoosingTheGainsBeforeTuning) {
  std::array<int32_t, 25> vals{};
  // Each value tells its own index, 10 + i, so the expected numbers show which element was read.
  for (int i = 0; i < 25; ++i) vals[size_t(i)] = 10 + i;
  SDatRcrdAdjsted org{};
  org.NoGainSetBefore = -1;
  org.GainPosBefore = 77;
  org.GainVelIBefore = 123456;
  struct Case {
    const char* text;
    bool ok;
    int16_t set, pos, ff;
    int32_t velI;
  } cases[] = {
      {"*", true, -1, 77, 0, 123456},
      {"0", true, 0, 10 * 5 + 5, 11, 13},
      {"2", true, 2, 22 * 5 + 5, 23, 25},
      {"3", true, 3, 28 * 5 + 5, 29, 31},
      {"4", false, 9, 9, 9, 9},
      {"x", false, 9, 9, 9, 9},
      {"", false, 9, 9, 9, 9},
  };
  for (const Case& c : cases) {
    SDatRcrdAdjsted r{};
    // Filled with 9 so that a refused text can be seen to leave the record as it was.
    r.NoGainSetBefore = r.GainPosBefore = r.GainFfBefore = 9;
    r.GainVelIBefore = 9;
    EXPECT_EQ(ChooseGainBefore(QString::fromLatin1(c.text), "*", vals.data(), vals.size(), org, &r), c.ok) << c.text;
    EXPECT_EQ(r.NoGainSetBefore, c.set) << c.text;
    EXPECT_EQ(r.GainPosBefore, c.pos) << c.text;
    EXPECT_EQ(r.GainFfBefore, c.ff) << c.text;
    EXPECT_EQ(r.GainVelIBefore, c.velI) << c.text;
  }
  // A single gain set's values: set 1 is not there.
  SDatRcrdAdjsted r{};
  // Six values hold set 0 alone. Set 1 would need the indexes 6 to 11, so the length passed in
  // must limit the choice and not the digit.
  EXPECT_FALSE(ChooseGainBefore("1", "*", vals.data(), 6, org, &r));
}

TEST(WizardRcrd, WhereTheOpenDialogStarts) {
  // Says yes to the data folder's DB_VOZAZU and to nothing else, in the form without a trailing
  // separator.
  const auto holds = [](const QString& f) { return f == "/data/DB_VOZAZU"; };
  const auto none = [](const QString&) { return false; };
  for (const char* prog : {"/prog", "/prog/"}) {
    SCOPED_TRACE(prog);
    // The folder of the file in use comes first and is taken although holds() would say no to it.
    EXPECT_EQ(RcrdOpenFolder("/x/y/r.oksd", prog, "/data/", holds), "/x/y");
    EXPECT_EQ(RcrdOpenFolder("", prog, "/data/", holds), "/data/DB_VOZAZU");
    EXPECT_EQ(RcrdOpenFolder("", prog, "/data", holds), "/data/DB_VOZAZU");
    // Without records in the data folder, or without a data folder as in the next line, the dialog
    // starts in the program's folder.
    EXPECT_EQ(RcrdOpenFolder("", prog, "/data/", none), "/prog/DB_VOZAZU");
    EXPECT_EQ(RcrdOpenFolder("", prog, "", holds), "/prog/DB_VOZAZU");
  }
}

TEST(WizardSMotion, TheFirstChangedSetAndTheListThatWritesBack) {
  // Four values, one per gain set, and a fifth that all sets share.
  const SValSMotion init{10, 11, 12, 13, 100};
  struct Case {
    SValSMotion now;
    int sets, first;
  } cases[] = {
      {{10, 11, 12, 13, 100}, 4, -1}, {{10, 11, 99, 13, 100}, 4, 2}, {{10, 11, 99, 13, 100}, 1, -1},
      {{10, 11, 12, 13, 90}, 1, 0},   {{9, 11, 12, 13, 100}, 4, 0},
  };
  // Sets not in use are passed over: a change at index 2 is found with four sets and gives -1 with
  // one. A change of the shared fifth value is reported as set 0.
  for (const Case& c : cases) EXPECT_EQ(FirstChangedSMotion(c.now, init, c.sets), c.first) << c.sets;
  uint16_t addr[25] = {};
  // Addresses tell their index as well, so the expected list shows which were picked.
  for (int i = 0; i < 25; ++i) addr[i] = uint16_t(0x100 + i);
  // Takes the second address of each set, indexes 1, 7, 13 and 19, which gives 0x101, 0x107, 0x10d
  // and 0x113. The shared value's address follows last, and Addr and Val must keep the same order.
  const SParaList four = ListValSMotion(init, 4, addr, 0x500);
  EXPECT_EQ(four.Addr, (std::vector<uint16_t>{0x101, 0x107, 0x10d, 0x113, 0x500}));
  EXPECT_EQ(four.Val, (std::vector<int32_t>{10, 11, 12, 13, 100}));
  const SParaList one = ListValSMotion(init, 1, addr, 0x500);
  EXPECT_EQ(one.Addr, (std::vector<uint16_t>{0x101, 0x500}));
  EXPECT_EQ(one.Val, (std::vector<int32_t>{10, 100}));
}

}  // namespace
}  // namespace tavi::wiz
