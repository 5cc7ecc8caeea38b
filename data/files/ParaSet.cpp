/*
 * Builds the data set of a parameter file from a register dump and derives the numbered parameter
 * rows from its information items. Rule lists name, for each row, an item by mnemonic and the way
 * its value is taken out; the mnemonics are resolved to table and column once, on first use. A
 * build places the items, unpacks them into rows, then adds names and write flags from the
 * register map and the installed definition table. That table is shared by all callers and should
 * be set before a build that needs row names. A separate routine converts the raw parameters of
 * the old text protocol into item values.
 */
#include "data/files/ParaSet.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/DumpArea.h"
#include "data/files/RegDump.h"

namespace tavi {

namespace {

constexpr int kFirstInfoRegion = kAreaMfgInfo;  // table t is region 5 + t
constexpr char16_t kMnemRsv[] = u"Rsv";

// Null until SetParaDefTbl is called. The pointer is kept, not the table's contents, so the table
// must outlive its use here.
std::atomic<const SParaDef*> g_paraDefTbl{nullptr};

// ---- Field rules ------------------------------------------------------------------------

SParaField W(int row, const char* m) { return {static_cast<int16_t>(row), m}; }
// What A and B mean depends on the kind: a bit number in A for kConvBit, the first and last bit
// for kConvField, and two separate bits for kConvTri. Both are stored in eight bits.
SParaField F(int row, const char* m, ParaConv kind, int a = 0, int b = 0) {
  SParaField f{static_cast<int16_t>(row), m};
  f.Kind = kind;
  f.A = static_cast<uint8_t>(a);
  f.B = static_cast<uint8_t>(b);
  return f;
}
SParaField Bit(int row, const char* m, int n) { return F(row, m, kConvBit, n); }
SParaField Fld(int row, const char* m, int a, int b) { return F(row, m, kConvField, a, b); }
SParaField Tri(int row, const char* m, int a, int b) { return F(row, m, kConvTri, a, b); }
SParaField K(int row, const char* m, ParaConv c) { return F(row, m, c); }
// Takes the item from record 1, the second record, instead of record 0.
SParaField Rec1(int row, const char* m) {
  SParaField f = W(row, m);
  f.Rec = 1;
  return f;
}
// Marks a row whose Present and Writable flags stay untouched while the row bears the reserved
// name; see ApplyRules.
SParaField Gate(int row, const char* m) {
  SParaField f = W(row, m);
  f.NameGate = true;
  return f;
}

// The first argument is the row number, and several rows may draw on different bits of one item.
// Rows without a rule, such as 159..161 and 187, stay at the zeros UnpackParaItems puts there. The
// order matters in one place: row 138 (PRST) takes its sign from row 4 (ORG), so row 4 has to come
// first.
std::vector<SParaField> MainRules() {
  return {
      W(0, "ZNM"), W(1, "ZNL"), W(2, "LIMM"), W(3, "LIML"), Bit(4, "ORG", 0), W(5, "PSWT"), W(6, "PLG0"),
      K(7, "VCMD", kConvHund), W(8, "ACMD"), W(9, "INP"), Bit(10, "CTLF", 0), K(11, "SPOW", kConvPct),
      K(12, "ODPW", kConvPct), Bit(13, "FSTP", 0), Bit(14, "FPIO", 7), K(15, "BRSL", kConvBaud), W(16, "RTIM"),
      Tri(17, "AIOF", 0, 1), Tri(18, "AIOF", 4, 5), Tri(19, "AIOF", 2, 3), Bit(20, "FPIO", 6), W(21, "OFST"),
      Rec1(22, "ZNM"), Rec1(23, "ZNL"), W(24, "IOPN"), K(25, "IOJV", kConvHund), Bit(26, "FPIO", 16),
      Bit(27, "PHSP", 16), Fld(28, "PHSP", 0, 15), Fld(29, "PHSP", 17, 18), W(30, "VLPG"), W(31, "VLPT"),
      W(32, "TRQF"), K(33, "PSHV", kConvHund), K(34, "SAFV", kConvHund), W(35, "ASOF"), W(36, "ASO2"),
      W(37, "ASO3"), Bit(38, "FPIO", 0), Bit(39, "FPIO", 8), Bit(40, "FPIO", 15), Bit(41, "FPIO", 22),
      Tri(42, "AIOF", 6, 7), W(43, "BGID"), W(44, "SIVM"), K(45, "OVRD", kConvPct), K(46, "IOV2", kConvHund),
      W(47, "IOID"), W(48, "IOD2"), W(49, "LDWT"), Bit(50, "FPIO", 25), Fld(51, "CTLF", 6, 7),
      Fld(52, "CTLF", 8, 10), W(53, "CLPF"), W(54, "PLPF"), W(55, "SCRV"), K(56, "TQLM", kConvPct),
      Bit(57, "FSTP", 7), Bit(58, "FSTP", 9), Bit(59, "FPIO", 12), Bit(60, "FPIO", 13), Bit(61, "FPIO", 29),
      Fld(62, "CPMD", 0, 1), Bit(63, "CPMD", 4), W(64, "CNUM"), W(65, "CDEN"), Bit(66, "FPIO", 14),
      Bit(67, "FPIO", 28), Fld(68, "FBPT", 0, 1), Bit(69, "FBPT", 4), W(70, "PLFG"), W(71, "EMWT"),
      Fld(72, "EVLV", 0, 1), Bit(73, "FPIO", 20), Bit(74, "FSTP", 6), Tri(75, "AIOF", 8, 9), W(76, "LEAD"),
      Bit(77, "ATYP", 8), Bit(78, "ATYP", 9), Bit(79, "ATYP", 10), K(80, "PTOF", kConvPct),
      Fld(81, "FSTP", 4, 5), Bit(82, "ETYP", 3), W(83, "FMOD"), W(84, "NADR"), W(85, "FBRS"), W(86, "NTYP"),
      W(87, "SLMA"), W(88, "PSCT"), Fld(89, "FPIO", 26, 27), Bit(90, "FSTP", 3), Bit(91, "FFRC", 0),
      Bit(92, "FFRC", 1), W(93, "FRCG"), W(94, "FJMM"), W(95, "FJML"), W(96, "DC11"), W(97, "DC21"),
      W(98, "NPO1"), W(99, "NFG1"), W(100, "DC12"), W(101, "DC22"), W(102, "NPO2"), W(103, "NFG2"),
      W(104, "DC13"), W(105, "DC23"), W(106, "NPO3"), W(107, "NFG3"), Fld(108, "CTLF", 12, 13),
      Bit(109, "FSTP", 19), Bit(110, "FRTC", 0), Fld(111, "FMNT", 0, 3), Fld(112, "FMNT", 16, 31),
      Bit(113, "FPIO", 30), W(114, "FNUM"), W(115, "FDEN"), Bit(116, "FFRC", 2), Bit(117, "FFRC", 3),
      W(118, "CLBT"), W(119, "PLG1"), W(120, "PLF1"), W(121, "VLG1"), W(122, "VLT1"), W(123, "TRF1"),
      W(124, "CLP1"), W(125, "PLG2"), W(126, "PLF2"), W(127, "VLG2"), W(128, "VLT2"), W(129, "TRF2"),
      W(130, "CLP2"), W(131, "PLG3"), W(132, "PLF3"), W(133, "VLG3"), W(134, "VLT3"), W(135, "TRF3"),
      W(136, "CLP3"), W(137, "GCFT"), K(138, "PRST", kConvPrstSign), W(139, "IPAD"), W(140, "SNMK"),
      W(141, "DFGW"), Gate(142, "OLWL"), W(143, "GSUL"), W(144, "GSPC"), W(145, "GSIC"), W(146, "TMCT"),
      W(147, "ODOT"), Bit(148, "FPIO", 1), W(149, "LAPS"), Bit(150, "FSTP", 24), Bit(151, "ATYP", 18),
      W(152, "BUPC"), W(153, "BUIC"), Fld(154, "ATYP", 30, 31), Bit(155, "SPIO", 24), Fld(156, "FSTP", 14, 15),
      Bit(157, "ATYP", 14), Bit(158, "SPIO", 25), W(162, "FCNS"), W(163, "FCBW"), W(164, "SDDT"),
      K(165, "DCET", kConvNonZero), W(166, "RPOS"), Fld(167, "SPIO", 26, 28), K(168, "BRS2", kConvBaud),
      W(169, "RTM2"), W(170, "SIM2"), W(171, "MSA2"), W(172, "FCTH"), W(173, "FRG1"), W(174, "FRG2"),
      W(175, "FRG3"), W(176, "LDFT"), Bit(177, "FPRS", 0), Bit(178, "FPRS", 1), Bit(179, "FPIO", 31),
      Bit(180, "CTLF", 14), Bit(181, "FSTP", 26), Gate(182, "ECWT"), Fld(183, "RDSL", 0, 3), W(184, "ADWT"),
      Bit(185, "SPIO", 6), Fld(186, "CPMD", 16, 23), Fld(188, "FPRS", 24, 26)};
}

// Row numbers here have their own meaning: row 0 is INP, where the main list has ZNM. ORG is row
// 16 here, so a conversion that looks at row 4 must not be used in this list.
std::vector<SParaField> SmallRules() {
  return {W(0, "INP"), W(1, "IOJV"), W(2, "PLG0"), W(3, "TRQF"), W(4, "VLPG"), W(5, "VLPT"), W(6, "PSHV"),
          W(7, "PSWT"), Bit(8, "FSTP", 3), W(9, "ASOF"), Bit(10, "CTLF", 10), K(11, "SPOW", kConvPct),
          K(12, "ODPW", kConvPct), W(13, "ADWT"), K(14, "LIMM", kConvLimmSmall), W(15, "OFST"),
          Bit(16, "ORG", 0), Bit(17, "ETYP", 3), Fld(18, "ATYP", 30, 31), W(19, "PASS"), W(20, "ZNM"),
          W(21, "ZNL"), Rec1(22, "ZNM"), Rec1(23, "ZNL"), W(24, "IOID"), W(25, "TMCT"), W(26, "ODOT"),
          Bit(27, "ATYP", 18), W(28, "BUPC"), W(29, "BUIC"), Gate(30, "OLWL"), Bit(31, "FSTP", 24),
          Bit(32, "ATYP", 14), Bit(33, "PHSP", 16), Fld(34, "PHSP", 0, 15), Fld(35, "PHSP", 17, 18),
          Bit(36, "FPIO", 29), W(37, "CNUM"), W(38, "CDEN")};
}

std::vector<SParaField> QvRules() {
  return {K(0, "LIMM", kConvMinus30), W(1, "INP"), Bit(2, "ORG", 0), W(3, "OFST"), Fld(4, "CTLF", 6, 7),
          Bit(5, "CTLF", 10)};
}

// A set number missing here, other than kParaSetQv, falls through to the main rules, even when it
// is negative or unknown.
bool IsSmallSet(int set) {
  for (int s : {21, 22, 28, 29, 30, 31, 32, 37, 38, 40, 50, 51})
    if (s == set) return true;
  return false;
}
constexpr int kParaSetQv = 68;

// (table, column) of an information item by mnemonic, searched in the
// larger variant of regions 6..9; -1 when none.
struct ItemRef {
  // -1 stands for "not found"; Elem turns it into a null pointer.
  int Tbl = -1;
  int Col = -1;
};

// Compares character by character and needs both strings to end together, so "ZNM" does not match
// a longer mnemonic that starts with it. The first match in region order wins. The column counts
// in the larger variant; a file with the smaller one may lack it, which ParaSetElemIdx catches.
ItemRef FindInfoItem(const char* mnem) {
  for (int region = kAreaAxisInfo; region <= kAreaZone; ++region) {
    const SRegMapArea& def = RegMapAreaTbl[region][1];
    for (int j = 0; j < def.ItemCnt; ++j) {
      const char16_t* m = RegMapItemTbl[def.FirstItem + j].Mnem;
      int k = 0;
      while (mnem[k] != 0 && m[k] == static_cast<char16_t>(mnem[k])) ++k;
      if (mnem[k] == 0 && m[k] == 0) return {region - kFirstInfoRegion, j};
    }
  }
  return {};
}

// A mnemonic that is not in the map leaves Tbl at -1, and its rule is then skipped without an
// error.
std::vector<SParaField> Resolve(std::vector<SParaField> fields) {
  for (SParaField& f : fields) {
    const ItemRef r = FindInfoItem(f.Mnem);
    f.Tbl = static_cast<int8_t>(r.Tbl);
    f.Col = static_cast<int16_t>(r.Col);
  }
  return fields;
}

// The pointer goes into the set's own vector and is void once that table is resized or assigned
// again.
const SParaItemVal* Elem(const SParaDataSet& s, ItemRef ref, int rec) {
  if (ref.Tbl < 0) return nullptr;
  const int idx = ParaSetElemIdx(ref.Tbl, ref.Col, rec, s);
  return idx < 0 ? nullptr : &s.Tbl[ref.Tbl][idx];
}

const SParaItemVal* FieldElem(const SParaDataSet& s, const SParaField& f) {
  return Elem(s, ItemRef{f.Tbl, f.Col}, f.Rec);
}

int32_t RoundHalf(double x) {
  // Written as a negated comparison so that NaN also ends here and gives INT32_MAX. Values beyond
  // the 32-bit range are held at its ends before the conversion to an integer.
  if (!(x < 2147483647.5)) return INT32_MAX;
  if (!(x > -2147483648.5)) return INT32_MIN;
  return RoundToInt(x);
}

// Copies the converted value and the item's register and flags into each rule's row. A rule
// without an item, or with a row beyond the table, is skipped and leaves the row as it was. The
// rules run in list order, and a later one may read a row filled by an earlier one.
void ApplyRules(const std::vector<SParaField>& rules, SParaDataSet* s) {
  std::vector<SParaItemVal>& rows = s->Tbl[kParaTblRows];
  static const ItemRef ptof = FindInfoItem("PTOF");
  for (const SParaField& rule : rules) {
    const SParaItemVal* e = FieldElem(*s, rule);
    if (!e || rule.Row < 0 || rule.Row >= static_cast<int>(rows.size())) continue;
    // Row 81 is filled only if the set also has PTOF with a register; otherwise it keeps its
    // cleared state, although its own item FSTP may exist. No other rule list has a row 81.
    if (rule.Row == 81) {
      const SParaItemVal* p = Elem(*s, ptof, 0);
      if (!p || p->Reg == 0) continue;
    }
    int32_t v = 0;
    ParaFieldRowVal(rule, *s, &v);
    SParaItemVal& row = rows[rule.Row];
    row.Val = v;
    row.Reg = e->Reg;
    // A gated row still receives Val and Reg, but is not made present or writable.
    // BuildParaSetFromDump names the rows after its own unpacking, so the names it gives take
    // effect here at the next unpacking.
    if (rule.NameGate && row.Name && *row.Name == ParaRsvName()) continue;
    row.Present = e->Present;
    row.Writable = e->Writable;
  }
}

}  // namespace

// Entry 0 of the parameter texts. Items hold its address, while the name gate compares the text.
const QString& ParaRsvName() { return MsgTextAbs(kMsgSlicePara); }

void SetParaDefTbl(const SParaDef* tbl) { g_paraDefTbl.store(tbl); }

// The table is flat, with kQntParaRow entries per set, so the entries of set 2 start at 2 *
// kQntParaRow. Null means no table or a set number out of range, and callers then leave names and
// write flags alone.
const SParaDef* ParaDefOfSet(int set) {
  const SParaDef* t = g_paraDefTbl.load();
  if (!t || set < 0 || set >= kQntParaDefSet) return nullptr;
  return t + static_cast<size_t>(set) * kQntParaRow;
}

// Records lie one after another, each with all columns: with 10 columns, column 3 of record 1 is
// index 13. The product is formed in 64 bits so it cannot overflow, and the index is checked
// against the real vector size because Cols and Rows are separate fields that could disagree with
// it.
int ParaSetElemIdx(int tbl, int c, int r, const SParaDataSet& s) {
  if (tbl < 0 || tbl >= kQntParaTbl) return -1;
  if (c < 0 || c >= s.Cols[tbl] || r < 0 || r >= s.Rows[tbl]) return -1;
  const int64_t idx = int64_t(c) + int64_t(r) * s.Cols[tbl];
  if (idx >= static_cast<int64_t>(s.Tbl[tbl].size())) return -1;
  return static_cast<int>(idx);
}

// All areas are opened and sized before any item is read, so a bad region ends the build early. On
// -1 the set has already been reset and may be partly sized, so it must not be used.
int BuildParaSetFromDump(int paraSet, const uint16_t* values, const uint8_t* present, SParaDataSet* s) {
  *s = SParaDataSet{};
  // Where the items lie comes from the dump's map header and directory: a
  // dump cut inside them places nothing reliably.
  if (!DumpMapWhole(values, present)) return -1;
  dump::SArea areas[kQntInfoTbl];
  for (int t = 0; t < kQntInfoTbl; ++t) {
    dump::SArea& a = areas[t];
    if (dump::OpenArea(kFirstInfoRegion + t, values, &a) != 0) return -1;
    // Record counts come from the file: more than a region can hold is refused.
    if (a.RecCnt > kMaxInfoRec || dump::RecordsThatFit(a, a.RecCnt) < a.RecCnt) return -1;
    s->Format[t] = static_cast<int16_t>(a.Ent[kAreaFldFormat]);
    s->Cols[t] = a.Def.ItemCnt;
    s->Rows[t] = static_cast<int32_t>(a.RecCnt);
    s->Tbl[t].assign(static_cast<size_t>(s->Cols[t]) * s->Rows[t], SParaItemVal{});
  }
  // The rows are handled as one more table with a single record, which lets ParaSetElemIdx serve
  // them too.
  s->Cols[kParaTblRows] = kQntParaRow;
  s->Rows[kParaTblRows] = 1;
  s->Tbl[kParaTblRows].assign(kQntParaRow, SParaItemVal{});

  for (int t = 0; t < kQntInfoTbl; ++t) {
    const dump::SArea& a = areas[t];
    for (uint32_t r = 0; r < a.RecCnt; ++r) {
      for (uint32_t b = 0; b < a.Slot.size(); ++b) {
        // Slot maps the position of an item in the file to a column of the map. A negative column
        // or address means there is nothing to place, and the element keeps its defaults.
        const int j = a.Slot[b];
        const int64_t addr = dump::ItemAddr(a, r, b);
        if (j < 0 || addr < 0) continue;
        SParaItemVal& e = s->Tbl[t][static_cast<size_t>(j) + r * static_cast<size_t>(s->Cols[t])];
        e.Val = static_cast<int32_t>(dump::Long(values, static_cast<uint32_t>(addr)));
        e.Reg = static_cast<uint16_t>(addr);
        // An item is the file's only when both its registers are: half of
        // a 32-bit value is no value.
        e.Present = present[addr] && present[addr + 1];
        e.BitGrp = static_cast<uint8_t>(RegMapItemTbl[a.Def.FirstItem + j].BitGrp & 0xFF);
      }
    }
  }

  // Needs the items' values and registers, so it follows the loop above. It also comes before the
  // items get their Writable flags below, so at this stage the rows take no write permission from
  // the map; the definition table grants it at the end.
  UnpackParaItems(paraSet, s);

  for (int t = 0; t < kQntInfoTbl; ++t) {
    const SRegMapArea& def = areas[t].Def;
    for (int32_t r = 0; r < s->Rows[t]; ++r) {
      for (int32_t c = 0; c < s->Cols[t]; ++c) {
        SParaItemVal& e = s->Tbl[t][static_cast<size_t>(c) + static_cast<size_t>(r) * s->Cols[t]];
        const SRegMapItem& it = RegMapItemTbl[def.FirstItem + c];
        if (e.Present) {
          e.Mnem = it.Mnem;
          if (it.NameNo >= 0) e.Name = &MsgTextAbs(kMsgSlicePara + it.NameNo);
          e.Writable = static_cast<uint8_t>(it.Writable);
        } else {
          // The value and register read stay in an absent item; the name and mnemonic show it as
          // reserved.
          e.Mnem = kMnemRsv;
          e.Name = &ParaRsvName();
        }
      }
    }
  }

  if (const SParaDef* defs = ParaDefOfSet(paraSet)) {
    for (int k = 0; k < kQntParaRow; ++k) {
      SParaItemVal& row = s->Tbl[kParaTblRows][k];
      // Register 0 means that no item stands behind the row, so the row gets the reserved name
      // whatever the definition table calls it.
      if (defs[k].NameNo >= 0) row.Name = row.Reg != 0 ? &MsgTextAbs(kMsgSlicePara + defs[k].NameNo) : &ParaRsvName();
      if (defs[k].Rsv == 0 && row.Present) row.Writable = 1;
    }
  }
  return 0;
}

// When nothing matches, both outputs are set to -1 and the result is false. The column counts in
// the larger variant of the region, so check it with ParaSetElemIdx against the set at hand.
bool FindParaItem(const char* mnem, int* tbl, int* col) {
  const ItemRef r = FindInfoItem(mnem);
  *tbl = r.Tbl;
  *col = r.Col;
  return r.Tbl >= 0;
}

int ParaRuleKindOfSet(int paraSet) {
  if (IsSmallSet(paraSet)) return kParaRulesSmall;
  return paraSet == kParaSetQv ? kParaRulesQv : kParaRulesMain;
}

// The first call resolves all three lists; the language makes this safe when threads meet here.
// The reference stays valid until the program ends.
const std::vector<SParaField>& ParaFields(int ruleKind) {
  static const std::vector<SParaField> main = Resolve(MainRules());
  static const std::vector<SParaField> small = Resolve(SmallRules());
  static const std::vector<SParaField> qv = Resolve(QvRules());
  return ruleKind == kParaRulesSmall ? small : ruleKind == kParaRulesQv ? qv : main;
}

// Returns false and leaves *value alone when the set has no such item. Most kinds need the item
// alone, but kConvPrstSign also reads the rows already unpacked and kConvLimmSmall reads ATYP.
bool ParaFieldRowVal(const SParaField& f, const SParaDataSet& s, int32_t* value) {
  const SParaItemVal* e = FieldElem(s, f);
  if (!e) return false;
  const uint32_t u = static_cast<uint32_t>(e->Val);
  int32_t v = e->Val;
  switch (f.Kind) {
    case kConvWhole: break;
    case kConvBit: v = static_cast<int32_t>((u >> f.A) & 1u); break;
    case kConvField: {
      // Both ends count: bits 8..10 give width 3 and mask 7, so 0x0500 yields 5. A width of 32 has
      // its own case because shifting a 32-bit value by 32 is undefined.
      const int width = f.B - f.A + 1;
      const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
      v = static_cast<int32_t>((u >> f.A) & mask);
      break;
    }
    // Bit A switches on and bit B chooses between the two on states. With bits 4 and 5, 0x10 gives
    // 1, 0x30 gives 2, and 0x20 gives 0 because bit 4 is clear.
    case kConvTri: v = !((u >> f.A) & 1u) ? 0 : (((u >> f.B) & 1u) ? 2 : 1); break;
    // Scales 0..255 to percent: 255 gives 100 and 128 gives 50. The factor 100.0 moves the product
    // to floating point, so a large value cannot overflow.
    case kConvPct: v = RoundHalf(e->Val * 100.0 / 255.0); break;
    case kConvHund: v = RoundHalf(e->Val / 100.0); break;
    case kConvBaud: v = CodeToBaud(e->Val); break;
    case kConvNonZero: v = e->Val != 0 ? 1 : 0; break;
    case kConvPrstSign: {
      const std::vector<SParaItemVal>& rows = s.Tbl[kParaTblRows];
      // Negated when row 4 holds 1, so that row must have been unpacked already. The unsigned
      // subtraction keeps INT32_MIN from overflowing.
      if (rows.size() > 4 && rows[4].Val == 1) v = static_cast<int32_t>(0u - u);
      break;
    }
    case kConvMinus30: v = static_cast<int32_t>(u - 30u); break;
    case kConvLimmSmall: {
      static const ItemRef atyp = FindInfoItem("ATYP");
      const SParaItemVal* a = Elem(s, atyp, 0);
      const uint32_t at = a ? static_cast<uint32_t>(a->Val) : 0;
      // When bits 8 and 9 of ATYP are both set, the 30 is added back and the value stays as it is:
      // 100 gives 100. Otherwise, or without ATYP, 100 gives 70.
      const uint32_t k = ((at >> 8) & 3u) == 3u ? 1u : 0u;
      v = static_cast<int32_t>(u + 30u * k - 30u);
      break;
    }
  }
  *value = v;
  return true;
}

// May be run again on a set whose items changed; names are left alone. The row table is enlarged
// first if it is too short, so a set without rows can be passed in.
void UnpackParaItems(int paraSet, SParaDataSet* s) {
  std::vector<SParaItemVal>& rows = s->Tbl[kParaTblRows];
  if (rows.size() < static_cast<size_t>(kQntParaRow)) {
    rows.resize(kQntParaRow, SParaItemVal{});
    s->Cols[kParaTblRows] = kQntParaRow;
    s->Rows[kParaTblRows] = 1;
  }
  const int kind = ParaRuleKindOfSet(paraSet);
  // Rows of the small sets are not cleared, so a row whose rule finds no item keeps its earlier
  // content. For the other sets such rows end up zero and absent.
  if (kind != kParaRulesSmall) {
    for (SParaItemVal& row : rows) {
      row.Val = 0;
      row.Reg = 0;
      row.Present = 0;
      row.Writable = 0;
    }
  }
  ApplyRules(ParaFields(kind), s);
}

// Converts by position: the index in out[] is fixed for each value and differs from the one in
// raw[]. The lead, the encoder count and the direction are taken first because the length, speed
// and acceleration conversions depend on them.
void ConvAsciiParaToModbus(const int32_t raw[kQntAsciiParaIn], int32_t out[kQntAsciiParaOut]) {
  const double lead = GetLeadByCode(raw[23]);
  // The low half of raw[42] is the encoder count; the high half is a separate value, written to
  // out[31].
  const int32_t enc = static_cast<int32_t>(static_cast<uint32_t>(raw[42]) & 0xFFFF);
  const int sign = (raw[6] & 1) ? -1 : 1;
  // Results are in hundredths, so a length of 12.34 becomes 1234. RoundHalf holds values that do
  // not fit at the 32-bit limits.
  auto len = [&](int32_t pls) { return RoundHalf(PlsToLen(pls, lead, enc) * 100.0); };
  // Raw speeds count in steps of 0.2 rpm, so 500 is converted as 100 rpm; accelerations below use
  // steps of 0.1.
  auto vel = [&](int32_t r) { return RoundHalf(RpmToVel(r * 0.2, lead) * 100.0); };
  auto acc = [&](int32_t r) { return RoundHalf(AccRpmToG(r * 0.1, lead) * 100.0); };
  // Flips positions when bit 0 of raw[6] is set. Plain lengths such as out[12] and out[41] do not
  // go through it.
  auto sgn = [&](int32_t v) { return sign < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; };
  const uint32_t r7 = static_cast<uint32_t>(raw[7]);
  const uint32_t r42 = static_cast<uint32_t>(raw[42]);

  out[0] = sgn(len(raw[2]));
  out[1] = sgn(len(raw[3]));
  out[2] = RoundHalf(lead * 100.0);
  out[3] = vel(raw[43]);
  out[4] = acc(raw[34]);
  out[5] = acc(raw[34]);
  out[6] = raw[40];
  out[7] = raw[8];
  out[8] = raw[22];
  out[9] = raw[9];
  out[10] = raw[12];
  out[11] = raw[24];
  out[12] = len(raw[13]);
  out[13] = vel(raw[14]);
  out[14] = acc(raw[15]);
  out[15] = raw[16];
  out[16] = raw[17];
  out[17] = raw[19];
  out[18] = vel(raw[35]);
  out[19] = vel(raw[36]);
  out[20] = acc(raw[15]);
  // Moves bit 7 to bit 16 and clears the old content of both: 0x00000081 becomes 0x00010001, and a
  // bit 16 already set in the input is dropped.
  out[21] = static_cast<int32_t>((r7 & ~((1u << 16) | (1u << 7))) | (((r7 >> 7) & 1u) << 16));
  out[22] = raw[20];
  out[23] = raw[21];
  out[24] = raw[29];
  out[25] = raw[30];
  out[26] = raw[18];
  out[27] = raw[37];
  out[28] = raw[38];
  out[29] = raw[39];
  out[30] = raw[41];
  out[31] = static_cast<int32_t>(r42 >> 16);
  out[32] = static_cast<int32_t>(r42 & 0xFFFF);
  out[33] = raw[45];
  out[34] = raw[46];
  out[35] = raw[47];
  out[36] = raw[6];
  out[37] = vel(raw[10]);
  out[38] = acc(raw[11]);
  out[39] = raw[25];
  // Shifted as unsigned, so 0x3 becomes 0x30 and the top four bits fall away without signed
  // overflow.
  out[40] = static_cast<int32_t>(static_cast<uint32_t>(raw[26]) << 4);
  out[41] = len(raw[32]);
  out[42] = raw[33];
  out[43] = raw[44];
  out[44] = sgn(len(raw[4]));
  out[45] = sgn(len(raw[5]));
  out[46] = sgn(len(raw[27]));
  out[47] = sgn(len(raw[28]));
  out[48] = vel(raw[35]);
  // With the reverse direction the plus limit becomes the minus limit.
  if (sign < 0) {
    // Limits of 300 and -10 have become -30000 and 1000 by now; the swap gives 1000 and -30000,
    // larger value first again. It has to follow the sign change, and the two other pairs are
    // treated alike.
    std::swap(out[0], out[1]);
    std::swap(out[44], out[45]);
    std::swap(out[46], out[47]);
  }
}

}  // namespace tavi
