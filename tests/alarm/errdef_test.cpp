// The alarm tables, their lookups and the texts and flags of the two boxes.
#include <set>

#include "alarm/ErrDef.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/RegImage.h"
#include "tests/alarm/AlarmTestUtil.h"

namespace tavi::test {
namespace {

// Titles and details are offsets from kMsgSliceErr, so this length is the first offset that would
// already reach into the slice starting at kMsgSlicePara.
constexpr int kErrSliceLen = kMsgSlicePara - kMsgSliceErr;

// Walks one table up to, but not including, its last record, which must be the end mark with code
// 0. size counts that mark and records does not, so a sound table of 221 alarms has size 222. A
// failed ASSERT leaves only this helper; the caller goes on to its next check.
void ExpectSound(const SErrDef* tbl, int size, int records) {
  std::set<int> codes;
  for (int i = 0; i < size - 1; ++i) {
    const SErrDef& r = tbl[i];
    ASSERT_NE(r.Code, 0) << "record " << i;
    // insert reports false for a code already in the set. Two records with one code would give a
    // lookup two possible answers.
    EXPECT_TRUE(codes.insert(r.Code).second) << std::hex << r.Code;
    EXPECT_GT(r.Title, 0) << std::hex << r.Code;
    EXPECT_LT(r.Title, kErrSliceLen);
    EXPECT_FALSE(MsgTextIsPlaceholder(kMsgSliceErr + r.Title)) << std::hex << r.Code;
    EXPECT_GE(r.DtlCnt, 0);
    EXPECT_LE(r.DtlCnt, 1);
    for (int k = 0; k < r.DtlCnt; ++k)
      EXPECT_FALSE(MsgTextIsPlaceholder(kMsgSliceErr + r.DtlTop + k)) << std::hex << r.Code;
    EXPECT_GE(r.Ctgry, 0);
    EXPECT_LT(r.Ctgry, kQntErrCtgry);
  }
  EXPECT_EQ(tbl[size - 1].Code, 0);
  EXPECT_EQ(static_cast<int>(codes.size()), records);
}

TEST(ErrDefTbl, TablesAreSoundAndEveryTextExists) {
  ExpectSound(ErrDefTbl, kQntErrDef, 221);
  ExpectSound(PrgErrDefTbl, kQntPrgErrDef, 66);
  for (const SErrCtgry& c : ErrCtgryTbl) {
    EXPECT_FALSE(MsgTextIsPlaceholder(kMsgSliceErr + c.NameShort));
    EXPECT_FALSE(MsgTextIsPlaceholder(kMsgSliceErr + c.NameLong));
  }
  for (int i = 0; i < kQntPrgErrDef - 1; ++i) EXPECT_EQ(PrgErrDefTbl[i].Ctgry, 0);
}

TEST(ErrDefTbl, RecordsCarryTheirTexts) {
  struct {
    int code;
    const char16_t* title;
    const char16_t* detail;  // empty: none
    int category;
  } const cases[] = {
      {0x001, u"不正ﾌｧﾝｸｼｮﾝ", u"", 8},
      {0x04E, u"移動回数目標値ｵｰﾊﾞｰ", u"", 5},
      {0x05C, u"受信ﾀｲﾑｱｳﾄ", u"通信異常です。\nﾉｲｽﾞ,SIO主局･従局競合を確認して下さい。", 8},
      {0x0C9, u"過電圧", u"負荷が大きすぎます。動作の拘束も確認して下さい。", 4},
      {0x0E4, u"ｴﾝｺｰﾀﾞ送信ｴﾗｰ", u"ｴﾝｺｰﾀﾞ受信ICの送信ｴﾗｰです。\nﾉｲｽﾞまたは受信IC基板故障の可能性があります。", 8},
      {0x0E5, u"ｴﾝｺｰﾀﾞ受信ｴﾗｰ", u"ｴﾝｺｰﾀﾞ受信ICの送信ｴﾗｰです。\nﾉｲｽﾞまたは受信IC基板故障の可能性があります。", 3},
      {0x0FD, u"拡張ﾃﾞﾊﾞｲｽ異常", u"", 8},
      {0xFFF, u"ﾊﾟﾜｰｵﾝﾛｸﾞ(ﾉｰｴﾗｰ)", u"", 8},
      {0x10B, u"ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ(ﾘｰﾄﾞ時)",
       u"ﾌｧｲﾙが他のｱﾌﾟﾘｹｰｼｮﾝで開かれているか、ｱｸｾｽ禁止(ﾛｸﾞｵﾝ中のﾕｰｻﾞｰの\n権限に依存する場合有り)になっている可能性があります。", 8},
      {0x122, u"入力ﾃﾞｰﾀｴﾗｰ", u"", 8},
      {0x20D, u"STP信号OFF", u"動作中に､PIOからSTP信号が\nOFFされました｡", 8},
      {0x311, u"ﾎﾞｰﾚｰﾄ指定ｴﾗｰ(PC通信ﾎﾟｰﾄ)",
       u"通信ﾎﾟｰﾄでｻﾎﾟｰﾄされていないﾎﾞｰﾚｰﾄが指定されました。\n[設定]-[ｱﾌﾟﾘｹｰｼｮﾝ設定]でﾎﾞｰﾚｰﾄの設定を変更して下さい。", 8},
      {0x328, u"通信ｴﾗｰ", u"ｱﾌﾟﾘｹｰｼｮﾝが文字を送信しようとしましたが、出力ﾊﾞｯﾌｧがいっぱいでした。", 8},
  };
  for (const auto& c : cases) {
    const int i = FindErrDef(c.code);
    ASSERT_GE(i, 0) << std::hex << c.code;
    const SErrDef& r = ErrDefTbl[i];
    EXPECT_EQ(MsgTextErr(r.Title), Q(c.title)) << std::hex << c.code;
    const QString detail = r.DtlCnt ? MsgTextErr(r.DtlTop) : QString();
    EXPECT_EQ(detail, Q(c.detail)) << std::hex << c.code;
    EXPECT_EQ(r.Ctgry, c.category) << std::hex << c.code;
  }
  // The power-on entry stands between the controller alarms and the PC-side errors.
  EXPECT_EQ(FindErrDef(0xFFF), FindErrDef(0x0FD) + 1);
  // 0xFFF sits between 0x0FD and 0x103, so the table is not in ascending order of code and a
  // binary search over it could miss records.
  EXPECT_EQ(FindErrDef(0x103), FindErrDef(0xFFF) + 1);
}

TEST(ErrDefTbl, LookupsMissCodeZeroAndAbsentCodes) {
  // The end mark itself has code 0, so a plain scan over the whole table would return its index;
  // code 0 has to give -1 instead.
  EXPECT_EQ(FindErrDef(0), -1);
  EXPECT_EQ(FindErrDef(0x010), -1);
  EXPECT_EQ(FindErrDef(-5), -1);
  EXPECT_EQ(FindErrDef(0x001), 0);
  EXPECT_EQ(FindProgramAlarmRecord(0), -1);
  EXPECT_EQ(FindProgramAlarmRecord(0x7F), -1);
  EXPECT_EQ(FindProgramAlarmRecord(0x01), 0);
  EXPECT_GE(FindProgramAlarmRecord(0x12F), 0);
}

// Having a record does not decide the category: 0x010 has none and still gives 8, while 0x011 has
// a title but gives -1. The change between 0x03F and 0x040 is checked on both sides.
TEST(ErrDefTbl, CategoryOfACode) {
  struct {
    int code, category;
  } const cases[] = {
      {0, -1},      {-1, -1},     {0x010, 8},   {0x106, 8},  // not in the table
      {0x011, -1},  {0x03F, -1},  {0x040, 8},   {0x048, 7},  {0x0C9, 4},
      {0x0FA, 2},   {0xFFF, 8},   {0x103, -1},  {0x20C, -1}, {0x300, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(GetErrCtgry(c.code), c.category) << std::hex << c.code;
}

// ---- Box texts and flags ----------------------------------------------------------

class AlarmBoxText : public AlarmTest {
 protected:
  // Both settings are needed for the category line; the reset test below takes away the model and
  // the connection one at a time.
  void ConnectQv(int axis) {
    SetAxisModel(axis, kModelQv);
    SetAxisCnct(axis, 1);
  }
};

TEST_F(AlarmBoxText, CodesOutsideTheTableShowTheirNumberAlone) {
  EXPECT_EQ(ComposeTextMsgErr(0, -1, -1), Q(u"000 : \n\n"));
  EXPECT_EQ(MsgErrBoxFlags(0, -1), unsigned{kMbIconStop});
  EXPECT_EQ(ComposeTextMsgErr(0x010, -1, -1), Q(u"010 : \n\n"));
  EXPECT_EQ(MsgErrBoxFlags(0x010, -1), unsigned{kMbIconWarning});
  // Axis and position are left out with the title.
  EXPECT_EQ(ComposeTextMsgErr(0x010, 4, 7), Q(u"010 : \n\n"));
  ConnectQv(1);
  // The axis tag stays out, but the category line appears, because GetErrCtgry gives 8 for this
  // code although it has no record.
  EXPECT_EQ(ComposeTextMsgErr(0x010, 1, -1), Q(u"その他:お問い合わせ\n010 : \n\n"));
}

TEST_F(AlarmBoxText, PowerOnEntryIsAnErrorBoxWithOkOnly) {
  EXPECT_EQ(ComposeTextMsgErr(0xFFF, -1, -1), Q(u"FFF : ﾊﾟﾜｰｵﾝﾛｸﾞ(ﾉｰｴﾗｰ)\n\n"));
  EXPECT_EQ(MsgErrBoxFlags(0xFFF, 2), unsigned{kMbIconStop});
  ConnectQv(2);
  EXPECT_EQ(ComposeTextMsgErr(0xFFF, 2, -1), Q(u"その他:お問い合わせ\nFFF : ﾊﾟﾜｰｵﾝﾛｸﾞ(ﾉｰｴﾗｰ) [軸No.2]\n\n"));
}

TEST_F(AlarmBoxText, ControllerAlarmAsksForTheReset) {
  ConnectQv(2);
  EXPECT_EQ(ComposeTextMsgErr(0x0C9, 2, 5),
            Q(u"E:電源電圧・電源容量異常ｱﾗｰﾑ\n0C9 : 過電圧 [軸No.2] [ﾎﾟｼﾞｼｮﾝNo.5]\n\n"
              u"負荷が大きすぎます。動作の拘束も確認して下さい。\nｱﾗｰﾑをﾘｾｯﾄしますか?\n"));
  // Yes and No with the second button as default: pressing Enter at once answers No and leaves the
  // alarm as it is.
  EXPECT_EQ(MsgErrBoxFlags(0x0C9, 2), unsigned{kMbIconStop | kMbYesNo | kMbDefButton2});
  EXPECT_TRUE(MsgErrOffersReset(0x0C9, 2));

  // Not a QV axis: no category line.
  SetAxisModel(2, kModelReg);
  EXPECT_EQ(ComposeTextMsgErr(0x0C9, 2, -1),
            Q(u"0C9 : 過電圧 [軸No.2]\n\n負荷が大きすぎます。動作の拘束も確認して下さい。\nｱﾗｰﾑをﾘｾｯﾄしますか?\n"));
  // A QV axis that is not connected: no category line either.
  SetAxisModel(2, kModelQv);
  SetAxisCnct(2, 0);
  EXPECT_EQ(ComposeTextMsgErr(0x0C9, 2, -1).left(3), Q(u"0C9"));
}

TEST_F(AlarmBoxText, ControllerAlarmWithoutAxisOnlyReports) {
  // No axis: nothing to reset, so the box neither asks nor sends.
  EXPECT_EQ(ComposeTextMsgErr(0x0C9, -1, -1), Q(u"0C9 : 過電圧\n\n負荷が大きすぎます。動作の拘束も確認して下さい。\n"));
  // Text, offer and buttons have to agree: a box with the question but no Yes and No could not be
  // answered.
  EXPECT_FALSE(MsgErrOffersReset(0x0C9, -1));
  EXPECT_EQ(MsgErrBoxFlags(0x0C9, -1), unsigned{kMbIconStop});
}

TEST_F(AlarmBoxText, CategoryLineOnlyForCodesWithACategory) {
  ConnectQv(0);
  EXPECT_EQ(ComposeTextMsgErr(0x011, 0, -1), Q(u"011 : ﾊﾟｹｯﾄ第1ｵﾍﾟﾗﾝﾄﾞ不正 [軸No.0]\n\n"));
  EXPECT_EQ(ComposeTextMsgErr(0x040, 0, -1), Q(u"その他:お問い合わせ\n040 : 停止 [軸No.0]\n\n"));
  EXPECT_EQ(ComposeTextMsgErr(0x048, 0, -1), Q(u"警告:ﾒﾝﾃﾅﾝｽ警告3\n048 : ﾄﾞﾗｲﾊﾞ過負荷警告 [軸No.0]\n\n"));
  EXPECT_EQ(ComposeTextMsgErr(0x20C, 0, -1),
            Q(u"20C : ｽﾀｰﾄ信号ON [軸No.0]\n\n動作中に､PIOからｽﾀｰﾄ信号が\nONされました。\n"));
}

TEST_F(AlarmBoxText, CommunicationErrorsAreTopMost) {
  // These are codes from 0x300 to 0x328 written in decimal, as 769 is 0x301. An axis is passed,
  // yet no Yes and No buttons are expected.
  for (int code : {768, 769, 785, 800, 808}) {
    EXPECT_EQ(MsgErrBoxFlags(code, 3), unsigned{kMbIconStop | kMbTopMost}) << code;
  }
  EXPECT_EQ(ComposeTextMsgErr(769, 3, -1),
            Q(u"301 : 受信ﾀｲﾑｱｳﾄｴﾗｰ [軸No.3]\n\n通信異常です。\nﾉｲｽﾞ,SIO主局･従局競合を確認して下さい。\n"));
  EXPECT_EQ(MsgErrBoxFlags(0x400, -1), unsigned{kMbIconStop});
  // 0x2FF is the code just below the first top-most one, 0x300, so this pins the lower edge of the
  // range.
  EXPECT_EQ(MsgErrBoxFlags(0x2FF, -1), unsigned{kMbIconStop});
  EXPECT_EQ(MsgErrBoxFlags(0x07F, -1), unsigned{kMbIconWarning});
}

class PrssPrgAlarmText : public AlarmTest {
 protected:
  void SetUp() override {
    AlarmTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test works on an axis
    // without a map.
    ASSERT_EQ(InstallMap(kAxis, TypicalMap()), 0);
    // A count of four makes 0 to 3 the valid program numbers.
    SetItemLong(kAxis, mi::MXPG, 4);
  }
  // Code in the upper half, number in the lower: 0x12 and 3 become 0x00120003. The mask keeps a
  // negative number from overwriting the code with its sign bits; -1 gives 0x0012FFFF.
  void SetAlmp(int prgCode, int prgNo) {
    SetItemLong(kAxis, MapItemRef{13, 22}, static_cast<int32_t>((prgCode << 16) | (prgNo & 0xFFFF)));
  }
  static constexpr int kAxis = 1;
};

TEST_F(PrssPrgAlarmText, ProgramAlarmFromTheStatusBlock) {
  struct {
    int prgCode, prgNo;
    const char16_t* tail;
  } const cases[] = {
      {0x12, 3, u"012 : ﾌﾟﾛｸﾞﾗﾑ原点座標異常 [ﾌﾟﾛｸﾞﾗﾑNo.3]"},
      {0x12, 4, u"012 : ﾌﾟﾛｸﾞﾗﾑ原点座標異常"},   // program number = program count
      {0x12, -1, u"012 : ﾌﾟﾛｸﾞﾗﾑ原点座標異常"},  // negative: absent
      {0x7E, 2, u"07E : "},                     // not in the program table
  };
  for (const auto& c : cases) {
    SetAlmp(c.prgCode, c.prgNo);
    // An unknown program code such as 0x7E drops the program number along with the title, even
    // when the number is valid, but the question about the reset still follows.
    EXPECT_EQ(ComposeTextMsgErr(0x094, kAxis, -1),
              Q(u"094 : ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑｱﾗｰﾑ検出 [軸No.1]\n\n[ﾌﾟﾛｸﾞﾗﾑｱﾗｰﾑｺｰﾄﾞ]\n") + Q(c.tail) +
                  Q(u"\n\nｱﾗｰﾑをﾘｾｯﾄしますか?\n"))
        << c.prgNo;
  }
}

TEST(PrgAlarmText, ProgramAlarmBoxText) {
  EXPECT_EQ(ComposeTextMsgErrPrg(0x12A, 1, 3),
            QString::fromUtf16(u"12A : 位置ﾃﾞｰﾀ大小関係不整合\n下記条件を満たしていません。 [軸No.1] [ﾌﾟﾛｸﾞﾗﾑNo.3]\n\n"
                               u"　ｱﾌﾟﾛｰﾁ終了位置 ≦ 加圧終了位置\n"));
  // Codes take at least two digits here, 7F, whereas the same kind of code inside the 0x094 box
  // has three, 07E.
  EXPECT_EQ(ComposeTextMsgErrPrg(0x7F, 1, 3), QStringLiteral("7F : \n\n"));
  EXPECT_EQ(ComposeTextMsgErrPrg(0x01, -1, -1), QString::fromUtf16(u"01 : 原点復帰未完了時ﾌﾟﾛｸﾞﾗﾑ起動\n\n"));
}

}  // namespace
}  // namespace tavi::test
