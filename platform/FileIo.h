#pragma once
// The one way files from outside are read, and the one way whole files are
// replaced, for the program and for the libraries it loads (plain POSIX,
// no Qt: the tuning library links it too).
//
// Reading: only a regular file is read. A FIFO, a device or a folder is
// opened without waiting and never read; a file another program holds
// locked for writing is not read half-way; a file above the caller's cap is
// refused before a byte of it is read.
//
// Writing: the bytes go to a temporary file "<name>~tavi.XXXXXX" beside the
// target, created exclusively and locked while it is written, then flushed
// to disk and renamed over the target; nothing half-written ever takes the
// target's place, and two writers never share a temporary file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavi {

enum class FileReadRc {
  kOk,
  kOpen,        // missing, not permitted, or not a regular file
  kLocked,      // another program holds the file locked
  kTooLarge,    // above the caller's cap (a whole read only)
  kRead,        // a read error, or the file shrank while it was read
};

enum class FileReadMode {
  kWhole,   // the whole file; one above the cap is refused
  kPrefix,  // the first bytes, at most the cap, whatever the file's size
};

// Reads a regular file into *out (replaced on success only). With kPrefix
// *fileSize (when given) receives the size of the whole file.
FileReadRc ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* out,
                           FileReadMode mode = FileReadMode::kWhole, uint64_t* fileSize = nullptr);

enum class FileWriteRc {
  kOk,
  kCreate,  // the file cannot be created, or its name is taken by a FIFO, a device or a folder
  kWrite,   // writing, flushing or the rename failed; the target is untouched
};

enum class NewFileMode {
  kDefault,    // as open() creates files: 0666 less the umask
  kOwnerOnly,  // 0600 whatever the umask
};

// Replaces the file with the bytes. An existing file keeps its permissions;
// a symbolic link keeps pointing at the file it names (that file is the one
// replaced). Temporary files of the naming above that a killed run left in
// the folder (no writer holds them, untouched for a minute) are removed on
// the way.
FileWriteRc WriteFileReplacing(const std::string& path, const void* data, size_t size,
                               NewFileMode mode = NewFileMode::kDefault);

// Whether a file name (without folder) is one of WriteFileReplacing's
// temporary files.
bool IsReplacingTempFileName(const std::string& name);

}  // namespace tavi
