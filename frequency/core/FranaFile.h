#pragma once
// The frequency tool's files: measured data ".frmdk" (raw samples with the
// analysis settings), spectra ".frsdk" (the normalised spectrum with its
// results) and external measurements ".csv"/".txt" (a short header and the
// samples). Text in the file code page, CR LF, one value per line, numbers
// in the C locale.
#include <QString>

#include <functional>

#include "frequency/core/AnlyFft.h"
#include "frequency/core/CfgFrana.h"
#include "frequency/lib/DatAnlyFft.h"

namespace tavi {

// Why a file was refused: message 80 (format version), 81 (more than one
// axis) or 82 (any other fault, shown with message 83 and the line).
struct SErrFileFrana {
  int msg = 0;
  int line = 0;
};

// Told while a measured-data file's sample lines are read: first (0, the
// number of lines after the header), then after each sample (taken, the
// same number).
using FranaReadProgress = std::function<void(int done, int lines)>;

enum class FranaFileKind { None, Measured, External, Spectrum };
// By the path's extension, whatever its case.
FranaFileKind FranaFileKindOf(const QString& path);

// The file texts of a record.
QString FormatFileFmd(const SDatAnlyFft& d);
QString FormatFileFsd(const SDatAnlyFft& d);
// 0, or -1 when the file could not be written (an existing file stays as
// it was).
int WrtFileFmd(const SDatAnlyFft& d, const QString& path);
int WrtFileFsd(const SDatAnlyFft& d, const QString& path);

// Read a measured-data text (external: the short header) into the cleared
// record, with N, thinning and window from cfg for an external file; the
// target is cut and the file's offset restored. 0, or -1 with *err set.
int ParseFileFmd(SDatAnlyFft* d, const QString& text, bool external, const SCfgFrana& cfg, SErrFileFrana* err,
                 const FranaReadProgress& progress = {});
// Read a spectrum text into the cleared record; *out receives what the
// window shows (candidates and the committed peak text).
int ParseFileFsd(SDatAnlyFft* d, const QString& text, SErrFileFrana* err, SRsltFft* out);

int ReadFileFmd(SDatAnlyFft* d, const QString& path, const SCfgFrana& cfg, SErrFileFrana* err,
                const FranaReadProgress& progress = {});
int ReadFileFsd(SDatAnlyFft* d, const QString& path, SErrFileFrana* err, SRsltFft* out);
// By extension; -1 with no message (err->msg 0) for any other extension.
// Progress is told for measured data only.
int ReadFileDat(SDatAnlyFft* d, const QString& path, const SCfgFrana& cfg, SErrFileFrana* err, SRsltFft* out,
                const FranaReadProgress& progress = {});

}  // namespace tavi
