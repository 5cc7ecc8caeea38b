#pragma once
// Replies of the ASCII frame protocol: the dispatcher and its handlers,
// which turn a reply into the per-axis values and flags that windows poll.
//
// Reply: STX, a byte the controller fills as it likes, the axis digit, the
// reply code (the upper-case letter of a two-character command, else the
// lower-case letter), data in bytes 4-12, two check digits, ETX. Status
// replies carry the status byte (bytes 4-5: bit 0 the "Vss" lamp, bit 1
// servo on, bit 2 running, bit 3 home complete, bit 7 an error reply), the
// alarm code (6-7), the PIO input, output and extension bits (8-9, 10-11,
// 12). Memory replies carry an error mark in byte 4 ("8"-"F") and the
// value or address in bytes 5-12.
#include <cstddef>
#include <cstdint>

namespace tavi {

// Alarm codes that a status reply reports while no alarm is present.
bool IsAsciiNoAlarmCode(int32_t code);

// Hands one reply to the handler of its code (reply byte 3; an upper-case
// code takes the request's byte 3 as its digit). Both frames are 16 bytes.
// Returns 0 when handled, also for a code without handler (ignored), and
// for a controller's error reply (its flags tell the caller); 776 when the
// reply cannot belong to the request: not a 16-byte frame, an axis digit
// other than the axis the request asked (or outside 0..15), or a field the
// handler needs that is not hexadecimal. Nothing is stored then.
int DispatchAsciiReply(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen);

}  // namespace tavi
