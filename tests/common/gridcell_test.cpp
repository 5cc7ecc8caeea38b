// The cell texts of a grid by the column's field format, as the cycle-time
// table and the frequency tool's value fields share them.
#include <gtest/gtest.h>

#include "common/GridCell.h"

namespace tavi {
namespace {

constexpr SFrmtVal kDec3{-99999, 99999, 5, 3, kFrmtDec, 0};   // 5 digits, 3 decimals, signed
constexpr SFrmtVal kDec0{0, 99, 2, 0, kFrmtDec, 0};
constexpr SFrmtVal kHex{0, 0xFFFF, 4, 0, kFrmtHex, 0};
constexpr SFrmtVal kBin{0, 255, 8, 0, kFrmtBin, 0};
constexpr SFrmtVal kText{0, 0, 10, 0, kFrmtText, 0};

TEST(GridCell, TextToValue) {
  const struct {
    const char* text;
    SFrmtVal f;
    int rc;
    int32_t value;
  } cases[] = {
      {"1.5", kDec3, 0, 1500},     {"-0.0005", kDec3, 0, -1},  // rounded half away from zero
      {"12", kDec0, 0, 12},        {"1x", kDec3, -1, 0},       {"99999999999", kDec3, -1, 0},
      {"1F", kHex, 0, 0x1F},       {"G", kHex, -1, 0},         {"101", kBin, 0, 5},
      {"102", kBin, -1, 0},        {"anything", kText, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t v = 0;
    EXPECT_EQ(CnvTextToValCell(QString::fromUtf8(c.text), c.f, &v), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(GridCell, ValueToText) {
  const struct {
    int32_t value;
    SFrmtVal f;
    const char* text;
  } cases[] = {
      {0, kDec3, "0.000"}, {-1500, kDec3, "-1.500"}, {31, kDec0, "31"},
      {0xAB, kHex, "AB"},  {-1, kHex, "FFFFFFFF"},   {5, kBin, "101"}, {7, kText, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CnvValToTextCell(c.value, c.f), QString::fromUtf8(c.text)) << c.value;
}

TEST(GridCell, CommittedText) {
  const struct {
    const char* text;
    SFrmtVal f;
    int rc;
    const char* out;
  } cases[] = {
      {" 2.5", kDec3, 0, "2.500"},
      {"", kDec3, 0, ""},            // an empty cell is valid and stays empty
      {"  ", kHex, 0, ""},
      {"12345.5", kDec3, 0, "12345.500"},
      {"123456.5", kDec3, -1, "123456.5"},  // six integer digits for five
      {"123456", kDec3, -1, "123456"},
      {"-12345", kDec3, 0, "-12345.000"},   // the sign is no digit
      {"a", kDec3, -1, "a"},
      {"1f", kHex, 0, "1F"},
      {"xyz", kHex, -1, "xyz"},
      {"0101", kBin, 0, "101"},
      {" free text ", kText, 0, " free text "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QString out;
    EXPECT_EQ(ReFrmtTextCell(QString::fromUtf8(c.text), c.f, &out), c.rc);
    EXPECT_EQ(out, QString::fromUtf8(c.out));
  }
}

}  // namespace
}  // namespace tavi
