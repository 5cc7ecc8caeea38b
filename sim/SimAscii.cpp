/*
 * Plays the controllers of a serial line that talk in ASCII frames of fixed length. Bytes enter
 * through a front end's Feed, which cuts out frames; the dual one first tells them from RTU
 * frames. CSimAsciiLine finds the addressed axis and applies a planned fault, and CSimAsciiAxis
 * carries out the command and builds the reply. An axis keeps working words, a saved copy, a
 * position table and one position buffer: Q1 loads the buffer, W4 edits it and V5 stores it. Its
 * mutex is recursive because its locking methods call one another.
 */
#include "sim/SimAscii.h"
#include "sim/SimCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/NumUtil.h"
#include "link/AsciiFrame.h"
#include "link/Crc.h"
#include "platform/Clock.h"
#include "sim/SimServer.h"

namespace tavi::sim {

namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;

// Model rows: positions per table.
constexpr int kRowPositions[5] = {16, 16, 64, 64, 16};

bool Hex(const uint8_t* p, int n, int32_t* v) { return HexAnsiToInt(reinterpret_cast<const char*>(p), n, v) == 0; }

// Fills from the right and adds no terminator. Digits that do not fit are lost: width 2 and 0x123
// give "23".
void PutHex(char* out, int width, uint32_t v) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>(AsciiHexDigit(static_cast<int>(v & 0xF)));
    v >>= 4;
  }
}

// The sum covers characters 1 to 12, without STX, so this must run again after a change to one of
// them.
void SetCheck(Bytes* f) {
  const uint8_t sum = AsciiCheckSum(f->data() + 1, 12);
  char c[2];
  PutHex(c, 2, sum);
  (*f)[13] = static_cast<uint8_t>(c[0]);
  (*f)[14] = static_cast<uint8_t>(c[1]);
}

// An ENQ frame has ENQ in the two check places as well, so it carries no checksum to compare.
bool IsEnqFrame(const uint8_t* f, size_t n) {
  if (n != kAsciiFrameLen || f[0] != kStx || f[15] != kEtx) return false;
  for (size_t i = 1; i < 15; ++i)
    if (f[i] != kAsciiEnq) return false;
  return true;
}

// 'x' is no hexadecimal digit, so this cannot be taken for a frame to one axis. The caller must
// have checked the length.
bool IsAxisNoFrame(const uint8_t* f) { return f[1] == 'x' && f[2] == 'x' && f[3] == 's'; }

}  // namespace

uint16_t AsciiModelTypeCode(int model) {
  static const uint16_t kCodes[5] = {0x7000, 0xA800, 0xA801, 0xAD00, 0xAD01};
  return model >= 0 && model < 5 ? kCodes[model] : 0;
}

// ---- Controller ------------------------------------------------------------------------------

CSimAsciiAxis::CSimAsciiAxis(const SAsciiAxisConfig& cfg) : cfg_(cfg) {
  // Settings out of range fall back to defaults, so the model can index the tables below without
  // another check.
  if (cfg_.Model < 0 || cfg_.Model > 4) cfg_.Model = 3;
  if (cfg_.Station < 1 || cfg_.Station > 16) cfg_.Station = 1;
  // The line counts axes from 0: station 1 is digit 0, station 16 is digit 15.
  digit_ = cfg_.Station - 1;
  para_.assign(kParaWords, 0);
  // Distinct values where a parameter means nothing to the simulation, so
  // a word filed in the wrong place shows.
  for (int i = 0; i < kParaWords; ++i) para_[i] = 0x1000 + i;
  para_[0] = 24400;   // coordinate range and soft limits, pulses (300 mm)
  para_[1] = -400;
  para_[2] = 24000;
  para_[3] = 0;
  para_[4] = 24000;
  para_[5] = 0;
  para_[6] = 8;       // home method: to the reverse end (CW), where the limits above start; bit 0 the direction
  para_[7] = 0;
  para_[8] = 0;
  para_[9] = BaudToCode(9600);
  para_[12] = 0;
  para_[13] = 8;      // band, pulses
  para_[14] = 3000;   // speed: 600 rpm x 5 (100 mm/s at 10 mm lead)
  para_[15] = 177;    // acceleration: rpm/ms x 10 (0.3 G)
  para_[16] = 0x80;   // push current
  para_[17] = 0x40;
  para_[19] = 0;      // control word
  para_[22] = 0;      // PIO pattern
  para_[23] = 6;      // lead code: 10 mm
  para_[25] = 0x60;
  para_[31] = 0;      // stores of the parameters so far (never written by the PC)
  para_[42] = 800;    // encoder pulses per revolution
  para_[43] = 15000;  // maximum speed x 5 (3000 rpm)
  // The words beyond a model's own parameters hold 0.
  for (int i = ParaCount(); i < kParaWords; ++i) para_[i] = 0;
  // Copied after the unused words are cleared, so the working and saved sets start out equal.
  saved_ = para_;
  // The speed and acceleration for the 'a' and 'm' moves start from the parameters; the 'v'
  // command supplies others.
  speed_ = para_[14];
  acc_ = para_[15];

  pnt_.assign(static_cast<size_t>(Positions()), std::vector<int32_t>(kWords, 0));
  for (int n = 0; n < Positions(); ++n) {
    auto& w = pnt_[static_cast<size_t>(n)];
    // The value 64 in word 1 marks an empty position; UsedMap and the Q3 command test for exactly
    // this value.
    w[1] = 64;  // empty
    w[31] = n;  // read back only
    // The first eight positions get data that differ by index: position 2 lies at 4000 with speed
    // 2800. The smallest table has 16 rows, so they always exist.
    if (n >= 8) continue;
    w[0] = n * 2000;
    w[1] = 0xC0;  // own speed, acceleration, control word and band
    w[3] = 8 + n;
    w[4] = 3000 - 100 * n;
    w[5] = 177;
    w[7] = para_[17];
    w[9] = 0;
  }
  // One push position.
  auto& p = pnt_[3];
  p[1] = 0xE0;
  p[3] = 400;
  p[6] = 0x80;
  p[9] = 0x02;
  for (int i = 0; i < 10; ++i) almHist_[i] = (i == 0) ? 0x0FFF : 0;
}

int CSimAsciiAxis::Station() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return digit_ + 1;
}
int CSimAsciiAxis::ParaCount() const { return cfg_.Model == 0 ? 32 : 48; }
int CSimAsciiAxis::Positions() const { return kRowPositions[cfg_.Model]; }
// Type code in the upper half, firmware in the lower: model 3 with firmware 0x0010 gives
// 0xAD000010.
uint32_t CSimAsciiAxis::ControllerId() const {
  return (static_cast<uint32_t>(AsciiModelTypeCode(cfg_.Model)) << 16) | cfg_.Firmware;
}

int32_t CSimAsciiAxis::Para(int i) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return i >= 0 && i < kParaWords ? para_[static_cast<size_t>(i)] : 0;
}
int32_t CSimAsciiAxis::SavedPara(int i) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return i >= 0 && i < kParaWords ? saved_[static_cast<size_t>(i)] : 0;
}
// Sets the working and the saved word together, as if already stored, but does not count as a
// store.
void CSimAsciiAxis::SetPara(int i, int32_t v) {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (i >= 0 && i < kParaWords) para_[static_cast<size_t>(i)] = saved_[static_cast<size_t>(i)] = v;
}
int32_t CSimAsciiAxis::PntWord(int n, int j) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (n < 0 || n >= Positions() || j < 0 || j >= kWords) return 0;
  return pnt_[static_cast<size_t>(n)][static_cast<size_t>(j)];
}
// Changes the table, not the buffer: a position that is already selected shows its old words until
// it is selected again.
void CSimAsciiAxis::SetPntWord(int n, int j, int32_t v) {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (n >= 0 && n < Positions() && j >= 0 && j < kWords) pnt_[static_cast<size_t>(n)][static_cast<size_t>(j)] = v;
}
int CSimAsciiAxis::ParaStores() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return paraStores_;
}
int CSimAsciiAxis::PntStores() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return pntStores_;
}
int CSimAsciiAxis::SoftResets() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return resets_;
}
bool CSimAsciiAxis::ServoOn() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return servo_;
}
bool CSimAsciiAxis::HomeDone() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  // Brings the motion up to the present before the flag is read. This changes state, hence the
  // cast in a const method.
  const_cast<CSimAsciiAxis*>(this)->UpdateMotion();
  return home_;
}
int32_t CSimAsciiAxis::Position() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return LivePos();
}
// Keeps the low byte. Code 0 clears the alarm and leaves the history alone; another code stops the
// motion and goes to the front of the history, pushing out the oldest entry.
void CSimAsciiAxis::SetAlarm(int code) {
  std::lock_guard<std::recursive_mutex> g(m_);
  alarm_ = code & 0xFF;
  if (alarm_) StopMotion();  // an alarm stops the motion
  if (alarm_) {
    std::memmove(almHist_ + 1, almHist_, sizeof almHist_ - sizeof almHist_[0]);
    almHist_[0] = alarm_;
  }
}
int CSimAsciiAxis::Alarm() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return alarm_;
}
int CSimAsciiAxis::Rate() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return rate_;
}

void CSimAsciiAxis::TakeEnq() {
  std::lock_guard<std::recursive_mutex> g(m_);
  // Read from the working word, so a new rate written with W4 applies from the next ENQ, stored or
  // not.
  rate_ = CodeToBaud(para_[9]);
}

void CSimAsciiAxis::TakeAxisNo(int digit) {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (digit >= 0 && digit <= 15) digit_ = digit;
}

// One bit per position that is not empty, 32 to a half: half 1 starts at position 32. A fresh
// table gives 0xFF in half 0, and a table of 16 gives 0 in half 1.
uint32_t CSimAsciiAxis::UsedMap(int half) const {
  uint32_t bits = 0;
  for (int b = 0; b < 32; ++b) {
    const int n = half * 32 + b;
    if (n < Positions() && pnt_[static_cast<size_t>(n)][1] != 64) bits |= 1u << b;
  }
  return bits;
}

bool CSimAsciiAxis::Read(uint32_t addr, int32_t* v) const {
  if (addr < 1024) {
    if (addr >= static_cast<uint32_t>(kParaWords)) return false;
    *v = para_[addr];
    return true;
  }
  if (addr >= 1024 && addr < 1024 + kWords) {
    // Reading the buffer needs a selected position, though writing it does not.
    if (slct_ < 0) return false;
    *v = buf_[addr - 1024];
    return true;
  }
  if (addr >= 0x6808 && addr <= 0x680F) {
    *v = static_cast<int32_t>(0x4D460000u + (addr - 0x6808));
    return true;
  }
  if (addr >= 0x7000 && addr <= 0x7009) {
    *v = almHist_[addr - 0x7000];
    return true;
  }
  switch (addr) {
    case 0x6800: *v = static_cast<int32_t>(ControllerId()); return true;
    case 0x6801: *v = 0x0003; return true;     // PCB type
    case 0x6802: *v = 0x0400; return true;     // current full scale
    case 0x6803: *v = 0x0102; return true;     // FPGA version
    case 0x7400: *v = LivePos(); return true;
    case 0x7401: *v = LiveSpeedWord(); return true;
    case 0x7408: *v = Running() ? 1 : 0; return true;  // sensor inputs: bit 0 while the axis runs
    case 0x740C: return ReadLive(addr, v);     // A/D monitor
    case 0x7410: return ReadLive(addr, v);     // velocity and current
    case 0x7412: *v = static_cast<int32_t>(UsedMap(0)); return true;
    case 0x7413: *v = static_cast<int32_t>(UsedMap(1)); return true;
    case 0x7416: *v = Positions(); return true;
    case 0x741A: return ReadLive(addr, v);     // position deviation
    default: return ReadLive(addr, v);         // free memory
  }
}

// Changes working words or the buffer; the saved parameters and the position table follow with V5.
bool CSimAsciiAxis::Write(uint32_t addr, int32_t v) {
  if (addr < static_cast<uint32_t>(kParaWords)) {
    para_[addr] = v;
    return true;
  }
  // The position buffer takes words with or without a selected position:
  // the initialisation writes an empty position into it and stores that
  // into every position.
  if (addr >= 1024 && addr < 1024 + kWords) {
    buf_[addr - 1024] = v;
    return true;
  }
  return false;
}

// Buffer addresses count even while no position is selected and Read refuses them; otherwise T4
// could not aim the W4 commands that fill the buffer.
bool CSimAsciiAxis::Addressable(uint32_t addr) const {
  int32_t v = 0;
  return addr < static_cast<uint32_t>(kParaWords) || (addr >= 1024 && addr < 1024 + kWords) || Read(addr, &v);
}

// A reply has 'U' before the axis digit, so its fields stand one place further right than in a
// request: digit at 2, code at 3, data from 4 to 12.
Bytes CSimAsciiAxis::Frame(char code, const char data[9]) const {
  Bytes f(kAsciiFrameLen, '0');
  f[0] = kStx;
  f[1] = 'U';
  f[2] = static_cast<uint8_t>(AsciiHexDigit(digit_));
  f[3] = static_cast<uint8_t>(code);
  std::memcpy(f.data() + 4, data, 9);
  f[15] = kEtx;
  SetCheck(&f);
  return f;
}

// A leading 0 and eight digits: the value 0x20 becomes "000000020".
Bytes CSimAsciiAxis::MemReply(char code, uint32_t v) const {
  char d[9];
  d[0] = '0';
  PutHex(d + 1, 8, v);
  return Frame(code, d);
}

// A leading 8 marks the error where MemReply has 0, and the code follows after one more digit:
// 0x12 gives "801200000".
Bytes CSimAsciiAxis::MemError(char code, int err) const {
  char d[9];
  std::memset(d, '0', sizeof d);
  d[0] = '8';
  PutHex(d + 2, 2, static_cast<uint32_t>(err));
  return Frame(code, d);
}

Bytes CSimAsciiAxis::Status(char code) const {
  const bool running = Running();
  // Servo on, homed and at rest gives 0x01 + 0x02 + 0x08 = 0x0B, and the output below is then
  // 0x10.
  const uint32_t s = 0x01u | (servo_ ? 0x02u : 0u) | (running ? 0x04u : 0u) | (home_ ? 0x08u : 0u);
  const uint32_t out = servo_ && !running ? 0x10u : 0u;  // positioning complete
  char d[9];
  PutHex(d, 2, s);
  PutHex(d + 2, 2, static_cast<uint32_t>(alarm_));
  PutHex(d + 4, 2, cfg_.PioIn);
  PutHex(d + 6, 2, out);
  d[8] = '0';
  return Frame(code, d);
}

// Bit 7 marks the error, and the error code takes the place of the alarm code. The running bit is
// left out.
Bytes CSimAsciiAxis::StatusError(char code, int err) const {
  const uint32_t s = 0x81u | (servo_ ? 0x02u : 0u) | (home_ ? 0x08u : 0u);
  char d[9];
  std::memset(d, '0', sizeof d);
  PutHex(d, 2, s);
  PutHex(d + 2, 2, static_cast<uint32_t>(err));
  return Frame(code, d);
}

Bytes CSimAsciiAxis::StatusReply(char code) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return Status(code);
}

// Builds the error without carrying out the command, so the state of the axis stays as it was.
Bytes CSimAsciiAxis::ErrorReply(const uint8_t* req, int code) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  const char c = static_cast<char>(req[2]);
  if (c >= 'A' && c <= 'Z') return MemError(c, code);
  return StatusError(c, code);
}

bool CSimAsciiAxis::Handle(const uint8_t* req, Bytes* reply) {
  std::lock_guard<std::recursive_mutex> g(m_);
  const char c = static_cast<char>(req[2]);
  const bool upper = c >= 'A' && c <= 'Z';
  const bool answered = upper ? Upper(req, reply) : Lower(req, reply);
  if (answered) {
    // Uppercase commands are counted by letter and digit, such as "R4", lowercase ones by letter
    // alone. A released held command is counted too, though its reply is dropped.
    ++answered_[upper ? std::string{c, static_cast<char>(req[3])} : std::string(1, c)];
    ++answeredAll_;
  }
  return answered;
}

int CSimAsciiAxis::Answered(const std::string& cmd) const {
  std::lock_guard<std::recursive_mutex> g(m_);
  const auto it = answered_.find(cmd);
  return it == answered_.end() ? 0 : it->second;
}

int CSimAsciiAxis::AnsweredAll() const {
  std::lock_guard<std::recursive_mutex> g(m_);
  return answeredAll_;
}

bool CSimAsciiAxis::Upper(const uint8_t* req, Bytes* reply) {
  const char c = static_cast<char>(req[2]);
  const char digit = static_cast<char>(req[3]);
  int32_t a = 0, area = 0, n = 0;
  // The same characters are read both ways and each command uses the reading it needs: "0105" at
  // the start means area 1, position 5.
  const bool word = Hex(req + 4, 8, &a);
  const bool areaOk = Hex(req + 4, 2, &area) && Hex(req + 6, 2, &n);
  const uint32_t addr = static_cast<uint32_t>(a);
  auto mem = [&](uint32_t v) { *reply = MemReply(c, v); };
  auto err = [&](int e) { *reply = MemError(c, e); };
  auto stat = [&] { *reply = Status(c); };
  auto statErr = [&](int e) { *reply = StatusError(c, e); };
  const bool pntArea = areaOk && area == 1;
  const bool pntOk = pntArea && n >= 0 && n < Positions();

  switch (c * 256 + digit) {
    case 'R' * 256 + '4': {
      int32_t v = 0;
      if (word && Read(addr, &v)) mem(static_cast<uint32_t>(v));
      else err(addr >= 1024 && addr < 1024 + kWords ? kSimAsciiErrPoint : kSimAsciiErrCommand);
      return true;
    }
    case 'T' * 256 + '4':
      if (word && Addressable(addr)) {
        // W4 carries a value and no address, so the address is kept here for it.
        memAddr_ = addr;
        mem(addr);
      } else {
        err(kSimAsciiErrCommand);
      }
      return true;
    case 'W' * 256 + '4':
      // The reply echoes the address, not the value. The address does not advance, so the next
      // word needs its own T4.
      if (word && Write(memAddr_, a)) mem(memAddr_);
      else err(kSimAsciiErrWrite);
      return true;
    case 'Q' * 256 + '1':
      if (areaOk && area == 0) {
        slct_ = -1;
        mem(0);
      } else if (pntOk) {
        // A copy, so edits to the buffer leave the table alone until V5.
        std::copy(pnt_[static_cast<size_t>(n)].begin(), pnt_[static_cast<size_t>(n)].end(), buf_);
        slct_ = n;
        mem(static_cast<uint32_t>(n));
      } else {
        err(kSimAsciiErrPoint);
      }
      return true;
    case 'Q' * 256 + '2':  // move to the selected position, at the speed in its word 1028
      if (slct_ < 0) statErr(kSimAsciiErrPoint);
      else if (!servo_) statErr(kSimAsciiErrServo);
      else {
        Order('2', slct_, false);
        // Runs from the buffer, including edits not yet stored, and takes its speed without
        // looking at the own-speed bit that Q3 tests.
        MoveTo(buf_[0], buf_[4], buf_[5]);
        stat();
      }
      return true;
    case 'Q' * 256 + '3':
      if (!pntOk) statErr(kSimAsciiErrPoint);
      else if (!servo_) statErr(kSimAsciiErrServo);
      else if (pnt_[static_cast<size_t>(n)][1] == 64) statErr(kSimAsciiErrEmpty);
      else {
        const auto& w = pnt_[static_cast<size_t>(n)];
        // 0xC0 >> 6 is 3, whose lowest bit is 1, so the position's own values apply. An empty
        // position has this bit set too, which is why it is refused before.
        const bool own = (w[1] >> 6) & 1;  // the position's own speed and acceleration
        Order('3', n, false);
        MoveTo(w[0], own ? w[4] : para_[14], own ? w[5] : para_[15]);
        stat();
      }
      return true;
    case 'Q' * 256 + '4':
      slct_ = -1;
      stat();
      return true;
    case 'V' * 256 + '5':
      if (areaOk && area == 0) {
        // Raised before the copy, so that the saved set holds the new count as well.
        if (ParaCount() > 31) para_[31] += 1;  // the store counter of the controller
        saved_ = para_;
        ++paraStores_;
        mem(0);
      } else if (pntOk) {
        // The buffer goes into position n, the selected one or not.
        std::copy(buf_, buf_ + kWords, pnt_[static_cast<size_t>(n)].begin());
        ++pntStores_;
        mem(static_cast<uint32_t>(n));
      } else {
        err(kSimAsciiErrPoint);
      }
      return true;
    case 'V' * 256 + '6':
      slct_ = -1;
      mem(0);
      return true;
    default:
      err(kSimAsciiErrCommand);
      return true;
  }
}

bool CSimAsciiAxis::Lower(const uint8_t* req, Bytes* reply) {
  const char c = static_cast<char>(req[2]);
  auto stat = [&] { *reply = Status(c); };
  auto statErr = [&](int e) { *reply = StatusError(c, e); };
  int32_t v = 0;
  switch (c) {
    case 'a':
    case 'm':
      if (!Hex(req + 3, 8, &v)) statErr(kSimAsciiErrCommand);
      else if (!servo_) {
        // An order refused because the servo is off is still recorded, with the last argument
        // true.
        Order(c, v, true);
        statErr(kSimAsciiErrServo);
      } else {
        Order(c, v, false);
        // The motion is brought up to the present before its end is read. While a move to 5000
        // runs, 'm' with 200 aims at 5200 and 'a' with 200 at 200.
        UpdateMotion();
        // A relative move runs on from where the running move ends.
        MoveTo(c == 'a' ? v : prof_.End() + v, speed_, acc_);
        stat();
      }
      return true;
    case 'o':
      if (!servo_) {
        Order(c, 0, true);
        statErr(kSimAsciiErrServo);
      } else {
        Order(c, 0, false);
        StartHome();
        stat();
      }
      return true;
    case 'q':
      // A character other than '1' turns the servo off.
      servo_ = req[3] == '1';
      if (!servo_) ServoOff();
      stat();
      return true;
    case 'd':
      Order(c, 0, false);
      StopMotion();
      stat();
      return true;
    case 'r':
      if (!Hex(req + 3, 2, &v)) {
        statErr(kSimAsciiErrCommand);
        return true;
      }
      if (v == 4) {  // software reset: the controller restarts without a word
        servo_ = false;
        ServoOff();
        alarm_ = 0;
        slct_ = -1;
        ++resets_;
        // False makes the line stay silent and leaves the command out of the counts.
        return false;
      }
      // Other values are answered but change nothing here.
      if (v == 2 || v == 3) alarm_ = 0;
      stat();
      return true;
    case 'v': {
      int32_t s = 0, ac = 0;
      // Speed stands in characters 4 to 7 and acceleration in 8 to 11; character 3 is not looked
      // at.
      if (!Hex(req + 4, 4, &s) || !Hex(req + 8, 4, &ac)) {
        statErr(kSimAsciiErrCommand);
        return true;
      }
      Order(c, s, false);
      SetSpeedAcc(s, ac);
      stat();
      return true;
    }
    case 'h':
      // From character 3 on comes the held command itself, its letter first. A new one replaces
      // the one held before.
      std::memcpy(held_, req + 3, sizeof held_);
      hasHeld_ = true;
      stat();
      return true;
    case 't':
      // Released before the status is built, so the reply already reflects the command it started.
      ReleaseHeld();
      stat();
      return true;
    // Accepted and answered with the status, without an effect.
    case 'b': case 'g': case 'i': case 'j': case 'l': case 'n': case 'p': case 's': case 'z':
      stat();
      return true;
    default:
      statErr(kSimAsciiErrCommand);
      return true;
  }
}

// ---- Line --------------------------------------------------------------------------------------

CSimAsciiAxis& CSimAsciiLine::AddAxis(const SAsciiAxisConfig& cfg) {
  std::lock_guard<std::mutex> g(m_);
  // Each axis is allocated on its own, so the reference returned and the pointers handed out stay
  // valid when the list grows.
  axes_.push_back(std::make_unique<CSimAsciiAxis>(cfg));
  return *axes_.back();
}

// Looks for the station the axis has now, which an axis number frame may have changed. When
// several share one, the first added is returned.
CSimAsciiAxis* CSimAsciiLine::Axis(int station) {
  std::lock_guard<std::mutex> g(m_);
  for (auto& a : axes_)
    if (a->Station() == station) return a.get();
  return nullptr;
}

// Hands out a copy of the list, so callers can work on the axes without holding the line's mutex.
std::vector<CSimAsciiAxis*> CSimAsciiLine::Axes() {
  std::lock_guard<std::mutex> g(m_);
  std::vector<CSimAsciiAxis*> out;
  for (auto& a : axes_) out.push_back(a.get());
  return out;
}

void CSimAsciiAxis::ReleaseHeld() {
  std::lock_guard<std::recursive_mutex> g(m_);
  if (!hasHeld_) return;
  // The held command runs as if it had just come, unanswered.
  uint8_t f[kAsciiFrameLen];
  std::memset(f, '0', sizeof f);
  f[0] = kStx;
  f[1] = static_cast<uint8_t>(AsciiHexDigit(digit_));
  std::memcpy(f + 2, held_, sizeof held_);
  f[15] = kEtx;
  // Cleared before the command runs: a held 'h' sets the flag again, and clearing it afterwards
  // would lose what it holds.
  hasHeld_ = false;
  Bytes ignored;
  if (f[2] != 't') Handle(f, &ignored);
}

// An empty plan means the line stays silent: for a wrong length, an ENQ, a bad digit, a station
// nobody has or a command without an answer.
SReplyPlan CSimAsciiLine::Handle(const uint8_t* frame, size_t n) {
  SReplyPlan plan;
  if (n != kAsciiFrameLen) return plan;
  requests_.fetch_add(1);
  if (IsEnqFrame(frame, n)) {
    enq_.fetch_add(1);
    for (CSimAsciiAxis* a : Axes()) a->TakeEnq();
    return plan;
  }
  CSimAsciiAxis* axis = nullptr;
  int digit = -1;
  if (IsAxisNoFrame(frame)) {
    // Every controller on the line takes the new number; the first answers.
    digit = AsciiHexDigitVal(frame[4]);
    if (digit < 0 || digit > 15) return plan;
    for (CSimAsciiAxis* a : Axes()) {
      a->TakeAxisNo(digit);
      if (!axis) axis = a;
    }
  } else {
    digit = AsciiHexDigitVal(frame[1]);
    if (digit < 0 || digit > 15) return plan;
    // May be null. A start frame then still releases the held commands of the others before the
    // silence. The addressed axis is skipped below because its own 't' command releases it.
    axis = Axis(digit + 1);
    // Every controller hears a start frame: the held moves of all start
    // together; the addressed one answers.
    if (frame[2] == 't')
      for (CSimAsciiAxis* a : Axes())
        if (a != axis) a->ReleaseHeld();
  }
  if (!axis) return plan;
  const int station = digit + 1;
  const int letter = IsAxisNoFrame(frame) ? 'x' : frame[2];
  // The address of a memory read or select, for faults aimed at one.
  int64_t addr = -1;
  int32_t a = 0;
  if ((letter == 'R' || letter == 'T') && frame[3] == '4' && Hex(frame + 4, 8, &a)) addr = static_cast<uint32_t>(a);
  SFault f;
  const bool faulty = faults_.Take(station, letter, &f, addr);
  Bytes reply;
  // These two answer in place of the axis, so the command has no effect. The kinds further down
  // spoil the reply after the command has been carried out.
  if (faulty && (f.Kind == FaultKind::Exception || f.Kind == FaultKind::Refuse)) {
    reply = axis->ErrorReply(frame, f.Code);
  } else if (IsAxisNoFrame(frame)) {
    reply = axis->StatusReply('x');
  } else if (!axis->Handle(frame, &reply)) {
    return plan;
  }
  if (faulty) {
    switch (f.Kind) {
      case FaultKind::NoReply:
        // The command has taken effect; just the answer is missing.
        return plan;
      case FaultKind::WrongStation:
        // Axis digit 15 wraps to 0. The checksum is renewed, so the station is the only thing
        // wrong in the reply.
        reply[2] = static_cast<uint8_t>(AsciiHexDigit((digit + 1) % 16));
        SetCheck(&reply);
        break;
      case FaultKind::WrongFc:
        // Flipping the lowest bit gives a neighbouring letter: 'R' becomes 'S'. The checksum
        // matches again.
        reply[3] = static_cast<uint8_t>(reply[3] ^ 0x01);
        SetCheck(&reply);
        break;
      case FaultKind::BadCrc:
        // Changes one check character to another digit, so the checksum no longer fits the data.
        reply[14] = reply[14] == '0' ? '1' : '0';
        break;
      case FaultKind::ShortCount:
        // Takes out the last two data characters; ETX moves from place 15 to 13 and the old
        // checksum stays.
        reply.erase(reply.begin() + 11, reply.begin() + 13);
        break;
      default:
        break;
    }
  }
  replies_.fetch_add(1);
  return PlanReply(std::move(reply), frame, n, faulty ? &f : nullptr);
}

// ---- Front ends ---------------------------------------------------------------------------------

void CSimAsciiFrontEnd::Feed(const uint8_t* p, size_t n, uint32_t nowMs, int, std::vector<SExchange>* out) {
  if (n > 0) buf_.insert(buf_.end(), p, p + n);
  for (;;) {
    const auto stx = std::find(buf_.begin(), buf_.end(), kStx);
    Dropped(buf_.data(), static_cast<size_t>(stx - buf_.begin()));
    buf_.erase(buf_.begin(), stx);  // noise before a frame
    // An incomplete frame waits in buf_ for the next call.
    if (buf_.size() < kAsciiFrameLen) return;
    const uint8_t* f = buf_.data();
    char want[2];
    PutHex(want, 2, AsciiCheckSum(f + 1, 12));
    const bool ok = f[15] == kEtx && (IsEnqFrame(f, kAsciiFrameLen) || (f[13] == want[0] && f[14] == want[1]));
    if (!ok) {
      ++bad_;
      // Dropped up to the next STX, where the next frame is looked for.
      const auto next = std::find(buf_.begin() + 1, buf_.end(), kStx);
      Dropped(buf_.data(), static_cast<size_t>(next - buf_.begin()));
      // The search began one byte further on, so at least the bad STX goes and the loop moves
      // forward.
      buf_.erase(buf_.begin(), next);
      continue;
    }
    SExchange x;
    x.Request.assign(buf_.begin(), buf_.begin() + kAsciiFrameLen);
    x.Plan = line_.Handle(x.Request.data(), x.Request.size());
    x.AtMs = nowMs;  // a frame is whole with its last byte, which came now
    const int digit = AsciiHexDigitVal(IsAxisNoFrame(f) ? f[4] : f[1]);
    x.Station = digit >= 0 && digit < 16 ? digit + 1 : -1;
    out->push_back(std::move(x));
    // Erased last, because f points into buf_ and is still read for the station above.
    buf_.erase(buf_.begin(), buf_.begin() + kAsciiFrameLen);
  }
}

namespace {
// Bytes that follow STX in an ASCII request: an axis digit, the "xxs"
// frame, the ENQ frame.
bool AsciiLead(uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || b == 'x' || b == kAsciiEnq;
}
}  // namespace

void CSimDualFrontEnd::ToRtu(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) {
  const size_t before = out->size();
  rtu_.Feed(p, n, nowMs, bps, out);
  // When the feed produced no exchange, the following bytes belong to the same RTU frame and go
  // straight there.
  rtuFrame_ = out->size() == before;  // still inside a frame until it has been taken
}

void CSimDualFrontEnd::Feed(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) {
  // A silence before these bytes ends what came before them.
  if (n > 0 && static_cast<int32_t>(nowMs - lastByteMs_) >= SimSilenceMs(bps)) Feed(nullptr, 0, nowMs, bps, out);
  // Set after the silence test above, which needs the time of the previous byte. The signed
  // differences also hold when the clock wraps: 5 after 0xFFFFFFFB is 10 ms.
  if (n > 0) lastByteMs_ = nowMs;
  const size_t from = out->size();
  Take(p, n, nowMs, bps, out);
  // Bytes held here reach the front end behind only when their frame is
  // told apart, with the time of that call: a frame came no later than the
  // last byte seen.
  for (size_t i = from; i < out->size(); ++i)
    if (static_cast<int32_t>((*out)[i].AtMs - lastByteMs_) > 0) (*out)[i].AtMs = lastByteMs_;
}

void CSimDualFrontEnd::Take(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) {
  const int silenceMs = SimSilenceMs(bps);
  // Bytes in this call have just set lastByteMs_ to nowMs, so the difference is then 0; a silence
  // shows in calls without bytes.
  const bool quiet = static_cast<int32_t>(nowMs - lastByteMs_) >= silenceMs;
  if (rtuFrame_) {
    ToRtu(p, n, nowMs, bps, out);
    // Silence ends the RTU frame, complete or not, and the next byte is sorted afresh.
    if (quiet) rtuFrame_ = false;
    return;
  }
  if (n > 0) buf_.insert(buf_.end(), p, p + n);
  while (!buf_.empty()) {
    // An RTU request to station 2 starts with the same byte as STX, so a lone one waits for the
    // second byte to decide.
    if (buf_[0] != kStx || (buf_.size() >= 2 && !AsciiLead(buf_[1]))) {
      Bytes b;
      b.swap(buf_);
      ToRtu(b.data(), b.size(), nowMs, bps, out);
      return;
    }
    if (buf_.size() >= 2) {
      const int need = RequestLength(buf_.data(), buf_.size());
      // The second byte can fit both protocols: function code 5 equals ENQ. A matching CRC over
      // the full request length settles it as RTU.
      if (need > 0 && buf_.size() >= static_cast<size_t>(need) && ModbusCrcOk(buf_.data(), static_cast<size_t>(need))) {
        rtu_.Feed(buf_.data(), static_cast<size_t>(need), nowMs, bps, out);
        buf_.erase(buf_.begin(), buf_.begin() + need);
        continue;
      }
      if (buf_.size() >= kAsciiFrameLen) {
        // ETX in its place is enough to send the bytes to the ASCII side, which checks the sum
        // itself.
        if (buf_[15] == kEtx) {
          ascii_.Feed(buf_.data(), kAsciiFrameLen, nowMs, bps, out);
          buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(kAsciiFrameLen));
          continue;
        }
        Bytes b;
        b.swap(buf_);
        ToRtu(b.data(), b.size(), nowMs, bps, out);
        return;
      }
    }
    if (quiet) {  // a piece that never became an ASCII frame
      Bytes b;
      b.swap(buf_);
      ToRtu(b.data(), b.size(), nowMs, bps, out);
    }
    // Still undecided: the bytes stay here until more arrive or the line falls silent.
    return;
  }
  // With nothing held back, the RTU side still gets a call without bytes, which passes the time on
  // to it.
  rtu_.Feed(nullptr, 0, nowMs, bps, out);
}

// ---- Control commands --------------------------------------------------------------------------

void CSimAsciiAxis::Move(int32_t target, int32_t rpm) {
  std::lock_guard<std::recursive_mutex> g(m_);
  // At a constant speed, as good as without ramps.
  constexpr int32_t kPlsPerRev = 800;
  constexpr double kSteep = 1e9;  // pulses/s^2
  UpdateMotion();
  // 600 rpm gives 600 * 800 / 60 = 8000 pulses per second. The sign of rpm is dropped, since the
  // target sets the direction.
  prof_.MoveTo(target, std::abs(double(rpm)) * kPlsPerRev / 60, kSteep, kSteep, SimNowMs());
}

int ApplySimAsciiCommand(CSimAsciiLine& line, CSimServer* server, const std::string& text, std::string* why) {
  SSimControlTarget t;
  t.addFault = [&line](const SFault& f) { line.AddFault(f); };
  t.clearFaults = [&line] { line.ClearFaults(); };
  t.setAlarm = [&line](int station, int code) {
    CSimAsciiAxis* a = line.Axis(station);
    // SetAlarm keeps the low byte, so 0x100 would turn into 0 and clear the alarm; larger codes
    // are refused here.
    if (!a || code > 0xFF) return false;
    a->SetAlarm(code);
    return true;
  };
  t.alarmUsage = "alarm needs station=N of an ASCII axis and code=HEX";
  t.move = [&line](int station, int32_t to, int32_t rpm) {
    CSimAsciiAxis* a = line.Axis(station);
    if (a) a->Move(to, rpm);
    return a != nullptr;
  };
  return ApplySimControl(t, server, text, why);
}

}  // namespace tavi::sim
