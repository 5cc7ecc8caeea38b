#pragma once
// What must hold before the parameters of a register controller's editor
// are written: whether the data of one model may go to a controller of
// another (and what has to be left out or prepared), the plausibility of
// the network and electronic-gear settings, and the layout versions of the
// five information regions.
#include <cstdint>
#include <vector>

#include "data/files/ParaSet.h"

namespace tavi {

// Model compatibility of a file written to a controller.
struct SParaCompat {
  int Code = 0;                 // 0 accepted, 270 refused
  bool InitUserDat = false;     // controller command 0xF3 and a restart come first
  bool DropHighOutput = false;  // message 1190: ATYP bit 18 cleared, BUDO written 0
  // Items that become non-editable and are not written: (table 1..3, item).
  std::vector<std::pair<int, int>> Locked;
};

// fileRow: the model row of the window's data; cntlrRow and typeCode: the
// target's; modbus: the protocol in force; maker: maker mode.
SParaCompat ParaModelCompat(int fileRow, int cntlrRow, uint16_t typeCode, bool modbus, bool maker);

// Applies the locks to the window's items (not editable, not written).
void ApplyParaCompatLocks(const SParaCompat& c, SParaDataSet* set);

// What the plausibility checks know of the target controller.
struct SParaTarget {
  int ModelRow = -1;
  uint32_t Sup2 = 0;
  // Whether the target has an item, by table (0..4) and item number.
  std::vector<std::vector<uint8_t>> Has;
  bool HasItem(int tbl, int item) const;
};
// The target as an axis of the data store.
SParaTarget ParaTargetOfAxis(int axis);

// A plausibility failure: the code and the parameter number it is about.
struct SParaPlausErr {
  int Code = 0;   // 0 none, 260, 261, 290
  int No = 0;
};
// The checks on the packed items of the window's data set.
SParaPlausErr ParaPlausChk(const SParaDataSet& set, const SParaTarget& target);

// The format words of the window's regions against the target's: 0, or
// 291 when a region's layout version differs.
int ParaFormatChk(const int16_t windowFormats[kQntInfoTbl], const uint16_t targetFormats[kQntInfoTbl]);

}  // namespace tavi
