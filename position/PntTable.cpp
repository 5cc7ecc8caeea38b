/*
 * Keeps a table of position rows as text cells and converts each row to and from an integer record
 * in PntDat. The constructor takes the row count, decimals and mode flags from the axis if there
 * is one, otherwise from a model row, and UpdateColumnLimits then builds InptLmtCol. Parsing,
 * checks, range hints and both conversions read their decimals or limits from that table, so it
 * has to be rebuilt when decimals change. ParseCellText normalises one cell and ColumnRule judges
 * it, sometimes with its neighbours; GridRowToRecord and PntDatToGridRow are the two directions
 * between text and record.
 */
#include "position/PntTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"

namespace tavi {

// The base class has its own constant for the position column; the build stops if the two drift
// apart.
static_assert(kColPos == CPntTableBase::kPosCol);

namespace {

constexpr int kCmntRecMax = 51;  // comment characters a record keeps (then its terminator)

bool IsLenCol(int col) {
  return std::find(std::begin(kPntLenCols), std::end(kPntLenCols), col) != std::end(kPntLenCols);
}
// n is a shift count, so it must lie in 0..31.
bool Bit(uint32_t v, int n) { return (v >> n) & 1u; }
bool IsEmptyOrZero(const QString& t) { return t.isEmpty() || t == u"0"; }

// A value scaled by 10^k that fits 32 bits; false otherwise.
bool FitsScaled(double v, int k) { return std::fabs(v * Pow10Int(k)) < 2147483647.0; }

const SCntlrModel* RowOf(int row) { return CntlrModelRow(row); }

void SetCmnt(SPntDat* rec, const QString& text) {
  // Lengths count UTF-16 units: a text of 60 keeps 51, or 50 if the 51st is the first half of a
  // pair.
  qsizetype n = std::min<qsizetype>(text.size(), kCmntRecMax);
  // Never half a character.
  if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate()) --n;
  // Clearing the whole array supplies the terminator and wipes the tail of a longer earlier
  // comment.
  std::memset(rec->Cmnt, 0, sizeof rec->Cmnt);
  std::memcpy(rec->Cmnt, text.utf16(), sizeof(char16_t) * static_cast<size_t>(n));
}

// Stops at the first zero or at the end of the array, so a comment without a terminator is not
// read past its field.
QString CmntText(const SPntDat& rec) {
  int n = 0;
  while (n < static_cast<int>(std::size(rec.Cmnt)) && rec.Cmnt[n] != 0) ++n;
  return QString::fromUtf16(rec.Cmnt, n);
}

// A pasted length with exactly `d` digits after its point.
QString FixDecimals(const QString& f, int d) {
  // Digits are cut, not rounded. With d = 2, "7" becomes "7.00", "1.5" becomes "1.50" and "1.239"
  // becomes "1.23".
  qsizetype dot = f.indexOf(u'.');
  QString s = f;
  if (dot < 0) {
    s += u'.';
    dot = s.size() - 1;
  }
  const qsizetype have = s.size() - dot - 1;
  if (have > d) s.truncate(dot + 1 + d);
  else s += QString(d - have, u'0');
  return s;
}

}  // namespace

// One buffer for the whole program, handed out by reference: a change made through one table is
// seen by the others.
QStringList& GridCopyBuf() {
  static QStringList buf;
  return buf;
}

// ---- Construction ---------------------------------------------------------------------------

CPntTable::CPntTable(int colSet, int modelRow, std::unique_ptr<IPntAxis> axis)
    : CPntTableBase(kQntPntCol, kColCmnt, std::move(axis)) {
  ColSet = colSet == 1 ? 1 : 0;
  // Row numbers are written once here; PntDatToGridRow clears a row from column 1 on, so they
  // survive.
  for (int p = 0; p < kQntPntMax; ++p) cells_[p][kColNo] = QString::number(p);
  std::fill(std::begin(PrgBlk.PrgStep), std::end(PrgBlk.PrgStep), -1);
  GridColTbl = PntGridColTbl;
  // The parameter axis has been moved into the base, so the member is the one to test.
  if (axis_) {
    AxisEdit = axis_->Axis();
    IsOnline = true;
    ModelIdx = modelRow;
    LenDecPos = axis_->PosDecimals();
    // A controller without gain sets but with carrier loads: column 13
    // holds the carrier-load number.
    if (!Bit(axis_->Item(mi::MVPT), 11) && axis_->HasItem(pmi::CLD0)) {
      GridColTbl[ColSet][kColGain].Title = 1180;
      GridColTbl[ColSet][kColGain].Unit = 1181;
    }
    if (Prt() == 1) {
      QntPnt = static_cast<int32_t>(axis_->Item(mi::MAXP));
      IsAxisInvalid = Bit(axis_->Item(mi::ATYP), 14);
      IsCtlfBit14 = Bit(axis_->Item(mi::CTLF), 14);
    } else {
      QntPnt = axis_->PntCount();
    }
    IsRotIdx = axis_->IsRotIndexMode();
    const SCntlrModel* m = RowOf(modelRow);
    IsLayoutQV = m && m->Family == kFamilyQv;
  } else {
    // Without an axis the model row goes into ModelIdxFile, which UpdateColumnLimits reads in that
    // case; ModelIdx is for connected tables.
    ModelIdxFile = modelRow;
    const SCntlrModel* m = RowOf(modelRow);
    QntPnt = m ? m->MaxPnt : 0;
  }
  // The count comes from a controller or a model row, while the arrays hold kQntPntMax rows.
  QntPnt = std::clamp(QntPnt, 0, kQntPntMax);
  // Decimals go into the grid columns first, because UpdateColumnLimits copies them from there.
  SetPosDecimalsCol(&GridColTbl, LenDecPos);
  UpdateColumnLimits();
}

// Any setting other than 0 counts as 1, the variant that reads map items; 0 reads raw parameters.
int CPntTable::Prt() const { return EnvSetting.Prt == 0 ? 0 : 1; }

// ---- Cells ----------------------------------------------------------------------------------

bool CPntTable::IsIncRow(int pnt) const { return !IsEmptyOrZero(Cell(kColInc, pnt).trimmed()); }

// ---- Limits ---------------------------------------------------------------------------------

void CPntTable::SetPosDecimals(int decimals) {
  // Anything but 3 becomes 2. InptLmtCol keeps its old decimals until UpdateColumnLimits runs
  // again.
  LenDecPos = decimals == 3 ? 3 : 2;
  SetPosDecimalsCol(&GridColTbl, LenDecPos);
}

// Starts again from the grid's own limits on every call, so nothing narrowed or made read-only by
// an earlier call remains.
void CPntTable::UpdateColumnLimits() {
  const PntColSet& set = Cols();
  for (int c = 0; c < kQntPntCol; ++c) {
    const SPntGridCol& g = set[c];
    InptLmtCol[c] = SPntColLmt{g.Max, g.Min, g.Digits, g.Decimals, g.Kind, 0};
  }
  // 9999.99 mm/s counted in the speed column's decimals.
  const int k2 = std::clamp<int>(InptLmtCol[kColVel].Decimals, 0, 2);
  // Gives 999999 for two decimals, 99999 for one and 9999 for none.
  InptLmtCol[kColVel].Max = 999999 / Pow10Int(2 - k2);

  if (!HasAxis()) {
    const int row = ModelIdxFile;
    auto in = [row](std::initializer_list<int> rows) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    if (in({8, 14, 21, 27, 34})) {
      InptLmtCol[kColPush].Max = 200;
      InptLmtCol[kColPush].Digits = 3;
      InptLmtCol[kColThr].Max = 200;
      InptLmtCol[kColThr].Digits = 3;
    } else if (in({15, 16, 29, 41, 43, 46, 52})) {
      InptLmtCol[kColThr].Max = 100;
      InptLmtCol[kColThr].Digits = 3;
    }
    // The steps below dereference axis_, so a table without one must leave here.
    return;
  }
  if (Prt() == 1)
    UpdateRegisterLimits();
  else
    UpdateAsciiLimits();
  // Has to come after the branch above, since it copies the push maximum set there into the
  // threshold column.
  UpdateOnlineCommon();
}

void CPntTable::UpdateRegisterLimits() {
  const IPntAxis& a = *axis_;
  // The cast to signed lets a travel limit below zero keep its sign.
  auto item = [&a](MapItemRef r) { return static_cast<int32_t>(a.Item(r)); };
  PntColLmts& L = InptLmtCol;
  const int k1 = L[kColPos].Decimals, k2 = L[kColVel].Decimals;
  const int32_t sPlus = item(mi::LIMM), sMinus = item(mi::LIML);

  // The item counts hundredths: 50000 gives 50000, 5000 or 500 for two, one or no decimals.
  L[kColVel].Max = item(mi::MAXV) / Pow10Int(2 - std::clamp(k2, 0, 2));
  L[kColVel].Min = 1;
  // Column set 0 has no separate deceleration limit, so the one acceleration value must satisfy
  // both maxima.
  L[kColAcc].Max = ColSet == 0 ? std::min(item(mi::MAXA), item(mi::MAXD)) : item(mi::MAXA);
  L[kColAcc].Min = 1;
  if (ColSet == 1) {
    L[kColDcl].Max = item(mi::MAXD);
    L[kColDcl].Min = 1;
  }
  // Without the direct item, the limit is derived from a 0..255 scale and capped at 70: 128 gives
  // 50.19, cut to 50, while 200 gives 78 and ends at 70.
  const int32_t push = a.HasItem(mi::MXPP) ? item(mi::MXPP) : std::min(TruncToInt(item(mi::DPOW) * 100.0 / 255), 70);
  L[kColPush].Max = Bit(a.Item(mi::SUPT), 11) ? push : 0;
  if (IsRotIdx) {
    L[kColPos].Min = 0;
    // The tiny addend keeps a product that lands just under a whole number from losing a unit: two
    // decimals give 35999.
    L[kColPos].Max = k1 == 3 ? 359999 : TruncToInt(Pow10Int(k1) * 359.99 + 1e-6);
    // Must follow the push limit set above, which it overrides for a rotary index axis.
    L[kColPush].Max = 0;
  } else if (k1 == 3) {
    // The items count hundredths, so three decimals need a factor of 10. The margin is 0.15 inside
    // each end either way: an upper end of 30000 gives 299850 here and 29985 below.
    L[kColPos].Max = sPlus * 10 - 150;
    L[kColPos].Min = sMinus * 10 + 150;
  } else {
    L[kColPos].Max = sPlus - 15;
    L[kColPos].Min = sMinus + 15;
  }
  // Items of the position record the controller does not have.
  const int roCols[6][2] = {{kColPos, -1}, {kColBand, -1}, {kColVel, -1}, {kColAcc, -1}, {kColPush, -1},
                            {kColAccMax, kColInc}};
  // k is both the row in roCols and the item number in the position area, so the order of those
  // rows matters. -1 means no second column; the last item governs two.
  for (int k = 0; k < 6; ++k) {
    if (a.HasItem(MapItemRef{kAreaPnt, k})) continue;
    for (int c : roCols[k])
      if (c >= 0) L[c].ReadOnly = 1;
  }
  L[kColBand].Min = 1;
}

// Derives the limits from raw parameters held in pulses and motor speed, converted through lead
// and encoder pulses. Needs an axis.
void CPntTable::UpdateAsciiLimits() {
  const IPntAxis& a = *axis_;
  PntColLmts& L = InptLmtCol;
  const double lead = a.Lead();
  const int32_t enc = a.EncPls();
  const int k2 = L[kColVel].Decimals;
  const int32_t accMax = ModelIdx == 0 ? TruncToInt(100 * AccRpmToG(204.7, lead))
                                       : RoundUpToInt(100 * AccRpmToG(a.RawPara(34) * 0.1, lead));
  const int32_t accMin = RoundUpToInt(100 * AccRpmToG(0.1, lead));
  L[kColAcc].Max = L[kColDcl].Max = accMax;
  L[kColAcc].Min = L[kColDcl].Min = accMin;
  L[kColVel].Max = TruncToInt(Pow10Int(k2) * RpmToVel(a.MaxRpm(), lead));
  L[kColVel].Min = RoundUpToInt(RpmToVel(0.2, lead));
  const int32_t sPlus = RoundToInt(100 * PlsToLen(a.RawPara(2), lead, enc));
  const int32_t sMinus = RoundToInt(100 * PlsToLen(a.RawPara(3), lead, enc));
  // The scale depends on the model row: a raw value of 51 gives 60 for rows 1 and 2 and 20 for the
  // others, before the cap of 70.
  const int f = (ModelIdx == 1 || ModelIdx == 2) ? 300 : 100;
  L[kColPush].Max = std::min(TruncToInt(a.RawPara(17) * double(f) / 255), 70);
  // One pulse rounded up, so the smallest band is never shorter than a pulse: 0.0125 mm gives 2
  // hundredths.
  L[kColBand].Min = RoundUpToInt(100 * PlsToLen(1, lead, enc));
  if (a.DirSign() < 0) {
    // A reversed axis mirrors the travel, so the ends swap as well as change sign. Ends of 0 and
    // 30000 become -29985 and -15, the margin still pointing inwards.
    L[kColPos].Min = 15 - sPlus;
    L[kColPos].Max = -sMinus - 15;
  } else {
    L[kColPos].Max = sPlus - 15;
    L[kColPos].Min = sMinus + 15;
  }
}

void CPntTable::UpdateOnlineCommon() {
  PntColLmts& L = InptLmtCol;
  // Just under 1000 in the column's decimals: 99999 for two, 999999 for three.
  L[kColBand].Max = Pow10Int(L[kColBand].Decimals) * 1000 - 1;
  L[kColAccMax].Max = 1;
  L[kColAccMax].Min = 0;
  L[kColInc].Max = axis_->IsOldFirmware() ? 0 : 1;
  L[kColInc].Min = 0;
  if (ColSet == 1) {
    // Copied before the push maximum is raised below, so the threshold does not follow that rise
    // to 300.
    L[kColThr].Max = L[kColPush].Max;
    L[kColThr].Min = 0;
    const bool maker = (uint32_t(EnvSetting.Flg0) & kFlg0Maker) != 0;
    const bool pressRow = ModelIdx == 8 || ModelIdx == 14 || ModelIdx == 21 || ModelIdx == 27 || ModelIdx == 34;
    if (maker && pressRow && L[kColPush].Max < 300) {
      L[kColPush].Max = 300;
      L[kColPush].Digits = 3;
    }
    // If any of bits 26 to 28 is set, the threshold may reach at least 100; a higher limit stays.
    if ((axis_->Item(mi::SPIO) & (7u << 26)) != 0 && L[kColThr].Max < 100) L[kColThr].Max = 100;
    // Comes after all changes to the maxima, so that a three-digit limit can also be typed.
    if (L[kColPush].Max >= 100) L[kColPush].Digits = 3;
    if (L[kColThr].Max >= 100) L[kColThr].Digits = 3;
  } else {
    // With column set 0 these columns accept only 0, the value FillRowDefaults puts into them.
    for (int c : {kColDcl, kColThr, kColZoneP, kColZoneM, kColAccMode}) L[c].Max = L[c].Min = 0;
  }
  if (IsLayoutQV)
    for (SPntColLmt& l : L) l.ReadOnly = 1;
}

int32_t CPntTable::LenToUnits(double mm) const {
  const int k = InptLmtCol[kColPos].Decimals;
  // Three shown decimals going into two are cut toward zero: 12.345 gives 1234. The nudge away
  // from zero repairs binary fractions, as 0.29 * 100 comes out slightly below 29 and would
  // otherwise be cut to 28.
  if (LenDecPos == 3 && k == 2) return TruncToInt(mm * 100 + (mm < 0 ? -0.0001 : 0.0001));
  return RoundToInt(mm * Pow10Int(k));
}

int32_t CPntTable::BandZeroValue() const {
  // A table of a file has no valid band of its own (its limits allow the
  // whole signed range): one unit is the smallest there is.
  if (!HasAxis()) return 1;
  // The floor of 1 holds even if the column's minimum is 0 or less.
  return std::max<int32_t>(1, InptLmtCol[kColBand].Min);
}

// ---- Checks -----------------------------------------------------------------------------------

// Parses and normalises a cell by its column's kind. *n in the column's
// integer units (lengths through LenToUnits unless forRecmd). 0, 290, or
// 260/261 for a number too large for 32 bits; text columns give 0 with
// *empty set.
int CPntTable::ParseCellText(int col, int pnt, bool forRecmd, int32_t* n, bool* empty) {
  *n = 0;
  *empty = false;
  const QString t = Cell(col, pnt).trimmed();
  if (t.isEmpty()) {
    // Stores blanks as a truly empty cell, which FillRowDefaults needs: it tests for empty text
    // without trimming.
    SetCell(col, pnt, t);
    *empty = true;
    return 0;
  }
  const SPntColLmt& l = InptLmtCol[col];
  switch (l.Kind) {
    case kInptHex: {
      if (HexToInt(t, n) != 0) return kPntErrInput;
      // Pads with zeros to the column's width: with four digits, 1f becomes 001F.
      SetCell(col, pnt, QString::asprintf("%0*X", int(l.Digits), static_cast<unsigned>(*n)));
      return 0;
    }
    case kInptBin:
      if (BinToInt(t.constData(), int(t.size()), n) != 0) return kPntErrInput;
      SetCell(col, pnt, t);
      return 0;
    case kInptText: {
      QString s = t;
      // The key filter lets at most one wide character overshoot; a longer
      // text loses characters from its end until it fits.
      while (!s.isEmpty() && WidthTextHalf(s) > l.Digits) s.chop(s.size() >= 2 && s[s.size() - 1].isLowSurrogate() ? 2 : 1);
      // The empty flag is set below even when text remains. It tells callers that there is no
      // number to judge.
      SetCell(col, pnt, s);
      *empty = true;
      return 0;
    }
    default: {
      double v = 0;
      if (DecToDbl(t, &v) != 0) return kPntErrInput;
      if (IsLenCol(col) && !forRecmd) {
        // Both the result and the rewritten cell must fit, so the larger scale is tested: 3000000
        // fits with two decimals but not with three.
        if (!FitsScaled(v, std::max(LenDecPos, int(l.Decimals)))) return v < 0 ? kPntErrSmall : kPntErrLarge;
        *n = LenToUnits(v);
        // The cell keeps LenDecPos decimals while n counts column units, so 12.345 can stay
        // visible while n is 1234.
        SetCell(col, pnt, DecText(RoundToInt(v * Pow10Int(LenDecPos)), LenDecPos));
      } else {
        // Lengths also come here when forRecmd is set; they are then rounded and rewritten with
        // the column's decimals.
        if (!FitsScaled(v, l.Decimals)) return v < 0 ? kPntErrSmall : kPntErrLarge;
        *n = RoundToInt(v * Pow10Int(l.Decimals));
        SetCell(col, pnt, DecText(*n, l.Decimals));
      }
      return 0;
    }
  }
}

// Checks one cell and may rewrite it. 0 means no complaint, also for an empty cell or a column
// outside the editable ones; required cells are enforced in GridRowToRecord.
int CPntTable::ValidatePositionCell(int col, int pnt) {
  if (col <= kColNo || col >= kQntPntCol) return 0;
  int32_t n = 0;
  bool empty = false;
  if (const int rc = ParseCellText(col, pnt, false, &n, &empty)) return rc;
  if (empty) return 0;
  return ColumnRule(col, pnt, n);
}

int CPntTable::ColumnRule(int col, int pnt, int32_t n) {
  const SPntColLmt& l = InptLmtCol[col];
  const SPntColLmt& p = InptLmtCol[kColPos];
  const bool inc = IsIncRow(pnt);
  // Guards the item lookups below, which need both an axis and the register variant.
  const bool reg = Prt() == 1 && HasAxis();
  auto range = [&l](int32_t v) { return v < l.Min ? kPntErrSmall : v > l.Max ? kPntErrLarge : 0; };
  auto lenOf = [this, pnt](int c, int32_t* out) {
    double v = 0;
    if (DecToDbl(Cell(c, pnt).trimmed(), &v) != 0) return false;
    *out = LenToUnits(v);
    return true;
  };
  switch (col) {
    case kColPos: {
      if (inc) {
        if (IsRotIdx) {
          // A relative move on a rotary index axis may be one full turn either way, 36000 with two
          // decimals.
          const int32_t lim = TruncToInt(360.0 * Pow10Int(l.Decimals));
          return n < -lim ? kPntErrSmall : n > lim ? kPntErrLarge : 0;
        }
        // A relative move may span the whole travel in either direction: limits of 15 and 29985
        // allow 29970. The difference of two 32-bit limits may not fit 32 bits, hence the wider
        // type.
        const int64_t r = int64_t(l.Max) - l.Min;
        return n < -r ? kPntErrSmall : n > r ? kPntErrLarge : 0;
      }
      if (const int rc = range(n)) return rc;
      if (IsCtlfBit14) return 0;
      const QString band = Cell(kColBand, pnt).trimmed();
      // A push move must also end its band inside the travel. With a maximum of 29985, position
      // 29000 and band 1000 are refused together although 29000 alone passes.
      if (IsEmptyOrZero(Cell(kColPush, pnt).trimmed()) || band.isEmpty()) return 0;
      int32_t b = 0;
      if (!lenOf(kColBand, &b)) return kPntErrInput;
      return range(n + b);
    }
    case kColBand: {
      // With CTLF bit 14 set the band has no sign, so it is compared directly; otherwise a
      // negative band is valid and its magnitude counts.
      if (IsCtlfBit14) return (n < l.Min || n > l.Max) ? kPntErrInput : 0;
      if (std::abs(int64_t(n)) < l.Min || std::abs(int64_t(n)) > l.Max) return kPntErrInput;
      const QString pos = Cell(kColPos, pnt).trimmed();
      // The same end-of-band test seen from the other cell. A relative row is skipped because its
      // position is a distance, not a place.
      if (inc || IsEmptyOrZero(Cell(kColPush, pnt).trimmed()) || pos.isEmpty()) return 0;
      int32_t ps = 0;
      if (!lenOf(kColPos, &ps)) return kPntErrInput;
      const int64_t e = int64_t(n) + ps;
      return (e < p.Min || e > p.Max) ? kPntErrInput : 0;
    }
    case kColAccMode:
      if (const int rc = range(n)) return rc;
      // The range test must come first, as n becomes a shift count. The low four bits each allow
      // one mode: 0011 accepts 0 and 1 and refuses 2.
      if (reg && !Bit(axis_->Item(mi::MVPT) & 0xF, n)) return kPntErrInput;
      return 0;
    case kColInc:
      return (HasAxis() && n != 0 && axis_->IsOldFirmware()) ? kPntErrIncOld : 0;
    case kColGain:
      if (const int rc = range(n)) return rc;
      // With bit 11 any number in range is accepted. Without it the column holds a carrier-load
      // number if CLD0 exists; if not, only 0 passes.
      if (!reg || Bit(axis_->Item(mi::MVPT), 11)) return 0;
      return (!axis_->HasItem(pmi::CLD0) && n != 0) ? kPntErrInput : 0;
    case kColStop:
      if (const int rc = range(n)) return rc;
      return (reg && !axis_->PntModeSupported(n)) ? kPntErrInput : 0;
    case kColVib:
      if (const int rc = range(n)) return rc;
      // Without bit 10 only 0 is accepted.
      if (!reg || Bit(axis_->Item(mi::MVPT), 10)) return 0;
      return n != 0 ? kPntErrInput : 0;
    default:
      return range(n);
  }
}

int CPntTable::ChkRecmdRange(int col, int pnt) {
  if (!IsOnline || !HasAxis()) return 0;
  int32_t n = 0;
  bool empty = false;
  // Unreadable text gives no advice here, since ValidatePositionCell reports it.
  if (ParseCellText(col, pnt, true, &n, &empty) != 0 || empty) return 0;
  const IPntAxis& a = *axis_;
  const bool hideWarn = (uint32_t(EnvSetting.Flg0) & kFlg0NoInputWarn) != 0;
  const uint32_t u = static_cast<uint32_t>(n);
  switch (col) {
    case kColVel:
      if (!hideWarn && a.HasItem(mi::SUP2) && Bit(a.Item(mi::SUP2), 25) && u < a.Item(mi::MINV)) return kPntRecmdVel;
      return 0;
    case kColAcc:
    case kColDcl:
      // An item value of 0 switches this advice off.
      if (!hideWarn && a.HasItem(pmi::RACC) && a.Item(pmi::RACC) != 0 && u > a.Item(pmi::RACC)) return kPntRecmdAcc;
      return 0;
    case kColBand: {
      // The sign of a band is only a direction, so the magnitude is compared. Unlike the advice
      // above, this result is an error code and ignores the setting that hides warnings.
      const uint32_t mag = static_cast<uint32_t>(std::abs(int64_t(n)));
      if (a.HasItem(mi::SUP2) && Bit(a.Item(mi::SUP2), 24) && a.HasItem(mi::ATYP) && Bit(a.Item(mi::ATYP), 24) &&
          mag < a.Item(mi::MINI))
        return kPntErrSmall;
      return 0;
    }
    default:
      return 0;
  }
}

QString CPntTable::InputRangeText(int col, int pnt) const {
  if (QntPnt < 1 || IsLayoutQV || col <= kColNo || col >= kQntPntCol) return {};
  const SPntColLmt& l = InptLmtCol[col];
  if (l.Kind == kInptText) return MsgText(186);
  int64_t lo = l.Min, hi = l.Max;
  if (col == kColBand && !IsCtlfBit14) {
    // Shows the signed span, though ColumnRule also refuses magnitudes below the minimum around
    // zero.
    lo = -int64_t(l.Max);
  } else if (col == kColPos && l.Decimals > 0 && Cell(kColInc, pnt) == u"1") {
    if (IsRotIdx) {
      hi = TruncToInt(360.0 * Pow10Int(l.Decimals));
      lo = -hi;
    } else {
      const int64_t r = int64_t(l.Max) - l.Min;
      const SPntGridCol& g = Cols()[kColPos];
      // The full travel either way, held within the grid's own column limits, which are wider than
      // or independent of those narrowed for the axis.
      lo = std::max<int64_t>(-r, g.Min);
      hi = std::min<int64_t>(r, g.Max);
    }
  }
  auto text = [&](int64_t v) {
    if (l.Kind == kInptHex) return QString::asprintf("%Xh", static_cast<unsigned>(v));
    return DecText(static_cast<int32_t>(v), l.Decimals);
  };
  return FormatMsg(MsgText(185), {text(lo), text(hi)});
}

// ---- Records ----------------------------------------------------------------------------------

int CPntTable::GridRowToRecord(int pnt, int* badCol) {
  *badCol = -1;
  if (pnt < 0 || pnt >= kQntPntMax) return 0;
  const PntColSet& set = Cols();
  auto text = [&](int c) { return Cell(c, pnt).trimmed(); };
  auto refuse = [badCol](int c) {
    *badCol = c;
    return -1;
  };
  // A row is blank or complete: one filled required cell makes the others required, and the first
  // empty one is reported in badCol.
  bool any = false;
  for (int c = 1; c <= kColVib; ++c) any = any || (IsColFull(set, c) && !text(c).isEmpty());
  if (any)
    for (int c = 1; c <= kColVib; ++c)
      if (IsColFull(set, c) && text(c).isEmpty()) return refuse(c);

  SPntDat r{};
  if (text(kColPos).isEmpty() || text(kColVel).isEmpty()) {
    r.PntMode = 0x40;
    PntDat[pnt] = r;
    return 0;
  }
  double v = 0;
  if (DecToDbl(text(kColVel), &v) != 0 || !FitsScaled(v, 2)) return refuse(kColVel);
  // The record holds speed in hundredths whatever the column shows: 12.5 becomes 1250.
  const int32_t s = RoundToInt(v * 100);
  // A speed that rounds to 0, such as 0.004, stores a zeroed record, which PntDatToGridRow shows
  // as a blank row.
  if (s <= 0) {
    PntDat[pnt] = r;
    return 0;
  }
  r.Vel = s;

  // Decimal columns: a real scaled by the column's decimals (lengths through
  // LenToUnits), an integer with none.
  auto dec = [&](int c, bool emptyIsZero, int32_t* out) {
    // An empty cell yields 0 and passes only where the caller allows it, as for the two zone
    // columns.
    const QString t = text(c);
    if (t.isEmpty()) {
      *out = 0;
      return emptyIsZero;
    }
    const int k = InptLmtCol[c].Decimals;
    if (k == 0) return DecToInt(t, out) == 0;
    double d = 0;
    if (DecToDbl(t, &d) != 0 || !FitsScaled(d, k)) return false;
    *out = IsLenCol(c) ? LenToUnits(d) : RoundToInt(d * Pow10Int(k));
    return true;
  };
  auto integer = [&](int c, int32_t* out) { return DecToInt(text(c), out) == 0; };

  if (!dec(kColPos, false, &r.Pos)) return refuse(kColPos);
  if (!dec(kColAcc, false, &r.Acc)) return refuse(kColAcc);
  if (!integer(kColPush, &r.Push)) return refuse(kColPush);
  if (!dec(kColBand, false, &r.Band)) return refuse(kColBand);
  if (IsColShown(set, kColAccMax) && !integer(kColAccMax, &r.FlgAccMax)) return refuse(kColAccMax);
  if (!integer(kColInc, &r.FlgInc)) return refuse(kColInc);
  if (ColSet == 1) {
    if (!dec(kColDcl, false, &r.Dcl)) return refuse(kColDcl);
    if (text(kColThr).isEmpty() || !integer(kColThr, &r.PushThr)) return refuse(kColThr);
    if (!dec(kColZoneM, true, &r.ZoneM)) return refuse(kColZoneM);
    if (!dec(kColZoneP, true, &r.ZoneP)) return refuse(kColZoneP);
  }
  // -1 stands for no axis or an unknown model. The use of axis_ under kFamilySmall further down
  // relies on this.
  const int family = HasAxis() && RowOf(ModelIdx) ? RowOf(ModelIdx)->Family : -1;
  uint32_t ctl = 0;
  int32_t x = 0;
  if (IsColShown(set, kColAccMode)) {
    if (!integer(kColAccMode, &x)) return refuse(kColAccMode);
    // Masks keep each field in its own bits: gain 4-5, this mode 6-7, stop 8-10, vibration 12-13.
    // Mode 2, gain 1 and stop 3 make 0x390.
    ctl |= (uint32_t(x) & 3u) << 6;
  }
  if (IsColShown(set, kColGain)) {
    if (!integer(kColGain, &x)) return refuse(kColGain);
    ctl |= (uint32_t(x) & 3u) << 4;
  }
  if (IsColShown(set, kColStop)) {
    if (!integer(kColStop, &x)) return refuse(kColStop);
    if (family == kFamilySmall)
      ctl |= (x & 3) != 0 ? 1u << 8 : 0u;
    else
      ctl |= (uint32_t(x) & 7u) << 8;
  }
  if (IsColShown(set, kColVib)) {
    if (!integer(kColVib, &x)) return refuse(kColVib);
    ctl |= (uint32_t(x) & 3u) << 12;
  }
  SetCmnt(&r, text(kColCmnt));

  if (r.Push != 0) {
    r.PntMode = 0xE0;
    if (r.Band == 0) r.Band = BandZeroValue();
    ctl |= kPntCtlPush;
    if (Prt() == 1) {
      if (r.Band >= 0 && !IsCtlfBit14) ctl |= kPntCtlPushDir;
    } else if (HasAxis()) {
      const int32_t sign = axis_->DirSign();
      // The band's sign is weighed against the axis direction: -5 on a forward axis or 5 on a
      // reversed one sets the bit, 5 on a forward axis leaves it clear.
      if ((r.Band < 0 && sign >= 0) || (r.Band >= 0 && sign < 0)) ctl |= kPntCtlPushDir;
    }
  } else {
    r.PntMode = 0xC0;
    if (r.Band == 0) r.Band = BandZeroValue();
    // For a plain move this family takes the band from the controller's item, replacing the typed
    // one.
    if (family == kFamilySmall) r.Band = static_cast<int32_t>(axis_->Item(mi::INP));
  }
  if (r.FlgAccMax != 0) ctl |= kPntCtlAccMax;
  if (r.FlgInc != 0) ctl |= kPntCtlInc;
  r.CtlWord = ctl;
  // Written only after every column has passed, so a refused row leaves the earlier record as it
  // was.
  PntDat[pnt] = r;
  return 0;
}

void CPntTable::PntDatToGridRow(int pnt) {
  if (pnt < 0 || pnt >= kQntPntMax) return;
  const SPntDat& r = PntDat[pnt];
  auto& row = cells_[pnt];
  // Speed 0 marks an unused record, so the row is blanked instead of showing zeros.
  if (r.Vel == 0) {
    for (int c = 1; c < kQntPntCol; ++c) row[c].clear();
    Changed(pnt, pnt);
    return;
  }
  const PntColLmts& L = InptLmtCol;
  const int k2 = std::clamp<int>(L[kColVel].Decimals, 0, 2);
  row[kColPos] = DecText(r.Pos, L[kColPos].Decimals);
  // Turns hundredths into the column's decimals: 1250 with one decimal becomes 125, shown as 12.5.
  row[kColVel] = DecText(RoundToInt(r.Vel / double(Pow10Int(2 - k2))), k2);
  row[kColAcc] = DecText(r.Acc, L[kColAcc].Decimals);
  row[kColPush] = QString::number(r.Push);
  row[kColAccMax] = QString::number(r.FlgAccMax != 0 ? 1 : 0);
  row[kColInc] = QString::number(r.FlgInc != 0 ? 1 : 0);
  int32_t band = r.Band == 0 ? BandZeroValue() : r.Band;
  // With CTLF bit 14 a push band carries no sign, and ColumnRule would refuse a negative one.
  if (IsCtlfBit14 && r.Push != 0 && band < 0) band = -band;
  row[kColBand] = DecText(band, L[kColBand].Decimals);
  row[kColCmnt] = CmntText(r);
  if (ColSet == 1) {
    row[kColDcl] = DecText(r.Dcl, L[kColDcl].Decimals);
    row[kColThr] = QString::number(r.PushThr);
    row[kColZoneM] = DecText(r.ZoneM, L[kColZoneM].Decimals);
    row[kColZoneP] = DecText(r.ZoneP, L[kColZoneP].Decimals);
  }
  // The shifts from here on must match those in GridRowToRecord.
  row[kColAccMode] = QString::number((r.CtlWord >> 6) & 3u);
  row[kColGain] = QString::number((r.CtlWord >> 4) & 3u);
  row[kColStop] = QString::number((r.CtlWord >> 8) & 7u);
  row[kColVib] = QString::number((r.CtlWord >> 12) & 3u);
  Changed(pnt, pnt);
}

// Fills only empty cells, so typed values stay, and leaves the position for the user to enter. The
// starting numbers serve a table without an axis.
void CPntTable::FillRowDefaults(int pnt) {
  int32_t vel = 100, acc = 30, band = 10, accMax = 0;
  uint32_t ctlf = 0;
  if (HasAxis()) {
    const IPntAxis& a = *axis_;
    if (Prt() == 1) {
      vel = RoundToInt(static_cast<int32_t>(a.Item(mi::VCMD)) / 100.0);
      acc = static_cast<int32_t>(a.Item(mi::ACMD));
      band = static_cast<int32_t>(a.Item(mi::INP));
      ctlf = a.Item(mi::CTLF);
      accMax = Bit(ctlf, 0);
    } else {
      vel = a.ParaDspVal(7);
      acc = a.ParaDspVal(8);
      band = a.ParaDspVal(9);
      accMax = a.ParaDspVal(10);
    }
  }
  // The band counts hundredths until here: 10 becomes 100, which is 0.1 either way.
  if (LenDecPos == 3) band *= 10;
  const PntColLmts& L = InptLmtCol;
  auto fill = [&](int c, const QString& t) {
    if (Cell(c, pnt).isEmpty()) SetCell(c, pnt, t);
  };
  const int k2 = L[kColVel].Decimals;
  // vel is in whole units, so it is scaled first: 100 with two decimals becomes 10000, shown as
  // 100.00.
  fill(kColVel, k2 == 0 ? QString::number(vel) : DecText(vel * Pow10Int(k2), k2));
  fill(kColAcc, DecText(acc, L[kColAcc].Decimals));
  fill(kColBand, DecText(band, L[kColBand].Decimals));
  fill(kColAccMax, QString::number(accMax));
  fill(kColPush, QStringLiteral("0"));
  fill(kColInc, QStringLiteral("0"));
  if (ColSet == 1) {
    fill(kColDcl, DecText(acc, L[kColDcl].Decimals));
    fill(kColThr, QStringLiteral("0"));
    fill(kColZoneM, DecText(0, L[kColZoneM].Decimals));
    fill(kColZoneP, DecText(0, L[kColZoneP].Decimals));
    const bool axis = HasAxis();
    fill(kColAccMode, QString::number(axis ? (ctlf >> 6) & 3u : 0u));
    // A DefaultGainSet of 0 or more wins over the controller's own bits.
    fill(kColGain, QString::number(DefaultGainSet >= 0 ? uint32_t(DefaultGainSet) : axis ? (ctlf >> 4) & 3u : 0u));
    fill(kColStop, QString::number(axis ? (ctlf >> 8) & 7u : 0u));
    fill(kColVib, QString::number(axis ? (ctlf >> 12) & 3u : 0u));
  } else {
    for (int c : {kColDcl, kColThr, kColZoneP, kColZoneM, kColAccMode, kColGain, kColStop})
      fill(c, QStringLiteral("0"));
  }
  // Runs last, so the hook finds the defaults already in place.
  if (RowDefaultsHook) RowDefaultsHook(pnt);
}

// ---- Rows -------------------------------------------------------------------------------------------

QString CPntTable::CopyLine(int p) const {
  // Every column gets a field even if hidden, which keeps the layout equal for both column sets. A
  // hidden deceleration repeats the acceleration; other hidden columns give zero.
  QString line;
  const PntColSet& set = Cols();
  for (int c = 1; c < kQntPntCol; ++c) {
    QString f;
    if (IsColShown(set, c))
      f = Cell(c, p).trimmed();
    else if (c == kColDcl)
      f = Cell(kColAcc, p).trimmed();
    else
      f = DecText(0, InptLmtCol[c].Decimals);
    if (c == kColCmnt)
      AppendCsvFieldEnd(&line, f);
    else
      AppendCsvField(&line, f);
  }
  return line;
}

QString CPntTable::PastedCell(int c, const QString& f) const {
  if (!IsColShown(Cols(), c)) return QString();
  // An empty length must stay empty, as FixDecimals would turn it into ".00".
  return !f.isEmpty() && IsLenCol(c) ? FixDecimals(f, LenDecPos) : f;
}

}  // namespace tavi
