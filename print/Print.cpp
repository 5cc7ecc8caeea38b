/*
 * Lays out tables in character cells and draws them page by page on a print device. Settings come
 * first; BeginPrint turns them into pixels, opens the document and prints the titles. After that
 * PrintRow, called with rows 1, 2, 3 and so on, opens pages by itself, while reports with their
 * own form place cells through PrintCell and call NewPage themselves. GetCellRect gives both ways
 * their cell positions from the widths, margins and rows per page measured at the start. EndPrint
 * or AbortPrint closes the job, and Fail tells only its first failure.
 */
#include "print/Print.h"

#include <QLocale>

#include <algorithm>

#include "common/MsgBox.h"
#include "common/TextUtil.h"
#include "print/PrintDev.h"

namespace tavi {

namespace {

// Millimetres to device pixels, truncated toward zero.
int MmToPx(int dpi, int mm) { return int(int64_t(dpi) * mm * 10 / 254); }

// setCoords keeps the given right and bottom as they are, whereas a QRect built from a width ends
// one pixel earlier. Neighbouring cells thus share their edge: a right of 30 is the next cell's
// left of 30.
QRect Coords(int l, int t, int r, int b) {
  QRect rect;
  rect.setCoords(l, t, r, b);
  return rect;
}

}  // namespace

QString PrintFailText(int code) {
  if (code == kPrintPageTooShort)
    return QString::fromUtf16(u"用紙が小さすぎて1ﾍﾟｰｼﾞに収まりません。\n余白、行の間隔またはﾌｫﾝﾄを小さくしてください。");
  if (code == kPrintNoData) return QString::fromUtf16(u"指定範囲に定義されたﾌﾟﾛｸﾞﾗﾑがありません。");
  if (code == kPrintPageTooSmall)
    return QString::fromUtf16(u"用紙が小さすぎて1行も印刷できません。\n余白、行の間隔またはﾌｫﾝﾄを小さくしてください。");
  return QString::fromUtf16(u"印刷できませんでした。\nﾌﾟﾘﾝﾀの設定と状態を確認してください。");
}

CPrint::CPrint() : font_(DefaultPrintFont()) {}
CPrint::~CPrint() = default;

// Null goes back to the built-in printer. Only the pointer is kept, so the device has to live as
// long as it is in use here.
void CPrint::SetDevice(IPrintDevice* device) { device_ = device; }

IPrintDevice& CPrint::Device() {
  // One printer device serves all CPrint objects that have no device of their own, so its
  // orientation is shared between them.
  static CPrinterDevice printer;
  return device_ ? *device_ : printer;
}

int CPrint::Fail(int code) {
  // Only the first failure is told. A precise code given early therefore wins over the general -1
  // that AbortPrint adds later. MeasureRowsPerPage and BeginPrint clear the mark for the next job.
  if (!failed_) {
    failed_ = true;
    if (onError_)
      onError_(code);
    else
      ShowMsgBox(PrintFailText(code), kMbIconStop);
  }
  return code;
}

// ---- Settings -------------------------------------------------------------------------------------------

void CPrint::SetFont(const QFont& font) {
  font_ = font;
  font_.setFamily(MapPrintFontFamily(font.family()));
}

void CPrint::SetFontSize(int points) {
  if (points > 0) font_.setPointSize(points);
}

void CPrint::SetBold(bool on) {
  Canvas().SetBold(on);
  // During a job the cell width follows the bold font at once, which moves the columns too;
  // outside a job Measure reads it.
  if (IsPrinting()) w_ = Canvas().ExtentW().width();
}

int CPrint::SetLeftMarginMm(int mm) {
  // Like the other setters that return a result, this one refuses a value out of range with -1 and
  // keeps the old one.
  if (mm < 0 || mm > 99) return -1;
  // A margin of 0 is stored as 1 mm.
  MarginLeftMm = mm == 0 ? 1 : mm;
  return 0;
}

int CPrint::SetTopMarginMm(int mm) {
  if (mm < 0 || mm > 99) return -1;
  MarginTopMm = mm;
  return 0;
}

// At 600 dpi, 15 mm give 90000 / 254 = 354 pixels.
int CPrint::GetLeftMarginPx(const IPrintDevice& device) const { return MmToPx(device.DpiX(), MarginLeftMm); }
int CPrint::GetTopMarginPx(const IPrintDevice& device) const { return MmToPx(device.DpiY(), MarginTopMm); }

int CPrint::SetRowSpacingMm(int mm) {
  if (mm < 0 || mm > 9) return -1;
  RowSpacingMm = mm;
  return 0;
}

void CPrint::SetOrientation(int orientation) { Device().SetOrientation(orientation == 1 ? 1 : 0); }
int CPrint::GetOrientation() { return Device().Orientation(); }

int CPrint::SetColCount(int n) {
  if (n < 0 || n > kPrintMaxCol) return -1;
  ColCount = n;
  return 0;
}

int CPrint::SetRowCount(int n) {
  if (n < 0) return -1;
  RowCount = n;
  return 0;
}

int CPrint::SetFixedColCount(int n) {
  if (n < 0 || n > kPrintMaxCol) return -1;
  FixedColCount = n;
  return 0;
}

int CPrint::SetHeaderRowCount(int n) {
  if (n < 0) return -1;
  HdrRowCount = n;
  return 0;
}

int CPrint::SetColumn(int col, uint8_t width, uint8_t align) {
  if (col < 0 || col >= kPrintMaxCol) return -1;
  Col[col] = SCol{width, align};
  return 0;
}

int CPrint::SetHeaderCell(int col, int row, const QString& text, uint8_t align) {
  if (col < 0 || col >= kPrintMaxCol || row < 0 || row >= kPrintHdrRows) return -1;
  // Longer texts are cut to kPrintHdrTextMax characters.
  HdrCell[row][col] = SText{text.left(kPrintHdrTextMax), align};
  return 0;
}

void CPrint::SetTitles(const QString& title1, const QString& title2) {
  Title_[0] = SText{title1, kAlignLeft};
  Title_[1] = SText{title2, kAlignLeft};
}

void CPrint::SetDateLineText() {
  // A clock set through now_ replaces the system time; an invalid time leaves the line empty.
  const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
  DateLine_.Align = kAlignRight;
  if (!now.isValid()) {
    DateLine_.Text.clear();
    return;
  }
  const QLocale loc;
  QString timeFmt = loc.timeFormat(QLocale::LongFormat);
  timeFmt.remove(QLatin1Char('t'));  // the time of day without its zone
  DateLine_.Text = loc.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   loc.toString(now.time(), timeFmt.trimmed());
}

void CPrint::SetPageFooterText() {
  Footer_.Align = kAlignCenter;
  // Built from the current page number, so it has to be called again after each NewPage and before
  // PrintPageFooter.
  Footer_.Text = QString::number(NoPage) + QLatin1Char('/') + QString::number(QntPage);
}

QColor CPrint::GetBrushColor() { return Canvas().BrushColor(); }

bool CPrint::IsPrinting() { return Device().IsPrinting(); }

// ---- The job --------------------------------------------------------------------------------------------

void CPrint::WidenColumns(const std::vector<QStringList>& rows) {
  // Columns only grow. Texts are measured trimmed because PrintRow prints them trimmed, and the
  // width stops at 255, the most its byte holds.
  for (const QStringList& row : rows)
    for (int c = 0; c < std::min<int>(ColCount, int(row.size())); ++c)
      Col[c].Width = uint8_t(std::clamp(std::max<int>(Col[c].Width, WidthTextHalf(row[c].trimmed())), 0, 255));
}

void CPrint::FitFontToPage() {
  int cells = 0;
  // Each column is one character wider than its width, as in GetCellRect.
  for (int i = 0; i < ColCount; ++i) cells += Col[i].Width + 1;
  // The thick outer frame reaches half its pen beyond the last column.
  constexpr int kFrameReach = 4;
  IPrintDevice& dev = Device();
  const int room = dev.PageSize().width() - GetLeftMarginPx(dev) - kFrameReach;
  // Below one pixel per character no font could fit, so the size is left alone.
  if (cells <= 0 || room < cells) return;
  const int want = room / cells;  // the widest cell that fits
  const int first = dev.Canvas().ExtentW().width();
  int w = first;
  // Cells are whole device pixels: each step takes the size down by at
  // least one pixel's share, until the cell fits.
  for (int step = 0; step < 16 && w > want; ++step) {
    // With 100 characters and 2000 pixels of room the target is 20; a cell of 25 scales the font
    // by 0.8. Real widths do not follow the size exactly, hence the repeated steps with a limit of
    // 16.
    const double k = double(want) / w;
    // A QFont has either a point size or a pixel size, and the one not in use reads as -1.
    if (jobFont_.pointSizeF() > 0)
      jobFont_.setPointSizeF(jobFont_.pointSizeF() * k);
    else if (jobFont_.pixelSize() > 0)
      jobFont_.setPixelSize(std::max(1, int(jobFont_.pixelSize() * k)));
    else
      break;
    dev.Canvas().SetFont(jobFont_);
    w = dev.Canvas().ExtentW().width();
  }
  if (w == first) {
    // A device whose cells do not follow the font: its size stays.
    jobFont_ = font_;
    dev.Canvas().SetFont(jobFont_);
  }
}

void CPrint::Measure() {
  IPrintDevice& dev = Device();
  // Starts from the font that was set, not the last job's shrunken one, so reductions do not add
  // up from job to job.
  jobFont_ = font_;
  dev.Canvas().SetFont(jobFont_);
  if (fitToPage_) FitFontToPage();
  // Read after the fitting, because the cell size has to be that of the font really printed.
  const QSize ext = dev.Canvas().ExtentW();
  w_ = ext.width();
  h_ = ext.height();
  RowSpacingPx = MmToPx(dev.DpiY(), RowSpacingMm);
  T_ = GetTopMarginPx(dev);
  Lm_ = GetLeftMarginPx(dev);
  page_ = dev.PageSize();
}

int CPrint::CalcRowsPerPage() {
  const int L = LineHeight();
  // Guards the division below; callers take a result under 1 as a page without data rows.
  if (L <= 0 || page_.height() <= 0) {
    RowsPerPage = 0;
    return 0;
  }
  // The four extra lines are the date, two titles and the footer. With a height of 3000, a top
  // margin of 200, lines of 50 and one header row this gives 2550 / 50 = 51, and row 51 ends at
  // 2950, where the footer begins.
  RowsPerPage = (page_.height() - T_ - L * (HdrRowCount + 4)) / L;
  return RowsPerPage;
}

int CPrint::MeasureRowsPerPage() {
  // A running job keeps its number, since new measures would move the cells in the middle of a
  // page.
  if (IsPrinting()) return RowsPerPage;
  failed_ = false;  // a new job is being prepared: its failure is told anew
  Measure();
  return CalcRowsPerPage();
}

int CPrint::BeginPrint(const QString& jobTitle) {
  failed_ = false;
  if (IsPrinting()) return Fail(-1);
  Measure();
  CalcRowsPerPage();
  // Measured before anything is begun: a page that holds no data row
  // starts no job.
  if (RowsPerPage < 1) return Fail(kPrintPageTooSmall);
  if (!Device().BeginDoc(jobTitle)) return Fail(-1);
  Canvas().SetFont(jobFont_);
  Canvas().SetPenWidth(1);
  NoPage = 1;
  const int rows = std::max(0, RowCount - HdrRowCount);
  // Rounded up: 120 rows at 51 per page give 170 / 51 = 3. No rows give 0 pages. Reports that
  // build their own pages set the count again afterwards.
  QntPage = (rows + RowsPerPage - 1) / RowsPerPage;
  // Taken once per job, so that the pages carry the same time.
  SetDateLineText();
  // Printed here for page 1 only; PrintRow does not repeat the titles on later pages.
  if (PrintTitles() != 0) {
    AbortPrint();
    return -1;
  }
  return 0;
}

int CPrint::NewPage() {
  // The number rises only when the device has begun the page. A failure is not told here; the
  // caller does that by aborting.
  if (!Device().NewPage()) return -1;
  ++NoPage;
  return 0;
}

int CPrint::EndPrint() {
  if (!Device().EndDoc()) return Fail(-1);
  return 0;
}

void CPrint::AbortPrint() {
  // Abandons the document, then tells the failure unless an earlier one of this job was told
  // already.
  Device().Abort();
  Fail(-1);
}

// ---- Geometry -------------------------------------------------------------------------------------------

int CPrint::GetCellRect(int col, int row, QRect* rect) {
  // Row 0 is the header. Data rows count from 1 through all pages, so a row equal to RowCount is
  // still valid.
  if (col < 0 || col >= ColCount || row < 0 || row > RowCount) return -1;
  if (row >= 1 && RowsPerPage < 1) return -1;
  const int L = LineHeight();
  int left = Lm_;
  for (int i = 0; i < col; ++i) left += w_ * (Col[i].Width + 1);
  const int right = left + w_ * (Col[col].Width + 1);
  // Turns the job's row number into one on its page: with 51 rows per page, row 52 becomes 1. Row
  // 0 stays apart, as the header has the same place on each page.
  const int e = row == 0 ? 0 : (row - 1) % RowsPerPage + 1;
  int top = T_ + 3 * L + e * L;
  // Further header rows push the data down. With no header rows this takes one line off, and row 1
  // stands directly below the titles.
  if (row >= 1) top += (HdrRowCount - 1) * L;
  *rect = Coords(left, top, right, top + L);
  return 0;
}

int CPrint::DrawCellText(const QString& text, const QRect& r, uint8_t align, bool frame) {
  if (!IsPrinting()) return -1;
  const int n = WidthTextHalf(text);
  const int width = r.right() - r.left();
  int x;
  // Half a character stays free at the cell's edge for left and right alignment. In a cell of 220
  // pixels with w_ 20, a text of 4 starts at 70 when centred and at 220 - 90 = 130 when aligned
  // right.
  if (align == kAlignCenter)
    x = r.left() + (width - w_ * n) / 2;
  else if (align == kAlignRight)
    x = r.left() + int(width - w_ * (n + 0.5));
  else
    x = r.left() + w_ / 2;
  const int y = r.top() + RowSpacingPx / 2;
  IPrintCanvas& c = Canvas();
  c.SetPenWidth(1);
  // An empty text draws nothing, but its frame is still drawn.
  if (!text.isEmpty()) c.TextOut(x, y, text);
  if (frame) return DrawFrame(r, 1);
  return 0;
}

int CPrint::DrawCellTextColored(const QString& text, const QRect& rect, uint8_t align, const QColor& colour,
                                bool frame) {
  IPrintCanvas& c = Canvas();
  // The old colour comes back even when drawing fails, as the canvas is shared by the cells that
  // follow.
  const QColor old = c.BrushColor();
  c.SetBrushColor(colour);
  const int rc = DrawCellText(text, rect, align, frame);
  c.SetBrushColor(old);
  return rc;
}

int CPrint::DrawFrame(const QRect& r, int penWidth) {
  if (!IsPrinting()) return -1;
  IPrintCanvas& c = Canvas();
  c.SetPenWidth(penWidth);
  c.Frame(r.left(), r.top(), r.right(), r.bottom());
  return 0;
}

int CPrint::DrawHLine(int x1, int x2, int y, int penWidth) {
  if (!IsPrinting()) return -1;
  Canvas().SetPenWidth(penWidth);
  Canvas().Line(x1, y, x2, y);
  return 0;
}

int CPrint::PrintCell(const QString& text, int col, int row, uint8_t align, bool frame) {
  QRect r;
  // Opens no page: a row that belongs to another page lands at its place on the current one.
  if (GetCellRect(col, row, &r) != 0) return -1;
  return DrawCellText(text, r, align, frame);
}

int CPrint::PrintCellColored(const QString& text, int col, int row, uint8_t align, const QColor& colour,
                             bool frame) {
  QRect r;
  if (GetCellRect(col, row, &r) != 0) return -1;
  return DrawCellTextColored(text, r, align, colour, frame);
}

int CPrint::PrintHeaderRows(bool frame) {
  if (!IsPrinting()) return -1;
  const int L = LineHeight();
  QRect r;
  for (int row = 0; row < HdrRowCount && row < kPrintHdrRows; ++row)
    for (int j = 0; j < ColCount; ++j) {
      if (GetCellRect(j, 0, &r) != 0) return -1;
      // GetCellRect knows a single header row, so the further ones are row 0 moved down line by
      // line.
      if (DrawCellText(HdrCell[row][j].Text, r.translated(0, row * L), HdrCell[row][j].Align, false) != 0) return -1;
    }
  if (!frame || HdrRowCount <= 0 || ColCount <= 0) return 0;
  const int below = (HdrRowCount - 1) * L;
  // The frame of each column spans all header rows together; the thick outer frame comes last,
  // over the thin lines.
  for (int j = 0; j < ColCount; ++j) {
    GetCellRect(j, 0, &r);
    if (DrawFrame(Coords(r.left(), r.top(), r.right(), r.bottom() + below), 1) != 0) return -1;
  }
  QRect first, last;
  GetCellRect(0, 0, &first);
  GetCellRect(ColCount - 1, 0, &last);
  return DrawFrame(Coords(first.left(), first.top(), last.right(), last.bottom() + below), 4);
}

int CPrint::PrintTitles() {
  const int L = LineHeight();
  for (int i = 0; i < 2; ++i) {
    // The date line has the first line below the margin, so the titles take the second and third.
    const int top = T_ + (1 + i) * L;
    if (DrawCellText(Title_[i].Text, Coords(Lm_, top, page_.width(), top + L), Title_[i].Align, false) != 0)
      return -1;
  }
  return 0;
}

int CPrint::PrintDateLine() {
  return DrawCellText(DateLine_.Text, Coords(Lm_, T_, page_.width(), T_ + LineHeight()), DateLine_.Align, false);
}

int CPrint::PrintPageFooter() {
  const int L = LineHeight();
  return DrawCellText(Footer_.Text, Coords(Lm_, page_.height() - L, page_.width(), page_.height()), Footer_.Align,
                      false);
}

int CPrint::PrintRow(const QStringList& texts, int a, bool frame) {
  if (RowsPerPage < 1 || a < 1 || !IsPrinting()) return -1;
  // Rows have to come in order from 1, because only the first row of a page opens it: with 51 rows
  // per page, row 52 starts page 2. NewPage comes before the footer text, which shows the new
  // number.
  if ((a - 1) % RowsPerPage == 0) {
    if ((a - 1) / RowsPerPage > 0 && NewPage() != 0) return -1;
    if (PrintDateLine() != 0 || PrintHeaderRows(frame) != 0) return -1;
    SetPageFooterText();
    if (PrintPageFooter() != 0) return -1;
  }
  QRect r;
  // Texts beyond the last column are ignored, and a short row leaves its remaining cells undrawn.
  const int n = std::min<int>(ColCount, int(texts.size()));
  for (int i = 0; i < n; ++i) {
    if (GetCellRect(i, a, &r) != 0) return -1;
    if (DrawCellText(texts[i].trimmed(), r, Col[i].Align, frame) != 0) return -1;
  }
  // The thick frame closes at the last row of a page or of the table; RowCount includes the header
  // rows, hence the subtraction. Row 1 gives the top edge on any page, as GetCellRect places by
  // the row within the page.
  if (frame && ColCount > 0 && (a % RowsPerPage == 0 || a == RowCount - HdrRowCount)) {
    QRect first, last;
    GetCellRect(0, 1, &first);
    GetCellRect(ColCount - 1, a, &last);
    return DrawFrame(Coords(first.left(), first.top(), last.right(), last.bottom() + 2), 4);
  }
  return 0;
}

}  // namespace tavi
