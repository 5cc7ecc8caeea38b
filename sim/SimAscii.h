#pragma once
// The old-protocol (ASCII) personality of the simulator: controllers of the
// model rows 0..4 with their memory (raw parameters, positions,
// identification, alarm history, live values), the line they share with
// its faults, the ASCII front end, and a front end that serves both
// protocols on one line.
//
// Replies: STX, 'U' (a byte the PC ignores), the axis digit, the reply code
// (upper-case letter of a two-character command, else the lower-case
// letter), nine data characters, two check digits, ETX.
//  - memory replies ("R4", "T4", "W4", "Q1", "V5", "V6"): byte 4 "0", then
//    eight hexadecimal digits: the value read, or the selected address;
//    an error: byte 4 "8", byte 5 "0", bytes 6-7 the error code;
//  - status replies (every other command): status byte (bit 0 "Vss" lamp,
//    bit 1 servo on, bit 2 running, bit 3 home complete), alarm code, PIO
//    input and output bytes (output bit 4: positioning complete) and one
//    extension digit; an error: bit 7 of the status byte set and the error
//    code in place of the alarm code.
// Error codes: kSimAsciiErr*. The software reset ("r" 04) and the ENQ frame
// are never answered; the ENQ frame makes every controller take the rate
// of its raw parameter 9 (the rate it was told, as a rate code).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimFrontEnd.h"
#include "sim/SimKinematics.h"
#include "sim/SimPlan.h"

namespace tavi::sim {

class CSimServer;

enum : int {
  kSimAsciiErrCommand = 0x01,  // unknown command, or an address with nothing behind it
  kSimAsciiErrWrite = 0x02,    // memory word that cannot be written
  kSimAsciiErrPoint = 0x03,    // position number outside the table, or nothing selected
  kSimAsciiErrServo = 0x04,    // motion refused: servo off
  kSimAsciiErrEmpty = 0x05,    // move to an empty position
};

struct SAsciiAxisConfig {
  int Station = 1;             // 1..16: answers axis digit Station - 1
  int Model = 3;               // model row 0..4
  uint16_t Firmware = 0x0009;  // low 16 bits of the controller ID
  // The PIO inputs a status reply carries (bytes 8-9): by default those of
  // a wired machine ready to run, the pause input *STP of the standard
  // pattern (input 7) on and no other; 0 is a controller whose PIO is not
  // wired (the program then stops its own motions for the pause input off).
  uint8_t PioIn = 0x80;
};

// Type code (high 16 bits of the controller ID) of an old-protocol model
// row; 0 for any other row.
uint16_t AsciiModelTypeCode(int model);

class CSimAsciiAxis {
 public:
  static constexpr int kWords = 32;  // words of a position
  // Raw parameters at addresses 0..47 on every model row; a model reads
  // and writes the first ParaCount() of them as its parameter set.
  static constexpr int kParaWords = 48;

  explicit CSimAsciiAxis(const SAsciiAxisConfig& cfg);

  int Station() const;
  int Model() const { return cfg_.Model; }
  int ParaCount() const;  // 32 on row 0, else 48
  int Positions() const;  // the model's position table
  uint32_t ControllerId() const;

  // One request frame (16 bytes, check sum already tested): true with
  // *reply (16 bytes) when the controller answers.
  bool Handle(const uint8_t* req, Bytes* reply);
  // The error reply a refusing controller gives to this request.
  Bytes ErrorReply(const uint8_t* req, int code) const;
  // A status reply with the given reply code.
  Bytes StatusReply(char code) const;
  void TakeEnq();               // ENQ frame: switch to the told rate
  void TakeAxisNo(int digit);   // "xxs": answer digit from now on
  // A start frame ("t") heard on the line: a held move ("h") runs now,
  // unanswered.
  void ReleaseHeld();

  // Memory and state, for tests.
  int32_t Para(int i) const;        // working raw parameter
  int32_t SavedPara(int i) const;   // as last stored by "V5" 0
  void SetPara(int i, int32_t v);
  // Position words 1024..1055 are a buffer: "Q1" 1,n loads position n
  // into it, "T4"/"W4" write it with or without a selected position (read
  // back only with one), and "V5" 1,n stores it into position n.
  int32_t PntWord(int n, int j) const;  // stored position word j (address 1024 + j)
  void SetPntWord(int n, int j, int32_t v);
  int ParaStores() const;
  int PntStores() const;
  int SoftResets() const;
  bool ServoOn() const;
  bool HomeDone() const;
  int32_t Position() const;
  void SetAlarm(int code);
  int Alarm() const;
  int Rate() const;  // bps taken at the last ENQ frame (9600 at start)
  // Frames of a command answered so far ("R4", "W4", "Q1", "V5", or a
  // lower-case command letter such as "n"), and of all commands.
  int Answered(const std::string& cmd) const;
  int AnsweredAll() const;
  // Runs the position to `target` (pulses) at `rpm`; the current position
  // and speed words follow it (800 pulses a revolution).
  void Move(int32_t target, int32_t rpm);
  // Live words: the A/D word at 0x740C (control and motor voltage, board
  // temperature, 10 bits each), the current and velocity at 0x7410 and the
  // position deviation at 0x741A.
  void SetAdWord(uint32_t word);
  void SetVelCur(int16_t current, int16_t velocity);
  void SetDeviation(int32_t pulses);
  // A word of memory at any address the controller serves nothing else
  // at; it then reads v. The rest of area 1 (0x0420-0x07FF) reads its
  // address with the selected position element in the upper half; other
  // addresses have nothing behind them unless set.
  void SetMem(uint32_t addr, int32_t v);

  // ---- Motion (SimAsciiMotion.cpp) --------------------------------------------------------
  // Moves ("a", "m", "Q2", "Q3") and the home return ("o") follow
  // trapezoid profiles in the simulator's clock at the speed and
  // acceleration last set ("v"; a position's own for "Q3"), within the soft
  // limits (raw parameters 3..2) once home is complete; "v" changes the
  // speed of a running move (0 stops it) and "d" stops it. The status byte
  // shows bit 2 while the axis runs, the output byte bit 4 once it stands
  // in position; words 0x7400 and 0x7401 give the live position and speed.
  // Puts the axis at rest at pos (pulses), servo and home as given.
  void Place(int32_t pos, bool servo, bool home);
  int32_t SpeedPps() const;  // pulses per second, signed
  bool Moving() const;
  void SetHomeMs(int ms);
  // Every motion order, in order: kind (the command letter, or '2'/'3' for
  // "Q2"/"Q3"), its value (pulses, speed, position) and whether it was
  // refused.
  struct SAsciiOrder {
    uint32_t Ms;
    char Kind;
    int32_t Value;
    bool Refused;
  };
  std::vector<SAsciiOrder> Orders() const;

 private:
  void Order(char kind, int32_t value, bool refused);
  void UpdateMotion();
  void MoveTo(double target, int32_t speedRaw, int32_t accRaw);
  void StartHome();
  void StopMotion();
  void SetSpeedAcc(int32_t speed, int32_t acc);
  void ServoOff();
  int32_t LivePos() const;
  int32_t LiveSpeedWord() const;
  bool Running() const;
  int32_t EncPls() const;  // encoder pulses a revolution

  bool Read(uint32_t addr, int32_t* v) const;
  bool ReadLive(uint32_t addr, int32_t* v) const;
  bool Write(uint32_t addr, int32_t v);
  bool Addressable(uint32_t addr) const;
  Bytes Frame(char code, const char data[9]) const;
  Bytes MemReply(char code, uint32_t v) const;
  Bytes MemError(char code, int err) const;
  Bytes Status(char code) const;
  Bytes StatusError(char code, int err) const;
  uint32_t UsedMap(int half) const;
  bool Lower(const uint8_t* req, Bytes* reply);
  bool Upper(const uint8_t* req, Bytes* reply);

  mutable std::recursive_mutex m_;
  SAsciiAxisConfig cfg_;
  int digit_;
  std::vector<int32_t> para_, saved_;
  std::vector<std::vector<int32_t>> pnt_;
  int32_t buf_[kWords] = {};
  int slct_ = -1;
  uint32_t memAddr_ = 0;
  bool servo_ = false, home_ = false;
  int32_t pos_ = 0;
  int32_t speed_ = 0, acc_ = 0;
  int alarm_ = 0;
  int32_t almHist_[10] = {};
  char held_[10] = {};
  bool hasHeld_ = false;
  int rate_ = 9600;
  int paraStores_ = 0, pntStores_ = 0, resets_ = 0;
  // Motion.
  CSimProfile prof_;
  bool homing_ = false;
  uint32_t homeEndMs_ = 0;
  int homeMs_ = 500;
  std::vector<SAsciiOrder> orders_;
  std::map<std::string, int> answered_;
  int answeredAll_ = 0;
  uint32_t adWord_ = (578u << 20) | (579u << 10) | 300u;  // 23.99 V, 24.03 V, 32.65 degrees
  int32_t velCur_ = 0, dev_ = 0;
  std::map<uint32_t, int32_t> mem_;
};

// The old-protocol controllers on the line and the faults for their replies
// (SFault: Station = axis digit + 1, Fc = the request's command letter, e.g.
// 0x57 for "W4"; Exception and Refuse give the controller's error reply
// with Code; WrongStation answers with the next axis digit, WrongFc with
// another reply letter, BadCrc spoils the check digits, ShortCount drops
// two data bytes).
class CSimAsciiLine {
 public:
  CSimAsciiAxis& AddAxis(const SAsciiAxisConfig& cfg);
  CSimAsciiAxis* Axis(int station);
  std::vector<CSimAsciiAxis*> Axes();

  void AddFault(const SFault& f) { faults_.Add(f); }
  void ClearFaults() { faults_.Clear(); }
  size_t PendingFaults() { return faults_.Pending(); }
  CSimFaultQueue& Faults() { return faults_; }

  // One request frame: 16 bytes, check sum tested (or the ENQ frame).
  SReplyPlan Handle(const uint8_t* frame, size_t n);

  uint64_t Requests() const { return requests_.load(); }
  uint64_t Replies() const { return replies_.load(); }
  uint64_t EnqFrames() const { return enq_.load(); }

 private:
  std::mutex m_;
  std::vector<std::unique_ptr<CSimAsciiAxis>> axes_;
  CSimFaultQueue faults_;
  std::atomic<uint64_t> requests_{0};
  std::atomic<uint64_t> replies_{0};
  std::atomic<uint64_t> enq_{0};
};

// ASCII frames: from STX, 16 bytes ending in ETX; a frame with a bad check
// sum (or without ETX at its end) is dropped, and the bytes are searched
// for the next STX.
class CSimAsciiFrontEnd final : public ISimFrontEnd {
 public:
  explicit CSimAsciiFrontEnd(CSimAsciiLine& line) : line_(line) {}
  void Feed(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) override;
  uint64_t BadFrames() const override { return bad_; }

 private:
  CSimAsciiLine& line_;
  Bytes buf_;
  uint64_t bad_ = 0;
};

// Both protocols on one line: a frame that starts with STX and a byte that
// can follow STX in an ASCII frame is taken as ASCII unless it completes a
// Modbus frame of station 2 with a good CRC first; everything else goes to
// the RTU front end.
class CSimDualFrontEnd final : public ISimFrontEnd {
 public:
  CSimDualFrontEnd(CSimBus& bus, CSimAsciiLine& line) : rtu_(bus), ascii_(line) {}
  void Feed(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out) override;
  uint64_t BadFrames() const override { return rtu_.BadFrames() + ascii_.BadFrames(); }
  std::vector<Bytes> TakeDropped() override {
    std::vector<Bytes> d = ISimFrontEnd::TakeDropped();
    for (ISimFrontEnd* f : {static_cast<ISimFrontEnd*>(&rtu_), static_cast<ISimFrontEnd*>(&ascii_)})
      for (Bytes& b : f->TakeDropped()) d.push_back(std::move(b));
    return d;
  }

 private:
  // Feed once the silence before the bytes has ended what came before.
  void Take(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out);
  void ToRtu(const uint8_t* p, size_t n, uint32_t nowMs, int bps, std::vector<SExchange>* out);

  CSimRtuFrontEnd rtu_;
  CSimAsciiFrontEnd ascii_;
  Bytes buf_;
  bool rtuFrame_ = false;  // a Modbus frame is being received
  uint32_t lastByteMs_ = 0;
};

// Control commands for the ASCII line: "fault ..." (see ParseFault),
// "clear", "pace on" / "pace off", "alarm station=N code=HEX" (an alarm
// the controller reports until reset). 0 applied; -1 with *why.
int ApplySimAsciiCommand(CSimAsciiLine& line, CSimServer* server, const std::string& text, std::string* why);

}  // namespace tavi::sim
