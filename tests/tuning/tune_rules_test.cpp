// The tuning window's rules without widgets: texts and error display,
// offered axes and categories, driver variant, capability flags, saved
// parameters, file-name and folder rules, rounding.
#include <gtest/gtest.h>

#include <set>

#include "common/MsgText.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tuning/window/RavError.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"

namespace tavi::tune {
namespace {

// Puts the shared language setting back to code 0 when a test leaves its scope, also on an early
// return, so the texts a later test compares don't depend on which test ran before it.
struct LangGuard {
  ~LangGuard() { SetRavLang(0); }
};

TEST(RavTexts, LanguageCodesPickTheirBlocks) {
  LangGuard g;
  const struct {
    // Codes and blocks are not the same numbers: codes 1 and 2 share block 1, codes 3 and 4 move
    // down to blocks 2 and 3, and an unlisted code such as 99 falls back to block 1.
    int code, block;
    const char16_t* caption0;
  } cases[] = {{0, 0, u"ｵﾌﾎﾞｰﾄﾞﾁｭｰﾆﾝｸﾞ"},
               {1, 1, u"Off board tuning"},
               {2, 1, u"Off board tuning"},
               {3, 2, u"Off board tuning"},  // Chinese not translated yet: English
               {4, 3, u"Off board tuning"},
               {99, 1, u"Off board tuning"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RavLangBlock(c.code), c.block);
    SetRavLang(c.code);
    EXPECT_EQ(RavCaption(0), QString::fromUtf16(c.caption0));
  }
  // Where each block lies in the table of 1,476.
  EXPECT_EQ(kQntRavToolText, 1476);
  // The arguments are block, text group and number. Blocks come in pairs, and within a pair each
  // group holds the first block's texts, then the second's. The groups have 94, 48 and 227 texts,
  // so (1, 1, 47) is 2 * 94 + 48 + 47 = 283, and a pair takes 2 * 369 = 738 entries, where block 2
  // starts.
  EXPECT_EQ(RavToolTextIndex(0, 0, 0), 0);
  EXPECT_EQ(RavToolTextIndex(1, 0, 0), 94);
  EXPECT_EQ(RavToolTextIndex(0, 1, 0), 188);
  EXPECT_EQ(RavToolTextIndex(1, 1, 47), 283);
  EXPECT_EQ(RavToolTextIndex(0, 2, 0), 284);
  EXPECT_EQ(RavToolTextIndex(1, 2, 226), 737);
  EXPECT_EQ(RavToolTextIndex(2, 0, 0), 738);
  EXPECT_EQ(RavToolTextIndex(3, 2, 226), 1475);
  // The loop left code 99 set, and the error and confirmation texts below follow the current
  // language; the axis dialog's texts take their language as an argument instead.
  SetRavLang(0);
  EXPECT_EQ(RavErrText(21), QStringLiteral("ｵﾌﾎﾞｰﾄﾞﾁｭｰﾆﾝｸﾞ画面初期化中にｴﾗｰが発生しました。"));
  EXPECT_EQ(RavConfText(5), QStringLiteral("MANU動作ﾓｰﾄﾞ及び、ｾｰﾌﾃｨ速度設定をｵﾌﾎﾞｰﾄﾞﾁｭｰﾆﾝｸﾞ画面起動前の状態に戻します。"));
  EXPECT_EQ(SlctAxisCategoryName(0, 3), QStringLiteral("24V ﾊﾟﾙｽﾓｰﾀ(高出力ﾄﾞﾗｲﾊﾞ+ｹﾞｲﾝｽｹｼﾞｭｰﾘﾝｸﾞ用)"));
  EXPECT_EQ(SlctAxisText(1, 6), QStringLiteral("CANCEL"));
  EXPECT_EQ(SlctAxisText(0, 8), QString());
  EXPECT_EQ(SlctModeMonitText(0, 0), QStringLiteral("ﾓﾆﾀﾘﾝｸﾞﾓｰﾄﾞ選択"));
}

TEST(RavTexts, EveryErrorAndCaptionOfJapaneseAndEnglishIsListed) {
  // Only blocks 0 and 1 are held to this; a text beginning with "[#" counts as not listed.
  for (int b = 0; b < 2; ++b)
    for (int n = 0; n < kQntRavErrText; ++n) EXPECT_FALSE(RavErrTextOf(b, n).startsWith(u"[#")) << b << " " << n;
  // The captions the window writes.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 25, 34, 50, 53, 57, 95, 98, 114, 115, 116, 117, 118, 119, 139, 178, 179, 180})
    for (int b = 0; b < 2; ++b) EXPECT_FALSE(RavCaptionOf(b, n).startsWith(u"[#")) << b << " " << n;
}

TEST(RavError, DisplayTextAndCaptions) {
  LangGuard g;
  SetRavLang(0);
  const RavLibMsgFn lib = [](int32_t code, int32_t lang, char16_t* buf, int32_t len) -> int32_t {
    if (code == 6 && len > 20) {
      const QString t = QStringLiteral("lib %1 lang %2").arg(code).arg(lang);
      for (qsizetype i = 0; i < t.size(); ++i) buf[i] = char16_t(t[i].unicode());
      buf[t.size()] = 0;
      return 0;
    }
    // A non-zero return, with the buffer untouched, makes the caller show the general message with
    // source and code.
    return 2;
  };
  // Read after the language is set, because the expected messages below are built from these
  // captions.
  const QString tool = RavCaption(0), dll = RavCaption(118), undef = RavCaption(119);
  const QString fallback = RavErrText(17);
  const struct {
    // Source 0 is the tool's own table, where code n shows text n - 1: 22 gives text 21. Codes 0
    // and 95 lie outside it and get the general message, with the code in upper-case hex: 95
    // becomes 5F and -1 becomes FFFFFFFF. Source 1 asks the library, and source 5 is unknown and
    // is named by caption 119.
    uint8_t src;
    int32_t code;
    QString want;
  } cases[] = {
      {0, 22, RavErrText(21)},
      {0, 94, RavErrText(93)},
      {0, 0, QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ表示処理中にｴﾗｰが発生しました。\nｴﾗｰ発生元：%1\nｴﾗｰｺｰﾄﾞ：0").arg(tool)},
      {0, 95, QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ表示処理中にｴﾗｰが発生しました。\nｴﾗｰ発生元：%1\nｴﾗｰｺｰﾄﾞ：5F").arg(tool)},
      {1, 6, QStringLiteral("lib 6 lang 0")},
      {1, 7, QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ表示処理中にｴﾗｰが発生しました。\nｴﾗｰ発生元：%1\nｴﾗｰｺｰﾄﾞ：7").arg(dll)},
      {5, -1, QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ表示処理中にｴﾗｰが発生しました。\nｴﾗｰ発生元：%1\nｴﾗｰｺｰﾄﾞ：FFFFFFFF").arg(undef)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RavErrorMessage(SInfoErrRavEriZeviTool(c.src, c.code), 0, lib), c.want);
  }
  // With no library function to call, even code 6 ends in the general message.
  EXPECT_EQ(RavErrorMessage(SInfoErrRavEriZeviTool(1, 6), 0, {}), FormatMsg(fallback, {dll, 6}));
  // A text that does not fit the buffer is refused.
  char16_t small[5] = {u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetMsgErrToolRavEriZevi(22, small, 5), -1);
  EXPECT_EQ(small[0], u'x');
  const struct {
    // Bits 4 to 6 are compared as one value, not bit by bit: 0x50 contains both 0x10 and 0x40 yet
    // gets the default caption 118. The low bits don't matter, so 0x34 gives the same caption as
    // 0x30.
    unsigned flags;
    int caption;
  } caps[] = {{0x10, 117}, {0x20, 116}, {0x30, 114}, {0x34, 114}, {0x40, 115}, {0x44, 115}, {0x50, 118}, {0x00, 118}, {0x70, 118}};
  for (const auto& c : caps) EXPECT_EQ(RavMsgBoxCaptionNo(c.flags), c.caption) << c.flags;
}

TEST(TuneRules, OfferedAxesAndTheMonitorQuestion) {
  FakeTuneAxis ax;
  // A default entry is a connected axis in MANU whose model allows the tool; each axis below
  // spoils one of these conditions at most.
  ax.axes[0] = {};
  ax.axes[1] = {};
  ax.axes[1].manu = false;  // AUTO
  ax.axes[2] = {};
  ax.axes[2].enbTuning = false;  // the model forbids the tool
  ax.axes[3] = {};
  ax.axes[3].connected = false;
  ax.axes[11] = {};
  EXPECT_EQ(OfferedAxes(ax), (std::vector<int>{0, 11}));
  // Axis 1 alone causes this: once it is in MANU it joins the list and the answer turns false.
  EXPECT_TRUE(AnyTuneAxisNotManu(ax));
  ax.axes[1].manu = true;
  EXPECT_EQ(OfferedAxes(ax), (std::vector<int>{0, 1, 11}));
  EXPECT_FALSE(AnyTuneAxisNotManu(ax));
}

TEST(TuneRules, DriverVariantOfAnAxis) {
  // BUDO (8,103) present/value, ATYP (6,6) bit 18, GSUL (8,98) present/value.
  const struct {
    // Kind 0 gives variant 3 whatever the items say. For kind 2, high output needs BUDO non-zero
    // and ATYP bit 18 together, and gain scheduling needs GSUL above 100, so 100 is still off and
    // 101 is on. Both give 0, scheduling alone 1, high output alone 2, neither 3.
    int kind;
    int budo;  // -1 absent
    bool atyp18;
    int gsul;  // -1 absent
    int want;
  } cases[] = {{0, 1, true, 200, 3},   {2, -1, false, -1, 3}, {2, -1, false, 101, 1}, {2, -1, false, 100, 3},
               {2, 1, true, -1, 2},    {2, 1, false, -1, 3},  {2, 0, true, -1, 3},    {2, 1, true, 150, 0},
               {2, 1, true, 100, 2},   {2, 1, false, 150, 1}, {2, 0, true, 90, 3}};
  for (const auto& c : cases) {
    FakeTuneAxis ax;
    ax.axes[0] = {};
    // A value of -1 leaves the item out altogether, which is a different case from an item holding
    // 0.
    if (c.budo >= 0) ax.Item(0, 8, 103, c.budo);
    ax.Item(0, 6, 6, c.atyp18 ? (1 << 18) : 0);
    if (c.gsul >= 0) ax.Item(0, 8, 98, c.gsul);
    EXPECT_EQ(GetVariantDrvTune(ax, 0, c.kind), c.want) << c.kind << " " << c.budo << " " << c.gsul;
  }
}

TEST(TuneRules, CapabilityFlags) {
  FakeTuneAxis ax;
  ax.axes[0] = {};
  ax.axes[0].cap[0] = 3;
  ax.axes[0].cap[2] = 1;
  ax.axes[0].cap[3] = 0;
  // Offline: only the tuning-method flag, by motor kind.
  for (int kind : {0, 1, 2, 3}) {
    // Axis -1 means offline, so the model bytes set above must not show through.
    const SCapTune c = SetCapTune(ax, -1, kind);
    EXPECT_EQ(c.CapSysIdentify + c.CapMonitVel + c.CapMonitCur + c.CapSMotionPara, 0);
    EXPECT_EQ(c.CapTuningMethod, kind == 2 ? 0 : 1);
  }
  // SUP2 bit 1 set, MNMX non-zero: the model row's bytes.
  ax.Item(0, 0, 5, 0x2);
  ax.Item(0, 2, 54, 0x100);
  ax.Item(0, 8, 39, 50);
  SCapTune c = SetCapTune(ax, 0, 0);
  EXPECT_EQ(c.CapSysIdentify, 3);
  EXPECT_EQ(c.CapMonitVel, 1);
  EXPECT_EQ(c.CapMonitCur, 0);
  EXPECT_EQ(c.CapSMotionPara, 1);
  // MNMX 0 or SUP2 bit 1 clear: no identification or monitoring.
  ax.Item(0, 2, 54, 0);
  c = SetCapTune(ax, 0, 0);
  EXPECT_EQ(c.CapSysIdentify + c.CapMonitVel + c.CapMonitCur, 0);
  // MNMX is put back so that SUP2 alone decides the next result. Its value 0x1 is non-zero with
  // bit 1 clear, which shows that the bit is tested and not the whole item.
  ax.Item(0, 2, 54, 0x100);
  ax.Item(0, 0, 5, 0x1);
  c = SetCapTune(ax, 0, 0);
  EXPECT_EQ(c.CapSysIdentify + c.CapMonitVel + c.CapMonitCur, 0);
}

// A controller with its gain items: four sets or one.
FakeTuneAxis GainController(bool fourSets, int variant) {
  FakeTuneAxis ax;
  ax.axes[0] = {};
  for (int i = 0; i < kQntParaInit; ++i) {
    // The 25 items are four sets of six, 0 to 23, and a single item 24. A one-set controller lacks
    // 6 to 23. Each value is 1000 plus its index, so a misplaced one shows where it came from.
    if (!fourSets && i >= 6 && i < 24) continue;
    const auto [region, item] = ParaInitItem(variant, i);
    ax.Item(0, region, item, 1000 + i);
  }
  return ax;
}

TEST(TuneRules, SavedItems) {
  // Four sets: all 25 values as read.
  FakeTuneAxis four = GainController(true, 3);
  SParaInit p = ReadParaInit(four, 0, 3, 0);
  for (int i = 0; i < kQntParaInit; ++i) {
    EXPECT_NE(p.Addr[size_t(i)], 0) << i;
    EXPECT_EQ(p.Val[size_t(i)], 1000 + i) << i;
  }
  // The variant picks the velocity-loop items of set 0.
  EXPECT_EQ(ParaInitItem(0, 2), (std::array<int, 2>{8, 99}));
  EXPECT_EQ(ParaInitItem(1, 3), (std::array<int, 2>{8, 100}));
  EXPECT_EQ(ParaInitItem(2, 2), (std::array<int, 2>{8, 104}));
  EXPECT_EQ(ParaInitItem(2, 3), (std::array<int, 2>{8, 105}));
  EXPECT_EQ(ParaInitItem(3, 2), (std::array<int, 2>{8, 6}));
  // Sets 1 to 3 take region 8 items 77 to 94, 18 in a row; item 24 lies outside the sets, in
  // region 7.
  EXPECT_EQ(ParaInitItem(3, 6), (std::array<int, 2>{8, 77}));
  EXPECT_EQ(ParaInitItem(3, 23), (std::array<int, 2>{8, 94}));
  EXPECT_EQ(ParaInitItem(3, 24), (std::array<int, 2>{7, 53}));
  // One set: set 0 copied into sets 1..3; motor kind 2 zeroes the band No. everywhere.
  for (int kind : {0, 2}) {
    FakeTuneAxis one = GainController(false, 0);
    p = ReadParaInit(one, 0, 0, kind);
    // Only values are copied into the missing sets: the address stays 0, as the controller has no
    // such item.
    EXPECT_EQ(p.Addr[6], 0);
    for (int set = 0; set < 4; ++set)
      for (int k = 0; k < 6; ++k) {
        // Set 2, k 3 is index 15 and must hold 1003, copied from set 0. With kind 2, k 5 is 0 even
        // in set 0, where the controller holds 1005.
        const int32_t want = k == 5 && kind == 2 ? 0 : 1000 + k;
        EXPECT_EQ(p.Val[size_t(set * 6 + k)], want) << kind << " " << set << " " << k;
      }
    EXPECT_EQ(p.Val[24], 1024);
  }
}

TEST(TuneRules, CategoriesOfferedByTheirFiles) {
  const auto name = [](int kind, int variant) {
    return QStringLiteral("AtrDatActuator_M%1_D%2.csv").arg(kind).arg(variant);
  };
  const QString folder = QStringLiteral("/prog/DB_VOZAZU/");
  std::set<QString> present;
  // Holds the set by reference, so files inserted later count in the following calls.
  const auto exists = [&](const QString& p) { return present.count(p) > 0; };
  EXPECT_TRUE(OfferedCategories(name, folder, exists).empty());
  // Only the 24 V pulse files: only those categories, in order.
  for (int v : {3, 0, 2}) present.insert(folder + name(2, v));
  // Variant 1 has no file, so category 4 is missing; the order is by category, not by insertion.
  EXPECT_EQ(OfferedCategories(name, folder, exists), (std::vector<int>{2, 3, 5}));
  present.insert(folder + name(0, 3));
  EXPECT_EQ(OfferedCategories(name, folder, exists), (std::vector<int>{0, 2, 3, 5}));
  // A name that is not a plain file name is never joined to the folder.
  const auto bad = [](int, int) { return QStringLiteral("../x.csv"); };
  // The joined path is made to exist, so only the check of the name can keep the list empty.
  present.insert(QStringLiteral("/prog/DB_VOZAZU/../x.csv"));
  EXPECT_TRUE(OfferedCategories(bad, folder, exists).empty());
}

TEST(TuneRules, PlainFileNames) {
  const struct {
    // The whole name is judged, not its beginning: "..a.oksd" is an ordinary name, while ".." is
    // refused. A backslash is refused like a slash.
    const char* name;
    bool ok;
  } cases[] = {{"RcrdAdjsted_D3_M0.oksd", true}, {"", false},       {".", false},    {"..", false},
               {"../a.oksd", false},             {"a/b.oksd", false}, {"a\\b", false}, {"/abs", false},
               {"..a.oksd", true}};
  for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(QString::fromUtf8(c.name)), c.ok) << c.name;
}

TEST(TuneRules, RecordFilePath) {
  std::set<QString> present{QStringLiteral("/data/DB_VOZAZU/r.oksd")};
  const auto exists = [&](const QString& p) { return present.count(p) > 0; };
  // The program's folders come without a trailing separator, the data
  // folder with one: either way one separator joins.
  for (const char* prog : {"/prog", "/prog/"})
    for (const char* data : {"/data", "/data/"}) {
      SCOPED_TRACE(std::string(prog) + " " + data);
      EXPECT_EQ(PathRcrdAdjsted(QString(), prog, "r.oksd", exists), QStringLiteral("/prog/DB_VOZAZU/r.oksd"));
      EXPECT_EQ(PathRcrdAdjsted(data, prog, "r.oksd", exists), QStringLiteral("/data/DB_VOZAZU/r.oksd"));
      // The data folder wins only if the record exists there; otherwise the program folder's path
      // comes back, even though the file is in neither.
      EXPECT_EQ(PathRcrdAdjsted(data, prog, "s.oksd", exists), QStringLiteral("/prog/DB_VOZAZU/s.oksd"));
    }
}

TEST(TuneRules, OpenChecksOfAnAxis) {
  FakeTuneAxis ax;
  ax.axes[0] = {};
  ax.axes[0].drvKind = 2;
  // The actuator setting's items only have to be present; the value 0 is enough for the checks to
  // pass.
  for (int item = 14; item <= 19; ++item) ax.Item(0, 6, item, 0);
  ax.Item(0, 8, 98, 150);  // gain scheduling on: variant 1
  std::set<std::pair<int, int>> files;
  const auto exists = [&](int k, int v) { return files.count({k, v}) > 0; };
  EXPECT_EQ(GetVariantDrvTune(ax, 0, 2), 1);
  EXPECT_EQ(ChkOpenTuneAxis(ax, 0, 2, 1, exists, false), 310);  // no data at all
  files.insert({2, 3});                                          // another setting would have data
  EXPECT_EQ(ChkOpenTuneAxis(ax, 0, 2, 1, exists, false), 304);
  files.insert({2, 1});
  EXPECT_EQ(ChkOpenTuneAxis(ax, 0, 2, 1, exists, false), 0);
  // With the motion flag set the answer is 300, although the data are there.
  EXPECT_EQ(ChkOpenTuneAxis(ax, 0, 2, 1, exists, true), 300);
  EXPECT_EQ(ChkOpenTuneAxis(ax, -1, 0, 3, exists, true), 0);  // offline: nothing checked
}

TEST(TuneRules, RoundDigit9) {
  // Nine significant digits are kept, not nine decimals: four digits before the point leave five
  // after it. Numbers that already have nine or more digits before the point come back unchanged,
  // fraction included.
  EXPECT_DOUBLE_EQ(RoundDigit9(1234.56789012), 1234.56789);
  EXPECT_DOUBLE_EQ(RoundDigit9(0.1234567894), 0.123456789);
  EXPECT_DOUBLE_EQ(RoundDigit9(-1234.567894), -1234.56789);
  EXPECT_DOUBLE_EQ(RoundDigit9(123456789.4), 123456789.4);
  EXPECT_DOUBLE_EQ(RoundDigit9(5e12), 5e12);
}

TEST(TuneRules, GaugePairWidthsFollowTheirSpans) {
  const struct {
    // The larger span gets the full width and the other its share, rounded differently by side: a
    // smaller B is cut off, 100 * 200 / 300 = 66, while a smaller A is rounded up, 100 * 100 / 300
    // = 34. Equal spans, two empty ones included, both get the full width.
    int64_t spanA, spanB;
    int width, wantA, wantB;
  } cases[] = {
      {300, 100, 90, 90, 30},    // A larger: B in proportion
      {300, 200, 100, 100, 66},  // truncated
      {100, 300, 100, 34, 100},  // B larger: A rounded up
      {200, 200, 50, 50, 50},
      {0, 100, 80, 0, 80},
      {0, 0, 70, 70, 70},        // nothing to proportion
      {-5, 10, 40, 0, 40},       // an inverted range counts as empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spanA << " / " << c.spanB);
    const auto w = WidthGaugePair(c.spanA, c.spanB, c.width);
    EXPECT_EQ(w[0], c.wantA);
    EXPECT_EQ(w[1], c.wantB);
  }
}

}  // namespace
}  // namespace tavi::tune
