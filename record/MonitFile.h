#pragma once
// Binary waveform recordings (".bsmks"; the press recordings ".psmks" use
// the same header) and the key lines their CSV exports start with.
//
// A recording file, little-endian: the 256-byte header SMonitFileHdr, the
// item codes of its channel blocks (u16 each), then one block of N samples
// (i32) per channel in record order. The servo recordings carry 8 blocks,
// the press recordings 4. Files are written whole or not at all, and read
// only when they are regular files (ReadRegularFile).
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace tavi {

constexpr int kMonitHdrBytes = 256;
constexpr int kMonitHdrSlots = 24;        // 32-bit slots at offsets 0..92
constexpr uint32_t kMonitPcFormat = 0x0C000000;

// Slots of the header by index (offset = 4 x index).
enum MonitHdrSlot : int {
  kHdrFormat = 0,   // 0; readers refuse any other value
  kHdrPc,           // kMonitPcFormat
  kHdrCtl,          // controller ID; its high 16 bits are the model code
  kHdrCh,           // channels of the controller buffer
  kHdrRcrd,         // records per channel in the file, N
  kHdrCycle,        // sampling cycle in ms
  kHdrLead,
  kHdrEpls,
  kHdrMspd,
  kHdrMcur,
  kHdrOrg,
  kHdrDecimals,     // 2 or 3 (0 reads as 2)
  kHdrMode,         // 1 at once, 2 on a trigger, 0 never started
  kHdrTrgKind,
  kHdrTrgCond,
  kHdrTrgDatId,
  kHdrTrgDat,
  kHdrTrgMask,
  kHdrPreTrg,
  kHdrTrgPos,
  kHdrTrgTime,
  kHdrTrgMaskHex,
  kHdrTrgDatHex,
  kHdrSup2,         // the servo monitor's SUP2 word; readers keep its low byte
};

struct SMonitFileHdr {
  uint32_t Slot[kMonitHdrSlots] = {};
  uint16_t PortFunc[2][16] = {};  // PIO function codes: inputs (offset 96), outputs (128)
};

void PackMonitFileHdr(const SMonitFileHdr& h, uint8_t out[kMonitHdrBytes]);
void UnpackMonitFileHdr(const uint8_t in[kMonitHdrBytes], SMonitFileHdr* h);

// Bytes of a file with `blocks` channel blocks of n records.
inline uint64_t MonitFileBytes(int blocks, uint64_t n) {
  return kMonitHdrBytes + 2ull * static_cast<uint64_t>(blocks) + 4ull * static_cast<uint64_t>(blocks) * n;
}

// Writes a recording: the header (its record slot as given), the item codes
// and, for each block c, samples[c][first .. first + n - 1]. The file
// replaces an old one only once it is complete. 0, or -1 when it cannot be
// created or written.
int WriteMonitFile(const QString& path, const SMonitFileHdr& hdr, int blocks, const uint16_t* items,
                   const int32_t* const* samples, uint32_t first, uint32_t n);

// The header from a file's first bytes: 0, or -1 when they are fewer than
// 256 or its format is not 0.
int ParseMonitFileHdr(const uint8_t* data, size_t size, SMonitFileHdr* hdr);

// Reads the header of a recording: 0, or -1 when the file is not a regular
// file, cannot be opened, is shorter than the header or its format is not 0.
int ReadMonitFileHdr(const QString& path, SMonitFileHdr* hdr);

// Reads a recording of `blocks` blocks into hdr, items[blocks] and
// samples[c][0 .. N - 1] (each of capacity maxRecords). -1, with nothing
// of the outputs to be trusted, when the header fails (as above), N is
// above maxRecords, the channel count above maxChannels, or the file is
// shorter than 4 N + 2 x channels bytes. A file cut further on is read as
// far as it goes: item codes and samples it lacks read as 0, and *cut (when
// given) tells that samples were missing. A file of the header alone with
// N = 0 is an empty recording.
int ReadMonitFile(const QString& path, int blocks, uint32_t maxRecords, uint32_t maxChannels, SMonitFileHdr* hdr,
                  uint16_t* items, int32_t* const* samples, bool* cut = nullptr);

// The same on a file's bytes (the fuzz target's way in).
int ParseMonitFile(const uint8_t* data, size_t size, int blocks, uint32_t maxRecords, uint32_t maxChannels,
                   SMonitFileHdr* hdr, uint16_t* items, int32_t* const* samples, bool* cut = nullptr);

// What the viewer takes from a recording's header before it reads the file:
// the model code (bytes 10-11), whether it was started on a trigger (mode
// 2) and, then, whether it records the trigger's position (bit 12 of the
// SUP2 word).
struct SMonitFileProbe {
  uint16_t ModelCode = 0;
  bool TrgSup = false;
  bool TrgPosSup = false;
};
// 0, or -1 when the header's format is not 0.
int ProbeMonitFileHdr(const SMonitFileHdr& hdr, SMonitFileProbe* probe);

// The line a viewer shows while its recording was cut inside its samples.
QString MonitFileCutText();

// Model code (bytes 10-11) of a recording, or -1 (ReadMonitFileHdr fails).
int ReadMonitFileModelCode(const QString& path);
// Position decimals of a recording: 0 reads as 2, 2 and 3 as they are;
// -1 for any other value or when the header cannot be read.
int ReadMonitFileDecimals(const QString& path);

// The key lines every recording CSV starts with, in order: FORMAT, PC, CTL,
// CH, RCRD, BFCY, LEAD, EPLS, MSPD, MCUR, ORG, DLLEFT.
constexpr int kMonitCsvKeyCount = 12;
extern const char* const MonitCsvKeys[kMonitCsvKeyCount];
// "<key><value as 8 upper-case hexadecimal digits>".
QString MonitCsvKeyLine(int key, uint32_t value);

// Writes CSV lines, each ended with CR LF, in the file code page (whole or
// not at all): 0, or -1.
int WriteMonitCsv(const QString& path, const QStringList& lines);

// The name with its extension replaced (a name without one gets it added).
QString ChangeFileExt(const QString& path, const QString& ext);

// Before saving: with binary 1 the name as binaryExt, with csv 1 as ".csv";
// when one of those files exists, asks message 1988 (Yes/No). 1 to go on,
// 0 when the user said No.
int ConfirmOverwriteMonit(int binary, int csv, const QString& path, const QString& binaryExt);

}  // namespace tavi
