#pragma once
// Shared pieces of the backup tests: simulated controllers on an in-process
// line with the real port, queues and communication thread, axes that know
// only their register map (so every value a backup holds was read over the
// line), boxes answered and recorded, and helpers that fill a simulated
// controller with plausible parameters, positions and press programs.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <vector>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "link/CommThread.h"
#include "platform/FakeLine.h"
#include "data/AxisMotion.h"
#include "link/AsciiSeq.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi::test {

// The registers of the regions a backup reads, cleared in the axis image.
inline void ForgetBackupRegions(int axis) {
  for (int region : {5, 6, 7, 8, 9, 12, 17, 19}) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, region, &start, &len);
    for (int32_t i = 0; i < len; ++i) SetRegImgVal(axis, start + i, 0);
  }
}

// Built-in definition of a region as the simulated controller lays it out.
inline SRegMapArea SimAreaDef(const sim::CSimAxis& ctl, int region) {
  for (const sim::SSimRegion& r : ctl.Regions())
    if (r.Region == region) return RegMapAreaTbl[region][MatchAreaVariant(region, r.Format)];
  return {};
}

inline int SimRecCnt(const sim::CSimAxis& ctl, int region) {
  for (const sim::SSimRegion& r : ctl.Regions())
    if (r.Region == region) return r.RecCnt;
  return 0;
}

// Every writable item of the information regions 6..9 gets seed-dependent
// values (the manufacturing region is never written back).
inline void FillWritableParams(sim::CSimAxis& ctl, uint32_t seed) {
  for (int region = 6; region <= 9; ++region) {
    const SRegMapArea def = SimAreaDef(ctl, region);
    for (int item = 0; item < def.ItemCnt; ++item) {
      if (!RegMapItemTbl[def.FirstItem + item].Writable) continue;
      for (int rec = 0; rec < SimRecCnt(ctl, region); ++rec)
        ctl.SetItemLong(region, item, rec, seed * 0x01000193u + static_cast<uint32_t>(region * 1000 + item * 7 + rec));
    }
  }
}

// Plausible positions 0..count-1 (every third one empty).
inline std::vector<SPntDat> MakePositions(int count, int seed) {
  std::vector<SPntDat> recs(count);
  for (int i = 0; i < count; ++i) {
    SPntDat& p = recs[i];
    if (i % 3 == 2) continue;
    p.Pos = 1000 * i + seed;
    p.Vel = 10000 + 10 * seed + i;
    p.Acc = 30 + (i % 5);
    p.Dcl = 20 + (i % 4);
    p.Band = i % 2 ? 0 : 10 + seed;
    p.Push = i % 4 == 1 ? 50 : 0;
    if (p.Push) p.Band = 500 + i;
    p.ZoneP = 2000 + i;
    p.ZoneM = -2000 - i;
    p.PushThr = p.Push ? 20 : 0;
    p.FlgInc = i % 5 == 4 ? 1 : 0;
  }
  return recs;
}

// Writes positions into the simulated controller's region 12 as its own
// layout holds them, and its used-position words as it keeps them.
inline void PutPositions(sim::CSimAxis& ctl, const std::vector<SPntDat>& recs) {
  uint16_t format = 0;
  for (const sim::SSimRegion& r : ctl.Regions())
    if (r.Region == 12) format = r.Format;
  std::vector<uint32_t> raw(recs.size() * kQntPntRawItem);
  PntDatToRaw(recs.data(), reinterpret_cast<uint32_t(*)[kQntPntRawItem]>(raw.data()), format,
              static_cast<int>(recs.size()));
  const SRegMapArea def = SimAreaDef(ctl, 12);
  for (size_t r = 0; r < recs.size(); ++r)
    for (int i = 0; i < def.ItemCnt; ++i)
      ctl.SetItemLong(12, i, static_cast<int>(r), raw[r * kQntPntRawItem + i]);
  uint32_t words[24] = {};
  for (size_t r = 0; r < recs.size() && r < 768; ++r)
    if (recs[r].Vel != 0) words[r / 32] |= 1u << (r % 32);
  for (int w = 0; w < 24; ++w) ctl.SetItemLong(2, w == 0 ? 2 : w == 1 ? 3 : 26 + w - 2, 0, words[w]);
}

// Press programs 0..63 as their register blocks.
inline void PutPrograms(sim::CSimAxis& ctl, int seed) {
  for (int n = 0; n < kQntPrssPrgMax; ++n) {
    SPrssPrg p{};
    p.PosOrg = 100 * n + seed;
    p.VelAprch = 2000 + seed;
    p.AccAprch = 30;
    p.DclAprch = 31;
    p.LoadMaxPrss = 5000 + n;
    p.ModePrss = static_cast<int16_t>(n % 3 == 0 ? -1 : 1);
    p.NoPrgLink = -1;
    p.Cmnt[0] = static_cast<uint8_t>('A' + n % 26);
    p.Cmnt[1] = static_cast<uint8_t>('0' + seed % 10);
    uint16_t block[kQntPrssPrgReg] = {};
    PrssPrgRecToRegs(block, p);
    const uint16_t a = ctl.ItemAddr(19, 0, n);
    for (int i = 0; i < 2 * kQntPrssPrgXfer; ++i) ctl.SetReg(a + i, block[i]);
  }
}

// Every writable parameter, and the positions (count of them) or the press
// programs, filled from seed.
inline void FillController(sim::CSimAxis& ctl, int positions, bool press, uint32_t seed) {
  FillWritableParams(ctl, seed);
  if (press)
    PutPrograms(ctl, static_cast<int>(seed));
  else
    PutPositions(ctl, MakePositions(positions, static_cast<int>(seed)));
}

inline std::vector<uint16_t> SimRegs(const sim::CSimAxis& ctl) {
  std::vector<uint16_t> v(65536);
  for (uint32_t a = 0; a < 65536; ++a) v[a] = ctl.Reg(a);
  return v;
}

// Request frames the simulator received, CRC included.
struct FrameLog {
  std::mutex m;
  std::vector<sim::Bytes> frames;
  void Add(const uint8_t* p, size_t n) {
    std::lock_guard<std::mutex> g(m);
    frames.emplace_back(p, p + n);
  }
  std::vector<sim::Bytes> Take() {
    std::lock_guard<std::mutex> g(m);
    return frames;
  }
};

// The simulated line with its controllers, the port and the thread.
class SimLine {
 public:
  explicit SimLine(const std::vector<sim::SAxisConfig>& cfgs, int timeoutMs = SCommTimes{}.Modbus) {
    ResetLinkState();
    EnvSetting.Prt = 1;
    for (const sim::SAxisConfig& c : cfgs) {
      sim::CSimAxis& a = bus.AddAxis(c);
      ctls.push_back(&a);
      InstallSimMap(c.Station - 1, a);
      ForgetBackupRegions(c.Station - 1);
    }
    auto dev = pair.TakeEnd(1);
    dev->Open("sim", 115200, nullptr);
    server = std::make_unique<sim::CSimServer>(bus, std::move(dev));
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      watch.Note(rx, p, n);
      if (!rx) return;
      log.Add(p, n);
      if (onFrame) onFrame(p, n);
    });
    server->Start();
    CommUnit().SetLine(pair.TakeEnd(0));
    EXPECT_EQ(CommUnit().Open("fake", 4), 0);
    thread = StartThread(timeoutMs, &ui);
  }
  ~SimLine() {
    thread.reset();
    server->Stop();
    CommUnit().Close();
    CommUnit().SetLine(nullptr);
  }

  FakeLinePair pair;
  sim::CSimBus bus;
  std::vector<sim::CSimAxis*> ctls;
  LineWatch watch;  // where the line stood, for a wait that ran out
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  RecordingUi ui;
  FrameLog log;
  // Called on the simulator's thread for each request frame.
  std::function<void(const uint8_t*, size_t)> onFrame;
};

// One old-protocol controller at station 1 on the line, with the port and
// the thread of the ASCII protocol, identified as the connection scan
// leaves it (the model row comes from its controller ID).
class AsciiSimLine {
 public:
  explicit AsciiSimLine(int model = 3, int timeoutMs = SCommTimes{}.Ascii) {
    ResetLinkState();
    ClearAllAxisMotion();
    EnvSetting.Prt = 0;
    sim::SAsciiAxisConfig c;
    c.Station = 1;
    c.Model = model;
    ctl = &line.AddAxis(c);
    auto dev = pair.TakeEnd(1);
    dev->Open("sim", 115200, nullptr);
    server = std::make_unique<sim::CSimServer>(std::make_unique<sim::CSimAsciiFrontEnd>(line), std::move(dev));
    watch.Follow(*server);
    server->Start();
    CommUnit().SetLine(pair.TakeEnd(0));
    EXPECT_EQ(CommUnit().Open("fake", 4), 0);
    SCommTimes times;
    times.Ascii = timeoutMs;
    thread = std::make_unique<TCommThread>(CommUnit(), kProtocolAscii, false, times);
    thread->SetUi(&ui, nullptr);
    thread->Start();
    SetAxisCnct(0, 1);
    SetAxisModel(0, 2);
    EXPECT_EQ(AsciiReqCntlrInfo(0), 0);
    EXPECT_TRUE(WaitFor([] { return IsCntlrIdRcvd(0) == 1; }, 3000));
  }
  ~AsciiSimLine() {
    thread.reset();
    server->Stop();
    CommUnit().Close();
    CommUnit().SetLine(nullptr);
    EnvSetting.Prt = 1;
  }

  FakeLinePair pair;
  sim::CSimAsciiLine line;
  sim::CSimAsciiAxis* ctl = nullptr;
  LineWatch watch;  // where the line stood, for a wait that ran out
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  RecordingUi ui;
};

// Message boxes answered with `answer` and kept.
struct BoxRecorder {
  explicit BoxRecorder(int answer = 1) {
    SetMsgBoxHook([this, answer](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  ~BoxRecorder() { SetMsgBoxHook(nullptr); }
  std::vector<MsgBoxRequest> boxes;
};

}  // namespace tavi::test
