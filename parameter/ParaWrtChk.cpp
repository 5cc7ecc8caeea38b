/*
 * Judges whether a parameter set can go to a given controller. One check compares the format
 * versions, another looks up the pair of model rows and either refuses it or names the items to
 * lock, and a third tests network and gear values against the target's model and present items.
 * The model check only returns its list; the items stay writable until the caller passes that list
 * to ApplyParaCompatLocks. The value check stops at its first error and reports it with the number
 * of the parameter row.
 */
#include "parameter/ParaWrtChk.h"

#include <initializer_list>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"

namespace tavi {

namespace {

constexpr int kWrtChkErrTooSmall = 260;
constexpr int kWrtChkErrTooLarge = 261;
constexpr int kErrVersion = 291;

using Mnems = std::initializer_list<const char*>;

// A mnemonic FindParaItem does not know is passed over without an error.
void Lock(SParaCompat* c, Mnems mnems) {
  for (const char* m : mnems) {
    int tbl = -1, col = -1;
    if (FindParaItem(m, &tbl, &col)) c->Locked.emplace_back(tbl, col);
  }
}

constexpr Mnems kFio = {"FI00", "FI01", "FI02", "FI03", "FO00", "FO01", "FO02", "FO03"};
constexpr Mnems kVibration = {"DC11", "DC21", "NPO1", "NFG1", "DC12", "DC22",
                              "NPO2", "NFG2", "DC13", "DC23", "NPO3", "NFG3"};
constexpr Mnems kGainSets = {"PLG1", "PLF1", "VLG1", "VLT1", "TRF1", "CLP1", "PLG2", "PLF2", "VLG2",
                             "VLT2", "TRF2", "CLP2", "PLG3", "PLF3", "VLG3", "VLT3", "TRF3", "CLP3"};

// The callers pass t before f, the reverse of ParaModelCompat's own parameters, so the numbers 12,
// 11 stand for t 12 and f 11.
bool IsModelPair(int a, int b, int ta, int fb) { return a == ta && b == fb; }

// Looks at record 0 only. Table and column are handed out even when the set has no such element;
// for an unknown mnemonic they keep the caller's values.
const SParaItemVal* ItemOf(const SParaDataSet& s, const char* mnem, int* tbl = nullptr, int* col = nullptr) {
  int t = -1, c = -1;
  if (!FindParaItem(mnem, &t, &c)) return nullptr;
  if (tbl) *tbl = t;
  if (col) *col = c;
  const int idx = ParaSetElemIdx(t, c, 0, s);
  return idx < 0 ? nullptr : &s.Tbl[t][idx];
}

// A missing item counts as 0. A negative value turns into a very large one, so it fails the upper
// limits.
uint32_t U(const SParaDataSet& s, const char* mnem) {
  const SParaItemVal* e = ItemOf(s, mnem);
  return e ? static_cast<uint32_t>(e->Val) : 0;
}

// The node and speed flags tell whether the range beside them is checked; where a flag is false
// its range has no effect.
struct NetRow {
  bool node;
  uint32_t nodeMin, nodeMax;
  bool speed;
  uint32_t speedMin, speedMax;
};
// Indexed by NTYP: type 5 accepts nodes 97 to 127 and speeds 0 to 3. NetworkChk returns before the
// lookup for type 0 and for 11 and above, so the index stays inside the table.
constexpr NetRow kNet[11] = {
    {false, 0, 65535, false, 0, 4}, {true, 1, 65, true, 0, 4},   {true, 0, 63, true, 0, 3},
    {true, 0, 125, false, 0, 4},    {true, 0, 63, false, 0, 4},  {true, 97, 127, true, 0, 3},
    {true, 0, 65535, false, 0, 4},  {false, 0, 65535, true, 0, 4}, {false, 0, 65535, false, 0, 4},
    {true, 3, 239, true, 0, 1},     {true, 3, 239, true, 0, 2},
};

SParaPlausErr Range(uint32_t v, uint32_t lo, uint32_t hi, int no) {
  if (v < lo) return {kWrtChkErrTooSmall, no};
  if (v > hi) return {kWrtChkErrTooLarge, no};
  return {};
}

SParaPlausErr NetworkChk(const SParaDataSet& s, const SParaTarget& t) {
  int tbl = -1, col = -1;
  // A target without the network type item has no network settings to judge.
  if (!ItemOf(s, "NTYP", &tbl, &col) || !t.HasItem(tbl, col)) return {};
  const uint32_t ntyp = U(s, "NTYP");
  if (ntyp == 0) return {};
  if (ntyp >= 11) return {kWrtChkErrTooLarge, 87};
  const NetRow& r = kNet[ntyp];
  const uint32_t nadr = U(s, "NADR"), fbrs = U(s, "FBRS");
  if (r.node)
    if (SParaPlausErr e = Range(nadr, r.nodeMin, r.nodeMax, 85); e.Code) return e;
  if (r.speed)
    if (SParaPlausErr e = Range(fbrs, r.speedMin, r.speedMax, 86); e.Code) return e;
  if (ntyp == 1) {
    // The stations the field-bus mode occupies must fit behind the node address.
    static const uint32_t kUse37[2] = {1, 4};
    // Stations by FMOD: mode 3 takes 4, so the highest node address is 65 - 4 = 61. Model row 37
    // has its own two modes.
    static const uint32_t kUse[9] = {1, 1, 2, 4, 1, 1, 2, 1, 2};
    const uint32_t fmod = U(s, "FMOD");
    const bool row37 = t.ModelRow == 37;
    // Must come before the next line, which uses the mode as an index into these tables.
    if (fmod >= (row37 ? 2u : 9u)) return {kWrtChkErrTooLarge, 84};
    if (nadr > 65 - (row37 ? kUse37[fmod] : kUse[fmod])) return {kWrtChkErrTooLarge, 85};
  }
  if (ntyp == 7) {
    const uint32_t ip = U(s, "IPAD"), mask = U(s, "SNMK");
    // Address 0 skips the address checks.
    if (ip != 0) {
      const uint32_t first = ip >> 24;
      if (first == 0 || first == 127 || first > 223) return {kErrInputData, 140};
      const uint32_t host = ip & ~mask;
      if (host == 0 || host == (~mask)) return {kErrInputData, 140};
    }
  }
  return {};
}

SParaPlausErr GearChk(const SParaDataSet& s, const SParaTarget& t) {
  bool big = false;
  for (int r : {22, 35, 36, 40, 42, 47, 48, 49}) big = big || t.ModelRow == r;
  // Bit 26 of SUP2 gives the large limit to models outside the list too.
  big = big || ((t.Sup2 >> 26) & 1u);
  const uint32_t limit = big ? 99999999u : 4096u;
  const std::pair<const char*, int> gears[] = {{"CNUM", 65}, {"CDEN", 66}, {"FNUM", 115}, {"FDEN", 116}};
  for (const auto& [mnem, no] : gears) {
    int tbl = -1, col = -1;
    const SParaItemVal* e = ItemOf(s, mnem, &tbl, &col);
    if (!e || !t.HasItem(tbl, col)) continue;
    // Compared unsigned, so a negative value is refused as too large.
    if (static_cast<uint32_t>(e->Val) > limit) return {kWrtChkErrTooLarge, no};
  }
  return {};
}

}  // namespace

SParaCompat ParaModelCompat(int f, int t, uint16_t typeCode, bool modbus, bool maker) {
  SParaCompat c;
  // Equal model rows pass here only with modbus. Without it they match none of the pairs below and
  // end in the file format error.
  if (t == f && modbus) return c;
  if (IsModelPair(t, f, 12, 11) || IsModelPair(t, f, 13, 9)) {
    Lock(&c, {"FPIO", "IOPN", "BRSL", "RTIM", "BGID", "SCDT", "SCST", "IOV2", "IOID", "IOD2", "SPIO", "ADWT",
              "PASS"});
    if (t == 12) Lock(&c, {"DHTP"});
    return c;
  }
  // Without maker this pair is not accepted and falls through to the error at the end.
  if ((IsModelPair(t, f, 15, 9) || IsModelPair(t, f, 16, 10)) && maker) {
    c.DropHighOutput = true;
    return c;
  }
  if (IsModelPair(t, f, 23, 11) && maker) return c;
  // The type code is part of the match: t 29 with f 20 needs 0xAE4A, and with f 26 it needs
  // 0xAE4B. Any other code ends in the error.
  if (IsModelPair(t, f, 29, 20) && typeCode == 0xAE4A) {
    Lock(&c, {"ARTC", "ACRL", "ACOL", "CAOL", "CATC"});
    Lock(&c, kFio);
    Lock(&c, {"OMPV", "OMWT", "FMNT", "ECWT", "PCOL", "EMTQ", "TPRT", "PLFG", "SCRV", "LSWT", "GSUL", "GSPC",
              "GSIC", "OLWL", "BUDO", "BUPC", "BUIC", "BUVE", "BUFL", "FIAD"});
    c.InitUserDat = true;
    return c;
  }
  if (IsModelPair(t, f, 29, 26) && typeCode == 0xAE4B) {
    Lock(&c, kFio);
    Lock(&c, {"ECWT", "PCOL", "EMTQ", "TPRT", "LSWT", "FIAD"});
    c.InitUserDat = true;
    return c;
  }
  if (IsModelPair(t, f, 30, 19)) {
    Lock(&c, {"ECOM"});
    Lock(&c, kFio);
    Lock(&c, {"FMNT", "ECWT", "PRST"});
    Lock(&c, kVibration);
    Lock(&c, kGainSets);
    Lock(&c, {"GCFT", "SPAC"});
    c.InitUserDat = true;
    return c;
  }
  if (IsModelPair(t, f, 31, 25)) {
    Lock(&c, kFio);
    Lock(&c, {"ECWT"});
    c.InitUserDat = true;
    return c;
  }
  if (IsModelPair(t, f, 41, 15)) {
    Lock(&c, {"OMPV"});
    return c;
  }
  // The one pair accepted in both directions, and without locks.
  if (IsModelPair(t, f, 43, 52) || IsModelPair(t, f, 52, 43)) return c;
  // Reached by every combination not accepted above, so a new pair has to return before this line.
  c.Code = kErrFileFormat;
  return c;
}

// Locks the column in all records of its table. It only takes the writable flag away and never
// gives it back.
void ApplyParaCompatLocks(const SParaCompat& c, SParaDataSet* s) {
  for (const auto& [tbl, col] : c.Locked)
    for (int32_t r = 0; r < s->Rows[tbl]; ++r) {
      const int idx = ParaSetElemIdx(tbl, col, r, *s);
      if (idx >= 0) s->Tbl[tbl][idx].Writable = 0;
    }
}

// An index out of range counts as an absent item. With an empty Has no item is present, and both
// the network and the gear check pass.
bool SParaTarget::HasItem(int tbl, int item) const {
  return tbl >= 0 && tbl < static_cast<int>(Has.size()) && item >= 0 &&
         item < static_cast<int>(Has[tbl].size()) && Has[tbl][item] != 0;
}

SParaTarget ParaTargetOfAxis(int axis) {
  SParaTarget t;
  t.ModelRow = GetAxisModel(axis);
  // Stays 0 when the item cannot be read, which leaves the small gear limit unless the model row
  // is listed.
  int32_t sup2 = 0;
  GetMapItemLong(axis, mi::SUP2.Area, mi::SUP2.Item, 0, &sup2);
  t.Sup2 = static_cast<uint32_t>(sup2);
  t.Has.resize(kQntInfoTbl);
  for (int tbl = 0; tbl < kQntInfoTbl; ++tbl) {
    // Relies on the information regions following one another in the same order as the tables.
    const int region = kAreaMfgInfo + tbl;
    const int n = RegMapAreaTbl[region][1].ItemCnt;
    t.Has[tbl].assign(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
      // Preset to 0 because address 0 means that the axis's map does not have the item.
      uint16_t addr = 0;
      GetMapItemAddr(axis, region, k, 0, &addr);
      t.Has[tbl][k] = addr != 0;
    }
  }
  return t;
}

SParaPlausErr ParaPlausChk(const SParaDataSet& s, const SParaTarget& t) {
  if (SParaPlausErr e = NetworkChk(s, t); e.Code) return e;
  return GearChk(s, t);
}

int ParaFormatChk(const int16_t window[kQntInfoTbl], const uint16_t target[kQntInfoTbl]) {
  for (int t = 1; t < kQntInfoTbl; ++t) {
    // Only the high bytes have to agree: 0x0203 against 0x0210 passes, against 0x0301 it gives
    // 291. The unsigned cast keeps a negative word from carrying its sign into the shift. Table 0
    // is not compared.
    const uint16_t w = static_cast<uint16_t>(window[t]), c = target[t];
    // In table 1 a word without a high byte is also accepted for a target whose high byte is 1,
    // such as 0x0005 against 0x0102.
    if (t == 1 && w <= 0x00FF && (c >> 8) == 1) continue;
    if ((w >> 8) != (c >> 8)) return kErrVersion;
  }
  return 0;
}

}  // namespace tavi
