// The press program report: one fixed page form per defined program.
#include <algorithm>
#include <cstring>

#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "platform/CodePage.h"
#include "print/DRPrint.h"

namespace tavi {

namespace {

// The form's rows have fixed numbers up to this one; GetCellRect would wrap a higher row back to
// the top of a shorter page.
constexpr int kRowsForm = 32;
const QColor kSilver(192, 192, 192);

// Items the page names.
enum : int { kItemCmnt = 1, kItemMode = 2, kItemNoRtrn = 4, kItemLink = 5, kItemGain = 6, kItemJdgKind = 10 };
// FlgPrg bits.
constexpr uint32_t kFlgJdgDist = 1u << 0, kFlgNoRtrn = 1u << 1, kFlgAprch = 1u << 8, kFlgExpl = 1u << 9,
                   kFlgDprs = 1u << 10, kFlgRtrn = 1u << 11;

// A row of item pairs: the left half's item, the right half's (0 none),
// and the detail marks in columns 2 and 5.
struct SPrssRow {
  int8_t Row, Left, Right;
  bool Mark2, Mark5;
};
// Kept in rising row order: PrintPrssPage changes its two colours at rows 15, 22 and 28 and
// carries them on to the rows that follow. Rows 14 and 21 are absent, and row 27 has no right
// item, because section headings stand there.
constexpr SPrssRow kPrssRows[] = {
    {7, 3, 10, false, false},   {8, 4, 11, true, false},    {9, 5, 12, true, false},    {10, 6, 13, true, false},
    {11, 7, 14, true, false},   {12, 8, 0, true, false},    {15, 17, 24, false, false}, {16, 18, 25, true, true},
    {17, 19, 26, true, true},   {18, 20, 27, false, false}, {19, 21, 28, false, false}, {22, 30, 42, false, false},
    {23, 31, 43, true, true},   {24, 32, 44, true, true},   {25, 33, 45, false, false}, {26, 34, 0, false, false},
    {27, 35, 0, false, false},  {28, 36, 48, true, false},  {29, 37, 49, true, true},    {30, 38, 50, true, true},
    {31, 39, 0, true, false},
};

QString PrssModeName(int mode) {
  // Mode 9 has its message apart from the others; mode 3, for example, gives 1349. A mode out of
  // range gives an empty text.
  if (mode < 0 || mode > 9) return {};
  return MsgText(mode == 9 ? 1568 : 1346 + mode);
}

QString CmntText(const SPrssPrg& rec) {
  const char* p = reinterpret_cast<const char*>(rec.Cmnt);
  // The length is bounded by the field, since a comment that fills it has no terminating zero.
  return DecodeText(QByteArray(p, qsizetype(strnlen(p, sizeof rec.Cmnt))));
}

}  // namespace

void CDRPrint::SetPressPrograms(int axis, int first, int last, const SPrssPrg* recs, const QString& fileName) {
  Axis = axis;
  // The ends may come in either order: 5 and 2 give the range 2 to 5.
  NoPrgStart = std::clamp(std::min(first, last), 0, kQntPrssPrgMax - 1);
  NoPrgEnd = std::clamp(std::max(first, last), 0, kQntPrssPrgMax - 1);
  FileName = fileName;
  // Each slot is first marked undefined (-1), so programs of an earlier load or outside the range
  // do not print. With null recs all of them stay so and QntDat is 0.
  for (SPrssPrg& r : PrssPrg) {
    std::memset(&r, 0, sizeof r);
    r.ModePrss = -1;
  }
  QntDat = 0;
  for (int p = NoPrgStart; p <= NoPrgEnd; ++p) {
    // recs is indexed by program number, not from the start of the range, so it has to reach up to
    // NoPrgEnd.
    if (recs) PrssPrg[size_t(p)] = recs[p];
    if (PrssPrg[size_t(p)].ModePrss != -1) ++QntDat;
  }
}

int CDRPrint::PrintPressProgram() {
  const auto& items = prssTbl_.Items;
  const auto label = [&](int item) { return MsgText(items[size_t(item)].LabelMsg); };
  int w0 = 0, w3 = 0;
  // Item 0 stands for "none" in the row table and is left out. Groups 0, 2 and 4 size the left
  // label column, the others the right one.
  for (int i = 1; i < kQntRptPrssItem; ++i) {
    const int g = items[size_t(i)].Group, w = WidthTextHalf(label(i));
    if (g == 0 || g == 2 || g == 4) w0 = std::max(w0, w);
    else w3 = std::max(w3, w);
  }
  // Column 2 takes up the slack so that the six widths add up to the comment line: label, digits
  // and 2 for the colon. The 24 is columns 1, 4 and 5 (10 + 10 + 4). With a label of 8, 60 digits,
  // w0 20 and w3 18 it becomes 70 - 62 = 8.
  const int w2 = WidthTextHalf(label(kItemCmnt)) + items[kItemCmnt].Digits + 2 - (w3 + w0 + 24);
  SetColCount(6);
  SetRowCount(kRowsForm);
  SetFixedColCount(0);
  SetHeaderRowCount(0);
  SetColumn(0, uint8_t(std::clamp(w0, 0, 255)), kAlignLeft);
  SetColumn(1, 10, kAlignRight);
  SetColumn(2, uint8_t(std::clamp(w2, 0, 255)), kAlignLeft);  // never wraps below 0
  SetColumn(3, uint8_t(std::clamp(w3, 0, 255)), kAlignLeft);
  SetColumn(4, 10, kAlignRight);
  SetColumn(5, 4, kAlignLeft);
  SetTitles(MsgText(1509), Axis >= 0 ? FormatMsg(MsgText(107), {Axis}) : QLatin1Char('[') + FileName + QLatin1Char(']'));
  // Refused before a job: nothing defined to print, a page too short for
  // the form (its rows would wrap over the page's top).
  const int rows = MeasureRowsPerPage();
  const int refused = QntDat <= 0 ? kPrintNoData : rows < kRowsForm ? kPrintPageTooShort : 0;
  if (refused != 0) {
    Fail(refused);
    return -1;
  }
  if (BeginPrint(MsgText(0)) != 0) return -1;
  // Each defined program is a page, while BeginPrint counted pages from the rows of a single form.
  SetPageCount(QntDat);
  const auto pageFrame = [this] {
    SetPageFooterText();
    return PrintDateLine() == 0 && PrintPageFooter() == 0;
  };
  // BeginPrint has already printed the titles of page 1; later pages print them again themselves.
  if (!pageFrame()) {
    AbortPrint();
    return -1;
  }
  for (int p = NoPrgStart; p <= NoPrgEnd; ++p) {
    if (PrssPrg[size_t(p)].ModePrss == -1) continue;
    if (PrintPrssPage(PrssPrg[size_t(p)], p) != 0) {
      AbortPrint();
      return -1;
    }
    // A page is opened only while another defined program is to come. With 3 programs, page 2
    // follows page 1 (3 >= 2), but nothing follows page 3 (3 < 4), so no empty page ends the job.
    if (QntDat >= GetPageNumber() + 1 && (NewPage() != 0 || PrintTitles() != 0 || !pageFrame())) {
      AbortPrint();
      return -1;
    }
  }
  return EndPrint();
}

int CDRPrint::PrintPrssPage(const SPrssPrg& rec, int prg) {
  const auto& items = prssTbl_.Items;
  const auto label = [&](int item) { return MsgText(items[size_t(item)].LabelMsg); };
  const QString colon = QStringLiteral(": ");
  const uint32_t flg = rec.FlgPrg;
  // Mode 0 greys the item cells of both halves, whatever the flags say, and the headings then
  // carry no off text.
  const bool invalid = rec.ModePrss == 0;
  int rc = 0;
  // A failed step does not stop the page; the gathered result becomes -1 at the end.
  const auto ok = [&rc](int r) { rc |= r; };
  // A text across columns from..to of a row, with a thin line under it.
  const auto span = [&](const QString& text, int from, int to, int row, bool line) {
    QRect a, b;
    ok(GetCellRect(from, row, &a));
    ok(GetCellRect(to, row, &b));
    const QRect r(a.topLeft(), QPoint(b.right(), a.bottom()));
    ok(DrawCellText(text, r, kAlignLeft, false));
    if (line) ok(DrawHLine(r.left(), r.right(), r.bottom(), 1));
  };
  const auto value = [&](int item) -> QString {
    switch (item) {
      case kItemNoRtrn: return MsgText(flg & kFlgNoRtrn ? 1388 : 1387);
      case kItemLink: return rec.NoPrgLink == -1 ? MsgText(1388) : QString::number(rec.NoPrgLink);
      // Two bits, 20 and 21, so 0 to 3: a word with only bit 21 set gives 2.
      case kItemGain: return QString::number((flg >> 20) & 3);
      case kItemJdgKind: return MsgText(flg & kFlgJdgDist ? 1385 : 1384);
      default: {
        QString s;
        // Without a value function in the table the item prints as 0.
        IntDecToText(prssTbl_.Value ? prssTbl_.Value(rec, item) : 0, items[size_t(item)].Decimals, QLatin1Char('.'), &s);
        return s;
      }
    }
  };
  const auto heading = [&](int msg, bool off, int col, int row) {
    // SetBold measures the character width again, and GetCellRect places columns by it. Bold
    // therefore goes off at once, or the rows after the heading would be placed by the bold width.
    SetBold(true);
    ok(PrintCell(MsgText(msg) + (off ? MsgText(1510) : QString()), col, row, kAlignLeft, false));
    SetBold(false);
  };

  QRect r;
  ok(PrintCell(MsgText(1428) + QString::number(prg), 0, 2, kAlignLeft, false));
  ok(GetCellRect(0, 2, &r));
  ok(DrawHLine(r.left(), r.right(), r.bottom(), 1));
  span(label(kItemCmnt) + colon + CmntText(rec), 0, 5, 3, true);
  span(label(kItemMode) + colon + PrssModeName(rec.ModePrss), 0, 2, 4, true);

  const QColor base = GetBrushColor();
  // The colours hold from row to row until one of the cases below changes them.
  QColor left = invalid ? kSilver : base, right = left;
  heading(1422, false, 0, 6);
  heading(1362, false, 3, 6);
  for (const SPrssRow& row : kPrssRows) {
    switch (row.Row) {
      case 15:
        if (!invalid && !(flg & kFlgAprch)) left = kSilver;
        if (!invalid && !(flg & kFlgExpl)) right = kSilver;
        heading(1423, !invalid && !(flg & kFlgAprch), 0, 14);
        heading(1424, !invalid && !(flg & kFlgExpl), 3, 14);
        break;
      case 22:
        // Ends the grey of the section above on both sides before the right half is judged by its
        // own flag.
        if (!invalid) left = right = base;
        if (!invalid && !(flg & kFlgDprs)) right = kSilver;
        heading(1425, false, 0, 21);
        heading(1426, !invalid && !(flg & kFlgDprs), 3, 21);
        break;
      case 28:
        // Set either way, because the right half may still be grey from row 22; the left half runs
        // on unchanged.
        if (!invalid) right = (flg & kFlgRtrn) ? base : kSilver;
        heading(1427, !invalid && !(flg & kFlgRtrn), 3, 27);
        break;
      default: break;
    }
    if (row.Mark2) ok(PrintCell(QStringLiteral("*"), 2, row.Row, kAlignLeft, false));
    if (row.Mark5) ok(PrintCell(QStringLiteral("*"), 5, row.Row, kAlignLeft, false));
    ok(PrintCellColored(label(row.Left), 0, row.Row, kAlignLeft, left, true));
    ok(PrintCellColored(value(row.Left), 1, row.Row, kAlignRight, left, true));
    if (row.Right) {
      ok(PrintCellColored(label(row.Right), 3, row.Row, kAlignLeft, right, true));
      ok(PrintCellColored(value(row.Right), 4, row.Row, kAlignRight, right, true));
    }
  }
  span(MsgText(1511), 0, 5, kRowsForm, false);
  return rc != 0 ? -1 : 0;
}

}  // namespace tavi
