#pragma once
// The simulator's side of the line: reads request frames, lets the bus
// answer them, and writes the replies, optionally paced at the wire speed
// of the line's rate. Runs over any serial-line end (a pseudo-terminal
// master or an in-process fake line) on two threads of its own, as a
// controller's serial interface works: one reads the line and hands each
// request to the controllers the moment it is whole, the other writes the
// replies at their times. A reply is timed from its request's arrival (the
// time of its last byte), so a request read late is answered no later for
// it, and a reply that waits does not keep the requests behind it from
// being read. Each station answers its requests in the order it read them,
// as a controller does: a reply asked to come late holds back the replies
// of its station behind it (they are due no sooner than it), never those of
// another station. Replies leave one at a time, in the order they fall
// due; the bytes of two never mix. A reply due at once, with none waiting,
// is written by the reading thread itself. A reply a fault holds (Hold)
// keeps its station's replies read after it behind it until it goes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/SerialLine.h"
#include "sim/SimBus.h"
#include "sim/SimFrontEnd.h"

namespace tavi::sim {

// When one reply went out, measured from its request's arrival: when it
// was due (the delay asked of it, and with wire pacing the wire's time)
// and when its first byte was written. Where the line keeps no byte times
// (a pseudo-terminal) the time the request was read stands for its
// arrival. The same two instants on the monotonic clock every process of
// the machine shares (TimeGetUs), with the request it answers, let the
// other end tell whether the reply came before or after it gave up
// waiting.
struct SSimLate {
  int Station = -1;    // the request's station
  int64_t DueUs = 0;   // due this long after the request arrived
  int64_t BeganUs = 0; // its first byte written this long after
  uint64_t ArrivedAtUs = 0;  // the request's arrival (TimeGetUs)
  uint64_t BeganAtUs = 0;    // the reply's first byte written (TimeGetUs, taken before the write)
  Bytes Request;             // the request, as received
  // The request's number among those the server took in, from 1 (as
  // SSimTaken tells it).
  uint64_t Read = 0;
  // Of DueUs, what the reply's own answer asked (the station's answer
  // time, a fault's delay, the wire's time): the rest is the wait for the
  // station's replies to requests read before it.
  int64_t AskedUs = 0;
  // Its last byte handed to the line (TimeGetUs, taken after the write),
  // and the reply's bytes, all its pieces in order.
  uint64_t EndedAtUs = 0;
  Bytes Reply;
  // When its last byte was due (TimeGetUs): the first's due time and the
  // pieces' delays and, paced, their wire time. Past it, the simulator was
  // late by its own fault (a thread the machine held back).
  uint64_t DueEndAtUs = 0;
  // A fault made it other than the controller's own answer (SReplyPlan).
  bool Altered = false;
  int64_t LateUs() const { return BeganUs > DueUs ? BeganUs - DueUs : 0; }
};

// A request the server took in (whole), answered or not, in the order it
// read them.
struct SSimTaken {
  int Station = -1;          // the request's station
  Bytes Request;             // as received
  uint64_t ArrivedAtUs = 0;  // its arrival (TimeGetUs), as SSimLate tells it
  uint64_t Read = 0;         // its number among the requests taken in, from 1
  bool Answered = false;     // a reply is to go out for it
};

// Bytes the server read that made no request (SetDropHook).
struct SSimDropped {
  Bytes Data;
  uint64_t ReadAtUs = 0;  // when they were read (TimeGetUs)
};

// A reply that began more than this after it was due was late by the
// simulator's own fault (tavi-sim says so on its error channel).
constexpr int kSimLateReportMs = 20;

// What tavi-sim says of such a reply, times in whole ms: "tavi-sim: late
// reply to station S: due D ms after the request, began W ms after it".
std::string FormatSimLate(const SSimLate& late);

// One reply as tavi-sim --reply-log records it, a line of its own:
// "station S request HEX read N arrived_us A asked_us Q due_us D began_us
// B due_end_us F ended_us E reply HEX", " altered" behind it when a fault
// made the reply other than the controller's answer (the request's bytes
// in hexadecimal and its number among those taken in, A, B, F and E on
// TimeGetUs's clock, D the delay it was due after the request's arrival, Q
// what of it the reply's own answer asked, F when its last byte was due,
// E when it went, and the reply's bytes).
std::string FormatSimReply(const SSimLate& reply);
// One request taken in as the reply log records it, before its reply:
// "station S took HEX read N arrived_us A", and " unanswered" behind it
// when no reply is to go out.
std::string FormatSimTaken(const SSimTaken& taken);
// Bytes dropped as the reply log records them: "dropped HEX read_us R".
std::string FormatSimDropped(const SSimDropped& dropped);

class CSimServer {
 public:
  // Serves the bus through the Modbus RTU front end.
  CSimServer(CSimBus& bus, std::unique_ptr<SerialLine> line);
  // Serves through the given protocol front end.
  CSimServer(std::unique_ptr<ISimFrontEnd> frontEnd, std::unique_ptr<SerialLine> line);
  ~CSimServer();
  CSimServer(const CSimServer&) = delete;
  CSimServer& operator=(const CSimServer&) = delete;

  // Wire pacing: a reply starts after the request's own wire time and 3.5
  // character times, and its bytes arrive no sooner than the last bit of
  // each would have crossed the line at its rate.
  void SetPacing(bool on) { pacing_.store(on); }
  bool Pacing() const { return pacing_.load(); }
  // How long each station takes to answer a request, in ms: a time drawn
  // anew for each reply from lo to hi (both 0, the default: at once). The
  // delays of faults come on top.
  void SetAnswerMs(int lo, int hi);
  // Rate in bps used for pacing and for the silence that ends a frame of
  // unknown length; by default the line's own rate.
  void SetRateSource(std::function<int()> rate);
  // Every frame in (rx true) and out, for logs: a request once it is whole,
  // a reply as its first byte is about to be written. The calls never
  // overlap, though they come from both threads.
  void SetTrace(std::function<void(bool rx, const uint8_t* p, size_t n)> trace);
  // Called for every reply once its last byte is written (a reply cut
  // short by Stop is not told), on the thread that writes, one call at a
  // time in the order the replies began.
  void SetLateHook(std::function<void(const SSimLate&)> hook);
  // Called for every request as it is taken in, before its reply goes
  // out, on the reading thread, in the order the requests were read.
  void SetTakeHook(std::function<void(const SSimTaken&)> hook);
  // Called for bytes read that made no request (noise, a frame whose check
  // failed and what came with it, a piece that never became a frame), on
  // the reading thread, as they are dropped.
  void SetDropHook(std::function<void(const SSimDropped&)> hook);

  void Start();
  // Ends both threads; replies not yet written are dropped.
  void Stop();
  // The replies held until told (the fault Hold without until=next), with
  // those of their stations read behind them, go now, each station's in
  // the order it read their requests.
  void Release();
  // Replies held back now (by a fault Hold, or behind one of their station).
  size_t Held();
  uint64_t FramesIn() const { return framesIn_.load(); }
  // Requests whose reply has been written whole (or that get none).
  uint64_t FramesDone() const { return framesDone_.load(); }
  uint64_t BadFrames() const { return badFrames_.load(); }
  // The simulator's own lateness so far: the most any reply began after it
  // was due, and the replies that began more than kSimLateReportMs after.
  int64_t LateMaxUs() const { return lateMaxUs_.load(); }
  uint64_t LateReplies() const { return lateReplies_.load(); }

 private:
  using Clock = std::chrono::steady_clock;
  // A reply waiting for its time.
  struct SPending {
    SReplyPlan Plan;
    Clock::time_point Arrived;  // its request's last byte
    Clock::time_point Start;    // where its pieces' delays count from
    Clock::time_point Due;      // its first write
    bool Paced = false;
    int Bps = 0;
    int Station = -1;
    Bytes Request;
    uint64_t Read = 0;
    Clock::duration HeldBack{};  // its due time put back behind its station's replies before it
  };

  void Read();
  void Write();
  // The station has read a request: the replies it held until then go,
  // up to the first held until released (and what it read after that
  // stays behind it). pendLock_ held.
  void ReadNext(int station);
  // Where a reply goes once its request has been read (after ReadNext):
  // held, behind its station's held replies, or queued to be written.
  // pendLock_ held.
  void Place(SPending p);
  // p goes to be written, no sooner than the replies its station read
  // before it, nor than now. pendLock_ held.
  void Queue(SPending p);
  // When the last reply of the station waiting to be written falls due
  // (the earliest time when none waits). pendLock_ held.
  Clock::time_point StationDue(int station) const;
  int CurrentRate();
  void Take(SExchange& x);
  void Send(SPending& p);
  // Sleeps until t unless Stop comes first (false then).
  bool SleepUntil(Clock::time_point t);
  void Trace(bool rx, const uint8_t* p, size_t n);

  std::unique_ptr<ISimFrontEnd> front_;
  std::unique_ptr<SerialLine> line_;
  std::mutex cfgLock_;
  std::function<int()> rate_;
  std::function<void(bool, const uint8_t*, size_t)> trace_;
  std::function<void(const SSimLate&)> lateHook_;
  std::function<void(const SSimTaken&)> takeHook_;
  std::function<void(const SSimDropped&)> dropHook_;
  std::mutex traceLock_;  // one trace call at a time
  std::atomic<bool> pacing_{false};
  std::atomic<int> answerLoMs_{0};
  std::atomic<int> answerHiMs_{0};
  std::minstd_rand answerRng_{20261216};  // the reading thread's
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> framesIn_{0};
  std::atomic<uint64_t> framesDone_{0};
  std::atomic<uint64_t> badFrames_{0};
  std::atomic<int64_t> lateMaxUs_{0};
  std::atomic<uint64_t> lateReplies_{0};
  // Held while a reply is written, by either thread: one at a time.
  std::mutex writeLock_;
  // Replies by the time they fall due; equal times in the order they came.
  std::mutex pendLock_;
  std::condition_variable pendCv_;
  std::multimap<Clock::time_point, SPending> pending_;
  // Replies held back, by station, in the order their requests were read;
  // each keeps why it is held (EHold::kNone: behind one held before it).
  std::map<int, std::deque<SPending>> held_;
  // The writing thread has taken a reply off pending_ and not yet written
  // it: a reply due now waits behind it, as behind those still pending.
  bool writerHolds_ = false;
  int writerStation_ = -1;  // the station of the reply it holds, and when that was due
  Clock::time_point writerDue_;
  std::thread reader_;
  std::thread writer_;
};

}  // namespace tavi::sim
