/*
 * Answers Modbus requests from an in-memory array of 16-bit registers, for a controller axis and
 * for a gateway. A request enters the common handler, which holds the station's lock throughout,
 * checks its shape, calls hooks around register reads and writes, and leaves coils and unlisted
 * functions to each station type. An axis lays out its registers once, at construction: first the
 * region map, then the directory describing it, then the contents. Item access goes through that
 * same map, so the map must stand before any item is set. Coils and maker commands change the
 * axis's state, which is then written back into the status registers.
 */
#include "sim/SimStation.h"

#include <algorithm>

#include "data/CntlrModel.h"
#include "data/RegMap.h"
#include "platform/Clock.h"

namespace tavi::sim {

namespace {

// High byte first, as Modbus sends its words: 12 34 gives 0x1234. The caller must have checked
// that two bytes are there.
inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline void Put16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v & 0xFF));
}

constexpr int kQntPntRawItemSim = 8;  // items of a position record
constexpr int kRegionPrssPrg = 19;     // the press programs
constexpr uint16_t kAlmItemList = 0x0E40;     // item list of the alarm history
constexpr uint16_t kMainteItemList = 0x0E80;  // item list of the maintenance region, when it has gaps
constexpr uint16_t kAxisInfoItemList = 0x0EC0;
constexpr uint16_t kDrvInfoItemList = 0x7000;  // item list of the driver-control region, when it has gaps  // item list of the axis information, when it has gaps

// Item indexes used by the simulated controller.
enum : int {
  // These are places in a region's item table, not register offsets. ItemAddr turns them into
  // addresses, since items can be one or two registers long and a region can leave some out.
  kDss1 = 0, kDsse1 = 2,                          // region 1
  kCtcl = 0, kMaxp = 1, kTimn = 52, kMnmx = 54, kMnrc = 59, kPme0 = 84,  // region 2
  kDrg1 = 0, kDrge = 2,                           // region 10
  kPnow = 0, kAlmc = 1, kDss1St = 4, kDsseSt = 6, // region 13
  kAxno = 2,                                      // region 14
};

// Region 2 items that say which positions are in use: PDE0, PDE1, then
// PDE2..PD23.
constexpr int kPdeFirst = 2, kPdeSecond = 3, kPdeMoreFirst = 26, kPdeMoreLast = 47;

// Every record of the position region and the used-position words empty.
void ClearPositionTable(CSimAxis& ax, int positions) {
  // Items that the configured format does not hold resolve to address 0 and are skipped by
  // SetItemLong, so the same loop serves formats with fewer than eight items.
  for (int rec = 0; rec < positions; ++rec)
    for (int item = 0; item < kQntPntRawItemSim; ++item) ax.SetItemLong(12, item, rec, 0);
  // The words lie in two separate runs: 2 and 3, then 26 to 47. Together they are 2 + 22 = 24
  // words of 32 bits, room for one bit for each of the 768 positions an axis can have.
  for (int item : {kPdeFirst, kPdeSecond}) ax.SetItemLong(2, item, 0, 0);
  for (int item = kPdeMoreFirst; item <= kPdeMoreLast; ++item) ax.SetItemLong(2, item, 0, 0);
}

// Every register of the press-program region cleared.
void ClearPressPrograms(CSimAxis& ax) {
  // Only a servo press has this region in its map; for other axes the loop finds nothing. The 64
  // items by 64 records are taken as one register each: 4096 registers, 0x1000 to 0x1FFF. The sums
  // are made in 32 bits so that the end address cannot wrap.
  for (const SSimRegion& r : ax.Regions())
    if (r.Region == kRegionPrssPrg)
      for (uint32_t a = r.Start; a < uint32_t(r.Start) + uint32_t(r.ItemCnt) * r.RecCnt && a < 65536; ++a)
        ax.SetReg(a, 0);
}

}  // namespace

// ---- Common requests --------------------------------------------------------------------------

uint16_t CSimStation::Reg(uint32_t addr) const {
  // The mutex is recursive because these accessors are also called while Handle already holds it.
  // An address past the array reads as 0.
  std::lock_guard<std::recursive_mutex> g(m_);
  return addr < regs_.size() ? regs_[addr] : 0;
}

void CSimStation::SetReg(uint32_t addr, uint16_t v) {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (addr < regs_.size()) regs_[addr] = v;
}

// The high word goes to the lower address: 0x00012345 puts 0x0001 at addr and 0x2345 at addr + 1.
// Each half takes the lock for itself, so a caller that needs both halves to change together holds
// m_ around the call.
void CSimStation::SetLong(uint32_t addr, uint32_t v) {
  SetReg(addr, static_cast<uint16_t>(v >> 16));
  SetReg(addr + 1, static_cast<uint16_t>(v & 0xFFFF));
}

uint32_t CSimStation::Long(uint32_t addr) const { return (static_cast<uint32_t>(Reg(addr)) << 16) | Reg(addr + 1); }

// Keeps the log bounded. At 4096 entries the older 2048 go in one step, so that the cost of moving
// the rest is not paid on each append; the newest entries stay, in order.
void CSimStation::Log(std::vector<std::pair<uint16_t, uint16_t>>* log, uint16_t a, uint16_t b) {
  constexpr size_t kKeep = 4096;
  if (log->size() >= kKeep) log->erase(log->begin(), log->begin() + kKeep / 2);
  log->emplace_back(a, b);
}

std::vector<std::pair<uint16_t, bool>> CSimStation::CoilWrites() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  std::vector<std::pair<uint16_t, bool>> out;
  for (const auto& [c, on] : coilLog_) out.emplace_back(c, on != 0);
  return out;
}

std::vector<std::pair<uint16_t, uint16_t>> CSimStation::RegReads() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return readLog_;
}

void CSimStation::ClearLogs() {
  std::lock_guard<std::recursive_mutex> g(m_);
  coilLog_.clear();
  readLog_.clear();
}

// The answer for functions a station does not know. True means that a reply goes out, here the
// exception in *exc; false would mean silence.
bool CSimStation::HandleOther(const uint8_t*, size_t, bool, Bytes*, uint8_t* exc) {
  *exc = kExcFunction;
  return true;
}

// Handle looks only at *exc after this call, not at the return value, so an override must set *exc
// to refuse a coil.
bool CSimStation::HandleCoil(uint16_t, bool, uint8_t* exc) {
  *exc = kExcAddress;
  return true;
}

// Takes a frame from its station number up to, but without, the check bytes: a read is 6 bytes
// long. Returns true when *reply is to be sent. On false nothing may be sent, and *reply may hold
// a partial answer that means nothing.
bool CSimStation::Handle(const uint8_t* req, size_t n, Bytes* reply) {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (n < 2) return false;
  // Station 0 addresses every station. The request is carried out like any other, and the reply is
  // only suppressed after the switch.
  const bool broadcast = req[0] == 0;
  const uint8_t fc = req[1];
  reply->assign(req, req + 2);
  uint8_t exc = 0;
  // Asked before anything is changed or logged, so a request the station does not accept leaves no
  // trace in it.
  if (!Accepts(req, n)) return false;
  BeforeRequest();
  auto rangeOk = [](uint32_t count, uint32_t max) { return count >= 1 && count <= max; };
  switch (fc) {
    case 0x03: {
      // A frame of the wrong length gets silence; an exception is kept for well-formed requests
      // with values that cannot be served.
      if (n != 6) return false;
      const uint32_t start = Be16(req + 2), count = Be16(req + 4);
      // 125 registers are 250 bytes, which still fits the one-byte length in the reply. The count
      // is judged before the address, so a count of 0 gives the value exception wherever it
      // starts. Both numbers are 32 bits wide: start 65535 with count 2 makes 65537 and is refused
      // instead of wrapping to 1.
      if (!rangeOk(count, 125)) {
        exc = kExcValue;
      } else if (start + count > 65536) {
        exc = kExcAddress;
      } else {
        Log(&readLog_, static_cast<uint16_t>(start), static_cast<uint16_t>(count));
        // Must come before the registers are copied, so that whatever the hook puts into them is
        // part of this reply.
        BeforeRead(start, count);
        reply->push_back(static_cast<uint8_t>(2 * count));
        for (uint32_t i = 0; i < count; ++i) Put16(reply, regs_[start + i]);
      }
      break;
    }
    case 0x05: {
      if (n != 6) return false;
      const uint16_t v = Be16(req + 4);
      if (v != 0xFF00 && v != 0x0000) {
        exc = kExcValue;
      } else {
        // Logged before the station judges the coil, so CoilWrites also shows writes that were
        // then refused. A value other than 0xFF00 or 0 is not logged.
        Log(&coilLog_, Be16(req + 2), v == 0xFF00);
        HandleCoil(Be16(req + 2), v == 0xFF00, &exc);
        if (!exc) reply->assign(req, req + 6);
      }
      break;
    }
    case 0x06: {
      if (n != 6) return false;
      // No range check is needed: a 16-bit address cannot pass 65535. The array must hold all
      // 65536 registers, as the cases here index it directly.
      regs_[Be16(req + 2)] = Be16(req + 4);
      AfterWrite(Be16(req + 2), 1);
      reply->assign(req, req + 6);
      break;
    }
    case 0x10: {
      // The byte count stands at index 6, so it may be read only once seven bytes are known to be
      // there.
      if (n < 7) return false;
      const uint32_t start = Be16(req + 2), count = Be16(req + 4);
      // The count, the byte count and the frame length must agree: two registers need a byte count
      // of 4 and a frame of 7 + 4 = 11 bytes.
      if (!rangeOk(count, 123) || req[6] != 2 * count || n != 7 + 2 * count) {
        exc = kExcValue;
      } else if (start + count > 65536) {
        exc = kExcAddress;
      } else {
        // KeepsWrite is asked for each register. One it turns down keeps its old value, while the
        // reply still confirms the whole range.
        for (uint32_t i = 0; i < count; ++i)
          if (KeepsWrite(start + i)) regs_[start + i] = Be16(req + 7 + 2 * i);
        // Called once, after all registers are stored, so that it sees two-register values whole
        // and not half old, half new.
        AfterWrite(start, count);
        reply->assign(req, req + 6);
      }
      break;
    }
    case 0x17: {
      if (n < 11) return false;
      const uint32_t rs = Be16(req + 2), rc = Be16(req + 4), ws = Be16(req + 6), wc = Be16(req + 8);
      // Reading allows 125 registers but writing only 121, since this frame carries a longer
      // header. One register written needs a byte count of 2 and a frame of 13 bytes.
      if (!rangeOk(rc, 125) || !rangeOk(wc, 121) || req[10] != 2 * wc || n != 11 + 2 * wc) {
        exc = kExcValue;
      } else if (rs + rc > 65536 || ws + wc > 65536) {
        exc = kExcAddress;
      } else {
        // The write comes first, then the read.
        for (uint32_t i = 0; i < wc; ++i) regs_[ws + i] = Be16(req + 11 + 2 * i);
        // The write takes effect before the read is prepared, so a request that reads back what it
        // writes gets the new values.
        AfterWrite(ws, wc);
        BeforeRead(rs, rc);
        reply->push_back(static_cast<uint8_t>(2 * rc));
        for (uint32_t i = 0; i < rc; ++i) Put16(reply, regs_[rs + i]);
      }
      break;
    }
    default:
      if (!HandleOther(req, n, broadcast, reply, &exc)) return false;
      break;
  }
  // Comes after the switch so that a broadcast has had its effect, and before the exception, since
  // even a refused broadcast gets no answer.
  if (broadcast) return false;
  if (exc) {
    // Replaces whatever the case had gathered. The top bit of the function code marks the
    // exception: a refused 0x03 comes back as 0x83, followed by the code.
    reply->assign({req[0], static_cast<uint8_t>(fc | 0x80), exc});
  }
  return true;
}

// ---- Controller axis ----------------------------------------------------------------------------

CSimAxis::CSimAxis(const SAxisConfig& cfg) : cfg_(cfg), recorder_(cfg.Recorder, cfg.Channels), station_(cfg.Station) {
  // The count is brought into 1 to 768 before BuildMap runs, because BuildMap sizes the position
  // region from it and reports it as an item.
  if (cfg_.Positions < 1) cfg_.Positions = 1;
  if (cfg_.Positions > 768) cfg_.Positions = 768;
  BuildMap();
  plant_.SetProfileScale(PosScale());
  SetPlant(cfg_.Plant);
}

bool CSimAxis::Answers(int station) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return station == station_;
}

int CSimAxis::Station() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return station_;
}

bool CSimAxis::ServoOn() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return servo_;
}

int32_t CSimAxis::Position() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  // Motion is worked out when somebody asks, not by a running thread, so even this const reader
  // has to bring the axis up to the present first.
  const_cast<CSimAxis*>(this)->UpdateMotion();  // the live position
  return pos_;
}

int CSimAxis::Group() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return group_;
}

int CSimAxis::BaudCode() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return baudCode_;
}

// Builds the axis's registers in an order that matters: the map with its configured changes, the
// item lists, the directory, then the contents. SetItemLong finds its addresses through the map
// and the lists, and drops a value silently when they do not know the item.
void CSimAxis::BuildMap() {
  const uint16_t recs = static_cast<uint16_t>(IsQvModel() ? std::max(cfg_.Positions, kQvRecords) : cfg_.Positions);
  const uint16_t alm = static_cast<uint16_t>(cfg_.AlarmRecords);
  // The controller's own layout: region, ID, format, items, records, start,
  // item list, first coil, item length.
  map_ = {
      {0, 0x0001, 0x0100, 6, 1, 0x0100, 0, 0, 0},
      {1, 0x0002, 0x0000, 14, 1, 0x0110, 0, 0, 0},
      {2, 0x0003, 0x0000, 85, 1, 0x0200, static_cast<uint16_t>(cfg_.ItemList ? 0x0D00 : 0), 0,
       static_cast<uint16_t>(cfg_.ItemList ? 2 : 0)},
      {3, 0x0004, 0x0000, 58, 1, 0x0300, 0, 0, 0},
      {4, 0x0005, 0x0000, 3, alm, 0x0400, 0, 0, 0},
      {5, 0x0006, InfoFormatOf(5), 36, 1, 0x0500, 0, 0, 0},
      {6, 0x0007, InfoFormatOf(6), 35, 1, 0x0580, 0, 0, 0},
      {7, 0x0008, InfoFormatOf(7), 89, 1, 0x0600, 0, 0, 0},
      {8, 0x0009, InfoFormatOf(8), 138, 1, 0x0700, 0, 0, 0},
      {9, 0x000C, InfoFormatOf(9), 2, 2, 0x0900, 0, 0, 0},
      {10, 0x000D, 0x0000, 11, 1, 0x0A00, 0, 0xA000, 0},
      {11, 0x000F, 0x0100, 16, 1, 0x0A20, 0, 0, 0},
      // A servo press keeps its programs at 0x1000 (as its backups hold
      // them) and its positions after them.
      {12, 0x0010, cfg_.Region12Format, 8, recs, static_cast<uint16_t>(cfg_.ServoPress ? 0x3000 : 0x1000), 0, 0, 0},
      {13, 0x0101, 0x0000, 26, 1, 0x0B00, 0, 0, 0},
      {14, 0x0100, 0x0000, 16, 1, 0x0B40, 0, 0, 0},
      {15, 0x0013, 0x0000, 16, 1, 0x0B80, 0, 0, 0},
      {16, 0x0014, 0x0000, 16, 1, 0x0BA0, 0, 0, 0},
      {17, 0x0200, 0x0000, 43, 1, 0x0C00, 0, 0, 0},
  };
  if (cfg_.ServoPress) map_.push_back({19, 0x0016, 0x0000, 64, 64, 0x1000, 0, 0, 0});
  for (SSimRegion& r : map_)
    for (const auto& [region, coil] : cfg_.FirstCoils)
      if (r.Region == region) r.FirstCoil = coil;
  // An information region reports the items of the layout its format names.
  for (SSimRegion& r : map_)
    if (r.Region >= 5 && r.Region <= 9)
      if (const int v = MatchAreaVariant(r.Region, r.Format); v >= 0) r.ItemCnt = RegMapAreaTbl[r.Region][v].ItemCnt;

  // Header: registers per directory entry, entries, frame limits.
  regs_[0] = 0x0001;
  // Must match the eight words written for each region below. Entry k starts at register 8 + 8k,
  // so 19 regions end at register 159; 31 entries would fit before the first region at 0x0100.
  regs_[1] = 8;
  regs_[2] = static_cast<uint16_t>(map_.size());
  regs_[3] = cfg_.WriteLimit;
  regs_[4] = cfg_.ReadLimit;
  // The lists are made before the directory is written. BuildItemList gets the region's row by
  // pointer, so what it changes there still reaches the directory entry.
  for (SSimRegion& r : map_) {
    if (r.Region == 2 && r.ItemList) {
      // Works on a copy, so that the item added for a press without reported modes does not end up
      // in the configuration.
      std::vector<int> missing = cfg_.Region2Missing;
      if (cfg_.ServoPress && !cfg_.PressModesReported) missing.push_back(kPme0);
      BuildItemList(&r, missing, cfg_.Region2GapAfter, r.ItemList);
    }
    if (r.Region == 12 && cfg_.Region12ItemList) BuildItemList(&r, cfg_.Region12Missing, -1, 0x0E00);
    // The alarm history has an item list in every configuration. Any configured length other than
    // 1 counts as 2, the same test AlarmRecord uses when it reads.
    if (r.Region == 4) BuildItemList(&r, {}, -1, kAlmItemList, static_cast<uint16_t>(cfg_.AlarmItemLen == 1 ? 1 : 2));
    if (r.Region == 17 && !cfg_.MainteMissing.empty()) BuildItemList(&r, cfg_.MainteMissing, -1, kMainteItemList);
    if (r.Region == 6 && !cfg_.Region6Missing.empty()) BuildItemList(&r, cfg_.Region6Missing, -1, kAxisInfoItemList);
    if (r.Region == 8 && !cfg_.Region8Missing.empty()) BuildItemList(&r, cfg_.Region8Missing, -1, kDrvInfoItemList);
  }
  for (size_t k = 0; k < map_.size(); ++k) {
    const SSimRegion& r = map_[k];
    const uint16_t w[8] = {r.Id, r.Format, r.ItemCnt, r.RecCnt, r.Start, r.ItemList, r.FirstCoil, r.ItemLen};
    for (int j = 0; j < 8; ++j) regs_[8 + 8 * k + j] = w[j];
  }

  // Contents.
  SetItemLong(2, kCtcl, 0, ControllerId());
  SetItemLong(2, kMaxp, 0, static_cast<uint32_t>(cfg_.Positions));
  SetItemLong(2, kMnmx, 0, static_cast<uint32_t>(cfg_.Channels));
  SetItemLong(2, kMnrc, 0, 1000);
  // Comes before the settings below, which overwrite single items or add bits to them; run later,
  // it could undo them.
  FillParameters();
  InitSMotion();
  if (cfg_.ServoPress) InitPress();
  if (cfg_.AlarmClock) SetItemLong(0, 5, 0, ItemLong(0, 5) | (1u << 2));  // SUP2: history times are a clock
  if (cfg_.Iopn >= 0) SetItemLong(7, 1, 0, static_cast<uint32_t>(cfg_.Iopn));
  if (cfg_.CtlfBits != 0) SetItemLong(7, 13, 0, ItemLong(7, 13) | cfg_.CtlfBits);
  SetItemLong(7, 51, 0, cfg_.Pass);
  InitAnalog();
  // The axis number counts from 0 and the station from 1: station 1 reports axis 0.
  SetItemLong(14, kAxno, 0, static_cast<uint32_t>(station_ - 1));
  InitMotion();
  // Controller type text as a controller reports it: the model's name, four
  // characters an item, most significant first.
  const SCntlrModel* row = CntlrModelRow(CntlrTypeToModel(cfg_.TypeCode));
  if (row && row->Name) {
    std::string name;
    // The name is cut or padded with spaces to exactly eight characters, because the loop below
    // reads all eight. Characters beyond ASCII become '?'. The text "ABCD" packs into 0x41424344.
    for (const char16_t* c = row->Name; *c && name.size() < 8; ++c) name += *c < 0x80 ? static_cast<char>(*c) : '?';
    name.resize(8, ' ');
    for (int k = 0; k < 2; ++k) {
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(name[static_cast<size_t>(k * 4 + i)]);
      SetItemLong(14, 8 + k, 0, v);  // CTS1, CTS2
    }
  }
  InitLiveStatus();
  if (IsQvModel()) InitQv();
  InitMainte();
  {
    // The station's lock before the recorder's, as a request takes them.
    std::lock_guard<std::recursive_mutex> g(m_);
    recorder_.Install(*this);
  }
  InitTune();
  // STAT bit 18: the PIO port codes stand in the high bytes.
  if (cfg_.Recorder.PortHighByte) SetLiveBits(LiveItem::Stat, 1u << 18, 0);
  // Comes last, because the status words are derived from the state and contents set up above.
  RefreshStatus();
}

// Returns 0 for an item or record the axis does not have. That cannot be mistaken for a real item,
// since register 0 belongs to the header.
uint16_t CSimAxis::ItemAddr(int region, int item, int rec) const {
  for (const SSimRegion& r : map_) {
    if (r.Region != region) continue;
    const int v = MatchAreaVariant(region, r.Format);
    if (v < 0) return 0;
    const SRegMapArea& def = RegMapAreaTbl[region][v];
    if (item < 0 || item >= def.ItemCnt || rec < 0 || rec >= r.RecCnt) return 0;
    uint32_t off = 0, stride = def.RecLen;
    if (r.ItemList) {
      // Items in list order, each as long as the list says.
      const std::vector<int>& list = listItems_[r.Region];
      const auto at = std::find(list.begin(), list.end(), item);
      if (at == list.end()) return 0;
      // The place in the list counts, not the item's index. With two-register items and only item
      // 5 left out, item 7 stands seventh, at offset 6 * 2 = 12. The record length likewise comes
      // from the list and not from the standard layout.
      off = static_cast<uint32_t>(at - list.begin()) * r.ItemLen;
      stride = static_cast<uint32_t>(r.ItemLen) * r.ItemCnt;
    } else {
      // Without a list the items lie one after the other, so the offset is the sum of the lengths
      // before it: after lengths 2, 2 and 1 the fourth item starts at 5.
      for (int i = 0; i < item; ++i) off += RegMapItemTbl[def.FirstItem + i].Len;
      // Items that do not fit in the record are not implemented.
      if (off + RegMapItemTbl[def.FirstItem + item].Len > stride) return 0;
    }
    const uint32_t a = r.Start + off + stride * static_cast<uint32_t>(rec);
    return a < 65536 ? static_cast<uint16_t>(a) : 0;
  }
  return 0;
}

// Reads an item at its own width: one register is widened with zeros, two are joined. An item the
// axis lacks reads as 0, which looks the same as a stored 0. The layout lookup in the loop needs
// no check, as a nonzero address means that ItemAddr found the layout.
uint32_t CSimAxis::ItemLong(int region, int item, int rec) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint16_t a = ItemAddr(region, item, rec);
  if (!a) return 0;
  for (const SSimRegion& r : map_)
    if (r.Region == region && r.ItemList && r.ItemLen == 1) {
      return Reg(a);
    } else if (r.Region == region && !r.ItemList) {
      const int v = MatchAreaVariant(region, r.Format);
      if (RegMapItemTbl[RegMapAreaTbl[region][v].FirstItem + item].Len == 1) return Reg(a);
    }
  return Long(a);
}

// A missing item is skipped without a word, so callers need not know the configured layout. A
// one-register item keeps only the low 16 bits, and its neighbour is left alone.
void CSimAxis::SetItemLong(int region, int item, int rec, uint32_t v) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const uint16_t a = ItemAddr(region, item, rec);
  if (!a) return;
  for (const SSimRegion& r : map_)
    if (r.Region == region && r.ItemList && r.ItemLen == 1) {
      SetReg(a, static_cast<uint16_t>(v & 0xFFFF));
      return;
    } else if (r.Region == region && !r.ItemList) {
      const int var = MatchAreaVariant(region, r.Format);
      if (RegMapItemTbl[RegMapAreaTbl[region][var].FirstItem + item].Len == 1) {
        SetReg(a, static_cast<uint16_t>(v & 0xFFFF));
        return;
      }
    }
  SetLong(a, v);
}

void CSimAxis::RefreshStatus() {
  // Must come first: the position and the motion bits written below are those of this moment.
  UpdateMotion();
  uint16_t dss1 = 0, dsse = 0;
  if (servo_) dss1 |= 1u << 12;
  if (manuSafetySpd_) dss1 |= 1u << 14;
  // PIO start inhibited: the PC operates the axis (once the mode took effect).
  if (manuPioInhibit_ && !ManuPending()) dsse |= 1u << 8;
  dsse |= (1u << 6) | (1u << 13);  // positions may be written; MANU mode
  // Parameters may be written unless a store is under way.
  const bool busy = StoreBusy();
  if (!busy) dsse |= 1u << 7;
  // The same busy state also shows as bit 7 of this register, the other way round from bit 7 of
  // dsse: set while a store runs. The other bits stay as they are, so 0x0100 becomes 0x0180.
  if (const uint16_t drge = ItemAddr(10, kDrge)) {
    const uint16_t v = Reg(drge);
    SetReg(drge, static_cast<uint16_t>(busy ? (v | 0x80) : (v & ~0x80)));
  }
  MotionStatus(&dss1, &dsse);
  LoadCellStatus(&dss1);
  // Both words are complete only now, after motion and load cell had their turn. They go to
  // regions 1 and 13 alike, so that the two places agree.
  SetItemLong(1, kDss1, 0, dss1);
  SetItemLong(1, kDsse1, 0, dsse);
  SetItemLong(13, kDss1St, 0, dss1);
  SetItemLong(13, kDsseSt, 0, dsse);
  SetItemLong(13, kPnow, 0, static_cast<uint32_t>(pos_));
  SetItemLong(13, kAlmc, 0, static_cast<uint32_t>(alarm_));
  SetItemLong(3, 0, 0, static_cast<uint32_t>(pos_));  // PNOW of the monitor region
  RefreshLive();
}

CSimAxis::SAlmRec CSimAxis::AlarmRecord(int rec) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  auto item = [&](int i) -> uint32_t {
    const uint16_t a = ItemAddr(4, i, rec);
    if (!a) return 0;
    return cfg_.AlarmItemLen == 1 ? Reg(a) : Long(a);
  };
  return {item(0), item(1), item(2)};
}

void CSimAxis::SetAlarmRecord(int rec, const SAlmRec& r) {
  std::lock_guard<std::recursive_mutex> g(m_);
  SetItemLong(4, 0, rec, r.Ala);
  SetItemLong(4, 1, rec, r.Alc);
  SetItemLong(4, 2, rec, r.Alt);
}

void CSimAxis::SetAlarm(int code, uint32_t detail) {
  std::lock_guard<std::recursive_mutex> g(m_);
  UpdateMotion();
  // Only a new alarm enters the history. Setting the code already present adds no record, and code
  // 0 clears the alarm but leaves the history.
  if (code != 0 && code != alarm_) {
    // Moves from the oldest record down: with three records, 1 goes to 2, then 0 to 1. The other
    // way round, record 0 would be copied over all of them. Record 0 is then free for the newest.
    for (int rec = cfg_.AlarmRecords - 1; rec > 0; --rec) SetAlarmRecord(rec, AlarmRecord(rec - 1));
    const uint32_t t = cfg_.AlarmClock ? recorder_.TimnNow() : static_cast<uint32_t>(SimNowMs());
    SetAlarmRecord(0, {(detail << 16) | 0xFFFFu, static_cast<uint32_t>(code), t});
  }
  alarm_ = code;
  if (code != 0) {
    prof_.Stop(dec_, SimNowMs());  // an alarm stops the motion
    live_ = true;
  }
  RefreshStatus();
}

int CSimAxis::Alarm() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return alarm_;
}

bool CSimAxis::Accepts(const uint8_t* req, size_t n) const {
  // Told to listen only, the controller answers nothing but the order to
  // restart communications; while it restarts it answers nothing at all.
  if (Silent()) return false;
  // The length is tested before the subfunction is read, so a short frame is not read past its
  // end.
  return !listenOnly_ || (req[1] == 0x08 && n == 6 && Be16(req + 2) == 0x0001);
}

bool CSimAxis::ManuPending() {
  // The signed difference keeps working when the millisecond counter wraps: due at 5, and now
  // 0xFFFFFFFE, gives -7, still pending. The flag is dropped at the first question after the time
  // has come.
  if (manuPending_ && static_cast<int32_t>(SimNowMs() - manuAtMs_) >= 0) manuPending_ = false;
  return manuPending_;
}

bool CSimAxis::IsSmallModel() const {
  const SCntlrModel* row = CntlrModelRow(CntlrTypeToModel(cfg_.TypeCode));
  return row && row->Family == kFamilySmall;
}

bool CSimAxis::HandleCoil(uint16_t coil, bool on, uint8_t* exc) {
  for (const SSimRegion& r : map_) {
    if (!r.FirstCoil || coil < r.FirstCoil || coil >= r.FirstCoil + r.ItemCnt * 16) continue;
    // Sixteen coils make one register. With the first coil at 0xA000, coil 0xA028 is 40 further
    // on: item 2, bit 8, which is the order to store the parameters.
    const uint32_t reg = r.Start + (coil - r.FirstCoil) / 16u, bit = (coil - r.FirstCoil) % 16u;
    const uint32_t item = (coil - r.FirstCoil) / 16u;
    uint16_t v = Reg(reg);
    v = on ? static_cast<uint16_t>(v | (1u << bit)) : static_cast<uint16_t>(v & ~(1u << bit));
    SetReg(reg, v);
    if (r.Region == 10 && item == kDrge && bit == 6 && IsSmallModel()) {
      // A small controller takes the speed change and reports it in bit 9.
      chngSpd_ = on;
      SetReg(reg, static_cast<uint16_t>(on ? ((v & ~(1u << 6)) | (1u << 9)) : (v & ~((1u << 6) | (1u << 9)))));
      return true;
    }
    // Only switching on gives a command; switching off has just cleared the bit in the register
    // above.
    if (r.Region == 10 && item == kDrge && on) {
      if (bit == 8) {  // store the parameters
        ++stores_;
        // Taken before RefreshStatus below, so that the very next status read already shows the
        // store under way.
        storeStartMs_ = TimeGetMs();
      }
      MotionCoil(static_cast<int>(bit));
      // The command bits act once and fall back.
      if (bit == 12 || bit == 14 || bit == 8 || bit == 9) SetReg(reg, static_cast<uint16_t>(v & ~(1u << bit)));
      // Bit 9 is both a command and, on a small controller, the report of the changed speed. The
      // line above cleared it, so it is set again while that speed is in force.
      if (bit == 9 && chngSpd_) SetReg(reg, static_cast<uint16_t>(Reg(reg) | (1u << 9)));
      RefreshStatus();
    }
    return true;
  }
  *exc = kExcAddress;
  return true;
}

// Returns false only for a command the axis does not know, which the caller answers with an
// exception. A known but refused command returns true with a nonzero *result.
bool CSimAxis::MakerCommand(int cmd, uint16_t p1, uint16_t p2, bool broadcast, uint8_t* result, Bytes* extra) {
  constexpr uint8_t kNotReady = 0x01;
  *result = 0;
  // These handlers are asked first, in this order, and the first to take the command ends the
  // search. What they take is neither counted in commandUses_ nor subject to the configured
  // refusals.
  if (MotionCommand(cmd, p1, p2, result) || recorder_.Command(*this, cmd, p1, p2, result) ||
      (cfg_.ServoPress && PressRunCommand(cmd, p1, result))) {
    RefreshStatus();
    return true;
  }
  // Counts from 1 and includes refused uses: an entry {0x04, 2} refuses the second 0x04 and lets
  // the third through.
  const int use = ++commandUses_[cmd];
  for (const auto& [refused, nth] : cfg_.RefuseCommandUse)
    if (refused == cmd && nth == use) {
      *result = kNotReady;
      RefreshStatus();
      return true;
    }
  switch (cmd) {
    case 0x03:
      // Values 0 to 15 stand for stations 1 to 16. The change is only noted here; HandleOther
      // applies it once the reply is made.
      if (p1 > 15) *result = kNotReady;
      else pendingStation_ = p1 + 1;
      break;
    case 0x04: baudCode_ = p1; break;
    case 0x08:
      if (cfg_.RefuseGroup)
        *result = kNotReady;
      else
        group_ = p1;
      break;
    case 0x0F:
      for (int rec = 0; rec < cfg_.AlarmRecords; ++rec)
        for (int i = 0; i < 3; ++i) SetItemLong(4, i, rec, 0);
      break;
    case 0x61:
      if (!servo_) *result = kNotReady;
      break;
    case 0xA0:
      servo_ = false;
      // The partner only switches itself off and does not call back, so the two axes do not go
      // round in circles.
      if (partner_) partner_->SetPairServoOff();
      break;
    case 0xB0: {  // readiness word of the board
      // A single-axis controller has no board state: always idle.
      uint8_t word = 0;
      // With both servos on the word is 0x06, and 0x26 while the board counts as busy.
      if (partner_) word = static_cast<uint8_t>((servo_ ? 0x02 : 0) | (partner_->ServoOn() ? 0x04 : 0));
      // Busy lasts for a number of queries, not for a time: set to 2, the next two answers carry
      // the bit and the third does not.
      if (pairBusy_ > 0) {
        word |= 0x20;
        --pairBusy_;
      }
      ++pairQueries_;
      extra->push_back(word);
      break;
    }
    case 0x0C:
      manuModeByPc_ = true;
      manuModeLost_ = false;
      manuPioInhibit_ = p1 != 0;
      manuSafetySpd_ = p2 != 0;
      // The new mode takes effect only after the configured delay; with 0 or less it holds at
      // once. Until then RefreshStatus does not report the PIO start as inhibited.
      manuAtMs_ = SimNowMs() + static_cast<uint32_t>(std::max(cfg_.TeachDoneMs, 0));
      manuPending_ = cfg_.TeachDoneMs > 0;
      live_ = true;
      break;
    case 0x11: TestDo(p1, p2); break;
    case 0xF3:  // user data initialisation; p1 0: the position table
      if (cfg_.RefuseUserDatInit) {
        *result = kNotReady;
        break;
      }
      ++userDatInits_;
      // A press clears its programs, where other axes clear the position table. Any other p1 is
      // accepted and counted but clears nothing.
      if (p1 == 0 && cfg_.ServoPress) {
        ClearPressPrograms(*this);
      } else if (p1 == 0) {
        ClearPositionTable(*this, cfg_.Positions);
      }
      break;
    case 0xF8:
      shipSaveSteps_.push_back(p1);
      break;
    case 0x12: case 0x19: LoadCellCommand(cmd, p1, p2, result); break;
    case 0x10:
    case 0x60:
      break;
    case 0x63:  // delete press program p1
      if (!cfg_.ServoPress || !DeletePressProgram(p1)) *result = kNotReady;
      break;
    case 0x1D: MainteCommand(cmd, p1, p2, result); break;
    default:
      if (cmd >= 0x20 && cmd <= 0x4A) {
        MainteCommand(cmd, p1, p2, result);
        break;
      }
      return false;
  }
  (void)broadcast;
  RefreshStatus();
  return true;
}

void CSimAxis::AddMakerReplyExtra(uint8_t cmd, Bytes* reply) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (cfg_.MakerReplyExtra >= 1) reply->push_back(cmd);
  if (cfg_.MakerReplyExtra >= 2) reply->push_back(0);
}

void CSimAxis::SetMakerReplyExtra(int extra) {
  std::lock_guard<std::recursive_mutex> g(m_);
  cfg_.MakerReplyExtra = extra;
}

bool CSimAxis::HandleOther(const uint8_t* req, size_t n, bool broadcast, Bytes* reply, uint8_t* exc) {
  switch (req[1]) {
    case 0x08: {
      if (n != 6) return false;
      const uint16_t sub = Be16(req + 2);
      if (sub == 0x0004) {
        // Holds from this request on, which therefore gets no reply itself. Accepts then lets
        // through only subfunction 1, which ends the state below.
        listenOnly_ = true;
        return false;
      }
      if (sub == 0x0001) listenOnly_ = false;
      if (sub != 0x0000 && sub != 0x0001) {
        *exc = kExcFunction;
        return true;
      }
      reply->assign(req, req + 6);
      return true;
    }
    case 0x11: {
      const uint32_t id = ControllerId();
      // Eight bytes follow. The ID is split by the run indicator: 0x12345678 goes out as 12 FF 34
      // 56 78 and three zeros.
      reply->push_back(8);
      reply->push_back(static_cast<uint8_t>(id >> 24));
      reply->push_back(0xFF);  // run indicator
      reply->push_back(static_cast<uint8_t>(id >> 16));
      reply->push_back(static_cast<uint8_t>(id >> 8));
      reply->push_back(static_cast<uint8_t>(id));
      reply->insert(reply->end(), {0, 0, 0});
      return true;
    }
    case 0x45: {
      if (n != 8) return false;
      const int group = req[2];
      // A broadcast can be meant for one group: group 0 reaches all axes, any other only those
      // that belong to it. A request to a single station is carried out whatever group it names.
      if (broadcast && group != 0 && group != group_) return false;
      uint8_t result = 0;
      Bytes extra;
      if (!MakerCommand(req[3], Be16(req + 4), Be16(req + 6), broadcast, &result, &extra)) {
        *exc = kExcFunction;
        return true;
      }
      reply->push_back(result);
      // The configured extra bytes are added only when the command brings no data of its own, such
      // as the readiness word.
      if (extra.empty()) AddMakerReplyExtra(req[3], reply);
      reply->insert(reply->end(), extra.begin(), extra.end());
      if (pendingStation_ > 0) {
        // Changed after the command is done, and the reply keeps the old number in its first byte,
        // so the sender recognises it.
        station_ = pendingStation_;  // the new number counts from the next request
        pendingStation_ = -1;
      }
      return true;
    }
    case 0x46: {
      if (n != 8) return false;
      const uint32_t start = (static_cast<uint32_t>(Be16(req + 2)) << 16) | Be16(req + 4);
      const uint32_t count = Be16(req + 6);
      recorder_.BlockRead(*this, start, count, reply, exc);
      return true;
    }
    default:
      *exc = kExcFunction;
      return true;
  }
}

// ---- Gateway ---------------------------------------------------------------------------------------

CSimGateway::CSimGateway() {
  SetLong(0xFA00, 0xA4200001);  // gateway ID: the unit with the current block
  SetLong(0xFA18, 0x00000003);
  // Sixteen two-register values, 100 to 1600, fill 0xF936 to 0xF955. Their sum, 100 * 136 = 13600,
  // is what the next line stores; change one and the other must follow.
  for (int i = 0; i < 16; ++i) SetLong(0xF936 + 2 * i, static_cast<uint32_t>(100 * (i + 1)));
  SetLong(0xF956, 13600);  // sum of the 16 currents
  SetLong(0xF958, 20000);  // largest sum
}

bool CSimGateway::HandleCoil(uint16_t coil, bool, uint8_t* exc) {
  if (coil == 0x0504) ++resetCoilWrites_;  // sent after the two-axis boards restarted
  else if (coil == 0x0508) ClearMaxSum();
  else *exc = kExcAddress;
  return true;
}

int CSimGateway::ResetCoilWrites() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return resetCoilWrites_;
}

// ---- Two-axis boards ---------------------------------------------------------------------------

void CSimAxis::SetPairPartner(CSimAxis* other) {
  std::lock_guard<std::recursive_mutex> g(m_);
  // A plain pointer that is not owned: the partner must outlive its use here. Only this side is
  // linked, so the other axis needs a call of its own.
  partner_ = other;
}

void CSimAxis::SetPairBusyReplies(int busy) {
  std::lock_guard<std::recursive_mutex> g(m_);
  pairBusy_ = busy;
}

int CSimAxis::PairStatQueries() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return pairQueries_;
}

int CSimAxis::SoftResets() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return softResets_;
}

int CSimAxis::Stores() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return stores_;
}

int CSimAxis::UserDatInits() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return userDatInits_;
}

int CSimAxis::CommandUses(int cmd) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  // Looked up with find, since indexing would add an entry and cannot be done in a const method.
  const auto it = commandUses_.find(cmd);
  return it == commandUses_.end() ? 0 : it->second;
}

std::vector<uint16_t> CSimAxis::ShipSaveSteps() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return shipSaveSteps_;
}

bool CSimAxis::StoreBusy() const {
  // Before the first store there is no start time to measure from. After it the axis is busy for
  // StoreBusyMs, or for good when the configuration says that it never gets ready.
  if (stores_ == 0) return false;
  return cfg_.StoreNeverReady || DiffTimeMs(TimeGetMs(), storeStartMs_) < static_cast<uint32_t>(cfg_.StoreBusyMs);
}

void CSimAxis::SetPairServoOff() {
  std::lock_guard<std::recursive_mutex> g(m_);
  servo_ = false;
  RefreshStatus();
}

}  // namespace tavi::sim
