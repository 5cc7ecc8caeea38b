/*
 * Holds the cell texts, change marks and edit flow that the position tables share, and leaves the
 * column rules to virtual calls of the derived table. An edit is checked, compared with the
 * recommended ranges, given defaults if its row was empty, and then marked. Row operations write
 * cells_ directly, past SetCell, and tell of it through the marks and the hook. Storage has a
 * fixed kQntPntMax rows, while the row operations stop at the current QntPnt, which must not
 * exceed it.
 */
#include "position/PntTableBase.h"

#include <algorithm>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"

namespace tavi {

namespace {

constexpr int kErrSmall = 260;      // value too small
constexpr int kRecmdVel = 1028;     // below the recommended speed
constexpr int kRecmdAcc = 1029;     // above the recommended acceleration
constexpr int kMsgRecmdAsk = 1956;  // the question of both

}  // namespace

CPntTableBase::CPntTableBase(int qntCol, int cmntCol, std::unique_ptr<IPntAxis> axis)
    : axis_(std::move(axis)), qntCol_(qntCol), cmntCol_(cmntCol) {
  PntDat.assign(kQntPntMax, SPntDat{});
  FlgChgPnt.assign(kQntPntMax, 0);
  cells_.assign(kQntPntMax, std::vector<QString>(qntCol));
}

CPntTableBase::~CPntTableBase() = default;

void CPntTableBase::Changed(int first, int last) {
  if (hook_) hook_(first, last);
}

QString CPntTableBase::DecText(int32_t v, int d) const {
  QString s;
  IntDecToText(v, d, QChar(u'.'), &s);
  return s;
}

// ---- Cells ----------------------------------------------------------------------------------

const QString& CPntTableBase::Cell(int col, int pnt) const {
  // Static, so that an out-of-range read can return a reference that outlives the call.
  static const QString empty;
  if (col < 0 || col >= qntCol_ || pnt < 0 || pnt >= kQntPntMax) return empty;
  return cells_[pnt][col];
}

void CPntTableBase::SetCell(int col, int pnt, const QString& text) {
  if (col <= 0 || col >= qntCol_ || pnt < 0 || pnt >= kQntPntMax) return;
  // An unchanged text returns before the hook, so a hook that writes the same text back does not
  // call itself again.
  if (cells_[pnt][col] == text) return;
  cells_[pnt][col] = text;
  Changed(pnt, pnt);
}

bool CPntTableBase::IsPntRowEmpty(int pnt) const {
  for (int c = 1; c < qntCol_; ++c)
    if (!Cell(c, pnt).isEmpty()) return false;
  return true;
}

int CPntTableBase::CommitPosCell(int col, int pnt, QString* textOrg, IPntAsk& ask) {
  if (Cell(col, pnt).trimmed() == textOrg->trimmed()) return 0;
  const QString before = *textOrg;
  // The check may rewrite the cell in its normal form, so it has to run before the range check and
  // before textOrg takes the cell's text.
  if (const int code = ValidatePositionCell(col, pnt)) {
    ask.ErrBox(code, AxisEdit, -1);
    SetCell(col, pnt, before);
    return -1;
  }
  switch (ChkRecmdRange(col, pnt)) {
    case kErrSmall:
      ask.ErrBox(kErrSmall, AxisEdit, -1);
      SetCell(col, pnt, before);
      return -1;
    case kRecmdVel:
    case kRecmdAcc:
      if (ask.Box(MsgText(kMsgRecmdAsk), kMbOkCancel | kMbIconWarning | kMbDefButton2) != kIdOk) {
        SetCell(col, pnt, before);
        return -1;
      }
      *textOrg = Cell(col, pnt);
      break;
    default:
      break;
  }
  if (col != cmntCol_) {
    bool othersEmpty = true;
    for (int c = 1; c < qntCol_; ++c)
      if (c != col && !Cell(c, pnt).isEmpty()) othersEmpty = false;
    if (othersEmpty) FillRowDefaults(pnt);
  }
  SetChgPnt(pnt, true);
  return 0;
}

// ---- Change marks -------------------------------------------------------------------------------

void CPntTableBase::SetChgPnt(int pnt, bool on) {
  if (pnt < 0 || pnt >= kQntPntMax) return;
  FlgChgPnt[pnt] = on ? 1 : 0;
  // Worked out anew from the first QntPnt marks, so clearing the last set mark drops the flag, and
  // a mark beyond the count does not raise it.
  IsChgPnt = std::any_of(FlgChgPnt.begin(), FlgChgPnt.begin() + QntPnt, [](uint8_t f) { return f != 0; });
  Changed(pnt, pnt);
}

void CPntTableBase::ClrChgPnt() {
  std::fill(FlgChgPnt.begin(), FlgChgPnt.end(), 0);
  IsChgPnt = false;
  if (QntPnt > 0) Changed(0, QntPnt - 1);
}

// ---- Records ----------------------------------------------------------------------------------------

int CPntTableBase::GridToPntDatAll(int* badPnt, int* badCol) {
  *badPnt = -1;
  *badCol = -1;
  for (int p = 0; p < QntPnt; ++p) {
    // Nothing is rolled back on a refusal: the rows before this one have already been through the
    // conversion.
    if (GridRowToRecord(p, badCol) != 0) {
      *badPnt = p;
      return -1;
    }
  }
  return 0;
}

void CPntTableBase::PntDatToGridAll() {
  // One change for the whole table rather than one a row.
  auto hook = std::move(hook_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly to keep the
  // row fills silent.
  hook_ = nullptr;
  for (int p = 0; p < QntPnt; ++p) PntDatToGridRow(p);
  hook_ = std::move(hook);
  if (QntPnt > 0) Changed(0, QntPnt - 1);
}

// ---- Rows -------------------------------------------------------------------------------------------

QStringList CPntTableBase::CopyPntRows(int first, int last, bool cut) {
  QStringList lines;
  for (int p = std::max(first, 0); p <= last && p < QntPnt; ++p) lines << CopyLine(p);
  if (cut) ClearPntRows(first, last);
  return lines;
}

void CPntTableBase::PastePntRows(int top, const QStringList& lines) {
  for (int i = 0; i < lines.size() && top + i < QntPnt; ++i) {
    const int p = top + i;
    // Lines that fall before position 0 are dropped but keep their place: with top -1, lines[1]
    // lands in position 0.
    if (p < 0) continue;
    QString line = lines[i];
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
    qsizetype at = 0;
    for (int c = 1; c < qntCol_; ++c) {
      QString f;
      // Once the line is used up, f stays empty, so a short line overwrites the remaining cells
      // too.
      if (at < line.size()) at += GetCsvField(QStringView(line).mid(at), &f);
      cells_[p][c] = PastedCell(c, f.trimmed());
    }
    SetChgPnt(p, true);
  }
}

void CPntTableBase::InsertPntRow(int pnt) {
  if (pnt < 0 || pnt >= QntPnt) return;
  // Runs from the bottom up, so each row is read before it is overwritten; the other direction
  // would repeat row pnt to the end.
  for (int p = QntPnt - 1; p > pnt; --p) {
    for (int c = 1; c < qntCol_; ++c) cells_[p][c] = cells_[p - 1][c];
    FlgChgPnt[p] = 1;
  }
  for (int c = 1; c < qntCol_; ++c) cells_[pnt][c].clear();
  // Also brings IsChgPnt up to date, which the direct writes to FlgChgPnt above do not.
  SetChgPnt(pnt, true);
  Changed(pnt, QntPnt - 1);
}

void CPntTableBase::DeletePntRow(int pnt) {
  if (pnt < 0 || pnt >= QntPnt) return;
  // Runs from the top down, the reverse of the insert, again to read each row before it is
  // overwritten.
  for (int p = pnt; p < QntPnt - 1; ++p) {
    for (int c = 1; c < qntCol_; ++c) cells_[p][c] = cells_[p + 1][c];
    FlgChgPnt[p] = 1;
  }
  for (int c = 1; c < qntCol_; ++c) cells_[QntPnt - 1][c].clear();
  SetChgPnt(QntPnt - 1, true);
  Changed(pnt, QntPnt - 1);
}

void CPntTableBase::ClearPntRows(int first, int last) {
  for (int p = std::max(first, 0); p <= last && p < QntPnt; ++p) {
    for (int c = 1; c < qntCol_; ++c) cells_[p][c].clear();
    SetChgPnt(p, true);
  }
}

}  // namespace tavi
