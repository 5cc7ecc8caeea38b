/*
 * Stores recordings as files and reads them back: a fixed-size header, one 16-bit item code per
 * block, then the 32-bit samples block after block, in little-endian byte order. The writer and
 * the readers share one pair of header routines, so the byte layout is set in a single place.
 * Reading checks the header's format, record count and channel count before it sizes a buffer, and
 * the parser repeats those checks because it can also be handed raw bytes. File and parse failures
 * come back as -1 with no message. The remaining helpers build CSV key lines, change file
 * extensions and ask before overwriting.
 */
#include "monitor/srvbuf/MonitFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"

namespace tavi {

namespace {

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

// Byte offsets of the two port function tables in the header. Each holds 16 words of 2 bytes, so
// the first fills bytes 96 to 127 and the second starts right behind it at 128.
constexpr int kPortFuncOffset[2] = {96, 128};

// An open file descriptor that closes itself.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a regular file for reading without waiting on it (a FIFO or a
// device would block or never end): its descriptor and size, or -1.
int OpenRegular(const QString& path, Fd* f, uint64_t* size) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return -1;
  f->fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (f->fd < 0) return -1;
  struct stat st{};
  // On this failure the descriptor stays in f, and the caller's Fd closes it.
  if (::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  *size = static_cast<uint64_t>(st.st_size);
  return 0;
}

// Reads exactly n bytes: 0, or -1 when the file ends or fails first.
int ReadExact(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    // A read broken off by a signal is tried again. A result of 0 is the end of the file and
    // counts as a failure, because bytes are still owed.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return 0;
}

// The size is tested first because unpacking reads the whole header without a check of its own. A
// non-zero format slot gives -1, but hdr has been filled by then.
int HeaderFrom(const uint8_t* data, size_t size, SMonitFileHdr* hdr) {
  if (size < static_cast<size_t>(kMonitHdrBytes)) return -1;
  UnpackMonitFileHdr(data, hdr);
  return hdr->Slot[kHdrFormat] == 0 ? 0 : -1;
}

}  // namespace

const char* const MonitCsvKeys[kMonitCsvKeyCount] = {";FORMAT=", ";PC=",   ";CTL=",  ";CH=",
                                                     ";RCRD=",   ";BFCY=", ";LEAD=", ";EPLS=",
                                                     ";MSPD=",   ";MCUR=", ";ORG=",  ";DLLEFT="};

void PackMonitFileHdr(const SMonitFileHdr& h, uint8_t out[kMonitHdrBytes]) {
  // Bytes that no field covers go out as zero rather than as leftover memory.
  std::memset(out, 0, kMonitHdrBytes);
  for (int i = 0; i < kMonitHdrSlots; ++i) Put32(out + 4 * i, h.Slot[i]);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 16; ++i) Put16(out + kPortFuncOffset[k] + 2 * i, h.PortFunc[k][i]);
}

void UnpackMonitFileHdr(const uint8_t in[kMonitHdrBytes], SMonitFileHdr* h) {
  for (int i = 0; i < kMonitHdrSlots; ++i) h->Slot[i] = Get32(in + 4 * i);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 16; ++i) h->PortFunc[k][i] = Get16(in + kPortFuncOffset[k] + 2 * i);
}

// Each of the blocks in samples must hold at least first + n values. The header is written as
// given, so its record slot has to equal n: the readers compute the file size and the start of
// each block from that slot.
int WriteMonitFile(const QString& path, const SMonitFileHdr& hdr, int blocks, const uint16_t* items,
                   const int32_t* const* samples, uint32_t first, uint32_t n) {
  if (blocks <= 0 || !items || !samples) return -1;
  QByteArray bytes(static_cast<qsizetype>(MonitFileBytes(blocks, n)), '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  PackMonitFileHdr(hdr, p);
  p += kMonitHdrBytes;
  for (int c = 0; c < blocks; ++c, p += 2) Put16(p, items[c]);
  // Blocks are not interleaved: with n = 100, the samples of block 1 start 400 bytes after those
  // of block 0.
  for (int c = 0; c < blocks; ++c)
    for (uint32_t j = 0; j < n; ++j, p += 4) Put32(p, static_cast<uint32_t>(samples[c][first + j]));
  QSaveFile f(path);
  // Unbuffered: a short write shows in write()'s count and the old file stays.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return -1;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return -1;
  }
  // The new content takes the place of the old file only here, so a failure before this point
  // leaves the old file as it was.
  return f.commit() ? 0 : -1;
}

int ReadMonitFileHdr(const QString& path, SMonitFileHdr* hdr) {
  Fd f;
  uint64_t size = 0;
  if (OpenRegular(path, &f, &size) != 0 || size < static_cast<uint64_t>(kMonitHdrBytes)) return -1;
  uint8_t head[kMonitHdrBytes];
  if (ReadExact(f.fd, head, sizeof head) != 0) return -1;
  return HeaderFrom(head, sizeof head, hdr);
}

int ParseMonitFile(const uint8_t* data, size_t size, int blocks, uint32_t maxRecords, uint32_t maxChannels,
                   SMonitFileHdr* hdr, uint16_t* items, int32_t* const* samples) {
  if (blocks <= 0 || HeaderFrom(data, size, hdr) != 0) return -1;
  const uint32_t n = hdr->Slot[kHdrRcrd];
  // These limits protect the caller's arrays: items must hold blocks entries and each samples[c]
  // must hold maxRecords values.
  if (n > maxRecords || hdr->Slot[kHdrCh] > maxChannels) return -1;
  // Only a file that is too short is refused; bytes behind the last sample are ignored.
  if (size < MonitFileBytes(blocks, n)) return -1;
  const uint8_t* p = data + kMonitHdrBytes;
  for (int c = 0; c < blocks; ++c, p += 2) items[c] = Get16(p);
  for (int c = 0; c < blocks; ++c)
    for (uint32_t j = 0; j < n; ++j, p += 4) samples[c][j] = static_cast<int32_t>(Get32(p));
  return 0;
}

int ReadMonitFile(const QString& path, int blocks, uint32_t maxRecords, uint32_t maxChannels, SMonitFileHdr* hdr,
                  uint16_t* items, int32_t* const* samples) {
  Fd f;
  uint64_t size = 0;
  if (blocks <= 0 || OpenRegular(path, &f, &size) != 0 || size < static_cast<uint64_t>(kMonitHdrBytes)) return -1;
  uint8_t head[kMonitHdrBytes];
  // The header is judged before the body is allocated, so the buffer's size is bounded by
  // maxRecords and not by whatever count the file claims.
  if (ReadExact(f.fd, head, sizeof head) != 0 || HeaderFrom(head, sizeof head, hdr) != 0) return -1;
  const uint32_t n = hdr->Slot[kHdrRcrd];
  if (n > maxRecords || hdr->Slot[kHdrCh] > maxChannels) return -1;
  // Only the bytes the header promises are read, whatever the file holds.
  const uint64_t need = MonitFileBytes(blocks, n);
  if (size < need) return -1;
  std::vector<uint8_t> body(static_cast<size_t>(need));
  // The descriptor already stands behind the header, so those bytes are copied in and the next
  // read goes on from there.
  std::memcpy(body.data(), head, sizeof head);
  if (ReadExact(f.fd, body.data() + kMonitHdrBytes, body.size() - kMonitHdrBytes) != 0) return -1;
  return ParseMonitFile(body.data(), body.size(), blocks, maxRecords, maxChannels, hdr, items, samples);
}

int ReadMonitFileModelCode(const QString& path) {
  SMonitFileHdr h;
  if (ReadMonitFileHdr(path, &h) != 0) return -1;
  // The model code is the upper half of the slot: 0x12340005 gives 0x1234. The result never
  // exceeds 65535, so -1 stays free for failure.
  return static_cast<int>(h.Slot[kHdrCtl] >> 16);
}

int ReadMonitFileDecimals(const QString& path) {
  SMonitFileHdr h;
  if (ReadMonitFileHdr(path, &h) != 0) return -1;
  // Slot values 0 and 2 both mean two decimals; 1 and anything above 3 are refused with -1.
  switch (h.Slot[kHdrDecimals]) {
    case 0: return 2;
    case 2: return 2;
    case 3: return 3;
    default: return -1;
  }
}

QString MonitCsvKeyLine(int key, uint32_t value) {
  if (key < 0 || key >= kMonitCsvKeyCount) return QString();
  // The value is written as eight upper-case hex digits: key 1 with 0x1A gives ";PC=0000001A".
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
  // A dot counts only behind the last slash: "/a.b/rec" with ".csv" becomes "/a.b/rec.csv", while
  // "/a/rec.bin" becomes "/a/rec.csv".
  if (dot > slash) return path.left(dot) + ext;
  return path + ext;
}

// Returns 1 to go on and 0 when the user declines. One question covers both files, and none is
// asked when neither exists.
int ConfirmOverwriteMonit(int binary, int csv, const QString& path, const QString& binaryExt) {
  bool exists = false;
  if (binary == 1) exists = QFileInfo::exists(ChangeFileExt(path, binaryExt));
  if (csv == 1) exists = exists || QFileInfo::exists(ChangeFileExt(path, MsgTextAbs(1073)));
  if (!exists) return 1;
  return ShowMsgBox(MsgTextAbs(1988), kMbYesNo | kMbIconQuestion) == kIdYes ? 1 : 0;
}

}  // namespace tavi
