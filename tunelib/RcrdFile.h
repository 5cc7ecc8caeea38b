#pragma once
// The adjustment-record file (.oksd): the magic "OKSD", a 16-bit format
// version, 16 bits reserved, a 32-bit record count (at most
// kQntRcrdAdjstedMax), the 120-byte records, and a CRC-32 of everything
// before it; all little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tunelib/RavRecords.h"

namespace tavi::rav {

inline constexpr int kQntRcrdAdjstedMax = 32767;
inline constexpr uint16_t kVerFileRcrdAdjsted = 1;

uint32_t Crc32(const uint8_t* data, size_t size);

// A status of RavStatus: kRavStsOk with the records, else kRavStsFileFormat
// and out untouched.
int32_t ParseOksd(const uint8_t* data, size_t size, std::vector<SDatRcrdAdjsted>* out);
std::vector<uint8_t> FormatOksd(const std::vector<SDatRcrdAdjsted>& recs);

// Whole-file access by a UTF-8 path, the program's own way (FileIo.h): only
// a regular file of at most maxSize bytes is read (a larger one is
// kRavStsFileFormat, anything else that fails kRavStsFileAccess); the write
// goes to an exclusive temporary file beside the target that is flushed and
// renamed over it only once complete.
int32_t ReadFileBytes(const std::string& path, size_t maxSize, std::vector<uint8_t>* out);
int32_t WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);

// A zero-terminated UTF-16 path as UTF-8; false for a null, empty, overlong
// (over 4,096 characters) or ill-formed one.
bool PathFromUtf16(const char16_t* path, std::string* out);

}  // namespace tavi::rav
