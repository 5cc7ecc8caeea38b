#pragma once
// The checks of a value entered into the register-controller parameter
// editor: the syntax of the region tabs' radix, the row's definition
// (syntax and limits), the rules per parameter number that depend on the
// model family and on the controller's capabilities and maximum values,
// and the advice stage that flags values outside the recommended range.
//
// Controller values come through IParaItemSrc: online from the axis's
// register image (an item the controller lacks reads as 0 and the check
// goes on), for a window on a file from the window's own region tables
// (an item the file lacks skips its check).
#include <QString>

#include <cstdint>

#include "data/ParaDef.h"
#include "data/files/ParaSet.h"

namespace tavi {

// An item by region and item number (record 0).
struct SParaItemKey {
  int Region = -1;
  int Item = -1;
};
// The item of a region with that mnemonic (larger variant); Region -1 when none.
SParaItemKey ParaItemKey(int region, const char* mnem);

class IParaItemSrc {
 public:
  virtual ~IParaItemSrc() = default;
  // True with the value when the item exists; false when it does not
  // (*value is then 0).
  virtual bool Get(SParaItemKey key, int32_t* value) const = 0;
  // Online sources answer every item (0 for a missing one); a file's
  // source skips the checks of the items it lacks.
  virtual bool Online() const = 0;
};

// The axis's register image.
class CAxisItemSrc final : public IParaItemSrc {
 public:
  explicit CAxisItemSrc(int axis) : axis_(axis) {}
  bool Get(SParaItemKey key, int32_t* value) const override;
  bool Online() const override { return true; }

 private:
  int axis_;
};

// The region tables of a data set (regions 5..9 only).
class CTableItemSrc final : public IParaItemSrc {
 public:
  explicit CTableItemSrc(const SParaDataSet& set) : set_(set) {}
  bool Get(SParaItemKey key, int32_t* value) const override;
  bool Online() const override { return false; }

 private:
  const SParaDataSet& set_;
};

// What the checks know of the window.
struct SParaChkCtx {
  int Family = 1;               // model family column
  int ParaSet = kParaSetUnknown;
  int ModelRow = -1;
  uint32_t CntlrId = 0;
  int Axis = -1;                // 0..15 online
  bool Online = false;
  bool NoInputWarn = false;     // settings Flg0 bit 7: no advice on the speed rows
  const IParaItemSrc* Items = nullptr;
};

// Radixes of the region tabs (ComboBox1).
enum ParaSysRadix : int { kSysRadixSigned = 0, kSysRadixUnsigned = 1, kSysRadixHex = 2 };

// The value of an item cell of a region tab typed in the radix: 0, or 290.
int ParaSysTextToVal(int radix, const QString& text, int32_t* value);
// An item's value shown in the radix ("%d", "%u", "%08lX").
QString ParaSysValToText(int radix, int32_t value);

// Entry check of a list row (No. row + 1) of the set: 0 with *value, 260,
// 261, 290, or -1 when the refusal was a message of its own (*infoMsg
// receives the message number, 1941 when the ball screw lead is 0).
int ParaEntryChk(const SParaChkCtx& ctx, const SParaDef& def, int row, const QString& text, int32_t* value,
                 int* infoMsg);

// Advice check of an accepted list-row value (online windows only; 0 for
// anything else): 0, 260, 1028 (speed below the recommended minimum) or
// 1029 (acceleration above the recommended maximum).
int ParaAdviceChk(const SParaChkCtx& ctx, int row, int32_t value);

// Advice codes.
constexpr int kParaAdviceSpeed = 1028;
constexpr int kParaAdviceAcc = 1029;

}  // namespace tavi
