// The parameter-definition sets: the documented rows, how many rows each
// set has, the reserved numbers, and the rules every row keeps.
#include <gtest/gtest.h>

#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "parameter/ParaDefTbl.h"
#include "parameter/ParaText.h"

namespace tavi {
namespace {

// Counts the numbers of a set that are not reserved; each comparison adds 1 or 0.
int Present(int set) {
  int n = 0;
  for (int no = 1; no <= kQntParaRow; ++no) n += ParaDefOf(set, no).Rsv == 0;
  return n;
}

TEST(ParaDefs, PresentRowsOfEverySet) {
  // The position in the list is the set number, so a set inserted in the middle shifts all counts
  // after it. Too many entries would not compile, but missing ones at the end would silently
  // become 0. Set 68 has six rows and set 69, the unknown set, has none.
  const int counts[kQntParaDefSet] = {
      16, 18, 21, 24, 20, 24, 39, 20, 62, 77, 65, 48, 46, 40, 44, 43, 38, 37, 36, 41, 44, 18, 20, 141,
      96, 55, 68, 53, 24, 26, 16, 31, 31, 106, 67, 118, 78, 26, 36, 112, 30, 74, 95, 55, 121, 81, 151, 65,
      38, 104, 25, 25, 68, 101, 54, 73, 99, 56, 61, 50, 77, 66, 46, 57, 30, 97, 57, 74, 6, 0};
  for (int s = 0; s < kQntParaDefSet; ++s) EXPECT_EQ(Present(s), counts[s]) << "set " << s;
}

TEST(ParaDefs, TellingRows) {
  // Max and min are whole numbers without the decimal point; digit counts the places before it and
  // dec those after it. Set 10 No. 1 has max 999999 with 4 and 2, which is 9999.99, and No. 9 has
  // 999 with 1 and 2, which is 9.99.
  struct Row {
    int set, no;
    int32_t max, min;
    int digit, dec, radix;
    const char16_t* name;
  } const rows[] = {
      {10, 1, 999999, -999999, 4, 2, 0, u"ｿﾞｰﾝ境界1+側[mm]"},
      {10, 5, 1, 0, 1, 0, 0, u"原点復帰方向[0:逆/1:正]"},
      {10, 7, 15, 0, 2, 0, 0, u"ｻｰﾎﾞｹﾞｲﾝ番号"},
      {10, 8, 9999, 1, 4, 0, 0, u"速度初期値[mm/sec]"},
      {10, 9, 999, 1, 1, 2, 0, u"加減速度初期値[G]"},
      {10, 16, 230400, 0, 6, 0, 0, u"SIO通信速度[bps]"},
      {10, 31, 99999999, 1, 8, 0, 0, u"速度ﾙｰﾌﾟ比例ｹﾞｲﾝ"},
      {10, 55, 1000, 0, 3, 1, 0, u"位置指令1次ﾌｨﾙﾀ時定数"},
      {10, 77, 99999, 1, 3, 2, 0, u"ﾎﾞｰﾙﾈｼﾞﾘｰﾄﾞ長[mm]"},
      {10, 140, -1, 0, 15, 0, 4, u"IPｱﾄﾞﾚｽ"},
      {10, 141, -1, 0, 15, 0, 4, u"ｻﾌﾞﾈｯﾄﾏｽｸ"},
      {10, 142, -1, 0, 15, 0, 4, u"ﾃﾞﾌｫﾙﾄｹﾞｰﾄｳｪｲ"},
      {10, 143, 100, 50, 3, 0, 0, u"過負荷警告ﾛｰﾄﾞﾚﾍﾞﾙ比[%]"},
      {23, 147, 999999999, 0, 9, 0, 0, u"通算移動回数目標値"},
      {21, 14, 999999, 10, 3, 3, 0, u"連続運転ﾎﾟｼﾞｼｮﾝ実行待ち時間[sec]"},
      {21, 20, 9999, 0, 4, 0, 0, u"位置ﾃﾞｰﾀ変更ﾊﾟｽﾜｰﾄﾞ"},
      {68, 1, 999969, 0, 4, 2, 0, u"動作範囲調整[mm]"},
      {68, 3, 1, 0, 1, 0, 0, u"原点復帰方向変更"},
  };
  for (const Row& r : rows) {
    const SParaDef& d = ParaDefOf(r.set, r.no);
    SCOPED_TRACE(testing::Message() << "set " << r.set << " No. " << r.no);
    EXPECT_EQ(d.Rsv, 0);
    EXPECT_EQ(d.Max, r.max);
    EXPECT_EQ(d.Min, r.min);
    EXPECT_EQ(d.Digit, r.digit);
    EXPECT_EQ(d.Dec, r.dec);
    EXPECT_EQ(d.Radix, r.radix);
    // Rows of these sets are known by name only; a mnemonic number belongs to the raw entries of
    // the old models.
    EXPECT_EQ(d.MnemNo, -1);
    // The texts are compared exactly, half-width kana included, so the same name in full-width
    // letters would fail.
    EXPECT_EQ(ParaNameText(d), QString::fromUtf16(r.name));
  }
  // The password row is the name the display and entry rules look for.
  EXPECT_EQ(ParaDefOf(21, 20).NameNo, 271);
  // Name numbers count from message 2146: 2146 + 271 = 2417. Moving the message block without the
  // offset would give every row a wrong name.
  EXPECT_EQ(MsgTextAbs(2417), QStringLiteral("位置ﾃﾞｰﾀ変更ﾊﾟｽﾜｰﾄﾞ"));
  EXPECT_EQ(ParaDefOf(23, 147).NameNo, 357);
}

// Set 68 numbers its help texts like its rows, 1 to 6, and the numbers on either side, 0 and 7,
// give an empty text. An empty choice list means the row's value is typed rather than picked.
TEST(ParaDefs, ChoicesAndHelpOnlyInTheQvSet) {
  struct {
    int no;
    std::vector<int> choices;
  } const qv[] = {{1, {}}, {2, {}}, {3, {1620, 1619}}, {4, {}}, {5, {1656, 1657}}, {6, {1656, 1657}}};
  for (const auto& c : qv) {
    const SParaDef& d = ParaDefOf(68, c.no);
    EXPECT_EQ(d.HelpNo, c.no) << c.no;
    EXPECT_FALSE(ParaHelpText(d).isEmpty()) << c.no;
    // Has to stop the test on a mismatch, since the loop below indexes the choice messages by the
    // expected count.
    ASSERT_EQ(d.SlctCnt, static_cast<int32_t>(c.choices.size())) << c.no;
    for (size_t i = 0; i < c.choices.size(); ++i) EXPECT_EQ(d.SlctMsgNo[i], c.choices[i]);
  }
  EXPECT_EQ(ParaNameText(ParaDefOf(68, 5)), QStringLiteral("ｽﾑｰｽﾞ加減速設定"));
  EXPECT_EQ(ParaNameText(ParaDefOf(68, 6)), QStringLiteral("停止時電流抑制設定"));
  EXPECT_TRUE(MsgTextHelp(0).isEmpty());
  EXPECT_TRUE(MsgTextHelp(7).isEmpty());
  // The bound leaves out the last two sets, 68 with its choices and 69, the unknown set, so this
  // covers sets 0 to 67.
  for (int s = 0; s < kQntParaDefSet - 2; ++s)
    for (int no = 1; no <= kQntParaRow; ++no) {
      EXPECT_EQ(ParaDefOf(s, no).SlctCnt, 0) << s << " " << no;
      EXPECT_EQ(ParaDefOf(s, no).HelpNo, -1) << s << " " << no;
    }
}

TEST(ParaDefs, ReservedNumbersAndTheUnknownSet) {
  // These three numbers are reserved in every set, the unknown one included, so no set can give
  // them a meaning without breaking this rule.
  for (int s = 0; s < kQntParaDefSet; ++s)
    for (int no : {44, 81, 82}) EXPECT_EQ(ParaDefOf(s, no).Rsv, 1) << s << " " << no;
  for (int no = 1; no <= kQntParaRow; ++no) {
    EXPECT_EQ(ParaDefOf(kParaSetUnknown, no).Rsv, 1);
    EXPECT_EQ(ParaDefOf(kParaSetUnknown, no).NameNo, 0);
  }
  // Outside the table: the unknown set's record.
  EXPECT_EQ(&ParaDefOf(70, 1), &ParaDefOf(69, 1));
  // Addresses are compared, not contents: a set or a number out of range yields the very same
  // record, the first of set 69. That record is reserved, so a caller with a bad index still gets
  // a valid reference and sees a row that is not in use.
  EXPECT_EQ(&ParaDefOf(3, 190), &ParaDefOf(69, 1));
}

TEST(ParaDefs, EveryRowKeepsTheRecordRules) {
  for (int s = 0; s < kQntParaDefSet; ++s)
    for (int no = 1; no <= kQntParaRow; ++no) {
      const SParaDef& d = ParaDefOf(s, no);
      SCOPED_TRACE(testing::Message() << "set " << s << " No. " << no);
      // A reserved row must have no name; its limits and digits are not checked, so nothing may
      // rely on them.
      if (d.Rsv) {
        EXPECT_EQ(d.NameNo, 0);
        continue;
      }
      EXPECT_GT(d.NameNo, 0);
      EXPECT_FALSE(MsgTextIsPlaceholder(2146 + d.NameNo));
      EXPECT_FALSE(ParaNameText(d).isEmpty());
      EXPECT_LE(d.Dec, 3);
      EXPECT_TRUE(d.Radix == 0 || d.Radix == 4);
      if (d.Radix == 4)
        EXPECT_TRUE(d.Max == -1 && d.Min == 0 && d.Digit == 15);
      else
        EXPECT_LE(d.Min, d.Max);
    }
}

TEST(ParaDefs, RawDefinitionsOfTheOldModels) {
  // The rows with raw definitions are not one block: 0 to 7 have them, 8 to 53 have a null
  // pointer, and 54 has them again. Code that reads the pointer must test it first.
  for (int row : {0, 1, 2, 3, 4, 5, 6, 7, 54}) EXPECT_EQ(CntlrModelTbl[row].RawParaDef, RawParaDefTbl) << row;
  for (int row = 8; row < 54; ++row) EXPECT_EQ(CntlrModelTbl[row].RawParaDef, nullptr) << row;
  // The first 48 entries are full 32-bit words, and each one's mnemonic number equals its
  // position. Reordering them would attach wrong mnemonics. Only entry 31 is reserved; its name,
  // checked below, is the count of writes to the non-volatile memory.
  for (int e = 0; e < 48; ++e) {
    const SParaDef& d = RawParaDefTbl[e];
    EXPECT_EQ(d.Radix, 1);
    EXPECT_EQ(d.Digit, 8);
    EXPECT_EQ(d.Max, INT32_MAX);
    EXPECT_EQ(d.Min, INT32_MIN);
    EXPECT_EQ(d.MnemNo, e);
    EXPECT_EQ(d.Rsv, e == 31 ? 1 : 0);
  }
  EXPECT_EQ(RawParaDefTbl[0].NameNo, 1);
  EXPECT_EQ(MsgTextAbs(2147), QStringLiteral("絶対位置座標範囲+側最大値"));
  EXPECT_EQ(MsgTextPara(RawParaDefTbl[31].NameNo), QStringLiteral("不揮発性記憶領域通算書込回数"));
  EXPECT_EQ(QString::fromUtf16(SysParaMnemonic[RawParaDefTbl[9].MnemNo]), QStringLiteral("BRSL"));
  // Entries 48 to 53 follow the raw words but are decimal values with a min of 0 and no mnemonic.
  // Entry 49 has max 9999 with 3 and 1 digits, which is 999.9.
  struct {
    int e;
    int32_t max;
    int digit, dec;
    const char16_t* name;
  } const init[] = {
      {48, 99999, 5, 0, u"軽故障ｱﾗｰﾑ出力選択"},          {49, 9999, 3, 1, u"ﾘﾆｱABS原点ﾌﾟﾘｾｯﾄ値[mm]"},
      {50, 99999, 5, 0, u"ｱｸﾁｭｴｰﾀ定格ﾛｰﾄﾞ時定数(絶対量)"}, {51, 999, 3, 0, u"ｱｸﾁｭｴｰﾀ定格ﾛｰﾄﾞ値"},
      {52, 999, 1, 2, u"ｱｸﾁｭｴｰﾀｵｰﾊﾞｰﾛｰﾄﾞ(絶対量)"},      {53, 999, 3, 0, u"ｱｸﾁｭｴｰﾀｵｰﾊﾞｰﾛｰﾄﾞ(連続量)"},
  };
  for (const auto& c : init) {
    const SParaDef& d = RawParaDefTbl[c.e];
    EXPECT_EQ(d.Max, c.max);
    EXPECT_EQ(d.Min, 0);
    EXPECT_EQ(d.Digit, c.digit);
    EXPECT_EQ(d.Dec, c.dec);
    EXPECT_EQ(d.Radix, 0);
    EXPECT_EQ(d.MnemNo, -1);
    EXPECT_EQ(MsgTextPara(d.NameNo), QString::fromUtf16(c.name));
  }
}

// A mnemonic is not unique in this table: PSHV stands at both 35 and 93. An entry must therefore
// be reached by its index, as a search by text alone could find the wrong one.
TEST(ParaDefs, RawMnemonics) {
  EXPECT_EQ(QString::fromUtf16(SysParaMnemonic[0]), QStringLiteral("CNTM"));
  EXPECT_EQ(QString::fromUtf16(SysParaMnemonic[35]), QStringLiteral("PSHV"));
  EXPECT_EQ(QString::fromUtf16(SysParaMnemonic[50]), QStringLiteral("Rsv"));
  EXPECT_EQ(QString::fromUtf16(SysParaMnemonic[93]), QStringLiteral("PSHV"));
  EXPECT_EQ(QString::fromUtf16(SysParaMnemonic[94]), QStringLiteral("SIVM"));
}

}  // namespace
}  // namespace tavi
