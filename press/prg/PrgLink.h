#pragma once
// The chains of linked press programs: for every start program, the
// programs the controller runs one after another (each with its wait time)
// until one has no link or the chain comes back to a program it has run
// (a return cell names it). A search key ("P%02d") marks every chain that
// passes through a program; a filter keeps only those. Widget-free.
#include <QString>

#include <cstdint>
#include <vector>

#include "data/PrssPrg.h"

namespace tavi {

struct SPrgLinkDat {
  int16_t ModePrss = -1;   // -1 not defined, 0 invalid, 1..9 a press mode
  int16_t NoPrgLink = -1;  // 0..63, -1 none
  uint16_t TimeWait = 0;   // 0.1 s
};

// The link data of a program record: none for a program with mode -1 or 0.
SPrgLinkDat PrgLinkOfRec(const SPrssPrg& rec);
// Out of a mode/link word (PMCP: mode high, link low) and a time word
// (PRTM: wait time low).
SPrgLinkDat PrgLinkOfWords(uint32_t pmcp, uint32_t prtm);

// One cell of a chain.
struct SPrgLinkCell {
  QString Text;
  bool Grey = false;  // a program with mode -1 or 0, or a link outside the programs
};

// One row the grid shows: its start program and its cells.
struct SPrgLinkRow {
  int Start = 0;
  std::vector<SPrgLinkCell> Cells;
};

class CPrgLinkTbl {
 public:
  // The chains of count programs (1..64).
  void Build(const SPrgLinkDat* dat, int count);
  int Count() const { return count_; }
  const std::vector<SPrgLinkCell>& Chain(int start) const { return chain_[start]; }

  // Search key of a search box item: 0 "--", i "P%02d" of program i - 1.
  static QString Key(int item);
  // Marks the chains that show the key of the item; the first becomes
  // FirstMatch (kept when none matches).
  void Search(int item);
  int Item() const { return item_; }
  bool Match(int start) const { return start >= 0 && start < count_ && match_[start]; }
  int FirstMatch() const { return firstMatch_; }
  void ResetFirstMatch() { firstMatch_ = 0; }

  // The rows the grid shows: all, or with the filter only the marked ones
  // (no filter with item 0). *top: the index of the first matching row among
  // them (0 when it is not shown); *cols: the longest chain's cell count.
  std::vector<SPrgLinkRow> Rows(bool filter, int* top = nullptr, int* cols = nullptr) const;
  // The shown row that a program starts (-1 when it is hidden).
  int RowOf(int start, bool filter) const;

  // The cell's text holds the current search key (drawn bold red).
  bool HasKey(const QString& text) const;

 private:
  int count_ = 0;
  int item_ = 0;
  int firstMatch_ = 0;
  bool match_[kQntPrssPrgMax] = {};
  std::vector<SPrgLinkCell> chain_[kQntPrssPrgMax];
};

}  // namespace tavi
