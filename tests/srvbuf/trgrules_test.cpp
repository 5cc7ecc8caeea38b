// The trigger settings' rules and the PIO page's rules, without widgets.
#include <gtest/gtest.h>

#include <vector>

#include "common/MsgText.h"
#include "record/PioPageRules.h"
#include "record/SrvBufCatalog.h"
#include "record/SrvBufTrgRules.h"

namespace tavi {
namespace {

std::vector<uint16_t> Values(const std::vector<STrgChoice>& l) {
  std::vector<uint16_t> v;
  for (const STrgChoice& c : l) v.push_back(c.Value);
  return v;
}

TEST(TrgRules, KindListByModeOfflineAndTimeSupport) {
  struct Case {
    const char* what;
    bool maker, offline, timeSup;
    std::vector<uint16_t> kinds;
  } cases[] = {
      {"user mode with the time trigger: the third entry is the time", false, false, true, {1, 2, 5}},
      {"user mode without it", false, false, false, {1, 2}},
      {"maker mode lists the register kinds", true, false, false, {1, 2, 3, 4}},
      {"maker mode with time", true, false, true, {1, 2, 3, 4, 5}},
      {"offline lists every kind", false, true, false, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Values(TrgKindList(c.maker, c.offline, c.timeSup)), c.kinds);
  }
  EXPECT_EQ(TrgKindList(false, false, true)[2].MsgNo, 1298);
}

TEST(TrgRules, ConditionsByDriverKind) {
  // Driver kind 0 has mask conditions: nine entries, the fourth sends 8.
  const auto mask = TrgCondList(kTrgWord, true);
  ASSERT_EQ(mask.size(), 9u);
  EXPECT_EQ(MsgText(mask[3].MsgNo), QStringLiteral(u"ﾃﾞｰﾀ ｵｰﾊﾞｰ(ORﾏｽｸ)"));
  EXPECT_EQ(mask[3].Value, 8);
  EXPECT_EQ(Values(mask), (std::vector<uint16_t>{3, 4, 5, 8, 9, 10, 11, 12, 13}));
  // Other models: five entries, "ﾃﾞｰﾀ AND" sends 7.
  const auto plain = TrgCondList(kTrgDword, false);
  ASSERT_EQ(plain.size(), 5u);
  EXPECT_EQ(MsgText(plain[4].MsgNo), QStringLiteral(u"ﾃﾞｰﾀ AND"));
  EXPECT_EQ(plain[4].Value, 7);
  EXPECT_EQ(Values(TrgCondList(kTrgPioIn, true)), (std::vector<uint16_t>{1, 2}));
  EXPECT_TRUE(TrgCondList(kTrgTime, true).empty());
  // The offline page finds the position of a stored condition.
  EXPECT_EQ(TrgCondPos(kTrgWord, true, 8), 3);
  EXPECT_EQ(TrgCondPos(kTrgWord, false, 7), 4);
  EXPECT_EQ(TrgCondPos(kTrgPioOut, false, 2), 1);
  EXPECT_EQ(TrgCondPos(kTrgWord, false, 8), -1);
}

QStringList Mnems(int row, uint16_t kind, bool maker) {
  QStringList out;
  for (uint16_t id : TrgRegList(row, kind, maker)) out << TrgRegMnem(kind, id);
  return out;
}

TEST(TrgRules, RegisterSetsByCatalogRow) {
  struct Case {
    const char* what;
    int model;
    uint16_t kind;
    bool maker;
    int count;
    QString first, last;
  } cases[] = {
      {"CT14 offers no word register", 14, kTrgWord, true, 0, {}, {}},
      {"W1", 15, kTrgWord, false, 18, "DSS1", "CTLF"},
      {"W1 has no maker-only entry", 15, kTrgWord, true, 18, "DSS1", "CTLF"},
      {"W2 without maker mode", 37, kTrgWord, false, 16, "DSS1", "CTLF"},
      {"W2 in maker mode adds PPST, PPJD, PPCT", 37, kTrgWord, true, 19, "DSS1", "PPCT"},
      {"D1", 15, kTrgDword, false, 19, "PNOW", "INP"},
      {"D1 in maker mode", 15, kTrgDword, true, 25, "PNOW", "INP"},
      {"D2 adds CNWF", 23, kTrgDword, false, 20, "PNOW", "INP"},
      {"D2 maker adds TDRD, TMOT", 23, kTrgDword, true, 28, "PNOW", "INP"},
      {"D3", 37, kTrgDword, false, 18, "PNOW", "MLTP"},
      {"D3 maker", 37, kTrgDword, true, 26, "PNOW", "ALMP"},
      {"D4 adds MLTP", 42, kTrgDword, false, 20, "PNOW", "MLTP"},
      {"D5", 50, kTrgDword, true, 26, "PNOW", "INP"},
      {"D6", 52, kTrgDword, false, 24, "PNOW", "INP"},
      {"the QV row uses D1", 53, kTrgDword, false, 19, "PNOW", "INP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList l = Mnems(CatalogRowOfModel(c.model), c.kind, c.maker);
    ASSERT_EQ(l.size(), c.count) << l.join(',').toStdString();
    if (c.count) {
      EXPECT_EQ(l.first(), c.first);
      EXPECT_EQ(l.last(), c.last);
    }
  }
  EXPECT_FALSE(Mnems(CatalogRowOfModel(23), kTrgDword, false).contains("TDRD"));
  EXPECT_TRUE(Mnems(CatalogRowOfModel(52), kTrgDword, false).contains("VLSN"));
  EXPECT_EQ(TrgRegAvail(-1, kTrgWord, 0), 0);
  EXPECT_EQ(CatalogRowOfModel(17), -1);
}

TEST(TrgRules, ValueChecksInBothRadixes) {
  struct Case {
    const char* text;
    bool hex;
    uint16_t kind;
    bool ok;
  } cases[] = {
      {"65535", false, kTrgWord, true},       {"65536", false, kTrgWord, false},
      {"-1", false, kTrgWord, false},         {"007", false, kTrgWord, false},
      {"+5", false, kTrgWord, false},         {"0", false, kTrgWord, true},
      {" 5", false, kTrgWord, false},         {"", false, kTrgWord, false},
      {"FFFF", true, kTrgWord, true},         {"10000", true, kTrgWord, false},
      {"0FF", true, kTrgWord, true},          {"G", true, kTrgWord, false},
      {"-2147483648", false, kTrgDword, true}, {"2147483647", false, kTrgDword, true},
      {"2147483648", false, kTrgDword, false}, {"4294967296", false, kTrgDword, false},
      {"-0", false, kTrgDword, false},        {"FFFFFFFF", true, kTrgDword, true},
      {"100000000", true, kTrgDword, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" hex " << c.hex << " kind " << c.kind);
    EXPECT_EQ(ChkTrgrValue(QString::fromLatin1(c.text), c.hex, c.kind), c.ok);
  }
  int32_t v = 0;
  ASSERT_TRUE(ParseTrgrValue("FFFFFFFF", true, kTrgDword, &v));
  EXPECT_EQ(v, -1);
}

TEST(TrgRules, RadixSwitchRewritesTheValue) {
  EXPECT_EQ(TrgSwitchRadix("255", true, kTrgWord), "FF");
  EXPECT_EQ(TrgSwitchRadix("FF", false, kTrgWord), "255");
  EXPECT_EQ(TrgSwitchRadix("FFFF", false, kTrgWord), "65535");
  EXPECT_EQ(TrgSwitchRadix("-1", true, kTrgDword), "FFFFFFFF");
  EXPECT_EQ(TrgSwitchRadix("FFFFFFFF", false, kTrgDword), "-1");
  EXPECT_EQ(TrgSwitchRadix("", true, kTrgDword), "");
  EXPECT_EQ(TrgValueMaxLen(kTrgWord, true), 4);
  EXPECT_EQ(TrgValueMaxLen(kTrgWord, false), 5);
  EXPECT_EQ(TrgValueMaxLen(kTrgDword, true), 8);
  EXPECT_EQ(TrgValueMaxLen(kTrgDword, false), 11);
}

TEST(TrgRules, DataEditKeys) {
  const QChar bs(u'\b'), del(0x7F), none(0);
  struct Case {
    const char* what;
    QString text;
    int selStart, selLen;
    QChar key;
    QString paste;
    bool hex;
    uint16_t kind;
    bool ok;
  } cases[] = {
      {"a digit", "6553", 4, 0, u'5', {}, false, kTrgWord, true},
      {"one digit too many", "6553", 4, 0, u'6', {}, false, kTrgWord, false},
      {"a leading zero", "7", 0, 0, u'0', {}, false, kTrgWord, false},
      {"minus on a word", "", 0, 0, u'-', {}, false, kTrgWord, false},
      {"minus alone on a double word", "", 0, 0, u'-', {}, false, kTrgDword, true},
      {"minus in hexadecimal", "", 0, 0, u'-', {}, true, kTrgDword, false},
      {"a point", "1", 1, 0, u'.', {}, false, kTrgDword, false},
      {"a hex digit, lower case", "F", 1, 0, u'a', {}, true, kTrgWord, true},
      {"a fifth hex digit", "FFFF", 4, 0, u'1', {}, true, kTrgWord, false},
      {"replacing the selection", "65535", 0, 5, u'9', {}, false, kTrgWord, true},
      {"backspace to empty", "5", 1, 0, bs, {}, false, kTrgWord, true},
      {"backspace leaving a leading zero", "105", 1, 0, bs, {}, false, kTrgWord, false},
      {"delete leaving a leading zero", "105", 0, 0, del, {}, false, kTrgWord, false},
      {"delete the last digit", "15", 1, 0, del, {}, false, kTrgWord, true},
      {"paste digits", "", 0, 0, none, "12345", false, kTrgWord, true},
      {"paste cut to the room left", "1", 1, 0, none, "23456", false, kTrgWord, true},
      {"paste a letter in decimal", "", 0, 0, none, "1a", false, kTrgWord, false},
      {"paste hex in lower case", "", 0, 0, none, "ff", true, kTrgWord, true},
      {"paste a negative double word", "", 0, 0, none, "-42", false, kTrgDword, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TrgValueKeyOk(c.text, c.selStart, c.selLen, c.key, c.paste, c.hex, c.kind), c.ok);
  }
}

TEST(TrgRules, CycleLimitBySet) {
  EXPECT_EQ(SrvBufCycleMax(40), 1000);
  EXPECT_EQ(SrvBufCycleMax(49), 1000);
  EXPECT_EQ(SrvBufCycleMax(68), 60000);
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"1", true}, {"1000", true}, {"1001", false}, {"0", false}, {"", false}, {"1.5", false}, {"-3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CycleTextOk(c.text, 1000), c.ok);
  }
}

TEST(TrgRules, PreTriggerSecondsAndRecords) {
  struct Case {
    double seconds;
    int cycle, maxRecords;
    uint16_t records;
    QString text;
  } cases[] = {
      {1.0, 3, 15000, 334, "1.002"},     // rounded up to whole records
      {0.015, 10, 15000, 2, "0.020"},   // 1.5 records keep 2
      {0.02, 10, 15000, 2, "0.020"},    // exactly 2, not 3 by rounding noise
      {20.0, 1, 15000, 15000, "15.000"},  // cut to the buffer
      {0.0, 5, 15000, 0, "0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const uint16_t n = PreTrgRecords(c.seconds, c.cycle, c.maxRecords);
    EXPECT_EQ(n, c.records);
    EXPECT_EQ(PreTrgText(c.cycle, n), c.text);
  }
  EXPECT_EQ(PreTrgRecords(1.0, 0, 100), 0);
  // 20 s at 1 ms cannot be typed into a buffer of 15,000 records; 15 s can.
  EXPECT_FALSE(PreTrgTextOk("20", "1", 15000));
  EXPECT_TRUE(PreTrgTextOk("15", "1", 15000));
  EXPECT_TRUE(PreTrgTextOk("20", "2", 15000));
  EXPECT_FALSE(PreTrgTextOk("x", "2", 15000));
  EXPECT_FALSE(PreTrgTextOk("1", "", 15000));
}

TEST(TrgRules, Texts) {
  EXPECT_EQ(FormatMntrTime(60000), "-> (0h 01m 00s 000ms)");
  EXPECT_EQ(FormatMntrTime(3723004), "-> (1h 02m 03s 004ms)");
  EXPECT_EQ(TrgTimeText(0), "--/--/-- --:--:--");
  EXPECT_EQ(TrgTimeText(0, false), "00/01/01 00:00:00");
  EXPECT_EQ(TrgTimeText(0xBC19137Fu), "99/12/31 23:59:59");
  EXPECT_EQ(TrgTimeText(0xBC191380u), "--/--/-- --:--:--");
  EXPECT_EQ(PeakText(-12.3456, 3), "-12.346");
  EXPECT_EQ(PeakText(5, 2), "5.00");
}

TEST(TrgRules, PioSignalsOfTheTriggerKinds) {
  const int16_t ports[16] = {5, 0, 7};
  const auto assigned = TrgSignalList(kTrgPioIn, false, ports);
  ASSERT_EQ(assigned.size(), 2u);
  EXPECT_EQ(assigned[0].Code, 5);
  EXPECT_EQ(assigned[1].Code, 7);
  const auto all = TrgSignalList(kTrgPioOut, true, ports);
  ASSERT_EQ(all.size(), 112u);
  EXPECT_EQ(all.front().Code, 1);
}

// ---- PIO page ---------------------------------------------------------------------

TEST(PioPageRules, SignalLists) {
  int16_t none[16] = {};
  EXPECT_TRUE(PioSignalsAssigned(0, none).isEmpty());
  // Choosing IN with nothing assigned lists every port by number and marks
  // every port as listed.
  const QStringList l = PioSignalsOnSelect(0, none);
  ASSERT_EQ(l.size(), 16);
  EXPECT_EQ(l.first(), "IN:0");
  EXPECT_EQ(l.last(), "IN:15");
  for (int16_t c : none) EXPECT_EQ(c, -1);
  // A second choice keeps the by-number list.
  EXPECT_EQ(PioSignalsOnSelect(0, none), l);
  EXPECT_EQ(PioPortOfSignal(none, 15), 15);

  int16_t out[16] = {0, 3, 0, 200};  // 200 is outside the output table
  const QStringList o = PioSignalsOnSelect(1, out);
  ASSERT_EQ(o.size(), 2);
  EXPECT_EQ(o[1], "OUT:3");
  EXPECT_EQ(PioPortOfSignal(out, 0), 1);
  EXPECT_EQ(PioPortOfSignal(out, 1), 3);
  EXPECT_EQ(PioPortOfSignal(out, 2), -1);
  EXPECT_EQ(PioSignalsByNumber(1).first(), "OUT:0");
}

TEST(PioPageRules, SpinEditKeys) {
  struct Case {
    const char* what;
    int min, max;
    QString text;
    int caret, selLen;
    QChar key;
    QString paste;
    SpinKey result;
    QString after;
  } cases[] = {
      {"minus at the start of an offset", -10000, 10000, "100", 0, 0, u'-', {}, SpinKey::Changed, "-100"},
      {"minus elsewhere does nothing", -10000, 10000, "100", 1, 0, u'-', {}, SpinKey::Refuse, "100"},
      {"a second minus", -10000, 10000, "-100", 0, 0, u'-', {}, SpinKey::Refuse, "-100"},
      {"minus on a scale", 1, 1000, "5", 0, 0, u'-', {}, SpinKey::Refuse, "5"},
      {"plus", -10000, 10000, "1", 1, 0, u'+', {}, SpinKey::Refuse, "1"},
      {"point", 1, 1000, "1", 1, 0, u'.', {}, SpinKey::Refuse, "1"},
      {"a letter", 1, 1000, "1", 1, 0, u'a', {}, SpinKey::Refuse, "1"},
      {"a fifth digit of a scale", 1, 1000, "1000", 4, 0, u'1', {}, SpinKey::Refuse, "1000"},
      {"a digit over a selection", 1, 1000, "1000", 0, 4, u'7', {}, SpinKey::Pass, "1000"},
      {"a fifth digit after a minus", -10000, 10000, "-1000", 5, 0, u'0', {}, SpinKey::Pass, "-1000"},
      {"backspace", 1, 1000, "12", 2, 0, u'\b', {}, SpinKey::Pass, "12"},
      {"paste digits, four at most", 1, 1000, "", 0, 0, QChar(0), "123456", SpinKey::Changed, "1234"},
      {"paste a minus on a scale", 1, 1000, "", 0, 0, QChar(0), "-5", SpinKey::Refuse, ""},
      {"paste a minus in front of an offset", -10000, 10000, "", 0, 0, QChar(0), "-5", SpinKey::Changed, "-5"},
      {"paste leaving a minus inside", -10000, 10000, "12", 1, 0, QChar(0), "-5", SpinKey::Refuse, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString t = c.text;
    int caret = c.caret;
    EXPECT_EQ(PioSpinKey(c.min, c.max, &t, &caret, c.selLen, c.key, c.paste), c.result);
    EXPECT_EQ(t, c.after);
  }
  EXPECT_EQ(PioSpinBump(-9950, -100, -10000, 10000), -10000);
  EXPECT_EQ(PioSpinBump(100, 50, -10000, 10000), 150);
}

}  // namespace
}  // namespace tavi
