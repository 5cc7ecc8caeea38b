// The old-protocol initialisation's rules: the check of the values and the
// raw parameters written from them.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "parameter/AsciiInitRules.h"

namespace tavi {
namespace {

// Stroke 100 mm, lead 10 mm, 3000 rpm, 24 % / 50 %, 0.30 G, encoder 800.
SAsciiInitInput Usual(int model = 1) {
  SAsciiInitInput in;
  in.model = model;
  // Rows in the order the check numbers them. The lead is in tenths of a millimetre and the
  // acceleration in hundredths of a G, so 100 is 10.0 mm and 30 is 0.30 G.
  const int32_t v[kQntInitValue] = {100, 100, 3000, 24, 30, 50, 0x1, 0x320};
  std::copy(v, v + kQntInitValue, in.v);
  return in;
}

// Takes the first write to the address. Returning nullopt keeps an address that is not written
// apart from one written with 0.
std::optional<int32_t> Written(const std::vector<SRawParaWrite>& w, int32_t addr) {
  for (const SRawParaWrite& x : w)
    if (x.Addr == addr) return x.Value;
  return std::nullopt;
}

TEST(AsciiInitRules, CheckNamesTheRowAtFault) {
  struct Case {
    const char* what;
    int model;
    int row;  // value changed
    int32_t value;
    // A negative code stands for the row at fault: rows 0 to 5 give -1 to -6, while the encoder in
    // row 7 gives -7, so the code is not simply the row plus one.
    int check;
  } cases[] = {
      {"usual values", 1, 0, 100, 0},
      {"lead code 16 on the first model", 0, 1, 250, -2},
      {"a lead without a code", 1, 1, 123, -2},
      {"a speed outside the first model's table", 0, 2, 2500, -3},
      {"stroke of five digits", 1, 0, 10000, -1},
      {"no stroke", 1, 0, 0, -1},
      {"acceleration above 5 G", 1, 4, 501, -5},
      {"no encoder", 1, 7, 0x10000, -7},
      {"no moving current", 1, 3, 0, -4},
      {"moving current above 100 %", 1, 3, 101, -4},
      {"no home current", 1, 5, 0, -6},
  };
  for (const Case& c : cases) {
    SAsciiInitInput in = Usual(c.model);
    // One value departs from an accepted set, so the code returned can be put down to that row and
    // the model it is tried on.
    in.v[c.row] = c.value;
    EXPECT_EQ(AsciiInitCheck(in), c.check) << c.what;
  }
  EXPECT_EQ(AsciiInitRowOf(-1), 0);
  EXPECT_EQ(AsciiInitRowOf(-6), 5);
  EXPECT_EQ(AsciiInitRowOf(-7), 7);
  // Code 0 means no fault, so there is no row to point at.
  EXPECT_EQ(AsciiInitRowOf(0), -1);
}

// The limits are stroke over lead times the encoder count, with a margin: 100 mm / 10 mm * 800 =
// 8000, and 24 more gives 8024. With 0x3E8 = 1000 it is 10000 + 30. Currents are scaled to 255 and
// cut off: 24 % gives 61, 23 % gives 58, and the 50 % home current gives 127.
TEST(AsciiInitRules, RawParametersOfTheEdges) {
  struct Case {
    const char* what;
    int model;
    int homeCode;
    int32_t moving;
    int32_t encoder;
    std::map<int32_t, std::optional<int32_t>> expect;  // nullopt: not written
  } cases[] = {
      {"forward", 1, 1, 24, 0x320, {{2, 24}, {4, 24}, {3, -8024}, {5, -8024}, {6, 7}, {27, std::nullopt}}},
      {"reverse", 1, 2, 24, 0x320, {{2, 8024}, {3, -24}, {6, 8}}},
      {"reverse with Z", 1, 0, 24, 0x320, {{6, 10}}},
      {"soft limits twice on model 3", 3, 1, 24, 0x320, {{27, 24}, {28, -8024}, {8, 0x42}}},
      {"moving current 24 %", 1, 1, 24, 0x320, {{25, 61}, {17, 61}, {1031, 61}, {16, std::nullopt}}},
      {"moving current 25 %: the home current", 1, 1, 25, 0x320, {{25, 127}, {17, 63}}},
      {"moving current 23 %", 1, 1, 23, 0x320, {{25, 58}, {16, 58}, {1030, 58}}},
      {"encoder 3E8", 1, 1, 24, 0x3E8, {{2, 30}, {3, -10030}, {33, 500}, {42, 0x3E8}, {32, 500}, {13, 10}}},
      {"first model", 0, 1, 24, 0, {{8, 0x62}, {23, 0x16}, {43, std::nullopt}, {33, std::nullopt}, {13, 8}}},
      {"other models", 1, 1, 24, 0x320, {{8, 2}, {23, 6}, {14, 15000}, {43, 15000}, {41, 1}}},
  };
  for (const Case& c : cases) {
    SAsciiInitInput in = Usual(c.model);
    in.homeCode = c.homeCode;
    in.v[3] = c.moving;
    in.v[7] = c.encoder;
    // The writes are worked out only from values the check accepts, so a row that fails here would
    // make the comparisons below meaningless.
    ASSERT_EQ(AsciiInitCheck(in), 0) << c.what;
    const std::vector<SRawParaWrite> w = AsciiInitWrites(in);
    // Both sides are optional, so a nullopt entry requires that the address is absent, not that it
    // holds 0.
    for (const auto& [addr, value] : c.expect) EXPECT_EQ(Written(w, addr), value) << c.what << " raw " << addr;
  }
}

TEST(AsciiInitRules, WriteOrder) {
  const std::vector<SRawParaWrite> w = AsciiInitWrites(Usual());
  std::vector<int32_t> order;
  for (const SRawParaWrite& x : w) order.push_back(x.Addr);
  // Comparing the whole list also catches a missing, extra or repeated write. Raw 16 and 1030 are
  // absent because the usual moving current is 24 %; they appear at 23 %.
  const std::vector<int32_t> expect = {8,  12, 9,    26,   21,   6,    2,  4,  3,  5,  10, 25, 17, 1031,
                                       23, 14, 15,   1029, 11,   34,   13, 1027, 1024, 1028, 1025, 43, 41, 42,
                                       32, 33};
  EXPECT_EQ(order, expect);
}

}  // namespace
}  // namespace tavi
