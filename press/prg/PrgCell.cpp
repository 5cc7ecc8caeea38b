/*
 * Holds one press program as text cells and moves it to and from its record. A static table gives
 * each cell a fallback range, its decimals and the views that show it; SetLmtCell and SetDfltCell
 * refine these from the axis parameters and the press mode. PrgRecToCells fills Text from Prg, and
 * CommitCell then accepts typed text cell by cell and sets the change marks. A write runs
 * ChkAllCells, ChkPrgRelation and CellsToPrgRec in that order. Limits follow ModePrss and JdgDist,
 * so SetLmtCell has to run again when either changes.
 */
#include "press/prg/PrgCell.h"

#include <algorithm>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/RegMap.h"

namespace tavi {

namespace {

constexpr int kErrTooSmall = 260;
constexpr int kErrTooLarge = 261;
constexpr int kErrAprchExpl = 297;
constexpr int kErrAprchPrss = 298;
constexpr int kErrExplPrss = 299;
constexpr int kErrOrgPrss = 300;
constexpr int kErrJdgPos = 301;
constexpr int kErrJdgDist = 302;
constexpr int kErrJdgLoad = 303;

constexpr int kMsgStar = 1082;
constexpr int kMsgRange = 185;
constexpr int kMsgDflt = 1414;

// In these modes the press stage ends at a distance instead of a position, so press rows 4 and 8
// get span limits and the order checks against the press end are skipped.
bool DistMode(int mode) { return mode == 2 || mode == 6; }

// All three Dsp flags are zero, which is how IsPrgCell recognises a slot without a cell.
constexpr SPrgCellDef kNone{0, {0, 0, 0}, 0, 0, 0, 0, 0};
// Max and Min count units of the last decimal: 9999999 with 4 digits and 3 decimals stands for
// 9999.999.
constexpr SPrgCellDef Pos(int16_t msg) { return {msg, {1, 1, 1}, 9999999, -9999999, 4, 3, 0}; }
constexpr SPrgCellDef Vel() { return {1363, {1, 1, 1}, 999999, 0, 4, 2, 0}; }
// The {0, 0, 1} pattern also serves as a key: IsAdcIndiv finds the individual acceleration cells
// by it, so another row given these flags would join that comparison.
constexpr SPrgCellDef Acc(int16_t msg) { return {msg, {0, 0, 1}, 999, 1, 1, 2, 0}; }
constexpr SPrgCellDef Load(int16_t msg) { return {msg, {1, 1, 1}, 9999999, 1, 5, 2, 0}; }
constexpr SPrgCellDef Time(int16_t msg, uint8_t simple) { return {msg, {simple, 1, 1}, 9999, 0, 3, 1, 0}; }

}  // namespace

// The combined row (7,2) shows in view 1 alone, standing in for the accelerations that only view 2
// lists. Its view 2 flag is 0, so ChkAllCells and CellsToPrgRec pass over it.
const SPrgCellDef PrgCellTbl[kQntPrgGrid][kQntPrgRow] = {
    {Pos(1356), kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    {Vel(), Acc(1364), Acc(1365), Pos(1366), Load(1367), kNone, kNone, kNone, kNone, kNone},
    {Vel(), Acc(1364), Acc(1365), Load(1368), Pos(1369), kNone, kNone, kNone, kNone, kNone},
    {Vel(), Acc(1364), Acc(1365), Load(0), Pos(0), Time(1370, 1), Time(1371, 0),
     {0, {0, 1, 1}, 99999999, 1, 6, 2, 0}, {0, {0, 1, 1}, 9999999, -9999999, 4, 3, 0},
     {1374, {0, 1, 1}, 999999, 0, 4, 2, 0}},
    {Vel(), Acc(1364), Acc(1365), Load(1368), kNone, kNone, kNone, kNone, kNone, kNone},
    {Vel(), Acc(1364), Acc(1365), kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    {Pos(1375), Pos(1376), {1377, {1, 1, 1}, 99999999, 0, 6, 2, 0}, {1378, {1, 1, 1}, 99999999, 0, 6, 2, 0},
     kNone, kNone, kNone, kNone, kNone, kNone},
    {Time(1411, 0), Time(1412, 0), {1413, {0, 1, 0}, 999, 1, 1, 2, 0}, kNone, kNone, kNone, kNone, kNone, kNone,
     kNone},
};

// Has to agree with the number of leading cells that are not kNone in each grid of the table
// above.
const int PrgGridRows[kQntPrgGrid] = {1, 5, 5, 10, 4, 3, 4, 3};

bool IsPrgCell(int g, int row) {
  if (g < 0 || g >= kQntPrgGrid || row < 0 || row >= kQntPrgRow) return false;
  const SPrgCellDef& d = PrgCellTbl[g][row];
  return d.Dsp[0] || d.Dsp[1] || d.Dsp[2];
}

bool IsRowDspIn(int dsp, int g, int row) {
  return IsPrgCell(g, row) && dsp >= 0 && dsp <= 2 && PrgCellTbl[g][row].Dsp[dsp] != 0;
}

QString PrgCellLabel(int g, int row, int pressMode, bool jdgDist) {
  if (!IsPrgCell(g, row)) return {};
  if (g == kGrdJudge && row <= 1 && jdgDist) return MsgText(row == 0 ? 1393 : 1394);
  // These four rows have Label 0 in the table, so they must be resolved here and not reach the
  // lookup at the end.
  if (g == kGrdPress && (row == 3 || row == 4 || row == 7 || row == 8)) {
    // These labels have no entry of the message table.
    const int m = pressMode;
    switch (row) {
      case 3:
        if (m == 3) return MsgText(1368);
        if (m == 4) return QStringLiteral(u"終了増分荷重[N]");
        if (m == 7 || m == 9) return QStringLiteral(u"目標荷重[N]");
        if (m == 8) return QStringLiteral(u"目標増分荷重[N]");
        return MsgText(1367);
      case 4:
        if (DistMode(m)) return QStringLiteral(u"終了距離[mm]");
        if (m == 3 || m == 4 || m == 7 || m == 8) return MsgText(1369);
        return MsgText(1366);
      case 7:
        return m == 4 || m == 8 ? QStringLiteral(u"速度切替増分荷重[N]") : MsgText(1372);
      default:
        return DistMode(m) ? QStringLiteral(u"速度切替距離[mm]") : MsgText(1373);
    }
  }
  return MsgText(PrgCellTbl[g][row].Label);
}

// Decides by the label text, so a position row counts only while its message or literal contains
// the unit. Press row 4 and the judgement rows can change label with the mode or judgement kind.
bool IsPrgPosRow(int g, int row, int pressMode, bool jdgDist) {
  return PrgCellLabel(g, row, pressMode, jdgDist).contains(QStringLiteral("[mm]"));
}

namespace {

// Calls f with a reference to the field of the cell (int16_t or int32_t).
template <class Rec, class F>
bool VisitField(Rec& r, int g, int row, F&& f) {
  // The key puts the grid in the high hex digit and the row in the low one, so press row 7 is 3 *
  // 16 + 7 = 0x37. This stays unique while rows are below 16. The combined row, 0x72, has no case
  // and returns false.
  switch (g * 16 + row) {
    case 0x00: f(r.PosOrg); return true;
    case 0x10: f(r.VelAprch); return true;
    case 0x11: f(r.AccAprch); return true;
    case 0x12: f(r.DclAprch); return true;
    case 0x13: f(r.PosEndAprch); return true;
    case 0x14: f(r.LoadMaxAprch); return true;
    case 0x20: f(r.VelExpl); return true;
    case 0x21: f(r.AccExpl); return true;
    case 0x22: f(r.DclExpl); return true;
    case 0x23: f(r.LoadEndExpl); return true;
    case 0x24: f(r.PosLmtExpl); return true;
    case 0x30: f(r.VelPrss); return true;
    case 0x31: f(r.AccPrss); return true;
    case 0x32: f(r.DclPrss); return true;
    case 0x33: f(r.LoadMaxPrss); return true;
    case 0x34: f(r.PosEndPrss); return true;
    case 0x35: f(r.TimeStopPrss); return true;
    case 0x36: f(r.TimeLmtPrss); return true;
    case 0x37: f(r.LoadSwPrss); return true;
    case 0x38: f(r.PosSwPrss); return true;
    case 0x39: f(r.VelSwPrss); return true;
    case 0x40: f(r.VelDprs); return true;
    case 0x41: f(r.AccDprs); return true;
    case 0x42: f(r.DclDprs); return true;
    case 0x43: f(r.LoadEndDprs); return true;
    case 0x50: f(r.VelRtrn); return true;
    case 0x51: f(r.AccRtrn); return true;
    case 0x52: f(r.DclRtrn); return true;
    case 0x60: f(r.JdgPosMax); return true;
    case 0x61: f(r.JdgPosMin); return true;
    case 0x62: f(r.JdgLoadMax); return true;
    case 0x63: f(r.JdgLoadMin); return true;
    case 0x70: f(r.TimeWait); return true;
    case 0x71: f(r.TimeLmtPrg); return true;
    default: return false;
  }
}

}  // namespace

int32_t GetPrgCellVal(const SPrssPrg& rec, int g, int row) {
  // VisitField knows no field for the combined row, so it is answered here; other slots without a
  // field read as 0.
  if (g == kGrdSetTime && row == 2) return rec.AccPrss;
  int32_t v = 0;
  VisitField(rec, g, row, [&](const auto& f) { v = f; });
  return v;
}

void SetPrgCellVal(SPrssPrg* rec, int g, int row, int32_t v) {
  // The cast narrows v to the field's own type, int16_t or int32_t, so v must already fit. A slot
  // without a field, (7,2) included, leaves the record unchanged.
  VisitField(*rec, g, row, [&](auto& f) { f = static_cast<std::remove_reference_t<decltype(f)>>(v); });
}

int PrgModeList(const IPrssAxis* axis, bool online, int out[10]) {
  int n = 0;
  const bool pme = online && axis && axis->Has(mi::PME0);
  const uint32_t bits = pme ? static_cast<uint32_t>(axis->Long(mi::PME0)) : 0;
  for (int m = 0; m < 10; ++m) {
    // With PME0 bits of 0x15 the list is 0, 2, 4. Online without PME0 it is 0 to 8, and offline
    // all ten, which is the most out has to hold.
    if (pme ? ((bits >> m) & 1u) != 0 : (online ? m <= 8 : true)) out[n++] = m;
  }
  return n;
}

// Fills out in drawing order and returns the count, at most 4 of the 8 entries. Losing the focus
// yields the same calls as gaining it, in black.
int StgFocusDraw(int g, bool enter, bool depressOn, int setTimeRow, SStgDraw out[8]) {
  const uint8_t c = enter ? kStgRed : kStgBlack;
  int n = 0;
  const auto put = [&](uint8_t op, int idx, uint8_t col) { out[n++] = {op, static_cast<int8_t>(idx), col}; };
  switch (g) {
    case kGrdPosHome:
      put(kStgOpLbl, 0, c);
      put(kStgOpLineOrg, 0, c);
      break;
    case kGrdApproach:
    case kGrdExplore:
    case kGrdDepress:
    case kGrdReturn:
      put(kStgOpLbl, g, c);
      put(kStgOpShape, g, c);
      break;
    case kGrdPress:
      put(kStgOpLbl, 3, c);
      put(kStgOpShape, 3, c);
      put(kStgOpLbl, 8, c);
      put(kStgOpShape, 8, c);
      break;
    case kGrdJudge:
    case -1:
      // The box covers the stop arrow and the end of the press band.
      put(kStgOpJudge, 6, c);
      // Drawn after the box so they lie on top of it, and in black even when the box turns red.
      put(kStgOpShape, 3, kStgBlack);
      put(kStgOpShape, 8, kStgBlack);
      put(kStgOpShape, 4, depressOn ? kStgBlack : kStgSilver);
      break;
    case kGrdSetTime: {
      // Only the first row of this grid has a counterpart in the diagram, so the other rows draw
      // it black even with the focus.
      const uint8_t w = enter && setTimeRow == 0 ? kStgRed : kStgBlack;
      put(kStgOpLbl, 7, w);
      put(kStgOpShape, 7, w);
      break;
    }
    default:
      break;
  }
  return n;
}

// ---- CPrgEdit ------------------------------------------------------------------------

CPrgEdit::CPrgEdit(bool online, const IPrssAxis* axis) : online_(online), axis_(axis) {
  // ModePrss is still -1 here, so both tables start with position limits and defaults, not
  // distances.
  SetDfltCell();
  SetLmtCell();
}

bool CPrgEdit::ModeOffered(int mode) const {
  // Shifting a 32-bit value by 32 or more is undefined, so larger modes are turned away before the
  // bit test.
  if (mode < 0 || mode > 31) return false;
  if (axis_ && axis_->Has(mi::PME0)) return (static_cast<uint32_t>(axis_->Long(mi::PME0)) >> mode) & 1u;
  return mode <= 8;
}

// Starts from the table and overwrites it with axis values. Later calls of set win, so the
// distance cases must stay behind the position limits they replace.
void CPrgEdit::SetLmtCell() {
  for (int g = 0; g < kQntPrgGrid; ++g) {
    for (int r = 0; r < kQntPrgRow; ++r) {
      const SPrgCellDef& d = PrgCellTbl[g][r];
      Lmt[g][r] = {d.Max, d.Min, d.Digits, d.Decimals, d.Kind};
    }
  }
  const bool dist = DistMode(ModePrss);
  if (!axis_) {
    // A press distance starts at 1, one unit of the last decimal; the upper limit stays the one of
    // the table.
    if (dist) Lmt[kGrdPress][4].Min = Lmt[kGrdPress][8].Min = 1;
    return;
  }
  const IPrssAxis& a = *axis_;
  // Takes 15 off each end of the travel and scales by 10 to the cells' three decimals. LIMM 30000
  // and LIML 0 give posMax 299850 (299.850), posMin 150 and span 299700.
  const int32_t posMax = (a.Long(mi::LIMM) - 15) * 10, posMin = (a.Long(mi::LIML) + 15) * 10;
  const int32_t span = posMax - posMin;
  const int32_t minv = a.Long(mi::MINV), mxpf = a.Long(pi::MXPF);
  const auto set = [&](std::initializer_list<std::pair<int, int>> cells, int32_t mx, int32_t mn) {
    for (auto [g, r] : cells) Lmt[g][r].Max = mx, Lmt[g][r].Min = mn;
  };
  set({{0, 0}, {1, 3}, {2, 4}, {3, 4}, {3, 8}, {6, 0}, {6, 1}}, posMax, posMin);
  set({{1, 0}, {5, 0}}, a.Long(mi::MAXV), minv);
  set({{2, 0}}, a.Long(pi::MXPH), minv);
  set({{3, 0}, {3, 9}, {4, 0}}, a.Long(pi::MXPV), minv);
  set({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {7, 2}}, a.Long(mi::MAXA), 1);
  set({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}, a.Long(mi::MAXD), 1);
  set({{1, 4}, {2, 3}, {3, 3}, {3, 7}}, mxpf, 1);
  set({{4, 3}}, mxpf, a.Long(pi::LCAP) / 20);
  set({{6, 2}}, mxpf * 11 / 10, 0);
  set({{6, 3}}, mxpf, 0);
  set({{3, 5}, {3, 6}, {7, 0}, {7, 1}}, 9999, 0);
  if (dist) set({{3, 4}, {3, 8}}, span, 1);
  // A judgement distance may run either way, hence the negative lower limit.
  if (JdgDist) set({{6, 0}, {6, 1}}, span, -span);
}

// Clears everything first, so a cell not named below defaults to 0. Slot (0,7) is no cell of the
// table; it carries the default of NoRtrn, taken from bit 0 of FPRS when online.
void CPrgEdit::SetDfltCell() {
  for (auto& row : Dflt) std::fill(std::begin(row), std::end(row), 0);
  const bool dist = DistMode(ModePrss);
  const auto set = [&](std::initializer_list<std::pair<int, int>> cells, int32_t v) {
    for (auto [g, r] : cells) Dflt[g][r] = v;
  };
  set({{7, 1}}, 600);
  // A file editor takes these fixed defaults even when it has an axis, because that axis supplies
  // limits only.
  if (!online_ || !axis_) {
    set({{2, 0}, {3, 9}}, 100);
    if (dist) set({{3, 4}, {3, 8}}, 1);
    return;
  }
  const IPrssAxis& a = *axis_;
  const int32_t posMax = (a.Long(mi::LIMM) - 15) * 10, posMin = (a.Long(mi::LIML) + 15) * 10;
  const int32_t mxpf = a.Long(pi::MXPF);
  set({{1, 0}, {5, 0}}, a.Long(mi::VCMD));
  set({{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}, {5, 1}, {5, 2}, {7, 2}}, a.Long(mi::ACMD));
  set({{3, 0}, {4, 0}}, a.Long(pi::PSHV));
  set({{2, 0}}, a.Long(pi::SEDV));
  set({{1, 4}, {3, 3}, {3, 7}, {4, 3}}, mxpf);
  set({{2, 3}}, mxpf / 10);
  set({{2, 4}}, posMax);
  set({{3, 4}, {3, 8}}, dist ? posMax - posMin : posMax);
  set({{3, 9}}, std::max(a.Long(mi::MINV), 100));
  set({{0, 7}}, a.Long(pi::FPRS) & 1);
}

QString CPrgEdit::RangeText(int g, int row) const {
  const SPrssItemLmt& l = Lmt[g][row];
  return FormatMsg(MsgText(kMsgRange), {PrssNumText(l.Min, l.Decimals), PrssNumText(l.Max, l.Decimals)});
}

QString CPrgEdit::DfltText(int g, int row) const {
  return FormatMsg(MsgText(kMsgDflt), {PrssNumText(Dflt[g][row], Lmt[g][row].Decimals)});
}

// Rewrites the text in its normal form before the range test, so a value out of range is
// reformatted too; CommitCell puts the old text back. Slots without a cell pass with 0.
int CPrgEdit::ChkCell(int g, int row) {
  if (!IsPrgCell(g, row)) return 0;
  QString& t = Text[g][row];
  const SPrssItemLmt& l = Lmt[g][row];
  int32_t v = 0;
  if (ParsePrssNum(t, l.Decimals, &v) != 1) return kErrInputData;
  t = PrssNumText(v, l.Decimals);
  if (v < l.Min) return kErrTooSmall;
  if (v > l.Max) return kErrTooLarge;
  return 0;
}

// Only parses, with no range check; the ranges are ChkCell's part.
bool CPrgEdit::Val(int g, int row, int32_t* v) const {
  return ParsePrssNum(Text[g][row], PrgCellTbl[g][row].Decimals, v) == 1;
}

int CPrgEdit::ChkPrgRelation() const {
  if (!ModeOffered(ModePrss)) return kErrInputData;
  const bool dist = DistMode(ModePrss);
  int32_t a = 0, e = 0, p = 0, o = 0, pmax = 0, pmin = 0, lmax = 0, lmin = 0, wait = 0, lmt = 0;
  const bool aprch = Stage[0], expl = Stage[1];
  // The cell of an unchecked stage is not read at all, so unreadable text there does not block the
  // write.
  bool ok = (!aprch || Val(1, 3, &a)) && (!expl || Val(2, 4, &e));
  // In a distance mode row (3,4) holds a length, which cannot be compared with positions.
  if (!dist) ok = ok && Val(3, 4, &p) && Val(0, 0, &o);
  ok = ok && Val(6, 0, &pmax) && Val(6, 1, &pmin) && Val(6, 2, &lmax) && Val(6, 3, &lmin);
  ok = ok && Val(7, 0, &wait) && Val(7, 1, &lmt);
  if (!ok) return kErrInputData;
  if (!dist && p < o) return kErrOrgPrss;
  // Approach and explore may not end at the same place, while the press end may equal either:
  // approach 100.000 with explore 100.000 gives 297, but press end 100.000 with approach 100.000
  // passes.
  if (aprch && expl && a >= e) return kErrAprchExpl;
  if (!dist && aprch && p < a) return kErrAprchPrss;
  if (!dist && expl && p < e) return kErrExplPrss;
  if (pmax < pmin) return JdgDist ? kErrJdgDist : kErrJdgPos;
  if (lmax < lmin) return kErrJdgLoad;
  // A limit of 0 skips this comparison. Otherwise the wait must be shorter: wait 5.0 with limit
  // 5.0 is refused.
  if (lmt != 0 && wait >= lmt) return kErrInputData;
  return 0;
}

int CPrgEdit::StageOfGrid(int g) {
  switch (g) {
    case kGrdApproach: return 0;
    case kGrdExplore: return 1;
    case kGrdDepress: return 2;
    case kGrdReturn: return 3;
    default: return -1;
  }
}

bool CPrgEdit::GridEnabled(int g) const {
  // Without a mode, or with mode 0, no grid is enabled, and ChkAllCells then returns 0 without
  // looking at a cell.
  if (ModePrss < 1) return false;
  const int s = StageOfGrid(g);
  return s < 0 || Stage[s];
}

// Walks the rows of view 2 whatever DspMode is, as that view holds every cell with a record field.
// The reported cell can therefore be one the current view hides. The outputs are untouched when 0
// is returned.
int CPrgEdit::ChkAllCells(int* g, int* row) {
  for (int gg = 0; gg < kQntPrgGrid; ++gg) {
    if (!GridEnabled(gg)) continue;
    for (int r = 0; r < kQntPrgRow; ++r) {
      if (!IsRowDspIn(2, gg, r)) continue;
      if (const int c = ChkCell(gg, r)) {
        if (g) *g = gg;
        if (row) *row = r;
        return c;
      }
    }
  }
  return 0;
}

bool CPrgEdit::IsHideItemChg() const {
  if (ModePrss < 0) return false;
  if (static_cast<int32_t>(NoRtrn) != Dflt[0][7] || Link >= 0 || Gain != 0) return true;
  for (int g = 0; g < kQntPrgGrid; ++g) {
    for (int r = 0; r < kQntPrgRow; ++r) {
      const SPrgCellDef& d = PrgCellTbl[g][r];
      // Leaves the cells that the simple view hides but another view shows.
      if (d.Dsp[0] || !(d.Dsp[1] || d.Dsp[2])) continue;
      int32_t v = 0;
      // Text that does not parse counts as changed.
      if (!Val(g, r, &v) || v != Dflt[g][r]) return true;
    }
  }
  return false;
}

// Compares texts, not numbers, so it relies on cells having been normalised: "0.3" and "0.30"
// would count as different.
bool CPrgEdit::IsAdcIndiv() const {
  const QString press = Text[kGrdPress][1].trimmed();
  for (int g = 0; g < kQntPrgGrid; ++g) {
    for (int r = 0; r < kQntPrgRow; ++r) {
      const SPrgCellDef& d = PrgCellTbl[g][r];
      if (d.Dsp[2] && !d.Dsp[1] && !d.Dsp[0] && Text[g][r].trimmed() != press) return true;
    }
  }
  return false;
}

QString CPrgEdit::CombinedText() const { return IsAdcIndiv() ? MsgText(kMsgStar) : Text[kGrdPress][1]; }

// The mode and judgement kind are set first because SetDfltCell and SetLmtCell read them, and the
// defaults and limits are ready before the cells are filled.
void CPrgEdit::PrgRecToCells() {
  int modes[10];
  const int n = PrgModeList(axis_, online_, modes);
  // A mode the list does not offer becomes -1, which disables all grids through GridEnabled.
  ModePrss = std::find(modes, modes + n, Prg.ModePrss) != modes + n ? Prg.ModePrss : -1;
  JdgDist = Prg.FlgPrg & kPrgFlgJdgDist;
  NoRtrn = Prg.FlgPrg & kPrgFlgNoRtrn;
  Gain = static_cast<int>((Prg.FlgPrg >> kPrgFlgGainShift) & 3u);
  Link = Prg.NoPrgLink;
  Stage[0] = Prg.FlgPrg & kPrgFlgAprch;
  Stage[1] = Prg.FlgPrg & kPrgFlgExpl;
  Stage[2] = Prg.FlgPrg & kPrgFlgDprs;
  Stage[3] = Prg.FlgPrg & kPrgFlgRtrn;
  Cmnt = PrssCmntText(Prg);
  SetDfltCell();
  SetLmtCell();
  for (int g = 0; g < kQntPrgGrid; ++g) {
    for (int r = 0; r < kQntPrgRow; ++r) {
      Text[g][r] = IsPrgCell(g, r) ? PrssNumText(GetPrgCellVal(Prg, g, r), PrgCellTbl[g][r].Decimals) : QString();
    }
  }
  // Has to follow the loop, since it compares the acceleration cells just filled.
  Text[kGrdSetTime][2] = CombinedText();
  // Without this the next CommitCell would take the loaded text for a typed change and mark it.
  for (int g = 0; g < kQntPrgGrid; ++g) Edit[g].TextOld = Text[g][Edit[g].Row];
}

int CPrgEdit::CellsToPrgRec(int* badG, int* badRow) {
  // Collected in a local record so that a cell that does not read leaves Prg as it was.
  SPrssPrg rec{};
  for (int g = 0; g < kQntPrgGrid; ++g) {
    for (int r = 0; r < kQntPrgRow; ++r) {
      if (!IsRowDspIn(2, g, r)) continue;
      int32_t v = 0;
      if (!Val(g, r, &v)) {
        if (badG) *badG = g;
        if (badRow) *badRow = r;
        return -1;
      }
      SetPrgCellVal(&rec, g, r, v);
    }
  }
  rec.ModePrss = static_cast<int16_t>(ModePrss);
  uint32_t f = 0;
  if (JdgDist) f |= kPrgFlgJdgDist;
  if (NoRtrn) f |= kPrgFlgNoRtrn;
  if (Stage[0]) f |= kPrgFlgAprch;
  if (Stage[1]) f |= kPrgFlgExpl;
  if (Stage[2]) f |= kPrgFlgDprs;
  if (Stage[3]) f |= kPrgFlgRtrn;
  f |= static_cast<uint32_t>(Gain & 3) << kPrgFlgGainShift;
  rec.FlgPrg = f;
  rec.NoPrgLink = static_cast<int16_t>(Link);
  // Comment bytes come over from the old Prg; the new record starts zeroed and would lose them.
  std::copy(std::begin(Prg.Cmnt), std::end(Prg.Cmnt), std::begin(rec.Cmnt));
  Prg = rec;
  return 0;
}

// Uses Dflt as it stands, so SetDfltCell must have run for the current mode, as ChooseMode does.
void CPrgEdit::DfltToCells() {
  NoRtrn = Dflt[0][7] != 0;
  Link = -1;
  Gain = 0;
  JdgDist = false;
  std::fill(std::begin(Stage), std::end(Stage), true);
  // Runs after JdgDist is cleared, so the judgement rows get their position limits back.
  SetLmtCell();
  for (int g = 0; g < kQntPrgGrid; ++g) {
    for (int r = 0; r < kQntPrgRow; ++r) {
      if (IsPrgCell(g, r)) Text[g][r] = PrssNumText(Dflt[g][r], PrgCellTbl[g][r].Decimals);
    }
  }
  for (int g = 0; g < kQntPrgGrid; ++g) Edit[g].TextOld = Text[g][Edit[g].Row];
}

bool CPrgEdit::ChooseMode(int mode, bool blankEntered) {
  ModePrss = mode;
  SetDfltCell();
  SetLmtCell();
  if (blankEntered) DfltToCells();
  // Prg keeps its mode until CellsToPrgRec, so choosing the mode it already has returns false.
  return mode >= 0 && mode != Prg.ModePrss;
}

void CPrgEdit::Mark(int g, int row) {
  Chg[g][row] = true;
  FlgChg = true;
}

void CPrgEdit::ClearChgMark() {
  for (auto& row : Chg) std::fill(std::begin(row), std::end(row), false);
  FlgChg = false;
}

// Unchanged text ends at once. Accepted text is marked and becomes the new TextOld; refused text
// is replaced by TextOld. TextOld must belong to row, which SelectCell and KeyDown ensure by
// loading both together.
int CPrgEdit::CommitCell(int g, int row, const std::function<bool()>& ask) {
  SEdit& e = Edit[g];
  e.FlgEdit = false;
  QString& t = Text[g][row];
  if (t == e.TextOld) return 0;
  const bool combined = g == kGrdSetTime && row == 2;
  const bool star = combined && t.trimmed() == MsgText(kMsgStar);
  // The star is not a number and would fail ChkCell; it stands for accelerations that differ and
  // changes none of them.
  const int r = star ? 0 : ChkCell(g, row);
  if (r == 0) {
    if (combined && !star) {
      // Asks only when the star gives way to a number, because only then are differing values
      // overwritten.
      if (e.TextOld.trimmed() == MsgText(kMsgStar) && ask && !ask()) {
        t = e.TextOld;
        return 0;
      }
      // Spreads the value to rows 1 and 2 of the five stage grids, ten cells, and marks only those
      // whose text changes.
      for (int sg = kGrdApproach; sg <= kGrdReturn; ++sg) {
        for (int sr = 1; sr <= 2; ++sr) {
          if (Text[sg][sr] != t) {
            Text[sg][sr] = t;
            Mark(sg, sr);
          }
        }
      }
    } else if (g >= kGrdApproach && g <= kGrdReturn && (row == 1 || row == 2)) {
      // A single acceleration also affects what the combined row shows, so that row is marked too;
      // FlgChg follows from the Mark below.
      Chg[kGrdSetTime][2] = true;
    }
    Mark(g, row);
    e.TextOld = t;
    return 0;
  }
  // Must be read before the next line overwrites the text. An emptied cell gets its old text back
  // without an error code.
  const bool emptied = t.trimmed().isEmpty();
  t = e.TextOld;
  return emptied ? 0 : r;
}

int CPrgEdit::NextShownRow(int g, int row) const {
  for (int r = row + 1; r < kQntPrgRow; ++r) {
    if (IsRowDsp(g, r)) return r;
  }
  return -1;
}

int CPrgEdit::PrevShownRow(int g, int row) const {
  for (int r = row - 1; r >= 0; --r) {
    if (IsRowDsp(g, r)) return r;
  }
  return -1;
}

// Starting one step outside the grid, at -1 or kQntPrgRow, makes the search include the edge row.
int CPrgEdit::FirstShownRow(int g) const { return NextShownRow(g, -1); }
int CPrgEdit::LastShownRow(int g) const { return PrevShownRow(g, kQntPrgRow); }

// Moves even when the commit is refused, as the old text is already back in the cell. A negative
// row only commits.
void CPrgEdit::SelectCell(int g, int row, int* code, const std::function<bool()>& ask) {
  SEdit& e = Edit[g];
  const int c = CommitCell(g, e.Row, ask);
  if (code) *code = c;
  if (row < 0) return;
  e.Row = row;
  e.TextOld = Text[g][row];
}

int CPrgEdit::KeyDown(int g, PrgKey key, int* code, bool* eat, const std::function<bool()>& ask) {
  SEdit& e = Edit[g];
  const int cur = e.Row;
  int c = 0;
  bool swallow = false;
  int to = cur;
  const auto moveTo = [&](int r) {
    // The -1 of a search that finds no row ends here, so the cursor stays put at the edge of the
    // grid.
    if (r >= 0 && r != cur) {
      e.Row = r;
      e.TextOld = Text[g][r];
      to = r;
    }
  };
  switch (key) {
    case kKeyEnter:
      c = CommitCell(g, cur, ask);
      // Enter stays on a refused cell, unlike the arrow keys, which move on after the old text is
      // restored.
      if (c == 0) moveTo(NextShownRow(g, cur));
      swallow = true;
      break;
    case kKeyEsc:
      // Restoring first makes the commit see no change, so it only ends the edit state.
      Text[g][cur] = e.TextOld;
      c = CommitCell(g, cur, ask);
      swallow = true;
      break;
    case kKeyPgUp:
    case kKeyPgDn:
      swallow = true;
      // While a cell is being typed the key is swallowed but neither commits nor moves.
      if (!e.FlgEdit) {
        c = CommitCell(g, cur, ask);
        moveTo(key == kKeyPgUp ? FirstShownRow(g) : LastShownRow(g));
      }
      break;
    case kKeyHome:
    case kKeyEnd:
      // Handled only during typing; otherwise the caller is told the key is still open.
      swallow = e.FlgEdit;
      break;
    case kKeyLeft:
    case kKeyUp:
      c = CommitCell(g, cur, ask);
      moveTo(PrevShownRow(g, cur));
      swallow = true;
      break;
    case kKeyRight:
    case kKeyDown:
      c = CommitCell(g, cur, ask);
      moveTo(NextShownRow(g, cur));
      swallow = true;
      break;
    case kKeyDelete:
      // Clears without committing: if nothing is typed afterwards, the next commit puts the old
      // text back.
      if (!e.FlgEdit) Text[g][cur].clear();
      break;
    case kKeyOther:
      e.FlgEdit = true;
      break;
  }
  if (code) *code = c;
  if (eat) *eat = swallow;
  return to;
}

}  // namespace tavi
