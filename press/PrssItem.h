#pragma once
// The items of a press program as its editors show them: the fixed item
// table (51 rows in 7 groups, one group per grid), the values of the
// number items in a record, the choice texts, and the axis parameters the
// limits are computed from, read through IPrssAxis.
#include <QString>

#include <cstdint>
#include <memory>

#include "data/PrssPrg.h"
#include "data/RegMap.h"

namespace tavi {

constexpr int kQntPrssItem = 51;
constexpr int kQntPrssGrp = 7;

enum PrssItemKind : uint8_t { kPrssKindHeader = 0, kPrssKindText = 1, kPrssKindChoice = 2, kPrssKindNumber = 3 };

// Items the rules name.
enum PrssItemNo : int {
  kPiCmnt = 1, kPiMode = 2, kPiOrg = 3, kPiNoRtrn = 4, kPiLink = 5, kPiGain = 6, kPiTimeLmtPrg = 8,
  kPiJdgKind = 10, kPiJdgPosMax = 11, kPiJdgPosMin = 12, kPiJdgLoadMax = 13, kPiJdgLoadMin = 14,
  kPiAprchOn = 16, kPiAprchEnd = 20, kPiExplOn = 23, kPiExplVel = 24, kPiExplLmt = 28,
  kPiPrssEnd = 34, kPiPrssSwPos = 38, kPiPrssSwVel = 39, kPiDprsOn = 41, kPiDprsEndLoad = 45, kPiRtrnOn = 47,
};

struct SPrssItemDef {
  int8_t Group;      // grid 0..6
  int8_t Row;        // row within the group (0: the program numbers)
  int16_t LabelMsg;  // label text number
  int32_t Max;       // in the item's unit
  int32_t Min;
  uint8_t Digits;    // integer digits; the comment's width in half-width columns
  uint8_t Decimals;
  uint8_t Kind;      // PrssItemKind
};
extern const SPrssItemDef PrssItemTbl[kQntPrssItem];
extern const int PrssGrpRows[kQntPrssGrp];  // 9, 6, 7, 7, 11, 6, 5
extern const int PrssGrpMsg[kQntPrssGrp];   // heading text numbers

// The first item of that group and row, kQntPrssItem when none.
int PrssItemOfCell(int group, int row);

// Working limits of one item of one program.
struct SPrssItemLmt {
  int32_t Max = 0;
  int32_t Min = 0;
  uint8_t Digits = 0;
  uint8_t Decimals = 0;
  uint8_t Kind = 0;
};

// Value of a number item in a record, and storing one.
int32_t GetPrssItemVal(const SPrssPrg& rec, int item);
void SetPrssItemVal(SPrssPrg* rec, int item, int32_t value);

// FlgPrg bits.
enum : uint32_t {
  kPrgFlgJdgDist = 1u << 0, kPrgFlgNoRtrn = 1u << 1, kPrgFlgAprch = 1u << 8, kPrgFlgExpl = 1u << 9,
  kPrgFlgDprs = 1u << 10, kPrgFlgRtrn = 1u << 11, kPrgFlgStages = 0xF00u,
};
constexpr int kPrgFlgGainShift = 20;

// Text of press mode m (0..9, "0:..." as the mode choice lists it).
QString PrssModeListText(int mode);

// A typed number: trimmed, '.' or ',' as the point, scaled by 10^decimals
// and rounded half away from zero. 1 read, 0 blank, -1 unreadable or out
// of the 32-bit range.
int ParsePrssNum(const QString& text, int decimals, int32_t* value);
// The number as the grids show it ('.' as the point).
QString PrssNumText(int32_t value, int decimals);

// The comment bytes of a record (up to the first NUL) as text, and a text
// cut to at most 64 bytes of the file code page at a character boundary.
QString PrssCmntText(const SPrssPrg& rec);
void SetPrssCmnt(SPrssPrg* rec, const QString& text);

// The parameters of the axis whose programs are edited. Long() is the
// value of record 0 of a map item (0 when absent), Has() whether the map
// gives it an address.
class IPrssAxis {
 public:
  virtual ~IPrssAxis() = default;
  virtual int32_t Long(MapItemRef item) const = 0;
  virtual bool Has(MapItemRef item) const = 0;
};
// Over the data store's register image of an axis.
std::unique_ptr<IPrssAxis> MakeStorePrssAxis(int axis);

// Map items of the limits (besides those of RegMap.h).
namespace pi {
constexpr MapItemRef MXPH{6, 7}, MXPF{6, 10}, SEDV{6, 30}, MXPV{6, 31}, PSHV{7, 14}, FPRS{7, 79}, LCAP{3, 32};
}  // namespace pi

}  // namespace tavi
