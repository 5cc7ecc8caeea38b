#pragma once
// The tries the communication thread gave up lately, for both protocols:
// which axis, the frame (its first bytes), when it was written and when the
// receive last looked at the line before giving it up, on the monotonic
// clock of TimeGetUs (CLOCK_MONOTONIC, which every process of the machine
// shares), the window the receive was given, what the line itself held at
// that look (the bytes waiting to be read, those of them the receive left
// unread, and the bytes of a reply it held, with the first of them), and
// what the try's receives read from the line in its window, piece by
// piece, with what became of each (read, passed over as another try's
// frame, dropped). A test that finds a controller missing sets these
// against what a simulator took in, wrote and dropped: where the
// simulator's record shows a reply written whole before the look, this
// record tells how the program lost it (waiting and not taken, read and
// then passed over or refused, or nothing of it seen at all).
//
// The record is a ring of the last kTryLogSize tries. The communication
// thread adds to it under a lock that a reader holds only to copy the ring;
// nothing else takes it. The frames the port wrote are kept the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/CommUnit.h"

namespace tavi {

constexpr size_t kTryLogSize = 256;
constexpr size_t kTryLogFrameMax = 64;  // the bytes of a frame kept

struct SGivenUpTry {
  bool Ascii = false;       // a try of the old protocol, else of Modbus RTU
  int Axis = -1;
  int Try = 0;              // 0: the first try of its request
  int Code = 0;             // why: the receive's result (769 nothing came in time)
  uint64_t WrittenUs = 0;   // the frame began to be written (TimeGetUs)
  uint64_t GaveUpUs = 0;    // the receive's last look at the line
  int TimeoutMs = 0;        // the receive's time-out: the window the try was given
  // At that look (CCommUnit::SLook): the bytes waiting to be read, those of
  // them left unread when the try was given up, and the bytes of a reply
  // the receive held then (the frame begun, or the one it ended on), with
  // the first of them.
  size_t Waiting = 0;
  size_t Unread = 0;
  size_t Held = 0;
  uint8_t HeldHead[kLookHeadMax] = {};
  // What its receives read from its write on (CCommUnit::TryPieces).
  CCommUnit::SPieces Pieces;
  int Rate = 0;             // the line's rate, bits per second
  uint16_t FrameLimit = 0;  // register 3 of the axis' register image (the write frame limit), 0 unknown
  size_t Len = 0;           // the frame's whole length
  uint8_t Frame[kTryLogFrameMax] = {};  // its first bytes (Modbus: with its CRC)

  // The bytes its receives read from the line in its window (passed over or
  // not; dropped bytes were not read).
  size_t BytesRead() const;
};

// Communication thread: the try of `frame` (n bytes, as written; ascii:
// of the old protocol) to axis has been given up with code; its times are
// the port's last write and the last look of its last receive (with what
// the line held then), its window the port's receive time-out, which holds
// the try's whole window again when the try is given up.
void NoteTryGivenUp(const CCommUnit& port, bool ascii, int axis, int tryNo, int code, const uint8_t* frame, size_t n);

// The tries given up at sinceUs or later, oldest first.
std::vector<SGivenUpTry> TriesGivenUpSince(uint64_t sinceUs);

// The frames the port wrote lately (a ring of the last kWrittenLogSize):
// when each began to be written (TimeGetUs) and its first bytes. A test
// that finds a stretch without requests in what a simulator read tells
// from it whether the program wrote none or the simulator read them late.
constexpr size_t kWrittenLogSize = 4096;
constexpr size_t kWrittenFrameMax = 16;  // the bytes of a frame kept
struct SWrittenFrame {
  uint64_t WrittenUs = 0;
  size_t Len = 0;  // the frame's whole length
  uint8_t Frame[kWrittenFrameMax] = {};
};
// The port has begun to write the frame (n bytes) at writtenUs.
void NoteFrameWritten(const uint8_t* frame, size_t n, uint64_t writtenUs);
// The frames written at sinceUs or later, oldest first.
std::vector<SWrittenFrame> FramesWrittenSince(uint64_t sinceUs);

}  // namespace tavi
