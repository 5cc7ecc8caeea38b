// The analog data monitor's formats and item choice, and the direct
// register monitor's address field and read plan.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "monitor/AdMonit.h"
#include "monitor/DirectMonit.h"

namespace tavi {
namespace {

// Checks the two monitors' logic without a window or a link. Most tests walk a table of inputs and
// expected results through free functions that turn raw words, item numbers, keys and addresses
// into texts or choices. The stateful parts are stepped by hand: CAdPanels compares each word with
// the one drawn before, and CDirectMonit gets its outside world from DirectRig's callbacks. There
// a test plays the controller by setting the rig's fields between ticks, then reads back the log
// of requests.
TEST(AdMonitTest, ValueTexts) {
  const struct {
    AdFormat format;
    uint32_t raw;
    const char* text;
  } cases[] = {
      {AdFormat::AdVolt, 578, " 23.99"},  // 578 x 425 / 10240
      {AdFormat::AdVolt, 579, " 24.03"},
      {AdFormat::AdTemp, 300, " 32.65"},  // 157.36 - 300 x 0.4157
      {AdFormat::AdTemp, 1023, "-267.90"},
      {AdFormat::Tenth, 241, "   24.1"},
      {AdFormat::Signed, 0xFFFFFFFBu, "-5"},  // registers 0xFFFF, 0xFFFB
      {AdFormat::Signed, 33, "33"},
      {AdFormat::Plain, 48, "48"},
      {AdFormat::None, 48, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AdValueText(c.format, c.raw), QString::fromLatin1(c.text)) << c.raw;
}

// The word packs three 10-bit values, the first in bits 20-29, the next in bits 10-19 and the last
// in bits 0-9. With all 32 bits set each field is still 1023, so the top two bits must not leak
// into the first value.
TEST(AdMonitTest, OldProtocolWordFields) {
  const uint32_t word = (578u << 20) | (579u << 10) | 300u;
  EXPECT_EQ(AdWordFields(word), (std::array<uint32_t, 3>{578, 579, 300}));
  EXPECT_EQ(AdWordFields(0xFFFFFFFFu), (std::array<uint32_t, 3>{1023, 1023, 1023}));
}

// The newer item wins when the map has it; the older motor-voltage item
// holds volts on a few model rows.
TEST(AdMonitTest, ItemChoice) {
  using F = AdFormat;
  // The choice is made row by row, not for a whole set: with items 12, 14 and 63 the first and
  // third rows take older items, the last takes the newer one, and the row with neither gets -1
  // and no format.
  const std::set<int> older = {12, 13, 14}, newer = {60, 61, 62, 63}, both = {12, 13, 14, 60, 61, 62, 63};
  const struct {
    const char* name;
    std::set<int> items;
    int model;
    std::array<int, kAdRows> want;
    std::array<F, kAdRows> fmt;
  } cases[] = {
      {"newer", newer, 20, {60, 61, 62, 63}, {F::Tenth, F::Tenth, F::Signed, F::Tenth}},
      {"older", older, 20, {12, 13, 14, -1}, {F::AdVolt, F::AdVolt, F::AdTemp, F::None}},
      {"both", both, 20, {60, 61, 62, 63}, {F::Tenth, F::Tenth, F::Signed, F::Tenth}},
      {"older, volts on row 8", older, 8, {12, 13, 14, -1}, {F::AdVolt, F::Plain, F::AdTemp, F::None}},
      {"older, volts on row 40", older, 40, {12, 13, 14, -1}, {F::AdVolt, F::Plain, F::AdTemp, F::None}},
      {"no motor voltage", {12, 14, 63}, 20, {12, -1, 14, 63}, {F::AdVolt, F::None, F::AdTemp, F::Tenth}},
      {"none", {}, 20, {-1, -1, -1, -1}, {F::None, F::None, F::None, F::None}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback stands for the axis's item map; the model number matters only for how item 13
    // is formatted, as rows 8 and 40 against row 20 show.
    const auto got = ChooseAdItems(c.model, [&](int item) { return c.items.count(item) != 0; });
    for (int r = 0; r < kAdRows; ++r) {
      EXPECT_EQ(got[r].item, c.want[r]) << r;
      EXPECT_EQ(got[r].format, c.fmt[r]) << r;
    }
  }
}

TEST(AdMonitTest, SupplyLabelAndListedAxes) {
  EXPECT_EQ(AdSupplyLabelMsg(0xAE32), 1126);
  EXPECT_EQ(AdSupplyLabelMsg(0xAE33), 1124);
  EXPECT_EQ(AdSupplyLabelMsg(0), 1124);
  // Model row 3 is the lowest one listed, and a false first argument rules even that out.
  EXPECT_FALSE(AdAxisListed(true, 2));
  EXPECT_TRUE(AdAxisListed(true, 3));
  EXPECT_FALSE(AdAxisListed(false, 3));
}

// A panel is rewritten only when its raw value changed, or on a full
// drawing.
TEST(AdMonitTest, PanelsRedrawOnlyChangedValues) {
  CAdPanels p;
  // The result is a bit mask of rewritten panels, bit 0 for the first. A full drawing reports all
  // four, although the word carries only three values.
  EXPECT_EQ(p.DrawWord((578u << 20) | (579u << 10) | 300u, true), 0xFu);
  EXPECT_EQ(p.Text(0), QStringLiteral(" 23.99"));
  EXPECT_EQ(p.Text(1), QStringLiteral(" 24.03"));
  EXPECT_EQ(p.Text(2), QStringLiteral(" 32.65"));
  EXPECT_EQ(p.DrawWord((578u << 20) | (579u << 10) | 300u, false), 0u);
  // Only the middle field moved, from 579 to 600, so only bit 1 is set.
  EXPECT_EQ(p.DrawWord((578u << 20) | (600u << 10) | 300u, false), 0x2u);
  EXPECT_EQ(p.DrawWord((578u << 20) | (600u << 10) | 300u, true), 0xFu);
}

// ---- Direct register monitor ---------------------------------------------------------------

TEST(DirectMonitTest, TypedCharacters) {
  // The length is that of the text already in the field. At six characters a further digit is
  // dropped, but backspace must still pass or a full field could not be corrected.
  const struct {
    char16_t key;
    int length;
    char16_t want;  // 0: dropped
  } cases[] = {{u'1', 0, u'1'}, {u'a', 2, u'A'}, {u'F', 5, u'F'}, {u'g', 0, 0},   {u'-', 0, 0},
               {u' ', 0, 0},    {u'0', 6, 0},    {u'\b', 6, u'\b'}, {u'G', 1, 0}, {u'9', 3, u'9'}};
  for (const auto& c : cases) {
    const QChar got = DirectAddrKey(QChar(c.key), c.length);
    EXPECT_EQ(got.unicode(), c.want) << char(c.key) << " at " << c.length;
  }
}

// Pasted text keeps only what typing would have let in.
TEST(DirectMonitTest, PastedTextKeepsHexDigitsOnly) {
  // Filtering goes character by character, so "0x1234" loses its x but keeps the leading 0. The
  // cut to six comes with "1234567", and the full-width letters show that only ASCII digits count,
  // which is why the input is read as UTF-8.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"1a0400", "1A0400"}, {"1a04 00\r\n", "1A0400"}, {"0x1234", "01234"}, {"12-34", "1234"},
               {"xyz", ""},           {"1234567", "123456"},   {"", ""},           {"ＦＦ", ""}};
  for (const auto& c : cases) EXPECT_EQ(DirectAddrClean(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;
  // An empty field reads as address 0 and is no error.
  EXPECT_EQ(DirectAddrParse(QString()), 0u);
  EXPECT_EQ(DirectAddrParse(QStringLiteral("1234")), 0x1234u);
  EXPECT_EQ(DirectAddrParse(QStringLiteral("150600")), 0x150600u);
}

// The position words of an element (upper part 0x1n, lower part
// 0x0400-0x07FF) are read after selecting element n, unless a motion
// commanded from the PC runs.
TEST(DirectMonitTest, ReadPlan) {
  // The rows sit on both sides of each limit: 0x03FF and 0x0800 fall outside the lower range, 0x0F
  // and 0x20 outside the upper one. For 0x150600 the 5 of 0x15 is the element and 0x0600 the
  // address read; a motion drops the selection but leaves that address unchanged.
  const struct {
    uint32_t addr;
    bool motion;
    bool select;
    int element;
    uint16_t low;
  } cases[] = {
      {0x150600, false, true, 5, 0x0600}, {0x150600, true, false, 0, 0x0600}, {0x200400, false, false, 0, 0x0400},
      {0x150800, false, false, 0, 0x0800}, {0x1F07FF, false, true, 15, 0x07FF}, {0x100400, false, true, 0, 0x0400},
      {0x0F0400, false, false, 0, 0x0400}, {0x1503FF, false, false, 0, 0x03FF}, {0x001234, false, false, 0, 0x1234},
  };
  for (const auto& c : cases) {
    const SDirectRead r = DirectReadPlan(c.addr, c.motion);
    EXPECT_EQ(r.selectArea, c.select) << std::hex << c.addr;
    // The element has a meaning only when an area is selected, so it is not compared otherwise.
    if (c.select) {
      EXPECT_EQ(r.element, c.element) << std::hex << c.addr;
    }
    EXPECT_EQ(r.low, c.low) << std::hex << c.addr;
  }
  // The first flag must be set, and either of the other two takes the axis off the list.
  EXPECT_TRUE(DirectAxisListed(true, false, false));
  EXPECT_FALSE(DirectAxisListed(true, true, false));
  EXPECT_FALSE(DirectAxisListed(true, false, true));
  EXPECT_FALSE(DirectAxisListed(false, false, false));
}

// The cycle: one read outstanding; the next only after the reply; the
// value as eight hexadecimal digits; a communication error closes.
struct DirectRig {
  // The callbacks capture this and look at the fields when called, so a test can change a field
  // between ticks. The rig must therefore stay in place, uncopied, as long as its callbacks are
  // used. Only axis 1 counts as connected.
  DirectRig() {
    env.axisCnct = [this](int a) { return a == 1; };
    env.commErr = [this](int) { return commErr; };
    env.pcMotion = [this](int) { return motion; };
    env.readRcvd = [this](int) { return rcvd; };
    // Writes to the same flag the test raises, so the test can see the monitor take the reply.
    env.setReadRcvd = [this](int, bool on) { rcvd = on; };
    env.selectArea = [this](int a, int n) {
      sent.push_back("Q1 " + std::to_string(a) + " " + std::to_string(n));
      return 0;
    };
    env.reqMem = [this](int a, uint16_t addr) {
      char t[32];
      std::snprintf(t, sizeof t, "R4 %d %04X", a, addr);
      sent.push_back(t);
      return 0;
    };
    env.memValue = [this](int) { return value; };
  }
  SDirectEnv env;
  bool commErr = false, motion = false, rcvd = false;
  int32_t value = 0;
  std::vector<std::string> sent;
};

TEST(DirectMonitTest, OneReadOutstanding) {
  DirectRig rig;
  CDirectMonit m(rig.env);
  EXPECT_EQ(m.OnTick(), CDirectMonit::Tick::Idle) << "no axis yet";
  m.Begin(1, 0x150600);
  EXPECT_EQ(rig.sent, (std::vector<std::string>{"Q1 1 5", "R4 1 0600"}));
  rig.sent.clear();
  // The reply flag is still down, so these ticks must neither show nor send.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(m.OnTick(), CDirectMonit::Tick::Idle);
  EXPECT_TRUE(rig.sent.empty()) << "nothing more until the reply";
  rig.value = 0x1234;
  rig.rcvd = true;
  EXPECT_EQ(m.OnTick(), CDirectMonit::Tick::Shown);
  EXPECT_EQ(m.Text(), QStringLiteral("00001234"));
  // The tick that shows a value also sends the next request, selection included.
  EXPECT_EQ(rig.sent, (std::vector<std::string>{"Q1 1 5", "R4 1 0600"}));
  // The flag has to be down again once the next read is out, or the following tick would take the
  // old reply for the new one.
  EXPECT_FALSE(rig.rcvd);

  rig.sent.clear();
  // The motion state is looked up for each request, so a motion starting after Begin already
  // changes the next one.
  rig.motion = true;
  rig.rcvd = true;
  // A negative value shows as its 32-bit pattern, without a sign.
  rig.value = -1;
  EXPECT_EQ(m.OnTick(), CDirectMonit::Tick::Shown);
  EXPECT_EQ(m.Text(), QStringLiteral("FFFFFFFF"));
  EXPECT_EQ(rig.sent, (std::vector<std::string>{"R4 1 0600"})) << "no area selection during a PC motion";

  // No new reply has been flagged here: the error closes without waiting for one.
  rig.commErr = true;
  EXPECT_EQ(m.OnTick(), CDirectMonit::Tick::Close);
}

TEST(DirectMonitTest, UnconnectedAxisIsNotRead) {
  DirectRig rig;
  CDirectMonit m(rig.env);
  // Both an unconnected axis and -1, no axis, are refused before anything is sent.
  m.Begin(2, 0x1234);
  m.Begin(-1, 0x1234);
  EXPECT_TRUE(rig.sent.empty());
  // The same monitor still reads a connected axis afterwards; 0x200400 lies outside the element
  // range, so no Q1 goes first.
  EXPECT_EQ(m.ReqRead(1, 0x200400), 0);
  EXPECT_EQ(rig.sent, (std::vector<std::string>{"R4 1 0400"}));
}

}  // namespace
}  // namespace tavi
