// Port counts, signal texts, row bits and captions of the status monitor's
// port grids.
#include <gtest/gtest.h>

#include "common/MsgText.h"
#include "data/PioSig.h"
#include "monitor/PortSig.h"

namespace tavi {
namespace {

TEST(PortCounts, ByProtocolMapAndRegions) {
  struct Case {
    SPortCountSrc src;
    int in, out;
  } cases[] = {
      {{true, true, (16u << 16) | 8u, -1, -1}, 16, 8},
      {{true, true, (32u << 16) | 40u, 16, 16}, 16, 16},  // at most 16 each
      {{true, true, 0, 16, 16}, 0, 0},                    // MXIO wins over the regions
      {{true, false, 0, 12, 6}, 12, 6},
      {{true, false, 0, 20, -1}, 16, 10},                 // a region without start: ten
      {{true, false, 0, -1, -1}, 10, 10},
      {{false, true, (16u << 16) | 16u, 16, 16}, 10, 10}, // old protocol: always ten
  };
  for (const Case& c : cases) {
    const SPortCounts p = PortCounts(c.src);
    EXPECT_EQ(p.in, c.in);
    EXPECT_EQ(p.out, c.out);
  }
}

TEST(LegacySigSet, MapsAndSeriesCodes) {
  struct Case {
    int row;
    int32_t pattern;
    int set;
  } cases[] = {
      {3, 0, 3}, {3, 5, 8}, {3, 7, 3},   // map A; pattern 7 not found
      {5, 4, 7}, {5, -1, 9},
      {4, 2, 12}, {4, 0, 10}, {7, 9, 10},  // map B; not found: set 10
      {7, -1, 13},
      {0, 3, 0}, {1, 0, 1}, {2, 0, 2}, {6, 4, 3}, {54, 0, 3}, {11, 2, 0},  // series code of the row
  };
  for (const Case& c : cases) EXPECT_EQ(LegacySigSet(c.row, c.pattern), c.set) << c.row << "/" << c.pattern;
}

TEST(PortSigs, FunctionWordsGiveTwoVariants) {
  SPortSigs s;
  const uint16_t words[3] = {0x0D01, 106, uint16_t(105 | (113 << 8))};
  SigsFromFncWords(0, words, 3, false, &s);
  EXPECT_EQ(s.Text(0, 0, 0), QString::fromUtf16(PioInSigTbl[1].Mnem));
  EXPECT_EQ(s.Text(0, 0, 1), QString::fromUtf16(PioInSigTbl[13].Mnem));
  EXPECT_EQ(s.Text(1, 0, 0), MsgTextSig(PioInSigTbl[1].NameNo));
  EXPECT_EQ(s.Text(0, 1, 0), QStringLiteral("????"));  // input code 106 is past the table
  EXPECT_EQ(s.Text(1, 1, 0), MsgTextAbs(2777));
  EXPECT_EQ(s.Text(0, 2, 0), QString::fromUtf16(PioInSigTbl[105].Mnem));
  EXPECT_EQ(s.Text(0, 2, 1), QStringLiteral("????"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.bit[i], i);
  // Outputs know codes up to 112; the QV family takes its own descriptions.
  SPortSigs o;
  const uint16_t out[1] = {uint16_t(112 | (113 << 8))};
  SigsFromFncWords(1, out, 1, true, &o);
  EXPECT_EQ(o.Text(0, 0, 0), QString::fromUtf16(PioOutSigTbl[112].Mnem));
  EXPECT_EQ(o.Text(1, 0, 0), MsgTextSig(PioOutSigTbl[112].NameNoQv));
  EXPECT_EQ(o.Text(0, 0, 1), QStringLiteral("????"));
}

TEST(PortSigs, LegacySetsGiveNamesAndBits) {
  SPortSigs in, out;
  SigsFromLegacySet(0, 3, 10, &in);
  SigsFromLegacySet(1, 3, 10, &out);
  EXPECT_EQ(in.Text(0, 0, 0), MsgText(231));
  EXPECT_EQ(in.Text(0, 0, 1), MsgText(231));  // both variants alike
  EXPECT_EQ(in.Text(1, 0, 0), MsgText(230));  // description "(未使用)"
  EXPECT_EQ(in.bit[0], 1);
  EXPECT_EQ(in.bit[4], -1);  // set 3 input 4 never shows ON
  EXPECT_EQ(in.bit[6], 0);
  EXPECT_EQ(out.Text(0, 6, 0), MsgText(261));
  EXPECT_EQ(out.bit[7], 5);
  EXPECT_FALSE(PortRowOn(0xFFFF, in.bit[4]));
  EXPECT_TRUE(PortRowOn(0x0002, in.bit[0]));
}

// A register controller reporting more ports than a built-in set holds:
// rows past the tenth show "????" / "(未定義)" and stay OFF.
TEST(PortSigs, RowsPastALegacySetAreUndefinedAndOff) {
  SPortSigs s;
  SigsFromLegacySet(0, 4, 16, &s);
  EXPECT_EQ(s.Text(0, 9, 0), MsgText(244));
  for (int r = 10; r < 16; ++r) {
    EXPECT_EQ(s.Text(0, r, 0), QStringLiteral("????")) << r;
    EXPECT_EQ(s.Text(1, r, 1), QStringLiteral("(未定義)")) << r;
    EXPECT_EQ(s.bit[r], -1) << r;
    EXPECT_FALSE(PortRowOn(0xFFFFFFFFu, s.bit[r]));
  }
}

TEST(PortSigs, AsciiWordsInterleaveTheExtraBits) {
  struct Case {
    int32_t pio, ext;
    uint32_t in, out;
  } cases[] = {
      {0, 0x4, 1u << 4, 0},             // extra input bit 2 -> row 4
      {0, 0x8, 1u << 5, 0},
      {0, 0x1, 0, 1u << 4},             // extra output bit 0 -> row 4
      {0x0F, 0, 0x0F, 0x0F},
      {0xF0, 0, 0xFu << 6, 0xFu << 6},  // bits 4-7 -> rows 6-9
      {0xFF, 0xF, 0x3FF, 0x3FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiInWord(c.pio, c.ext), c.in);
    EXPECT_EQ(AsciiOutWord(c.pio, c.ext), c.out);
  }
}

TEST(PortSigs, GroupCaptions) {
  struct Case {
    SPortCaptionSrc src;
    QString in, out;
  } cases[] = {
      {{1, true, 1, 1, 2}, MsgText(223), MsgText(224)},
      {{11, true, 1, 2, 2}, MsgText(866), MsgText(867)},
      {{11, true, 1, 0, 2}, QStringLiteral("入力ﾃﾞｰﾀ(PIOﾊﾟﾀｰﾝ=2)"), QStringLiteral("出力ﾃﾞｰﾀ(PIOﾊﾟﾀｰﾝ=2)")},
      {{11, true, 0, 3, 5}, QStringLiteral("入力ﾎﾟｰﾄ(PIOﾊﾟﾀｰﾝ=5)"), QStringLiteral("出力ﾎﾟｰﾄ(PIOﾊﾟﾀｰﾝ=5)")},
      {{3, false, 1, 1, 7}, QStringLiteral("入力ﾎﾟｰﾄ(PIOﾊﾟﾀｰﾝ=7)"), QStringLiteral("出力ﾎﾟｰﾄ(PIOﾊﾟﾀｰﾝ=7)")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortGroupCaption(0, c.src), c.in);
    EXPECT_EQ(PortGroupCaption(1, c.src), c.out);
  }
}

TEST(PortSigs, SpecialInputNamesBySupportBits) {
  EXPECT_EQ(SipmRowName(3, 1u << 3), MsgText(745));
  EXPECT_EQ(SipmRowName(3, 0), MsgText(733));
  EXPECT_EQ(SipmRowName(11, 1u << 11), MsgText(1213));
  EXPECT_EQ(SipmRowName(5, 0xFFFF), MsgText(733));
}

}  // namespace
}  // namespace tavi
