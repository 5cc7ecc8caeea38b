// The buffer geometry a controller reports and what the engine makes of it.
#include <gtest/gtest.h>

#include "record/SrvBufGeometry.h"

namespace tavi {
namespace {

// Packs the word as the engine unpacks it: channels in the low byte, pages in the next, records in
// the upper 16 bits. Nothing is masked, so channels and pages must stay below 256 and records
// below 65,536.
uint32_t Mnmx(uint32_t ch, uint32_t pages, uint32_t records) { return ch | pages << 8 | records << 16; }

TEST(SrvBufGeometry, ChannelsWindowsAndCaps) {
  struct Case {
    const char* what;
    uint32_t mnmx, mnps;
    int usable;        // CheckGeometry
    // Checked in refused rows too, since DeriveGeometry fills it before CheckGeometry judges. The
    // caps share 120,000 records among the channels: 60,000 for 2, 30,000 for 4, 15,000 for 8.
    int32_t recordMax;
  } cases[] = {
      {"nothing reported", 0, 0, -1, 0},
      {"4 channels with a window of 1024", Mnmx(4, 10, 30000), 1024, -1, 30000},
      {"2 channels capped at 60,000", Mnmx(2, 59, 65000), 1024, 0, 60000},
      {"4 channels with 40,000 records give 30,000", Mnmx(4, 59, 40000), 512, 0, 30000},
      {"8 channels capped at 15,000", Mnmx(8, 59, 20000), 256, 0, 15000},
      {"below the cap as reported", Mnmx(2, 2, 3000), 1024, 0, 3000},
      {"61 pages", Mnmx(2, 61, 3000), 1024, -1, 3000},
      {"3 channels", Mnmx(3, 2, 3000), 1024, -1, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SSrvBufReport r;
    r.Mnmx = c.mnmx;
    r.Mnps = c.mnps;
    const SSrvBufGeometry g = DeriveGeometry(r, 0);
    EXPECT_EQ(CheckGeometry(g), c.usable);
    EXPECT_EQ(g.QntRcrdMax, c.recordMax);
  }
}

TEST(SrvBufGeometry, WindowBasesChunksAndCycle) {
  SSrvBufReport r;
  r.Mnmx = Mnmx(4, 2, 2000);
  r.Mnps = 512;
  // Only the upper half is the cycle; the low half is filled to show that it does not leak in.
  r.Fmnt = 5u << 16 | 0x1234;
  r.FrameLimit = 0;  // 16
  SSrvBufGeometry g = DeriveGeometry(r, 0);
  EXPECT_EQ(g.CycleDef, 5);
  EXPECT_EQ(g.QntPage, 2);
  EXPECT_EQ(g.QntRcrdRing, 512);
  EXPECT_EQ(g.QntRcrdChunk, 2);
  const uint16_t bases[4] = {0xD000, 0xD400, 0xD800, 0xDC00};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g.AddrRingBase[c], bases[c]);
  EXPECT_EQ(g.AddrRingBase[4], 0);
  r.FrameLimit = 253;
  // 62 records of 4 bytes plus 5 bytes of Modbus framing make exactly 253. Under the limit of 16
  // used above, a third record would need 17, hence 2.
  EXPECT_EQ(DeriveGeometry(r, 0).QntRcrdChunk, 62);
  // Mnps stays at 512, yet the second base moves to 0xD800: the spacing follows the channel count,
  // 0x1000 / 2.
  r.Mnmx = Mnmx(2, 2, 2000);
  g = DeriveGeometry(r, 0);
  EXPECT_EQ(g.AddrRingBase[1], 0xD800);
}

TEST(SrvBufGeometry, BlockSizes) {
  struct Case {
    const char* what;
    uint32_t ch;
    // Kept apart from the value because a reported 0 gives 1 record, while no report gives the
    // default of 1024 / channels.
    bool hasMrmc;
    uint32_t mrmc;
    int method;
    uint16_t want;
  } cases[] = {
      {"2 channels, no MRMC, method 0", 2, false, 0, 0, 512},
      {"4 channels, no MRMC, method 0", 4, false, 0, 0, 256},
      {"8 channels, no MRMC, method 0", 8, false, 0, 0, 128},
      {"2 channels, method 1", 2, false, 0, 1, 256},
      {"8 channels, method 2", 8, false, 0, 2, 64},
      {"MRMC 512, 4 channels", 4, true, 512, 0, 128},
      // A large MRMC would ask for replies beyond the 5,000-byte buffer:
      // held to 624, 312 and 156 records.
      {"MRMC 65535, 2 channels", 2, true, 65535, 0, 624},
      {"MRMC 65535, 4 channels", 4, true, 65535, 0, 312},
      {"MRMC 65535, 8 channels", 8, true, 65535, 0, 156},
      {"MRMC 0 asks for one record at a time", 2, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SSrvBufReport r;
    r.Mnmx = Mnmx(c.ch, 2, 1000);
    r.HasMrmc = c.hasMrmc;
    r.Mrmc = c.mrmc;
    const SSrvBufGeometry g = DeriveGeometry(r, c.method);
    EXPECT_EQ(g.QntRcrdBlk, c.want) << c.what;
    // The reply holds 4 bytes per channel and record plus 6 of framing: 624 * 2 * 4 + 6 = 4,998,
    // and 625 records would need 5,006.
    EXPECT_LE(uint32_t(g.QntRcrdBlk) * c.ch * 4 + 6, kBlkReplyMax) << c.what;
  }
}

}  // namespace
}  // namespace tavi
