// Axis names and display texts under the axis-label options.
#include <gtest/gtest.h>

#include <map>

#include "common/MsgText.h"
#include "data/AxisText.h"
#include "data/PioSig.h"
#include "DataTestUtil.h"

namespace tavi::test {
namespace {

// Packs four characters into one register pair value, first character in the top byte: "ABCD"
// becomes 0x41424344. It reads exactly four bytes and does not stop at a zero, so embedded zeros
// work, but the argument must have at least four bytes. The cast to uint8_t keeps characters above
// 0x7F from being sign-extended over the earlier ones.
uint32_t Chars(const char* four) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(four[i]);
  return v;
}

// Gives axis 3 a map, model row 41 and an id of type 0xAE44, so names and type texts can be
// written as items. The helpers overwrite their items completely on each call.
class AxisText : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    ASSERT_EQ(InstallMap(3, TypicalMap()), 0);
    SetAxisModel(3, 41);
    SetCntlrId(3, 0xAE440100u);
  }
  // The name lies in three items of four characters each, twelve in all.
  void SetName(uint32_t a, uint32_t b, uint32_t c) {
    SetItemLong(3, mi::ANA1, static_cast<int32_t>(a));
    SetItemLong(3, mi::ANA2, static_cast<int32_t>(b));
    SetItemLong(3, mi::ANA3, static_cast<int32_t>(c));
  }
  // The first two items hold the part of the type before the dash, the last two the part after it.
  void SetType(const char* s1, const char* s2, const char* t1, const char* t2) {
    SetItemLong(3, mi::CTS1, static_cast<int32_t>(Chars(s1)));
    SetItemLong(3, mi::CTS2, static_cast<int32_t>(Chars(s2)));
    SetItemLong(3, mi::CTT1, static_cast<int32_t>(Chars(t1)));
    SetItemLong(3, mi::CTT2, static_cast<int32_t>(Chars(t2)));
  }
  // Builds the whole label option word: the tree option from bit 11, the hide-type flag in bit 13,
  // the caption option from bit 15 and the file option from bit 17. Tree option 2 with the type
  // hidden gives 0x3000. Everything else in flg0 becomes 0, so the calls do not add up.
  void Options(uint32_t tree, bool hideType, uint32_t caption, uint32_t file) {
    settings.flg0 = (tree << 11) | (hideType ? 1u << 13 : 0u) | (caption << 15) | (file << 17);
  }
};

TEST_F(AxisText, NameFromTheController) {
  SetName(Chars("ABCD"), Chars("EFGH"), Chars("IJKL"));
  EXPECT_EQ(AxisNameText(3), Q(u"ABCDEFGHIJKL"));  // twelve characters are a full name
  // The zero byte ends the name at once; the D after it and the two following items must not
  // appear.
  SetName(Chars("AB\0D"), Chars("EFGH"), Chars("IJKL"));
  EXPECT_EQ(AxisNameText(3), Q(u"AB"));
  SetName(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);  // erased memory
  EXPECT_EQ(AxisNameText(3), QString());
  SetName(Chars("\xB1\xB2\xB3 "), 0, 0);  // half-width katakana in the file code page
  EXPECT_EQ(AxisNameText(3), Q(u"ｱｲｳ "));
  // With protocol 0 the name is empty although the items still hold one. The setting goes back to
  // 1 so that the checks below fail for their own reasons.
  settings.prt = 0;
  EXPECT_EQ(AxisNameText(3), QString());
  settings.prt = 1;
  EXPECT_EQ(AxisNameText(-1), QString());
  EXPECT_EQ(AxisNameText(17), QString());
  EXPECT_EQ(AxisNameText(4), QString());  // no ANA1 in the map
}

TEST_F(AxisText, NameStopsAtAMissingItem) {
  ClearAxisData(5);
  // Region 5 with an item list naming ANA1 (key 14) and ANA3 (key 16) only.
  ASSERT_EQ(InstallMap(5, {{5, 0x0000, 2, 1, 0x2000, 0x0800, 0, 2, {14, 16}}}), 0);
  SetItemLong(5, mi::ANA1, static_cast<int32_t>(Chars("WXYZ")));
  SetItemLong(5, mi::ANA3, static_cast<int32_t>(Chars("1234")));
  // ANA2 is not in this map, so reading ends after the first four characters. Going on to ANA3
  // would join two pieces that do not belong together, as "WXYZ1234".
  EXPECT_EQ(AxisNameText(5), Q(u"WXYZ"));
}

TEST_F(AxisText, ControllerTypeText) {
  struct Case {
    const char *s1, *s2, *t1, *t2;
    const char16_t* want;
  };
  // Trailing blanks are cut from each part, and the dash appears only when the second part has
  // text. Zero bytes are skipped here rather than ending the text, so "AB" and "C" padded with
  // zeros join to "ABC", unlike in the axis name.
  const Case cases[] = {
      {"AB  ", "    ", "CD  ", "    ", u"AB-CD"},
      {"AB  ", "    ", "    ", "    ", u"AB"},
      {"ABCD", "EF  ", "1234", "56  ", u"ABCDEF-123456"},
      {"AB\0\0", "C\0\0\0", "\0\0\0\0", "\0\0\0\0", u"ABC"},
  };
  for (const Case& c : cases) {
    SetType(c.s1, c.s2, c.t1, c.t2);
    EXPECT_EQ(AxisCntlrTypeName(3), Q(c.want)) << c.s1;
  }
  SetCntlrId(3, 0xAD100001u);  // this type always shows the model name
  EXPECT_EQ(AxisCntlrTypeName(3), Q(u"CT41"));
  ClearAxisData(6);
  SetAxisModel(6, 8);  // no CTS1 in the map
  EXPECT_EQ(AxisCntlrTypeName(6), Q(u"CT08"));
  // Row 99 lies outside the model table, so there is no name to fall back on.
  SetAxisModel(6, 99);
  EXPECT_EQ(AxisCntlrTypeName(6), QString());
}

TEST_F(AxisText, TreeTextUnderItsOptions) {
  SetType("AB  ", "    ", "CD  ", "    ");
  const QString num = MsgText(342) + u'3';
  const QString type = Q(u"[AB-CD]");
  struct Case {
    uint32_t opt;
    bool named, hide;
    QString want;
  };
  // Option 1 puts the name in place of the number and falls back to the number when there is no
  // name. Options 2 and 3 show both. Hiding the type removes only the bracketed part.
  const Case cases[] = {
      {0, true, false, num + type},
      {1, true, false, Q(u"NAME") + type},
      {1, false, false, num + type},
      {2, true, false, num + Q(u" <NAME> ") + type},
      {3, true, false, num + Q(u" <NAME> ") + type},
      {2, false, false, num + type},
      {2, true, true, num + Q(u" <NAME> ")},
  };
  for (const Case& c : cases) {
    // An unnamed axis is simulated with an erased first item, which must count as no name and not
    // as odd characters.
    SetName(c.named ? Chars("NAME") : 0xFFFFFFFFu, 0, 0);
    Options(c.opt, c.hide, 0, 0);
    EXPECT_EQ(AxisTreeText(3), c.want) << c.opt << c.named << c.hide;
  }
  // The absolute-encoder mark of the 0xAD10 controllers.
  SetCntlrId(3, 0xAD100000u);
  SetAxisModel(3, 5);
  Options(0, false, 0, 0);
  // Bits 2 and 20 together bring the encoder mark; with bit 2 alone, in the second check, it is
  // missing.
  SetItemLong(3, mi::PCB, (1 << 2) | (1 << 20));
  EXPECT_EQ(AxisTreeText(3), num + u'[' + Q(u"CT05") + MsgText(97) + u']');
  SetItemLong(3, mi::PCB, 1 << 2);
  EXPECT_EQ(AxisTreeText(3), num + Q(u"[CT05]"));
}

TEST_F(AxisText, CaptionTextUnderItsOptions) {
  const QString title = MsgText(54);
  const QString num = FormatMsg(MsgText(107), {3});
  struct Case {
    uint32_t opt;
    bool named;
    QString want;
  };
  // Option 3 shows only the number here even when a name exists, while the tree text treats 3 like
  // 2.
  const Case cases[] = {
      {0, true, title + num},
      {1, true, title + Q(u"[NAME]")},
      {1, false, title + num},
      {2, true, title + num + Q(u"<NAME>")},
      {2, false, title + num},
      {3, true, title + num},
  };
  for (const Case& c : cases) {
    SetName(c.named ? Chars("NAME") : 0, 0, 0);
    Options(0, false, c.opt, 0);
    EXPECT_EQ(AxisCaptionText(3, 54), c.want) << c.opt << c.named;
  }
  // An invalid axis has neither number nor name, which leaves the bare title.
  EXPECT_EQ(AxisCaptionText(-1, 54), title);
  Options(0, false, 1, 0);
  EXPECT_EQ(AxisCaptionText(3, -1), Q(u"[NAME]"));  // the label alone
}

TEST_F(AxisText, FileStemUnderItsOptions) {
  // Axis 2 has no map and so no name; its file stem is built from the number.
  ClearAxisData(2);
  Options(0, false, 0, 0);
  EXPECT_EQ(AxisFileStem(2), FormatMsg(MsgText(459), {2}));
  const QString num = FormatMsg(MsgText(459), {3});
  SetName(Chars("NAME"), 0, 0);
  Options(0, false, 0, 1);
  EXPECT_EQ(AxisFileStem(3), Q(u"NAME"));
  Options(0, false, 0, 2);
  EXPECT_EQ(AxisFileStem(3), num + Q(u"[NAME]"));
  // A stored name never leads the file into another folder.
  SetName(Chars("..\\."), Chars("./x:"), 0);
  Options(0, false, 0, 1);
  // The backslash, the slash and the colon each become an underscore while the dots stay:
  // "..\../x:" turns into ".._.._x_", which no longer holds a path separator or drive mark.
  EXPECT_EQ(AxisFileStem(3), Q(u".._.._x_"));
}

TEST(PioSig, TextsOfTheSignalFunctions) {
  QString m, d;
  // Kind 1 is the output side and 0 the input side. The call returns 0 and fills the short signal
  // name and the full text.
  EXPECT_EQ(PioSigText(1, 11, &m, &d), 0);
  EXPECT_EQ(m, QString::fromUtf16(u"PEND"));
  EXPECT_EQ(d, MsgTextAbs(2720));
  EXPECT_EQ(d, QString::fromUtf16(u"位置決め完了"));
  EXPECT_EQ(PioSigText(0, 105, &m, &d), 0);
  EXPECT_EQ(m, QString::fromUtf16(u"RJOG"));
  EXPECT_EQ(d, MsgTextAbs(2747 + 105));
  EXPECT_EQ(PioSigText(0, 0, &m, &d), 0);
  EXPECT_EQ(m, QString::fromUtf16(u"-"));
  EXPECT_EQ(d, MsgTextAbs(2634));
  EXPECT_EQ(PioSigText(1, 112, &m, &d), 0);
  EXPECT_EQ(m, QString::fromUtf16(u"LZONE"));
  // Input functions end at 105. One past the end returns -1 but still fills both texts with
  // fallback messages, so a caller has something to show.
  EXPECT_EQ(PioSigText(0, 106, &m, &d), -1);
  EXPECT_EQ(m, MsgText(489));
  EXPECT_EQ(d, MsgText(874));
  EXPECT_EQ(PioSigText(1, -1, &m, &d), -1);
  // An unknown kind also returns -1 but empties both strings, and the fallback texts of the call
  // before must not survive.
  EXPECT_EQ(PioSigText(2, 0, &m, &d), -1);
  EXPECT_TRUE(m.isEmpty());
  EXPECT_TRUE(d.isEmpty());
}

// The name of a function comes from its place in the I/O signal slice: the
// first functions of each side in order, the later ones of both sides
// interleaved, and every function that can be assigned has a text.
TEST(PioSig, EveryFunctionHasItsOwnName) {
  struct Case {
    int kind, fnc, msg;
    const char16_t* name;
  };
  // The early functions follow a fixed offset: inputs use 2634 + number, so 23 gives 2657, and
  // outputs 2709 + number, so 16 gives 2725. The later ones, such as input 76 at 2786, do not.
  // Rows without a name check the message number only.
  const Case cases[] = {
      {0, 0, 2634, u"(未使用)"},  {0, 3, 2637, u"指令ﾎﾟｼﾞｼｮﾝ4"}, {0, 11, 2645, u"ｽﾀｰﾄ"},
      {0, 13, 2647, u"*一時停止"}, {0, 23, 2657, u"ﾌﾞﾚｰｷ強制ﾘﾘｰｽ"}, {0, 76, 2786, nullptr},
      {0, 93, 2816, nullptr},     {0, 105, 2852, nullptr},         {1, 1, 2710, u"完了ﾎﾟｼﾞｼｮﾝ1"},
      {1, 13, 2722, u"移動中"},   {1, 16, 2725, u"*ｱﾗｰﾑ"},         {1, 68, 2778, nullptr},
      {1, 85, 2810, u"移動指令完了"}, {1, 112, 2851, nullptr},
  };
  QString m, d;
  for (const Case& c : cases) {
    ASSERT_EQ(PioSigText(c.kind, c.fnc, &m, &d), 0) << c.kind << "/" << c.fnc;
    EXPECT_EQ(d, MsgTextAbs(c.msg)) << c.kind << "/" << c.fnc;
    if (c.name) {
      EXPECT_EQ(d, QString::fromUtf16(c.name)) << c.kind << "/" << c.fnc;
    }
  }
  // Remembers which function first used a text, so that a duplicate can be reported with both
  // owners. Inputs and outputs share the map, as a text may not repeat across the sides either.
  std::map<QString, QString> seen;  // name -> the function that has it
  for (int kind = 0; kind < 2; ++kind)
    for (int fnc = kind; fnc <= (kind == 0 ? 105 : 112); ++fnc) {
      const QString who = QStringLiteral("%1/%2").arg(kind).arg(fnc);
      ASSERT_EQ(PioSigText(kind, fnc, &m, &d), 0) << who.toStdString();
      EXPECT_FALSE(d.isEmpty()) << who.toStdString();
      EXPECT_FALSE(d.contains(QLatin1String("[#"))) << who.toStdString() << ": " << d.toStdString();
      EXPECT_NE(d, MsgTextAbs(2777)) << who.toStdString();
      // A text that is already present is not inserted again: fresh is false and at points to the
      // earlier owner.
      const auto [at, fresh] = seen.emplace(d, who);
      EXPECT_TRUE(fresh) << who.toStdString() << " and " << at->second.toStdString() << " share " << d.toStdString();
    }
}

}  // namespace
}  // namespace tavi::test
