#include "link/Crc.h"

#include <array>

namespace tavi {

namespace {

// The two lookup tables of the Modbus reference: one for each byte of the
// CRC register, built once at compile time.
struct CrcTables {
  std::array<uint8_t, 256> toFirst{};   // into the byte sent first
  std::array<uint8_t, 256> toSecond{};  // into the byte sent second
};

constexpr CrcTables MakeTables() {
  CrcTables t{};
  for (int i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    for (int b = 0; b < 8; ++b) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    t.toFirst[i] = static_cast<uint8_t>(c & 0xFF);
    t.toSecond[i] = static_cast<uint8_t>(c >> 8);
  }
  return t;
}

constexpr CrcTables kTables = MakeTables();

}  // namespace

uint16_t ModbusCrc16(const uint8_t* data, size_t n) {
  // first = the byte sent first (low byte of the arithmetic CRC).
  uint8_t first = 0xFF, second = 0xFF;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t idx = first ^ data[i];
    first = static_cast<uint8_t>(second ^ kTables.toFirst[idx]);
    second = kTables.toSecond[idx];
  }
  return static_cast<uint16_t>((first << 8) | second);
}

void AppendModbusCrc(uint8_t* frame, size_t n) {
  const uint16_t crc = ModbusCrc16(frame, n);
  frame[n] = static_cast<uint8_t>(crc >> 8);
  frame[n + 1] = static_cast<uint8_t>(crc & 0xFF);
}

bool ModbusCrcOk(const uint8_t* frame, size_t n) {
  if (n < 2) return false;
  const uint16_t crc = ModbusCrc16(frame, n - 2);
  return frame[n - 2] == static_cast<uint8_t>(crc >> 8) && frame[n - 1] == static_cast<uint8_t>(crc & 0xFF);
}

uint8_t ByteSum8(const uint8_t* data, size_t n) {
  uint8_t s = 0;
  for (size_t i = 0; i < n; ++i) s = static_cast<uint8_t>(s + data[i]);
  return s;
}

int AsciiChecksumOk(const uint8_t* frame, size_t n) {
  // Only a whole frame: a shorter or longer one would have its check
  // digits, or its 't', looked for in the wrong place.
  if (n != 16) return -1;
  if (frame[3] == 't') return 0;
  const uint8_t sum = static_cast<uint8_t>(-ByteSum8(frame + 1, 12));
  static const char kHex[] = "0123456789ABCDEF";
  return (frame[13] == kHex[sum >> 4] && frame[14] == kHex[sum & 0x0F]) ? 0 : -1;
}

}  // namespace tavi
