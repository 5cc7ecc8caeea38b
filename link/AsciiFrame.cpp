/*
 * Builds fixed-length ASCII request frames, queues them on the port, and tells from a finished
 * frame its axis and whether it counts as a stop or a motion request. A normal frame is a start
 * byte, axis digit, command letter, ten data characters, two checksum digits and an end byte.
 * Building starts from a frame full of "0", overwrites the fields the command needs and adds the
 * checksum last. The classifiers test fixed byte positions, so they depend on the layout the
 * builder writes.
 */
#include "link/AsciiFrame.h"

#include <cstdio>
#include <cstring>

#include "link/CommUnit.h"
#include "link/Crc.h"
#include "platform/Clock.h"

namespace tavi {

// Letters run past F up to V, so the result can reach 31 and a caller that wants a hexadecimal
// digit must bound it. Lower-case letters give -1.
int AsciiHexDigitVal(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'V') return ch - 'A' + 10;
  return -1;
}

int AsciiHexDigit(int value) {
  if (value < 0 || value > 15) return -1;
  return "0123456789ABCDEF"[value];
}

// The negated byte sum, so the summed bytes plus the check come to 0 modulo 256: a sum of 0x74
// gives 0x8C.
uint8_t AsciiCheckSum(const uint8_t* bytes, size_t n) { return static_cast<uint8_t>(-ByteSum8(bytes, n)); }

namespace {

// The data fields of a frame, written into bytes 1..12 of a frame whose
// data bytes start out as "0".
class FieldWriter {
 public:
  explicit FieldWriter(char* f) : f_(f) {}
  // value as `width` upper-case hexadecimal digits at byte `at`; false
  // when it does not fit. width 8 takes any 32-bit value (two's complement).
  bool Hex(int at, int width, int64_t value) {
    // Two digits take 0 to 255, as 1 << 8 is 256; a refused value leaves the frame untouched.
    // Width 8 skips the test, so -1 becomes FFFFFFFF.
    if (width < 8 && (value < 0 || value >= (int64_t{1} << (4 * width)))) return false;
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = width - 1; i >= 0; --i) {
      f_[at + i] = static_cast<char>(AsciiHexDigit(static_cast<int>(v & 0xF)));
      v >>= 4;
    }
    return true;
  }
  void Text(int at, const char* s, size_t n) { std::memcpy(f_ + at, s, n); }

 private:
  char* f_;
};

bool In(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Upper-case commands and their digits.
bool UpperDigitOk(char c, char digit) {
  switch (c) {
    case 'Q': return digit >= '1' && digit <= '4';
    case 'R': case 'T': case 'W': return digit == '4';
    case 'V': return digit == '5' || digit == '6';
    default: return false;
  }
}

// Fields of the upper-case commands from byte 4; false: an argument is out
// of its limits.
bool UpperFields(FieldWriter& w, char c, char digit, int32_t a1, int32_t a2) {
  if (c == 'R' || c == 'T' || c == 'W') return w.Hex(4, 8, a1);
  // Q and V: area (0 parameters, 1 positions), then the position number
  // for the positions area of the commands that carry one.
  if (!In(a1, 0, 1) || !w.Hex(4, 2, a1)) return false;
  // Q2 and Q4 carry no position number, so a2 is ignored for them and bytes 6 and 7 stay "0".
  const bool numbered = !(c == 'Q' && (digit == '2' || digit == '4'));
  if (numbered && a1 == 1) return In(a2, 0, 767) && w.Hex(6, 2, a2);
  return true;
}

// Fields of the one-letter commands from byte 3; 1: not a command,
// 0: written, -3: an argument out of its limits.
int LowerFields(FieldWriter& w, char c, int32_t a1, int32_t a2, int32_t a3, const char* d) {
  switch (c) {
    case 'a': case 'b': case 'j': case 'm':
      w.Hex(3, 8, a1);
      return 0;
    case 'd': case 'n': case 't':
      return 0;
    case 'g':
      return In(a1, 0, 1) && In(a2, 0, 15) && w.Hex(3, 1, a1) && w.Hex(4, 2, a2) ? 0 : -3;
    case 'h': {
      if (!d) return -3;
      const size_t n = std::strlen(d);
      // The text has bytes 3 to 12, hence ten characters; a shorter one leaves "0" behind it. The
      // loop below keeps control characters out of the frame.
      if (n > 10) return -3;
      for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(d[i]) < 0x20 || static_cast<unsigned char>(d[i]) > 0x7E) return -3;
      w.Text(3, d, n);
      return 0;
    }
    case 'i':
      return In(a1, 0, 0x3FFFFFFF) && w.Hex(3, 8, a1) ? 0 : -3;
    case 'l':
      return w.Hex(3, 2, a1) && w.Hex(5, 2, a2) ? 0 : -3;
    case 'o':
      return w.Hex(3, 2, a1) ? 0 : -3;
    case 'p':
      if (!In(a2, 1, 255)) return -3;
      w.Text(3, "trw", 3);
      w.Hex(6, 2, a2);
      return 0;
    case 'q':
      return In(a1, 0, 1) && w.Hex(3, 1, a1) ? 0 : -3;
    case 'r':
      return In(a1, 2, 4) && w.Hex(3, 2, a1) ? 0 : -3;
    case 's':
      return w.Hex(5, 2, a1) ? 0 : -3;
    // a2 lands in bytes 4 to 7, where IsAsciiStopFrame takes four zeros as a stop, so v with a2 =
    // 0 is queued as one.
    case 'v':
      return In(a1, 0, 3) && w.Hex(3, 1, a1) && w.Hex(4, 4, a2) && w.Hex(8, 4, a3) ? 0 : -3;
    case 'z':
      if (!In(a2, 0, 1)) return -3;
      w.Hex(3, 8, a1);
      w.Hex(11, 1, a2);
      return 0;
    default:
      return 1;
  }
}

}  // namespace

// Works in a local frame and copies it last, so a refusal leaves out unchanged; out must hold
// kAsciiFrameBuf bytes. Returns -1 for a null out or unknown command, -2 for a missing command or
// a wrong length or digit, -3 for an axis or argument out of limits.
int AsciiBuildFrame(char* out, int axis, const char* cmd, int32_t a1, int32_t a2, int32_t a3, const char* d) {
  if (!out) return -1;
  if (!cmd || !cmd[0]) return -2;
  const size_t len = std::strlen(cmd);
  char f[kAsciiFrameBuf];
  std::memset(f, '0', sizeof f);
  f[0] = static_cast<char>(kStx);
  f[15] = static_cast<char>(kEtx);
  f[16] = 0;
  FieldWriter w(f);
  const char c = cmd[0];

  if (std::strcmp(cmd, "enq") == 0) {
    std::memset(f + 1, kAsciiEnq, 14);
    std::memcpy(out, f, sizeof f);
    return 0;
  }
  if (c >= 'A' && c <= 'Z') {
    if (c != 'Q' && c != 'R' && c != 'T' && c != 'V' && c != 'W') return -1;
    if (len != 2 || !UpperDigitOk(c, cmd[1])) return -2;
    if (axis < 0 || axis > 15) return -3;
    f[3] = cmd[1];
    if (!UpperFields(w, c, cmd[1], a1, a2)) return -3;
  } else if (std::strcmp(cmd, "xxs") == 0) {
    if (!In(a1, 0, 15)) return -3;
    w.Text(1, "xxs", 3);
    w.Hex(4, 1, a1);
  } else {
    if (len != 1) return -2;
    const int r = LowerFields(w, c, a1, a2, a3, d);
    if (r == 1) return -1;
    if (axis < 0 || axis > 15) return -3;
    if (r != 0) return r;
  }
  if (c != 'x') {  // the axis-number frame carries "xxs" instead
    f[1] = static_cast<char>(AsciiHexDigit(axis));
    f[2] = c;
  }
  // The sum covers bytes 1 to 12, so the axis and command must be in place before it is taken.
  const uint8_t sum = AsciiCheckSum(reinterpret_cast<const uint8_t*>(f + 1), 12);
  w.Hex(13, 2, sum);
  std::memcpy(out, f, sizeof f);
  return 0;
}

int AsciiQueueCommand(int axis, const char* cmd, int32_t a1, int32_t a2, int32_t a3, const char* d, int queue) {
  char f[kAsciiFrameBuf];
  const int r = AsciiBuildFrame(f, axis, cmd, a1, a2, a3, d);
  if (r != 0) return r;
  // The retries of other requests wait for a stop.
  if (IsAsciiStopFrame(reinterpret_cast<const uint8_t*>(f), kAsciiFrameLen))
    return CommUnit().PushStop(f, kAsciiFrameLen, queue == 1);
  return queue == 1 ? CommUnit().PushPriority(f, kAsciiFrameLen) : CommUnit().PushBulk(f, kAsciiFrameLen);
}

int AsciiEnqBurst(CCommUnit& port) {
  char f[kAsciiFrameBuf];
  AsciiBuildFrame(f, 0, "enq");
  const uint32_t start = TimeGetMs();
  for (int i = 0; i < 3; ++i) {
    const int r = port.WriteText(f);
    if (r != 0) return r;
  }
  // A burst that took over 100 ms fails at once, without the wait that follows a timely one.
  if (DiffTimeMs(TimeGetMs(), start) > 100) return -1;
  WaitMsBusy(150);
  return 0;
}

int AsciiEnqBurst() { return AsciiEnqBurst(CommUnit()); }

bool IsAsciiStopFrame(const uint8_t* frame, size_t n) {
  if (!frame || n != kAsciiFrameLen || frame[0] != kStx) return false;
  if (frame[2] == 'd') return true;
  return frame[2] == 'v' && frame[4] == '0' && frame[5] == '0' && frame[6] == '0' && frame[7] == '0';
}

bool IsAsciiMotionFrame(const uint8_t* frame, size_t n) {
  // Stops are ruled out first, so a v frame counts as motion only when bytes 4 to 7 are not all
  // "0".
  if (!frame || n != kAsciiFrameLen || frame[0] != kStx || IsAsciiStopFrame(frame, n)) return false;
  switch (frame[2]) {
    case 'a':
    case 'b':
    case 'm':
    case 'o':
    case 'h':
    case 't':
    case 'v':
      return true;
    case 'Q':
      return frame[3] == '2' || frame[3] == '3' || frame[3] == '4';
    default:
      return false;
  }
}

int AsciiRequestAxis(const uint8_t* frame, size_t n) {
  if (!frame || n < 5) return -1;
  const bool axisNo = frame[1] == 'x' && frame[2] == 'x' && frame[3] == 's';
  const int v = AsciiHexDigitVal(axisNo ? frame[4] : frame[1]);
  // AsciiHexDigitVal accepts letters up to V, so G to V are turned away here.
  return v >= 0 && v <= 15 ? v : -1;
}

}  // namespace tavi
