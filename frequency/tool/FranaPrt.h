#pragma once
// The frequency tool's list prints without a printer: which samples a
// range prints, how many column groups fit across a page and how many
// pages a list takes.
#include <QChar>
#include <QString>

#include <cstdint>

namespace tavi {

struct SDatAnlyFft;

// Samples first .. end-1 of a list (none when end <= first).
struct SRngIdxPrtFrana {
  int first = 0;
  int end = 0;
};

// The measured data from..to s, the analysis target from..to s (its own
// samples, thinned) and the spectrum from..to Hz. Times are taken as whole
// units of the cycle's decimals, so 0.000 to 0.010 s at 1 ms is 0..10.
SRngIdxPrtFrana RngIdxPrtDatSmpl(const SDatAnlyFft& d, double from, double to);
SRngIdxPrtFrana RngIdxPrtDatTrgtFft(const SDatAnlyFft& d, double from, double to);
SRngIdxPrtFrana RngIdxPrtDatRsltFft(const SDatAnlyFft& d, double from, double to);

// Column groups of 37 characters (15 + 15 + a 4-character gap, the last
// gap left off) across a page: the most G with leftPx + widthW x (37 G - 5)
// within pageWidthPx, and at least one even when none fits whole.
int CalcQntGroupPrtFrana(int leftPx, int widthW, int pageWidthPx);

// Conditions rows taken by each list's table (c).
constexpr int kQntRowCondSmpl = 2, kQntRowCondTrgt = 7, kQntRowCondRslt = 5;

// Pages of a list of rows first..end-1 in `groups` groups, the first page
// also holding c condition rows and three more, later pages two heading
// rows of rowsPerPage: 1 when everything fits the first page, else
// 1 + ceil(rest / (groups x (rowsPerPage - 2))). -1 when a page holds no
// data row (rowsPerPage - c - 3 or rowsPerPage - 2 below 1) or groups < 1.
int CalcQntPagePrtFrana(int end, int first, int c, int groups, int rowsPerPage);

// The format of a print-range edit.
struct SFrmtRngPrt {
  double Min = 0;
  double Max = 0;
  uint8_t Int = 0;  // integer digits
  uint8_t Dec = 0;  // decimals
};

// A key typed into a print-range edit with the caret at caret and sel
// characters selected: true when it may go into the text. Tab, Enter, Esc
// and Backspace pass; a point or a digit only within the format's digits;
// any other key (a sign too) is refused.
bool ChkKeyRngPrtFrana(const SFrmtRngPrt& f, QChar key, const QString& text, int caret, int sel);

// Commits a range edit's text: a "to" edit is kept within the group's
// "from" value and the format's maximum, a "from" edit within the format's
// minimum and the "to" value. 0 with *value set, or -1 (nothing changes)
// when the text does not parse.
int CommitRngPrtFrana(const SFrmtRngPrt& f, bool isTo, double other, const QString& text, double* value);

}  // namespace tavi
