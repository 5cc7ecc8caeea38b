#pragma once
// The waveform recorder of a simulated controller: its buffer geometry
// (MNMX, MNPS, MRMC, FMNT, the reply frame limit in register 4, SUP2 bits
// 12, 13 and 31), the monitor commands 21, 22, 23 and 80-84, the page
// windows at 0xD000, the record count MNRC, the recording and
// waiting-for-trigger bits 21 and 25 of STAT, the trigger record MRCT and
// time MTIM, and the block read (function 0x46).
//
// It records one record per sampling cycle of a clock that only moves when
// told (Advance), or also with real time when RealTime is set. Samples are
// a fixed function of item, channel and record (Value); the PIO item 36
// records DIPM << 16 | DOPM. What the axis's own motion gives (its
// mechanics' velocity, current and position, or its profile's) is kept as
// it was recorded: the records are taken from the motion in their order
// before every request, so a recording read minutes later, or after a
// silence of the line, reads as one read as it was recorded.
//
// A trigger of kinds 1 and 2 fires on an edge of the input (DIPM) or
// output (DOPM) port that carries its PIO function, seen when the
// registers are read; kinds 3 and 4 compare a status
// register (region 13: DSS1, DSSE, DIPM, DOPM as words; PNOW, DEVI, VNOW,
// CNOW, STIM, STAT, ALMC as double words) with the data when the
// registers are read: 3 over, 4 under, 5 equal, 6 any data bit set (OR),
// 7 every data bit set (AND), 8-10 over/under/equal of the value ORed
// with the mask, 11-13 the same ANDed with the mask; words unsigned,
// double words signed. Every kind also fires when told (Trigger). Kind 5
// fires when the controller's clock TIMN, which ticks with the recorder's
// clock and is set by command 24, reaches its time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavi::sim {

class CSimAxis;
class CSimBus;
using Bytes = std::vector<uint8_t>;

struct SRecorderConfig {
  int Pages = 0;        // MNMX bits 8-15; 0: enough for Records (at most 60)
  int Records = 0;      // MNMX bits 16-31; 0: the cap of the channel count
  int Ring = 0;         // MNPS; 0: 2048 / channels
  int BlockLimit = 1024;  // MRMC; -1: the controller has no MRMC
  int Cycle = -1;       // FMNT high 16 bits: default sampling cycle in ms
                        // (-1 keeps the controller's own FMNT)
  uint32_t Sup2 = 0;    // bits ORed into SUP2 (12, 13, 31 and the like)
  // The scaling items LEAD, EPLS, MSPD, MCUR, ORG; -1 keeps the
  // controller's own parameter.
  int64_t Lead = -1, Epls = -1, Mspd = -1, Mcur = -1, Org = -1;
  bool RealTime = false;  // the clock also follows real time
  // Samples of channel c are a smooth wave of amplitude Waves[c] (for
  // pictures) instead of Value's counting pattern; 0: the pattern. The
  // position and velocity items of an axis without mechanics are its own
  // motion on any channel.
  int32_t Waves[8] = {};
  // PIO ports (MXIO) and the function code of each (PIxx, POxx); with
  // PortHighByte the codes stand in the high bytes and STAT bit 18 says so.
  int PioIn = 0, PioOut = 0;
  uint16_t PortFncIn[16] = {};
  uint16_t PortFncOut[16] = {};
  bool PortHighByte = false;
  // The controller clock TIMN at power-up (0 keeps the controller's own).
  uint32_t Clock = 0;
  // After the stop command STAT keeps bit 21 this long (real time).
  int StopLateMs = 0;
  // A servo press: position, speed, load, currents and press status follow
  // what the press does (CSimAxis::PressSample: its program's stroke while
  // one runs) instead of the plain test pattern; with CannedStroke they
  // follow the fixed stroke of PressValue instead, a pattern of the
  // simulator's own whose values tests know.
  bool Press = false;
  bool CannedStroke = false;
};

// One monitor command as the recorder received it.
struct SRecCmd {
  int Cmd;
  uint16_t P1, P2;
  bool operator==(const SRecCmd& o) const { return Cmd == o.Cmd && P1 == o.P1 && P2 == o.P2; }
};

// Faults of the block read.
enum class BlockFault { Over, Zero };

class CSimRecorder {
 public:
  CSimRecorder(const SRecorderConfig& cfg, int channels);

  // Sample of item in channel ch, record rec; pio is the PIO word recorded
  // by item 36. Item 0 gives (ch + 1) x 100,000 + rec mod 100,000.
  static int32_t Value(int item, int ch, uint32_t rec, uint32_t pio);
  // The fixed press stroke (CannedStroke): every kPressStroke records one stroke of
  // approach (0 to kPressDepth pulses in the first 40 %), pressing (on to
  // kPressEnd in the next 20 %) and return. Position items 1, 2 and 11 in
  // pulses; load 8 (0.01 N) from a workpiece spring, kPressSpring x the
  // depth past kPressContact; currents 6, 7, 13 and 14 a tenth of the load;
  // 45 the stage (1 approach, 2 press, 3 return); 36 the PIO word; other
  // items as Value.
  static constexpr uint32_t kPressStroke = 1000;
  static constexpr int32_t kPressDepth = 40000, kPressEnd = 50000, kPressContact = 45000, kPressSpring = 2;
  static int32_t PressValue(int item, int ch, uint32_t rec, uint32_t pio);
  // The sample the recorder holds: PressValue for a press, a wave for a
  // channel with Waves, else Value.
  int32_t Sample(int item, int ch, uint32_t rec, uint32_t pio) const;
  // As Sample, but what a press does, or velocity and torque current from
  // the axis's mechanics when it has them, at the record's time in the
  // simulator clock.
  int32_t SampleOf(CSimAxis& axis, int item, int ch, uint32_t rec, uint32_t pio) const;

  // ---- Called by the axis (under its lock) -----------------------------------------
  // Writes the geometry and scaling items into the axis's registers.
  void Install(CSimAxis& axis);
  // A restart: the buffer takes the shape of the monitoring mode in the low
  // nibble of FMNT (1: four channels, 2: eight), as a controller does when
  // it comes up; other modes keep the configured shape. Idle afterwards.
  void Restart(CSimAxis& axis);
  // A 0x45 command: false when it is not one of the recorder's.
  bool Command(CSimAxis& axis, int cmd, uint16_t p1, uint16_t p2, uint8_t* result);
  // Before every request: the records recorded since the last one are
  // taken from the axis's motion (its mechanics run up to each record's
  // time in turn) and kept for the reads.
  void CatchUp(CSimAxis& axis);
  // Registers [start, start + count) are about to be read.
  void BeforeRead(CSimAxis& axis, uint32_t start, uint32_t count);
  // The reply data of a block read (after station and function code), or
  // an exception code in *exc.
  void BlockRead(CSimAxis& axis, uint32_t start, uint32_t count, Bytes* reply, uint8_t* exc);

  // ---- Test and control side --------------------------------------------------------
  void Advance(uint64_t ms);
  // The same, running also (which moves the simulator's clock by as much)
  // under the recorder's lock: a request never sees one clock moved without
  // the other, so the recorder never holds a sample the plant has not yet
  // reached.
  void Advance(uint64_t ms, const std::function<void()>& also);
  // The controller clock (TIMN) now.
  uint32_t Clock();
  // Fires a trigger the recorder waits for (kinds 1-4).
  void Trigger();
  // The nth use of the command from now on is refused with the result code.
  void RefuseAt(int cmd, int nth, uint8_t code = 1);
  // The next count block reads answer with the fault.
  void SetBlockFault(BlockFault kind, int count = 1);
  uint32_t Recorded();
  bool IsRecording();
  bool IsWaiting();
  int Item(int ch);
  int Page();
  std::vector<SRecCmd> Commands();
  void ClearCommands();
  const SRecorderConfig& Config() const { return cfg_; }
  // The controller clock TIMN now (s since 2000).
  uint32_t TimnNow() const { return TimnAt(NowMs()); }
  int Channels() const { return channels_; }
  int MaxRecords() const { return maxRecords_; }

 private:
  enum class St { Idle, Waiting, Recording };
  uint64_t NowMs() const;
  void Update(uint64_t now);
  void Fire(uint64_t at);
  uint32_t RecordedAt(uint64_t now) const;
  // Takes the records recorded up to now from the axis's motion.
  void Keep(CSimAxis& axis, uint64_t now);
  uint32_t TimnAt(uint64_t now) const { return timnBase_ + static_cast<uint32_t>((now - timnSetAt_) / 1000); }
  // Kinds 1 and 2: the state of the watched port bit, -1 without one.
  int PioTrgBit(CSimAxis& axis) const;
  // Kinds 3 and 4: whether the watched register meets the condition.
  bool RegTrgMet(CSimAxis& axis) const;

  // Channel count, records, ring and pages for channels.
  void Shape(int channels);
  // MNMX and MNPS from the shape.
  void WriteGeometry(CSimAxis& axis) const;

  std::recursive_mutex m_;
  SRecorderConfig cfg_;
  int configured_;  // the channels of the configuration
  int channels_;
  int maxRecords_;
  int pages_;
  int ring_;
  std::chrono::steady_clock::time_point born_;
  uint64_t advanced_ = 0;

  St st_ = St::Idle;
  uint32_t frozen_;          // records held while idle
  int items_[8] = {};
  uint16_t cycle_ = 1;
  uint64_t recStart_ = 0;    // clock time of record 0
  uint32_t simStart_ = 0;    // the same in the simulator clock (SimNowMs)
  uint64_t waitStart_ = 0;
  uint32_t timnAtWait_ = 0;
  uint16_t trgKind_ = 0, trgCond_ = 0, trgDatId_ = 0, preTrg_ = 0;
  uint32_t trgDat_ = 0, trgMask_ = 0;
  uint32_t mrct_ = 0, mtim_ = 0;
  uint32_t timnBase_ = 0;    // TIMN at clock time timnSetAt_
  uint64_t timnSetAt_ = 0;
  int pioLast_ = -1;         // last seen state of the watched PIO bit
  std::chrono::steady_clock::time_point lateUntil_{};
  int page_ = 0;
  uint32_t pio_ = 0;         // DIPM << 16 | DOPM when the recording started
  // The recording's records as the axis's motion gave them, channel c's
  // record r at c x maxRecords_ + r, and whether the motion gave that
  // item at all (else it is read as Sample gives it); the first keptCount_
  // records are kept.
  std::vector<int32_t> kept_;
  std::vector<uint8_t> keptMotion_;
  uint32_t keptCount_ = 0;

  struct SRefusal {
    int Cmd;
    int Left;  // uses until the refused one
    uint8_t Code;
  };
  std::vector<SRefusal> refusals_;
  BlockFault blockFault_ = BlockFault::Over;
  int blockFaultsLeft_ = 0;
  std::vector<SRecCmd> log_;
};

// Control lines of the recorder (after "recorder "):
//   advance station=N ms=N | trigger station=N |
//   refuse station=N cmd=N nth=N [code=N] | block station=N kind=over|zero [count=N]
int ApplyRecorderCommand(CSimBus& bus, const std::string& args, std::string* why);

}  // namespace tavi::sim
