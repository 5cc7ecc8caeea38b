#include "link/AsciiTransaction.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/AsciiReply.h"
#include "link/CommUnit.h"
#include "link/TryLog.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kMaxTries = 3;
// How long after a try's time-out its answer may still come: the longest
// reply time-out there is. A try unsettled that long is settled as lost.
constexpr uint64_t kLateReplyUs = 3000 * 1000;
// Reply codes (reply byte 3: the command letter of the request) are ASCII.
constexpr int kCodes = 128;
// Tries kept unsettled per axis at the most (three tries of a request and
// a few questions are the most there ever are); the oldest goes first.
constexpr size_t kUnsettledMax = 64;
// The address the controller-ID question reads.
constexpr int32_t kQuestionAddr = 0x6800;

// A try written to an axis whose answer has not come and may still: its
// reply code, the request it was a try of, and until when its answer may
// come.
struct SUnsettled {
  uint8_t code = 0;
  uint64_t req = 0;
  uint64_t untilUs = 0;
  bool question = false;
};

// A request set aside while its axis' tries are not all settled.
struct SAside {
  int axis = -1;
  uint64_t clears = 0;  // the queues' clear count it was taken under
  uint8_t frame[kAsciiFrameBuf] = {};
};

// Whose a frame is.
enum class EWhose {
  kOwn,    // the answer to a try of the request on the line
  kOther,  // the answer to a try of another request (or of a question)
  kNone,   // no try awaits it
};

class AsciiTransaction final : public ICommTransaction {
 public:
  void Run(SCommCtx& c) override {
    if (c.state == 1 && !Send(c)) return;
    if (c.state == 2) Receive(c);
  }
  bool Busy() const override { return held_ || !aside_.empty(); }
  void Reset() override {
    held_ = false;
    settle_ = false;
    question_ = false;
    std::memset(t4Pending_, 0, sizeof t4Pending_);
    std::memset(w4_, 0, sizeof w4_);
    writeRetry_ = 0;
    for (auto& u : unsettled_) u.clear();
    aside_.clear();
  }

 private:
  bool Send(SCommCtx& c) {
    question_ = false;
    if (held_ && !c.port->HasStop()) {
      // The try that waited for the stops: its axis may have gone off line
      // meanwhile, and then it is dropped.
      held_ = false;
      if (IsAxisCnct(heldAxis_)) {
        std::memcpy(send_, heldFrame_, sizeof send_);
        c.retry = heldRetry_;
        c.axis = heldAxis_;
        req_ = heldReq_;
        if (SendAscii(c) != 0) return false;
        c.state = 2;
        return true;
      }
    }
    c.retry = 0;
    writeRetry_ = 0;
    DropStaleAside(c.port->QueueClears());
    // Answers that came since the last receive settle what they answer
    // before anything is decided (and are not purged unseen with the input
    // before the frame); only then has a try waited its longest.
    if (AnyUnsettled() && c.port->InputWaiting()) TakeWaiting(c);
    ForgetLost();
    int axis = -1;
    // A request set aside whose axis is settled goes first (it was queued
    // before those still queued), then the question to an axis whose
    // requests wait, unless a motion stop waits.
    const bool stopWaits = c.port->HasStop();
    if (!stopWaits && TakeAside(send_, &axis)) {
      req_ = ++reqCount_;
    } else if (!stopWaits && Question(send_, &axis)) {
      req_ = ++reqCount_;
      question_ = true;
    } else {
      char text[kQueGetBuf];
      size_t n = 0;
      uint64_t clears = 0;
      if (c.port->PopRequest(text, &n, nullptr, &clears) != 0) {
        if (!aside_.empty()) IdleWait(c);
        return false;
      }
      const uint8_t* f = reinterpret_cast<const uint8_t*>(text);
      if (n != kAsciiFrameLen || f[0] != kStx) return false;
      axis = AsciiRequestAxis(f, n);
      const bool stop = IsAsciiStopFrame(f, n);
      // An axis that lost its connection since the request was queued
      // gets nothing but a stop.
      if (axis < 0 || (!IsAxisCnct(axis) && !stop)) return false;
      if (stop) {
        // Nothing started before the stop runs after it.
        DropMotionsBefore(axis);
      } else if (HasAside(axis) || !unsettled_[axis].empty()) {
        // Its answer could not be told from one the axis may still owe:
        // it waits, and the axis' requests behind it wait behind it, while
        // the line serves the others.
        SetAside(f, axis, clears);
        return false;
      }
      std::memcpy(send_, text, kAsciiFrameLen);
      send_[kAsciiFrameLen] = 0;
      req_ = ++reqCount_;
    }
    c.axis = axis;
    if (SendAscii(c, true) != 0) return false;
    c.state = 2;
    const bool t4 = send_[2] == 'T' && send_[3] == '4';
    const bool w4 = send_[2] == 'W' && send_[3] == '4';
    t4Pending_[axis] = t4;
    w4_[axis] = w4;
    return true;
  }

  // The time a try may wait for its answer.
  int TryLimitMs(const SCommCtx& c) const {
    return question_ || c.port->IsCnctChk() ? kAsciiScanTimeoutMs : c.times.Ascii;
  }

  // 0 sent; -1 the write failed (reported). A fresh request (not a repeat
  // of the request on the line) first lets what came meanwhile settle what
  // it answers.
  int SendAscii(SCommCtx& c, bool fresh = false) {
    // A send never follows a receive within a millisecond. The wait on the
    // line watches its last stretch on the clock, so that the request
    // leaves on time however late timed wakes come; the sleep behind it
    // holds the gap when the abort flag has cut the wait short.
    auto gap = [&c] {
      const uint64_t notBeforeUs = c.lastRecvUs + kAsciiSendGapUs;
      c.port->WaitQuietUntilUs(notBeforeUs);
      SleepUntilUs(notBeforeUs);
    };
    gap();
    const int limit = TryLimitMs(c);
    if (settle_) {
      // What is left of a spoilt reply goes before the next frame: never
      // taken for the reply to it.
      settle_ = false;
      c.port->TakeAsciiFrames(static_cast<uint32_t>(kAsciiScanTimeoutMs), static_cast<uint32_t>(limit),
                              [this](const uint8_t* f) { return Whose(f, -1), false; });
    } else if (fresh && AnyUnsettled() && c.port->InputWaiting()) {
      const uint64_t before = c.lastRecvUs;
      TakeWaiting(c);
      if (c.lastRecvUs != before) gap();
    }
    const uint64_t writtenUs = TimeGetUs();
    if (c.port->WriteText(reinterpret_cast<const char*>(send_)) != 0) {
      Report(c, kErrWriteAscii);
      return -1;
    }
    c.lastSendMs = TimeGetMs();
    // Every try is answered but the software reset's.
    if (!IsSoftReset()) Await(c.axis, send_[2], writtenUs + (static_cast<uint64_t>(limit) * 1000 + kLateReplyUs));
    if (c.thread->Logs()) c.thread->LogTx(FormatAsciiLog(true, c.retry, send_, kAsciiFrameLen));
    return 0;
  }

  // Frames that came while no reply is awaited settle what they answer.
  void TakeWaiting(SCommCtx& c) {
    const uint32_t quietMs = 2 + 2 * static_cast<uint32_t>(10000 / c.port->Rate() + 1);
    c.port->TakeAsciiFrames(quietMs, quietMs + 20, [&](const uint8_t* f) {
      c.lastRecvMs = TimeGetMs();
      c.lastRecvUs = TimeGetUs();
      if (c.thread->Logs()) c.thread->LogRx(FormatAsciiLog(false, c.retry, f, kAsciiFrameLen));
      Whose(f, -1);
      return false;
    });
  }

  // Nothing to send but requests set aside: asleep on the line until a
  // request is queued, an answer comes, or the first try that holds them
  // back can no longer be answered.
  void IdleWait(SCommCtx& c) {
    c.port->WaitForWorkOrInput(AsideWakeUs());
    if (c.port->InputWaiting()) TakeWaiting(c);
  }

  void Receive(SCommCtx& c) {
    CCommUnit& port = *c.port;
    const int axis = c.axis;
    const int timeout = TryLimitMs(c);
    port.SetTimeout(timeout);
    int len = 0;
    int res = 0;
    const uint32_t begin = TimeGetMs();
    bool over = false;
    for (;;) {
      res = port.ReceiveAsciiFrame(recv_, &len);
      c.lastRecvMs = TimeGetMs();
      c.lastRecvUs = TimeGetUs();
      if (c.thread->Logs() && (res != kErrRecvTimeout || len > 0))
        c.thread->LogRx(FormatAsciiLog(false, c.retry, recv_, static_cast<size_t>(len)));
      // A spoilt frame that names this axis and command was the answer to
      // this request's first unsettled try: it settles that try.
      if (res == kErrChecksum && len >= 4 && SpoiltOwn(recv_, axis)) break;
      int64_t left = static_cast<int64_t>(timeout) - DiffTimeMs(c.lastRecvMs, begin);
      if (res == 0 && len == static_cast<int>(kAsciiFrameLen) && !Echoed(len) && Whose(recv_, axis) != EWhose::kOwn) {
        // The answer to a try of another request, or a frame no try awaits
        // (a controller that wrote a reply twice, an axis that owes
        // nothing): it answers nothing on the line, and the time-out keeps
        // running; what waits behind it when the time is up is still read.
        port.NotePassedOver(recv_, static_cast<size_t>(len));
        if (left > 0 || port.InputWaiting()) {
          port.SetTimeout(static_cast<int>(std::max<int64_t>(left, 0)));
          continue;
        }
        res = kErrRecvTimeout;
      }
      // Bytes that came as the time ran out are read before the try is
      // given up (once: what keeps coming after is the next try's).
      if (res == kErrRecvTimeout && !over && port.InputWaiting()) {
        over = true;
        port.SetTimeout(kAsciiScanTimeoutMs);
        continue;
      }
      break;
    }
    if (c.thread->Logs() && res == kErrRecvTimeout && len == 0)
      c.thread->LogRx(FormatAsciiLog(false, c.retry, recv_, 0));
    port.SetTimeout(timeout);
    if (question_) {
      // The question's answer has settled its axis, or will when it comes;
      // a spoilt one is drained. Nothing of it is dispatched; a try of it
      // that went unanswered is kept with the others given up.
      if (res != 0) NoteTryGivenUp(port, true, axis, c.retry, res, send_, kAsciiFrameLen);
      if (res != 0 && res != kErrRecvTimeout) settle_ = true;
      c.state = 1;
      return;
    }
    if (res == 0) {
      const int tries = c.retry;
      c.retry = 0;
      // The line gave back what was sent: nothing answered.
      if (Echoed(len)) {
        NoteTryGivenUp(port, true, axis, tries, kErrReplyFrame, send_, kAsciiFrameLen);
        Fail(c, kErrReplyFrame);
        return;
      }
      res = DispatchAsciiReply(send_, kAsciiFrameLen, recv_, static_cast<size_t>(len));
      if (res != 0) {
        NoteTryGivenUp(port, true, axis, tries, res, send_, kAsciiFrameLen);
        settle_ = true;
        // While the connection scan runs a reply that does not fit is
        // tried again like a spoilt one: one stray reply must not cost
        // the axis.
        c.retry = tries;
        if (port.IsCnctChk() && ++c.retry < kMaxTries && IsAxisCnct(axis) && SendAscii(c) == 0) return;
        Fail(c, res);
        return;
      }
      if (w4_[axis] && t4Pending_[axis]) {
        // That was the repeated "T4": now the "W4" set aside for it.
        std::memcpy(send_, saved_, sizeof send_);
        if (SendAscii(c) == 0)
          t4Pending_[axis] = false;
        else
          c.state = 1;
        return;
      }
      port.SetRcvCmplt(1);
      c.state = 1;
      return;
    }
    if (res == kErrRecvTimeout || res == kErrRecvOverrun || res == kErrChecksum) {
      // Nothing came in time: the late reply is still welcome to the next
      // try of the same request, so the line is not drained before it.
      NoteTryGivenUp(port, true, axis, c.retry, res, send_, kAsciiFrameLen);
      if (res != kErrRecvTimeout) settle_ = true;
      if (w4_[axis] && !t4Pending_[axis]) {
        // A "W4" failed: select its address again, then repeat it.
        if (++writeRetry_ >= kMaxTries) {
          Fail(c, res);
          return;
        }
        char t4[kAsciiFrameBuf];
        if (AsciiBuildFrame(t4, axis, "T4", GetMemSlctAddr(axis)) != 0) {
          Fail(c, res);
          return;
        }
        std::memcpy(saved_, send_, sizeof saved_);
        std::memcpy(send_, t4, sizeof send_);
        if (SendAscii(c) == 0)
          t4Pending_[axis] = true;
        else
          c.state = 1;
        return;
      }
      if (res == kErrRecvTimeout && IsSoftReset()) {
        // The controller restarts without a word.
        SetRstCmdDone(axis, 1);
        port.SetRcvCmplt(1);
        c.state = 1;
        return;
      }
      if (++c.retry >= kMaxTries) {
        Fail(c, res);
        return;
      }
      // A motion stop goes out before the next try (the try on the line
      // has ended); the try follows once no stop waits.
      if (IsAxisCnct(axis) && !held_ && port.HasStop()) {
        std::memcpy(heldFrame_, send_, sizeof heldFrame_);
        heldRetry_ = c.retry;
        heldAxis_ = axis;
        heldReq_ = req_;
        held_ = true;
        c.state = 1;
        return;
      }
      // An axis that lost its connection meanwhile gets no repeat; the
      // receive goes on until its tries are used up.
      if (IsAxisCnct(axis) && SendAscii(c) != 0) c.state = 1;
      return;
    }
    NoteTryGivenUp(port, true, axis, c.retry, res, send_, kAsciiFrameLen);
    settle_ = true;
    Fail(c, res);
  }

  bool IsSoftReset() const { return send_[2] == 'r' && send_[3] == '0' && send_[4] == '4'; }
  // The len bytes received are the request on the line, given back by the
  // line.
  bool Echoed(int len) const { return len > 0 && std::memcmp(recv_, send_, static_cast<size_t>(len)) == 0; }

  // ---- The tries of each axis, in the order they were written -------------------------------

  void Await(int axis, uint8_t code, uint64_t untilUs) {
    if (axis < 0 || axis >= kQntAxis || code >= kCodes) return;
    std::deque<SUnsettled>& u = unsettled_[axis];
    if (u.size() >= kUnsettledMax) u.pop_front();
    u.push_back({code, req_, untilUs, question_});
  }

  // Whose the whole frame f is (the request on the line asks axis; -1 while
  // none is asked): the first unsettled try of its axis with its reply code
  // takes it, and that try and every try before it are settled.
  EWhose Whose(const uint8_t* f, int axis) {
    const int from = AsciiHexDigitVal(f[2]);
    const uint8_t code = f[3];
    if (from < 0 || from >= kQntAxis || code >= kCodes) return EWhose::kNone;
    std::deque<SUnsettled>& u = unsettled_[from];
    const auto it = std::find_if(u.begin(), u.end(), [code](const SUnsettled& t) { return t.code == code; });
    if (it == u.end()) return EWhose::kNone;
    const bool own = from == axis && it->req == req_;
    u.erase(u.begin(), it + 1);
    return own ? EWhose::kOwn : EWhose::kOther;
  }

  // A spoilt frame of the axis asked settles what it answers only where the
  // first unsettled try of its command is this request's: whatever else it
  // might be is left to frames that can be read.
  bool SpoiltOwn(const uint8_t* f, int axis) {
    if (axis < 0 || axis >= kQntAxis || AsciiHexDigitVal(f[2]) != axis) return false;
    std::deque<SUnsettled>& u = unsettled_[axis];
    const uint8_t code = f[3];
    const auto it = std::find_if(u.begin(), u.end(), [code](const SUnsettled& t) { return t.code == code; });
    if (it == u.end() || it->req != req_) return false;
    u.erase(u.begin(), it + 1);
    return true;
  }

  bool AnyUnsettled() const {
    for (const auto& u : unsettled_)
      if (!u.empty()) return true;
    return false;
  }

  // Tries whose answer can no longer come are settled as lost (the input
  // has been read first: nothing that came waits unread).
  void ForgetLost() {
    const uint64_t now = TimeGetUs();
    for (auto& u : unsettled_)
      u.erase(std::remove_if(u.begin(), u.end(), [now](const SUnsettled& t) { return now >= t.untilUs; }), u.end());
  }

  // ---- Requests set aside, and the question that lets them go -------------------------------

  bool HasAside(int axis) const {
    for (const SAside& a : aside_)
      if (a.axis == axis) return true;
    return false;
  }
  void SetAside(const uint8_t* f, int axis, uint64_t clears) {
    SAside a;
    a.axis = axis;
    a.clears = clears;
    std::memcpy(a.frame, f, kAsciiFrameLen);
    aside_.push_back(a);
  }
  // What was set aside goes with the queues when they are emptied (the
  // abort flag, a new connection) and with its axis when that drops.
  void DropStaleAside(uint64_t clears) {
    aside_.erase(std::remove_if(aside_.begin(), aside_.end(),
                                [clears](const SAside& a) { return a.clears != clears || !IsAxisCnct(a.axis); }),
                 aside_.end());
  }
  // The motion requests of the axis set aside, or held for a stop, were
  // queued before the stop now taken: they never go.
  void DropMotionsBefore(int axis) {
    aside_.erase(std::remove_if(aside_.begin(), aside_.end(),
                                [axis](const SAside& a) {
                                  return a.axis == axis && IsAsciiMotionFrame(a.frame, kAsciiFrameLen);
                                }),
                 aside_.end());
    if (held_ && heldAxis_ == axis && IsAsciiMotionFrame(heldFrame_, kAsciiFrameLen)) held_ = false;
  }
  // Whether the axis' next request may go: its tries are all settled and
  // no repeat of its waits for a stop.
  bool Settled(int axis) const { return unsettled_[axis].empty() && !(held_ && heldAxis_ == axis); }
  // The oldest request set aside that may go now: the first of its axis,
  // whose axis is settled.
  bool TakeAside(uint8_t* frame, int* axis) {
    uint32_t seen = 0;
    for (auto it = aside_.begin(); it != aside_.end(); ++it) {
      const uint32_t bit = 1u << it->axis;
      if (seen & bit) continue;
      seen |= bit;
      if (!Settled(it->axis)) continue;
      std::memcpy(frame, it->frame, kAsciiFrameLen);
      frame[kAsciiFrameLen] = 0;
      *axis = it->axis;
      aside_.erase(it);
      return true;
    }
    return false;
  }
  // The question to the first axis whose requests wait while its tries are
  // not settled, unless one is already out to it: a status inquiry, or a
  // read of the controller ID, whichever no unsettled try of the axis
  // shares its reply code with. (Where both do, the axis waits until one
  // of them is settled.)
  bool Question(uint8_t* frame, int* axis) {
    uint32_t seen = 0;
    for (const SAside& a : aside_) {
      const uint32_t bit = 1u << a.axis;
      if (seen & bit) continue;
      seen |= bit;
      const std::deque<SUnsettled>& u = unsettled_[a.axis];
      if (u.empty() || (held_ && heldAxis_ == a.axis)) continue;
      if (std::any_of(u.begin(), u.end(), [](const SUnsettled& t) { return t.question; })) continue;
      const bool n = std::none_of(u.begin(), u.end(), [](const SUnsettled& t) { return t.code == 'n'; });
      const bool r = std::none_of(u.begin(), u.end(), [](const SUnsettled& t) { return t.code == 'R'; });
      if (!n && !r) continue;
      char f[kAsciiFrameBuf];
      if ((n ? AsciiBuildFrame(f, a.axis, "n") : AsciiBuildFrame(f, a.axis, "R4", kQuestionAddr)) != 0) continue;
      std::memcpy(frame, f, kAsciiFrameBuf);
      *axis = a.axis;
      return true;
    }
    return false;
  }
  // When the first try that holds a request set aside can no longer be
  // answered (now when none does).
  uint64_t AsideWakeUs() const {
    const uint64_t now = TimeGetUs();
    uint64_t at = UINT64_MAX;
    for (const SAside& a : aside_)
      for (const SUnsettled& t : unsettled_[a.axis]) at = std::min(at, t.untilUs);
    return at == UINT64_MAX ? now : at;
  }

  void Fail(SCommCtx& c, int code) {
    CCommUnit& port = *c.port;
    if (port.IsCnctChk()) {
      if (c.axis >= 0) SetAxisCnct(c.axis, 0);
      port.SetLastErr(code);
    } else {
      Report(c, code);
    }
    c.state = 1;
  }

  // An unplugged line costs every axis at once, told in one box; the
  // port's last error is set once the axes are off line.
  static void Report(SCommCtx& c, int code) {
    if (!c.port->IsCnctChk() && c.port->LineGone())
      c.thread->ReportLineLost(code, c.axis, c.port);
    else
      c.thread->ReportCommError(code, c.axis, c.port);
  }

  uint8_t send_[kAsciiFrameBuf] = {};
  uint8_t saved_[kAsciiFrameBuf] = {};
  uint8_t recv_[kFrameBuf] = {};
  bool t4Pending_[kQntAxis] = {};
  bool w4_[kQntAxis] = {};
  int writeRetry_ = 0;
  // The line is drained before the next frame.
  bool settle_ = false;
  // The request on the line (a number of its own, counted from 1), and
  // whether it is a question.
  uint64_t req_ = 0;
  uint64_t reqCount_ = 0;
  bool question_ = false;
  // Each axis' unsettled tries, oldest first.
  std::deque<SUnsettled> unsettled_[kQntAxis];
  // Requests set aside, oldest first.
  std::deque<SAside> aside_;
  // A try that waits while motion stops take the line.
  bool held_ = false;
  uint8_t heldFrame_[kAsciiFrameBuf] = {};
  int heldRetry_ = 0;
  int heldAxis_ = 0;
  uint64_t heldReq_ = 0;
};

}  // namespace

std::unique_ptr<ICommTransaction> MakeAsciiTransaction() { return std::make_unique<AsciiTransaction>(); }

}  // namespace tavi
