#pragma once
// The frequency tool's list prints without a printer: which samples a
// range prints, how many column groups fit across a page and how many
// pages a list takes.
#include <QChar>
#include <QString>

#include <array>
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

// The print dialog's result: the (from, to) of the measured data (s), the
// analysis target (s) and the spectrum (Hz), and the six prints chosen in
// the order measured list, measured graph, target list, target graph,
// spectrum list, spectrum graph.
struct SPrtOptFrana {
  double Rng[3][2] = {};
  uint8_t Flg[6] = {};
};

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

// The formats of the six range edits (Tag 0..5: measured to/from, target
// to/from, spectrum to/from) for the record.
std::array<SFrmtRngPrt, 6> FrmtRngPrtFrana(const SDatAnlyFft& d);

}  // namespace tavi
