// The frequency tool's lists and graphs on the report printer.
#include <QPainter>

#include <algorithm>
#include <cstdint>

#include "common/TextUtil.h"
#include "print/DRPrint.h"

namespace tavi {

// Each column takes its width plus one character, so a group is 16 + 16 + 5 = 37 and the last gap
// leaves off 5. With leftPx 100, widthW 10 and a page of 1000, two groups need 100 + 690 and fit,
// three need 100 + 1060 and do not, so the result is 2.
int CalcQntGroupPrtFrana(int leftPx, int widthW, int pageWidthPx) {
  // With no width the loop below would never pass the page's edge.
  if (widthW <= 0) return 1;
  int g = 1;
  while (int64_t(leftPx) + int64_t(widthW) * (37 * (g + 1) - 5) <= pageWidthPx) ++g;
  return g;
}

// For 100 rows, c 3, 2 groups and 20 rows per page, page 1 holds 14 x 2 = 28 and later pages 18 x
// 2 = 36. The remaining 72 fill two more pages, so the result is 3. The row shares must agree with
// head and perGroup in PrintListFrana.
int CalcQntPagePrtFrana(int end, int first, int c, int groups, int rowsPerPage) {
  const int rowsFirst = rowsPerPage - c - 3, rowsLater = rowsPerPage - 2;
  if (groups < 1 || rowsFirst < 1 || rowsLater < 1) return -1;
  const int64_t rest = int64_t(end - first) - int64_t(rowsFirst) * groups;
  if (rest <= 0) return 1;
  const int64_t perPage = int64_t(groups) * rowsLater;
  return int(1 + (rest + perPage - 1) / perPage);
}

namespace {

constexpr int kMarginMm = 15;
constexpr int kWidthX = 15, kWidthY = 15, kWidthGap = 4;

// The printer settings a job changes, put back when it ends.
class CKeepPrtSettings {
 public:
  explicit CKeepPrtSettings(CPrint& p)
      : p_(p), font_(p.GetFont()), left_(p.GetLeftMarginMm()), top_(p.GetTopMarginMm()),
        spacing_(p.GetRowSpacingMm()), orientation_(p.GetOrientation()), fit_(p.FitToPage()) {}
  ~CKeepPrtSettings() {
    p_.SetFont(font_);
    p_.SetLeftMarginMm(left_);
    p_.SetTopMarginMm(top_);
    p_.SetRowSpacingMm(spacing_);
    p_.SetOrientation(orientation_);
    p_.SetFitToPage(fit_);
  }
  CKeepPrtSettings(const CKeepPrtSettings&) = delete;
  CKeepPrtSettings& operator=(const CKeepPrtSettings&) = delete;

 private:
  CPrint& p_;
  QFont font_;
  int left_, top_, spacing_, orientation_;
  bool fit_;
};

// Widths of the condition table's two columns in half-width characters.
std::pair<int, int> CondWidths(const SFranaPrtJob& job) {
  int w0 = WidthTextHalf(job.CondHead);
  for (const auto& c : job.Cond) w0 = std::max(w0, int(WidthTextHalf(c.first)));
  const int w1 = std::max(15, int(WidthTextHalf(job.CondValHead)));
  // SetColumn takes widths as uint8_t, where 300 would wrap to 44.
  return {std::min(w0, 255), std::min(w1, 255)};
}

}  // namespace

int CDRPrint::PrintFrana(const SFranaPrtJob& job) {
  // Built before the first setter, so that each return below, refused jobs included, puts the
  // caller's settings back.
  CKeepPrtSettings keep(*this);
  SetOrientation(job.Graph ? 1 : 0);
  SetFont(job.Font);
  SetTopMarginMm(kMarginMm);
  SetLeftMarginMm(kMarginMm);
  SetRowSpacingMm(1);
  SetTitles(job.Title1, job.Title2);
  const auto [w0, w1] = CondWidths(job);
  // The heading row plus the condition rows.
  const int c = int(job.Cond.size()) + 1;

  int groups = 1, pages = 1, rows = 0;
  if (job.Graph) {
    SetColCount(2);
    SetFixedColCount(0);
    SetHeaderRowCount(1);
    SetColumn(0, uint8_t(w0), kAlignCenter);
    SetColumn(1, uint8_t(w1), kAlignRight);
    SetHeaderCell(0, 0, job.CondHead, kAlignCenter);
    SetHeaderCell(1, 0, job.CondValHead, kAlignCenter);
    SetRowCount(c);
    rows = MeasureRowsPerPage();
  } else {
    // The column groups are counted from the page width.
    SetFitToPage(false);
    SetHeaderRowCount(0);
    SetFixedColCount(0);
    // Measured before the groups are counted: this puts the job's font on the canvas, and the
    // width of "W" read next belongs to that font. Shrinking is off so that the cells keep this
    // width during the job.
    rows = MeasureRowsPerPage();
    groups = CalcQntGroupPrtFrana(GetLeftMarginPx(Device()), Device().Canvas().ExtentW().width(),
                                  Device().PageSize().width());
    // A First beyond End counts as an empty list, which still gives one page with the conditions.
    pages = CalcQntPagePrtFrana(job.End, std::min(job.First, job.End), c, groups, rows);
    if (pages < 1) {
      Fail(kPrintPageTooSmall);
      return -1;
    }
    SetColCount(3 * groups);
    for (int g = 0; g < groups; ++g) {
      SetColumn(3 * g, kWidthX, kAlignRight);
      SetColumn(3 * g + 1, kWidthY, kAlignRight);
      SetColumn(3 * g + 2, kWidthGap, kAlignRight);
    }
    // Rows are numbered through the whole job, and GetCellRect refuses a row above RowCount, so
    // the count has to reach the last row of the last page.
    SetRowCount(pages * rows);
  }
  if (BeginPrint(job.JobName) != 0) return -1;
  // BeginPrint sets a page count of its own from the row count, so the job's number has to follow
  // it.
  SetPageCount(pages);
  const auto pageFrame = [this] {
    SetPageFooterText();
    return PrintDateLine() == 0 && PrintPageFooter() == 0;
  };
  // A graph has one page and its frame is drawn here; a list gets the function because it needs a
  // new footer on each page.
  const int rc = job.Graph ? PrintGraphFrana(job, pageFrame()) : PrintListFrana(job, groups, w0, w1, pageFrame);
  if (rc != 0) {
    AbortPrint();
    return -1;
  }
  return EndPrint();
}

int CDRPrint::PrintGraphFrana(const SFranaPrtJob& job, bool frameOk) {
  if (!frameOk || PrintHeaderRows(true) != 0) return -1;
  for (size_t i = 0; i < job.Cond.size(); ++i) {
    if (PrintCell(job.Cond[i].first, 0, int(i) + 1, kAlignCenter, true) != 0 ||
        PrintCell(job.Cond[i].second, 1, int(i) + 1, kAlignRight, true) != 0)
      return -1;
  }
  // The chart takes the page below the condition table, one line apart,
  // down to the line above the footer, with the left margin at its right.
  QRect last;
  // Data rows start at 1. Without conditions this asks for row 0, the heading, and the chart
  // starts below that.
  if (GetCellRect(1, int(job.Cond.size()), &last) != 0) return -1;
  const int L = LineHeight();
  const QSize page = PageSizePx();
  const QRect chart(QPoint(LeftMarginPx(), last.bottom() + L),
                    QPoint(page.width() - LeftMarginPx(), page.height() - 2 * L));
  QPainter* painter = Device().Canvas().Painter();
  if (!painter || !job.Draw || chart.width() < 1 || chart.height() < 1) return -1;
  // Pens, fonts and transformations set by the drawing must not reach the engine's painter.
  painter->save();
  const int rc = job.Draw(painter, chart);
  painter->restore();
  return rc;
}

int CDRPrint::PrintListFrana(const SFranaPrtJob& job, int groups, int w0, int w1,
                             const std::function<bool()>& pageFrame) {
  const int r = GetRowsPerPage();
  const int c = int(job.Cond.size()) + 1;
  // Results are gathered with OR: one -1 makes the sum nonzero, and the page loop stops at its
  // next check.
  int rc = pageFrame() ? 0 : -1;
  // The condition table on page 1 from row 2, cell by cell with thin frames.
  QRect row;
  const int W = CellWidth();
  const auto cond = [&](int rowNo, const QString& a, uint8_t alignA, const QString& b) {
    rc |= GetCellRect(0, rowNo, &row);
    // The table has its own two widths, not those of the value columns, so only its left edge and
    // rows come from GetCellRect. The extra character per column follows the rule used there.
    const int x0 = row.left(), x1 = x0 + W * (w0 + 1), x2 = x1 + W * (w1 + 1);
    rc |= DrawCellText(a, QRect(QPoint(x0, row.top()), QPoint(x1, row.bottom())), alignA, true);
    rc |= DrawCellText(b, QRect(QPoint(x1, row.top()), QPoint(x2, row.bottom())), kAlignRight, true);
  };
  cond(2, job.CondHead, kAlignCenter, QString());
  rc |= GetCellRect(0, 2, &row);
  {
    const int x1 = row.left() + W * (w0 + 1), x2 = x1 + W * (w1 + 1);
    // The helper above aligns the second text right, so it drew this cell empty and the centred
    // heading is added here.
    rc |= DrawCellText(job.CondValHead, QRect(QPoint(x1, row.top()), QPoint(x2, row.bottom())), kAlignCenter, true);
  }
  for (size_t i = 0; i < job.Cond.size(); ++i) cond(3 + int(i), job.Cond[i].first, kAlignCenter, job.Cond[i].second);

  // The values down group 0, then group 1, ...; each page continues after
  // the last value of the page before.
  const int pages = QntPage;
  // k runs on across groups and pages and is not reset.
  int k = std::min(job.First, job.End);
  for (int p = 1; p <= pages && rc == 0; ++p) {
    if (p > 1) {
      if (NewPage() != 0 || PrintTitles() != 0 || !pageFrame()) return -1;
    }
    const int base = (p - 1) * r;
    // On page 1 the table takes rows 2 to c + 1 and one row stays empty: with c 3 the headings
    // stand in row 6 and the values start in row 7. Later pages have their headings in row 2.
    const int head = p == 1 ? c + 3 : 2;
    const int perGroup = r - head;
    // A group that has no values left gets no headings either.
    for (int g = 0; g < groups && k < job.End; ++g) {
      rc |= PrintCell(job.HeadX, 3 * g, base + head, kAlignCenter, true);
      rc |= PrintCell(job.HeadY, 3 * g + 1, base + head, kAlignCenter, true);
      for (int i = 1; i <= perGroup && k < job.End; ++i, ++k) {
        rc |= PrintCell(job.TextX ? job.TextX(k) : QString(), 3 * g, base + head + i, kAlignRight, true);
        rc |= PrintCell(job.TextY ? job.TextY(k) : QString(), 3 * g + 1, base + head + i, kAlignRight, true);
      }
    }
  }
  return rc != 0 ? -1 : 0;
}

}  // namespace tavi
