/*
 * Checks the message table by absolute number and through its slices, each of which counts from 0
 * at its own first entry. Numbers outside the table or a slice give an empty string. Entries that
 * are really empty are kept apart from placeholders, and FormatMsg is checked on its own with
 * printf-style formats.
 */
#include <gtest/gtest.h>

#include "common/MsgText.h"

namespace tavi {
namespace {

TEST(MsgText, AnyMessageByNumber) {
  EXPECT_EQ(MsgText(0), QStringLiteral("KS/QV用ﾊﾟｿｺﾝ対応ｿﾌﾄ"));
  EXPECT_EQ(MsgText(1676), QStringLiteral("速度"));
  EXPECT_TRUE(MsgText(-1).isEmpty());
  // Messages past the general slice are shown by number too (the boxes of
  // the clock setting, the teach-mode notice, the load cell's results).
  EXPECT_EQ(MsgText(1931), QStringLiteral("時刻設定が完了しました。"));
  EXPECT_EQ(MsgText(2869), MsgTextAbs(2869));
  EXPECT_TRUE(MsgText(2870).isEmpty());
  EXPECT_TRUE(MsgTextAbs(2870).isEmpty());
}

// An index in a slice is added to the slice's start: error 207 is 1677 + 207 = 1884. The first
// refused indexes fit together: 1677 + 469 + 488 + 228 = 2862, where the help slice starts, and 8
// more make 2870, the first number past the table.
TEST(MsgText, SlicesStartWhereTheirFirstEntriesAre) {
  EXPECT_EQ(MsgTextAbs(1677), QStringLiteral("%03X : "));
  EXPECT_EQ(MsgTextErr(0), QStringLiteral("%03X : "));
  EXPECT_EQ(MsgTextErr(207), MsgTextAbs(1884));
  EXPECT_EQ(MsgTextPara(0), QStringLiteral("(将来の拡張のための予約)"));
  EXPECT_EQ(MsgTextSig(0), QStringLiteral("(未使用)"));
  EXPECT_EQ(MsgTextHelp(0), MsgTextAbs(2862));
  // Indexes past a slice do not reach into the next one.
  EXPECT_TRUE(MsgTextErr(469).isEmpty());
  EXPECT_TRUE(MsgTextPara(488).isEmpty());
  EXPECT_TRUE(MsgTextSig(228).isEmpty());
  EXPECT_TRUE(MsgTextHelp(8).isEmpty());
  EXPECT_TRUE(MsgTextErr(-1).isEmpty());
}

TEST(MsgText, AnchorEntries) {
  struct {
    int n;
    const char16_t* text;
  } const cases[] = {
      {69, u"OK"},           {70, u"ｷｬﾝｾﾙ"},          {107, u"[軸No.%d]"},
      {115, u"警告"},         {116, u"情報"},            {117, u"確認"},
      {118, u"ｱﾗｰﾑ"},         {409, u"[ﾎﾟｼﾞｼｮﾝNo.%d]"}, {1523, u"ﾌﾟﾛｸﾞﾗﾑｱﾗｰﾑ詳細"},
      {1528, u"[ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑNo.%d]"}, {216, u"動作中です。"}, {217, u"先に軸移動を停止させて下さい。"},
  };
  for (const auto& c : cases) EXPECT_EQ(MsgTextAbs(c.n), QString::fromUtf16(c.text)) << c.n;
}

TEST(MsgText, TheEmptyEntriesAreEmpty) {
  const int empty[] = {17, 50, 71, 77, 78, 79, 89, 98, 99, 130, 184, 310, 351, 410, 439, 549, 835, 849,
                       918, 920, 1039, 1065, 1344, 1554, 1559, 1567, 1589, 1918, 1926, 1933, 1936,
                       1955, 2495, 2596, 2862, 2869};
  for (int n : empty) {
    EXPECT_TRUE(MsgTextAbs(n).isEmpty()) << n;
    // An empty text alone does not make an entry a placeholder.
    EXPECT_FALSE(MsgTextIsPlaceholder(n)) << n;
  }
}

TEST(MsgText, UnquotedEntriesShowAPlaceholder) {
  int placeholders = 0;
  for (int n = 0; n < kMsgCount; ++n) {
    // A placeholder shows its own number, so entry 12 would read [#12]. The final check fails only
    // if every entry is a placeholder.
    if (!MsgTextIsPlaceholder(n)) continue;
    ++placeholders;
    EXPECT_EQ(MsgTextAbs(n), QStringLiteral("[#%1]").arg(n));
  }
  EXPECT_LT(placeholders, kMsgCount);
}

// A conversion without an argument stays in the text as written, as in "1 and %d". %X prints a
// negative number as 32 bits, and both %s and %ls take a QString.
TEST(FormatMsg, PrintfConversions) {
  struct {
    const char16_t* fmt;
    std::initializer_list<QVariant> args;
    const char16_t* expect;
  } const cases[] = {
      {u"[軸No.%d]", {3}, u"[軸No.3]"},
      {u"%03X : ", {0x1A}, u"01A : "},
      {u"%02d-%ld", {7, -12}, u"07--12"},
      {u"%lsで接続しました。", {QStringLiteral("Modbus")}, u"Modbusで接続しました。"},
      {u"%-5s|", {QStringLiteral("ab")}, u"ab   |"},
      {u"%.2f mm", {3.14159}, u"3.14 mm"},
      {u"100%%", {}, u"100%"},
      {u"%d and %d", {1}, u"1 and %d"},
      {u"%X", {-1}, u"FFFFFFFF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatMsg(QString::fromUtf16(c.fmt), c.args), QString::fromUtf16(c.expect))
        << QString::fromUtf16(c.fmt).toStdString();
}

}  // namespace
}  // namespace tavi
