#pragma once
// The waveform buffer of a controller as it reports it (MNMX, MNPS, MRMC,
// FMNT and its reply frame limit), and what the engine derives from it:
// channels, pages, records per page window and in all, the register chunk
// and block sizes, and the page-window bases.
#include <cstdint>

namespace tavi {

constexpr int kMonitChMax = 8;             // channels of the sample store
constexpr uint32_t kMonitRcrdMax = 60000;  // records per channel of the store
constexpr uint16_t kMonitRingBase = 0xD000;  // first register of the page windows

// Raw values as read from the axis's register image.
struct SSrvBufReport {
  uint32_t Mnmx = 0;       // bits 0-7 channels, 8-15 pages, 16-31 records
  uint32_t Mnps = 0;       // records per channel in one page window
  bool HasMrmc = false;    // the controller has MRMC
  uint32_t Mrmc = 0;       // block-read record limit
  uint32_t Fmnt = 0;       // high 16 bits: default sampling cycle in ms
  uint16_t FrameLimit = 0; // register 4: bytes of a reply frame (0 = 16)
};

struct SSrvBufGeometry {
  int32_t QntCh = 0;
  int32_t QntPage = 0;
  int32_t QntRcrdRing = 0;
  int32_t QntRcrdMax = 0;
  int32_t QntRcrdChunk = 0;
  uint16_t QntRcrdBlk = 0;
  int32_t CycleDef = 0;
  uint16_t AddrRingBase[kMonitChMax] = {};
};

// Bytes a block-read reply may take in the link's receive buffer: station,
// function code, record count, the samples and the CRC.
constexpr uint32_t kBlkReplyMax = 5000;

// The geometry from the report under acquisition method 0..2. The block
// size follows MRMC and the method, and is held to what fits the receive
// buffer with QntCh channels (at least 1 record).
SSrvBufGeometry DeriveGeometry(const SSrvBufReport& r, int method);

// 0 when the geometry is usable: at most 60 pages, at most 60,000 records,
// and (channels, window) one of (2, 1024), (4, 512), (8, 256); else -1.
int CheckGeometry(const SSrvBufGeometry& g);

// The report of an axis from its register image.
SSrvBufReport ReadSrvBufReport(int axis);

}  // namespace tavi
