/*
 * Turns positions, parameters and alarm data into printed tables using the inherited grid
 * printing. For positions and the plain parameter tables a setter copies the data in first; the
 * Modbus tables and the alarm list take theirs as arguments. A print method then sets columns,
 * headers and titles, builds the rows as text and hands them to RunReport, which begins the job,
 * prints row by row and ends it. PrintAlarmList runs these steps itself because it adds a trailer.
 * Failures give -1, otherwise the result is that of EndPrint.
 */
#include "print/DRPrint.h"

#include <QHostAddress>

#include <algorithm>
#include <cmath>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"

namespace tavi {

CDRPrint* pDRPrint = nullptr;

namespace {

QString Dec(int32_t value, int decimals) {
  QString s;
  IntDecToText(value, decimals, QLatin1Char('.'), &s);
  return s;
}

// Reads from "from" up to but not including "to", stopping at a zero. Zeros before "from" are not
// looked at, so a name stored at 31 is found even when the comment in front of it is shorter.
QString CmntText(const char16_t* c, int from, int to) {
  QString s;
  for (int i = from; i < to && c[i] != 0; ++i) s += QChar(c[i]);
  return s;
}

int Width(const QString& s) { return WidthTextHalf(s); }

// Column widths are passed as 8 bits; clamping turns 300 into 255, where a plain cast would wrap
// to 44.
uint8_t Clip8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Small controllers keep the position name in the comment field from this
// character on.
constexpr int kDovaNameAt = 31;
constexpr int kCmntLen = 52;

}  // namespace

CDRPrint::CDRPrint() : PntDat(kQntPntMax) {}
CDRPrint::~CDRPrint() = default;

// The Ext and Dova tables take their titles, units, digits and alignment from these copies, so
// they have to be in place before either is printed.
void CDRPrint::SetPntColTables(const std::array<SRptPntCol, kQntRptPntColExt>& ext,
                               const std::array<SRptPntCol, kQntRptPntColDova>& dova) {
  colExt_ = ext;
  colDova_ = dova;
}

// A negative prt_ means no override, and the protocol then comes from the environment settings.
int CDRPrint::Protocol() const { return prt_ >= 0 ? prt_ : int(EnvSetting.Prt); }

// An unknown model or one without a name gives a title with an empty name, not an error.
QString CDRPrint::Title1(int msg, int modelIdx) const {
  const SCntlrModel* row = CntlrModelRow(modelIdx);
  const QString name = row && row->Name ? QString::fromUtf16(row->Name) : QString();
  return FormatMsg(MsgText(msg), {name});
}

// A negative axis means the data belongs to a file, so its name in brackets replaces the axis and
// controller id.
QString CDRPrint::Title2(int axis, const QString& fileName) const {
  if (axis >= 0) return FormatMsg(MsgText(453), {axis, qlonglong(GetCntlrId(axis))});
  return QLatin1Char('[') + fileName + QLatin1Char(']');
}

// Row numbers passed to the callback start at 1, because row 0 is the header; callers therefore
// index their vectors with row - 1. A non-zero result from the callback aborts the job. With no
// rows the job is still begun and ended.
template <class RowFn>
int CDRPrint::RunReport(int rows, RowFn row) {
  if (BeginPrint(MsgText(0)) != 0) return -1;
  for (int i = 1; i <= rows; ++i)
    if (row(i) != 0) {
      AbortPrint();
      return -1;
    }
  return EndPrint();
}

int CDRPrint::RunRows(const std::vector<QStringList>& rows) {
  WidenColumns(rows);
  return RunReport(int(rows.size()), [&](int row) { return PrintRow(rows[row - 1], row, true); });
}

// ---- Positions ------------------------------------------------------------------------------------------

void CDRPrint::SetPositionDataDec(int axis, int modelIdx, int count, const SPntDat* recs, const QString& fileName,
                                  int decimals) {
  Axis = axis;
  ModelIdx = modelIdx;
  // The clamp keeps the copy below inside PntDat, which the constructor sized to kQntPntMax.
  QntDat = std::clamp(count, 0, kQntPntMax);
  DecPos = decimals;
  // Clears what an earlier, longer set left behind. With null records the count still stands, and
  // the table prints from these default entries.
  std::fill(PntDat.begin(), PntDat.end(), SPntDat{});
  if (recs) std::copy(recs, recs + QntDat, PntDat.begin());
  FileName = fileName;
}

void CDRPrint::SetPositionData(int axis, int modelIdx, int count, const SPntDat* recs, const QString& fileName) {
  SetPositionDataDec(axis, modelIdx, count, recs, fileName, 2);
}

int CDRPrint::PrintPositionTable() {
  struct SStd {
    int title, unit;
    const char* widest;
    uint8_t align;
  };
  // Each entry holds the title message, the unit message (-1 for none), a sample of the widest
  // value and the alignment. The column is as wide as the longest of the three texts, except for
  // the number and comment columns, which get fixed widths below.
  static const SStd kCols[9] = {
      {102, -1, "", kAlignRight},        {175, 193, "-9999.99", kAlignRight}, {176, 194, "9999.9", kAlignRight},
      {177, 195, "9.99", kAlignRight},   {178, 196, "999", kAlignRight},      {179, 193, "-9999.999", kAlignRight},
      {180, 197, "1", kAlignRight},      {181, 198, "1", kAlignRight},        {182, -1, "", kAlignLeft},
  };
  SetColCount(9);
  // The two extra rows are the title and unit header rows.
  SetRowCount(QntDat + 2);
  SetFixedColCount(1);
  SetHeaderRowCount(2);
  for (int c = 0; c < 9; ++c) {
    const QString t = MsgText(kCols[c].title), u = kCols[c].unit >= 0 ? MsgText(kCols[c].unit) : QString();
    SetHeaderCell(c, 0, t, kAlignCenter);
    SetHeaderCell(c, 1, u, kAlignCenter);
    int w = std::max({Width(t), Width(u), int(qstrlen(kCols[c].widest))});
    if (c == 0) w = 2;
    if (c == 8) w = 30;
    SetColumn(c, Clip8(w), kCols[c].align);
  }
  SetTitles(Title1(386, ModelIdx), Title2(Axis, FileName));
  std::vector<QStringList> rows;
  for (int p = 0; p < QntDat; ++p) {
    const SPntDat& d = PntDat[p];
    QStringList cells{QString::number(p)};
    // A speed of 0 marks an unused position: its number is printed and the other eight cells stay
    // empty.
    if (d.Vel != 0) {
      // Speed is held in hundredths and printed here as a whole number, so 12345 prints as 123.
      cells << Dec(d.Pos, 2) << QString::number(RoundToInt(d.Vel / 100.0)) << Dec(d.Acc, 2)
            << QString::number(d.Push) << Dec(d.Band, 2) << QString::number(d.FlgAccMax)
            << QString::number(d.FlgInc) << CmntText(d.Cmnt, 0, kCmntLen);
    } else {
      for (int c = 1; c < 9; ++c) cells << QString();
    }
    rows.push_back(std::move(cells));
  }
  return RunRows(rows);
}

void CDRPrint::SetPntColLayout(const std::vector<const SRptPntCol*>& cols, int extraLenDigit) {
  const int n = int(cols.size());
  SetColCount(n);
  SetFixedColCount(1);
  SetHeaderRowCount(2);
  for (int c = 0; c < n; ++c) {
    const SRptPntCol& col = *cols[c];
    const QString t = col.Title >= 0 ? MsgText(col.Title) : QString();
    const QString u = col.Unit >= 0 ? MsgText(col.Unit) : QString();
    SetHeaderCell(c, 0, t, kAlignCenter);
    SetHeaderCell(c, 1, u, kAlignCenter);
    // Room for the digits, the decimals, a minus sign if the minimum is negative and a point if
    // there are decimals. Four digits, two decimals and a negative minimum give 4 + 2 + 1 + 1 = 8,
    // as in -9999.99.
    const int value = col.Digits + col.Decimals + (col.Min < 0 ? 1 : 0) + (col.Decimals != 0 ? 1 : 0);
    int w = std::max({Width(t), Width(u), value});
    // These are the Ext columns printed with DecPos decimals: position, band and the two zones.
    // They are recognised by address, so cols must point into colExt_ itself and not at copies.
    if (extraLenDigit && (&col == &colExt_[1] || &col == &colExt_[7] || &col == &colExt_[8] || &col == &colExt_[9]))
      w += 1;
    SetColumn(c, Clip8(w), col.Align);
  }
}

// Prints one row per used position and one per run of unused positions
// (firstOfRow/lastOfRow give the positions of each row). A run of two or
// more gets its first entry in column 0 and "first - last" framed across
// columns 0..framedCol.
int CDRPrint::PrintPntRuns(int cols, int framedCol, const std::vector<int>& firstOfRow,
                           const std::vector<int>& lastOfRow, const std::function<QStringList(int)>& used,
                           const std::function<QString(int)>& unusedFirst) {
  std::vector<QStringList> rows;
  for (size_t r = 0; r < firstOfRow.size(); ++r) {
    const int first = firstOfRow[r];
    if (PntDat[first].Vel != 0) {
      rows.push_back(used(first));
    } else {
      // A single unused position is padded with empty cells. A longer run gets one cell here, and
      // the callback below draws the range over it: positions 3 to 7 give "  3 -   7".
      QStringList cells{unusedFirst(first)};
      if (first == lastOfRow[r])
        for (int c = 1; c < cols; ++c) cells << QString();
      rows.push_back(std::move(cells));
    }
  }
  WidenColumns(rows);
  return RunReport(int(rows.size()), [&](int row) {
    const int first = firstOfRow[row - 1], last = lastOfRow[row - 1];
    if (PrintRow(rows[row - 1], row, true) != 0) return -1;
    // Used positions and runs of one are complete after PrintRow; longer runs go on to the framed
    // range.
    if (PntDat[first].Vel != 0 || first == last) return 0;
    QRect a, b;
    if (GetCellRect(0, row, &a) != 0 || GetCellRect(framedCol, row, &b) != 0) return -1;
    QRect span;
    span.setCoords(a.left(), a.top(), b.right(), a.bottom());
    return DrawCellText(QString::asprintf("%3d - %3d", first, last), span, kAlignLeft, true);
  });
}

namespace {

// Rows of a table that gives each run of unused positions one row.
void SplitRuns(const std::vector<SPntDat>& d, int count, bool runs, std::vector<int>* first, std::vector<int>* last) {
  // With runs set, speeds 5, 0, 0, 0, 7 give first = 0, 1, 4 and last = 0, 3, 4. Without it each
  // position is a row of its own, and first equals last.
  for (int p = 0; p < count; ++p) {
    int q = p;
    if (runs && d[p].Vel == 0)
      while (q + 1 < count && d[q + 1].Vel == 0) ++q;
    first->push_back(p);
    last->push_back(q);
    // Continues after the run, since the loop then adds one.
    p = q;
  }
}

}  // namespace

int CDRPrint::PrintPositionTableExt() {
  const SCntlrModel* model = CntlrModelRow(ModelIdx);
  // The Qv family has the short table of the first six columns; others, and unknown models, get
  // sixteen.
  const int n = model && model->Family == kFamilyQv ? 6 : 16;
  std::vector<const SRptPntCol*> cols;
  // Entry 11 is left out of the long table. The order of columns picked here must match the order
  // of cells built in "used" below, because nothing else ties a value to its heading.
  for (int r = 0; r < kQntRptPntColExt && int(cols.size()) < n; ++r)
    if (n == 6 || r != 11) cols.push_back(&colExt_[r]);
  SetPntColLayout(cols, DecPos == 3);
  std::vector<int> first, last;
  SplitRuns(PntDat, QntDat, true, &first, &last);
  SetRowCount(int(first.size()) + 2);
  SetTitles(Title1(386, ModelIdx), Title2(Axis, FileName));
  const int dp = DecPos;
  auto used = [&, n, dp](int p) {
    const SPntDat& d = PntDat[p];
    QStringList c{QString::number(p), Dec(d.Pos, dp), Dec(d.Vel, 2), Dec(d.Acc, 2), Dec(d.Dcl, 2),
                  QString::number(d.Push)};
    if (n == 6) return c;
    // Four cells are bit fields of the control word, in the order bits 6-7, 4-5, 8-10 and 12-13,
    // with FlgInc printed after the first. For example, 0x1390 gives 2, 1, 3 and 1.
    const uint32_t w = d.CtlWord;
    c << QString::number(d.PushThr) << Dec(d.Band, dp) << Dec(d.ZoneP, dp) << Dec(d.ZoneM, dp)
      << QString::number((w >> 6) & 3) << QString::number(d.FlgInc) << QString::number((w >> 4) & 3)
      << QString::number((w >> 8) & 7) << QString::number((w >> 12) & 3) << CmntText(d.Cmnt, 0, kCmntLen);
    return c;
  };
  // A run's range is framed across all but the last column.
  return PrintPntRuns(n, n - 2, first, last, used, [](int p) { return QString::number(p); });
}

int CDRPrint::PrintPositionTableDova(int pattern) {
  // Patterns 1 and -1 include the two zone columns, entries 8 and 9. The same flag decides whether
  // "used" adds the zone cells, so headings and values stay aligned.
  const bool all = pattern == 1 || pattern == -1;
  std::vector<const SRptPntCol*> cols;
  for (int r = 0; r < kQntRptPntColDova; ++r)
    if (all || (r != 8 && r != 9)) cols.push_back(&colDova_[r]);
  const int n = int(cols.size());
  SetPntColLayout(cols, 0);
  std::vector<int> first, last;
  // Unused positions are merged for pattern 6 alone; in other patterns each keeps its own row with
  // its name.
  SplitRuns(PntDat, QntDat, pattern == 6, &first, &last);
  SetRowCount(int(first.size()) + 2);
  const QString t2 = Axis >= 0 ? FormatMsg(MsgText(892), {Axis, qlonglong(GetCntlrId(Axis)), pattern})
                               : QLatin1Char('[') + FileName + QLatin1Char(']');
  SetTitles(Title1(386, ModelIdx), t2);
  // Column 0 shows the name from the tail of the comment field instead of the position number; the
  // last column shows the part before it.
  auto name = [this](int p) { return CmntText(PntDat[p].Cmnt, kDovaNameAt, kCmntLen); };
  auto used = [&, all](int p) {
    const SPntDat& d = PntDat[p];
    QStringList c{name(p), Dec(d.Pos, 2), Dec(d.Vel, 2), QString::number(d.Push), Dec(d.Band, 2), Dec(d.Acc, 2),
                  Dec(d.Dcl, 2), QString::number((d.CtlWord >> 8) & 3)};
    if (all) c << Dec(d.ZoneP, 2) << Dec(d.ZoneM, 2);
    c << CmntText(d.Cmnt, 0, kDovaNameAt);
    return c;
  };
  // Merged runs occur just for pattern 6, whose used rows have nine cells, so a frame up to column
  // 8 spans the whole row.
  return PrintPntRuns(n, 8, first, last, used, name);
}

// ---- Parameters ------------------------------------------------------------------------------------------

QString ParaValueText(int32_t value, int format) {
  // Format 0 is signed, 1 unsigned, and any other value gives eight hex digits: -1 becomes "-1",
  // "4294967295" or "FFFFFFFF".
  if (format == 0) return QString::number(value);
  if (format == 1) return QString::number(uint32_t(value));
  return QString::asprintf("%08X", uint32_t(value));
}

QString UserParaText(int32_t value, uint8_t radix, uint8_t decimals, uint8_t digits, int width) {
  // The radix picks the reading of the same 32 bits: fixed point, hex padded to "digits", binary,
  // four characters or a dotted network address. An unknown radix gives empty text.
  switch (radix) {
    case 0:
      // The value is an integer scaled by the decimals: 1234 with two decimals stands for 12.34.
      return FrmtDblToText(value / std::pow(10.0, decimals), width, decimals, true);
    case 1:
      return QString::asprintf("%0*X", int(digits), uint32_t(value));
    case 2:
      return QString::number(uint32_t(value), 2);
    case 3: {
      QString s;
      // The highest byte comes first, so 0x41424344 reads "ABCD".
      for (int b = 3; b >= 0; --b) s += QChar(char16_t((uint32_t(value) >> (8 * b)) & 0xFF));
      return s;
    }
    case 4:
      return QHostAddress(quint32(value)).toString();
    default:
      return QString();
  }
}

QString ParaNameMnem(const QString& mnem, const QString& name, int record) {
  // Records are numbered from 1, and the number appears twice: mnemonic ABC, name Limit and record
  // 2 give "[ABC2] Limit(2)". Record 0 means no number and pads the mnemonic to four characters,
  // "[ABC ] Limit".
  if (record > 0) return QStringLiteral("[%1%2] %3(%2)").arg(mnem).arg(record).arg(name);
  return QLatin1Char('[') + mnem.leftJustified(4, QLatin1Char(' ')) + QStringLiteral("] ") + name;
}

void CDRPrint::SetSysParams(int axis, int modelIdx, int count, const int32_t* values, const QString& fileName) {
  Axis = axis;
  ModelIdx = modelIdx;
  FileName = fileName;
  // Parameters beyond the given count print as 0, not as values of an earlier set.
  SysParaVal.fill(0);
  count = std::clamp(count, 0, int(SysParaVal.size()));
  if (values) std::copy(values, values + count, SysParaVal.begin());
}

void CDRPrint::SetUserParams(int axis, int modelIdx, int count, const int32_t* values, const QString& fileName) {
  Axis = axis;
  ModelIdx = modelIdx;
  FileName = fileName;
  count = std::clamp(count, 0, int(UserParaVal.size()));
  if (values) std::copy(values, values + count, UserParaVal.begin());
}

namespace {

// msgs needs at least cols entries. These tables have one header row, so their row counts are the
// data rows plus 1, and the unit line is set empty.
void ParaHeader(CPrint& p, int cols, const std::vector<int>& msgs) {
  p.SetColCount(cols);
  p.SetHeaderRowCount(1);
  for (int c = 0; c < cols; ++c) {
    p.SetHeaderCell(c, 0, MsgText(msgs[c]), kAlignCenter);
    p.SetHeaderCell(c, 1, QString(), kAlignCenter);
  }
}

QString RawParaName(const SParaDef& d) {
  // A mnemonic number outside the table gives an empty mnemonic, which still prints as four blanks
  // in brackets; a negative name number gives an empty name.
  const QString mnem = d.MnemNo >= 0 && d.MnemNo < kQntSysParaMnem ? QString::fromUtf16(SysParaMnemonic[d.MnemNo])
                                                                   : QString();
  return ParaNameMnem(mnem, d.NameNo >= 0 ? MsgTextPara(d.NameNo) : QString(), 0);
}

}  // namespace

int CDRPrint::PrintSysParams(int format) {
  const SCntlrModel* model = CntlrModelRow(ModelIdx);
  // An unknown model or one without raw definitions gives 0, so the table has a header and no
  // rows. The loops below touch model only when count is above 0.
  const int count = model && model->RawParaDef ? std::clamp(model->QntRawPara, 0, 48) : 0;
  QStringList names;
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    names << RawParaName(model->RawParaDef[i]);
    widest = std::max(widest, Width(names.back()));
  }
  ParaHeader(*this, 3, {102, 103, 104});
  SetRowCount(count + 1);
  SetFixedColCount(2);
  SetColumn(0, 2, kAlignRight);
  SetColumn(1, Clip8(widest), kAlignLeft);
  SetColumn(2, 10, kAlignRight);
  SetTitles(Title1(387, ModelIdx), Title2(Axis, FileName));
  // Rows are numbered from 0 in two hex digits, so the eleventh is 0A.
  std::vector<QStringList> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({QString::asprintf("%02X", i), names[i], ParaValueText(SysParaVal[i], format)});
  return RunRows(rows);
}

int CDRPrint::PrintUserParams() {
  const SCntlrModel* model = CntlrModelRow(ModelIdx);
  const SParaDef* defs = ParaDefOfSet(AsciiModelParaSet(ModelIdx));
  const int count = model && defs ? std::clamp(model->QntUserPara, 0, kQntParaRow) : 0;
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, Width(MsgTextPara(defs[i].NameNo)));
  ParaHeader(*this, 3, {102, 103, 104});
  SetRowCount(count + 1);
  SetFixedColCount(2);
  SetColumn(0, 2, kAlignRight);
  SetColumn(1, Clip8(widest), kAlignLeft);
  SetColumn(2, 15, kAlignRight);
  SetTitles(Title1(388, ModelIdx), Title2(Axis, FileName));
  std::vector<QStringList> rows;
  for (int i = 0; i < count; ++i) {
    const SParaDef& d = defs[i];
    // Character and address parameters (radix 3 and 4) stay blank in this table;
    // PrintUserParamsModbus formats them.
    const QString v = d.Radix <= 2 ? UserParaText(UserParaVal[i], d.Radix, d.Dec, d.Digit, 15) : QString();
    rows.push_back({QString::number(i + 1), MsgTextPara(d.NameNo), v});
  }
  return RunRows(rows);
}

int CDRPrint::PrintSysParamsModbus(int axis, int modelIdx, int format, const SParaDataSet& set,
                                   const QString& fileName) {
  struct SLine {
    int tbl;
    QString cat, addr, name, value;
  };
  // All lines are collected before the layout is set, because the row count and the name width
  // depend on which items exist.
  std::vector<SLine> lines;
  int widestName = Width(MsgText(103));
  for (int k = 0; k < kQntInfoTbl; ++k) {
    const QString cat = MsgText(InfoAreaTbl[k].MsgNo);
    for (int r = 0; r < set.Rows[k]; ++r)
      for (int i = 0; i < set.Cols[k]; ++i) {
        // A negative index means the region has no such item for this record, and no line is made.
        const int e = ParaSetElemIdx(k, i, r, set);
        if (e < 0) continue;
        const SParaItemVal& v = set.Tbl[k][e];
        const QString mnem = v.Mnem ? QString::fromUtf16(v.Mnem) : QString();
        const QString name = v.Name ? *v.Name : QString();
        // Items without a register show dashes. The record number is added to the name just where
        // the region holds more than one record.
        SLine l{k, cat, v.Reg ? QString::asprintf("%04hX", v.Reg) : QStringLiteral("----"),
                ParaNameMnem(mnem, name, set.Rows[k] > 1 ? r + 1 : 0), ParaValueText(v.Val, format)};
        widestName = std::max(widestName, Width(l.name));
        lines.push_back(std::move(l));
      }
  }
  int widestCat = 0;
  // Measured over a fixed list of captions, so the column does not change width with the regions
  // that happen to be present.
  for (int m : {450, 418, 419, 420, 421, 451, 452}) widestCat = std::max(widestCat, Width(MsgText(m)));
  ParaHeader(*this, 4, {450, 347, 103, 104});
  SetRowCount(int(lines.size()) + 1);
  SetFixedColCount(3);
  SetColumn(0, Clip8(widestCat), kAlignLeft);
  SetColumn(1, Clip8(std::max(Width(MsgText(347)), 4)), kAlignRight);
  SetColumn(2, Clip8(widestName), kAlignLeft);
  SetColumn(3, Clip8(std::max(Width(MsgText(104)), 12)), kAlignRight);
  QString t1 = Title1(387, modelIdx);
  // maker_ overrides the environment flag when it is 0 or more; a negative value leaves the choice
  // to the flag.
  const bool maker = maker_ >= 0 ? maker_ != 0 : (uint32_t(EnvSetting.Flg0) & kFlg0Maker) != 0;
  if (maker) t1 += MsgText(547);
  SetTitles(t1, Title2(axis, fileName));
  const int n = int(lines.size());
  std::vector<QStringList> rows;
  for (const SLine& l : lines) rows.push_back({l.cat, l.addr, l.name, l.value});
  WidenColumns(rows);
  return RunReport(n, [&](int row) {
    // row counts from 1, so lines[row] further down is the following line, and row < n must be
    // tested before it is read.
    const SLine& l = lines[row - 1];
    if (PrintRow({l.cat, l.addr, l.name, l.value}, row, true) != 0) return -1;
    // A thick line between the regions.
    if (row < n && lines[row].tbl != l.tbl && l.tbl < kQntInfoTbl - 1) {
      // The separator sits on the top edge of the next row, so that row's cells are measured, from
      // the first column to the last.
      QRect a, b;
      if (GetCellRect(0, row + 1, &a) != 0 || GetCellRect(3, row + 1, &b) != 0) return -1;
      QRect sep;
      sep.setCoords(a.left(), a.top(), b.right(), a.top() + 2);
      return DrawFrame(sep, 4);
    }
    return 0;
  });
}

int CDRPrint::PrintUserParamsModbus(int axis, int modelIdx, int paraSet, const SParaDataSet& set,
                                    const QString& fileName) {
  const SCntlrModel* model = CntlrModelRow(modelIdx);
  const SParaDef* defs = ParaDefOfSet(paraSet);
  int count = model && defs ? std::clamp(model->QntUserPara, 0, kQntParaRow) : 0;
  // For model index 15, a register in element 77 of table 2 raises the list to at least 183
  // parameters, even if the model row gives fewer.
  if (defs && modelIdx == 15 && set.Tbl[2].size() > 77 && set.Tbl[2][77].Reg != 0) count = std::max(count, 183);
  int widest = Width(MsgText(103));
  // Takes in every name of the definition set, not just the first count, so the width does not
  // depend on how many are printed.
  if (defs)
    for (int i = 0; i < kQntParaRow; ++i) widest = std::max(widest, Width(MsgTextPara(defs[i].NameNo)));
  ParaHeader(*this, 3, {102, 103, 104});
  SetRowCount(count + 1);
  SetFixedColCount(2);
  SetColumn(0, Clip8(std::max(Width(MsgText(102)), 3)), kAlignRight);
  SetColumn(1, Clip8(widest), kAlignLeft);
  SetColumn(2, Clip8(std::max(Width(MsgText(104)), 16)), kAlignRight);
  SetTitles(Title1(388, modelIdx), Title2(axis, fileName));
  const std::vector<SParaItemVal>& vals = set.Tbl[kParaTblRows];
  std::vector<QStringList> rows;
  for (int i = 0; i < count; ++i) {
    const SParaDef& d = defs[i];
    // A parameter with no value in the set keeps its row, with the value left blank.
    const QString v = i < int(vals.size()) ? UserParaText(vals[i].Val, d.Radix, d.Dec, d.Digit, 13) : QString();
    rows.push_back({QString::number(i + 1), MsgTextPara(d.NameNo), v});
  }
  return RunRows(rows);
}

// ---- Alarm list -------------------------------------------------------------------------------------------

int CDRPrint::PrintAlarmList(int axis, int modelIdx, const SAlarmListPrint& g) {
  const int cols = std::clamp(g.ColCount, 0, kPrintMaxCol);
  SetColCount(cols);
  // RowCount includes the header row, so even an empty list has one row.
  SetRowCount(std::max(g.RowCount, 1));
  SetFixedColCount(g.FixedColCount);
  SetHeaderRowCount(1);
  // Used as a divisor below, so it must not be 0.
  const int wW = std::max(g.GridWidthW, 1);
  for (int c = 0; c < cols; ++c) {
    SetHeaderCell(c, 0, !g.Cells.empty() && c < g.Cells[0].size() ? g.Cells[0][c] : QString(), kAlignCenter);
    SetHeaderCell(c, 1, QString(), kAlignCenter);
    const int px = c < int(g.ColWidthPx.size()) ? g.ColWidthPx[c] : 0;
    // Converts the screen width from pixels to characters and adds one: 100 pixels at 8 per
    // character give 12 + 1 = 13.
    SetColumn(c, Clip8(px / wW + 1), c == 0 || c == 2 ? kAlignLeft : kAlignCenter);
  }
  if (g.Cells.size() > 1) WidenColumns(std::vector<QStringList>(g.Cells.begin() + 1, g.Cells.end()));
  SetTitles(Title1(389, modelIdx), FormatMsg(MsgText(107), {axis}));
  if (BeginPrint(MsgText(0)) != 0) return -1;
  const int n = std::max(g.RowCount, 1) - 1;
  const int L = LineHeight();
  // The trailer: address line (ASCII only) two lines below the last row,
  // the software version two lines further, then the manufacturing lines.
  const int trailerLines = 4 + (modelIdx > 2 ? 8 : 0);
  QRect last;
  bool newPage = false;
  if (n > 0) {
    GetCellRect(0, n, &last);
    // Decided before the first row prints, so that QntPage already counts the extra page. With
    // lines of 20, a page of 1000 and 12 trailer lines, a last row at 720 still fits (720 + 260 =
    // 980), while one at 721 needs a new page.
    newPage = last.top() + (trailerLines + 1) * L > PageSizePx().height() - L;
    if (newPage) ++QntPage;
  } else {
    QntPage = 1;
  }
  // Once BeginPrint has succeeded, every error exit goes through here so that the job is aborted.
  auto fail = [this] {
    AbortPrint();
    return -1;
  };
  for (int r = 1; r <= n; ++r) {
    // RowCount may exceed the rows supplied; the missing ones print without text. Surplus cells
    // are cut to the column count.
    const QStringList cells = r < int(g.Cells.size()) ? g.Cells[r] : QStringList();
    if (PrintRow(cells.mid(0, cols), r, true) != 0) return fail();
  }
  QRect first;
  GetCellRect(0, 0, &first);
  if (n == 0 || newPage) {
    // A page of its own (or the first page of an empty list): date line and
    // footer, the trailer from the table's first line.
    if (n > 0 && NewPage() != 0) return fail();
    if (PrintDateLine() != 0) return fail();
    if (n == 0 && PrintHeaderRows(true) != 0) return fail();
    SetPageFooterText();
    if (PrintPageFooter() != 0) return fail();
    // The trailer starts two lines below "last". Moving "last" up by two lines on a new page
    // cancels that, so the text begins level with the header row: with lines of 20 and a header at
    // 100, 60 + 40 = 100. On an empty list it begins two lines below the header.
    last = first.translated(0, (n == 0 ? 0 : -2) * L);
  }
  QRect right;
  GetCellRect(cols > 0 ? cols - 1 : 0, 0, &right);
  QRect line;
  // Spans the full table width, so the trailer text is not limited to one column.
  line.setCoords(last.left(), last.top(), right.right(), last.bottom());
  auto text = [](int msg, uint32_t v) { return MsgText(msg) + QStringLiteral(" : ") + QString::asprintf("%08Xh", v); };
  // The move happens for every protocol, so the version line keeps its place when the address line
  // is not printed.
  line.translate(0, 2 * L);
  if (Protocol() == 0 && DrawCellText(text(292, uint32_t(g.AlmHist[9])), line, kAlignLeft, false) != 0)
    return fail();
  line.translate(0, 2 * L);
  if (DrawCellText(text(308, g.SoftVersion), line, kAlignLeft, false) != 0) return fail();
  if (modelIdx > 2)
    for (int i = 0; i < kQntMfgInfo; ++i) {
      line.translate(0, L);
      const QString label = FormatMsg(MsgText(309), {i});
      if (DrawCellText(label + QStringLiteral(" : ") + QString::asprintf("%08Xh", uint32_t(g.MfgInfo[i])), line,
                       kAlignLeft, false) != 0)
        return fail();
    }
  return EndPrint();
}

}  // namespace tavi
