/*
 * Blowfish on 8-byte blocks, and the stored form of a short password built on it. Encoding puts up
 * to four password bytes and a fixed tail into one block, encrypts it and writes it as 16
 * hexadecimal digits; decoding reverses this and accepts only four decimal digits. SetKey has to
 * come before Crypt, because it mixes the key into the tables the rounds read. Each password call
 * sets up its own cipher object, so no key state passes from one call to the next.
 */
#include "common/Cipher.h"

#include <cstring>

#include "platform/CodePage.h"

namespace tavi {

namespace {

#include "common/CipherTables.inc"

uint32_t LoadLe(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLe(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

constexpr char kBlockTail[] = "Tavi";

int HexNibble(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

CBlowFish::CBlowFish() { InitBoxes(); }

void CBlowFish::InitBoxes() {
  std::memcpy(P, kInitP, sizeof(P));
  std::memcpy(S, kInitS, sizeof(S));
}

// The sums are meant to wrap at 32 bits, and the order of add, xor, add is part of the cipher.
uint32_t CBlowFish::F(uint32_t x) const {
  return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
}

void CBlowFish::EncBlock(uint32_t* left, uint32_t* right) const {
  uint32_t l = *left, r = *right;
  for (int i = 0; i < 16; ++i) {
    l ^= P[i];
    r ^= F(l);
    std::swap(l, r);
  }
  // Undoes the swap of the last round, before the two remaining subkeys go in.
  std::swap(l, r);
  r ^= P[16];
  l ^= P[17];
  *left = l;
  *right = r;
}

void CBlowFish::DecBlock(uint32_t* left, uint32_t* right) const {
  uint32_t l = *left, r = *right;
  // The same rounds with the subkeys taken backwards, 17 down to 2 and then 1 and 0, which undoes
  // EncBlock.
  for (int i = 17; i > 1; --i) {
    l ^= P[i];
    r ^= F(l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= P[1];
  l ^= P[0];
  *left = l;
  *right = r;
}

// The length must not be 0: the key is repeated by a modulo. A key "abc" gives the words "abca",
// "bcab", "cabc" and so on.
void CBlowFish::ExpandKey(const uint8_t* key, size_t length) {
  size_t k = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t w = 0;
    for (int j = 0; j < 4; ++j) {
      w = (w << 8) | key[k];
      k = (k + 1) % length;
    }
    P[i] ^= w;
  }
  // One running block passes through all the tables, each step encrypting with the entries already
  // replaced, so the order P, then S[0] to S[3] must stay.
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    EncBlock(&l, &r);
    P[i] = l;
    P[i + 1] = r;
  }
  for (auto& box : S) {
    for (int i = 0; i < 256; i += 2) {
      EncBlock(&l, &r);
      box[i] = l;
      box[i + 1] = r;
    }
  }
}

int CBlowFish::SetKey(const char* key) {
  if (key == nullptr) return -1;
  // Starts from the initial tables again, so a second key does not build on the first.
  InitBoxes();
  const size_t n = std::strlen(key);
  if (n > 0) ExpandKey(reinterpret_cast<const uint8_t*>(key), n);
  return 0;
}

int CBlowFish::Crypt(uint8_t* data, int count, int type) {
  if (count < 0 || count % 8 != 0) return -1;
  // Any other type leaves the data as it is and still returns 0.
  if (type != kCryptEncipher && type != kCryptDecipher) return 0;
  // A block's two words are read in the machine's (little-endian) order;
  // stored passwords depend on that order.
  for (int i = 0; i < count; i += 8) {
    uint32_t l = LoadLe(data + i), r = LoadLe(data + i + 4);
    if (type == kCryptEncipher)
      EncBlock(&l, &r);
    else
      DecBlock(&l, &r);
    StoreLe(data + i, l);
    StoreLe(data + i + 4, r);
  }
  return 0;
}

int EncryptPassword(uint8_t* block, const char* key) {
  CBlowFish bf;
  if (bf.SetKey(key) != 0 || bf.Crypt(block, 8, kCryptEncipher) != 0) return 1897;
  return 0;
}

int DecryptPassword(uint8_t* block, const char* key) {
  CBlowFish bf;
  if (bf.SetKey(key) != 0 || bf.Crypt(block, 8, kCryptDecipher) != 0) return 1896;
  return 0;
}

int IsFourDigits(const uint8_t* buf) {
  for (int i = 0; i < 4; ++i)
    if (buf[i] < '0' || buf[i] > '9') return -1;
  return 0;
}

QString EncodeStoredPassword(const QString& password, const QByteArray& key, int* msg) {
  // A password shorter than four bytes leaves zeros before the tail.
  uint8_t block[8] = {};
  const QByteArray digits = EncodeText(password).left(4);
  std::memcpy(block, digits.constData(), size_t(digits.size()));
  std::memcpy(block + 4, kBlockTail, 4);
  const int m = EncryptPassword(block, key.constData());
  if (msg) *msg = m;
  QString out;
  // Two digits a byte with a leading zero, so 10 becomes "0A" and the text is 16 long, the length
  // by which decoding knows this form.
  for (uint8_t b : block) out += QStringLiteral("%1").arg(uint(b), 2, 16, QChar(u'0')).toUpper();
  return out;
}

int DecodeStoredPassword(const QString& value, const QByteArray& key, QString* password, int* msg) {
  uint8_t block[10] = {};
  if (value.size() == 16) {
    // Pairs up to the first one that is not hexadecimal; the bytes after it
    // stay zero.
    for (int i = 0; i < 8; ++i) {
      const int hi = HexNibble(value[2 * i].unicode());
      const int lo = HexNibble(value[2 * i + 1].unicode());
      if (hi < 0 || lo < 0) break;
      block[i] = uint8_t(hi * 16 + lo);
    }
  } else {
    // Any other length is taken as the encrypted bytes themselves, at most 8, with zeros after a
    // shorter value.
    const QByteArray bytes = EncodeText(value).left(8);
    std::memcpy(block, bytes.constData(), size_t(bytes.size()));
  }
  const int m = DecryptPassword(block, key.constData());
  // Set before the digit test, so the caller gets the code even when -1 is returned; the password
  // is then left untouched.
  if (msg) *msg = m;
  if (IsFourDigits(block) != 0) return -1;
  *password = QString::fromLatin1(reinterpret_cast<const char*>(block), 4);
  return 0;
}

}  // namespace tavi
