#pragma once
// Fuzz input as the file readers see a file: the bytes up to the first NUL
// in the file code page, followed by the end marker. Empty when a real read
// would have refused the file as empty.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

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

}  // namespace tavi::fuzz
