#pragma once
// The 16-byte ASCII frame protocol of the old controllers: building and
// queueing request frames, and the ENQ burst of the connection scan.
//
// Request: STX, axis digit "0"-"F", command letter, the command's digit or
// first data character, data characters up to byte 12 (unused ones "0"),
// two upper-case hexadecimal digits of the negated 8-bit sum of bytes
// 1..12, ETX. The ENQ frame is STX, fourteen ENQ bytes and ETX, without
// a check sum. The axis-number frame carries "xxs" in bytes 1-3 and the new
// number in byte 4.
#include <cstddef>
#include <cstdint>

namespace tavi {

class CCommUnit;

constexpr size_t kAsciiFrameLen = 16;
constexpr size_t kAsciiFrameBuf = 17;  // a frame and the NUL behind it
constexpr uint8_t kAsciiEnq = 0x05;

// "0"-"9" -> 0..9, "A"-"V" -> 10..31; -1 for any other character.
int AsciiHexDigitVal(int ch);
// 0..15 -> "0"-"9", "A"-"F"; -1 otherwise.
int AsciiHexDigit(int value);
// Negated (two's complement) 8-bit sum of n bytes: the frame check value.
uint8_t AsciiCheckSum(const uint8_t* bytes, size_t n);

// Builds one request frame into out (kAsciiFrameBuf bytes: the 16-byte
// frame and a NUL). cmd is the command text ("R4", "n", "xxs", "enq", ...),
// a1..a3 its numbers and d the 10 characters of an "h" frame (else
// unused). Returns 0; -1 for an unknown command; -2 for a malformed command
// text (an upper-case command without one of its digits, a lower-case one
// longer than one letter other than "enq" and "xxs"); -3 for an argument
// outside its limits: an axis outside 0..15 (every frame but "enq" and
// "xxs"), a number that does not fit its field (a position number above 255
// in its two digits, for example), or an "h" text that is not at most ten
// printable characters. Nothing is written to out on a refusal.
int AsciiBuildFrame(char* out, int axis, const char* cmd, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0,
                    const char* d = nullptr);

// Builds the frame and puts it into a queue of the port object (queue 1
// priority, 0 bulk; a stop frame, IsAsciiStopFrame, is queued as a motion
// stop, CCommUnit::PushStop): the builder's refusal, or the queue's result
// (0, or -1 when the queue is full).
int AsciiQueueCommand(int axis, const char* cmd, int32_t a1, int32_t a2, int32_t a3, const char* d, int queue);

// The ENQ burst of the connection scan (UI thread, while the communication
// thread makes no transaction): the ENQ frame written three times straight
// through the port; a failed write ends it with its result; -1 when the
// three took longer than 100 ms; otherwise a busy wait of 150 ms and 0.
int AsciiEnqBurst(CCommUnit& port);
int AsciiEnqBurst();  // on the process' port object

// The axis a request frame addresses: its axis digit, or the new number of
// an "xxs" frame; -1 for a frame that names no axis 0..15 (the ENQ frame).
int AsciiRequestAxis(const uint8_t* frame, size_t n);

// A frame that stops a motion: "d", or "v" with speed 0. It goes out even
// to an axis that has just lost its connection (its controller may still
// hear it).
bool IsAsciiStopFrame(const uint8_t* frame, size_t n);

// A frame that starts or changes a motion: a move ("a", "b", "m", the
// position moves "Q2", "Q3", "Q4"), a home return ("o"), a held command and
// its start ("h", "t"), a speed change ("v" but with speed 0). None of them
// may reach the controller after a stop queued behind it.
bool IsAsciiMotionFrame(const uint8_t* frame, size_t n);

}  // namespace tavi
