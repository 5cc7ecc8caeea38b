/*
 * Holds the rows of a small controller's position table as cell text and converts them to and from
 * fixed-point records, the operation pattern deciding row count and row names. The constructor
 * settles pattern, rows and names, then UpdateColumnLimits merges the column table with the axis's
 * map items into InptLmtCol, which the cell checks, the range text and the record conversion
 * share. An entered cell passes ValidatePositionCell, which rewrites it in normal form.
 * GridRowToRecord then parses the whole row into PntDat without testing ranges, so the cell checks
 * have to come first. PntDatToGridRow goes the other way and treats speed 0 as an empty row.
 */
#include "position/dova/DovaTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"
#include "position/PntTable.h"

namespace tavi {

static_assert(kDvPos == CPntTableBase::kPosCol);

static_assert(int(kDvPos) == int(kColPos), "the division takes column 1 as the position");

const std::array<SPioPattern, kQntPioPattern> PioPatternTbl = {{
    {2, {886, 885, 0, 0}},
    {2, {886, 885, 0, 0}},
    {4, {889, 887, 890, 888}},
    {3, {886, 885, 891, 0}},
    {3, {886, 885, 891, 0}},
    {2, {886, 885, 0, 0}},
    {kDovaRowsMax, {0, 0, 0, 0}},
}};

namespace {

constexpr int kCmntCols = 30;  // comment characters before the row name

bool Bit(uint32_t v, int n) { return (v >> n) & 1u; }
// Must be asked before RoundToInt, so that the scaled value fits 32 bits: with k = 2 the bound is
// about 21474836.47. A NaN fails the comparison and is refused too.
bool FitsScaled(double v, int k) { return std::fabs(v * Pow10Int(k)) < 2147483647.0; }

// Copies at most `room` characters of text to dst followed by a zero.
void PutText(char16_t* dst, int room, const QString& text) {
  // The zero goes to dst[n], so dst needs space for room + 1 characters.
  qsizetype n = std::min<qsizetype>(text.size(), room);
  // A cut between the two halves of a surrogate pair would leave half a character, so the first
  // half is dropped as well.
  if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate()) --n;
  std::memcpy(dst, text.utf16(), sizeof(char16_t) * static_cast<size_t>(n));
  dst[n] = 0;
}

QString TextAt(const SPntDat& rec, int from) {
  // The array's end stops the scan as well as a zero, so a text that fills the field is not read
  // past it.
  int n = from;
  while (n < int(std::size(rec.Cmnt)) && rec.Cmnt[n] != 0) ++n;
  return QString::fromUtf16(rec.Cmnt + from, n - from);
}

}  // namespace

// ---- Patterns ---------------------------------------------------------------------------------

int PioPatternOfIopn(int32_t iopn) { return std::clamp<int32_t>(iopn, 0, kPioPatternMulti); }

int DovaRowsOnline(int pattern, int32_t maxp) {
  if (maxp < 0) return 0;
  if (pattern == kPioPatternMulti) return std::min<int32_t>(maxp, kDovaRowsMax);
  // The controller's MAXP decides here, not the pattern's own count: 3 gives 3 rows, 5 and 64 both
  // give 4.
  return maxp >= 5 ? 4 : maxp;
}

int DovaRowsOffline(int pattern) {
  return pattern >= 0 && pattern < kQntPioPattern ? PioPatternTbl[pattern].QntPnt : 4;
}

bool DovaIsNumbered(int pattern) { return pattern < 0 || pattern >= kPioPatternMulti; }

// Numbered patterns leave first, so PioPatternTbl is indexed with 0 to 5 only. A message number of
// 0 becomes an empty name.
QString DovaRowName(int pattern, int pnt) {
  if (DovaIsNumbered(pattern)) return QString::number(pnt);
  if (pnt < 0 || pnt >= 4) return {};
  const int32_t msg = PioPatternTbl[pattern].Name[pnt];
  return msg != 0 ? MsgText(msg) : QString();
}

bool DovaUsesSpeedChange(int pattern) { return pattern == 1 || pattern == -1; }

bool DovaColInCompact(int col) { return col >= 0 && col < kQntPntColDova && PntGridColTblDova[col].Compact != 0; }

std::vector<int> DovaViewOrder(bool full) {
  std::vector<int> order;
  for (int c = 1; c < kQntPntColDova; ++c)
    if (full || DovaColInCompact(c)) order.push_back(c);
  return order;
}

// ---- Construction ------------------------------------------------------------------------------

CDovaTable::CDovaTable(int modelRow, int pattern, std::unique_ptr<IPntAxis> axis)
    : CPntTableBase(kQntPntColDova, kDvCmnt, std::move(axis)) {
  // The base class has taken over the pointer, so the axis is reached through axis_ and no longer
  // through the parameter.
  if (axis_) {
    const IPntAxis& a = *axis_;
    AxisEdit = a.Axis();
    IsOnline = true;
    ModelIdx = modelRow;
    PioPattern = PioPatternOfIopn(static_cast<int32_t>(a.Item(mi::IOPN)));
    QntPnt = DovaRowsOnline(PioPattern, static_cast<int32_t>(a.Item(mi::MAXP)));
    IsCtlfInc = Bit(a.Item(mi::CTLF), 3);
    IsRotIdx = a.IsRotIndexMode();
    IsAxisInvalid = Bit(a.Item(mi::ATYP), 14);
  } else {
    ModelIdxFile = modelRow;
    PioPattern = pattern;
    QntPnt = DovaRowsOffline(pattern);
  }
  // Both calls read fields set above: the names need PioPattern and QntPnt, the limits need
  // IsRotIdx. Called from a constructor, UpdateColumnLimits runs this class's version, even for an
  // object of a derived class.
  ApplyRowNames();
  UpdateColumnLimits();
}

// The limits do not depend on the pattern, so they stay as they are; the cells other than the
// names also keep their text.
void CDovaTable::SetPattern(int pattern) {
  PioPattern = pattern;
  QntPnt = DovaRowsOffline(pattern);
  ApplyRowNames();
}

void CDovaTable::ApplyRowNames() {
  // Rows from QntPnt on get an empty name, so a change from 256 rows to 2 leaves no old numbers
  // behind.
  for (int p = 0; p < kQntPntMax; ++p) cells_[p][kDvName] = p < QntPnt ? DovaRowName(PioPattern, p) : QString();
  Changed(0, kQntPntMax - 1);
}

// ---- Limits ----------------------------------------------------------------------------------------

void CDovaTable::UpdateColumnLimits() {
  // Each call starts again from the column table, so nothing of an earlier call's axis values or
  // read-only marks remains.
  auto& L = InptLmtCol;
  for (int c = 0; c < kQntPntColDova; ++c) {
    const SPntGridCol& g = PntGridColTblDova[c];
    L[c] = SPntColLmt{g.Max, g.Min, g.Digits, g.Decimals, g.Kind, 0};
  }
  L[kDvVel].Max = 999999;  // 9999.99 mm/s
  if (!HasAxis()) return;

  const IPntAxis& a = *axis_;
  auto item = [&a](MapItemRef r) { return static_cast<int32_t>(a.Item(r)); };
  // Without MXPP the highest push force comes from DPOW as a share of 255, cut to 70: a DPOW of
  // 128 gives 50, and 255 gives 100, which becomes 70.
  int32_t push = a.HasItem(mi::MXPP) ? item(mi::MXPP) : std::min(TruncToInt(item(mi::DPOW) * 100.0 / 255), 70);
  // With the support bit clear the maximum is 0, so 0 is the only push force the check accepts.
  if (!Bit(a.Item(mi::SUPT), 11)) push = 0;
  if (IsRotIdx) {
    // In hundredths this is 0.00 to 359.99, one full turn without its end point. Push is ruled out
    // in this mode whatever MXPP says.
    L[kDvPos].Min = 0;
    L[kDvPos].Max = 35999;
    push = 0;
  } else {
    // The range stays 15 units inside both axis limits: LIML 0 and LIMM 5000 allow 15 to 4985, or
    // 0.15 to 49.85.
    L[kDvPos].Min = item(mi::LIML) + 15;
    L[kDvPos].Max = item(mi::LIMM) - 15;
  }
  L[kDvVel].Min = 1;
  L[kDvVel].Max = item(mi::MAXV);
  L[kDvPush].Min = 0;
  L[kDvPush].Max = push;
  if (push >= 100) L[kDvPush].Digits = 3;
  L[kDvPushW].Min = 1;
  L[kDvPushW].Max = 99999;
  L[kDvAcc].Min = 1;
  L[kDvAcc].Max = item(mi::MAXA);
  L[kDvDcl].Min = 1;
  L[kDvDcl].Max = item(mi::MAXD);
  L[kDvSave].Min = 0;
  L[kDvSave].Max = 1;
  L[kDvChgPos].Min = L[kDvPos].Min;
  L[kDvChgPos].Max = L[kDvPos].Max;
  // The changed speed may be 0, unlike the row's own speed, which starts at 1.
  L[kDvChgVel].Min = 0;
  L[kDvChgVel].Max = L[kDvVel].Max;
  // Columns whose record item the controller does not keep.
  constexpr int kColOfItem[7] = {kDvPos, kDvPushW, kDvVel, kDvChgPos, kDvChgVel, kDvAcc, kDvPush};
  // k is both the item's offset in the record area and the index into kColOfItem, so that array
  // has to keep the order of the record's items.
  for (int k = 0; k < 7; ++k)
    if (!a.HasItem(MapItemRef{kAreaPnt, k})) L[kColOfItem[k]].ReadOnly = 1;
}

// The span an incremental position may move: +-360.00 on a rotary axis in
// index mode, else the width of the column's range.
int32_t CDovaTable::IncSpan(int col) const {
  if (IsRotIdx) return 36000;
  // The difference is taken in 64 bits because two 32-bit limits can lie further apart than 32
  // bits hold. A range of 15 to 4985 gives 4970, so moves of +-49.70.
  return static_cast<int32_t>(std::min<int64_t>(int64_t(InptLmtCol[col].Max) - InptLmtCol[col].Min, INT32_MAX));
}

// ---- Checks -----------------------------------------------------------------------------------------

int CDovaTable::ValidatePositionCell(int col, int pnt) {
  if (col <= kDvName || col >= kQntPntColDova) return 0;
  if ((col == kDvChgPos || col == kDvChgVel) && !DovaUsesSpeedChange(PioPattern)) return 0;
  const QString t = Cell(col, pnt).trimmed();
  // The trimmed text is stored before any check, so even a refused cell loses its outer blanks.
  SetCell(col, pnt, t);
  // An empty cell passes here; whether a row may have gaps is decided in GridRowToRecord.
  if (t.isEmpty()) return 0;
  const SPntColLmt& l = InptLmtCol[col];
  if (l.Kind == kInptText) {
    // Text is never refused. It loses characters from its end until its half-width count fits
    // Digits, a surrogate pair going as one.
    QString s = t;
    while (!s.isEmpty() && WidthTextHalf(s) > l.Digits) s.chop(s.size() >= 2 && s[s.size() - 1].isLowSurrogate() ? 2 : 1);
    SetCell(col, pnt, s);
    return 0;
  }
  double v = 0;
  if (DecToDbl(t, &v) != 0) return kPntErrInput;
  // A number too big to round is judged by its sign alone: negative is too small, positive too
  // large. The push width has one code for every fault.
  if (!FitsScaled(v, l.Decimals)) return col == kDvPushW ? kPntErrInput : v < 0 ? kPntErrSmall : kPntErrLarge;
  const int32_t n = RoundToInt(v * Pow10Int(l.Decimals));
  // The cell is rewritten from the rounded integer before the range test, so a refused number is
  // shown in normal form too: with two decimals 12.346 becomes 1235 and then 12.35.
  SetCell(col, pnt, DecText(n, l.Decimals));
  int64_t lo = l.Min, hi = l.Max;
  // An incremental value is a distance and may be negative, so the column's own range gives way to
  // a span around zero, for instance -4970 to 4970 instead of 15 to 4985.
  if ((col == kDvPos || col == kDvChgPos) && IsCtlfInc) {
    hi = IncSpan(col);
    lo = -hi;
  }
  if (col == kDvPushW) return (n < lo || n > hi) ? kPntErrInput : 0;
  return n < lo ? kPntErrSmall : n > hi ? kPntErrLarge : 0;
}

// Goes through the rows in order and through the columns within each row. The cells passed on the
// way are rewritten by ValidatePositionCell, also when a later one is refused.
int CDovaTable::ValidateAll(int rows, int* badPnt, int* badCol) {
  for (int p = 0; p < rows && p < kQntPntMax; ++p)
    for (int c = 1; c < kQntPntColDova; ++c)
      if (const int rc = ValidatePositionCell(c, p)) {
        *badPnt = p;
        *badCol = c;
        return rc;
      }
  *badPnt = *badCol = -1;
  return 0;
}

int CDovaTable::ChkRecmdRange(int col, int pnt) {
  if (!IsOnline || !HasAxis() || col <= kDvName || col >= kQntPntColDova) return 0;
  const SPntColLmt& l = InptLmtCol[col];
  double v = 0;
  const QString t = Cell(col, pnt).trimmed();
  // Text that is no usable number gets no question here, as ValidatePositionCell reports it.
  if (l.Kind == kInptText || t.isEmpty() || DecToDbl(t, &v) != 0 || !FitsScaled(v, l.Decimals)) return 0;
  const int64_t n = RoundToInt(v * Pow10Int(l.Decimals));
  const IPntAxis& a = *axis_;
  // The setting silences the speed and acceleration questions only; the push width test below does
  // not look at it.
  const bool warn = (uint32_t(EnvSetting.Flg0) & kFlg0NoInputWarn) == 0;
  // Every item is looked up before it is read, so an axis that lacks one of them skips the
  // question.
  auto has = [&a](std::initializer_list<MapItemRef> items) {
    return std::all_of(items.begin(), items.end(), [&a](MapItemRef r) { return a.HasItem(r); });
  };
  switch (col) {
    case kDvVel:
    case kDvChgVel:
      if (warn && has({mi::SUP2, mi::MINV}) && Bit(a.Item(mi::SUP2), 25) && n < int64_t(a.Item(mi::MINV)))
        return kPntRecmdVel;
      return 0;
    case kDvPushW:
      if (has({mi::SUP2, mi::ATYP, mi::MINI}) && Bit(a.Item(mi::SUP2), 24) && Bit(a.Item(mi::ATYP), 24) &&
          n < int64_t(a.Item(mi::MINI)))
        return kPntErrSmall;
      return 0;
    case kDvAcc:
    case kDvDcl:
      if (warn && has({pmi::RACC}) && a.Item(pmi::RACC) != 0 && n > int64_t(a.Item(pmi::RACC))) return kPntRecmdAcc;
      return 0;
    default:
      return 0;
  }
}

QString CDovaTable::InputRangeText(int col, int pnt) const {
  (void)pnt;
  if (QntPnt < 1 || col <= kDvName || col >= kQntPntColDova) return {};
  const SPntColLmt& l = InptLmtCol[col];
  if (l.Kind == kInptText) return MsgText(186);
  int64_t lo = l.Min, hi = l.Max;
  if (col == kDvPushW) lo = 1;
  if (col == kDvPos && IsCtlfInc) {
    hi = IncSpan(col);
    lo = -hi;
  }
  return FormatMsg(MsgText(185), {DecText(int32_t(lo), l.Decimals), DecText(int32_t(hi), l.Decimals)});
}

// ---- Records -------------------------------------------------------------------------------------------

int CDovaTable::GridRowToRecord(int pnt, int* badCol) {
  *badCol = -1;
  if (pnt < 0 || pnt >= kQntPntMax) return 0;
  auto text = [&](int c) { return Cell(c, pnt).trimmed(); };
  auto refuse = [badCol](int c) {
    *badCol = c;
    return -1;
  };
  bool any = false;
  // A row is all or nothing: once one of columns 1 to 9 holds text, the first empty one is
  // refused. Name and comment do not count.
  for (int c = kDvPos; c <= kDvChgVel; ++c) any = any || !text(c).isEmpty();
  if (any)
    for (int c = kDvPos; c <= kDvChgVel; ++c)
      if (text(c).isEmpty()) return refuse(c);

  SPntDat r{};
  const QString name = Cell(kDvName, pnt);
  // After the check above an empty position means that columns 1 to 9 are all empty. The record
  // then keeps only its mode, its control word and the row name.
  if (text(kDvPos).isEmpty() || text(kDvVel).isEmpty()) {
    r.PntMode = 0x40;
    r.CtlWord = kPntCtlBandUnsigned;
    PutText(r.Cmnt + kDovaNameAt, int(std::size(r.Cmnt)) - kDovaNameAt - 1, name);
    PntDat[pnt] = r;
    return 0;
  }
  double v = 0;
  if (DecToDbl(text(kDvVel), &v) != 0 || !FitsScaled(v, 2)) return refuse(kDvVel);
  r.Vel = RoundToInt(v * 100);
  // A speed that rounds to 0, such as 0.004, clears the whole record, row name included, and the
  // row counts as empty.
  if (r.Vel <= 0) {
    PntDat[pnt] = SPntDat{};
    return 0;
  }
  auto dec = [&](int c, int32_t* out) {
    double d = 0;
    if (DecToDbl(text(c), &d) != 0 || !FitsScaled(d, 2)) return false;
    *out = RoundToInt(d * 100);
    return true;
  };
  auto integer = [&](int c, int32_t* out) { return DecToInt(text(c), out) == 0; };
  int32_t save = 0;
  // Values are gathered in the local r, and a refusal returns before PntDat is written, so the old
  // record stays whole.
  if (!dec(kDvPos, &r.Pos)) return refuse(kDvPos);
  if (!integer(kDvPush, &r.Push)) return refuse(kDvPush);
  if (!dec(kDvPushW, &r.Band)) return refuse(kDvPushW);
  if (!dec(kDvAcc, &r.Acc)) return refuse(kDvAcc);
  if (!dec(kDvDcl, &r.Dcl)) return refuse(kDvDcl);
  if (!integer(kDvSave, &save)) return refuse(kDvSave);
  if (DovaUsesSpeedChange(PioPattern)) {
    if (!dec(kDvChgPos, &r.ZoneP)) return refuse(kDvChgPos);
    if (!dec(kDvChgVel, &r.ZoneM)) return refuse(kDvChgVel);
  }
  // At most 30 characters and a zero at index 30 are written, which ends just before the row name
  // at index 31.
  PutText(r.Cmnt, kCmntCols, text(kDvCmnt));
  // The two low bits go to bits 8 and 9, where PntDatToGridRow reads them back: 1 becomes 0x100.
  uint32_t ctl = (uint32_t(save) & 3u) << 8;
  const int32_t bandMin = InptLmtCol[kDvPushW].Min;
  if (r.Push != 0) {
    r.PntMode = 0xE0;
    if (r.Band == 0) r.Band = bandMin;
    ctl |= kPntCtlPush;
  } else {
    r.PntMode = 0xC0;
    if (r.Band == 0) r.Band = bandMin;
    const SCntlrModel* m = HasAxis() ? CntlrModelRow(axis_->ModelRow()) : nullptr;
    // On this family a row without push takes the axis's INP as its band, whatever width was
    // entered.
    if (m && m->Family == kFamilySmall) r.Band = static_cast<int32_t>(axis_->Item(mi::INP));
  }
  r.FlgInc = IsCtlfInc ? 1 : 0;
  if (IsCtlfInc) ctl |= kPntCtlInc;
  r.CtlWord = ctl | kPntCtlBandUnsigned;
  PutText(r.Cmnt + kDovaNameAt, int(std::size(r.Cmnt)) - kDovaNameAt - 1, name);
  PntDat[pnt] = r;
  return 0;
}

void CDovaTable::PntDatToGridRow(int pnt) {
  if (pnt < 0 || pnt >= kQntPntMax) return;
  const SPntDat& r = PntDat[pnt];
  auto& row = cells_[pnt];
  // Clearing starts at column 1, so the row name set by ApplyRowNames survives.
  for (int c = 1; c < kQntPntColDova; ++c) row[c].clear();
  if (r.Vel != 0) {
    row[kDvPos] = DecText(r.Pos, 2);
    row[kDvVel] = DecText(r.Vel, 2);
    row[kDvPush] = QString::number(r.Push);
    // A stored band of 0 is shown as the column's minimum, the same value GridRowToRecord puts in
    // its place.
    row[kDvPushW] = DecText(r.Band == 0 ? InptLmtCol[kDvPushW].Min : r.Band, 2);
    row[kDvAcc] = DecText(r.Acc, 2);
    row[kDvDcl] = DecText(r.Dcl, 2);
    row[kDvSave] = QString::number((r.CtlWord >> 8) & 3u);
    row[kDvChgPos] = DecText(r.ZoneP, 2);
    row[kDvChgVel] = DecText(r.ZoneM, 2);
    row[kDvCmnt] = TextAt(r, 0);
  }
  Changed(pnt, pnt);
}

void CDovaTable::FillRowDefaults(int pnt) {
  // Speed is in whole units, acceleration and width in hundredths: these values show as 100.00,
  // 0.30 and 0.10.
  int32_t vel = 100, acc = 30, width = 10, save = 0;
  if (HasAxis()) {
    const IPntAxis& a = *axis_;
    // VCMD is rounded to a whole speed and scaled up again below: 12345 becomes 123 and then
    // 123.00.
    vel = RoundToInt(static_cast<int32_t>(a.Item(mi::VCMD)) / 100.0);
    acc = static_cast<int32_t>(a.Item(mi::ACMD));
    width = static_cast<int32_t>(a.Item(mi::INP));
    save = static_cast<int32_t>((a.Item(mi::CTLF) >> 8) & 3u);
  }
  auto fill = [&](int c, const QString& t) {
    // Only empty cells are filled, so whatever was already entered in the row stays.
    if (Cell(c, pnt).isEmpty()) SetCell(c, pnt, t);
  };
  const QString speed = DecText(vel * 100, 2);
  fill(kDvVel, speed);
  fill(kDvAcc, DecText(acc, 2));
  fill(kDvDcl, DecText(acc, 2));
  fill(kDvPush, QStringLiteral("0"));
  fill(kDvPushW, DecText(width, 2));
  fill(kDvSave, QString::number(save));
  fill(kDvChgPos, DecText(0, 2));
  fill(kDvChgVel, speed);
}

// Only the records change; the grid shows the new band once PntDatToGridRow has run for the row.
void CDovaTable::SetDefaultBand(int32_t inp) {
  for (int p = 0; p < QntPnt; ++p)
    if (PntDat[p].Vel != 0 && PntDat[p].Push == 0) PntDat[p].Band = inp;
}

// ---- Rows ----------------------------------------------------------------------------------------------

QString CDovaTable::CopyLine(int p) const {
  QString line;
  // The name is left out because it belongs to the row's place in the pattern, not to the copied
  // values.
  for (int c = 1; c < kDvCmnt; ++c) AppendCsvField(&line, Cell(c, p).trimmed());
  AppendCsvFieldEnd(&line, Cell(kDvCmnt, p).trimmed());
  return line;
}

}  // namespace tavi
