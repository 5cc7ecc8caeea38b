#pragma once
// The block cipher behind the stored form of the two user passwords, and
// the stored form itself. The stored form only keeps the digits from being
// read at a glance in the settings file: the keys are known to every
// installation, so it protects nothing from someone who has the file. It is
// kept because other installations read and write the same form.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tavi {

// The published 64-bit block cipher (16 rounds, pi-digit boxes).
class CBlowFish {
 public:
  CBlowFish();

  // Refills the initial boxes and, unless the key is empty, runs the key
  // schedule over the NUL-terminated key. -1 for a null key.
  int SetKey(const char* key);

  // Works on count bytes in place, block by block: type 1 enciphers, type 2
  // deciphers, any other type leaves the data as it is. -1 when count is
  // not a multiple of 8 (nothing is changed then).
  int Crypt(uint8_t* data, int count, int type);

  // One standard block: left and right word.
  void EncBlock(uint32_t* left, uint32_t* right) const;
  void DecBlock(uint32_t* left, uint32_t* right) const;

 private:
  void InitBoxes();
  void ExpandKey(const uint8_t* key, size_t length);
  uint32_t F(uint32_t x) const;

  uint32_t P[18];
  uint32_t S[4][256];
};

constexpr int kCryptEncipher = 1;
constexpr int kCryptDecipher = 2;

// Built-in keys of the two stored passwords (the settings may name others).
inline constexpr char kPassKeySysDefault[] = "38027746";
inline constexpr char kPassKeyPosDefault[] = "27093860";

// Encipher / decipher one 8-byte block in place under the key. Returns 0,
// or the message number to show with the stop icon when the cipher refused
// (1897 for enciphering, 1896 for deciphering; the block is then left as
// far as it was processed).
int EncryptPassword(uint8_t* block, const char* key);
int DecryptPassword(uint8_t* block, const char* key);

// 0 when the first four bytes are ASCII digits, -1 otherwise.
int IsFourDigits(const uint8_t* buf);

// The stored form of a four-digit password: the digits, "Tavi", enciphered
// under the key, as 16 upper-case hexadecimal digits. *msg (when given)
// receives 0 or the message number of a cipher failure.
QString EncodeStoredPassword(const QString& password, const QByteArray& key, int* msg = nullptr);

// Reads a stored value back (16 hexadecimal digits, either case; an 8-
// character value is taken as the block itself; any other length as its
// bytes cut or NUL-padded to 8). Returns 0 and the four digits in
// *password, or -1 when the block does not decipher to four digits.
// *msg as above.
int DecodeStoredPassword(const QString& value, const QByteArray& key, QString* password,
                         int* msg = nullptr);

}  // namespace tavi
