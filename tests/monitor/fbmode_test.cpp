// The field-bus monitor's modes, ranges, value texts and range marks.
#include <gtest/gtest.h>

#include <numeric>

#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "monitor/FbMode.h"

namespace tavi {
namespace {

// Checks the field-bus monitor's mode logic with no window: which members a mode puts in the input
// and output blocks, how a raw value becomes text, when a text is out of range and how axis
// parameters set the limits. The layout tests take a description from a row of CntlrModelTbl and
// pass it to BuildModeData, or to LoadModeData, which also takes the axis values and fills a view.
// The value and range tests build their members by hand, so they depend on no model row.
const SFbMonitDesc* DescOfRow(int row) { return CntlrModelTbl[size_t(row)].FbMonitDesc; }

// Adds up register words with hidden place holders included, so a block can carry words and show
// no row: mode 0 of row 9 gives 4 here and 0 from Shown.
int Words(const std::vector<SFbOperateModeMemberData>& items) {
  return std::accumulate(items.begin(), items.end(), 0, [](int n, const auto& it) { return n + it.Words; });
}
int Shown(const std::vector<SFbOperateModeMemberData>& items) {
  return static_cast<int>(std::count_if(items.begin(), items.end(), [](const auto& it) { return it.Shown != 0; }));
}

// Every mode of every description: the words each block carries and the
// rows each grid shows, under CC-Link (network type 1) and another network.
TEST(FbMode, EveryDescriptionAndMode) {
  // The same row and mode can differ by network. Row 9 in mode 4 has 6 output words under type 7
  // but 4 under type 1, with 2 rows shown in both, so the difference lies in words that are not
  // shown.
  struct Case {
    int row;  // a model row of the description
    int mode;
    int32_t ntyp;
    int inWords, inShown, outWords, outShown;
    const char* name;
  } cases[] = {
      {9, 0, 7, 4, 0, 4, 0, "0:ﾘﾓｰﾄI/O"},     {9, 1, 7, 4, 3, 4, 3, "1:簡易直値"},
      {9, 2, 7, 8, 6, 8, 5, "2:ﾊｰﾌ直値"},     {9, 3, 7, 16, 11, 16, 5, "3:ﾌﾙ直値"},
      {9, 4, 7, 4, 0, 6, 2, "4:ﾘﾓｰﾄI/O2"},    {9, 4, 1, 4, 0, 4, 2, "4:ﾘﾓｰﾄI/O2"},
      {15, 3, 7, 16, 11, 16, 8, "3:ﾌﾙ直値"},  {23, 4, 1, 4, 0, 4, 2, "4:ﾘﾓｰﾄI/O2"},
      {14, 3, 7, 16, 11, 16, 9, "3:ﾌﾙ直値"},  {14, 5, 7, 4, 3, 4, 3, "5:簡易直値2"},
      {27, 6, 7, 8, 6, 8, 5, "6:ﾊｰﾌ直値2"},   {34, 7, 7, 4, 0, 6, 2, "7:ﾘﾓｰﾄI/O3"},
      {34, 7, 1, 4, 0, 4, 2, "7:ﾘﾓｰﾄI/O3"},   {14, 8, 7, 8, 6, 8, 5, "8:ﾊｰﾌ直値3"},
      {37, 0, 1, 4, 0, 4, 0, "0:ﾘﾓｰﾄI/O"},    {37, 1, 7, 16, 8, 16, 10, "1:ﾌﾙ機能"},
      {37, 2, 7, 16, 11, 16, 8, "2:ﾌﾟﾚｽ直値"},
  };
  for (const Case& c : cases) {
    SFbOperateModeData d;
    ASSERT_EQ(BuildModeData(DescOfRow(c.row), c.mode, c.ntyp, &d), 0) << c.row << "/" << c.mode;
    EXPECT_EQ(Words(d.In), c.inWords) << c.row << "/" << c.mode;
    EXPECT_EQ(Shown(d.In), c.inShown) << c.row << "/" << c.mode;
    EXPECT_EQ(Words(d.Out), c.outWords) << c.row << "/" << c.mode;
    EXPECT_EQ(Shown(d.Out), c.outShown) << c.row << "/" << c.mode;
    EXPECT_EQ(d.Name.toStdString(), c.name);
    // The swap flag has to go with two-word members exactly; a one-word member has no second word
    // to trade places with.
    for (const auto* items : {&d.In, &d.Out})
      for (const auto& it : *items) EXPECT_EQ(it.WordSwap != 0, it.Words == 2) << it.Name.toStdString();
  }
}

// CC-Link in mode 4: the live words start at the block's first register.
TEST(FbMode, CcLinkModeFourDropsThePlaceHolders) {
  SFbOperateModeData d;
  ASSERT_EQ(BuildModeData(DescOfRow(11), 4, 1, &d), 0);
  ASSERT_EQ(d.Out.size(), 2u);
  EXPECT_EQ(d.Out[0].Name, MsgText(1432));
  EXPECT_EQ(d.Out[1].Name, MsgText(1580));
  // Fills the same d a second time. Index 2 is the first live output only if the call replaces the
  // old list; with the new items appended to the earlier two, a place holder would stand there.
  ASSERT_EQ(BuildModeData(DescOfRow(11), 4, 7, &d), 0);
  EXPECT_EQ(d.Out[2].Name, MsgText(1432));  // two place-holder words first
}

// The valid modes belong to the description: mode 5 exists for row 14 above but is an error for
// row 9, and row 37 is refused at 3, just past the modes tested above. A negative mode must be
// refused too, before it can serve as an index. The code -3 is neither of the two named errors and
// gets message 2123.
TEST(FbMode, MissingDescriptionOrModeIsAnError) {
  SFbOperateModeData d;
  EXPECT_EQ(BuildModeData(nullptr, 1, 1, &d), kFbErrNoDesc);
  EXPECT_EQ(BuildModeData(DescOfRow(9), 5, 1, &d), kFbErrMode);
  EXPECT_EQ(BuildModeData(DescOfRow(37), 3, 1, &d), kFbErrMode);
  EXPECT_EQ(BuildModeData(DescOfRow(14), -1, 1, &d), kFbErrMode);
  EXPECT_EQ(FbModeErrorMsg(kFbErrNoDesc), 2121);
  EXPECT_EQ(FbModeErrorMsg(kFbErrMode), 2122);
  EXPECT_EQ(FbModeErrorMsg(-3), 2123);
}

// Range is set only when max is above min, so an item made with the default limits 0 and 0 counts
// as unlimited instead of allowing nothing but zero.
SFbOperateModeMemberData Item(int words, int kind, int dec, int32_t min = 0, int32_t max = 0) {
  SFbOperateModeMemberData it;
  it.Words = words;
  it.Kind = kind;
  it.Decimals = dec;
  it.WordSwap = words == 2;
  it.Min = min;
  it.Max = max;
  it.Range = max > min;
  it.Shown = 1;
  return it;
}

TEST(FbMode, ValueTextsBySwapAndKind) {
  struct Case {
    SFbOperateModeMemberData it;
    // Bit 0 of the format swaps the bytes inside each word and bit 1 swaps the two words; 3 does
    // both. 0x00010002 thus reads as 0x00020001 = 131073 under format 2.
    int format;
    // A one-word member uses the low 16 bits, and a signed kind takes its sign from bit 15: 0xFFFB
    // shows as -5, not 65531.
    uint32_t raw;
    // Matters for the bit-pattern kind: 0 gives binary digits in groups of four, 1 gives
    // hexadecimal.
    int dsp;
    const char* text;
  } cases[] = {
      {Item(1, 1, 0), 0, 0x1234, 0, "1234"},
      {Item(1, 1, 0), 1, 0x1234, 0, "3412"},
      {Item(2, 5, 0), 0, 0x00010002, 0, "65538"},
      {Item(2, 5, 0), 2, 0x00010002, 0, "131073"},
      {Item(2, 5, 0), 1, 0x00010002, 0, "16777728"},  // 0x01000200
      {Item(2, 5, 0), 3, 0x00010002, 0, "33554688"},  // 0x02000100
      {Item(1, 2, 0), 0, 0x8001, 0, "1000 0000 0000 0001"},
      {Item(1, 2, 0), 0, 0x8001, 1, "8001"},
      {Item(2, 2, 0), 0, 0x80000001, 1, "80000001"},
      {Item(1, 0, 0), 0, 0xFFFB, 0, "-5"},
      {Item(2, 3, 2), 0, uint32_t(-5), 0, "-0.05"},
      {Item(2, 3, 3), 0, 123456, 0, "123.456"},
      {Item(1, 5, 2), 0, 999, 0, "9.99"},
      {Item(1, 4, 1), 0, 1234, 0, "123.4"},
      {Item(2, 6, 0), 0, 0xFFFFFFFF, 0, "4294967295"},
      {Item(1, 9, 0), 0, 0xABC, 0, "0ABC"},  // an unknown kind shows hexadecimal
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMemberValue(c.it, c.format, c.raw, c.dsp).toStdString(), c.text) << c.text;
}

// The check works on the displayed text, while the limits are whole numbers without the decimal
// point: 1 to 999 with two decimals means 0.01 to 9.99, both ends allowed. Text that is no number,
// or has too many digits for 32 bits, is marked as well.
TEST(FbMode, ValuesOutsideTheRangeAreMarked) {
  const SFbOperateModeMemberData g = Item(1, 5, 2, 1, 999);
  const SFbOperateModeMemberData pos = Item(2, 3, 2, -100, 29985);
  struct Case {
    const SFbOperateModeMemberData* it;
    const char* text;
    bool red;
  } cases[] = {
      {&g, "9.99", false},    {&g, "10.00", true},  {&g, "0.00", true},   {&g, "0.01", false},
      {&g, "12345678901", true}, {&g, "1-2", true}, {&pos, "-1.00", false}, {&pos, "-1.01", true},
      {&pos, "299.85", false}, {&pos, "299.86", true}, {&pos, "abc", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FbValueOutOfRange(*c.it, QString::fromUtf8(c.text)), c.red) << c.text;
  // With Range at 0 the limits are ignored, so the same 0.00 that is marked for g passes.
  SFbOperateModeMemberData noRange = g;
  noRange.Range = 0;
  EXPECT_FALSE(FbValueOutOfRange(noRange, QStringLiteral("0.00")));
}

// Base values that each test alters as needed. Positions are in hundredths, so LIMM 30000 is
// 300.00, and network type 7 keeps the CC-Link layout out of these tests.
SFbAxisVals Axis(int32_t fmod) {
  SFbAxisVals v;
  v.ntyp = 7;
  v.fmod = fmod;
  v.limm = 30000;
  v.liml = 0;
  v.maxv = 50000;
  v.maxa = 80;
  v.maxd = 120;
  v.maxp = 64;
  v.mxpg = 0;
  v.dpow = 200;
  return v;
}

// InIds runs parallel to In, so an id found at index k belongs to the member at index k. Returns
// null when the mode has no such member; the pointer leads into v and must not be kept across
// another load of it.
const SFbOperateModeMemberData* InItem(const SFbView& v, int id) {
  for (size_t k = 0; k < v.data.InIds.size(); ++k)
    if (v.data.InIds[k] == id) return &v.data.In[k];
  return nullptr;
}

TEST(FbMode, RangesFromTheAxisParameters) {
  SFbView v;
  ASSERT_EQ(LoadModeData(DescOfRow(11), Axis(3), &v), 0);
  ASSERT_NE(InItem(v, 0), nullptr);
  // The limits lie 0.15 inside the travel at both ends: 0 + 15 = 15 and 30000 - 15 = 29985.
  EXPECT_EQ(RangeText(*InItem(v, 0)), QStringLiteral("0.15～299.85"));
  EXPECT_EQ(RangeText(*InItem(v, 1)), QStringLiteral("0.01～299.70"));  // MINI 0 counts as 1
  EXPECT_EQ(InItem(v, 2)->Decimals, 2);
  EXPECT_EQ(InItem(v, 2)->Max, 1000000);  // 9999999 / 10, rounded
  EXPECT_EQ(InItem(v, 4)->Max, 50000);
  EXPECT_EQ(InItem(v, 7)->Max, 80);
  EXPECT_EQ(InItem(v, 8)->Max, 120);
  EXPECT_EQ(InItem(v, 11)->Max, 178);  // no MXPP: DPOW, at most 178
  EXPECT_EQ(InItem(v, 12)->Max, 200);

  SFbAxisVals a = Axis(2);
  a.hasMxpp = true;
  a.mxpp = 70;
  a.spio = 1u << 25;  // speeds in 0.1 mm/s
  ASSERT_EQ(LoadModeData(DescOfRow(11), a, &v), 0);
  // 70 x 255 / 100 is 178.5, and the fraction is dropped, not rounded up.
  EXPECT_EQ(InItem(v, 11)->Max, 178);  // 70 x 255 / 100
  EXPECT_EQ(InItem(v, 5)->Max, 5000);  // MAXV / 10
  EXPECT_EQ(InItem(v, 5)->Decimals, 1);
  EXPECT_EQ(InItem(v, 6)->Max, 80);    // the smaller of MAXA and MAXD
  EXPECT_EQ(v.velUnit, 1);
  // Of these three pairs only (0, 2) shows the unit; changing either argument alone hides it.
  EXPECT_TRUE(FbVelUnitShown(0, 2));
  EXPECT_FALSE(FbVelUnitShown(3, 2));
  EXPECT_FALSE(FbVelUnitShown(0, 1));

  // Starting again from Axis drops the MXPP and speed unit settings of the case before.
  a = Axis(1);
  a.maxp = 768;
  a.sup2 = 1u << 20;  // servo press: three position decimals
  ASSERT_EQ(LoadModeData(DescOfRow(11), a, &v), 0);
  EXPECT_EQ(v.posDecimals, 3);
  // LIMM is still 30000, so the limits have to grow with the extra decimal: 299.85 becomes
  // 299.850, not 29.985.
  EXPECT_EQ(RangeText(*InItem(v, 0)), QStringLiteral("0.150～299.850"));
  EXPECT_EQ(InItem(v, 9)->Max, 767);

  // v still holds three position decimals from the servo press, so the two decimals expected below
  // also prove that loading resets them.
  a = Axis(1);
  a.rotIndex = true;  // a rotary axis in index mode keeps its limits
  ASSERT_EQ(LoadModeData(DescOfRow(11), a, &v), 0);
  EXPECT_EQ(RangeText(*InItem(v, 0)), QStringLiteral("0.00～300.00"));
}

TEST(FbMode, DataFormatAndHeaderLines) {
  SFbAxisVals a = Axis(1);
  // The data format sits in FPIO from bit 26 up; 3 there means both swaps, matching format 3 in
  // the value texts above.
  a.fpio = 3u << 26;
  SFbView v;
  ASSERT_EQ(LoadModeData(DescOfRow(11), a, &v), 0);
  EXPECT_EQ(v.dataFormat, 3);
  EXPECT_EQ(FbDataFormatLine(3), MsgTextAbs(2404) + QStringLiteral(" : 3:ﾊﾞｲﾄｽﾜｯﾌﾟ + ﾜｰﾄﾞｽﾜｯﾌﾟ"));
  EXPECT_EQ(FbModeLine(v), MsgTextAbs(2368) + QStringLiteral(" : 1:簡易直値"));
  EXPECT_EQ(FbVelUnitLine(0), MsgText(1593) + QStringLiteral(" : 0:1.0mm/s"));
  // Loading hands on the same error code that BuildModeData gives for a mode the description
  // lacks.
  EXPECT_EQ(LoadModeData(DescOfRow(11), Axis(7), &v), kFbErrMode);
}

}  // namespace
}  // namespace tavi
