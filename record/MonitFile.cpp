/*
 * Converts waveform recordings between memory and their file bytes, and produces the key lines and
 * text of the CSV exports. Reading goes in layers: the path functions fetch the start of the file
 * and hand the bytes to the parsers, which touch no file themselves. Writing builds the complete
 * image in memory and saves it in one piece. Nothing is kept between calls; results go out through
 * pointers and return codes.
 */
#include "record/MonitFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <vector>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "platform/FileIo.h"

namespace tavi {

namespace {

// Bytes are placed by shifts, so the file is little-endian whatever the host's byte order:
// 0x0C000000 is stored as 00 00 00 0C.
inline void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The 24 slots end at 4 x 24 = 96, where the 16 input codes of 2 bytes start; the output codes
// follow at 96 + 32 = 128 and end at 160.
constexpr int kPortFuncOffset[2] = {96, 128};

}  // namespace

const char* const MonitCsvKeys[kMonitCsvKeyCount] = {";FORMAT=", ";PC=",   ";CTL=",  ";CH=",
                                                     ";RCRD=",   ";BFCY=", ";LEAD=", ";EPLS=",
                                                     ";MSPD=",   ";MCUR=", ";ORG=",  ";DLLEFT="};

void PackMonitFileHdr(const SMonitFileHdr& h, uint8_t out[kMonitHdrBytes]) {
  // Clears bytes 160 to 255 too, which no field fills.
  std::memset(out, 0, kMonitHdrBytes);
  for (int i = 0; i < kMonitHdrSlots; ++i) Put32(out + 4 * i, h.Slot[i]);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 16; ++i) Put16(out + kPortFuncOffset[k] + 2 * i, h.PortFunc[k][i]);
}

int ParseMonitFileHdr(const uint8_t* data, size_t size, SMonitFileHdr* hdr) {
  if (size < static_cast<size_t>(kMonitHdrBytes)) return -1;
  UnpackMonitFileHdr(data, hdr);
  return hdr->Slot[kHdrFormat] == 0 ? 0 : -1;
}

void UnpackMonitFileHdr(const uint8_t in[kMonitHdrBytes], SMonitFileHdr* h) {
  for (int i = 0; i < kMonitHdrSlots; ++i) h->Slot[i] = Get32(in + 4 * i);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 16; ++i) h->PortFunc[k][i] = Get16(in + kPortFuncOffset[k] + 2 * i);
}

// The caller guarantees that every block holds first + n samples; no length is passed to check
// against. 8 blocks of 1000 records give 256 + 16 + 32000 = 32272 bytes.
int WriteMonitFile(const QString& path, const SMonitFileHdr& hdr, int blocks, const uint16_t* items,
                   const int32_t* const* samples, uint32_t first, uint32_t n) {
  if (blocks <= 0 || !items || !samples) return -1;
  QByteArray bytes(static_cast<qsizetype>(MonitFileBytes(blocks, n)), '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  PackMonitFileHdr(hdr, p);
  p += kMonitHdrBytes;
  for (int c = 0; c < blocks; ++c, p += 2) Put16(p, items[c]);
  for (int c = 0; c < blocks; ++c)
    for (uint32_t j = 0; j < n; ++j, p += 4) Put32(p, static_cast<uint32_t>(samples[c][first + j]));
  QSaveFile f(path);
  // Unbuffered: a short write shows in write()'s count and the old file stays.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return -1;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return -1;
  }
  // The new file takes the place of the old one in commit(), which can still fail, so its result
  // decides.
  return f.commit() ? 0 : -1;
}

int ReadMonitFileHdr(const QString& path, SMonitFileHdr* hdr) {
  std::vector<uint8_t> head;
  if (ReadRegularFile(QFile::encodeName(path).toStdString(), kMonitHdrBytes, &head, FileReadMode::kPrefix) !=
      FileReadRc::kOk)
    return -1;
  return ParseMonitFileHdr(head.data(), head.size(), hdr);
}

int ParseMonitFile(const uint8_t* data, size_t size, int blocks, uint32_t maxRecords, uint32_t maxChannels,
                   SMonitFileHdr* hdr, uint16_t* items, int32_t* const* samples, bool* cut) {
  if (cut) *cut = false;
  if (blocks <= 0 || ParseMonitFileHdr(data, size, hdr) != 0) return -1;
  const uint32_t n = hdr->Slot[kHdrRcrd];
  const uint32_t ch = hdr->Slot[kHdrCh];
  // Checked before the loops write, as samples holds maxRecords entries a block; hdr is already
  // filled in when this fails.
  if (n > maxRecords || ch > maxChannels) return -1;
  // The one size test: at least 4 bytes a record and 2 a channel. A file
  // cut further on reads what it holds; what it lacks reads as 0.
  if (size < 4ull * n + 2ull * ch) return -1;
  const uint64_t have = size;
  // The position runs on past the end of the data, and from there on values read as 0. With 4
  // blocks of 100 records a full file has 1864 bytes; one of 1064 fills blocks 0 and 1 (bytes 264
  // to 1063) and leaves blocks 2 and 3 zero.
  uint64_t at = kMonitHdrBytes;
  for (int c = 0; c < blocks; ++c, at += 2) items[c] = at + 2 <= have ? Get16(data + at) : 0;
  for (int c = 0; c < blocks; ++c)
    for (uint32_t j = 0; j < n; ++j, at += 4)
      samples[c][j] = at + 4 <= have ? static_cast<int32_t>(Get32(data + at)) : 0;
  // With n = 0 no samples can be missing, so absent item codes alone do not count as a cut.
  if (cut) *cut = n > 0 && have < MonitFileBytes(blocks, n);
  return 0;
}

int ReadMonitFile(const QString& path, int blocks, uint32_t maxRecords, uint32_t maxChannels, SMonitFileHdr* hdr,
                  uint16_t* items, int32_t* const* samples, bool* cut) {
  // Set here as well, since a failed read returns before the parser could do it.
  if (cut) *cut = false;
  if (blocks <= 0) return -1;
  // No file of this kind holds more than its largest recording: only that
  // much is read, whatever the file holds.
  std::vector<uint8_t> bytes;
  if (ReadRegularFile(QFile::encodeName(path).toStdString(), MonitFileBytes(blocks, maxRecords), &bytes,
                      FileReadMode::kPrefix) != FileReadRc::kOk)
    return -1;
  return ParseMonitFile(bytes.data(), bytes.size(), blocks, maxRecords, maxChannels, hdr, items, samples, cut);
}

int ProbeMonitFileHdr(const SMonitFileHdr& hdr, SMonitFileProbe* probe) {
  *probe = SMonitFileProbe{};
  if (hdr.Slot[kHdrFormat] != 0) return -1;
  probe->ModelCode = static_cast<uint16_t>(hdr.Slot[kHdrCtl] >> 16);
  probe->TrgSup = hdr.Slot[kHdrMode] == 2;
  probe->TrgPosSup = probe->TrgSup && (hdr.Slot[kHdrSup2] & (1u << 12)) != 0;
  return 0;
}

QString MonitFileCutText() {
  return QStringLiteral("ﾌｧｲﾙが途中で切れています。足りないﾃﾞｰﾀは0として表示しています。");
}

int ReadMonitFileModelCode(const QString& path) {
  SMonitFileHdr h;
  if (ReadMonitFileHdr(path, &h) != 0) return -1;
  return static_cast<int>(h.Slot[kHdrCtl] >> 16);
}

int ReadMonitFileDecimals(const QString& path) {
  SMonitFileHdr h;
  if (ReadMonitFileHdr(path, &h) != 0) return -1;
  switch (h.Slot[kHdrDecimals]) {
    case 0: return 2;
    case 2: return 2;
    case 3: return 3;
    default: return -1;
  }
}

// Key 4 with value 255 gives ";RCRD=000000FF"; an index outside the table gives an empty string.
QString MonitCsvKeyLine(int key, uint32_t value) {
  if (key < 0 || key >= kMonitCsvKeyCount) return QString();
  return QString::fromLatin1(MonitCsvKeys[key]) + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

int WriteMonitCsv(const QString& path, const QStringList& lines) {
  QString text;
  text.reserve(lines.size() * 40);
  for (const QString& l : lines) {
    text += l;
    text += QStringLiteral("\r\n");
  }
  return WriteFileTextAll(path, text) == 0 ? 0 : -1;
}

QString ChangeFileExt(const QString& path, const QString& ext) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot before the last slash belongs to a folder: "/a.b/run" with ".csv" becomes
  // "/a.b/run.csv". ext brings its own dot.
  if (dot > slash) return path.left(dot) + ext;
  return path + ext;
}

int ConfirmOverwriteMonit(int binary, int csv, const QString& path, const QString& binaryExt) {
  bool exists = false;
  if (binary == 1) exists = QFileInfo::exists(ChangeFileExt(path, binaryExt));
  if (csv == 1) exists = exists || QFileInfo::exists(ChangeFileExt(path, MsgTextAbs(1073)));
  // One question covers both files, and none is asked when neither exists.
  if (!exists) return 1;
  return ShowMsgBox(MsgTextAbs(1988), kMbYesNo | kMbIconQuestion) == kIdYes ? 1 : 0;
}

}  // namespace tavi
