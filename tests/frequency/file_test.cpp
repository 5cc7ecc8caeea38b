// The measured-data, external and spectrum files: golden files, round
// trips and the readers' faults with their message and line.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <map>
#include <memory>

#include "frequency/core/FranaFile.h"
#include "frequency/core/FranaNum.h"

namespace tavi {
namespace {

// The tests write records with WrtFileFmd and WrtFileFsd, compare the bytes with golden files, and
// read files back with ReadFileDat, which chooses the format by extension. Reads start from a
// record cleared by Blank, so what the tests find in it came from the file or the settings.
// FmdText and FsdText build a valid file as a list of lines and replace chosen ones. ReadAs puts
// that text on disk and reads it, so most fault cases differ from an accepted file in one place
// and the expected line can be stated.
QString Fixture(const char* name) { return QStringLiteral(TAVI_FRANA_FIXTURES "/") + QLatin1String(name); }

using test::ReadBytes;
using test::WriteBytes;

// The record holds its result array inside itself, so it lives on the heap and not on the test's
// stack.
std::unique_ptr<SDatAnlyFft> Blank() {
  auto d = std::make_unique<SDatAnlyFft>();
  ClearDatAnlyFft(d.get());
  return d;
}

// The record the golden measured-data file was written from.
std::unique_ptr<SDatAnlyFft> MeasuredRecord() {
  auto d = Blank();
  d->MaskAxis = 1 << 2;
  // Times are seconds in the record and milliseconds in the file: 0.0005 becomes ";Sampling=0.5"
  // and 0.0125 becomes ";StartTime=12.5".
  d->CycleSmpl = 0.0005;
  d->StartTimeFft = 0.0125;
  d->QntDatUse = 128;
  d->QntDatCut = 1;
  d->TypeWinFnc = 2;
  // One digit more than the file keeps. The header gets -1.23457, so the round trip compares with
  // the rounded value and not with this one.
  d->OfstDatTrgtFft = -1.234567;
  d->DecimalDat = 4;
  d->QntDatSmpl = 300;
  // Sample 0 is -0.00004, which rounds to zero at the four decimals of DecimalDat. The golden text
  // expects "0.0000" for it, without a minus sign. Sample 1 is 9.98334 and is written as "9.9833".
  for (int k = 0; k < 300; ++k) d->DatSmpl[k] = 100 * std::sin(k * 0.1) + 0.00004 * (k - 1);
  return d;
}

// The record the golden spectrum file was written from.
std::unique_ptr<SDatAnlyFft> SpectrumRecord(bool committed) {
  auto d = Blank();
  d->MaskAxis = 1 << 15;
  d->CycleSmpl = 0.001;
  d->QntDatUse = 128;
  d->TrgtTimeFft = 0.128;
  // The frequency below is set in both cases, so this flag alone decides between
  // ";EigenFreq=15.62500" and ";EigenFreq=NaD".
  d->ValidFrqPeak = committed ? 1 : 0;
  d->FrqPeakRsltFft = 15.625;
  d->MaxValRsltFft = 1234.5678;
  for (int k = 0; k < 128; ++k) d->DatRsltFft[k] = k % 3 == 0 ? k / 128.0 : 1.0 / 3;
  // Bin 2 becomes the largest value. With 0.128 s the bins are 1 / 0.128 = 7.8125 Hz apart, so it
  // lies at 15.625 Hz, the peak frequency set above.
  d->DatRsltFft[2] = 1.0;
  return d;
}

TEST(FranaFile, GoldenFilesByteForByte) {
  QTemporaryDir dir;
  const QString fmd = dir.filePath("m.frmdk"), fsd = dir.filePath("s.frsdk");
  ASSERT_EQ(WrtFileFmd(*MeasuredRecord(), fmd), 0);
  ASSERT_EQ(WrtFileFsd(*SpectrumRecord(true), fsd), 0);
  // TAVI_WRITE_GOLDEN=1 makes the golden files anew (check them by eye).
  if (qEnvironmentVariableIsSet("TAVI_WRITE_GOLDEN")) {
    // QFile::copy does not overwrite an existing file, so the old golden files have to go first.
    // After such a run the byte comparison sees copies of its own output; the header texts further
    // down are then the independent check.
    QFile::remove(Fixture("measured.frmdk"));
    QFile::remove(Fixture("spectrum.frsdk"));
    QFile::copy(fmd, Fixture("measured.frmdk"));
    QFile::copy(fsd, Fixture("spectrum.frsdk"));
  }
  EXPECT_EQ(ReadBytes(fmd), ReadBytes(Fixture("measured.frmdk")));
  EXPECT_EQ(ReadBytes(fsd), ReadBytes(Fixture("spectrum.frsdk")));
  // The header as other installations write it.
  EXPECT_TRUE(ReadBytes(fmd).startsWith(";Format=0x00000000\r\n;VerPC=0x0C000000\r\n;Axis=0x00000004\r\n"
                                        ";Sampling=0.5\r\n;StartTime=12.5\r\n;UseDatNumb=128\r\n;ThinNumb=1\r\n"
                                        ";WinFncSlct=2\r\n;Ofset=-1.23457\r\n0.0000\r\n9.9833\r\n"));
  EXPECT_TRUE(ReadBytes(fsd).startsWith(";Format=0x00000000\r\n;VerPC=0x0C000000\r\n;Axis=0x00008000\r\n"
                                        ";Sampling=1\r\n;AnlyDatSiz=128\r\n;AnlyTime=128\r\n;EigenFreq=15.62500\r\n"
                                        ";MaxFft=1234.567800\r\n0.00000000\r\n0.33333333\r\n1.00000000\r\n"));
  ASSERT_EQ(WrtFileFsd(*SpectrumRecord(false), fsd), 0);
  EXPECT_TRUE(ReadBytes(fsd).contains("\r\n;EigenFreq=NaD\r\n"));
}

TEST(FranaFile, MeasuredDataRoundTrip) {
  const auto src = MeasuredRecord();
  // The second name shows that the extension is matched without regard to case.
  for (const char* name : {"r.frmdk", "R.FRMDK"}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    ASSERT_EQ(WrtFileFmd(*src, path), 0);
    auto d = Blank();
    SErrFileFrana err;
    ASSERT_EQ(ReadFileDat(d.get(), path, SCfgFrana{}, &err, nullptr), 0) << err.msg << "@" << err.line;
    EXPECT_EQ(d->MaskAxis, 4);
    EXPECT_DOUBLE_EQ(d->CycleSmpl, 0.0005);
    // The decimals follow the cycle in seconds: 0.0005 needs four, and the spectrum test's 0.001
    // needs three.
    EXPECT_EQ(d->DecimalCycle, 4);
    EXPECT_DOUBLE_EQ(d->StartTimeFft, 0.0125);
    EXPECT_EQ(d->QntDatUse, 128);
    EXPECT_EQ(d->QntDatCut, 1);
    EXPECT_EQ(d->TypeWinFnc, 2);
    EXPECT_EQ(d->QntDatSmpl, 300);
    EXPECT_NEAR(d->OfstDatTrgtFft, -1.23457, 1e-12);
    // Four decimals in the file mean an error of at most half a unit of the last one, 0.00005; the
    // 1e-9 allows for floating-point rounding.
    for (int k = 0; k < 300; ++k) ASSERT_NEAR(d->DatSmpl[k], src->DatSmpl[k], 0.00005 + 1e-9) << k;
    EXPECT_EQ(d->DatSmpl[300], 0.0);
    // M = 100: Y range ±110, six decimals for the values.
    EXPECT_EQ(d->DecimalDat, 6);
    // N 128 with one sample skipped between those used spans 128 × 2 − 1 = 255 samples.
    EXPECT_DOUBLE_EQ(d->TrgtTimeFft, 255 * 0.0005);
    // Both ranges are first time, last time, lowest and highest value. The samples end at 299 ×
    // 0.0005 = 0.1495 s; the target starts at 0.0125 s and ends 254 cycles later, at 0.1395 s.
    const double rngSmpl[4] = {0, 299 * 0.0005, -110, 110};
    const double rngTrgt[4] = {0.0125, 0.0125 + 255 * 0.0005 - 0.0005, -110, 110};
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(d->RngDatSmpl[i], rngSmpl[i]) << i;
      EXPECT_DOUBLE_EQ(d->RngDatTrgtFft[i], rngTrgt[i]) << i;
    }
    // The target starts at sample 25 and takes every second sample.
    EXPECT_EQ(d->DatTrgtFftRaw[1], d->DatSmpl[27]);
    // The adjusted target is the raw one less the offset, so the negative offset here raises the
    // values.
    EXPECT_EQ(d->DatTrgtFftAdj[1], d->DatSmpl[27] - d->OfstDatTrgtFft);
    // Measured data still have to be transformed. A spectrum file brings the finished result, and
    // its test expects these two flags the other way round.
    EXPECT_EQ(d->Online, 1);
    EXPECT_EQ(d->FftDone, 0);
  }
}

TEST(FranaFile, SpectrumRoundTrip) {
  for (bool committed : {true, false}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.frsdk");
    ASSERT_EQ(WrtFileFsd(*SpectrumRecord(committed), path), 0);
    auto d = Blank();
    SErrFileFrana err;
    // Receives the display texts made from a spectrum. The tests that read samples pass null in
    // its place.
    SRsltFft r;
    ASSERT_EQ(ReadFileDat(d.get(), path, SCfgFrana{}, &err, &r), 0) << err.msg << "@" << err.line;
    EXPECT_EQ(d->MaskAxis, 0x8000);
    EXPECT_EQ(d->QntDatUse, 128);
    EXPECT_DOUBLE_EQ(d->TrgtTimeFft, 0.128);
    EXPECT_EQ(d->DecimalCycle, 3);
    // The spectrum header has no line for the window, so the record shows 0.
    EXPECT_EQ(d->TypeWinFnc, 0);
    EXPECT_EQ(d->ValidFrqPeak, committed ? 1 : 0);
    // The uncommitted record also held 15.625, but NaD in the file reads back as frequency 0 with
    // an empty text.
    EXPECT_NEAR(d->FrqPeakRsltFft, committed ? 15.625 : 0.0, 1e-12);
    EXPECT_EQ(r.textPeak, committed ? "15.62500" : "");
    EXPECT_DOUBLE_EQ(d->MaxValRsltFft, 1234.5678);
    EXPECT_EQ(r.maxVal, "1234.568");
    EXPECT_EQ(r.frqRsl, "7.81250");
    // Eight decimals in the file keep the error to 0.5e-8, inside this tolerance.
    EXPECT_NEAR(d->DatRsltFft[1], 1.0 / 3, 1e-8);
    EXPECT_EQ(d->DatRsltFft[128], 0.0);
    // The file stores no frequencies. The axis is rebuilt from the analysis time, bin k lying at k
    // × 7.8125 Hz.
    EXPECT_NEAR(d->FrqRsltFft[2], 2 * 7.8125, 1e-12);
    // Bin 2 (15.6 Hz) is the one candidate of 0.5 to 30 Hz at this resolution.
    EXPECT_EQ(r.peaks, QStringList{"15.62500"});
    EXPECT_EQ(d->Online, 0);
    EXPECT_EQ(d->FftDone, 1);
  }
}

TEST(FranaFile, ExternalFileTakesTheSettings) {
  // N, thinning and window come from the settings passed in; n and cut are what the record must
  // hold afterwards. In the last case even the 30,000 samples left after padding are too few for
  // the 32,767 needed, so the reader falls back instead of failing.
  struct {
    SCfgFrana cfg;
    int n, cut;
  } const cases[] = {
      {{4096, 0, 3, 0, 0}, 4096, 0},
      {{512, 3, 1, 0, 0}, 512, 3},
      // 16,384 × 2 − 1 = 32,767 samples needed: N 4,096 and no thinning.
      {{16384, 1, 1, 0, 0}, 4096, 0},
  };
  for (const auto& c : cases) {
    auto d = Blank();
    SErrFileFrana err;
    ASSERT_EQ(ReadFileDat(d.get(), Fixture("external_1000.csv"), c.cfg, &err, nullptr), 0)
        << err.msg << "@" << err.line;
    EXPECT_EQ(d->QntDatUse, c.n);
    EXPECT_EQ(d->QntDatCut, c.cut);
    EXPECT_EQ(d->TypeWinFnc, c.cfg.TypeWinFnc);
    EXPECT_EQ(d->MaskAxis, 1);
    EXPECT_DOUBLE_EQ(d->CycleSmpl, 0.001);
    // 1,000 samples, padded with zeros to 30,000.
    EXPECT_EQ(d->QntDatSmpl, kQntDatSmplMax);
    EXPECT_EQ(d->DatSmpl[0], 12.5);
    EXPECT_DOUBLE_EQ(d->DatSmpl[999], -3.25);
    EXPECT_EQ(d->DatSmpl[1000], 0.0);
    EXPECT_EQ(d->StartTimeFft, 0.0);
    EXPECT_EQ(d->OfstDatTrgtFft, 0.0);
    EXPECT_EQ(d->DatTrgtFftAdj[0], d->DatTrgtFftRaw[0]);
  }
}

// A measured-data file of the given header lines (1-based) and samples.
QString FmdText(const std::map<int, QString>& replace, int samples = 400, const QString& tail = {}) {
  QStringList lines = {";Format=0x00000000", ";VerPC=0x0C000000", ";Axis=0x00000001", ";Sampling=1",
                       ";StartTime=10",      ";UseDatNumb=128",   ";ThinNumb=0",       ";WinFncSlct=1",
                       ";Ofset=0.00000"};
  for (int k = 0; k < samples; ++k) lines << QString::number(k % 7);
  // The line must exist, from 1 to 9 plus the number of samples, because indexing a QStringList
  // does not extend it.
  for (auto& [line, text] : replace) lines[line - 1] = text;
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + tail;
}

QString FsdText(const std::map<int, QString>& replace, int values = 128, const QString& tail = {}) {
  QStringList lines = {";Format=0x0",    ";VerPC=0x0",     ";Axis=0x2",      ";Sampling=1",
                       ";AnlyDatSiz=128", ";AnlyTime=128", ";EigenFreq=NaD", ";MaxFft=2.5"};
  for (int k = 0; k < values; ++k) lines << QStringLiteral("0.5");
  for (auto& [line, text] : replace) lines[line - 1] = text;
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + tail;
}

// Reads the text as a file of the given extension.
int ReadAs(const QTemporaryDir& dir, const char* ext, const QString& text, SDatAnlyFft* d, SErrFileFrana* err) {
  // Cases sharing a folder and an extension use the same path, each replacing the previous text.
  const QString path = dir.filePath(QStringLiteral("f.") + QLatin1String(ext));
  WriteBytes(path, text.toLatin1());
  SRsltFft r;
  return ReadFileDat(d, path, SCfgFrana{}, err, &r);
}

TEST(FranaFile, ReaderFaults) {
  struct Case {
    const char* what;
    const char* ext;
    QString text;
    int msg, line;
  };
  const QString csvHead = QStringLiteral(";Format=0x0\r\n;Axis=0x1\r\n;Sampling=1\r\n");
  // Limits have their accepted neighbour in ReaderAccepts. With 400 samples at 1 ms and N 128 the
  // last start is 400 − 128 = 272 ms, so 273 is refused and the start line is named, not a sample.
  // A sampling text may have six characters, not seven. The cut inside a value turns "123" into
  // "12", still a valid number, so only the absent line end gives it away.
  const Case cases[] = {
      {"empty file", "frmdk", "", 82, 1},
      {"format version", "frmdk", FmdText({{1, ";Format=0x00000001"}}), 80, 1},
      {"nine hex digits", "frmdk", FmdText({{1, ";Format=0x000000000"}}), 82, 1},
      {"no hex digits", "frmdk", FmdText({{1, ";Format=0x"}}), 82, 1},
      {"key case", "frmdk", FmdText({{1, ";format=0x0"}}), 82, 1},
      {"key not at the start", "frmdk", FmdText({{2, " ;VerPC=0x0"}}), 82, 2},
      {"two axes", "frmdk", FmdText({{3, ";Axis=0x00000003"}}), 81, 3},
      {"no axis", "frmdk", FmdText({{3, ";Axis=0x0"}}), 81, 3},
      {"axis 16", "frmdk", FmdText({{3, ";Axis=0x10000"}}), 81, 3},
      {"sampling 7 characters", "frmdk", FmdText({{4, ";Sampling=0.12345"}}), 82, 4},
      {"sampling below 0.1 ms", "frmdk", FmdText({{4, ";Sampling=0.05"}}), 82, 4},
      {"sampling above 100 ms", "frmdk", FmdText({{4, ";Sampling=100.5"}}), 82, 4},
      {"sampling no number", "frmdk", FmdText({{4, ";Sampling=1x"}}), 82, 4},
      {"negative start", "frmdk", FmdText({{5, ";StartTime=-1"}}), 82, 5},
      {"start too late", "frmdk", FmdText({{5, ";StartTime=273"}}), 82, 5},
      {"N 384", "frmdk", FmdText({{6, ";UseDatNumb=384"}}), 82, 6},
      {"N 32768", "frmdk", FmdText({{6, ";UseDatNumb=32768"}}), 82, 6},
      {"thinning 32", "frmdk", FmdText({{7, ";ThinNumb=32"}}), 82, 7},
      {"window 4", "frmdk", FmdText({{8, ";WinFncSlct=4"}}), 82, 8},
      {"offset no number", "frmdk", FmdText({{9, ";Ofset=abc"}}), 82, 9},
      {"header ends early", "frmdk", FmdText({}, 0).section(QStringLiteral("\r\n"), 0, 6), 82, 8},
      {"empty data line", "frmdk", FmdText({{12, ""}}), 82, 12},
      {"value too large", "frmdk", FmdText({{15, "100000"}}), 82, 15},
      {"value no number", "frmdk", FmdText({{15, "1.2.3"}}), 82, 15},
      // The tool ends every line with CR LF: a last line without it is a
      // file cut short.
      {"cut inside the last line end", "frmdk", FmdText({}).chopped(1), 82, 409},
      {"cut after the last value", "frmdk", FmdText({}).chopped(2), 82, 409},
      {"cut inside a value", "frmdk", FmdText({{409, "123"}}).chopped(3), 82, 409},
      {"csv with a version line", "csv", QStringLiteral(";Format=0x0\r\n;VerPC=0x0\r\n;Axis=0x1\r\n1\r\n"), 82, 2},
      {"csv sampling", "csv", QStringLiteral(";Format=0x0\r\n;Axis=0x1\r\n;Sampling=0\r\n1\r\n"), 82, 3},
      {"csv empty line", "txt", csvHead + QStringLiteral("1\r\n\r\n2\r\n"), 82, 5},
      {"spectrum format", "frsdk", FsdText({{1, ";Format=0x2"}}), 80, 1},
      {"spectrum axes", "frsdk", FsdText({{3, ";Axis=0xFFFF"}}), 81, 3},
      {"spectrum sampling 0", "frsdk", FsdText({{4, ";Sampling=0"}}), 82, 4},
      {"spectrum sampling 7 characters", "frsdk", FsdText({{4, ";Sampling=1.00000"}}), 82, 4},
      {"spectrum N", "frsdk", FsdText({{5, ";AnlyDatSiz=100"}}), 82, 5},
      {"spectrum time 0", "frsdk", FsdText({{6, ";AnlyTime=0"}}), 82, 6},
      {"peak 0.4 Hz", "frsdk", FsdText({{7, ";EigenFreq=0.4"}}), 82, 7},
      {"peak 30.1 Hz", "frsdk", FsdText({{7, ";EigenFreq=30.1"}}), 82, 7},
      {"maximum 0", "frsdk", FsdText({{8, ";MaxFft=0"}}), 82, 8},
      {"value above 1", "frsdk", FsdText({{20, "1.00000001"}}), 82, 20},
      {"value below 0", "frsdk", FsdText({{9, "-0.1"}}), 82, 9},
      {"spectrum empty line", "frsdk", FsdText({{30, ""}}), 82, 30},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    auto d = Blank();
    SErrFileFrana err;
    // EXPECT lets the remaining cases run after a failure, and the case's text tells which one
    // failed.
    EXPECT_EQ(ReadAs(dir, c.ext, c.text, d.get(), &err), -1) << c.what;
    EXPECT_EQ(err.msg, c.msg) << c.what;
    EXPECT_EQ(err.line, c.line) << c.what;
  }
  // Another extension: refused without a message.
  auto d = Blank();
  SErrFileFrana err;
  EXPECT_EQ(ReadFileDat(d.get(), dir.filePath("f.dat"), SCfgFrana{}, &err, nullptr), -1);
  EXPECT_EQ(err.msg, 0);
}

TEST(FranaFile, ReaderAccepts) {
  struct Case {
    const char* what;
    const char* ext;
    QString text;
    int samples;  // QntDatSmpl or spectrum values read
  };
  // A sample line of two spaces reads as 0, whereas an empty line is a fault. Hex numbers may have
  // fewer than eight digits, but not nine. The upper peak limit of 30 Hz is itself allowed.
  const Case cases[] = {
      {"sampling 0.1234", "frmdk", FmdText({{4, ";Sampling=0.1234"}}), 400},
      {"sampling in exponent form", "frmdk", FmdText({{4, ";Sampling=5e-1"}}), 400},
      {"short hex in lower case", "frmdk", FmdText({{2, ";VerPC=0xc000000"}, {1, ";Format=0x0"}}), 400},
      {"start at the last possible sample", "frmdk", FmdText({{5, ";StartTime=272"}}), 400},
      {"fewer samples than needed: padded", "frmdk", FmdText({}, 100), kQntDatSmplMax},
      {"samples beyond 30,000 ignored", "frmdk", FmdText({}, 30005), kQntDatSmplMax},
      {"blank sample reads 0", "frmdk", FmdText({{12, "  "}}), 400},
      {"peak at 30 Hz", "frsdk", FsdText({{7, ";EigenFreq=30"}}), 128},
      {"more than 16,384 values", "frsdk", FsdText({}, 16390), kQntFftMax},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    auto d = Blank();
    SErrFileFrana err;
    ASSERT_EQ(ReadAs(dir, c.ext, c.text, d.get(), &err), 0) << c.what << ": " << err.msg << "@" << err.line;
    if (QLatin1String(c.ext) == QLatin1String("frsdk")) {
      int read = 0;
      // Values not read stay 0 from Blank, so counting 0.5 counts the values read. 0.5 is exact in
      // binary, which makes the comparison with == reliable.
      for (double v : d->DatRsltFft) read += v == 0.5;
      EXPECT_EQ(read, c.samples) << c.what;
    } else {
      EXPECT_EQ(d->QntDatSmpl, c.samples) << c.what;
    }
  }
}

TEST(FranaFile, FailedWriteKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keep.frmdk");
  WriteBytes(path, "old");
  // Files may grow to 1 KiB only: the new file cannot be written whole.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it makes
  // the write fail with an error the writers can return. This must be in place before the limit is
  // lowered.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered, so the process may raise it again. Both files exceed it: the
  // spectrum's 128 values alone take 12 bytes each, 1,536 in all.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int rcFmd = WrtFileFmd(*MeasuredRecord(), path);
  const int rcFsd = WrtFileFsd(*SpectrumRecord(true), path);
  // Limit and signal handler belong to the whole process, so they are put back before the first
  // expectation, which could otherwise leave its report or later tests under the limit.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(rcFmd, -1);
  EXPECT_EQ(rcFsd, -1);
  EXPECT_EQ(ReadBytes(path), "old");
  // No partly written file may be left beside the old one.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.frmdk"});
  // A folder that does not exist is an error; the writer does not create it.
  EXPECT_EQ(WrtFileFsd(*SpectrumRecord(true), dir.filePath("no/such/folder/x.frsdk")), -1);
}

}  // namespace
}  // namespace tavi
