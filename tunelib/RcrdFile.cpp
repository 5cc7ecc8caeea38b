/*
 * Encodes and decodes adjustment records as byte vectors, moves such vectors to and from disk, and
 * turns UTF-16 paths into UTF-8. Loading is ReadFileBytes then ParseOksd, saving is FormatOksd
 * then WriteFileAtomic; these functions do not call each other, so the caller joins the steps.
 * Failures come back as a status or false.
 */
#include "tunelib/RcrdFile.h"

#include <cstring>

#include "platform/FileIo.h"
#include "tunelib/RavStatus.h"

namespace tavi::rav {
namespace {

constexpr char kMagic[4] = {'O', 'K', 'S', 'D'};
constexpr size_t kHead = 12;

void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

// Reflected CRC-32, one table lookup per byte; the table is built on the first call. Empty input
// gives 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

int32_t ParseOksd(const uint8_t* data, size_t size, std::vector<SDatRcrdAdjsted>* out) {
  // The smallest file is 16 bytes, a header and a CRC with no records, so the fixed header reads
  // below stay in range.
  if (size < kHead + 4 || std::memcmp(data, kMagic, 4) != 0) return kRavStsFileFormat;
  const uint16_t ver = uint16_t(data[4] | data[5] << 8);
  const uint32_t count = Get32(data + 8);
  if (ver != kVerFileRcrdAdjsted || count > uint32_t(kQntRcrdAdjstedMax)) return kRavStsFileFormat;
  const size_t body = size_t(count) * sizeof(SDatRcrdAdjsted);
  // The count is capped above, so body is at most 32767 x 120 = 3932040 bytes. The exact match
  // keeps the CRC read inside the data and refuses trailing bytes.
  if (size != kHead + body + 4) return kRavStsFileFormat;
  if (Crc32(data, kHead + body) != Get32(data + kHead + body)) return kRavStsFileFormat;
  std::vector<SDatRcrdAdjsted> recs(count);
  // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
  if (body) std::memcpy(recs.data(), data + kHead, body);
  *out = std::move(recs);
  return kRavStsOk;
}

std::vector<uint8_t> FormatOksd(const std::vector<SDatRcrdAdjsted>& recs) {
  std::vector<uint8_t> v(kMagic, kMagic + 4);
  Put16(v, kVerFileRcrdAdjsted);
  Put16(v, 0);
  Put32(v, uint32_t(recs.size()));
  const auto* p = reinterpret_cast<const uint8_t*>(recs.data());
  v.insert(v.end(), p, p + recs.size() * sizeof(SDatRcrdAdjsted));
  // The CRC is computed before Put32 appends it, so it covers the header and records but not
  // itself.
  Put32(v, Crc32(v.data(), v.size()));
  return v;
}

int32_t ReadFileBytes(const std::string& path, size_t maxSize, std::vector<uint8_t>* out) {
  switch (ReadRegularFile(path, maxSize, out)) {
    case FileReadRc::kOk: return kRavStsOk;
    case FileReadRc::kTooLarge: return kRavStsFileFormat;
    case FileReadRc::kOpen:
    case FileReadRc::kLocked:
    case FileReadRc::kRead: return kRavStsFileAccess;
  }
  return kRavStsFileAccess;
}

int32_t WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFileReplacing(path, bytes.data(), bytes.size()) == FileWriteRc::kOk ? kRavStsOk : kRavStsFileAccess;
}

bool PathFromUtf16(const char16_t* path, std::string* out) {
  if (!path || !*path) return false;
  std::string s;
  for (size_t i = 0; path[i]; ++i) {
    if (i >= 4096) return false;
    uint32_t c = path[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate is not the terminator, so the next unit can be read; if that is the
      // terminator, it fails the range check. Example: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      const uint32_t lo = path[i + 1];
      if (lo < 0xDC00 || lo > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      s += char(c);
    } else if (c < 0x800) {
      s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += char(0xE0 | c >> 12), s += char(0x80 | ((c >> 6) & 0x3F)), s += char(0x80 | (c & 0x3F));
    } else {
      s += char(0xF0 | c >> 18), s += char(0x80 | ((c >> 12) & 0x3F)), s += char(0x80 | ((c >> 6) & 0x3F)),
          s += char(0x80 | (c & 0x3F));
    }
  }
  *out = std::move(s);
  return true;
}

}  // namespace tavi::rav
