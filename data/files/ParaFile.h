#pragma once
// Parameter files of the register controllers and press-program files
// (".prg"): the common header, a few key lines, and "%04hX,%04hX" register
// lines as in a register dump.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

#include "data/files/ParaSet.h"

namespace tavi {

constexpr uint32_t kVerChkDefault = 0x01010100;  // version of a parameter file without ";PC=" and ";CHK="

// The largest files read. A parameter file names each of the 65,536
// registers at most once (720 kB of 11-byte lines); a press-program file
// holds 8,192 (90 kB). The caps leave room for other tools' longer lines.
constexpr qint64 kParaFileMax = 4ll << 20;
constexpr qint64 kPrgFileMax = 1ll << 20;

// One information item and the first versions of the writing program that
// put it into parameter files, in the three version ranges.
struct SParaItemSince {
  int8_t Tbl;        // data-set table 1..3 (regions 6..8)
  int8_t Item;       // item number, record 0
  uint32_t VerPc;    // 0x05000000..0x060004FF range
  uint32_t Ver01;    // 0x01xxxxxx range
  uint32_t Ver02;    // 0x02xxxxxx range
};
extern const std::array<SParaItemSince, 62> ParaItemSinceTbl;

// Marks the items an older program did not write as absent, by the PC and
// CHK words of the file, and unpacks the rows again when one was marked.
void FixParaSetByVer(uint32_t pcWord, uint32_t chkWord, int paraSet, SParaDataSet* set);

// Reads a parameter file: values and present flags (cleared first), the
// data set built from them and fixed up by version, the controller ID, and
// the PC and CHK words (written only when their keys occur). 0, 267, or 269
// (empty file, over-long or bad line, information region missing or of
// unknown layout).
// *cut (when given): the file ended before registers its own header
// announces (CountFileRegsMissing), read as 0.
int ReadParaModbusFile(const QString& path, uint16_t* values, uint8_t* present, SParaDataSet* set,
                       uint32_t* ctlId, uint32_t* pcWord, uint32_t* chkWord, bool* cut = nullptr);
int ParseParaModbusText(QStringView text, uint16_t* values, uint8_t* present, SParaDataSet* set,
                        uint32_t* ctlId, uint32_t* pcWord, uint32_t* chkWord, bool* cut = nullptr);

// Writes a parameter file: header lines ";DATE=" ... ";AXIS=", then
// ";PC=0C000000" for data of this program, or (keepVersion) the PC word of
// the file the data came from when not 0, else its CHK word, followed by
// ";EDIT=0C000000"; then one line per register. 0, 268 or 259.
int WriteModbusParaFile(const QString& path, int axis, uint32_t ctlId, bool keepVersion, uint32_t pcWord,
                        uint32_t chkWord, const uint16_t* addrs, const uint16_t* vals, int n,
                        const QDateTime* when = nullptr);
QString FormatModbusParaFile(int axis, uint32_t ctlId, bool keepVersion, uint32_t pcWord, uint32_t chkWord,
                             const uint16_t* addrs, const uint16_t* vals, int n, const QDateTime& when);

// Reads a press-program file into 8,192 words (64 slots of 128, cleared
// first); *count = highest slot named + 1. 0, 267, or 269 (empty file,
// over-long or bad line, a linked program number outside -1..count-1).
// *cut (when given): a program of those read lacks some of its 128 words
// (the editors write every word of each program), read as 0.
int ReadPrssPrgFile(const QString& path, uint16_t* words, int32_t* count, bool* cut = nullptr);
int ParsePrssPrgText(QStringView text, uint16_t* words, int32_t* count, bool* cut = nullptr);

// Writes a press-program file of the 8,192 words (addresses 0x1000..0x2FFF)
// after the header (controller ID 0 for an axis outside 0..15) and
// ";LENDEC_POS=00000003". 0, 268 or 259.
int WritePressProgramFile(const QString& path, int axis, uint32_t ctlId, const uint16_t* words,
                          const QDateTime* when = nullptr);
QString FormatPressProgramFile(int axis, uint32_t ctlId, const uint16_t* words, const QDateTime& when);
// The same with only the first count programs' words (count × 128 lines).
int WritePressProgramFilePart(const QString& path, int axis, uint32_t ctlId, const uint16_t* words, int count,
                              const QDateTime* when = nullptr);

}  // namespace tavi
