/*
 * Answers Modbus RTU requests for a set of simulated stations and can spoil the answers on demand.
 * A frame has its CRC cut off, goes to the station that answers its address, and the reply gets a
 * new CRC before PlanReply turns it into the returned plan. An empty plan means silence. The
 * station list and the dropped addresses share one mutex, which is released before a station
 * handles a request.
 */
#include "sim/SimBus.h"

#include <algorithm>

#include "data/CntlrModel.h"
#include "link/Crc.h"

namespace tavi::sim {

namespace {

Bytes WithCrc(Bytes b) {
  const size_t n = b.size();
  b.resize(n + 2);
  AppendModbusCrc(b.data(), n);
  return b;
}

}  // namespace

// Gives the whole frame length with address and CRC, -1 while too few bytes are in to tell, and 0
// for an unknown function. A 0x10 write of two registers has p[6] = 4, so 9 + 4 = 13 bytes.
int RequestLength(const uint8_t* p, size_t n) {
  if (n < 2) return -1;
  switch (p[1]) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x08:
      return 8;
    case 0x0F: case 0x10:
      return n < 7 ? -1 : 9 + p[6];
    case 0x11:
      return 4;
    case 0x17:
      return n < 11 ? -1 : 13 + p[10];
    case 0x45: case 0x46:
      return 10;
    default:
      return 0;
  }
}

CSimAxis& CSimBus::AddAxis(const SAxisConfig& cfg) {
  std::lock_guard<std::mutex> g(m_);
  stations_.push_back(std::make_unique<CSimAxis>(cfg));
  auto& added = static_cast<CSimAxis&>(*stations_.back());
  // Two axes of a two-axis model at stations 2k + 1 and 2k + 2 are one board.
  const SCntlrModel* row = CntlrModelRow(CntlrTypeToModel(cfg.TypeCode));
  if (row && row->MultiAxis) {
    // Flipping the lowest bit of the zero-based number pairs neighbours: station 3 gives (2 ^ 1) +
    // 1 = 4, and station 4 gives 3. The link is set from both sides, so either axis may be added
    // first.
    const int partner = ((cfg.Station - 1) ^ 1) + 1;
    for (auto& s : stations_)
      if (auto* a = dynamic_cast<CSimAxis*>(s.get());
          a && a != &added && a->Answers(partner) && a->Config().TypeCode == cfg.TypeCode) {
        a->SetPairPartner(&added);
        added.SetPairPartner(a);
      }
  }
  return added;
}

CSimGateway& CSimBus::AddGateway(bool followAxes) {
  CSimGateway* gw = nullptr;
  {
    std::lock_guard<std::mutex> g(m_);
    stations_.push_back(std::make_unique<CSimGateway>());
    gw = static_cast<CSimGateway*>(stations_.back().get());
  }
  // The callback goes through Axis(), which takes the non-recursive mutex, so it is installed
  // after the lock is released. It counts axes from 0, stations from 1.
  if (followAxes)
    gw->SetAxisSource([this](int axis) -> int64_t {
      const CSimAxis* a = Axis(axis + 1);
      return a ? int64_t(a->DriveCurrent()) : -1;
    });
  return *gw;
}

CSimAxis* CSimBus::Axis(int station) {
  std::lock_guard<std::mutex> g(m_);
  for (auto& s : stations_)
    if (auto* a = dynamic_cast<CSimAxis*>(s.get()); a && a->Answers(station)) return a;
  return nullptr;
}

std::vector<CSimAxis*> CSimBus::Axes() {
  std::lock_guard<std::mutex> g(m_);
  std::vector<CSimAxis*> out;
  for (auto& s : stations_)
    if (auto* a = dynamic_cast<CSimAxis*>(s.get())) out.push_back(a);
  return out;
}

void CSimBus::AddFault(const SFault& f) { faults_.Add(f); }
void CSimBus::ClearFaults() {
  faults_.Clear();
  std::lock_guard<std::mutex> g(m_);
  dropped_.clear();
}
size_t CSimBus::PendingFaults() { return faults_.Pending(); }

SReplyPlan CSimBus::Handle(const uint8_t* frame, size_t n) {
  SReplyPlan plan;
  if (n < 4) return plan;
  requests_.fetch_add(1);
  const size_t len = n - 2;
  const int station = frame[0];
  const int fc = frame[1];
  std::vector<CSimStation*> targets;
  {
    std::lock_guard<std::mutex> g(m_);
    if (std::find(dropped_.begin(), dropped_.end(), station) != dropped_.end()) return plan;
    for (auto& s : stations_)
      if (station == 0 || s->Answers(station)) targets.push_back(s.get());
  }
  // A broadcast runs on every station, gets no reply and uses up no fault.
  if (station == 0) {
    Bytes ignored;
    for (CSimStation* s : targets) s->Handle(frame, len, &ignored);
    return plan;
  }
  if (targets.empty()) return plan;
  SFault f;
  const bool faulty = faults_.Take(station, fc, &f);
  if (faulty && f.Kind == FaultKind::Drop) {
    std::lock_guard<std::mutex> g(m_);
    // The station stays silent from here on, until ClearFaults empties the list.
    dropped_.push_back(station);
    return plan;
  }
  Bytes reply;
  // Exception and Refuse answer in the station's place, so the request is not carried out.
  if (faulty && f.Kind == FaultKind::Exception) {
    reply = {frame[0], static_cast<uint8_t>(fc | 0x80), static_cast<uint8_t>(f.Code)};
  } else if (faulty && f.Kind == FaultKind::Refuse && fc == 0x45 && len >= 4) {
    reply = {frame[0], 0x45, static_cast<uint8_t>(f.Code)};
    if (const auto* axis = dynamic_cast<const CSimAxis*>(targets.front())) axis->AddMakerReplyExtra(frame[3], &reply);
  } else if (!targets.front()->Handle(frame, len, &reply)) {
    return plan;
  }
  // These faults strike after the station has acted: with NoReply a write still takes effect.
  if (faulty) {
    switch (f.Kind) {
      case FaultKind::NoReply:
        return plan;
      case FaultKind::WrongStation:
        reply[0] = static_cast<uint8_t>(reply[0] + 1);
        break;
      case FaultKind::WrongFc:
        reply[1] = static_cast<uint8_t>(reply[1] == 0x03 ? 0x04 : 0x03);
        break;
      case FaultKind::ShortCount:
        if (reply.size() >= 5) reply.resize(reply.size() - 2);
        break;
      case FaultKind::ByteCount:
        if (reply.size() >= 3) reply[2] = static_cast<uint8_t>(f.Code);
        break;
      default:
        break;
    }
  }
  // The CRC is computed over the altered reply, so only BadCrc fails the checksum.
  Bytes wire = WithCrc(reply);
  if (faulty && f.Kind == FaultKind::BadCrc) wire.back() ^= 0x5A;
  replies_.fetch_add(1);
  return PlanReply(std::move(wire), frame, n, faulty ? &f : nullptr);
}

}  // namespace tavi::sim
