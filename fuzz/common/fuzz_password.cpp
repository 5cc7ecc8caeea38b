// The stored-password decode: any stored value under any key. What decodes
// is four digits, and those digits stored again decode to themselves.
//
// Input: byte 0 picks the key (the two built-in ones, or the next byte's
// count of key characters from the input); the rest is the stored value.
#include <cstdlib>

#include "common/Cipher.h"
#include "platform/CodePage.h"

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  if (size < 2) return 0;
  QByteArray key;
  size_t at = 1;
  switch (data[0] % 3) {
    case 0: key = kPassKeySysDefault; break;
    case 1: key = kPassKeyPosDefault; break;
    default: {
      const size_t n = data[1] % 57;
      at = 2 + n < size ? 2 + n : size;
      key = QByteArray(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(at - 2));
      key.replace('\0', '0');
      break;
    }
  }
  const QString value = DecodeText(QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(size - at)));
  QString password;
  int msg = 0;
  if (DecodeStoredPassword(value, key, &password, &msg) != 0) return 0;
  if (password.size() != 4) std::abort();
  for (QChar c : password)
    if (c < u'0' || c > u'9') std::abort();
  int encMsg = 0;
  const QString stored = EncodeStoredPassword(password, key, &encMsg);
  if (encMsg != 0) return 0;
  QString back;
  if (DecodeStoredPassword(stored, key, &back) != 0 || back != password) std::abort();
  return 0;
}
