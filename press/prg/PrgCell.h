#pragma once
// One press program as the single program editor lays it out: eight
// two-column grids (one per stage or settings group), the rows each of the
// three views shows, the labels that follow the press mode, the working
// limits and default values of every cell, the cell check and the cross
// checks of the whole program, the typed-cell commit with its change marks,
// the key moves between shown rows, and which parts of the stage diagram a
// focused grid lights. Widget-free; the window only mirrors it.
#include <QString>

#include <cstdint>
#include <functional>

#include "data/PrssPrg.h"
#include "press/PrssItem.h"

namespace tavi {

constexpr int kQntPrgGrid = 8;
constexpr int kQntPrgRow = 10;

// Grid indexes.
enum PrgGrid : int {
  kGrdPosHome = 0, kGrdApproach = 1, kGrdExplore = 2, kGrdPress = 3,
  kGrdDepress = 4, kGrdReturn = 5, kGrdJudge = 6, kGrdSetTime = 7,
};

struct SPrgCellDef {
  int16_t Label;   // message number, 0 when the label follows the press mode
  uint8_t Dsp[3];  // shown in display modes 0, 1, 2
  int32_t Max;
  int32_t Min;
  uint8_t Digits;
  uint8_t Decimals;
  uint8_t Kind;    // 0 decimal number
};
extern const SPrgCellDef PrgCellTbl[kQntPrgGrid][kQntPrgRow];
extern const int PrgGridRows[kQntPrgGrid];  // 1, 5, 5, 10, 4, 3, 4, 3

// A row some display mode shows.
bool IsPrgCell(int g, int row);
// The row's shown flag in display mode dsp (0 simple, 1 detailed, 2
// detailed with every stage's own accelerations).
bool IsRowDspIn(int dsp, int g, int row);
// The label of a cell for a press mode (press rows 3, 4, 7, 8) and a
// judgement kind (judgement rows 0, 1).
QString PrgCellLabel(int g, int row, int pressMode, bool jdgDist);
// "[mm]" rows: positions and distances, the current-position menu's rows.
bool IsPrgPosRow(int g, int row, int pressMode, bool jdgDist);

// The record field a cell stands for (the combined row (7,2) stands for
// none and reads the press acceleration).
int32_t GetPrgCellVal(const SPrssPrg& rec, int g, int row);
void SetPrgCellVal(SPrssPrg* rec, int g, int row, int32_t v);

// Press modes of the mode box: all ten in a file editor; online, the modes
// whose bit PME0 sets, else 0..8. Returns the count, modes in out[].
int PrgModeList(const IPrssAxis* axis, bool online, int out[10]);

// ---- Stage diagram highlighting --------------------------------------------------
enum PrgStgColour : uint8_t { kStgBlack = 0, kStgRed = 1, kStgSilver = 2 };
enum PrgStgOp : uint8_t { kStgOpLbl = 0, kStgOpShape = 1, kStgOpJudge = 2, kStgOpLineOrg = 3 };
struct SStgDraw {
  uint8_t Op;
  int8_t Index;
  uint8_t Colour;
  bool operator==(const SStgDraw&) const = default;
};
// The diagram calls when grid g (or, with g = -1, the judgement kind
// choice) gains (enter) or loses the focus. depressOn: the depress stage
// is checked; setTimeRow: the current row of the wait-time grid.
int StgFocusDraw(int g, bool enter, bool depressOn, int setTimeRow, SStgDraw out[8]);

// ---- The editor's program --------------------------------------------------------
// Edit state of one grid.
struct SEdit {
  bool FlgEdit = false;
  int Col = 1;
  int Row = 0;
  QString TextOld;
};

// The keys the grids move with.
enum PrgKey : int { kKeyEnter, kKeyEsc, kKeyPgUp, kKeyPgDn, kKeyHome, kKeyEnd, kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyDelete, kKeyOther };

class CPrgEdit {
 public:
  // online: an axis's editor (its defaults come from the axis); axis: the
  // parameters the limits come from (nullptr for a file editor with no axis).
  explicit CPrgEdit(bool online, const IPrssAxis* axis = nullptr);

  void SetAxis(const IPrssAxis* axis) { axis_ = axis; }
  const IPrssAxis* Axis() const { return axis_; }
  bool Online() const { return online_; }

  // ---- Limits and defaults ----
  void SetLmtCell();
  void SetDfltCell();
  // "入力範囲：min～max" and "初期値:default" of a cell.
  QString RangeText(int g, int row) const;
  QString DfltText(int g, int row) const;

  // ---- Checks ----
  // Checks a cell's text and normalises it: 0, 290, 260 or 261.
  int ChkCell(int g, int row);
  // The cross checks before a write: 0, 290 or 297..303.
  int ChkPrgRelation() const;
  bool ModeOffered(int mode) const;
  // Every field cell of every enabled grid: 0, or the first failing code
  // and its cell.
  int ChkAllCells(int* g, int* row);

  // ---- Views ----
  bool IsRowDsp(int g, int row) const { return IsRowDspIn(DspMode, g, row); }
  bool IsHideItemChg() const;
  bool IsAdcIndiv() const;
  // Text of the combined row (7,2): the press acceleration, or "*".
  QString CombinedText() const;
  bool GridEnabled(int g) const;
  // The check box that enables grid g: 0..3 (approach, explore, depress,
  // return), -1 none.
  static int StageOfGrid(int g);

  // ---- Program and cells ----
  // Prg into the choices and cells; the marks stay as they are.
  void PrgRecToCells();
  // The record from the choices and cells: -1 with *badG/*badRow when a
  // field cell does not read, else 0 and Prg replaced.
  int CellsToPrgRec(int* badG = nullptr, int* badRow = nullptr);
  // Every cell and choice to its default (a program that gets its first mode).
  void DfltToCells();
  // The press mode chosen from the mode box: limits, defaults, and the
  // defaults into the cells when the box was entered with no mode. True
  // when the mode box is to be marked.
  bool ChooseMode(int mode, bool blankEntered);

  // ---- Editing ----
  // Finishes a typed cell of grid g at row: 0 accepted, unchanged or an
  // emptied cell put back; else the code of the refused value (the old
  // text back). ask: the question before the combined row replaces
  // individual values (false restores).
  int CommitCell(int g, int row, const std::function<bool()>& ask = {});
  // A key in grid g: the row the cursor goes to (the current row when it
  // stays); *code a refused commit's code; returns the handled flag in *eat.
  int KeyDown(int g, PrgKey key, int* code, bool* eat, const std::function<bool()>& ask = {});
  // Moves the cursor of grid g (commits the cell left).
  void SelectCell(int g, int row, int* code = nullptr, const std::function<bool()>& ask = {});
  int NextShownRow(int g, int row) const;  // -1 none
  int PrevShownRow(int g, int row) const;
  int FirstShownRow(int g) const;
  int LastShownRow(int g) const;

  void Mark(int g, int row);
  void ClearChgMark();

  // ---- State ----
  SPrssPrg Prg{};
  int ModePrss = -1;  // of the selected item; -1 none
  bool JdgDist = false;
  bool NoRtrn = false;  // cmbSlctRtnAlrm index (bit 1)
  int Link = -1;
  int Gain = 0;
  bool Stage[4] = {true, true, true, true};  // approach, explore, depress, return
  QString Cmnt;
  int DspMode = 0;
  QString Text[kQntPrgGrid][kQntPrgRow];
  SPrssItemLmt Lmt[kQntPrgGrid][kQntPrgRow];
  int32_t Dflt[kQntPrgGrid][kQntPrgRow] = {};  // [0][7]: return-on-alarm default
  bool Chg[kQntPrgGrid][kQntPrgRow] = {};
  bool FlgChg = false;
  SEdit Edit[kQntPrgGrid];

 private:
  // A cell read for the relations: 1 read, else not.
  bool Val(int g, int row, int32_t* v) const;
  bool online_;
  const IPrssAxis* axis_;
};

}  // namespace tavi
