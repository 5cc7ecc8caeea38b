#pragma once
// The simple program of the position editor, without widgets: the texts of
// its 16 entries and their checks, the entry being typed (CPntPrgEdit), the
// stop-time entry, the remaining count, the order in which a run takes the
// entries, and reading a program back from a position file.
//
// An entry is a position number 0..QntPnt-1, -1 (empty: the end), -10 ("R":
// count one run, then go on with entry 1) or -11..-15 ("T1".."T5": wait
// that stop time). The program, its stop times, run count and remaining
// count live in the axis's SAxisMotion record.
#include <QString>
#include <QStringView>

#include <cstdint>

#include "data/AxisMotion.h"
#include "data/files/PntFile.h"

namespace tavi {

constexpr int32_t kPrgEnd = -1;
constexpr int32_t kPrgRepeat = -10;
constexpr int32_t kPrgStop1 = -11;              // T1; Tn is -10 - n
constexpr int32_t kPrgStop5 = -15;
constexpr int32_t kQntRptPrgMax = 10000000;     // largest run count
constexpr uint16_t kStpTimeMaxMs = 20000;       // longest stop time
constexpr int kPrgCellChars = 3;                // characters an entry holds
constexpr uint32_t kPrgBlinkTicks = 50;         // ticks per blink phase of a stop wait
constexpr int kErrPrgEntry = 0x122;             // "入力ﾃﾞｰﾀｴﾗｰ"
constexpr int kMsgPrgFileKind = 1206;           // the file is of no standard editor
constexpr int kMsgPrgFileNone = 1207;           // the file carries no program

// Text of an entry: the number, "R", "T1".."T5"; empty for -1, for a number
// outside 0..qntPnt-1 and for any other value.
QString PrgCellText(int32_t v, int qntPnt);
// Value of a cell's text: "R" -10, "T1".."T5" -11..-15, empty -1, a decimal
// its value, anything else -1.
int32_t PrgCellValue(const QString& text);
// Check of a committed entry: 0, or kErrPrgEntry.
int CheckPrgCell(const QString& text, int qntPnt);

// The 16 entries as they are typed: one entry open at a time, at most one
// "R", at most three characters.
class CPntPrgEdit {
 public:
  explicit CPntPrgEdit(int qntPnt = 0) : qntPnt_(qntPnt) {}
  void SetQntPnt(int n) { qntPnt_ = n; }

  // Fills the cells from a program (entries that do not fit show empty).
  void Fill(const int32_t* steps);
  // The cells as a program.
  void ToSteps(int32_t* steps) const;
  void Clear();

  const QString& Cell(int idx) const { return cell_[idx]; }
  bool HasRpt() const { return hasRpt_; }
  bool IsEditing() const { return editing_; }
  int Cur() const { return cur_; }
  const QString& TextOrg() const { return textOrg_; }

  // The cursor moves to entry idx (0..15): an open entry is abandoned.
  void Select(int idx);
  // A typed character: true when it is taken (r and t become upper case).
  bool KeyChar(QChar ch);
  // Backspace.
  void KeyBack();
  // Tab, Enter, Left, Right close an open entry: 0, or kErrPrgEntry with the
  // old text back (the cursor then stays). On success the cursor moves by
  // `step` (-1 or +1) within 0..15.
  int Commit(int step);
  // Esc: the open entry gets its old text back.
  void Esc();
  // Delete: empties the cell unless an entry is open.
  void Del();

 private:
  void Restore();
  void SetCell(const QString& t);

  int qntPnt_;
  QString cell_[kQntPrgStep];
  bool hasRpt_ = false;
  bool editing_ = false;
  int cur_ = 0;
  QString textOrg_;
};

// Stop-time entry in seconds with one decimal, 0.0..20.0. The text a
// typed character would leave (at the caret, or over the selection) is
// accepted when it reads as such a value ("," is taken as "."); *out gets it.
bool StpTimeKey(const QString& text, int selStart, int selLen, QChar ch, QString* out);
// The text Backspace (forward false) or Delete (true) would leave; false
// when that text is no value 0.0..20.0.
bool StpTimeErase(const QString& text, int selStart, int selLen, bool forward, QString* out);
// Tenths of a second of a text: 0 when unreadable or below 0, 200 above 20.
int StpTimeTenths(const QString& text);
// The text of tenths of a second, one decimal.
QString StpTimeText(int tenths);

// A digit typed into the run counter passes when the count stays within
// 0..kQntRptPrgMax.
bool RptCountKeyOk(const QString& text, int selStart, int selLen, QChar ch);

// ---- Runs ---------------------------------------------------------------------------------

// The remaining count as a run starts: set back to the run count when it
// is 0 or above the run count (a program with an R only).
void PrgStartCount(SAxisMotion& m);

// What a run does at an entry that is not a position.
enum class PrgAct {
  Wait,      // a stop time: TimeStpPrg ms from now
  Continue,  // an R with runs left: IdxPrg and PntTarget are entry 1's
  Counted,   // the last R of the run count: the run ends where it stands
  End,       // the end: an empty entry or past entry 16
};
// Resolves the entry in m.IdxPrg / m.PntTarget (< 0); *waitMs the stop
// time of a T. The remaining count goes down at an R.
PrgAct PrgAdvanceEntry(SAxisMotion& m, uint32_t* waitMs);
// The next entry after the current one.
void PrgNextEntry(SAxisMotion& m);

// ---- Files -----------------------------------------------------------------------------------

// A program read back from a position file (the position lines are not
// touched): 0; kMsgPrgFileKind for an extension of no model or of a
// small-controller model; 267/269 as the reader; kMsgPrgFileNone when every
// entry is empty. *prg holds what the file carries.
int ReadPrgFile(const QString& path, SPntPrgBlk* prg);
// The same on a text as ReadFileTextAll gives it (no extension check).
int ParsePrgText(QStringView text, SPntPrgBlk* prg);
// Takes a program into the axis's record; a run count above the largest
// becomes 0; the remaining count is the run count.
void TakePrg(SAxisMotion& m, const SPntPrgBlk& prg);

}  // namespace tavi
