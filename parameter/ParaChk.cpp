/*
 * Checks a parameter entry in two stages and finds the controller items both stages need.
 * ParaEntryChk parses the text by the row's definition, then hands the value to the rules of the
 * model family; ParaAdviceChk takes a value that has passed and compares it with recommended
 * ranges. Both read controller values through the item source in the context, which the caller has
 * to keep alive during the call. An item missing online counts as 0, whereas one missing from a
 * file drops the check that rests on it.
 */
#include "parameter/ParaChk.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "parameter/ParaText.h"

namespace tavi {

namespace {

constexpr int kErrTooSmall = 260;
constexpr int kErrTooLarge = 261;
constexpr int kMsgLeadZero = 1941;

bool Bit(int32_t v, int n) { return (static_cast<uint32_t>(v) >> n) & 1u; }

// The items the checks read.
struct Keys {
  // The first keys are fixed positions, the others are found by mnemonic. A mnemonic that is not
  // found leaves Region at -1, which both item sources answer as missing.
  SParaItemKey supt{0, 0}, mvpt{0, 2}, sup2{0, 5};
  SParaItemKey mxpt{2, 15}, minv{2, 65}, mini{2, 66};
  SParaItemKey lead = ParaItemKey(kAreaAxisInfo, "LEAD"), maxv = ParaItemKey(kAreaAxisInfo, "MAXV"),
               maxa = ParaItemKey(kAreaAxisInfo, "MAXA"), atyp = ParaItemKey(kAreaAxisInfo, "ATYP"),
               mxph = ParaItemKey(kAreaAxisInfo, "MXPH"), mxpp = ParaItemKey(kAreaAxisInfo, "MXPP"),
               racc = ParaItemKey(kAreaAxisInfo, "RACC"), dpow = ParaItemKey(kAreaCntlrPara, "DPOW"),
               epls = ParaItemKey(kAreaDrvPara, "EPLS");
};
// Built on first use and then shared, so the search through the region tables by mnemonic runs
// once.
const Keys& K() {
  static const Keys k;
  return k;
}

// A check against an item: runs fn(value) unless a file lacks the item.
class Items {
 public:
  explicit Items(const SParaChkCtx& c) : c_(c) {}
  // False when the check is to be skipped.
  bool Get(SParaItemKey key, int32_t* v) const {
    *v = 0;
    if (!c_.Items) return false;
    const bool has = c_.Items->Get(key, v);
    // A missing online item still returns true with 0 in *v, so a check against a maximum then
    // refuses positive values.
    return has || c_.Items->Online();
  }

 private:
  const SParaChkCtx& c_;
};

int CheckMain(const SParaChkCtx& c, int row, int32_t v, int* infoMsg) {
  const Items items(c);
  // Brings the entry to the unit of the maximum it is compared with: 50 becomes 5000. It is 64
  // bits wide because an entry above 21474836 would overflow 32.
  const int64_t v100 = int64_t(v) * 100;
  int32_t x = 0;
  switch (row + 1) {
    case 8: case 26: case 35: case 47:
      if (v100 <= 0) return kErrTooSmall;
      if (items.Get(K().maxv, &x) && v100 > x) return kErrTooLarge;
      return 0;
    case 9:
      if (v <= 0) return kErrTooSmall;
      if (items.Get(K().maxa, &x) && v > x) return kErrTooLarge;
      return 0;
    case 16: case 169:
      return BaudToCode(v) < 0 ? kErrInputData : 0;
    // The value 97 has a support bit of its own and skips the maximum. Otherwise the controller's
    // own maximum decides if it has one, and the model row is the fallback: row 5 then takes
    // values up to 5, row 7 up to 2.
    case 25: {
      if (!c.Online) return 0;
      int32_t supt = 0;
      c.Items->Get(K().supt, &supt);
      if (v == 97 && Bit(supt, 14)) return 0;
      int32_t mxpt = 0;
      if (c.Items->Get(K().mxpt, &mxpt)) return v > mxpt ? kErrTooLarge : 0;
      if (c.ModelRow == 5 && v >= 6) return kErrTooLarge;
      if (c.ModelRow == 7 && v >= 3) return kErrTooLarge;
      return 0;
    }
    case 30: {
      if (!c.Online) return 0;
      // The low half of the controller ID decides whether 2 is allowed: set 10 needs more than 5,
      // sets 11 to 13 more than 6. Other sets allow 2 regardless.
      const int fw = static_cast<int>(c.CntlrId & 0xFFFF);
      int limit = 2;
      if (c.ParaSet == 10) limit = fw > 5 ? 2 : 1;
      if (c.ParaSet >= 11 && c.ParaSet <= 13) limit = fw > 6 ? 2 : 1;
      return v > limit ? kErrTooLarge : 0;
    }
    case 34:
      if (v100 < 1) return kErrTooSmall;
      if (items.Get(K().mxph, &x) && v100 > x) return kErrTooLarge;
      return 0;
    case 52: {
      if (!c.Online) return 0;
      int32_t mvpt = 0;
      c.Items->Get(K().mvpt, &mvpt);
      // The low four bits of mvpt mark the allowed values 0 to 3, so 0101 binary allows 0 and 2.
      // The range test comes first and keeps the shift count valid.
      return (v < 0 || v > 3 || !Bit(mvpt & 0xF, v)) ? kErrInputData : 0;
    }
    case 53:
      if (!c.Online) return 0;
      return ChkPntModeSupport(c.Axis, v) != 0 ? kErrInputData : 0;
    case 81: {
      int64_t limit = 999;
      if (items.Get(K().mxpp, &x)) limit = std::min<int64_t>(limit, x);
      // The item is a share of 255 and is turned into percent, cut down: 128 gives 50. The
      // smallest of this, the other maximum and 999 bounds the entry in both directions.
      if (items.Get(K().dpow, &x)) limit = std::min<int64_t>(limit, int64_t(x) * 100 / 255);
      if (v < -limit) return kErrTooSmall;
      if (v > limit) return kErrTooLarge;
      return 0;
    }
    case 83: {
      if (!c.Online || v == 0) return 0;
      int32_t supt = 0;
      c.Items->Get(K().supt, &supt);
      return Bit(supt, 5) ? 0 : kErrInputData;
    }
    case 95: case 96:
      return items.Get(K().mxpp, &x) && v > x ? kErrTooLarge : 0;
    case 139:
      if (!items.Get(K().lead, &x)) return 0;
      if (x == 0) {
        // The message says it: with no lead only 0 can be set.
        if (v == 0) return 0;
        *infoMsg = kMsgLeadZero;
        return -1;
      }
      // The entry has to be a whole multiple of the lead: with 1000, 3000 passes and 2500 is
      // refused. The zero case above also keeps this division valid.
      return v % x != 0 ? kErrInputData : 0;
    default:
      return 0;
  }
}

int CheckSmall(const SParaChkCtx& c, int row, int32_t v) {
  const Items items(c);
  int32_t x = 0;
  switch (row + 1) {
    case 1: {
      int32_t lead = 0, epls = 0;
      const bool haveLead = items.Get(K().lead, &lead);
      const bool haveEpls = items.Get(K().epls, &epls);
      if (!haveLead || !haveEpls) return 0;
      // Keeps the division below valid when the item reads 0.
      if (epls == 0) epls = 1;
      const bool triple = c.ModelRow == 13 || c.ModelRow == 20 || c.ModelRow == 26 || c.ModelRow == 28 ||
                          c.ModelRow == 39;
      const int64_t num = int64_t(lead) * (triple ? 3 : 1);
      // The smallest entry is the lead divided by epls, rounded up: 1000 and 800 give 2, and on
      // the rows that count the lead three times 3000 and 800 give 4. For a negative numerator the
      // plain division already rounds up.
      const int64_t need = num >= 0 ? (num + epls - 1) / epls : num / epls;  // rounded up
      return v < need ? kErrTooSmall : 0;
    }
    case 2:
      return items.Get(K().maxv, &x) && v > x ? kErrTooLarge : 0;
    case 7:
      return items.Get(K().mxph, &x) && v > x ? kErrTooLarge : 0;
    case 18: {
      if (!c.Online || v == 0) return 0;
      int32_t supt = 0;
      c.Items->Get(K().supt, &supt);
      return Bit(supt, 5) ? 0 : kErrInputData;
    }
    default:
      return 0;
  }
}

int CheckQv(const SParaChkCtx& c, int row, int32_t v) {
  if (!c.Online) return 0;
  int32_t mvpt = 0;
  c.Items->Get(K().mvpt, &mvpt);
  switch (row + 1) {
    case 5: return (v < 0 || v > 3 || !Bit(mvpt & 0xF, v)) ? kErrInputData : 0;
    // A value with bit 2 clear needs bit 9 of mvpt, so 4 passes on any controller while 0 depends
    // on that bit.
    case 6: return (!(v & 4) && !Bit(mvpt, 9)) ? kErrInputData : 0;
    default: return 0;
  }
}

}  // namespace

// Compares character by character and needs both names to end together, so "MXP" does not find
// "MXPH". The first match in the region wins.
SParaItemKey ParaItemKey(int region, const char* mnem) {
  if (region < 0 || region >= kQntRegArea) return {};
  const SRegMapArea& def = RegMapAreaTbl[region][1];
  for (int j = 0; j < def.ItemCnt; ++j) {
    const char16_t* m = RegMapItemTbl[def.FirstItem + j].Mnem;
    int k = 0;
    while (mnem[k] != 0 && m[k] == static_cast<char16_t>(mnem[k])) ++k;
    if (mnem[k] == 0 && m[k] == 0) return {region, j};
  }
  return {};
}

bool CAxisItemSrc::Get(SParaItemKey key, int32_t* value) const {
  *value = 0;
  uint16_t addr = 0;
  // Register address 0 means that the axis lacks the item, even when the lookup itself succeeds.
  if (key.Region < 0 || GetMapItemAddr(axis_, key.Region, key.Item, 0, &addr) != 0 || addr == 0) return false;
  GetMapItemLong(axis_, key.Region, key.Item, 0, value);
  return true;
}

bool CTableItemSrc::Get(SParaItemKey key, int32_t* value) const {
  *value = 0;
  // Only the information regions have tables in a data set, so keys such as region 0 or 2 are
  // missing for a file.
  const int tbl = key.Region - kAreaMfgInfo;
  if (tbl < 0 || tbl >= kQntInfoTbl) return false;
  const int idx = ParaSetElemIdx(tbl, key.Item, 0, set_);
  if (idx < 0 || set_.Tbl[tbl][idx].Reg == 0) return false;
  *value = set_.Tbl[tbl][idx].Val;
  return true;
}

int ParaSysTextToVal(int radix, const QString& text, int32_t* value) {
  int32_t v = 0;
  switch (radix) {
    case kSysRadixSigned:
      // Printing the number back refuses spellings the cell would not show itself, such as "007".
      if (DecToInt(text, &v) != 0 || QString::asprintf("%d", v) != text) return kErrInputData;
      break;
    case kSysRadixUnsigned:
      if (DecToInt(text, &v) != 0 || QString::asprintf("%u", static_cast<uint32_t>(v)) != text) return kErrInputData;
      break;
    default:
      // More than eight digits would not fit the item.
      if (text.size() > 8 || HexToInt(text, &v) != 0) return kErrInputData;
      break;
  }
  *value = v;
  return 0;
}

QString ParaSysValToText(int radix, int32_t v) {
  switch (radix) {
    case kSysRadixSigned: return QString::asprintf("%d", v);
    case kSysRadixUnsigned: return QString::asprintf("%u", static_cast<uint32_t>(v));
    default: return QString::asprintf("%08X", static_cast<uint32_t>(v));
  }
}

int ParaEntryChk(const SParaChkCtx& c, const SParaDef& def, int row, const QString& text, int32_t* value,
                 int* infoMsg) {
  int32_t v = 0;
  if (const int rc = ParaTextToVal(def, text, &v)) return rc;
  int rc = 0;
  if (c.Family == kFamilySmall)
    rc = CheckSmall(c, row, v);
  else if (c.Family == kFamilyQv)
    rc = CheckQv(c, row, v);
  else
    rc = CheckMain(c, row, v, infoMsg);
  // The caller's value changes only after both the definition and the family rules have passed.
  if (rc == 0) *value = v;
  return rc;
}

int ParaAdviceChk(const SParaChkCtx& c, int row, int32_t v) {
  if (!c.Online || !c.Items) return 0;
  const int no = row + 1;
  int32_t sup2 = 0, x = 0;
  // The results of these reads are not tested: a missing item gives 0, so its support bits are
  // clear and the advice tied to them stays off.
  c.Items->Get(K().sup2, &sup2);
  const bool main = c.Family != kFamilySmall && c.Family != kFamilyQv;
  const bool small = c.Family == kFamilySmall;
  const bool speed = (main && (no == 8 || no == 26 || no == 35 || no == 47)) || (small && no == 2);
  if (speed && !c.NoInputWarn && Bit(sup2, 25)) {
    c.Items->Get(K().minv, &x);
    // The small controllers keep their speeds in 0.01 mm/s already.
    const int64_t speed001 = small ? int64_t(v) : int64_t(v) * 100;
    if (speed001 < x) return kParaAdviceSpeed;
  }
  if (main && no == 9 && !c.NoInputWarn) {
    int32_t racc = 0;
    // A recommended acceleration of 0 counts as no recommendation.
    if (c.Items->Get(K().racc, &racc) && racc != 0 && v > racc) return kParaAdviceAcc;
  }
  const bool band = (main && no == 10) || (small && no == 1) || (c.Family == kFamilyQv && no == 2);
  if (band) {
    int32_t atyp = 0;
    c.Items->Get(K().atyp, &atyp);
    // Needs bit 24 in both items. This test and the one on rows 95 and 96 return an ordinary limit
    // error, and the setting that silences the speed and acceleration advice does not reach them.
    if (Bit(sup2, 24) && Bit(atyp, 24)) {
      c.Items->Get(K().mini, &x);
      if (v < x) return kErrTooSmall;
    }
  }
  if (main && (no == 95 || no == 96) && !Bit(sup2, 3) && v < 1) return kErrTooSmall;
  return 0;
}

}  // namespace tavi
