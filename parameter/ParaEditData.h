#pragma once
// The data of one register-controller parameter editor, without widgets:
// the five tables of information-region items and the parameter list,
// built from a connected axis's register map or read from a parameter
// file; the editable flags of the list rows; packing and marking; and the
// register lines of the parameter file the editor saves.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

#include "data/ParaDef.h"
#include "data/files/ParaSet.h"

namespace tavi {

class CParaEditData {
 public:
  // ---- Building ------------------------------------------------------------------
  // A window on a connected axis: the tables laid out by the axis's map
  // (values follow from the read), the rows named and judged editable by
  // the axis's definition set and capabilities.
  void BuildOnline(int axis, bool sysMode);
  // A window on a file (axis 16): reads it. 0, 267, 269, or 273 when the
  // file names no known controller.
  int OpenFile(const QString& path, bool sysMode);

  // After the read of the five regions: every item takes its value from
  // the axis's register image, the rows are unpacked and judged again.
  void TakeItemsFromAxis();
  // The rows' editable flags after a read.
  void JudgeRowsAfterRead();

  // ---- Editing ---------------------------------------------------------------------
  const SParaDef& Def(int row) const;   // the definition of list row `row` (No. row + 1)
  bool HasHelp() const;                 // a row of the set has a help text
  // Packs the rows into the items (user mode; nothing in system mode).
  void Pack();
  // Marks a record (and for a row its item) modified and the data with it.
  void Mark(int tbl, int idx);
  void ClearModified();
  // A record of a table, or null.
  SParaItemVal* Rec(int tbl, int idx);
  const SParaItemVal* Rec(int tbl, int idx) const;
  // At least one item was supplied by the file.
  bool AnySupplied() const;

  // ---- Files -----------------------------------------------------------------------
  // The register lines of the parameter file: addresses and values in the
  // order written.
  void FileRegisters(std::vector<uint16_t>* addrs, std::vector<uint16_t>* vals) const;
  // Packs (user mode) and writes the file: 0, 268, 259.
  int SaveFile(const QString& path, const QDateTime* when = nullptr);

  // ---- State -----------------------------------------------------------------------
  int Axis = kAxisFileSlot;
  bool Online = false;
  bool SysMode = false;
  int ModelRow = 2;
  uint32_t CntlrId = 0;
  int ParaSet = kParaSetUnknown;
  int Family = 1;
  SParaDataSet Set;
  bool Modified = false;
  // A window on a file: the file's registers, their present flags, its
  // version words and path.
  std::vector<uint16_t> Img;
  std::vector<uint8_t> Present;
  uint32_t PcWord = 0;
  uint32_t ChkWord = 0;
  QString Path;
  bool FileCut = false;  // the file ended before registers its header announces

  static constexpr int kAxisFileSlot = 16;

 private:
  void LayoutRows();
  bool RowHasStore(int row) const;
  std::vector<uint8_t> rowEditable_;  // editable as built, before the reads judge again
};

// The model family of a model row (the family column; 1 for an unknown row).
int ParaFamilyOfModel(int modelRow);

}  // namespace tavi
