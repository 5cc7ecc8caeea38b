#pragma once
// The I/O port grids of the status monitor without the grids: how many
// input and output ports an axis has, the signal texts and status-word bit
// of each row (from the port-function registers the controller reports,
// or from the built-in signal sets of controllers that report none), the
// special-input names, the group captions and the old protocol's port
// words.
#include <QString>

#include <array>
#include <cstdint>

namespace tavi {

constexpr int kQntPortMax = 16;     // rows of a port grid
constexpr int kQntLegacyPort = 10;  // ports of a built-in signal set
constexpr int kQntLegacySet = 14;

// One port of a built-in set: name message, description message, bit of the
// status word (-1: the row never shows "ON").
struct SLegacySig {
  int16_t Name;
  int16_t Desc;
  int8_t Bit;
};
// Each set: 10 inputs, then 10 outputs.
extern const std::array<std::array<SLegacySig, 2 * kQntLegacyPort>, kQntLegacySet> LegacyPioSigSetTbl;

// Message numbers of the special-input names by SIPM bit.
extern const std::array<int16_t, 16> SipmSigNameTbl;

struct SPortCounts {
  int in = 0;
  int out = 0;
};

// What the port counts depend on.
struct SPortCountSrc {
  bool modbus = false;
  bool hasMxio = false;   // the map has MXIO (2,16)
  uint32_t mxio = 0;      // inputs in the high half, outputs in the low half
  int inItems = -1;       // item count of region 15, -1 without a start register
  int outItems = -1;      // the same for region 16
};
SPortCounts PortCounts(const SPortCountSrc& s);

// Index of the built-in signal set of a model row for a PIO pattern: rows 3
// and 5 search map A, rows 4 and 7 map B (a set past the table counts as
// not found); every other row takes its legacy series code.
int LegacySigSet(int modelRow, int32_t pattern);

// The signal texts and row bits of one grid (kind 0 inputs, 1 outputs).
struct SPortSigs {
  QString mnem[2 * kQntPortMax];  // port i: entries 2i (variant 0) and 2i + 1 (variant 1)
  QString desc[2 * kQntPortMax];
  int bit[kQntPortMax];
  // The name cell: show 0 the mnemonic, 1 the description.
  QString Text(int show, int port, int variant) const;
};

// From the function words of the ports (low byte variant 0, high byte
// variant 1): a code past the kind's table is "????" / "(未定義)". qvFamily
// takes the descriptions of the QV screen family. Row bit i = i.
void SigsFromFncWords(int kind, const uint16_t* words, int count, bool qvFamily, SPortSigs* out);
// From a built-in set: rows past the set's ten ports read "????" and
// "(未定義)" and never show "ON".
void SigsFromLegacySet(int kind, int set, int count, SPortSigs* out);

// "ON" when the row's bit of the status word is set; a row bit of -1 is
// always "OFF".
bool PortRowOn(uint32_t word, int bit);

// The ports of an old-protocol axis as one word of ten bits: inputs 0-3,
// the extra inputs (bits 2-3 of the extra word) as 4-5, inputs 4-7 as 6-9;
// the outputs the same with bits 0-1 of the extra word.
uint32_t AsciiInWord(int32_t in, int32_t ext);
uint32_t AsciiOutWord(int32_t out, int32_t ext);

// Caption of a port grid's group box (kind 0 inputs, 1 outputs).
struct SPortCaptionSrc {
  int modelRow = 0;
  bool modbus = false;
  int32_t ntyp = 0;
  int32_t fmod = 0;
  int32_t pattern = 0;  // IOPN, or raw parameter 22 under the old protocol
};
QString PortGroupCaption(int kind, const SPortCaptionSrc& s);

// The name of special input i when the controller supports it (SPTS bit i),
// else "(予約)".
QString SipmRowName(int i, uint32_t spts);

}  // namespace tavi
