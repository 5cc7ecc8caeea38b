#pragma once
// Checks a register-dump backup must pass before it is written into a
// controller, and the layouts that a restore with re-initialisation uses.
// Plain code: the boxes that report a refusal are the caller's
// (ShowBkupChkErr in InfoCtgryForm.h shows them).
#include <cstdint>

#include "data/files/ParaSet.h"

namespace tavi {

// Alarm-table code of a backup whose information regions have another
// layout than the controller's ("ﾃﾞｰﾀﾊﾞｰｼﾞｮﾝ不整合ｴﾗｰ").
constexpr int kErrBkupVersion = 0x123;

// The controller type of a dump must give the axis's parameter-definition
// set. A dump of unknown type (no controller ID, or a code this program
// does not know) never fits. 0, or kErrFileFormat.
int ChkBkupCntlrType(int axis, uint32_t fileCtlId);

// The format words of the dump's directory entries of the five information
// regions (5..9, in that order); 0 for a region the dump has no entry for.
void GetBkupInfoFormats(const uint16_t* values, uint16_t fmt[kQntInfoTbl]);

// The dump's information regions against the axis's: regions 6..9 must
// have the same format high byte, except that a file's region 6 of layout
// 0 fits an axis of layout 1; region 5 is not compared. 0, or
// kErrBkupVersion.
int ChkBkupInfoFormats(int axis, const uint16_t fmt[kQntInfoTbl]);

// Both checks, type first, and every region 6..9 must have an entry in the
// dump: 0, kErrFileFormat or kErrBkupVersion; fmt receives the dump's five
// format words either way.
int ChkBkupDump(int axis, const uint16_t* values, uint32_t fileCtlId, uint16_t fmt[kQntInfoTbl]);

// An item of an information area (0..4 = regions 5..9) as the parameter
// data set numbers it.
struct SBkupItemRef {
  uint8_t Area;
  uint8_t Item;
};

// How a restore with re-initialisation reads a dump of a smaller
// controller into a register controller of the model code: the model row
// and parameter-definition set that describe the dump, and the items that
// keep the value the re-initialisation gave them.
struct SBkupInitModel {
  uint16_t ModelCode;
  int32_t ModelRow;
  int32_t ParaSet;
  const SBkupItemRef* Kept;
  int32_t QntKept;
};

// The row of a controller model code, or null when a restore with
// re-initialisation is not defined for it.
const SBkupInitModel* FindBkupInitModel(uint16_t modelCode);

// Clears the writable mark of the kept items (every record), so that a
// write of the data set leaves them alone.
void ClearBkupKeptItems(const SBkupInitModel& model, SParaDataSet* set);

}  // namespace tavi
