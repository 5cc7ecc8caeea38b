#pragma once
// The table print engine: prints a grid of columns (widths counted in
// character cells of the print font), up to two header rows, thin cell
// frames and thick outer frames, page by page; every page carries a date
// line in the top margin, the two title lines (first page) and a centred
// "page/total" footer on its last line. The engine keeps one page layout
// at a time and draws the rows it is handed.
//
// Operations that return int give 0 on success and -1 on failure.
#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "print/PrintCanvas.h"

namespace tavi {

constexpr int kPrintMaxCol = 100;
constexpr int kPrintHdrRows = 2;
constexpr int kPrintHdrTextMax = 50;

// Alignment codes.
enum PrintAlign : uint8_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };

// Results besides 0 and -1.
constexpr int kPrintPageTooSmall = -2;  // not one data row fits on a page
constexpr int kPrintPageTooShort = -3;  // a fixed page form does not fit on a page
constexpr int kPrintNoData = -4;        // nothing to print in the chosen range

class CPrint {
 public:
  struct SCol {
    uint8_t Width = 0;  // in cells; the column is Width + 1 cells wide
    uint8_t Align = 0;
  };
  struct SText {
    QString Text;
    uint8_t Align = 0;
  };

  CPrint();
  virtual ~CPrint();

  // The device jobs go to (not owned); the program's printer when none is
  // given.
  void SetDevice(IPrintDevice* device);
  IPrintDevice& Device();

  // The clock of the date line (tests fix it).
  void SetClock(std::function<QDateTime()> now) { now_ = std::move(now); }
  // Failures of a job are told here once per job: a page too small for one
  // row, a job that cannot start, a job that fails. The default shows an
  // error box.
  void SetErrorHandler(std::function<void(int code)> onError) { onError_ = std::move(onError); }

  void SetFont(const QFont& font);
  void SetFontSize(int points);
  const QFont& GetFont() const { return font_; }
  void SetBold(bool on);

  int SetLeftMarginMm(int mm);
  int SetTopMarginMm(int mm);
  int GetLeftMarginMm() const { return MarginLeftMm; }
  int GetTopMarginMm() const { return MarginTopMm; }
  int GetLeftMarginPx(const IPrintDevice& device) const;
  int GetTopMarginPx(const IPrintDevice& device) const;
  int SetRowSpacingMm(int mm);
  int GetRowSpacingMm() const { return RowSpacingMm; }
  void SetOrientation(int orientation);
  int GetOrientation();

  int SetColCount(int n);
  int SetRowCount(int n);
  int SetFixedColCount(int n);
  int SetHeaderRowCount(int n);
  int SetColumn(int col, uint8_t width, uint8_t align);
  int SetHeaderCell(int col, int row, const QString& text, uint8_t align);
  void SetTitles(const QString& title1, const QString& title2);
  void SetDateLineText();
  void SetPageFooterText();
  void SetPageCount(int n) { QntPage = n; }
  int GetRowsPerPage() const { return RowsPerPage; }
  int GetPageNumber() const { return NoPage; }
  QColor GetBrushColor();

  int GetColCount() const { return ColCount; }
  int GetRowCount() const { return RowCount; }
  int GetHeaderRowCount() const { return HdrRowCount; }
  const SCol& Column(int col) const { return Col[col]; }
  const SText& HeaderCell(int col, int row) const { return HdrCell[row][col]; }
  const SText& DateLine() const { return DateLine_; }
  const SText& Footer() const { return Footer_; }
  const SText& Title(int i) const { return Title_[i]; }
  bool IsPrinting();

  // Starts a job: measures the page first; kPrintPageTooSmall when not one
  // data row fits (no job is started), -1 when the job cannot start.
  int BeginPrint(const QString& jobTitle);
  int NewPage();
  int EndPrint();
  // Drops the job in progress (nothing is printed) and tells the failure.
  void AbortPrint();
  int CalcRowsPerPage();
  // Rows per page of the device and settings in force, measured without
  // starting a job.
  int MeasureRowsPerPage();
  // A table wider than the page is printed in a smaller size of the print
  // font, so that every column prints whole on the page (on by default; a
  // job that sizes its columns from the page itself turns it off).
  void SetFitToPage(bool on) { fitToPage_ = on; }
  bool FitToPage() const { return fitToPage_; }
  // The font of the job in progress (or last measured): the print font,
  // made smaller when the table is wider than the page.
  const QFont& JobFont() const { return jobFont_; }

  int GetCellRect(int col, int row, QRect* rect);
  int PrintCell(const QString& text, int col, int row, uint8_t align, bool frame);
  int PrintCellColored(const QString& text, int col, int row, uint8_t align, const QColor& colour, bool frame);
  int PrintHeaderRows(bool frame);
  int PrintTitles();
  int PrintDateLine();
  int PrintPageFooter();
  int PrintRow(const QStringList& texts, int row, bool frame);
  int DrawCellText(const QString& text, const QRect& rect, uint8_t align, bool frame);
  int DrawCellTextColored(const QString& text, const QRect& rect, uint8_t align, const QColor& colour, bool frame);
  int DrawFrame(const QRect& rect, int penWidth);
  int DrawHLine(int x1, int x2, int y, int penWidth);

  // Measures of the job in progress: "W" width and height, line height.
  int CellWidth() const { return w_; }
  int LineHeight() const { return h_ + RowSpacingPx; }
  int TopMarginPx() const { return T_; }
  int LeftMarginPx() const { return Lm_; }
  QSize PageSizePx() const { return page_; }

 protected:
  // Tells the failure of the job (once) and returns code.
  int Fail(int code);
  // Widens each column to the widest of its texts in rows (display width
  // in half-width columns), so that no value leaves its cell.
  void WidenColumns(const std::vector<QStringList>& rows);

  QFont font_;
  int MarginLeftMm = 5;
  int MarginTopMm = 5;
  int ColCount = 0;
  int RowCount = 0;
  int FixedColCount = 0;
  int HdrRowCount = 0;
  std::array<SCol, kPrintMaxCol> Col{};
  std::array<std::array<SText, kPrintMaxCol>, kPrintHdrRows> HdrCell{};
  SText DateLine_{QString(), kAlignRight};
  SText Footer_{QString(), kAlignCenter};
  std::array<SText, 2> Title_{};
  int RowSpacingPx = 22;
  int RowSpacingMm = 2;
  int RowsPerPage = 0;
  int NoPage = 0;
  int QntPage = 0;

 private:
  void Measure();
  // Makes jobFont_ smaller until the table fits the page width.
  void FitFontToPage();
  IPrintCanvas& Canvas() { return Device().Canvas(); }

  IPrintDevice* device_ = nullptr;
  std::function<QDateTime()> now_;
  std::function<void(int)> onError_;
  bool failed_ = false;
  bool fitToPage_ = true;
  QFont jobFont_;
  // Measures taken when the job starts.
  int w_ = 0, h_ = 0, T_ = 0, Lm_ = 0;
  QSize page_;
};

// The message of a failed job.
QString PrintFailText(int code);

}  // namespace tavi
