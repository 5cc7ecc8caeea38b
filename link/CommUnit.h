#pragma once
// The serial port object: the one owner of the line to the controllers.
// It opens and closes the line, changes its rate, raises a break, writes
// request frames and receives the three kinds of reply (ASCII frame, Modbus
// RTU frame ended by silence, maker block-read reply). It also holds the two
// request queues and the flags shared between the UI thread and the
// communication thread, each of which is read and written atomically.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "link/Que.h"
#include "link/RxFrame.h"
#include "platform/SerialLine.h"

namespace tavi {

// Rates by baud index (BaudRateTbl and BaudToIndex come with the settings).
constexpr int kQntBaud = 7;

constexpr size_t kPrioQueBytes = 10240;
constexpr size_t kBulkQueBytes = 512000;
constexpr int kWriteWaitMs = 10000;  // longest wait for a frame to leave
// What the record of a try's reading keeps (CCommUnit::LastLook,
// TryPieces): the first bytes of the frame held at the end, of each piece,
// and the pieces of one try.
constexpr size_t kLookHeadMax = 64;
constexpr size_t kPieceHeadMax = 16;
constexpr size_t kPiecesMax = 24;

class CCommUnit {
 public:
  CCommUnit();
  ~CCommUnit();
  CCommUnit(const CCommUnit&) = delete;
  CCommUnit& operator=(const CCommUnit&) = delete;

  // The line used by Open; the termios line unless set (tests set a fake
  // line end). Only while the port is closed.
  void SetLine(std::unique_ptr<SerialLine> line);

  // ---- Port ----------------------------------------------------------------------
  // Opens the device at baud index 0..6: 0, or 768 when it cannot be opened
  // or set up (the port then stays closed and not ready).
  int Open(const std::string& device, int baudIdx);
  // 0; -1 when not open.
  int Close();
  bool IsOpen() const;
  // 0; -1 when the port refuses the rate (the ready flag stays cleared).
  // Sets the rate once what was written has drained and drops what waits
  // to be read; what was written is kept.
  int ChangeBaud(int baudIdx);
  void SetBreak(int on);
  void SendBreak(uint32_t ms);  // break on, busy wait, break off
  int BaudIndex() const { return baudIdx_.load(); }
  int Rate() const;
  std::string Device() const;

  // ---- Writing ---------------------------------------------------------------------
  // Both purge the input first, so no stale byte can be taken for the reply.
  // NUL-terminated text (an ASCII frame): 0; -1 for an empty text or a
  // failed write.
  int WriteText(const char* text);
  // A Modbus frame: 0; -1 when the write fails or does not finish in time.
  int WriteBytes(const uint8_t* data, size_t n);

  // ---- Receiving -------------------------------------------------------------------
  // Each clears the caller's kFrameBuf-byte buffer, then waits on the line
  // and reads what comes until the frame is complete, the receive time-out
  // passes (769; what the line holds when the time is up is read first,
  // however late the thread comes to look), a line error is seen
  // (770-773), the read fails (803) or the abort flag is set (-1, the flag
  // is cleared; setting it ends the wait at once). 0 for a good frame; 774
  // for a bad check sum; 770 for a reply that does not fit the buffer.
  int ReceiveAsciiFrame(uint8_t* buf, int* len);
  // A Modbus RTU frame ended by silence alone.
  int ReceiveRtuFrame(uint8_t* buf, int* len);
  // The reply to the request req (reqLen bytes, CRC excluded): it ends as
  // soon as the length its first bytes tell has arrived and checks out,
  // else by silence (CRtuFrameRx).
  int ReceiveRtuReply(const uint8_t* req, size_t reqLen, uint8_t* buf, int* len);
  // Reply to the block-read request frame req.
  int ReceiveBlockReply(const uint8_t* req, uint8_t* buf, int* len);
  // When the last of these receives last read bytes from the line
  // (TimeGetUs, taken as the read returned); 0 when it read none. The
  // line's gap before the next request runs from there.
  uint64_t LastByteUs() const { return lastByteUs_.load(std::memory_order_relaxed); }
  // When the last frame written began to go out (TimeGetUs, after the purge
  // before it).
  uint64_t WrittenUs() const { return writtenUs_.load(std::memory_order_relaxed); }
  // The last receive's last look at the line, from the line itself. For a
  // receive that ran out of time, the look taken when its time was up: a
  // reply that had come by then would have been taken. For one that ended
  // otherwise, its end.
  struct SLook {
    uint64_t AtUs = 0;  // when (TimeGetUs)
    // The bytes waiting to be read at that look: what the line held for
    // the reader (its driver's count) and what the port kept behind a
    // reply.
    size_t Waiting = 0;
    // Of those, the bytes the receive left unread when it ended.
    size_t Unread = 0;
    // The bytes of a reply the receive held when it ended (a frame begun
    // and not ended, or the frame it ended on), and the first of them.
    size_t Held = 0;
    uint8_t HeldHead[kLookHeadMax] = {};
  };
  SLook LastLook() const;
  // What the receives of the frame last written read from the line, piece
  // by piece, from its write on (a try's whole window, over however many
  // receives the try takes), and what became of it: read into a receive,
  // or, of what was read, a whole frame the try passed over as not its
  // own; bytes dropped unread by a purge in that time are a piece too.
  enum class EPiece : uint8_t {
    kRead,        // read from the line
    kKept,        // read behind an earlier reply, handed to this receive first
    kPassedOver,  // a frame read whole and passed over (another try's, or no try's)
    kDropped,     // dropped unread by a purge
  };
  struct SPiece {
    uint64_t AtUs = 0;  // when the read returned, or the frame was passed over (TimeGetUs)
    uint32_t Bytes = 0;
    EPiece Kind = EPiece::kRead;
    uint8_t HeadLen = 0;
    uint8_t Head[kPieceHeadMax] = {};  // its first bytes
  };
  struct SPieces {
    SPiece Piece[kPiecesMax];
    size_t Count = 0;  // pieces held (the first kPiecesMax)
    size_t More = 0;   // pieces beyond those
  };
  SPieces TryPieces() const;
  // The frame of n bytes read by the last receive is passed over: the try
  // waits on for its own reply.
  void NotePassedOver(const uint8_t* frame, size_t n);

  // Reads and drops what arrives until the line has been quiet for quietMs
  // (at most maxMs in all), so that the rest of a spoilt or late reply
  // cannot be taken for the reply to the next request. Line errors stay
  // for the next receive to see. Returns the bytes dropped; ends
  // at once when the abort flag is set or the port is closed.
  size_t DrainInput(uint32_t quietMs, uint32_t maxMs);
  // As DrainInput, handing each whole ASCII frame that comes (16 bytes from
  // STX to ETX with a good check sum) to take; the rest is dropped. Ends
  // also as soon as take returns true, or done (asked every ms; may be
  // empty) does.
  void TakeAsciiFrames(uint32_t quietMs, uint32_t maxMs, const std::function<bool(const uint8_t* frame)>& take,
                       const std::function<bool()>& done = {});

  // True when bytes are waiting to be read.
  bool InputWaiting();
  // How many: what the line holds for the reader and what the port kept
  // behind a reply (0 when the port is closed).
  size_t WaitingBytes();

  // True when the open line's device has gone away (unplugged): nothing
  // passes until the port is opened again.
  bool LineGone() const;

  // Line errors since the last call: 0 with *code 772 framing, 771 overrun,
  // 770 input overflow, 773 other, 0 none; -1 when the status cannot be read.
  int CheckLineErrors(int* code);
  // Reads what is waiting, at most capacity bytes: 0, or 803 when the read
  // fails. *kept tells whether they were read before, behind a reply.
  int ReadAvailable(uint8_t* buf, size_t capacity, size_t* got, bool* kept = nullptr);

  // ---- Queues ----------------------------------------------------------------------
  // tag: the requester's tag that goes with the request to its reply
  // (data/AxisHold.h), 0 for none.
  int PushPriority(const char* text, size_t n, uint32_t tag = 0);
  int PushBulk(const char* text, size_t n, uint32_t tag = 0);
  // A motion stop, into the priority (or bulk) queue in its turn: what was
  // queued before it still goes first, but while it waits the next try of
  // a request whose try has just failed waits for it (the try on the line
  // is never cut short).
  int PushStop(const char* text, size_t n, bool priority);
  // The oldest priority message, else the oldest bulk message, into buf (at
  // least kQueGetBuf bytes, cleared first), and its tag (0 when it has
  // none) and the queues' clear count it was taken under (QueueClears): 0,
  // or -1 when both are empty.
  int PopRequest(char* buf, size_t* len = nullptr, uint32_t* tag = nullptr, uint64_t* clears = nullptr);
  void ClearQueues();
  // True while a request waits in either queue.
  bool HasRequest() const { return prio_.Used() > 0 || bulk_.Used() > 0; }
  // True while the communication thread may hold a request it took from
  // the queues and has not done with: on the line until its reply or its
  // last try has ended, waiting to be tried again, or set aside. Raised
  // before it takes one: where HasRequest and then this are both false,
  // what was queued before has been sent and settled (for harnesses and
  // tools that wait on the link).
  bool RequestInHand() const { return inHand_.load(); }
  void SetRequestInHand(bool on) { inHand_.store(on); }
  // How many times the queues have been emptied (ClearQueues, and with it
  // Open and Close): what was taken out of them before is not to go any
  // more.
  uint64_t QueueClears() const { return queueClears_.load(); }
  // True while a motion stop waits in a queue.
  bool HasStop();
  // The communication thread's waits; each also ends when the abort flag is
  // set. Until a request is queued or the ready flag drops, or ms pass:
  void WaitForWork(int ms);
  // Until the ready flag is set, or ms pass:
  void WaitForReady(int ms);
  // Until a request is queued, bytes are waiting to be read, or
  // TimeGetUs() reaches untilUs; asleep on the line.
  void WaitForWorkOrInput(uint64_t untilUs);
  // Until TimeGetUs() reaches atUs:
  void WaitUntilUs(uint64_t atUs);
  // The same, asleep on the line: when nothing came meanwhile, a frame
  // written at once after it skips the purge of the input.
  void WaitQuietUntilUs(uint64_t atUs);
  // Until ms pass:
  void WaitForAbort(int ms);
  // Until the response-complete flag is set or a last error other than 0 is
  // stored, or ms pass: true when one of them is (for harnesses that wait
  // on the link as a window's timer would poll it).
  bool WaitRcvCmplt(int ms);
  CQue& PriorityQue() { return prio_; }
  CQue& BulkQue() { return bulk_; }

  // ---- Shared flags and values -------------------------------------------------------
  void SetLastErr(int code);
  int LastErr() const { return lastErr_.load(); }
  void SetTimeout(int ms) { timeout_.store(ms); }
  int Timeout() const { return timeout_.load(); }
  void SetReady(int on) {
    ready_.store(on != 0);
    if (on) Wake();
  }
  int IsReady() const { return ready_.load() ? 1 : 0; }
  void SetRcvCmplt(int on);
  int IsRcvCmplt() const { return rcvCmplt_.load() ? 1 : 0; }
  void SetCnctChk(int on) { cnctChk_.store(on != 0); }
  int IsCnctChk() const { return cnctChk_.load() ? 1 : 0; }
  void SetAbort(int on);
  int IsAbort() const { return abort_.load() ? 1 : 0; }
  // Receive-completion extension in ms (1..128), added to the silence that
  // ends an RTU frame; 1 until set.
  void SetRcvExtendMs(int ms);
  int RcvExtendMs() const { return extendMs_.load(); }

  // Channel count of an axis' block reads; by default the low byte of map
  // item MNMX (2,54) of the axis. Tests and tools may replace it.
  void SetBlockChannelSource(std::function<int(int axis)> source);

 private:
  void Wake();
  void WakeLine();
  void NotifyDone();
  void SleepUs(SerialLine* line, uint64_t us);
  // Reads until the line has been quiet for quietMs, maxMs have passed, the
  // abort flag is set or got, given each piece read (and n 0 when a ms has
  // passed without one), returns true.
  void ReadUntilQuiet(uint32_t quietMs, uint32_t maxMs, const std::function<bool(const uint8_t*, size_t)>& got);
  // A timed wait asked to end at askedUs ended at wokeUs: keeps the lead
  // by which the next one is asked to end sooner.
  void NoteTimedWake(uint64_t askedUs, uint64_t wokeUs);
  // Until TimeGetUs() reaches atUs or the abort flag is set, on the clock.
  void SpinUntilUs(uint64_t atUs);
  uint64_t CharUs() const;  // one character on the wire (10 bits)
  template <class Rx>
  int ReceiveLoop(Rx& rx, uint8_t* buf, int* len, bool purgeOnTimeout);

  mutable std::mutex lineLock_;  // guards line_, device_, kept_ and the line calls
  std::unique_ptr<SerialLine> line_;
  // Bytes read from the line behind a reply whose end its own bytes tell
  // (an old-protocol frame, a Modbus reply of known length): the next
  // reply, or its beginning, read in the same piece. The next read takes
  // them first; whatever purges the line's input drops them.
  std::vector<uint8_t> kept_;
  void PurgeInputLocked();
  std::string device_;
  CQue prio_;
  CQue bulk_;
  // Where the motion stops still queued end (queue, end mark), oldest first.
  std::mutex stopLock_;
  std::deque<std::pair<CQue*, uint64_t>> stops_;
  // Where the tagged requests of each queue end (end mark, tag), oldest
  // first; a tagged request is put and taken under tagLock_, so that it is
  // never taken before its tag is noted.
  struct STagMark {
    uint64_t End;
    uint32_t Tag;
  };
  int PushTagged(CQue& q, std::deque<STagMark>& marks, const char* text, size_t n, uint32_t tag);
  // Takes the oldest message of q and its tag; under tagLock_.
  int TakeTagged(CQue& q, std::deque<STagMark>& marks, char* buf, size_t* len, uint32_t* tag);
  std::mutex tagLock_;
  std::deque<STagMark> prioTags_;
  std::deque<STagMark> bulkTags_;
  std::atomic<int> baudIdx_{0};
  std::atomic<int> lastErr_{0};
  std::atomic<int> timeout_{3000};
  std::atomic<bool> ready_{false};
  std::atomic<bool> rcvCmplt_{false};
  std::atomic<bool> cnctChk_{false};
  std::atomic<bool> abort_{false};
  std::atomic<bool> inHand_{false};  // see RequestInHand
  std::atomic<int> extendMs_{1};
  std::atomic<uint64_t> quietAtUs_{0};  // when a wait last saw the line quiet to its end; 0: not since
  std::atomic<uint64_t> lastByteUs_{0};  // see LastByteUs
  std::atomic<uint64_t> writtenUs_{0};   // see WrittenUs
  mutable std::mutex lookLock_;  // guards look_ and pieces_
  SLook look_;                   // see LastLook
  SPieces pieces_;               // see TryPieces
  void NotePiece(EPiece kind, const uint8_t* p, size_t n);
  // How much sooner than its end the wait before a frame asks to be woken,
  // watching the rest on the clock: about the least a timed wake has come
  // late lately, at most kMaxWakeLeadUs.
  static constexpr uint64_t kMaxWakeLeadUs = 200;
  std::atomic<uint64_t> wakeLeadUs_{0};
  std::mutex wakeLock_;             // guards wakeLine_; taken after lineLock_, never before
  SerialLine* wakeLine_ = nullptr;  // line_, for waking a wait on it
  std::atomic<uint64_t> queueClears_{0};
  std::mutex workLock_;
  std::condition_variable workCv_;   // a request, the ready flag, the abort flag
  // A WaitForWorkOrInput is asleep on the line (guarded by workLock_): a
  // request queued wakes the line as well.
  bool lineWaiter_ = false;
  std::condition_variable abortCv_;  // the abort flag alone (timed waits)
  std::mutex doneLock_;
  std::condition_variable doneCv_;
  std::mutex channelLock_;
  std::function<int(int)> channels_;
};

// The process-wide port object.
CCommUnit& CommUnit();

}  // namespace tavi
