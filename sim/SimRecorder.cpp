/*
 * Simulates a controller's waveform recorder by arithmetic on a clock: how much has been recorded
 * is worked out from the start time and the sampling cycle when someone asks, with no thread of
 * its own. Commands move it between idle, waiting and recording; a trigger ends the waiting and
 * can place the start back in time. A request first brings a due time trigger and the kept motion
 * up to date, then refreshes the registers about to be read or builds a block reply from the same
 * samples. The request side and the test controls share this state under one recursive mutex, and
 * a small text parser at the end drives those controls.
 */
#include "sim/SimRecorder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "sim/SimBus.h"
#include "sim/SimKinematics.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

// Items of the simulated map the recorder keeps.
struct SimItem {
  int Region, Index;
};
constexpr SimItem kSup2{0, 5}, kMnmx{2, 54}, kMnps{2, 55}, kMnrc{2, 59}, kMtim{2, 72}, kMrct{2, 78}, kMrmc{2, 83},
    kTimn{2, 52}, kFmnt{7, 53}, kLead{6, 2}, kEpls{8, 11}, kMspd{3, 25}, kMcur{3, 4}, kOrg{8, 15}, kDipm{13, 2},
    kDopm{13, 3}, kStat{13, 7}, kMxio{2, 16};

constexpr uint32_t kStatRecording = 1u << 21;
constexpr uint32_t kStatWaiting = 1u << 25;
constexpr uint16_t kRingBase = 0xD000;
constexpr uint8_t kNotReady = 0x01;

inline void Put16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v & 0xFF));
}

// The three known shapes share one buffer of 120,000 samples: 2 x 60,000 = 4 x 30,000 = 8 x
// 15,000.
int RecordCap(int channels) {
  switch (channels) {
    case 2: return 60000;
    case 4: return 30000;
    case 8: return 15000;
    default: return 1000;
  }
}

// Half-open ranges: an item at 0x100 with two registers overlaps a read of the one register 0x101,
// so reading just its low half refreshes it too.
bool Overlaps(uint32_t a, uint32_t len, uint32_t start, uint32_t end) { return a < end && a + len > start; }

}  // namespace

CSimRecorder::CSimRecorder(const SRecorderConfig& cfg, int channels)
    : cfg_(cfg), configured_(channels), born_(std::chrono::steady_clock::now()) {
  Shape(channels);
  // At power-up the buffer holds an earlier recording of 1,000 records.
  frozen_ = 1000;
}

// Sets the four geometry fields together, since record indexes, page windows and buffer size are
// all computed from them. Callers that change the shape later must also drop the kept records and
// rewrite the registers, as Restart does.
void CSimRecorder::Shape(int channels) {
  channels_ = channels;
  // The configured shape; another channel count keeps only the configured
  // record count, within what its buffer holds.
  const bool asConfigured = channels == configured_;
  const int cap = RecordCap(channels);
  maxRecords_ = cfg_.Records <= 0 ? cap : asConfigured ? cfg_.Records : std::min(cfg_.Records, cap);
  ring_ = asConfigured && cfg_.Ring > 0 ? cfg_.Ring : (channels > 0 ? 2048 / channels : 0);
  // Pages are rounded up so that the last, partly filled one counts: 30,000 records in rings of
  // 512 give (30,000 + 511) / 512 = 59.
  pages_ = asConfigured && cfg_.Pages > 0 ? cfg_.Pages : (ring_ > 0 ? std::min(60, (maxRecords_ + ring_ - 1) / ring_) : 0);
}

int32_t CSimRecorder::Value(int item, int ch, uint32_t rec, uint32_t pio) {
  if (item == 0) return (ch + 1) * 100000 + static_cast<int32_t>(rec % 100000);
  if (item == 36) return static_cast<int32_t>(pio);
  // The digits tell item, channel and record, and the sign flips every 1,000 records so that
  // readers meet negative values: item 1, channel 0, record 1,500 gives -1,101,500.
  const int32_t v = item * 1000000 + (ch + 1) * 100000 + static_cast<int32_t>(rec % 100000);
  return (rec / 1000) % 2 ? -v : v;
}

int32_t CSimRecorder::Sample(int item, int ch, uint32_t rec, uint32_t pio) const {
  if (cfg_.Press) return PressValue(item, ch, rec, pio);
  const int32_t amplitude = ch >= 0 && ch < 8 ? cfg_.Waves[ch] : 0;
  if (amplitude == 0 || item == 36) return Value(item, ch, rec, pio);
  // One period takes 1,000 records and neighbouring channels are a sixth of a period apart; on
  // channel 0, record 250 is the positive peak.
  const double phase = 2.0 * 3.14159265358979 * (double(rec) / 1000.0 + double(ch) / 6.0);
  return static_cast<int32_t>(std::lround(double(amplitude) * std::sin(phase)));
}

// Position is linear in each of the three stages, and load follows from position alone. Record 550
// lies in the pressing stage: 40,000 + 10,000 x 150 / 200 = 47,500 pulses, load 2 x 2,500 = 5,000,
// current 500. On the way back the load lasts until t = 640, where the position is down to 45,000
// again.
int32_t CSimRecorder::PressValue(int item, int ch, uint32_t rec, uint32_t pio) {
  const uint32_t t = rec % kPressStroke;
  const uint32_t approach = kPressStroke * 4 / 10, press = kPressStroke * 6 / 10;
  int32_t pos = 0;
  int stage = 0;
  if (t < approach) {
    pos = static_cast<int32_t>(int64_t(kPressDepth) * t / approach);
    stage = 1;
  } else if (t < press) {
    pos = kPressDepth + static_cast<int32_t>(int64_t(kPressEnd - kPressDepth) * (t - approach) / (press - approach));
    stage = 2;
  } else {
    pos = static_cast<int32_t>(int64_t(kPressEnd) * (kPressStroke - t) / (kPressStroke - press));
    stage = 3;
  }
  const int32_t load = pos > kPressContact ? kPressSpring * (pos - kPressContact) : 0;
  switch (item) {
    case 1: case 2: case 11: return pos;
    case 8: return load;
    case 6: case 7: case 13: case 14: return load / 10;
    case 45: return stage;
    default: return Value(item, ch, rec, pio);
  }
}

// Looks for the sample in a fixed order: the kept record, the press or the mechanics, the axis's
// profile, and last the pattern. Keep asks the mechanics before the profile as well; the two
// orders must agree, or a record would change its value once it is kept.
int32_t CSimRecorder::SampleOf(CSimAxis& axis, int item, int ch, uint32_t rec, uint32_t pio) const {
  if (rec < keptCount_ && ch >= 0 && ch < channels_) {
    const size_t at = size_t(ch) * size_t(maxRecords_) + rec;
    // A kept record without motion falls through, because its stored 0 is a filler and not a
    // sample.
    if (keptMotion_[at]) return kept_[at];
  }
  int32_t v = 0;
  const uint32_t ms = simStart_ + rec * cycle_;
  if (cfg_.Press && !cfg_.CannedStroke && axis.PressSample(ms, item, &v)) return v;
  if (!cfg_.Press && axis.PlantSample(ms, item, &v)) return v;
  // Without mechanics the position and velocity items are the axis's own
  // motion (a channel's wave draws the other items).
  if (!cfg_.Press && axis.TrackSample(ms, item, &v)) return v;
  return Sample(item, ch, rec, pio);
}

// The time base of the recorder's own states: milliseconds told through Advance, plus those since
// construction when RealTime is set. simStart_ ties it to the simulator clock, which the axis's
// motion uses.
uint64_t CSimRecorder::NowMs() const {
  uint64_t t = advanced_;
  if (cfg_.RealTime)
    t += static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - born_).count());
  return t;
}

void CSimRecorder::WriteGeometry(CSimAxis& axis) const {
  // Four channels, 59 pages and 30,000 records pack to 0x75303B04. The casts come before the
  // shifts because 30,000 and more in the top half could overflow a signed int.
  const uint32_t mnmx = (static_cast<uint32_t>(channels_) & 0xFF) | (static_cast<uint32_t>(pages_) & 0xFF) << 8 |
                        static_cast<uint32_t>(maxRecords_) << 16;
  axis.SetItemLong(kMnmx.Region, kMnmx.Index, 0, mnmx);
  axis.SetItemLong(kMnps.Region, kMnps.Index, 0, static_cast<uint32_t>(ring_));
}

void CSimRecorder::Restart(CSimAxis& axis) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint32_t mode = axis.ItemLong(kFmnt.Region, kFmnt.Index) & 0xF;
  const int channels = mode == 1 ? 4 : mode == 2 ? 8 : configured_;
  // With an unchanged channel count nothing is touched, so state and records stay as they are.
  if (channels == channels_) return;
  Shape(channels);
  st_ = St::Idle;
  frozen_ = 0;
  keptCount_ = 0;
  WriteGeometry(axis);
}

// Writes the configuration into the register map. Settings with a negative or zero "keep" value
// are skipped, which leaves the axis's own parameters in force.
void CSimRecorder::Install(CSimAxis& axis) {
  std::lock_guard<std::recursive_mutex> g(m_);
  WriteGeometry(axis);
  // This replaces the whole item, so the monitoring mode in the low nibble becomes 0 and a later
  // Restart keeps the configured shape.
  if (cfg_.Cycle >= 0) axis.SetItemLong(kFmnt.Region, kFmnt.Index, 0, static_cast<uint32_t>(cfg_.Cycle) << 16);
  axis.SetItemLong(kSup2.Region, kSup2.Index, 0, axis.ItemLong(kSup2.Region, kSup2.Index) | cfg_.Sup2);
  const std::pair<SimItem, int64_t> scaling[] = {
      {kLead, cfg_.Lead}, {kEpls, cfg_.Epls}, {kMspd, cfg_.Mspd}, {kMcur, cfg_.Mcur}, {kOrg, cfg_.Org}};
  for (const auto& [it, v] : scaling)
    if (v >= 0) axis.SetItemLong(it.Region, it.Index, 0, static_cast<uint32_t>(v));
  if (cfg_.Clock != 0) axis.SetItemLong(kTimn.Region, kTimn.Index, 0, cfg_.Clock);
  // Read back from the register, so that the clock starts from the configured time or, without
  // one, from the axis's own.
  timnBase_ = axis.ItemLong(kTimn.Region, kTimn.Index);
  timnSetAt_ = NowMs();
  if (cfg_.PioIn > 0 || cfg_.PioOut > 0) {
    axis.SetItemLong(kMxio.Region, kMxio.Index, 0,
                     static_cast<uint32_t>(cfg_.PioIn) << 16 | static_cast<uint32_t>(cfg_.PioOut));
    for (int i = 0; i < 16; ++i) {
      const int sh = cfg_.PortHighByte ? 8 : 0;
      axis.SetItemLong(15, i, 0, static_cast<uint32_t>(cfg_.PortFncIn[i] & 0xFF) << sh);
      axis.SetItemLong(16, i, 0, static_cast<uint32_t>(cfg_.PortFncOut[i] & 0xFF) << sh);
    }
  }
  if (cfg_.BlockLimit >= 0) {
    axis.SetItemLong(kMrmc.Region, kMrmc.Index, 0, static_cast<uint32_t>(cfg_.BlockLimit));
    return;
  }
  // No MRMC: its entry in the item list names no item.
  for (const SSimRegion& r : axis.Regions())
    if (r.Region == kMrmc.Region && r.ItemList && kMrmc.Index < r.ItemCnt)
      axis.SetReg(r.ItemList + 2u * kMrmc.Index, 0xFFFF);
}

void CSimRecorder::Update(uint64_t now) {
  if (st_ != St::Waiting || trgKind_ != 5) return;
  // The trigger is dated to its own moment, not to the call that notices it. If the time is 10 s
  // ahead and the clock jumps 15 s, recording starts at 10 s and, at a 1 ms cycle, 5,000 records
  // exist. A time already past fires at the start of the waiting.
  const uint64_t at = trgDat_ <= timnAtWait_ ? waitStart_ : waitStart_ + uint64_t(trgDat_ - timnAtWait_) * 1000;
  if (now >= at) Fire(at);
}

// Must run while the state is still Recording, because it does nothing afterwards. A press is left
// out: its samples are worked out when read.
void CSimRecorder::Keep(CSimAxis& axis, uint64_t now) {
  if (st_ != St::Recording || cfg_.Press || channels_ <= 0) return;
  const uint32_t upTo = RecordedAt(now);
  if (keptCount_ >= upTo) return;
  const size_t size = size_t(channels_) * size_t(maxRecords_);
  // Different shapes can have the same size (4 x 30,000 and 8 x 15,000), so old values may remain
  // here; it is keptCount_, set to 0 on a new start, that keeps them from being read.
  if (kept_.size() != size) {
    kept_.assign(size, 0);
    keptMotion_.assign(size, 0);
  }
  // Record by record, so that the mechanics run up to each record's time
  // in turn and never past what they keep.
  for (; keptCount_ < upTo; ++keptCount_) {
    const uint32_t ms = simStart_ + keptCount_ * cycle_;
    for (int c = 0; c < channels_ && c < 8; ++c) {
      int32_t v = 0;
      const bool motion = axis.PlantSample(ms, items_[c], &v) || axis.TrackSample(ms, items_[c], &v);
      const size_t at = size_t(c) * size_t(maxRecords_) + keptCount_;
      kept_[at] = v;
      keptMotion_[at] = motion ? 1 : 0;
    }
  }
}

// The time trigger goes first: if it is due, Keep then finds the recording started and takes its
// records in the same call.
void CSimRecorder::CatchUp(CSimAxis& axis) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint64_t now = NowMs();
  Update(now);
  Keep(axis, now);
}

// Starts the recording at the trigger, moved back by the pre-trigger records. These cannot reach
// before the waiting began: 500 ms of waiting at a 2 ms cycle allow 250 records even if 300 are
// asked for. The division relies on cycle_ being at least 1, which the start command ensures.
void CSimRecorder::Fire(uint64_t at) {
  const uint64_t kept = (at - waitStart_) / cycle_;
  const uint32_t pre = static_cast<uint32_t>(std::min<uint64_t>({preTrg_, kept, uint64_t(maxRecords_)}));
  recStart_ = at - uint64_t(pre) * cycle_;
  // Carries the start over to the simulator clock by its age: as many milliseconds before SimNowMs
  // as recStart_ lies before NowMs.
  simStart_ = SimNowMs() - static_cast<uint32_t>(NowMs() - recStart_);
  mrct_ = pre;
  mtim_ = timnAtWait_ + static_cast<uint32_t>((at - waitStart_) / 1000);
  keptCount_ = 0;
  st_ = St::Recording;
}

uint32_t CSimRecorder::RecordedAt(uint64_t now) const {
  switch (st_) {
    case St::Idle: return frozen_;
    case St::Waiting: return 0;
    // A full buffer stops the count but not the state; St::Recording lasts until a command or a
    // change of shape ends it.
    case St::Recording: return static_cast<uint32_t>(std::min<uint64_t>((now - recStart_) / cycle_, maxRecords_));
  }
  return 0;
}

// Returns false before locking or logging for a command that belongs to someone else; true means
// handled, with success or refusal in *result.
bool CSimRecorder::Command(CSimAxis& axis, int cmd, uint16_t p1, uint16_t p2, uint8_t* result) {
  if (!(cmd >= 0x15 && cmd <= 0x18) && !(cmd >= 0x50 && cmd <= 0x54)) return false;
  std::lock_guard<std::recursive_mutex> g(m_);
  // Logged before the refusals are looked at, so a refused command appears in the log too.
  log_.push_back({cmd, p1, p2});
  *result = 0;
  for (auto it = refusals_.begin(); it != refusals_.end(); ++it) {
    // The order of the two tests matters: the counter goes down just for a matching command. With
    // nth = 2 the first use leaves 1 and goes through, and the second reaches 0 and is refused
    // without any effect on the state.
    if (it->Cmd != cmd || --it->Left > 0) continue;
    *result = it->Code;
    refusals_.erase(it);
    return true;
  }
  const uint64_t now = NowMs();
  // The recording is brought up to this moment under the old settings first; after a stop, Keep
  // would no longer take the last records.
  Update(now);
  Keep(axis, now);
  switch (cmd) {
    case 0x15:
      if (p1 >= 8) {
        *result = kNotReady;
      } else {
        items_[p1] = p2;
        keptCount_ = 0;  // what is read from now on is of the new items
      }
      break;
    case 0x16:
      if (p1 == 0) {
        // Must come before the state changes, since RecordedAt answers an idle recorder with
        // frozen_ itself. A stop while waiting leaves 0 records.
        frozen_ = RecordedAt(now);
        if (st_ != St::Idle && cfg_.StopLateMs > 0)
          lateUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(cfg_.StopLateMs);
        st_ = St::Idle;
      } else if (p1 == 1 || p1 == 2) {
        // Cycle 0: the controller's default (FMNT), at least 1 ms.
        const uint32_t def = axis.ItemLong(kFmnt.Region, kFmnt.Index) >> 16;
        cycle_ = static_cast<uint16_t>(p2 != 0 ? p2 : (def != 0 ? def : 1));
        page_ = 0;
        mrct_ = 0;
        keptCount_ = 0;
        if (p1 == 1) {
          recStart_ = now;
          simStart_ = SimNowMs();
          st_ = St::Recording;
        } else {
          waitStart_ = now;
          // The clock at the start of the waiting serves both as reference for a time trigger and
          // as base of the trigger time MTIM.
          timnAtWait_ = TimnAt(now);
          st_ = St::Waiting;
          // Takes the present level as reference, so that a port already on is no edge. It uses
          // the trigger kind and function code, which therefore have to be set before this start.
          pioLast_ = PioTrgBit(axis);
        }
      } else {
        *result = kNotReady;
      }
      break;
    case 0x17: page_ = p1; break;
    case 0x18:
      timnBase_ = static_cast<uint32_t>(p1) << 16 | p2;
      timnSetAt_ = now;
      axis.SetItemLong(kTimn.Region, kTimn.Index, 0, timnBase_);
      break;
    case 0x50:
      trgKind_ = p1;
      trgCond_ = p2;
      break;
    case 0x51: trgDatId_ = p1; break;
    case 0x52: trgDat_ = static_cast<uint32_t>(p1) << 16 | p2; break;
    case 0x53: trgMask_ = static_cast<uint32_t>(p1) << 16 | p2; break;
    case 0x54: preTrg_ = p2; break;
    default: break;
  }
  return true;
}

// Brings the registers up to date just before they are read, writing those the read touches. Port
// and register triggers are tested here whatever range is read, so they fire on a read and not in
// between.
void CSimRecorder::BeforeRead(CSimAxis& axis, uint32_t start, uint32_t count) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint64_t now = NowMs();
  Update(now);
  Keep(axis, now);
  const uint32_t end = start + count;
  // Taken before the trigger tests below: if one of them fires, this read shows it in STAT, while
  // MNRC, MTIM, MRCT and the page windows follow with the next read.
  const uint32_t recorded = RecordedAt(now);
  // Gives the item's register address; the tests below skip an item whose address is 0.
  auto item = [&](SimItem it) -> uint32_t { return axis.ItemAddr(it.Region, it.Index); };
  if (uint32_t a = item(kMnrc); a && Overlaps(a, 2, start, end)) axis.SetItemLong(kMnrc.Region, kMnrc.Index, 0, recorded);
  if (uint32_t a = item(kMtim); a && Overlaps(a, 2, start, end)) axis.SetItemLong(kMtim.Region, kMtim.Index, 0, mtim_);
  if (uint32_t a = item(kMrct); a && Overlaps(a, 2, start, end)) axis.SetItemLong(kMrct.Region, kMrct.Index, 0, mrct_);
  if (uint32_t a = item(kTimn); a && Overlaps(a, 2, start, end)) axis.SetItemLong(kTimn.Region, kTimn.Index, 0, TimnAt(now));
  if (st_ == St::Waiting && (trgKind_ == 1 || trgKind_ == 2)) {
    // An edge of the watched port: condition 1 rising, 2 falling.
    const int bit = PioTrgBit(axis);
    if (pioLast_ >= 0 && bit >= 0 && bit != pioLast_ && (bit == 1) == (trgCond_ == 1)) Fire(now);
    pioLast_ = bit;
  }
  // Unlike the port edge this is a level: a condition that already holds when the waiting starts
  // fires on the first read.
  if (st_ == St::Waiting && (trgKind_ == 3 || trgKind_ == 4) && RegTrgMet(axis)) Fire(now);
  if (uint32_t a = item(kStat); a && Overlaps(a, 2, start, end)) {
    uint32_t v = axis.ItemLong(kStat.Region, kStat.Index) & ~(kStatRecording | kStatWaiting);
    if (st_ == St::Waiting) v |= kStatWaiting;
    // Judged by the count as well as the state, so the bit drops once the buffer is full.
    if (st_ == St::Recording && RecordedAt(now) < static_cast<uint32_t>(maxRecords_)) v |= kStatRecording;
    if (st_ == St::Idle && std::chrono::steady_clock::now() < lateUntil_) v |= kStatRecording;
    axis.SetItemLong(kStat.Region, kStat.Index, 0, v);
  }
  if (channels_ <= 0 || ring_ <= 0 || !Overlaps(kRingBase, 0x1000, start, end)) return;
  const uint32_t pio = axis.ItemLong(kDipm.Region, kDipm.Index) << 16 | (axis.ItemLong(kDopm.Region, kDopm.Index) & 0xFFFF);
  // The channels share the window equally, two registers a sample: with four channels each has
  // 1,024 registers, channel 1 starts at 0xD400, and 512 records fit.
  const uint32_t span = 4096u / static_cast<uint32_t>(channels_);
  for (int c = 0; c < channels_; ++c) {
    const uint32_t base = kRingBase + span * static_cast<uint32_t>(c);
    // The second condition cuts off a configured ring that is longer than the channel's share,
    // which would otherwise write into the next channel's registers.
    for (uint32_t r = 0; r < static_cast<uint32_t>(ring_) && 2 * r < span; ++r) {
      const uint32_t a = base + 2 * r;
      if (!Overlaps(a, 2, start, end)) continue;
      // Page 3 with a ring of 512 puts record 1,541 in slot 5. Slots past the recorded count read
      // 0.
      const uint32_t rec = static_cast<uint32_t>(page_) * static_cast<uint32_t>(ring_) + r;
      axis.SetLong(a, rec < recorded ? static_cast<uint32_t>(SampleOf(axis, items_[c], c, rec, pio)) : 0);
    }
  }
}

// Replies with the number of records, then all records of the first channel, then those of the
// next, high word first. Fewer records than asked for, or none, is a normal answer near the end of
// the recording.
void CSimRecorder::BlockRead(CSimAxis& axis, uint32_t start, uint32_t count, Bytes* reply, uint8_t* exc) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint32_t ch = static_cast<uint32_t>(channels_ > 0 ? channels_ : 0);
  if (ch == 0) {
    *exc = kExcFunction;
    return;
  }
  // Four bytes a sample and 6 more must stay within 5,000: with four channels 312 records need
  // 4,998 and pass, 313 need 5,014 and are refused.
  if (count * ch * 4 + 6 > 5000) {
    *exc = kExcValue;
    return;
  }
  const uint64_t now = NowMs();
  Update(now);
  Keep(axis, now);
  const uint32_t recorded = RecordedAt(now);
  uint32_t n = start >= recorded ? 0 : std::min(count, recorded - start);
  if (blockFaultsLeft_ > 0) {
    --blockFaultsLeft_;
    // Over sends one record more than was asked for, with data to match its count; Zero claims
    // that there is none. Reads turned down above do not use up a fault.
    n = blockFault_ == BlockFault::Over ? count + 1 : 0;
  }
  const uint32_t pio = axis.ItemLong(kDipm.Region, kDipm.Index) << 16 | (axis.ItemLong(kDopm.Region, kDopm.Index) & 0xFFFF);
  Put16(reply, static_cast<uint16_t>(n));
  for (uint32_t c = 0; c < ch; ++c)
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t v =
          static_cast<uint32_t>(SampleOf(axis, c < 8 ? items_[c] : 0, static_cast<int>(c), start + i, pio));
      Put16(reply, static_cast<uint16_t>(v >> 16));
      Put16(reply, static_cast<uint16_t>(v & 0xFFFF));
    }
}

// Moves the time alone; triggers and records catch up with the next call that runs Update or Keep.
void CSimRecorder::Advance(uint64_t ms) {
  std::lock_guard<std::recursive_mutex> g(m_);
  advanced_ += ms;
}

void CSimRecorder::Advance(uint64_t ms, const std::function<void()>& also) {
  std::lock_guard<std::recursive_mutex> g(m_);
  advanced_ += ms;
  // Runs with the mutex held; as it is recursive, the callback may call this recorder again on the
  // same thread.
  if (also) also();
}

uint32_t CSimRecorder::Clock() {
  std::lock_guard<std::recursive_mutex> g(m_);
  return TimnAt(NowMs());
}

// Finds the port by its function code, the first match winning, and reads the bit with the port's
// number: a code on port 3 is bit 3. Code 0 matches no port.
int CSimRecorder::PioTrgBit(CSimAxis& axis) const {
  const bool in = trgKind_ == 1;
  const int ports = in ? cfg_.PioIn : cfg_.PioOut;
  for (int i = 0; i < ports && i < 16; ++i) {
    const uint16_t code = in ? cfg_.PortFncIn[i] : cfg_.PortFncOut[i];
    if (code == 0 || code != trgDatId_) continue;
    const uint32_t word = axis.ItemLong(in ? kDipm.Region : kDopm.Region, in ? kDipm.Index : kDopm.Index);
    return static_cast<int>((word >> i) & 1u);
  }
  return -1;
}

bool CSimRecorder::RegTrgMet(CSimAxis& axis) const {
  // Register ids of the word and double-word tables the simulator watches.
  struct Watched {
    uint16_t Id;
    SimItem It;
  };
  static const Watched kWord[] = {{0, {13, 4}}, {2, {13, 6}}, {5, {13, 2}}, {6, {13, 3}}};
  static const Watched kDword[] = {{0, {13, 0}}, {1, {13, 10}}, {2, {13, 8}}, {3, {13, 9}},
                                   {10, {13, 11}}, {11, {13, 7}}, {12, {13, 1}}};
  const bool dword = trgKind_ == 4;
  const Watched* first = dword ? kDword : kWord;
  const size_t n = dword ? std::size(kDword) : std::size(kWord);
  for (size_t i = 0; i < n; ++i) {
    if (first[i].Id != trgDatId_) continue;
    const uint32_t raw = axis.ItemLong(first[i].It.Region, first[i].It.Index);
    const uint32_t v = dword ? raw : raw & 0xFFFF;
    const uint32_t d = dword ? trgDat_ : trgDat_ & 0xFFFF;
    const uint32_t m = dword ? trgMask_ : trgMask_ & 0xFFFF;
    uint32_t x = v;
    // The mask acts on the register value, not on the data: condition 11 with mask 0x00FF turns
    // 0x1234 into 0x34, which is over 0x10.
    if (trgCond_ >= 8 && trgCond_ <= 10) x = v | m;
    if (trgCond_ >= 11 && trgCond_ <= 13) x = v & m;
    // All ones are 65,535 as a word but -1 as a double word.
    auto less = [dword](uint32_t a, uint32_t b) {
      return dword ? static_cast<int32_t>(a) < static_cast<int32_t>(b) : a < b;
    };
    switch (trgCond_) {
      // Over and under are strict; an equal value meets neither.
      case 3: case 8: case 11: return less(d, x);
      case 4: case 9: case 12: return less(x, d);
      case 5: case 10: case 13: return x == d;
      // With data 0, condition 6 is never met, while condition 7 is met by any value.
      case 6: return (v & d) != 0;
      case 7: return (v & d) == d;
      default: return false;
    }
  }
  return false;
}

// Update goes first so that a time trigger already due keeps its own time instead of being dated
// now. Without a wait in progress this does nothing.
void CSimRecorder::Trigger() {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint64_t now = NowMs();
  Update(now);
  if (st_ == St::Waiting) Fire(now);
}

void CSimRecorder::RefuseAt(int cmd, int nth, uint8_t code) {
  std::lock_guard<std::recursive_mutex> g(m_);
  // A result of 0 stands for acceptance, so code 0 is replaced by the not-ready code; nth below 1
  // means the next use.
  refusals_.push_back({cmd, std::max(nth, 1), code == 0 ? kNotReady : code});
}

void CSimRecorder::SetBlockFault(BlockFault kind, int count) {
  std::lock_guard<std::recursive_mutex> g(m_);
  // Replaces what is left of an earlier fault; the counts do not add up.
  blockFault_ = kind;
  blockFaultsLeft_ = count;
}

uint32_t CSimRecorder::Recorded() {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint64_t now = NowMs();
  Update(now);
  return RecordedAt(now);
}

bool CSimRecorder::IsRecording() {
  std::lock_guard<std::recursive_mutex> g(m_);
  Update(NowMs());
  // Stays true after the buffer is full, when the recording bit of STAT is already off.
  return st_ == St::Recording;
}

bool CSimRecorder::IsWaiting() {
  std::lock_guard<std::recursive_mutex> g(m_);
  Update(NowMs());
  return st_ == St::Waiting;
}

int CSimRecorder::Item(int ch) {
  std::lock_guard<std::recursive_mutex> g(m_);
  return ch >= 0 && ch < 8 ? items_[ch] : 0;
}

int CSimRecorder::Page() {
  std::lock_guard<std::recursive_mutex> g(m_);
  return page_;
}

std::vector<SRecCmd> CSimRecorder::Commands() {
  std::lock_guard<std::recursive_mutex> g(m_);
  // A copy made under the lock, which later commands do not change.
  return log_;
}

void CSimRecorder::ClearCommands() {
  std::lock_guard<std::recursive_mutex> g(m_);
  log_.clear();
}

// Reads a verb and key=value words in any order. Returns 0 when done, or -1 with the reason in
// *why if the caller gave one.
int ApplyRecorderCommand(CSimBus& bus, const std::string& args, std::string* why) {
  std::istringstream in(args);
  std::string verb, word;
  in >> verb;
  // The -1 defaults let a missing number be told from a given one: advance without ms and refuse
  // without cmd end in the usage message.
  long station = -1, ms = -1, cmd = -1, nth = 1, code = 1, count = 1;
  std::string kind;
  while (in >> word) {
    const size_t eq = word.find('=');
    // Words without an equals sign are passed over, as are unknown keys further down.
    if (eq == std::string::npos) continue;
    const std::string key = word.substr(0, eq), val = word.substr(eq + 1);
    // Base 0 accepts decimal and hexadecimal, so cmd=22 and cmd=0x16 are the same, but a leading 0
    // means octal: 010 is 8.
    const long n = std::strtol(val.c_str(), nullptr, 0);
    if (key == "station") station = n;
    else if (key == "ms") ms = n;
    else if (key == "cmd") cmd = n;
    else if (key == "nth") nth = n;
    else if (key == "code") code = n;
    else if (key == "count") count = n;
    else if (key == "kind") kind = val;
  }
  CSimAxis* a = bus.Axis(static_cast<int>(station));
  auto bad = [why](const char* text) {
    if (why) *why = text;
    return -1;
  };
  if (!a) return bad("recorder needs station=N of a register axis");
  CSimRecorder& r = a->Recorder();
  // The form without a callback: it moves this recorder's clock and leaves the simulator clock
  // where it is.
  if (verb == "advance" && ms >= 0) r.Advance(static_cast<uint64_t>(ms));
  else if (verb == "trigger") r.Trigger();
  else if (verb == "refuse" && cmd >= 0) r.RefuseAt(static_cast<int>(cmd), static_cast<int>(nth), static_cast<uint8_t>(code));
  else if (verb == "block" && (kind == "over" || kind == "zero"))
    r.SetBlockFault(kind == "over" ? BlockFault::Over : BlockFault::Zero, static_cast<int>(count));
  else return bad("recorder advance|trigger|refuse|block with its arguments");
  return 0;
}

}  // namespace tavi::sim
