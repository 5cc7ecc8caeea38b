#include <gtest/gtest.h>

#include <cstring>

#include "common/Cipher.h"

namespace tavi {
namespace {

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

// Enciphers 8 bytes under a binary key through the block order of the
// stored passwords (each word read least significant byte first).
QByteArray Encipher(const QByteArray& key, QByteArray block) {
  CBlowFish bf;
  EXPECT_EQ(bf.SetKey(key.constData()), 0);
  EXPECT_EQ(bf.Crypt(reinterpret_cast<uint8_t*>(block.data()), 8, kCryptEncipher), 0);
  return block;
}

TEST(Cipher, PublishedVectorInBothByteOrders) {
  const QByteArray key = Hex("FEDCBA9876543210");
  // Words 0x01234567 0x89ABCDEF in the machine's order: the published
  // cipher text 0x0ACEAB0F 0xC6A0A28D, stored the same way.
  EXPECT_EQ(Encipher(key, Hex("67452301EFCDAB89")).toHex().toUpper(), "0FABCE0A8DA2A0C6");
  // The same bytes in written order give another block.
  EXPECT_EQ(Encipher(key, Hex("0123456789ABCDEF")).toHex().toUpper(), "0D474ADE6A100014");

  uint32_t l = 0x01234567, r = 0x89ABCDEF;
  CBlowFish bf;
  bf.SetKey(key.constData());
  bf.EncBlock(&l, &r);
  EXPECT_EQ(l, 0x0ACEAB0Fu);
  EXPECT_EQ(r, 0xC6A0A28Du);
  bf.DecBlock(&l, &r);
  EXPECT_EQ(l, 0x01234567u);
  EXPECT_EQ(r, 0x89ABCDEFu);
}

TEST(Cipher, CryptRefusesPartialBlocksAndIgnoresUnknownTypes) {
  CBlowFish bf;
  EXPECT_EQ(bf.SetKey(nullptr), -1);
  EXPECT_EQ(bf.SetKey("38027746"), 0);
  uint8_t data[16] = "0123456789abcde";
  uint8_t copy[16];
  std::memcpy(copy, data, 16);
  EXPECT_EQ(bf.Crypt(data, 12, kCryptEncipher), -1);
  EXPECT_EQ(std::memcmp(data, copy, 16), 0);
  EXPECT_EQ(bf.Crypt(data, 16, 7), 0);
  EXPECT_EQ(std::memcmp(data, copy, 16), 0);
  EXPECT_EQ(bf.Crypt(data, 16, kCryptEncipher), 0);
  EXPECT_NE(std::memcmp(data, copy, 16), 0);
  EXPECT_EQ(bf.Crypt(data, 16, kCryptDecipher), 0);
  EXPECT_EQ(std::memcmp(data, copy, 16), 0);
}

TEST(Cipher, WrappersReportTheirMessageOnANullKey) {
  uint8_t block[8] = {'0', '5', '8', '2', 'T', 'a', 'v', 'i'};
  EXPECT_EQ(EncryptPassword(block, nullptr), 1897);
  EXPECT_EQ(DecryptPassword(block, nullptr), 1896);
  EXPECT_EQ(EncryptPassword(block, "38027746"), 0);
  EXPECT_EQ(DecryptPassword(block, "38027746"), 0);
  EXPECT_EQ(std::memcmp(block, "0582Tavi", 8), 0);
}

TEST(Cipher, IsFourDigits) {
  EXPECT_EQ(IsFourDigits(reinterpret_cast<const uint8_t*>("0582Tavi")), 0);
  EXPECT_EQ(IsFourDigits(reinterpret_cast<const uint8_t*>("058aTavi")), -1);
  EXPECT_EQ(IsFourDigits(reinterpret_cast<const uint8_t*>("/582")), -1);
}

TEST(StoredPassword, DefaultFormsUnderBothKeys) {
  // The two keys give different stored values for the same password.
  EXPECT_EQ(EncodeStoredPassword("0582", kPassKeySysDefault), "FC8C486D1AAFCD1C");
  EXPECT_EQ(EncodeStoredPassword("0582", kPassKeyPosDefault), "4839D88FE3D3CA28");
  EXPECT_EQ(EncodeStoredPassword("1234", kPassKeySysDefault), "D031893EC5D794A0");
}

TEST(StoredPassword, ReadingBack) {
  struct Case {
    const char* value;
    int result;
    const char* password;
  } const cases[] = {
      {"FC8C486D1AAFCD1C", 0, "0582"},
      {"fc8c486d1aafcd1c", 0, "0582"},   // lower case reads alike
      {"D031893EC5D794A0", 0, "1234"},
      {"1E748339EBD8A17F", 0, "0582"},   // ends in other letters than "Tavi": accepted
      {"CD5BF91630FE46A8", -1, ""},      // deciphers to letters
      {"4839D88FE3D3CA28", -1, ""},      // the other key's value
      {"FC8C486D1AAFCDXX", -1, ""},      // hand-edited
      {"0582", -1, ""},                  // plain digits are not a stored value
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    QString pass = QStringLiteral("none");
    int msg = -1;
    EXPECT_EQ(DecodeStoredPassword(QString::fromLatin1(c.value), kPassKeySysDefault, &pass, &msg), c.result)
        << c.value;
    EXPECT_EQ(msg, 0);
    if (c.result == 0) {
      EXPECT_EQ(pass, QString::fromLatin1(c.password)) << c.value;
    }
  }
}

TEST(StoredPassword, EightCharacterValueIsTheBlockItself) {
  // Only values whose bytes are printable can be written this way; these
  // are the first two passwords whose blocks under the system key are.
  struct Case {
    const char* password;
    const char* stored;
  } const cases[] = {{"8480", "9B@Q|Z(M"}, {"8536", "0>Z[2]^&"}};
  for (const Case& c : cases) {
    uint8_t b[8];
    std::memcpy(b, c.password, 4);
    std::memcpy(b + 4, "Tavi", 4);
    EncryptPassword(b, kPassKeySysDefault);
    ASSERT_EQ(std::memcmp(b, c.stored, 8), 0) << c.password;
    QString pass;
    ASSERT_EQ(DecodeStoredPassword(QString::fromLatin1(c.stored, 8), kPassKeySysDefault, &pass), 0) << c.stored;
    EXPECT_EQ(pass, QString::fromLatin1(c.password));
  }
}

}  // namespace
}  // namespace tavi
