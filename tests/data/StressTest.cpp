// A writer thread stores replies the way the reply handlers do (record
// lock held around a whole reply, accessors inside) while reader threads
// poll items, records and flags. Readers must never see a half-stored
// 32-bit item or position record; flags and counts must come out exact.
// Meant to be run under ThreadSanitizer too (-DTAVI_SANITIZE=thread).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "data/AxisPred.h"
#include "DataTestUtil.h"

namespace tavi::test {
namespace {

using Stress = DataTest;

constexpr int kRounds = 3000;

TEST_F(Stress, WriterStoresRepliesWhileReadersPoll) {
  ASSERT_EQ(InstallMap(0, TypicalMap()), 0);
  uint16_t monStart = 0, pntStart = 0;
  int32_t monLen = 0, pntStride = 0;
  GetAreaSpan(0, kAreaMonit, &monStart, &monLen);
  GetMapItemAddr(0, kAreaPnt, 0, 0, &pntStart);
  GetAreaStride(0, kAreaPnt, &pntStride);
  ASSERT_GT(monLen, 0);

  std::atomic<bool> done{false};
  std::atomic<long> torn{0}, reads{0};
  // The writer waits for both readers, so that they overlap it even when the
  // machine would run the writer to its end in one slice.
  std::atomic<int> started{0};

  std::thread writer([&] {
    while (started.load() < 2) std::this_thread::yield();
    for (int i = 1; i <= kRounds; ++i) {
      LockGuard g(CsDat(0));  // as the dispatcher does around one reply
      const uint16_t v = static_cast<uint16_t>(i);
      for (int r = 0; r < monLen; ++r) SetRegImgVal(0, monStart + r, v);
      // Position record 7: every 32-bit item holds the same number.
      for (int r = 0; r < pntStride; r += 2) SetRegImgLong(0, pntStart + 7 * pntStride + r, i);
      IncInfoRegCnt(0);
      SetPollStatRcvd(0, 1);
      SetCntlrIdRcvd(0, i & 1);
    }
    done = true;
  });

  auto reader = [&] {
    ++started;
    while (!done) {
      for (int item = 0; item < 58; item += 7) {
        int32_t v = 0;
        GetMapItemLong(0, kAreaMonit, item, 0, &v);
        if ((static_cast<uint32_t>(v) >> 16) != (static_cast<uint32_t>(v) & 0xFFFF)) ++torn;
      }
      SPntDat p{};
      GetPntDatFromImg(0, 7, &p);
      if (p.Pos != p.Vel || p.Vel != p.ZoneP) ++torn;
      {
        // A reader that needs several items of one instant takes the lock.
        LockGuard g(CsDat(0));
        int32_t a = 0, b = 0;
        GetMapItemLong(0, kAreaMonit, 0, 0, &a);
        GetMapItemLong(0, kAreaMonit, 57, 0, &b);
        if (a != b) ++torn;
      }
      // The UI lowers other bits of the same flag word meanwhile.
      SetAdMonitRcvd(0, 1);
      SetAdMonitRcvd(0, 0);
      ++reads;
    }
  };
  std::thread r1(reader), r2(reader);
  std::thread copier([&] {
    while (!done) CopyAxisData(0, 16);
  });
  writer.join();
  r1.join();
  r2.join();
  copier.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(GetInfoRegCnt(0), kRounds);
  EXPECT_EQ(IsPollStatRcvd(0), 1);
  EXPECT_EQ(IsCntlrIdRcvd(0), kRounds & 1);
  EXPECT_EQ(IsAdMonitRcvd(0), 0);
}

TEST_F(Stress, ConnectedCountFollowsFlagsFromTwoThreads) {
  // Each thread owns some axes and toggles them; both also flip the shared
  // axis 15, as the connection scan and the communication thread can.
  auto toggler = [](int first, int last, int seed) {
    for (int i = 0; i < kRounds; ++i) {
      const int a = first + (i * 7 + seed) % (last - first + 1);
      SetAxisCnct(a, static_cast<uint8_t>((i + seed) & 1));
      SetAxisCnct(15, static_cast<uint8_t>((i / 3 + seed) & 1));
      if (i & 1)
        AxisBusyMask |= 1 << a;
      else
        AxisBusyMask &= ~(1 << a);
    }
  };
  std::thread t1(toggler, 0, 6, 1), t2(toggler, 7, 14, 2);
  t1.join();
  t2.join();
  int connected = 0;
  for (int a = 0; a < kQntAxisRec; ++a) connected += IsAxisCnct(a);
  EXPECT_EQ(QntAxisCnct.load(), connected);
}

}  // namespace
}  // namespace tavi::test
