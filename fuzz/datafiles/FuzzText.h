#pragma once
// Fuzz input as the file readers see a file: the bytes up to the first NUL
// in the file code page, followed by the end marker. Empty when a real read
// would have refused the file as empty.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/TextUtil.h"
#include "platform/CodePage.h"

namespace tavi::fuzz {

inline QString TextOf(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  QString text = DecodeText(bytes);
  if (text.isEmpty()) return text;
  text.append(QChar(kTextEnd));
  return text;
}

// The 65,536 values and present flags a dump is read into, kept from one
// input to the next: only the registers an input named are cleared after
// it (a value is only ever written together with its present flag).
class DumpBuf {
 public:
  DumpBuf() : values_(kDumpRegs, 0), present_(kDumpRegs, 0) {}
  uint16_t* Values() { return values_.data(); }
  uint8_t* Present() { return present_.data(); }
  // Clears what the input named when it goes out of scope.
  class Reset {
   public:
    explicit Reset(DumpBuf& b) : b_(b) {}
    ~Reset() {
      uint8_t* p = b_.present_.data();
      uint8_t* const end = p + kDumpRegs;
      while ((p = static_cast<uint8_t*>(std::memchr(p, 1, static_cast<size_t>(end - p)))) != nullptr) {
        b_.values_[static_cast<size_t>(p - b_.present_.data())] = 0;
        *p++ = 0;
      }
    }

   private:
    DumpBuf& b_;
  };

 private:
  static constexpr size_t kDumpRegs = 65536;
  std::vector<uint16_t> values_;
  std::vector<uint8_t> present_;
};

}  // namespace tavi::fuzz
