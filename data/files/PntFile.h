#pragma once
// Position files: the common header, key lines (";POSITION=", ";LENDEC_POS="
// and the keys of each position editor), then one CSV line per position.
// One formatter (FrmtLinePnt) and one parser (ParseLinePnt) serve every
// reader and writer of the format.
//
// Line layouts (d = position decimals):
//   short:    no,position(d),speed(mm/s, whole),acc(2),push%,band(d),flags,comment
//   extended: no,position(d),speed(2),acc(2),dcl(2),push%,threshold%,band(d),
//             zone+(d),zone-(d),control(%08X),flags,comment
// flags is "%1d%1d": the incremental flag, then the acceleration-only-MAX flag.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>

#include "data/AxisMotion.h"
#include "data/PntDat.h"

namespace tavi {

// The simple program's kQntPrgStep entries and kQntStpTime stop times are
// those of the manual-motion record (AxisMotion.h).
constexpr int kQntPntQvKey = 8;     // settings keys of the QV screen
constexpr int kPntCmntFileMax = 30; // comment characters a position file keeps
constexpr uint32_t kVerZoneOrder = 0x05000234;  // files older than this list zone- before zone+
// The largest position file read: 768 position lines and a few key lines,
// none over 256 characters, make under 200 kB.
constexpr qint64 kPntFileMax = 1ll << 20;

// The simple program of the standard position editor as position files
// carry it.
struct SPntPrgBlk {
  int32_t PrgStep[kQntPrgStep];   // -1 empty
  uint16_t StpTime[kQntStpTime];  // ms
  int32_t QntRpt;
};

// One position line (with CR LF) for position number no.
void FrmtLinePnt(QString* line, int no, const SPntDat& rec, bool extended, int decimals);
// The same with 2 decimals (small-controller editor).
void FrmtLinePntDova(QString* line, int no, const SPntDat& rec, bool extended);
// Parses one line (without line end) into *no and *rec (fields the layout
// does not carry are left as they are). 0, or -1 for an empty line, one of
// 257 characters or more, a missing field, a field that does not parse or
// a value that does not fit 32 bits once scaled.
int ParseLinePnt(const QString& line, int32_t* no, SPntDat* rec, bool extended, int decimals);

// Readers. limit: position numbers at or above it are skipped (a
// ";POSITION=" value 1..768 replaces it). recs holds 768 records; records
// the file does not name are left as they are. *count is set at a
// ";POSITION=" line. pattern, prg and decimals may be null (not taken).
// 0, 267 (cannot open) or 269 (empty file, over-long line, a
// ";LENDEC_POS=" value that is not hexadecimal, bad position line, number
// outside 0..767). The decimals are those PosDecimalsOf gives. *cut (when
// given): the last line has no line end, a file cut inside that line (read
// as far as it goes); a cut at a line end cannot be told.
int ReadFilePnt(const QString& path, int limit, SPntDat* recs, int32_t* count, int32_t* pattern, bool extended,
                SPntPrgBlk* prg, int32_t* decimals, bool* cut = nullptr);
int ReadFilePntDova(const QString& path, int limit, SPntDat* recs, int32_t* count, int32_t* pattern,
                    bool extended, bool* cut = nullptr);
// The QV screen's reader: extended layout, no zone exchange; a record at or
// above the limit is kept when its number is one of the extra numbers; the
// first `wanted` of the eight settings (MAXV, MAXA, MAXD, MXPP, AKID, ORG,
// TCPC, TCOA; absent keys 0) go to settings. Every format fault gives 269.
int ReadFilePntQV(const QString& path, int limit, SPntDat* recs, int extraCnt, const int32_t* extraNos,
                  int wanted, int32_t* settings, bool* cut = nullptr);

// The readers on a text as ReadFileTextAll gives it (ending with 0x1A).
int ParseFilePntText(QStringView text, int limit, SPntDat* recs, int32_t* count, int32_t* pattern,
                     bool extended, SPntPrgBlk* prg, int32_t* decimals, bool* cut = nullptr);
int ParseFilePntQVText(QStringView text, int limit, SPntDat* recs, int extraCnt, const int32_t* extraNos,
                       int wanted, int32_t* settings, bool* cut = nullptr);

// Key lines of a position file after the header; a field left at its
// default is not written.
struct SPntFileKeys {
  int32_t QntPos = 0;                // ";POSITION="
  int32_t LenDec = -1;               // ";LENDEC_POS=" when 2 or 3
  bool HasPattern = false;           // ";PATTERN=" (small-controller editor)
  int32_t Pattern = -1;
  const SPntPrgBlk* Prg = nullptr;   // ";PRG1=" ... ";RPT=" when a step is set
  const int32_t* QvKeys = nullptr;   // the eight QV settings, in key order
};

// The text of a position file: header (axis, controller ID, `when`), key
// lines, then the lines of the records recs[nos[i]] for i < n, each under
// its number.
QString FormatPntFile(int axis, uint32_t ctlId, const SPntFileKeys& keys, const SPntDat* recs,
                      const int32_t* nos, int n, bool extended, int decimals, const QDateTime& when);
// Writes a position file; 0, 268 or 259. A good file of that name is
// replaced only by a complete new one.
int WritePositionFile(const QString& path, int axis, uint32_t ctlId, const SPntFileKeys& keys,
                      const SPntDat* recs, const int32_t* nos, int n, bool extended, int decimals,
                      const QDateTime* when = nullptr);

}  // namespace tavi
