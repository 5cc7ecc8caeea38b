/*
 * Reads the raw buffer words of an axis and works out the sizes and addresses for fetching its
 * samples. ReadSrvBufReport gathers the words from the register image, DeriveGeometry computes
 * from them, and CheckGeometry judges the result. DeriveGeometry does not refuse odd channel
 * counts itself, so its result needs the check before use.
 */
#include "record/SrvBufGeometry.h"

#include <algorithm>

#include "data/RegImage.h"
#include "data/RegMap.h"

namespace tavi {

namespace {

// Shift of the block limit by channels (rows 2, 4, 8) and method (0..2).
int BlockShift(int channels, int method) {
  const int m = method == 0 ? 0 : 1;
  switch (channels) {
    case 2: return 1 + m;
    case 4: return 2 + m;
    case 8: return 3 + m;
    default: return -1;
  }
}

uint32_t RecordCap(int channels) {
  switch (channels) {
    case 2: return 60000;
    case 4: return 30000;
    case 8: return 15000;
    default: return 0xFFFFFFFFu;
  }
}

}  // namespace

SSrvBufGeometry DeriveGeometry(const SSrvBufReport& r, int method) {
  SSrvBufGeometry g;
  g.CycleDef = static_cast<int32_t>(r.Fmnt >> 16);
  g.QntCh = static_cast<int32_t>(r.Mnmx & 0xFF);
  g.QntPage = static_cast<int32_t>((r.Mnmx >> 8) & 0xFF);
  g.QntRcrdMax = static_cast<int32_t>(std::min(r.Mnmx >> 16, RecordCap(g.QntCh)));
  g.QntRcrdRing = static_cast<int32_t>(std::min<uint32_t>(r.Mnps, 0x7FFFFFFF));
  const uint32_t limit = r.HasMrmc ? r.Mrmc : 1024;
  const int frame = r.FrameLimit == 0 ? 16 : r.FrameLimit;
  // The default frame of 16 gives (16 - 5) / 2 = 5, then 5 / 2 = 2.
  g.QntRcrdChunk = ((frame - 5) / 2) / 2;
  const int s = BlockShift(g.QntCh, method);
  // Channel counts other than 2, 4 and 8 leave the block size 0, which also keeps a count of 0 out
  // of the division. With 2 channels, method 0 and limit 1024, 1024 >> 1 = 512 stays under the
  // 4994 / 8 = 624 that fit.
  if (s >= 0) {
    // A reply larger than the receive buffer would fail on the line
    // whatever MRMC says: no block asks for more than fits.
    const uint32_t fits = (kBlkReplyMax - 6) / (4u * static_cast<uint32_t>(g.QntCh));
    g.QntRcrdBlk = static_cast<uint16_t>(std::clamp<uint32_t>(limit >> s, 1, fits));
  }
  for (int c = 0; c < kMonitChMax; ++c)
    if (c < g.QntCh) g.AddrRingBase[c] = static_cast<uint16_t>(kMonitRingBase + c * (4096 / g.QntCh));
  return g;
}

int CheckGeometry(const SSrvBufGeometry& g) {
  if (g.QntPage > 60 || g.QntRcrdMax > static_cast<int32_t>(kMonitRcrdMax)) return -1;
  // Each accepted pair multiplies to 2048 samples.
  if ((g.QntCh == 2 && g.QntRcrdRing == 1024) || (g.QntCh == 4 && g.QntRcrdRing == 512) ||
      (g.QntCh == 8 && g.QntRcrdRing == 256))
    return 0;
  return -1;
}

SSrvBufReport ReadSrvBufReport(int axis) {
  SSrvBufReport r;
  int32_t v = 0;
  GetMapItemLong(axis, mi::MNMX.Area, mi::MNMX.Item, 0, &v);
  r.Mnmx = static_cast<uint32_t>(v);
  v = 0;
  GetMapItemLong(axis, mi::MNPS.Area, mi::MNPS.Item, 0, &v);
  r.Mnps = static_cast<uint32_t>(v);
  uint16_t addr = 0;
  GetMapItemAddr(axis, mi::MRMC.Area, mi::MRMC.Item, 0, &addr);
  // Presence is judged by the mapped address, since a limit of 0 could not tell it.
  r.HasMrmc = addr != 0;
  v = 0;
  GetMapItemLong(axis, mi::MRMC.Area, mi::MRMC.Item, 0, &v);
  r.Mrmc = static_cast<uint32_t>(v);
  v = 0;
  GetMapItemLong(axis, mi::FMNT.Area, mi::FMNT.Item, 0, &v);
  r.Fmnt = static_cast<uint32_t>(v);
  GetRegImgVal(axis, 4, &r.FrameLimit);
  return r;
}

}  // namespace tavi
