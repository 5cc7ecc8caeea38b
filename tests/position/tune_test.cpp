// The simple tuning's helpers: the setting words, the checks and texts over
// the built tuning library, the data files of a driver, and the write of
// the setting into a simulated controller.
#include <QCoreApplication>
#include <QTemporaryDir>

#include "link/ParaWrtJob.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/TuneItems.h"
#include "position/tune/ActWrite.h"
#include "position/tune/CTOptimz.h"
#include "tests/position/TuneRig.h"
#include "tests/tuning/LimitLoads.h"

namespace tavi::test {
namespace {

// Shows where the fields lie in the words. Lead 5 goes above model 3 as 0x00050003. The second
// word holds the spare byte, the flags and the stroke from the top down, and a stroke of -2 fills
// just its low half as FFFE, without spilling its sign into the flags.
TEST(TuneWords, SettingWordsRoundTrip) {
  SDatActuator s;
  s.NoModel = 3;
  s.NoLead = 5;
  s.Stroke = -2;
  s.Flags = 0x35;
  s.Spare = 0xA5;
  s.Load = {1, -1, 70000, 0};
  const ActWords w = ActToWords(s);
  EXPECT_EQ(w[0], 0x00050003u);
  EXPECT_EQ(w[1], 0xA535FFFEu);
  EXPECT_EQ(w[3], 0xFFFFFFFFu);
  SDatActuator t;
  ActFromWords(w, &t);
  EXPECT_TRUE(SameActWords(s, t));
}

// The first word is lead 1 above model 2. The first case repeats the stored setting; each other
// case alters one thing, in turn the model, the lead, the posture and the custom data, and each of
// those alone must count as a change.
TEST(TuneWords, ChangesThatClearLoads) {
  const uint32_t stn1 = 0x00010002u, stn2 = Stn2(100, true, false);
  struct Case {
    int model, lead;
    bool vertical, custom, changed;
  } const cases[] = {
      {2, 1, true, false, false}, {3, 1, true, false, true}, {2, 0, true, false, true},
      {2, 1, false, false, true}, {2, 1, true, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsActuatorSetChanged(stn1, stn2, c.model, c.lead, c.vertical, c.custom), c.changed);
  // Only the stroke differs: no load changed, no flag cleared.
  SDatActuator a, b;
  a.Flags = b.Flags = 0x0F;
  a.Stroke = 100;
  b.Stroke = 200;
  EXPECT_FALSE(CmpLoadActuatorSet(&a, b));
  EXPECT_EQ(a.Flags, 0x0F);
  // Load 2 now differs from b's, so bit 2 of the flags is cleared: 0x0F becomes 0x0B. The bits of
  // the three equal loads stay.
  a.Load[2] = 5000;
  EXPECT_TRUE(CmpLoadActuatorSet(&a, b));
  EXPECT_EQ(a.Flags, 0x0B);
}

// The texts are rounded to the nearest unit and not cut: 12.3456 becomes 12346 thousandths and
// 0.305 becomes 31 hundredths. A text that is no number gives 0, so a caller cannot tell it from a
// real zero by the result.
TEST(TuneWords, GridTextHelpers) {
  EXPECT_EQ(TextToIntX1000(QStringLiteral("12.3456")), 12346);
  EXPECT_EQ(TextToIntX100(QStringLiteral("0.305")), 31);
  EXPECT_EQ(TextToIntX100(QStringLiteral("abc")), 0);
  EXPECT_TRUE(IsTextOne(QStringLiteral("1")));
  EXPECT_FALSE(IsTextOne(QStringLiteral("x")));
  EXPECT_FALSE(IsTextOne(QStringLiteral("2")));
  EXPECT_TRUE(ChkTextFilled4(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")));
  EXPECT_FALSE(ChkTextFilled4(QStringLiteral("a"), QString(), QStringLiteral("c"), QStringLiteral("d")));
  struct Case {
    const char *pos, *inc;
    int rc, incremental;
    int32_t distance;
  } const cases[] = {
      {"", "0", 0, 1, -1}, {"-12.5", "1", 0, 1, 1250}, {"12.5", "0", 0, 0, -1}, {"12.5", "", 0, 0, -1},
      {"x", "1", -1, 9, 9},
  };
  // The distance is in hundredths without its sign, so "-12.5" gives 1250. An empty position
  // counts as incremental with distance -1, even where the cell says "0". An absolute row also has
  // distance -1. A position that is no number returns -1 and leaves both outputs at the 9 set
  // here.
  for (const Case& c : cases) {
    int incremental = 9;
    int32_t distance = 9;
    EXPECT_EQ(GetDistncIncCell(QString::fromUtf8(c.pos), QString::fromUtf8(c.inc), &incremental, &distance), c.rc)
        << c.pos;
    EXPECT_EQ(incremental, c.incremental) << c.pos;
    EXPECT_EQ(distance, c.distance) << c.pos;
  }
  // The distance between two positions is in thousandths, unlike the one above: 10.5 and 3 give
  // 7500. An empty cell gives 0, the same as two equal positions, so callers can treat both as no
  // distance.
  EXPECT_EQ(GetDistncPntCells(QStringLiteral("10.5"), QStringLiteral("3")), 7500);
  EXPECT_EQ(GetDistncPntCells(QStringLiteral("10.5"), QString()), 0);
  EXPECT_EQ(GetDistncPntCells(QStringLiteral("7"), QStringLiteral("7")), 0);
}

class Tune : public TuneRig {};

// In the cases with kind 2 the number is made of two parts: 2 when GSUL is 100 or less, and 1
// unless BUDO is 1 and bit 18 of ATYP is set. GSUL 101 with both present thus gives 0, and GSUL
// 100 with neither gives 3. Kind 0 gives 3 even with values that would give 0 for kind 2.
TEST_F(Tune, DriverVariantFromOutputAndScheduling) {
  AddTuneAxis();
  struct Case {
    int kind;
    int32_t budo, atyp, gsul;
    int variant;
  } const cases[] = {
      {0, 1, 1 << 18, 150, 3}, {2, 0, 0, 150, 1},         {2, 0, 0, 100, 3},      {2, 1, 1 << 18, 100, 2},
      {2, 1, 1 << 18, 101, 0}, {2, 1, 0, 101, 1},         {2, 1, 0, 100, 3},
  };
  for (const Case& c : cases) {
    // The values are written into the axis's register image, so no link is needed for the function
    // to see them.
    SetMapItemLong(0, mi::BUDO.Area, mi::BUDO.Item, 0, c.budo);
    SetMapItemLong(0, mi::ATYP.Area, mi::ATYP.Item, 0, c.atyp);
    SetMapItemLong(0, mi::GSUL.Area, mi::GSUL.Item, 0, c.gsul);
    EXPECT_EQ(GetVariantDrvTune(0, c.kind), c.variant) << c.kind << " " << c.budo << " " << c.gsul;
  }
}

// The longest stroke is asked from the library, so the two cases at the border hold for the data
// in use: that stroke passes and one more fails. The low half of the first word is the model,
// where FFFF reads as -1 and 0x63 as 99, and the high half is the lead.
TEST_F(Tune, ChecksASettingAgainstTheDatabase) {
  int32_t maxStroke = 0;
  ASSERT_EQ(TuneTbl()->GetMaxStrokeRavEriZevi(0, &maxStroke), 0);
  struct Case {
    uint32_t stn1, stn2;
    int ok;
  } const cases[] = {
      {kStn1Sl28Lead5, Stn2(100), 1},
      {kStn1Sl28Lead5, Stn2(maxStroke), 1},
      {kStn1Sl28Lead5, Stn2(maxStroke + 1), 0},
      {kStn1Sl28Lead5, Stn2(24), 0},
      {0x0001FFFFu, Stn2(100), 0},      // negative model
      {0x00010063u, Stn2(100), 0},      // unknown model
      {0x00630000u, Stn2(100), 0},      // unknown lead
      {0x00040003u, Stn2(90), 1},       // the rotary model with its gear ratio
  };
  for (const Case& c : cases) EXPECT_EQ(ChkActuatorSet(c.stn1, c.stn2), c.ok) << std::hex << c.stn1 << " " << c.stn2;
}

TEST_F(Tune, TextsOfASetting) {
  SActTexts t;
  // A first word of all ones means that no actuator is set. That is not an error: the call returns
  // 0 with the four value texts empty, and still gives the labels.
  ASSERT_EQ(GetTextActuatorSet(0xFFFFFFFFu, Stn2(100), &t), 0);
  EXPECT_TRUE(t.Type.isEmpty() && t.Lead.isEmpty() && t.Stroke.isEmpty() && t.Posture.isEmpty());
  EXPECT_EQ(t.LeadLabel, MsgTextAbs(1146));
  EXPECT_EQ(t.StrokeLabel, MsgTextAbs(1148));
  ASSERT_EQ(GetTextActuatorSet(kStn1Sl28Lead5, Stn2(150, true), &t), 0);
  EXPECT_EQ(t.Type, QStringLiteral("SL28-S"));
  EXPECT_EQ(t.Lead, QStringLiteral("5"));
  EXPECT_EQ(t.Stroke, QStringLiteral("150"));
  EXPECT_EQ(t.Posture, MsgTextAbs(1153));
  EXPECT_EQ(t.Product, MsgTextAbs(1216));
  // Model 3 is rotary, so the lead and stroke labels change to messages 1147 and 1149. The custom
  // data flag changes the product text from 1216 to 1217.
  ASSERT_EQ(GetTextActuatorSet(0x00040003u, Stn2(90, false, true), &t), 0);
  EXPECT_EQ(t.LeadLabel, MsgTextAbs(1147));
  EXPECT_EQ(t.StrokeLabel, MsgTextAbs(1149));
  EXPECT_EQ(t.Posture, MsgTextAbs(1152));
  EXPECT_EQ(t.Product, MsgTextAbs(1217));
  // A setting that names a known actuator but has an impossible stroke is an error, unlike one
  // that is not set.
  EXPECT_EQ(GetTextActuatorSet(kStn1Sl28Lead5, Stn2(999), &t), -1);

  SDatActuator s;
  // The second load is all ones, not set, and must empty a text that holds "1.500" from the call
  // before.
  ActFromWords({kStn1Sl28Lead5, Stn2(150), 1500, 0xFFFFFFFFu, 0, 2}, &s);
  QString text = QStringLiteral("x");
  EXPECT_EQ(GetTextLoadActuatorSet(s, 0, &text), 0);
  EXPECT_EQ(text, QStringLiteral("1.500"));
  EXPECT_EQ(GetTextLoadActuatorSet(s, 1, &text), 0);
  EXPECT_TRUE(text.isEmpty());
  // The same number 1500 is shown with six decimals for the rotary model, as 0.001500, where the
  // linear one shows 1.500.
  ActFromWords({0x00040003u, Stn2(90), 1500, 0, 0, 0}, &s);
  EXPECT_EQ(GetTextLoadActuatorSet(s, 0, &text), 0);
  EXPECT_EQ(text, QStringLiteral("0.001500"));
}

TEST_F(Tune, DerivedValuesAndTheSMotionLimit) {
  AddTuneAxis();
  // Written before the derived values are worked out, because they take the S-motion value from
  // the image. The low half alone is used: 0x00010032 gives 0x32.
  SetMapItemLong(0, mi::SCRV.Area, mi::SCRV.Item, 0, 0x00010032);
  SDatActuator h, v;
  ActFromWords({kStn1Sl28Lead5, Stn2(150), 1000, 1000, 3000, 3000}, &h);
  ActFromWords({kStn1Sl28Lead5, Stn2(150, true), 1000, 1000, 3000, 3000}, &v);
  ASSERT_EQ(SetDatDerivedActuator(&h, 0), 0);
  ASSERT_EQ(SetDatDerivedActuator(&v, 0), 0);
  EXPECT_DOUBLE_EQ(h.Lead, 5.0);
  EXPECT_EQ(h.Scrv, 0x32);
  EXPECT_GT(h.Viscs, 0);
  EXPECT_GT(h.FrctnDyn, 0);
  // The two settings differ in posture alone; a vertical axis can carry less than a horizontal
  // one.
  EXPECT_LT(v.MaxLoad, h.MaxLoad);
  int32_t light = 0, heavy = 0;
  // The load is chosen by its index: 0 is 1000 and 2 is 3000, and the heavier one must allow less
  // acceleration. There are four loads, so index 4 is refused.
  ASSERT_EQ(GetMaxAccSMotion(h, 0, 200000, 0, 1, &light), 0);
  ASSERT_EQ(GetMaxAccSMotion(h, 0, 200000, 2, 1, &heavy), 0);
  EXPECT_GT(light, heavy);
  EXPECT_NE(GetMaxAccSMotion(h, 0, 200000, 4, 1, &heavy), 0);
  SDatActuator bad;
  ActFromWords({0x00010063u, Stn2(150), 0, 0, 0, 0}, &bad);
  EXPECT_NE(SetDatDerivedActuator(&bad, 0), 0);
  // A gain set beyond the last, 3, gives a feed-forward of 0 instead of a read past the table.
  EXPECT_EQ(GetGainSetPosFf(0, 4), 0);
}

// The library's file name goes under the data folder as it is: a name that
// would leave it is refused.
int32_t NameOutside(char16_t* buf, int32_t len, int32_t, int32_t, int32_t) {
  const char16_t name[] = u"../AtrDatActuator_M0_D3.csv";
  // std::size of the array counts the closing zero too, so a buffer that holds the letters but not
  // the zero is answered with 4.
  if (len < int32_t(std::size(name))) return 4;
  std::copy(std::begin(name), std::end(name), buf);
  return 0;
}
// This name stays below the data folder, yet it is refused like the one that climbs out of it: a
// file name may not bring a folder with it.
int32_t NameWithFolder(char16_t* buf, int32_t len, int32_t, int32_t, int32_t) {
  const char16_t name[] = u"sub/AtrDatActuator_M0_D3.csv";
  if (len < int32_t(std::size(name))) return 4;
  std::copy(std::begin(name), std::end(name), buf);
  return 0;
}

TEST_F(Tune, DataFileNamesStayInTheDataFolder) {
  EXPECT_EQ(ExistFileAtrDatActuator(0, 3), 1);
  EXPECT_EQ(ExistFileAtrDatActuator(0, 2), 0);
  for (auto fn : {&NameOutside, &NameWithFolder}) {
    // A copy of the real table with one function replaced, so that the refusal can come from the
    // name alone. The test checks all three callers: the name and the load return -1, and the
    // existence check says 0 and not an error.
    RavEriZeviFnTbl t = *TuneTbl();
    t.GetDfltNameFileAtrDatActuatorRavEriZevi = fn;
    SmplTuneLib().fn = &t;
    QString path;
    EXPECT_EQ(NameFileAtrDatActuator(0, 3, 0, &path), -1);
    EXPECT_EQ(LoadFileAtrDatActuator(0, 3, 0), -1);
    EXPECT_EQ(ExistFileAtrDatActuator(0, 3), 0);
  }
}

TEST_F(Tune, OfferedWithCustomDataOrItsFallback) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A variable named std does not disturb std:: in this test, because the name before :: is looked
  // up among namespaces and types only.
  const QString std = dir.filePath(QStringLiteral("AtrDatActuator_M0_D3.csv"));
  const QString custom = dir.filePath(QStringLiteral("AtrDatActuator_M0_D3_C.csv"));
  ASSERT_TRUE(QFile::copy(SampleDbFolder() + QStringLiteral("AtrDatActuator_M0_D3.csv"), std));
  // The folder ends with a slash, as the sample folder's text does, where file names are appended
  // directly.
  SmplTuneLib().dataFolder = dir.path() + QLatin1Char('/');
  sim::SAxisConfig c;
  c.ActuatorSet[1] = Stn2(100, false, true);  // custom data
  AddTuneAxis(c);
  // Starts at a value that is neither 0 nor 1, so that the checks below see whether it was
  // written.
  int fallback = 9;
  EXPECT_FALSE(ChkEnbSmplTune(0, false, &fallback));  // no library action
  // Custom data missing, standard data there: offered with the fallback.
  EXPECT_TRUE(ChkEnbSmplTune(0, true, &fallback));
  EXPECT_EQ(fallback, 1);
  // With the custom file in place the fallback is no longer needed, so the flag must return to 0.
  ASSERT_TRUE(QFile::copy(std, custom));
  EXPECT_TRUE(ChkEnbSmplTune(0, true, &fallback));
  EXPECT_EQ(fallback, 0);
  EXPECT_TRUE(msg.shown.empty());
  // Both unreadable: not offered, message 1961.
  for (const QString& p : {std, custom}) {
    // Both files keep their names but lose their content. They still exist, so the refusal now
    // comes from reading them, and this is the case that gives the user a message.
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("model,broken\n");
  }
  EXPECT_FALSE(ChkEnbSmplTune(0, true, &fallback));
  ASSERT_EQ(msg.shown.size(), 1u);
  EXPECT_EQ(msg.shown[0], MsgTextAbs(1961));
}

// One missing item out of the six, number 16, is enough for the setting to count as absent. With
// no load items the column keeps its gain set title, although the axis has a single gain set.
TEST_F(Tune, NotOfferedWithoutTheSettingItemsOrTheModel) {
  sim::SAxisConfig c;
  c.Region6Missing = {16};  // CLD0
  c.GainSets = false;
  AddTuneAxis(c);
  int fallback = 0;
  EXPECT_EQ(IsActuatorSetInCntlr(0), 0);
  EXPECT_FALSE(ChkEnbSmplTune(0, true, &fallback));
  EXPECT_TRUE(ColTitleGainSet(0));  // no load items
  EXPECT_EQ(GetQntGainSetAxis(0), 1);
}

TEST_F(Tune, ColumnTitleByGainSetsOrLoads) {
  sim::SAxisConfig c;
  c.GainSets = false;
  AddTuneAxis(c);
  EXPECT_EQ(IsActuatorSetInCntlr(0), 1);
  EXPECT_FALSE(ColTitleGainSet(0));
  // Bit 11 of MVPT is what tells four gain sets from one. Once it is set in the image, the title
  // goes back to gain sets, even though the load items are there.
  SetMapItemLong(0, mi::MVPT.Area, mi::MVPT.Item, 0, 1 << 11);
  EXPECT_TRUE(ColTitleGainSet(0));
  EXPECT_EQ(GetQntGainSetAxis(0), 4);
}

// The overshoot check's gain word follows the pattern's gain set only on a
// controller with four sets; the single-set type code 0xAC3F reports MVPT
// bit 11 like the others but has set 0 alone.
TEST_F(Tune, OvershootGainWordBySetsOfTheController) {
  const struct {
    uint16_t type;
    bool gainSets;
    int32_t want;  // VLG2 of pattern 2, or VLPG
  } cases[] = {{0xAA02, true, 333}, {0xAA02, false, 111}, {0xAC3F, true, 111}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type << " " << c.gainSets);
    // A bus for each case, so that station 1 can be used again.
    sim::CSimBus own;
    sim::SAxisConfig cfg;
    cfg.Station = 1;
    cfg.TypeCode = c.type;
    cfg.GainSets = c.gainSets;
    sim::CSimAxis& a = own.AddAxis(cfg);
    a.SetItemLong(mi::VLPG.Area, mi::VLPG.Item, 0, 111);
    a.SetItemLong(mi::VLG2.Area, mi::VLG2.Item, 0, 333);
    // The image is installed after both gain words have been given their values, so that it holds
    // them: 111 for the common word and 333 for pattern 2.
    InstallSimMap(0, a);
    // Both comparisons bind tighter than the conditional, so the single set is expected for type
    // 0xAC3F or for an axis without gain sets, and four otherwise.
    EXPECT_EQ(GetQntGainSetAxis(0), c.type == 0xAC3F || !c.gainSets ? 1 : 4);
    EXPECT_EQ(GainWordOvershoot(0, 2), c.want);
  }
}

// ---- the write into the controller ------------------------------------------

TEST_F(Tune, JobRefusesABadAxisAndASecondJob) {
  // Axis 16 and axis -1 lie just outside the mask's range. The constructor reports this by
  // throwing an int, so no half-made job is left.
  EXPECT_THROW(CPara(nullptr, 16), int);
  EXPECT_THROW(CPara(nullptr, -1), int);
  CPara first(nullptr, 3);
  // One job may exist for an axis at a time. The refused one must not disturb the mask, which
  // still shows axis 3 alone, the value 8.
  EXPECT_THROW(CPara(nullptr, 3), int);
  EXPECT_EQ(CPara::AxisMask(), 1u << 3);
}

TEST_F(Tune, AJobDestroyedMidWriteLeavesTheAxisFree) {
  {
    // No link is started here, so the write cannot finish and the job is destroyed with it
    // pending. The destructor has to clear both the axis's busy bit and its bit in the job mask,
    // or the axis would stay blocked.
    CPara job(nullptr, 2);
    ASSERT_EQ(job.WrtPara({0x1000}, {5}), 0);
    EXPECT_NE(AxisBusyMask.load() & (1 << 2), 0);
  }
  EXPECT_EQ(AxisBusyMask.load() & (1 << 2), 0);
  EXPECT_EQ(CPara::AxisMask(), 0u);
}

TEST_F(Tune, WritesTheSixItemsAndStoresThem) {
  sim::CSimAxis& a = AddTuneAxis();
  StartLink();
  SDatActuator s;
  // A load of -2 and a load of 0 are included to show that the words go to the controller
  // unchanged, without being taken for loads not set.
  ActFromWords({kStn1Sl28Lead5, Stn2(150, true), 1200, 0xFFFFFFFEu, 0, 3000}, &s);
  int rc = 9;
  ASSERT_EQ(WrtActuatorSetToCntlr(s, 0, nullptr, [&](int r) { rc = r; }), 0);
  // The busy bit is set as soon as the write is accepted, before the first event is pumped.
  EXPECT_NE(AxisBusyMask.load() & 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return rc != 9; }, 10000));
  EXPECT_EQ(rc, 0);
  const ActWords w = ActToWords(s);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.ItemLong(6, 14 + i), w[size_t(i)]) << i;
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  // At least one coil must have been switched on: writing the items alone does not store them in
  // the controller.
  bool saved = false;
  for (const auto& [coil, on] : a.CoilWrites()) saved |= on;
  EXPECT_TRUE(saved);
  // Read back into the image.
  for (int i = 0; i < 6; ++i) SetMapItemLong(0, 6, 14 + i, 0, 0);
  ReqActuatorSet(0);
  // Item 19 is the last of the six, so its value is waited for before the whole setting is
  // compared.
  ASSERT_TRUE(PumpUntil([&] { return uint32_t(MapItemLong(0, MapItemRef{6, 19})) == 3000u; }, 5000));
  ActWords cache{};
  GetActuatorSetCache(0, &cache);
  EXPECT_EQ(cache, w);
  // The job may leave the mask a little after its callback, so this is waited for and not checked
  // at once.
  EXPECT_TRUE(PumpUntil([] { return CPara::AxisMask() == 0; }, 2000));
}

// The result comes through the callback in both endings: -1 from the 600 ms deadline when the
// controller never becomes ready to store, and -1 again when the axis is dropped during a second
// write. The axis must be free after either.
TEST_F(Tune, WriteEndsWhenTheAxisDropsOrTheControllerNeverStores) {
  sim::SAxisConfig c;
  c.StoreNeverReady = true;
  AddTuneAxis(c);
  StartLink();
  SDatActuator s;
  ActFromWords({kStn1Sl28Lead5, Stn2(150), 1, 2, 3, 4}, &s);
  int rc = 9;
  ASSERT_EQ(WrtActuatorSetToCntlr(s, 0, nullptr, [&](int r) { rc = r; }, 600), 0);
  ASSERT_TRUE(PumpUntil([&] { return rc != 9; }, 5000));
  EXPECT_EQ(rc, -1);  // the deadline
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
  // A second job for an axis is refused while the first still holds its bit, so the mask must be
  // empty before the next write.
  ASSERT_TRUE(PumpUntil([] { return CPara::AxisMask() == 0; }, 2000));
  rc = 9;
  ASSERT_EQ(WrtActuatorSetToCntlr(s, 0, nullptr, [&](int r) { rc = r; }), 0);
  SetAxisCnct(0, 0);
  ASSERT_TRUE(PumpUntil([&] { return rc != 9; }, 2000));
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
}


// ---- the fill and the overshoot check -----------------------------------------

struct FakeCTUi final : ICTOptimzUi {
  bool methodOk = true;
  int16_t method = 0;
  bool rngOk = true;
  int16_t kind = 1, start = -1, end = -1;
  int32_t distance = 0;
  int rngAsked = 0;
  // What the fill proposed when it opened the distance dialog. SetRng stores both before it may
  // cancel, so a test can read them even when it refuses the dialog.
  int16_t shownKind = -1;
  int32_t shownDistance = -2;
  std::vector<QString> msgs;
  bool SlctMethod(int16_t* m) override {
    // A cancelled choice leaves the caller's method untouched.
    if (methodOk) *m = method;
    return methodOk;
  }
  bool SetRng(int, int16_t* k, int32_t* d, int16_t* s, int16_t* e) override {
    ++rngAsked;
    shownKind = *k;
    shownDistance = *d;
    if (!rngOk) return false;
    *k = kind;
    *d = distance;
    *s = start;
    *e = end;
    return true;
  }
  void Msg(const QString& text, unsigned) override { msgs.push_back(text); }
};

// Gives the fill and the check an axis, a derived setting and three stored positions. Pattern 2
// has no load, and rows 1 and 2 hold the same position, so that the refusals can be provoked.
// Limits() sets the axis's speed, acceleration and deceleration limits in the image, and SetUp
// chooses them high so that they do not cut the results.
class TuneFill : public TuneRig {
 protected:
  void SetUp() override {
    TuneRig::SetUp();
    AddTuneAxis();
    ActFromWords({kStn1Sl28Lead5, Stn2(300), 1000, 3000, 0xFFFFFFFFu, 2000}, &act);
    // The library calls in the tests use the lead, viscosity and friction worked out here, so this
    // has to follow the words.
    ASSERT_EQ(SetDatDerivedActuator(&act, 0), 0);
    env.Axis = 0;
    // A row outside the list gives an empty text, the same as an empty cell; one case uses row 7
    // for this.
    env.PosOfRow = [this](int n) { return n >= 0 && n < int(pos.size()) ? pos[size_t(n)] : QString(); };
    Limits(1000000, 999, 999);
    SetMapItemLong(0, mi::PLFG.Area, mi::PLFG.Item, 0, 80);  // feed-forward of gain set 0
  }
  void Limits(int32_t v, int32_t a, int32_t d) {
    SetMapItemLong(0, mi::MAXV.Area, mi::MAXV.Item, 0, v);
    SetMapItemLong(0, mi::MAXA.Area, mi::MAXA.Item, 0, a);
    SetMapItemLong(0, mi::MAXD.Area, mi::MAXD.Item, 0, d);
  }
  SDatActuator act;
  SCTEnv env;
  std::vector<QString> pos{QStringLiteral("0.00"), QStringLiteral("100.00"), QStringLiteral("100.00")};
  FakeCTUi ui;
  // Handed to the fill by address: the fill writes back the method the user chose.
  int16_t method = 1;
};

TEST_F(TuneFill, ByDistanceEqualsTheLibrarysFastestRunWithinTheLimits) {
  int16_t a16 = 0;
  int32_t vel = 0;
  // The expected run is asked for the same 100 mm, 100000 thousandths, between positions 0 and 1,
  // with load 1 and the feed-forward of gain set 0 under pattern 1.
  ASSERT_EQ(TuneTbl()->GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(
                act.NoModel, act.Lead, act.Stroke, act.Load[1], act.Viscs, act.FrctnDyn, 0, 0, 100000, act.Scrv,
                GetGainSetPosFf(0, 1), 0, &a16, &vel),
            0);
  struct Case {
    // The second case sets each limit below the library's answer: half the table velocity, half
    // the acceleration and a third for the deceleration. The last two differ so that a mix-up of
    // MAXA and MAXD would show.
    int32_t maxv, maxa, maxd;
  } const cases[] = {{1000000, 999, 999}, {vel / 20, a16 / 2, a16 / 3}};
  for (const Case& c : cases) {
    Limits(c.maxv, c.maxa, c.maxd);
    ui.method = 1;
    ui.kind = 0;  // positions 0 and 1: 100 mm
    ui.start = 0;
    ui.end = 1;
    SCTRow row{1, QStringLiteral("100.00"), QString(), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"),
               QStringLiteral("1")};
    ASSERT_TRUE(FillRowCTOptimz(act, env, &method, &row, ui));
    EXPECT_EQ(ui.shownKind, 0);  // an absolute row: two positions
    QString v, a, d;
    IntDecToText(std::min(vel / 10, c.maxv), 2, u'.', &v);
    IntDecToText(std::min<int32_t>(a16, c.maxa), 2, u'.', &a);
    IntDecToText(std::min<int32_t>(a16, c.maxd), 2, u'.', &d);
    EXPECT_EQ(row.Vel, v);
    EXPECT_EQ(row.Acc, a);
    EXPECT_EQ(row.Dcl, d);
    EXPECT_TRUE(ui.msgs.empty());
  }
  EXPECT_EQ(method, 1);
}

// With method 0 the speed typed is cut to the highest the library allows for the load, and the
// acceleration follows from that speed. No distance is needed, so the range dialog must not open
// even though the position is empty.
TEST_F(TuneFill, BySpeedLowersTheSpeedToTheLibrarysMaximum) {
  int32_t velMax = 0, acc = 0;
  ASSERT_EQ(TuneTbl()->GetMaxVelCrrspndLoadCrrier_RavEriZevi(act.NoModel, act.Lead, act.Load[0], 0, &velMax), 0);
  ASSERT_EQ(GetMaxAccSMotion(act, 0, velMax, 0, 1, &acc), 0);
  ui.method = 0;
  SCTRow row{3, QString(), QStringLiteral("9999.99"), QString(), QString(), QStringLiteral("1"), QString(),
             QStringLiteral("0")};
  ASSERT_TRUE(FillRowCTOptimz(act, env, &method, &row, ui));
  EXPECT_EQ(method, 0);
  EXPECT_EQ(ui.rngAsked, 0);
  QString v, a;
  IntDecToText(velMax / 10, 2, u'.', &v);
  IntDecToText(acc, 2, u'.', &a);
  EXPECT_EQ(row.Vel, v);
  EXPECT_EQ(row.Acc, a);
  // And then to MAXV.
  Limits(1234, 999, 999);
  // The first fill has replaced the speed in the row, so it is put back to the large value; MAXV
  // 1234 then gives 12.34.
  row.Vel = QStringLiteral("9999.99");
  ASSERT_TRUE(FillRowCTOptimz(act, env, &method, &row, ui));
  EXPECT_EQ(row.Vel, QStringLiteral("12.34"));
}

// Scripted library answers for the paths the sample data never take.
int32_t AlwaysTrapezoid(int32_t, int32_t, int32_t, int32_t, int32_t* flg) {
  *flg = 1;
  // The call itself succeeds; the flag it sets is what reports the forced trapezoid.
  return 0;
}
// A result other than 0 is a failure, and the output is left unwritten.
int32_t VelFails(int32_t, double, int32_t, int32_t, int32_t*) { return 2; }
int32_t ShortestFails(int32_t, double, int32_t, int32_t, double, double, int32_t, int32_t, int32_t, int32_t, int32_t,
                      int32_t, int16_t*, int32_t*) {
  return 7;
}

TEST_F(TuneFill, EdgesAndFailures) {
  const SCTRow blank{2, QStringLiteral("100.00"), QString(), QString(), QString(), QStringLiteral("1"),
                     QStringLiteral("0"), QStringLiteral("0")};
  // The global table points at this copy during the whole test. Each case restores the copy from
  // the real functions and then replaces at most one, so a replacement does not carry over into
  // the next case.
  RavEriZeviFnTbl t = *TuneTbl();
  SmplTuneLib().fn = &t;
  struct Case {
    const char* what;
    std::function<void()> setup;
    int16_t method;
    int combo;
    bool written;
    int msg;
  } const cases[] = {
      {"no load for the combo's pattern", [] {}, 1, 2, false, 1984},
      {"equal positions", [this] { ui.kind = 0, ui.start = 1, ui.end = 2; }, 1, 0, false, 1980},
      {"an empty position cell", [this] { ui.kind = 0, ui.start = 1, ui.end = 7; }, 1, 0, false, 1980},
      {"distance cancelled", [this] { ui.rngOk = false; }, 1, 0, false, 0},
      {"method cancelled", [this] { ui.methodOk = false; }, 1, 0, false, 0},
      {"the fastest run fails", [&t] { t.GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi = &ShortestFails; },
       1, 0, false, 1972},
      {"the top velocity fails", [&t] { t.GetMaxVelCrrspndLoadCrrier_RavEriZevi = &VelFails; }, 0, 0, false, 1971},
      {"2.0 s of acceleration", [&t] { t.ChkPtnRun_DrvTrapzoidCoercion = &AlwaysTrapezoid; }, 1, 0, true, 1983},
  };
  for (const Case& c : cases) {
    t = *TuneTbl();
    ui = FakeCTUi{};
    ui.method = c.method;
    ui.kind = 1;
    ui.distance = 50000;
    env.ComboPattern = c.combo;
    // Runs after the usual answers have been set, so that it can override them.
    c.setup();
    SCTRow row = blank;
    EXPECT_EQ(FillRowCTOptimz(act, env, &method, &row, ui), c.written) << c.what;
    // A refused fill leaves the speed cell empty. The last case is different: the row is written
    // and a message is given as well.
    EXPECT_EQ(!row.Vel.isEmpty(), c.written) << c.what;
    if (c.msg) {
      ASSERT_EQ(ui.msgs.size(), 1u) << c.what;
      EXPECT_EQ(ui.msgs[0], MsgTextAbs(c.msg)) << c.what;
    } else {
      EXPECT_TRUE(ui.msgs.empty()) << c.what;
    }
  }
  // An incremental row opens the distance dialog on its distance.
  ui = FakeCTUi{};
  ui.method = 1;
  // The dialog is cancelled because the check here concerns what it was opened with: -12.34 gives
  // 1234, without its sign.
  ui.rngOk = false;
  SCTRow inc = blank;
  inc.Pos = QStringLiteral("-12.34");
  inc.Inc = QStringLiteral("1");
  FillRowCTOptimz(act, env, &method, &inc, ui);
  EXPECT_EQ(ui.shownKind, 1);
  EXPECT_EQ(ui.shownDistance, 1234);
}

// Each row leads to exactly one message. The cases go from missing values, through a pattern
// without a load, to the two judgements, 1978 for a gentle run and 1973 for an acceleration the
// drive cannot give.
TEST_F(TuneFill, OvershootCheck) {
  int32_t velMax = 0;
  ASSERT_EQ(TuneTbl()->GetMaxVelCrrspndLoadCrrier_RavEriZevi(act.NoModel, act.Lead, act.Load[0], 0, &velMax), 0);
  QString over;
  // The top velocity in hundredths plus 100, that is 1 mm/s too fast.
  IntDecToText(velMax / 10 + 100, 2, u'.', &over);
  struct Case {
    const char* vel;
    const char* acc;
    const char* gain;
    int msg;
  } const cases[] = {
      {"0", "0.30", "0", 1979},
      {"100", "", "0", 1979},
      {"100", "0.30", "2", 1984},   // pattern 2 has no load
      {"100", "0.30", "0", 1978},   // gentle
      {"100", "99.00", "0", 1973},  // more than the drive gives
  };
  for (const Case& c : cases) {
    ui = FakeCTUi{};
    ui.distance = 100000;
    SCTRow row{1, QStringLiteral("100.00"), QString::fromUtf8(c.vel), QString::fromUtf8(c.acc),
               QString::fromUtf8(c.acc), QStringLiteral("1"), QStringLiteral("0"), QString::fromUtf8(c.gain)};
    JudgeRiskOvershoot(act, env, row, ui);
    ASSERT_EQ(ui.msgs.size(), 1u) << c.vel << " " << c.acc;
    if (ui.msgs[0] != MsgTextAbs(c.msg)) ADD_FAILURE() << ui.msgs[0].toStdString();
    EXPECT_EQ(ui.msgs[0], MsgTextAbs(c.msg)) << c.vel << " " << c.acc;
  }
  ui = FakeCTUi{};
  SCTRow fast{1, QStringLiteral("100.00"), over, QStringLiteral("0.30"), QStringLiteral("0.30"), QStringLiteral("1"),
              QStringLiteral("0"), QStringLiteral("0")};
  JudgeRiskOvershoot(act, env, fast, ui);
  ASSERT_EQ(ui.msgs.size(), 1u);
  // The integer division comes first and cuts the last digit: 123456 becomes 12345 and is shown as
  // 123.45, the same as in the speed column.
  EXPECT_EQ(ui.msgs[0], FormatMsg(MsgTextAbs(1982), {velMax / 10 * 0.01}));
  EXPECT_TRUE(ui.msgs[0].contains(LimitText(velMax) + QStringLiteral("[mm/sec]"))) << ui.msgs[0].toStdString();
  // The speed is checked before the distance is asked for, so a row that is too fast does not open
  // the dialog.
  EXPECT_EQ(ui.rngAsked, 0);
  // A forced trapezoid ends without a judgement.
  RavEriZeviFnTbl t = *TuneTbl();
  // The speed and acceleration below are those of the gentle case, so the message can change only
  // because of this function.
  t.ChkPtnRun_DrvTrapzoidCoercion = &AlwaysTrapezoid;
  SmplTuneLib().fn = &t;
  ui = FakeCTUi{};
  ui.distance = 100000;
  SCTRow row{1, QStringLiteral("100.00"), QStringLiteral("100"), QStringLiteral("0.30"), QStringLiteral("0.30"),
             QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")};
  JudgeRiskOvershoot(act, env, row, ui);
  ASSERT_EQ(ui.msgs.size(), 1u);
  EXPECT_EQ(ui.msgs[0], MsgTextAbs(1983));
}

// The top velocity the overshoot check names is the speed column's, rounded
// down: for loads whose top velocity ends in every third decimal (a vertical
// SL28-S), a row at the speed named goes on to the judgement, and a row one
// hundredth faster gets the box naming that speed.
TEST_F(TuneFill, TheTopVelocityTheCheckNamesIsAccepted) {
  ActFromWords({kStn1Sl28Lead5, Stn2(300, true), 1000, 3000, 0xFFFFFFFFu, 2000}, &act);
  ASSERT_EQ(SetDatDerivedActuator(&act, 0), 0);
  const auto loads = LoadsByLimitDigit(*TuneTbl(), act.NoModel, act.Lead, 1, 1001, 1464);
  for (const SLimitLoad& l : loads) {
    SCOPED_TRACE(::testing::Message() << "load " << l.Load << " g, limit " << l.Limit);
    // A load of 0 stops the test here, so the check is not run with it.
    ASSERT_NE(l.Load, 0);
    act.Load[0] = l.Load;
    const QString named = LimitText(l.Limit);
    // For a limit of 123456 the speed named is 123.45. Ten thousandths more gives 123.46, which
    // must bring the box naming 123.45. At 123.45 itself the check must go on, ask for the
    // distance once and end in one of the two judgements.
    for (const bool faster : {true, false}) {
      ui = FakeCTUi{};
      ui.distance = 100000;
      SCTRow row{1, QStringLiteral("100.00"), faster ? LimitText(l.Limit + 10) : named, QStringLiteral("0.30"),
                 QStringLiteral("0.30"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")};
      JudgeRiskOvershoot(act, env, row, ui);
      ASSERT_EQ(ui.msgs.size(), 1u);
      if (faster) {
        EXPECT_TRUE(ui.msgs[0].contains(named + QStringLiteral("[mm/sec]"))) << ui.msgs[0].toStdString();
      } else {
        EXPECT_EQ(ui.rngAsked, 1) << ui.msgs[0].toStdString();
        EXPECT_TRUE(ui.msgs[0] == MsgTextAbs(1973) || ui.msgs[0] == MsgTextAbs(1978)) << ui.msgs[0].toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace tavi::test
