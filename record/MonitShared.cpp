/*
 * Holds the plumbing both recording engines lean on: the program-wide sampling mark in EnvSetting,
 * the send-and-poll exchange of monitor commands, the route of block replies to an engine's
 * thread, and the decoding of PIO port functions. SendMonitCmd and WaitMonitCmd meet only in the
 * axis's done and refused flags. ListenBlockReplies sets two hooks in the link, and
 * StopBlockReplies has to take them out before the listening object goes.
 */
#include "record/MonitShared.h"

#include <QMetaObject>

#include <algorithm>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/CommUnit.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"

namespace tavi {

void TakeSamplingMark(int axis) {
  // The axis goes in first, so the mark is not raised over a stale axis. A present holder is
  // overwritten without a test; a caller has to ask SamplingMarkTaken beforehand.
  EnvSetting.SmplAxis = axis;
  EnvSetting.SmplActive = 1;
}

void ReleaseSamplingMark() {
  EnvSetting.SmplActive = 0;
  EnvSetting.SmplAxis = -1;
}

bool SamplingMarkHeldBy(int axis) { return EnvSetting.SmplActive == 1 && EnvSetting.SmplAxis == axis; }

bool SamplingMarkTaken() { return EnvSetting.SmplActive == 1; }

void CountMonitTimer(int delta) {
  LockGuard g(CsDat(kCsDatEngine));
  EnvSetting.QntMonitTimer += delta;
}

int SendMonitCmd(int axis, int cmd, int p1, int p2) {
  SetMonitSrvCmdDone(axis, 0);
  SetMonitSrvCmdFail(axis, 0);
  // Both parameters are cut to 16 bits, so -1 goes out as 0xFFFF.
  return ModbusMakerCommand(axis, cmd, p1 & 0xFFFF, p2 & 0xFFFF, 0, 0, 0) != 0 ? -1 : 0;
}

int WaitMonitCmd(int axis) {
  if (IsMonitSrvCmdDone(axis)) {
    // Clearing the flag uses the answer up: a second look returns 0 until another one comes.
    SetMonitSrvCmdDone(axis, 0);
    return 1;
  }
  if (IsMonitSrvCmdFail(axis)) {
    SetMonitSrvCmdFail(axis, 0);
    return -1;
  }
  return 0;
}

void ListenBlockReplies(QObject* ctx, int axis, int channels, std::function<void()> f) {
  // The link sizes each block reply of this axis by the channel count of
  // the buffer being read.
  CommUnit().SetBlockChannelSource([axis, channels](int a) {
    if (a == axis) return channels;
    int32_t v = 0;
    GetMapItemLong(a, mi::MNMX.Area, mi::MNMX.Item, 0, &v);
    return static_cast<int>(v & 0xFF);
  });
  // Called on the communication thread; the reply is taken on ctx's thread.
  // The listener is removed before ctx goes, and events still posted to it
  // go with it.
  SetBlkReadListener([ctx, axis, f = std::move(f)](int a) {
    if (a == axis) QMetaObject::invokeMethod(ctx, f, Qt::QueuedConnection);
  });
}

void ReadPioPortFunctions(int axis, int16_t in[16], int16_t out[16]) {
  std::fill(in, in + 16, int16_t(0));
  std::fill(out, out + 16, int16_t(0));
  int32_t mxio = 0, stat = 0;
  GetMapItemLong(axis, mi::MXIO.Area, mi::MXIO.Item, 0, &mxio);
  GetMapItemLong(axis, mi::STAT.Area, mi::STAT.Item, 0, &stat);
  // Inputs stand in the high half, outputs in the low: 0x00100008 gives 16 and 8. The cap keeps
  // the loops inside the arrays.
  const int ins = std::min<int>(static_cast<uint32_t>(mxio) >> 16, 16);
  const int outs = std::min<int>(static_cast<uint32_t>(mxio) & 0xFFFF, 16);
  const bool high = (static_cast<uint32_t>(stat) >> 18) & 1u;
  auto code = [axis, high](int region, int i, int max) {
    uint16_t v = 0;
    GetMapItemVal(axis, region, i, 0, &v);
    // With the high byte chosen, 0x6900 gives 105, still a valid input code, while 0x6A00 gives
    // 106 and so 0.
    const int c = high ? v >> 8 : v & 0xFF;
    return static_cast<int16_t>(c > max ? 0 : c);
  };
  for (int i = 0; i < ins; ++i) in[i] = code(15, i, 105);
  for (int i = 0; i < outs; ++i) out[i] = code(16, i, 112);
}

void StopBlockReplies() {
  SetBlkReadListener(nullptr);
  CommUnit().SetBlockChannelSource(nullptr);
}

}  // namespace tavi
