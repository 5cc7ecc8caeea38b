#pragma once
// All press programs of one table, without widgets: the records, the
// per-program choices and switches, the cell texts of the seven grids,
// the working limits and initial values, and the changed marks; the
// editing rules, the checks before a write, and the conversions between
// cells and records and to and from a program file's words.
//
// Cells are addressed by program (0..63) and item (0..50, PrssItemTbl).
// The limits are computed against the axis set with SetAxis (none: the
// limits of a table opened from a file).
#include <QString>

#include <cstdint>

#include "data/PrssPrg.h"
#include "press/PrssItem.h"

namespace tavi {

class CPrssPrgTbl {
 public:
  // online: the table belongs to an axis (else it was made from a file).
  CPrssPrgTbl(bool online, int count);

  void SetAxis(const IPrssAxis* axis) { axis_ = axis; }
  const IPrssAxis* Axis() const { return axis_; }
  bool Online() const { return online_; }
  int Count() const { return count_; }
  void SetCount(int n);

  // ---- Rules ----------------------------------------------------------------------
  // Working limits and initial values of one program for a mode.
  void SetPrssItemLmt(int prg, int mode);
  void SetAllLmt();  // every program with its mode
  bool IsPrssCellActive(int prg, int item) const;
  // Checks one typed cell and normalises its text: 0, 290, 260 or 261.
  int ChkPrssCell(int prg, int item);
  // The cross checks of an active program: 0 or a press-program alarm
  // code; *item the cell it concerns (-1 none).
  int ChkPrssPrg(int prg, int* item = nullptr) const;
  // Whether the axis offers a mode (PME0, or 0..8 without it).
  bool ModeOffered(int mode) const;

  // ---- Cells and records ----------------------------------------------------------
  // The record of a program from its cells: -1 and *badItem when a number
  // cannot be read (blank reads 0).
  int CellsToRec(int prg, SPrssPrg* out, int* badItem = nullptr) const;
  // Takes the record of a program into its choices and cells (an empty
  // program keeps its cells), then all choice texts.
  void ShowPrg(int prg);
  void ShowAll();
  void PrgListCellsText();
  QString ChoiceText(int prg, int item) const;
  // Initial values into a program that becomes defined.
  void DfltPrgCells(int prg);

  // ---- Editing --------------------------------------------------------------------
  // Finishes a typed cell: 0 (marked when it differs from the start text),
  // or the code of its check, with the start text put back.
  int CommitPrssCell(int prg, int item, const QString& startText);
  // The choice dialogs and switches. Mode, link and gain: false when
  // nothing changed. Toggle (items 4, 10, 16, 23, 41, 47): the code of the
  // check of the approach end or explore limit after 16 or 23 (0 passed),
  // *checked that item.
  bool ChooseMode(int prg, int mode);
  bool ChooseLink(int prg, int link);
  bool ChooseGain(int prg, int gain);
  int Toggle(int prg, int item, int* checked = nullptr);
  bool SetComment(int prg, const QString& text);
  void MarkPrssCellChg(int prg, int item, bool on);
  void ClearPrssCellChg();
  bool PrgChanged(int prg) const;

  // ---- Files ----------------------------------------------------------------------
  // The 8,192 words of a program file: the records of programs below the
  // count, zero words after them.
  void ToFileWords(uint16_t* words) const;
  // Takes count programs from a file's words (all shown, marks cleared).
  void FromFileWords(const uint16_t* words, int count);

  // ---- State ----------------------------------------------------------------------
  SPrssPrg Rec[kQntPrssPrgMax];
  int32_t Mode[kQntPrssPrgMax];
  int32_t Link[kQntPrssPrgMax];
  int32_t Gain[kQntPrssPrgMax];
  bool SwAprch[kQntPrssPrgMax], SwExpl[kQntPrssPrgMax], SwDprs[kQntPrssPrgMax], SwRtrn[kQntPrssPrgMax];
  bool SwNoRtrn[kQntPrssPrgMax], SwJdgDist[kQntPrssPrgMax];
  QString Cell[kQntPrssPrgMax][kQntPrssItem];
  SPrssItemLmt Lmt[kQntPrssPrgMax][kQntPrssItem];
  int32_t Init[kQntPrssPrgMax][kQntPrssItem];
  bool Chg[kQntPrssPrgMax][kQntPrssItem];
  bool AnyChg = false;
  bool LmtSet = false;

 private:
  // A cell read for the cross checks: 1 read, 0 blank, -1 unreadable.
  int CellVal(int prg, int item, int32_t* v) const;
  bool StageOn(int prg, int group) const;

  bool online_;
  int count_;
  const IPrssAxis* axis_ = nullptr;
};

}  // namespace tavi
