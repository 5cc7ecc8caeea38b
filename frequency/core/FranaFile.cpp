/*
 * Writes and reads the tool's two text formats, measured samples and finished spectra, each a
 * block of ";Key=value" lines followed by one number per line. Both parsers clear the record, walk
 * the header in its fixed order, check each value as it comes, read the rows and then derive the
 * remaining fields. Measured data ends up cut and windowed, ready for ExecAnlyFft, while a
 * spectrum file fills the result fields directly. After a fault the record may be partly filled,
 * and the error holds a message number and a line. Times are milliseconds in the files and seconds
 * in the record.
 */
#include "frequency/core/FranaFile.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "frequency/core/FranaNum.h"
#include "frequency/core/TextLines.h"

namespace tavi {

namespace {

constexpr int32_t kFormatFrana = 0;
// Written into the files; the reader only requires a hexadecimal number there and does not compare
// it.
constexpr uint32_t kVerPcFrana = 0x0C000000u;
constexpr double kSmplMsMin = 0.1, kSmplMsMax = 100.0;
constexpr double kDatAbsMax = 99999.9999;
// The same band the peak search covers.
constexpr double kEigenMin = 0.5, kEigenMax = 30.0;
// The text written for "no committed peak" (text 110 of the tool's table).
constexpr char kNoPeak[] = "NaD";

const QString kCrLf = QStringLiteral("\r\n");

// Padded to eight upper-case digits: 10 becomes 0000000A.
QString Hex8(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QChar(u'0')).toUpper(); }

// Header lines in their fixed order, each key at the start of its line.
class Header {
 public:
  // Both pointers are borrowed and must outlive the Header. Each line follows one pattern: read
  // the value, check its range, then call Done. Since line moves on only in Done, a range fault
  // found after reading still reports the right line.
  Header(TextLines* lines, SErrFileFrana* err) : lines_(lines), err_(err) {}
  int line = 1;  // the line being read

  // The value behind the key on the next line; false (fault at this line)
  // when the file ends or the line does not start with the key.
  bool Value(const char* key, QStringView* value) {
    // The value handed out is a view into the file text, not a copy.
    QStringView text;
    const QLatin1String k(key);
    if (!lines_->Next(&text) || !text.startsWith(k)) return Fail();
    *value = text.mid(k.size());
    return true;
  }
  // 1 to 8 hexadecimal digits.
  bool Hex(const char* key, int32_t* v) {
    QStringView s;
    if (!Value(key, &s)) return false;
    if (s.isEmpty() || s.size() > 8 || HexToInt(s.data(), int(s.size()), v) != 0) return Fail();
    return true;
  }
  bool Int(const char* key, int32_t* v) {
    QStringView s;
    if (!Value(key, &s)) return false;
    if (DecToInt(s.data(), int(s.size()), v) != 0) return Fail();
    return true;
  }
  bool Dbl(const char* key, double* v, QStringView* text = nullptr) {
    QStringView s;
    if (!Value(key, &s)) return false;
    if (text) *text = s;
    if (DecToDbl(s.data(), int(s.size()), v) != 0) return Fail();
    return true;
  }
  // Returning false lets a reader set the fault and leave in one statement. Message 82 is the
  // general fault; ReadHead uses 80 for the format and 81 for the axis.
  bool Fail(int msg = 82) {
    err_->msg = msg;
    err_->line = line;
    return false;
  }
  // The reader's result for a fault at this line.
  int Refuse() {
    Fail();
    return -1;
  }
  // Call it once per accepted line, data rows included; a forgotten call shifts the line number of
  // all later faults.
  void Done() { ++line; }

 private:
  TextLines* lines_;
  SErrFileFrana* err_;
};

// The program's decimal parser, then the C library's over the whole text.
bool ParseSmplText(QStringView s, double* v) {
  return DecToDbl(s.data(), int(s.size()), v) == 0 || ParseDblC(s, v);
}

// Format, version and axis: the three lines both formats open with.
bool ReadHead(Header* h, bool withVersion, SDatAnlyFft* d) {
  int32_t v = 0;
  if (!h->Hex(";Format=0x", &v)) return false;
  if (v != kFormatFrana) return h->Fail(80);
  h->Done();
  if (withVersion) {
    if (!h->Hex(";VerPC=0x", &v)) return false;
    h->Done();
  }
  if (!h->Hex(";Axis=0x", &v)) return false;
  // Exactly one of the low 16 bits must be set: 0x4 passes, while 0, 0x3 (two bits) and 0x10000
  // are refused.
  if ((uint32_t(v) & ~0xFFFFu) != 0 || std::popcount(uint32_t(v)) != 1) return h->Fail(81);
  d->MaskAxis = v;
  h->Done();
  return true;
}

// The decimal count is taken from the period in seconds, so it has to follow the conversion.
void SetCycle(SDatAnlyFft* d, double ms) {
  d->CycleSmpl = ms * 0.001;
  d->DecimalCycle = GetQntDecimal(d->CycleSmpl);
}

int DigitsOf(int32_t m) { return int(QString::number(m).size()); }

}  // namespace

FranaFileKind FranaFileKindOf(const QString& path) {
  // Only the part after the last dot counts, in any letter case.
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("frmdk")) return FranaFileKind::Measured;
  if (ext == QLatin1String("csv") || ext == QLatin1String("txt")) return FranaFileKind::External;
  if (ext == QLatin1String("frsdk")) return FranaFileKind::Spectrum;
  return FranaFileKind::None;
}

// The keys and their order must match ParseFileFmd, which accepts no other sequence.
QString FormatFileFmd(const SDatAnlyFft& d) {
  QString out;
  out += QStringLiteral(";Format=0x") + Hex8(kFormatFrana) + kCrLf;
  out += QStringLiteral(";VerPC=0x") + Hex8(kVerPcFrana) + kCrLf;
  out += QStringLiteral(";Axis=0x") + Hex8(uint32_t(d.MaskAxis)) + kCrLf;
  out += QStringLiteral(";Sampling=") + FrmtG(d.CycleSmpl * 1000) + kCrLf;
  out += QStringLiteral(";StartTime=") + FrmtG(d.StartTimeFft * 1000) + kCrLf;
  out += QStringLiteral(";UseDatNumb=") + QString::number(d.QntDatUse) + kCrLf;
  out += QStringLiteral(";ThinNumb=") + QString::number(d.QntDatCut) + kCrLf;
  out += QStringLiteral(";WinFncSlct=") + QString::number(d.TypeWinFnc) + kCrLf;
  // The offset is stored because the reader uses this value rather than the mean it computes.
  out += QStringLiteral(";Ofset=") + FrmtFixed(d.OfstDatTrgtFft, 5) + kCrLf;
  const int n = std::clamp(d.QntDatSmpl, 0, kQntDatSmplMax);
  // About ten characters plus CR LF per row; only an estimate that saves repeated growth.
  out.reserve(out.size() + n * 12);
  for (int k = 0; k < n; ++k) {
    out += FrmtDbl(d.DatSmpl[k], d.DecimalDat);
    out += kCrLf;
  }
  return out;
}

QString FormatFileFsd(const SDatAnlyFft& d) {
  QString out;
  out += QStringLiteral(";Format=0x") + Hex8(kFormatFrana) + kCrLf;
  out += QStringLiteral(";VerPC=0x") + Hex8(kVerPcFrana) + kCrLf;
  out += QStringLiteral(";Axis=0x") + Hex8(uint32_t(d.MaskAxis)) + kCrLf;
  out += QStringLiteral(";Sampling=") + FrmtG(d.CycleSmpl * 1000) + kCrLf;
  out += QStringLiteral(";AnlyDatSiz=") + QString::number(d.QntDatUse) + kCrLf;
  out += QStringLiteral(";AnlyTime=") + FrmtG(d.TrgtTimeFft * 1000) + kCrLf;
  // Without a valid peak the marker text is written, which ParseFileFsd compares exactly.
  out += QStringLiteral(";EigenFreq=") + (d.ValidFrqPeak ? FrmtDbl5(d.FrqPeakRsltFft) : QLatin1String(kNoPeak)) +
         kCrLf;
  out += QStringLiteral(";MaxFft=") + FrmtFixed(d.MaxValRsltFft, 6) + kCrLf;
  // All N rows are written, including the bins above N/2 that ExecAnlyFft sets to zero.
  const int n = std::clamp(d.QntDatUse, 0, kQntFftMax);
  out.reserve(out.size() + n * 12);
  for (int k = 0; k < n; ++k) {
    out += FrmtDbl(d.DatRsltFft[k], 8);
    out += kCrLf;
  }
  return out;
}

int WrtFileFmd(const SDatAnlyFft& d, const QString& path) {
  return WriteFileTextAll(path, FormatFileFmd(d)) == 0 ? 0 : -1;
}

int WrtFileFsd(const SDatAnlyFft& d, const QString& path) {
  return WriteFileTextAll(path, FormatFileFsd(d)) == 0 ? 0 : -1;
}

int ParseFileFmd(SDatAnlyFft* d, const QString& text, bool external, const SCfgFrana& cfg, SErrFileFrana* err,
                 const FranaReadProgress& progress) {
  ClearDatAnlyFft(d);
  *err = {};
  // An external file carries no analysis settings, so these stay in force for it; a measured file
  // replaces them from its header.
  d->QntDatUse = cfg.QntDatUse;
  d->QntDatCut = cfg.QntDatCut;
  d->TypeWinFnc = cfg.TypeWinFnc;
  d->DecimalDat = 5;
  TextLines lines(text);
  Header h(&lines, err);
  if (!ReadHead(&h, !external, d)) return -1;

  // Sampling period: 0.1 to 100 ms, in at most 6 characters (5 without a
  // decimal point) when written back as the writer does.
  QStringView s;
  double ms = 0;
  if (!h.Value(";Sampling=", &s)) return -1;
  // Written as a negated range so that a value that is not a number is refused too. The data rows
  // and the spectrum values are tested the same way.
  if (!ParseSmplText(s, &ms) || !(ms >= kSmplMsMin && ms <= kSmplMsMax)) return h.Refuse();
  const QString shortest = FrmtG(ms);
  // 12.345 has six characters and passes; 12.3456 has seven and is refused although it lies within
  // the range.
  if (shortest.size() > (shortest.contains(u'.') ? 6 : 5)) return h.Refuse();
  SetCycle(d, ms);
  h.Done();

  // Stays 0 for an external file, whose data is therefore analysed without an offset removed.
  double ofst = 0;
  if (!external) {
    double start = 0;
    if (!h.Dbl(";StartTime=", &start)) return -1;
    // A negative start would cut before the first sample.
    if (start < 0) return h.Refuse();
    d->StartTimeFft = start * 0.001;
    h.Done();
    int32_t v = 0;
    if (!h.Int(";UseDatNumb=", &v)) return -1;
    if (!IsValidQntFft(v)) return h.Refuse();
    d->QntDatUse = v;
    h.Done();
    if (!h.Int(";ThinNumb=", &v)) return -1;
    if (v < 0 || v > 31) return h.Refuse();
    d->QntDatCut = v;
    h.Done();
    if (!h.Int(";WinFncSlct=", &v)) return -1;
    if (v < 0 || v > 3) return h.Refuse();
    d->TypeWinFnc = v;
    h.Done();
    if (!h.Dbl(";Ofset=", &ofst)) return -1;
    h.Done();
  }

  const int64_t needed = QntSmplNeeded(d->QntDatUse, d->QntDatCut);
  // N and thinning can each be valid and still ask for more samples than the array holds; the
  // fallback is 4,096 without thinning.
  if (needed > kQntDatSmplMax) {
    d->QntDatUse = 4096;
    d->QntDatCut = 0;
  }

  int taken = 0;
  int32_t m = 0;  // largest |sample| rounded to an integer
  // The remaining lines are counted only when someone listens to the progress.
  const int left = progress ? lines.LinesLeft() : 0;
  if (progress) progress(0, left);
  QStringView line;
  // Rows beyond the array size are neither read nor checked. The size is tested first so that no
  // line is taken without a place for it.
  while (taken < kQntDatSmplMax && lines.Next(&line)) {
    double v = 0;
    // An empty line is a fault even between valid rows.
    if (line.isEmpty() || !ParseSmplText(line, &v) || !(v >= -kDatAbsMax && v <= kDatAbsMax)) return h.Refuse();
    d->DatSmpl[taken++] = v;
    m = std::max(m, std::abs(RoundToInt(v)));
    h.Done();
    if (progress) progress(taken, left);
  }
  // The tool writes every line of its files with CR LF: a last line
  // without it is a file cut short (the fault at that line).
  if (!external && !TextLastLineEnded(text)) {
    *err = {82, int(std::min<qsizetype>(text.count(u'\n') + 1, INT_MAX))};
    return -1;
  }
  // A file with fewer rows than asked for counts as a full array; the rest are the zeros left by
  // ClearDatAnlyFft. Note that needed still holds the demand from before the fallback to 4,096.
  d->QntDatSmpl = taken < needed ? kQntDatSmplMax : taken;

  // Computed again because the fallback above may have changed N and thinning.
  const int64_t used = QntSmplNeeded(d->QntDatUse, d->QntDatCut);
  // The time left over behind the target must cover the start time, or the cut would run past the
  // last sample. With 5,000 samples of 1 ms and 4,096 used, 0.904 s are left, so a start at 1 s is
  // refused.
  if ((d->QntDatSmpl - used) * d->CycleSmpl < d->StartTimeFft) {
    *err = {82, 5};  // the start-time line
    return -1;
  }
  d->TrgtTimeFft = used * d->CycleSmpl;

  // Leaves a margin of 10 above and below the data: a largest value of 250 gives −260 to 260.
  const double y = m + 10.0;
  const double rngSmpl[4] = {0.0, (d->QntDatSmpl - 1) * d->CycleSmpl, -y, y};
  std::copy(rngSmpl, rngSmpl + 4, d->RngDatSmpl);
  // A mean cannot lie outside the data, so a stored offset is held within the largest rounded
  // magnitude.
  ofst = std::clamp(ofst, -double(m), double(m));
  // The range ends at the last sample taken, one period before start plus length.
  const double rngTrgt[4] = {d->StartTimeFft, d->StartTimeFft + d->TrgtTimeFft - d->CycleSmpl, -y, y};
  std::copy(rngTrgt, rngTrgt + 4, d->RngDatTrgtFft);
  // Digits before and after the point add up to nine: 250 gets 6 decimals, 0 gets 8, and the
  // largest possible 100,000 gets 3.
  d->DecimalDat = 9 - DigitsOf(m);

  ExtractDatTrgtFft(d);
  // Must come after ExtractDatTrgtFft, which overwrites the offset with its own mean. The raw
  // target stays valid, so only the subtraction and the window are repeated.
  d->OfstDatTrgtFft = ofst;
  SubOfstDatTrgtFft(d);
  d->Online = 1;
  return 0;
}

int ParseFileFsd(SDatAnlyFft* d, const QString& text, SErrFileFrana* err, SRsltFft* out) {
  ClearDatAnlyFft(d);
  *err = {};
  d->DecimalDat = 5;
  TextLines lines(text);
  Header h(&lines, err);
  if (!ReadHead(&h, true, d)) return -1;

  QStringView s;
  double v = 0;
  if (!h.Value(";Sampling=", &s)) return -1;
  // At most 6 characters; the range of the measured data, so that the
  // period has a decimal count.
  if (s.size() > 6 || DecToDbl(s.data(), int(s.size()), &v) != 0 || !(v >= kSmplMsMin && v <= kSmplMsMax))
    return h.Refuse();
  SetCycle(d, v);
  h.Done();
  int32_t n = 0;
  if (!h.Int(";AnlyDatSiz=", &n)) return -1;
  if (!IsValidQntFft(n)) return h.Refuse();
  d->QntDatUse = n;
  h.Done();
  if (!h.Dbl(";AnlyTime=", &v)) return -1;
  // The length must be positive because the resolution and the frequency axis divide by it.
  if (!(v > 0)) return h.Refuse();
  d->TrgtTimeFft = v * 0.001;
  h.Done();
  if (!h.Value(";EigenFreq=", &s)) return -1;
  if (s == QLatin1String(kNoPeak)) {
    d->FrqPeakRsltFft = 0;
    d->ValidFrqPeak = 0;
  } else {
    if (DecToDbl(s.data(), int(s.size()), &v) != 0 || !(v >= kEigenMin && v <= kEigenMax)) return h.Refuse();
    double peak = 0;
    // Passing through the 5-decimal text gives the same rounding as a peak found by ExecAnlyFft.
    TextToDbl_Frana(FrmtDbl5(v), &peak);
    d->FrqPeakRsltFft = peak;
    d->ValidFrqPeak = 1;
  }
  h.Done();
  if (!h.Dbl(";MaxFft=", &v)) return -1;
  if (!(v > 0)) return h.Refuse();
  d->MaxValRsltFft = v;
  h.Done();

  int k = 0;
  QStringView line;
  while (k < kQntFftMax && lines.Next(&line)) {
    // The heights are normalised, so anything outside 0 to 1 is a fault. Rows the file does not
    // have stay 0.
    if (line.isEmpty() || DecToDbl(line.data(), int(line.size()), &v) != 0 || !(v >= 0 && v <= 1)) return h.Refuse();
    d->DatRsltFft[k++] = v;
    h.Done();
  }

  // The axis is not in the file and is rebuilt from the analysis time, which the candidate search
  // needs before it can run.
  SetFrqRsltFft(d);
  SrchFrqPeakRsltFft(d);
  SRsltFft r;
  r.peaks = PeakTexts(*d);
  // The chosen peak comes from the file, not from the search, so it may differ from the first
  // candidate in the list.
  r.textPeak = d->ValidFrqPeak ? FrmtDbl5(d->FrqPeakRsltFft) : QString();
  r.maxVal = FrmtDbl(d->MaxValRsltFft, 3);
  r.frqRsl = FrmtDbl5(1.0 / d->TrgtTimeFft);
  const double rng[4] = {0.0, 30.0, 0.0, 1.1};
  std::copy(rng, rng + 4, d->RngDatRsltFft);
  d->Online = 0;
  d->FftDone = 1;
  if (out) *out = std::move(r);
  return 0;
}

namespace {

int ReadText(const QString& path, QString* text, SErrFileFrana* err) {
  int32_t count = 0;
  // Data files keep the shared cap of text files: an external file may
  // hold many more rows than are read.
  if (ReadFileTextAll(path, text, &count, nullptr, kTextFileMax) == 0) return 0;
  // Missing, unreadable or empty: the file has no first line.
  *err = {82, 1};
  return -1;
}

}  // namespace

int ReadFileFmd(SDatAnlyFft* d, const QString& path, const SCfgFrana& cfg, SErrFileFrana* err,
                const FranaReadProgress& progress) {
  QString text;
  if (ReadText(path, &text, err) != 0) {
    // The parser that normally clears the record is not reached here, so it is cleared now and no
    // old data survives a failed read.
    ClearDatAnlyFft(d);
    return -1;
  }
  // The suffix alone decides which header layout is expected.
  return ParseFileFmd(d, text, FranaFileKindOf(path) == FranaFileKind::External, cfg, err, progress);
}

int ReadFileFsd(SDatAnlyFft* d, const QString& path, SErrFileFrana* err, SRsltFft* out) {
  QString text;
  if (ReadText(path, &text, err) != 0) {
    ClearDatAnlyFft(d);
    return -1;
  }
  return ParseFileFsd(d, text, err, out);
}

// Only a spectrum file fills out; after measured or external data the caller has to run
// ExecAnlyFft to get a result. An unknown suffix returns -1 with the error reset and the record
// untouched.
int ReadFileDat(SDatAnlyFft* d, const QString& path, const SCfgFrana& cfg, SErrFileFrana* err, SRsltFft* out,
                const FranaReadProgress& progress) {
  switch (FranaFileKindOf(path)) {
    case FranaFileKind::Measured:
    case FranaFileKind::External:
      return ReadFileFmd(d, path, cfg, err, progress);
    case FranaFileKind::Spectrum:
      return ReadFileFsd(d, path, err, out);
    case FranaFileKind::None:
      break;
  }
  *err = {};
  return -1;
}

}  // namespace tavi
