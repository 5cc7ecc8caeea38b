// Figures of the controller data store: map-item reads per second without
// and with a writer storing replies, and the memory of the 17 records.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "data/AxisData.h"
#include "data/RegImage.h"

using namespace tavi;

namespace {

void InstallBenchMap(int axis) {
  // Status block (region 13) and a position table, as a controller reports them.
  const uint16_t entries[][8] = {
      {RegMapAreaTbl[kAreaStat][0].Id, 0x0000, 26, 1, 0x0D00, 0, 0, 0},
      {RegMapAreaTbl[kAreaPnt][0].Id, 0x0100, 8, 768, 0x4000, 0, 0, 0},
  };
  SetRegImgVal(axis, 1, 8);
  SetRegImgVal(axis, 2, 2);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 8; ++j) SetRegImgVal(axis, 8 + 8 * k + j, entries[k][j]);
  if (BuildMapDirectory(axis) != 0 || BuildMapItems(axis) != 0) std::printf("map refused\n");
}

double ReadsPerSecond(int axis, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  long n = 0;
  int64_t sum = 0;
  const auto t0 = Clock::now();
  while (Clock::now() < end) {
    for (int i = 0; i < 1000; ++i) {
      int32_t v = 0;
      GetMapItemLong(axis, kAreaStat, i % 26, 0, &v);
      sum += v;
    }
    n += 1000;
  }
  const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
  if (sum == 42) std::printf(" ");
  return n / dt;
}

}  // namespace

int main() {
  InitAxisDataLocks();
  ClearAllAxisData();
  InstallBenchMap(0);

  std::printf("record size: %zu bytes; 17 records: %zu bytes (%.2f MiB)\n", sizeof(SAxisData), AxisDataBytes(),
              AxisDataBytes() / (1024.0 * 1024.0));
  std::printf("  of which register image per record: %zu bytes\n", sizeof(SAxisData::RegImg));

  std::printf("map-item reads (GetMapItemLong), uncontended: %.2f M/s\n", ReadsPerSecond(0, 1.0) / 1e6);

  std::atomic<bool> stop{false};
  std::atomic<long> replies{0};
  std::thread writer([&] {
    uint16_t v = 0;
    while (!stop) {
      LockGuard g(CsDat(0));  // one status-block reply: 40 registers under the lock
      for (int r = 0; r < 40; ++r) SetRegImgVal(0, 0x0D00 + r, ++v);
      SetPollStatRcvd(0, 1);
      ++replies;
    }
  });
  const double withWriter = ReadsPerSecond(0, 1.0);
  stop = true;
  writer.join();
  std::printf("map-item reads with a writer storing replies: %.2f M/s (writer: %.2f k replies/s)\n",
              withWriter / 1e6, replies.load() / 1e3);

  stop = false;
  replies = 0;
  std::thread paced([&] {
    // Replies at about the pace of the serial line (one per millisecond is
    // already faster than 230,400 bps can carry a 40-register reply).
    uint16_t v = 0;
    while (!stop) {
      {
        LockGuard g(CsDat(0));
        for (int r = 0; r < 40; ++r) SetRegImgVal(0, 0x0D00 + r, ++v);
      }
      ++replies;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const double paced1 = ReadsPerSecond(0, 1.0);
  stop = true;
  paced.join();
  std::printf("map-item reads with a writer at line pace: %.2f M/s (writer: %ld replies/s)\n", paced1 / 1e6,
              replies.load());

  stop = false;
  replies = 0;
  std::thread writer2([&] {
    uint16_t v = 0;
    while (!stop) {
      LockGuard g(CsDat(1));  // a reply to another axis: no contention
      for (int r = 0; r < 40; ++r) SetRegImgVal(1, 0x0D00 + r, ++v);
      ++replies;
    }
  });
  const double otherAxis = ReadsPerSecond(0, 1.0);
  stop = true;
  writer2.join();
  std::printf("map-item reads while another axis is written: %.2f M/s\n", otherAxis / 1e6);
  return 0;
}
