/*
 * Ties each press item number to its place in the editor grids, its fixed limits and its field in
 * a program record. A row's position in the item table is the item number, and the field switch
 * relies on those numbers. Typed text is parsed to a scaled integer, stored by item number, and
 * turned back into text with the item's decimals. Comments go separately, as code page bytes in a
 * fixed field. The axis adapter at the end gives the limit rules read access to the register
 * image.
 */
#include "press/PrssItem.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/RegImage.h"
#include "platform/CodePage.h"

namespace tavi {

namespace {
constexpr uint8_t H = kPrssKindHeader, T = kPrssKindText, C = kPrssKindChoice, N = kPrssKindNumber;
constexpr int32_t kPos = 9999999, kVel = 999999, kAcc = 999, kLoad = 9999999, kLoadJ = 99999999, kTime = 9999;
}  // namespace

// The rows must keep this order because item numbers are indexes into the table: the groups start
// at 0, 9, 15, 22, 29, 40 and 46. Limits are scaled by the decimals, so kPos with 3 decimals
// stands for 9999.999.
const SPrssItemDef PrssItemTbl[kQntPrssItem] = {
    // Overall.
    {0, 0, 1428, 63, 0, 2, 0, H},
    {0, 1, 1355, 0, 0, 64, 0, T},
    {0, 2, 1345, 0, 0, 1, 0, C},
    {0, 3, 1356, kPos, -kPos, 4, 3, N},
    {0, 4, 1386, 0, 0, 1, 0, C},
    {0, 5, 1391, 0, 0, 1, 0, C},
    {0, 6, 1390, 3, 0, 1, 0, C},
    {0, 7, 1411, kTime, 0, 3, 1, N},
    {0, 8, 1412, kTime, 0, 3, 1, N},
    // Judgement.
    {1, 0, 1428, 63, 0, 2, 0, H},
    {1, 1, 1383, 0, 0, 1, 0, C},
    {1, 2, 1375, kPos, -kPos, 4, 3, N},
    {1, 3, 1376, kPos, -kPos, 4, 3, N},
    {1, 4, 1377, kLoadJ, 0, 6, 2, N},
    {1, 5, 1378, kLoadJ, 0, 6, 2, N},
    // Approach.
    {2, 0, 1428, 63, 0, 2, 0, H},
    {2, 1, 1429, 0, 0, 1, 0, C},
    {2, 2, 1363, kVel, 0, 4, 2, N},
    {2, 3, 1364, kAcc, 1, 1, 2, N},
    {2, 4, 1365, kAcc, 1, 1, 2, N},
    {2, 5, 1366, kPos, -kPos, 4, 3, N},
    {2, 6, 1367, kLoad, 1, 5, 2, N},
    // Explore.
    {3, 0, 1428, 63, 0, 2, 0, H},
    {3, 1, 1429, 0, 0, 1, 0, C},
    {3, 2, 1363, kVel, 0, 4, 2, N},
    {3, 3, 1364, kAcc, 1, 1, 2, N},
    {3, 4, 1365, kAcc, 1, 1, 2, N},
    {3, 5, 1368, kLoad, 1, 5, 2, N},
    {3, 6, 1369, kPos, -kPos, 4, 3, N},
    // Press.
    {4, 0, 1428, 63, 0, 2, 0, H},
    {4, 1, 1363, kVel, 0, 4, 2, N},
    {4, 2, 1364, kAcc, 1, 1, 2, N},
    {4, 3, 1365, kAcc, 1, 1, 2, N},
    {4, 4, 1367, kLoad, 1, 5, 2, N},
    {4, 5, 1366, kPos, -kPos, 4, 3, N},
    {4, 6, 1370, kTime, 0, 3, 1, N},
    {4, 7, 1371, kTime, 0, 3, 1, N},
    {4, 8, 1372, kLoadJ, 1, 6, 2, N},
    {4, 9, 1373, kPos, -kPos, 4, 3, N},
    {4, 10, 1374, kVel, 0, 4, 2, N},
    // Depress.
    {5, 0, 1428, 63, 0, 2, 0, H},
    {5, 1, 1429, 0, 0, 1, 0, C},
    {5, 2, 1363, kVel, 0, 4, 2, N},
    {5, 3, 1364, kAcc, 1, 1, 2, N},
    {5, 4, 1365, kAcc, 1, 1, 2, N},
    {5, 5, 1368, kLoad, 1, 5, 2, N},
    // Return.
    {6, 0, 1428, 63, 0, 2, 0, H},
    {6, 1, 1429, 0, 0, 1, 0, C},
    {6, 2, 1363, kVel, 0, 4, 2, N},
    {6, 3, 1364, kAcc, 1, 1, 2, N},
    {6, 4, 1365, kAcc, 1, 1, 2, N},
};

const int PrssGrpRows[kQntPrssGrp] = {9, 6, 7, 7, 11, 6, 5};
const int PrssGrpMsg[kQntPrssGrp] = {1422, 1362, 1423, 1424, 1425, 1426, 1427};

// Group 4, row 5 gives 34, the press end position: group 4 starts at index 29.
int PrssItemOfCell(int group, int row) {
  for (int i = 0; i < kQntPrssItem; ++i)
    if (PrssItemTbl[i].Group == group && PrssItemTbl[i].Row == row) return i;
  return kQntPrssItem;
}

namespace {

// The 32-bit field of a number item, or the 16-bit one (null the other).
void ItemField(SPrssPrg& r, int item, int32_t** l, int16_t** s) {
  *l = nullptr;
  *s = nullptr;
  // At most one pointer gets set. Header, comment and choice items leave both null, so reading
  // them gives 0 and writing them does nothing.
  switch (item) {
    case 3: *l = &r.PosOrg; break;
    case 7: *s = &r.TimeWait; break;
    case 8: *s = &r.TimeLmtPrg; break;
    case 11: *l = &r.JdgPosMax; break;
    case 12: *l = &r.JdgPosMin; break;
    case 13: *l = &r.JdgLoadMax; break;
    case 14: *l = &r.JdgLoadMin; break;
    case 17: *l = &r.VelAprch; break;
    case 18: *s = &r.AccAprch; break;
    case 19: *s = &r.DclAprch; break;
    case 20: *l = &r.PosEndAprch; break;
    case 21: *l = &r.LoadMaxAprch; break;
    case 24: *l = &r.VelExpl; break;
    case 25: *s = &r.AccExpl; break;
    case 26: *s = &r.DclExpl; break;
    case 27: *l = &r.LoadEndExpl; break;
    case 28: *l = &r.PosLmtExpl; break;
    case 30: *l = &r.VelPrss; break;
    case 31: *s = &r.AccPrss; break;
    case 32: *s = &r.DclPrss; break;
    case 33: *l = &r.LoadMaxPrss; break;
    case 34: *l = &r.PosEndPrss; break;
    case 35: *s = &r.TimeStopPrss; break;
    case 36: *s = &r.TimeLmtPrss; break;
    case 37: *l = &r.LoadSwPrss; break;
    case 38: *l = &r.PosSwPrss; break;
    case 39: *l = &r.VelSwPrss; break;
    case 42: *l = &r.VelDprs; break;
    case 43: *s = &r.AccDprs; break;
    case 44: *s = &r.DclDprs; break;
    case 45: *l = &r.LoadEndDprs; break;
    case 48: *l = &r.VelRtrn; break;
    case 49: *s = &r.AccRtrn; break;
    case 50: *s = &r.DclRtrn; break;
    default: break;
  }
}

}  // namespace

int32_t GetPrssItemVal(const SPrssPrg& rec, int item) {
  int32_t* l;
  int16_t* s;
  // The cast lets reads and writes share one field switch; the record is not modified here.
  ItemField(const_cast<SPrssPrg&>(rec), item, &l, &s);
  return l ? *l : s ? *s : 0;
}

void SetPrssItemVal(SPrssPrg* rec, int item, int32_t value) {
  int32_t* l;
  int16_t* s;
  ItemField(*rec, item, &l, &s);
  if (l) *l = value;
  // The table maxima of the 16-bit items are 999 and 9999, which fit this narrower field.
  if (s) *s = static_cast<int16_t>(value);
}

QString PrssModeListText(int mode) {
  if (mode < 0 || mode > 9) return {};
  // Modes 0 to 8 use texts 1346 to 1354. Number 1355 is already the comment's label, so mode 9
  // needs a separate one.
  return MsgText(mode == 9 ? 1568 : 1346 + mode);
}

// Writes *value only when it returns 1. With 3 decimals, "1.5" gives 1500. A finite number beyond
// 32 bits is clamped and still counts as read, so a later limit check can call it too large or too
// small instead of unreadable.
int ParsePrssNum(const QString& text, int decimals, int32_t* value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  double v = 0;
  if (DecToDbl(t, &v) != 0) return -1;
  const double scaled = v * Pow10Int(decimals);
  if (!std::isfinite(scaled)) return -1;
  // Beyond the 32-bit range it is simply too large or too small.
  *value = scaled >= 2147483647.0 ? INT32_MAX : scaled <= -2147483647.0 ? -INT32_MAX : RoundToInt(scaled);
  return 1;
}

QString PrssNumText(int32_t value, int decimals) {
  QString s;
  IntDecToText(value, decimals, QChar(u'.'), &s);
  return s;
}

QString PrssCmntText(const SPrssPrg& rec) {
  const char* p = reinterpret_cast<const char*>(rec.Cmnt);
  // A comment that fills the whole field has no NUL, so the length search must stop at the field
  // size.
  return DecodeText(QByteArray(p, static_cast<qsizetype>(strnlen(p, sizeof rec.Cmnt))));
}

void SetPrssCmnt(SPrssPrg* rec, const QString& text) {
  // Character by character, so that a double-byte character is never cut
  // in half at the 64th byte.
  QByteArray out;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is encoded as one character; its halves mean nothing to the encoder on
    // their own.
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray ch = EncodeText(text.mid(i, n));
    // With 63 bytes used, a two-byte character ends the loop and the 64th byte stays zero.
    if (out.size() + ch.size() > static_cast<qsizetype>(sizeof rec->Cmnt)) break;
    out += ch;
    i += n;
  }
  // Clearing the tail removes remains of a longer comment and lets two comments be compared byte
  // by byte.
  std::memset(rec->Cmnt, 0, sizeof rec->Cmnt);
  std::memcpy(rec->Cmnt, out.constData(), static_cast<size_t>(out.size()));
}

namespace {

class CStorePrssAxis final : public IPrssAxis {
 public:
  explicit CStorePrssAxis(int axis) : axis_(axis) {}
  int32_t Long(MapItemRef it) const override {
    int32_t v = 0;
    // The call's result is not checked; v starts at 0 to serve as the value of an absent item.
    GetMapItemLong(axis_, it.Area, it.Item, 0, &v);
    return v;
  }
  bool Has(MapItemRef it) const override { return HasMapItem(axis_, it); }

 private:
  int axis_;
};

}  // namespace

std::unique_ptr<IPrssAxis> MakeStorePrssAxis(int axis) { return std::make_unique<CStorePrssAxis>(axis); }

}  // namespace tavi
