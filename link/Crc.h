#pragma once
// Check sums of the two link protocols.
#include <cstddef>
#include <cstdint>

namespace tavi {

// Modbus RTU CRC-16 (reflected polynomial 0xA001, start 0xFFFF). The byte
// that goes first on the wire is returned in the high half, so a sender
// appends the high half, then the low half: the low-order byte of the
// arithmetic CRC travels first, as Modbus requires.
uint16_t ModbusCrc16(const uint8_t* data, size_t n);

// Appends the CRC of the first n bytes behind them (two bytes).
void AppendModbusCrc(uint8_t* frame, size_t n);

// True when the last two of n bytes are the CRC of the bytes before them.
bool ModbusCrcOk(const uint8_t* frame, size_t n);

// 8-bit sum of n bytes.
uint8_t ByteSum8(const uint8_t* data, size_t n);

// Check of a received ASCII frame of length n (STX .. ETX): 0 when right,
// -1 otherwise. Only a 16-byte frame can pass. One whose byte 3 is 't'
// carries no check sum and passes; otherwise the negated 8-bit sum of
// bytes 1 .. 12 must stand in bytes 13 and 14 as two upper-case
// hexadecimal digits.
int AsciiChecksumOk(const uint8_t* frame, size_t n);

}  // namespace tavi
