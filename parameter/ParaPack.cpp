/*
 * Writes edited parameter rows back into the information items they belong to and marks those
 * items as changed. The family number picks a rule kind, and its field list ties each row to a
 * whole item, some of its bits or a converted value. Packing walks that list, takes up a row only
 * where it differs from what its item gives now, and converts it in the way the field's kind asks.
 * Marking walks the same list, so a row and its item carry the same flag. The working state is the
 * caller's data set; packing can also write one item to an axis's register image.
 */
#include "parameter/ParaPack.h"

#include <cstring>

#include "common/NumUtil.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"

namespace tavi {

namespace {

// Rows at or beyond these counts cannot be marked for the small and QV kinds.
constexpr int kRowsSmall = 39;
constexpr int kRowsQv = 6;
constexpr int kRowOrgDir = 4;     // No. 5, home direction (main rules)
constexpr int32_t kBaudNoCode = 2048;
constexpr int32_t kSpowCap = 180;

bool Is(const char* mnem, const char* name) { return std::strcmp(mnem, name) == 0; }

// Null when the set has no such element, so callers test the result. The pointer leads into the
// table's vector and is valid only until that vector is resized.
SParaItemVal* Item(SParaDataSet* s, int tbl, int col, int rec) {
  const int idx = ParaSetElemIdx(tbl, col, rec, *s);
  return idx < 0 ? nullptr : &s->Tbl[tbl][idx];
}

// The item of a field (the one it is packed into and marks).
SParaItemVal* FieldItem(SParaDataSet* s, const SParaField& f) { return f.Tbl < 0 ? nullptr : Item(s, f.Tbl, f.Col, f.Rec); }

SParaItemVal* ItemByMnem(SParaDataSet* s, const char* mnem) {
  int tbl = -1, col = -1;
  return FindParaItem(mnem, &tbl, &col) ? Item(s, tbl, col, 0) : nullptr;
}

// Replaces bits a to b, both included, and cuts off bits too wide for the field: word 0x01 with a
// 4, b 5 and bits 3 becomes 0x31. A width of 32 has its own mask because shifting a 32-bit value
// by 32 is undefined.
uint32_t SetBits(uint32_t word, int a, int b, uint32_t bits) {
  const int width = b - a + 1;
  const uint32_t mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << a;
  return (word & ~mask) | ((bits << a) & mask);
}

// The product is taken in 64 bits so that a large row cannot overflow it. The division truncates:
// 50 gives 127.
int32_t Pct255(int32_t row) { return static_cast<int32_t>(static_cast<int64_t>(row) * 255 / 100); }

// Home direction against the home pattern code: 1 means an odd code.
int32_t OrgCode(int32_t code, int32_t row) {
  // An odd code and the even one after it form a pair: 6 becomes 5 for row 1, and 5 becomes 6 for
  // row 0. A code that already fits is kept.
  const bool odd = (static_cast<uint32_t>(code) & 1u) != 0;
  if (row == 1 && !odd) return code - 1;
  if (row == 0 && odd) return code + 1;
  return code;
}

// The dynamic brake row (No. 166) over DCET and the motor type MTYP.
void PackDcet(SParaDataSet* s, SParaItemVal* dcet, SParaItemVal* row) {
  if (!row->Writable) return;
  SParaItemVal* mtyp = ItemByMnem(s, "MTYP");
  // A missing MTYP reads as -1, which lies in neither range below, so the null pointer is never
  // used.
  const int32_t t = mtyp ? mtyp->Val : -1;
  if (row->Val != 0) {
    // Motor types 0 to 2 and 10 to 12 are counterparts: switching the row on turns 1 into 11 and
    // sets DCET to 50, switching it off turns 11 back into 1.
    if (t >= 0 && t <= 2) {
      mtyp->Val = t + 10;
      // MTYP is flagged here because marking the row reaches only the items its own fields name.
      mtyp->Changed = 1;
      dcet->Val = 50;
    } else if (dcet->Val == 0) {
      row->Val = 0;
    }
  } else {
    dcet->Val = 0;
    if (t >= 10 && t <= 12) {
      mtyp->Val = t - 10;
      mtyp->Changed = 1;
    }
  }
}

}  // namespace

int ParaRuleKindOfFamily(int family) {
  return family == kFamilySmall ? kParaRulesSmall : family == kFamilyQv ? kParaRulesQv : kParaRulesMain;
}

void PackParaToRegisters(int family, SParaDataSet* s, int axis) {
  std::vector<SParaItemVal>& rows = s->Tbl[kParaTblRows];
  const int kind = ParaRuleKindOfFamily(family);
  for (const SParaField& f : ParaFields(kind)) {
    if (f.Row < 0 || f.Row >= static_cast<int>(rows.size())) continue;
    // No. 81 and No. 82 are shown from their items but never written back.
    if (kind == kParaRulesMain && (f.Row == 80 || f.Row == 81)) continue;
    SParaItemVal* e = FieldItem(s, f);
    if (!e) continue;
    SParaItemVal& row = rows[f.Row];
    const int32_t r = row.Val;
    // Comes before the comparison, so the image receives the row even when it has not changed.
    if (Is(f.Mnem, "INP") && axis >= 0) SetMapItemLong(axis, mi::INP.Area, mi::INP.Item, 0, r);
    int32_t now = 0;
    // When the item gives no row value to compare with, the row is packed anyway.
    if (ParaFieldRowVal(f, *s, &now) && now == r) continue;
    const uint32_t u = static_cast<uint32_t>(e->Val);
    switch (f.Kind) {
      case kConvWhole: e->Val = r; break;
      case kConvBit:
        if (Is(f.Mnem, "ORG"))
          e->Val = OrgCode(e->Val, r);
        else
          e->Val = static_cast<int32_t>(SetBits(u, f.A, f.A, static_cast<uint32_t>(r) & 1u));
        break;
      case kConvField: e->Val = static_cast<int32_t>(SetBits(u, f.A, f.B, static_cast<uint32_t>(r))); break;
      case kConvTri: {
        const uint32_t code = r <= 0 ? 0u : r == 1 ? 1u : 3u;  // 0 as 00, 1 as 01, 2 as 11
        e->Val = static_cast<int32_t>(SetBits(u, f.A, f.B, code));
        break;
      }
      case kConvPct: {
        int32_t v = Pct255(r);
        // The cap applies after the conversion: 70 gives 178 and stays, 71 gives 181 and is cut to
        // 180.
        if (Is(f.Mnem, "SPOW") && v > kSpowCap) v = kSpowCap;
        e->Val = v;
        break;
      }
      // Multiplied unsigned, since signed overflow would be undefined.
      case kConvHund: e->Val = static_cast<int32_t>(static_cast<uint32_t>(r) * 100u); break;
      case kConvBaud: {
        const int32_t code = BaudToCode(r);
        e->Val = code < 0 ? kBaudNoCode : code;
        break;
      }
      case kConvNonZero: PackDcet(s, e, &row); break;
      // The stored sign follows the home direction row as it stands now: with No. 5 not 0, a row
      // of 100 is stored as -100.
      case kConvPrstSign:
        e->Val = rows.size() > kRowOrgDir && rows[kRowOrgDir].Val != 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(r))
                                                                         : r;
        break;
      case kConvMinus30: e->Val = static_cast<int32_t>(static_cast<uint32_t>(r) + 30u); break;
      case kConvLimmSmall: {
        const SParaItemVal* atyp = ItemByMnem(s, "ATYP");
        // With bits 8 and 9 of ATYP both set the row is stored as it is, otherwise 30 is added, so
        // 5 becomes 35.
        const bool both = atyp && ((static_cast<uint32_t>(atyp->Val) >> 8) & 3u) == 3u;
        e->Val = both ? r : static_cast<int32_t>(static_cast<uint32_t>(r) + 30u);
        break;
      }
    }
  }
}

// A flag of 0 goes the same way and clears the marks, but the result is then false.
bool MarkParaItemModified(int family, SParaDataSet* s, int tbl, int idx, uint8_t flag) {
  if (tbl < 0 || tbl >= kQntParaTbl || idx < 0 || idx >= static_cast<int>(s->Tbl[tbl].size())) return false;
  if (tbl == kParaTblRows) {
    const int kind = ParaRuleKindOfFamily(family);
    const int rowsOfFamily = kind == kParaRulesSmall ? kRowsSmall : kind == kParaRulesQv ? kRowsQv : kQntParaRow;
    if (idx >= rowsOfFamily) return false;
    for (const SParaField& f : ParaFields(kind))
      if (f.Row == idx)
        if (SParaItemVal* e = FieldItem(s, f)) e->Changed = flag;
  }
  s->Tbl[tbl][idx].Changed = flag;
  return flag != 0;
}

void ClearParaModified(SParaDataSet* s) {
  for (auto& t : s->Tbl)
    for (SParaItemVal& e : t) e.Changed = 0;
}

}  // namespace tavi
