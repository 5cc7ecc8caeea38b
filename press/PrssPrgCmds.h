#pragma once
// The editing commands of the press program table beyond typing: the copy
// and paste of a whole program (one copy pastes once), setting every
// acceleration and deceleration of a program at once, taking a position
// into a cell, and the check that a file gets no empty cell. Widget-free;
// the window asks the questions and redraws.
#include <QString>

#include <cstdint>

#include "press/PrssPrgTbl.h"

namespace tavi {

// The copied program: mode, switches, link, gain set and the texts of its
// comment and number cells (indexed by item, the others empty).
struct SDatPrgSrcCpy {
  int32_t Mode = -1;
  bool NoRtrn = false;
  int32_t Link = -1;
  int32_t Gain = 0;
  bool JdgDist = false, Aprch = false, Expl = false, Dprs = false, Rtrn = false;
  QString Text[kQntPrssItem];
};

class CPrssPrgClip {
 public:
  void Copy(const CPrssPrgTbl& t, int prg);
  bool Available() const { return available_; }
  const SDatPrgSrcCpy& Data() const { return buf_; }
  // Pastes into prg (the caller has asked before pasting over a defined
  // program): false when nothing was to be done (an empty program over an
  // empty one). The buffer is spent either way.
  bool Paste(CPrssPrgTbl& t, int prg);

 private:
  SDatPrgSrcCpy buf_;
  bool available_ = false;
};

// The acceleration and deceleration items one set-all command fills.
extern const int kPrssAdcItems[10];
// The position items a current position can be taken into.
extern const int kPrssPosItems[7];
bool IsPrssAdcItem(int item);
bool IsPrssPosItem(int item);

// The value of a set-all command from the typed text: true and its text
// (the press acceleration's decimals) when it lies within the working
// limits of that program's press acceleration.
bool ChkPrssSetAllAdc(const CPrssPrgTbl& t, int prg, const QString& text, QString* formatted);
// Sets every acceleration and deceleration cell of prg whose text differs
// (disabled stages too), marking them; the number of cells set.
int SetPrssSetAllAdc(CPrssPrgTbl& t, int prg, const QString& formatted);

// A position (0.001 mm) into a cell, finished as a typed one: 0 or the
// cell check's code (the cell keeps its text then).
int TakePrssPosNow(CPrssPrgTbl& t, int prg, int item, int32_t pos);

// The first empty number cell of a program with mode 1 or more below the
// count (items 2..50): true and where.
bool FindPrssEmptyCell(const CPrssPrgTbl& t, int* prg, int* item);

}  // namespace tavi
