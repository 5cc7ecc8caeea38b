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
// How long after a try was given up a frame of its axis still counts as its
// late reply: the longest reply time-out there is.
constexpr uint32_t kLateReplyMs = 3000;
// Reply codes (reply byte 3: the command letter of the request) are ASCII.
constexpr int kCodes = 128;
// How soon an axis answers a command is taken from how soon it answered
// the first tries of its last requests of the command (at most
// kAnswerTimes of them), once there are kLeastAnswerTimes. A reply
// to a repeat counts as the repeat's own only when it came no sooner than
// the axis has answered that command (1 ms less) and no later than usual
// (an eighth more, at least 2 ms more); kOwnAnswerLeastUs is the latest
// that is never too late, as the threads of a busy machine wake late now
// and then.
constexpr int kAnswerTimes = 8;
constexpr int kLeastAnswerTimes = 2;
constexpr uint64_t kOwnAnswerLeastUs = 20000;

// The tries of one request: how many went out and how many were answered,
// by command letter (a "W4" whose "T4" is repeated has tries of both).
struct STries {
  int axis = -1;
  uint8_t sent[kCodes] = {};
  uint8_t got[kCodes] = {};
  uint64_t lastSendUs = 0;  // the last try (TimeGetUs)
  int timeoutMs = 0;        // its reply time-out
  bool done = false;        // the request has its reply
  // By command letter: a reply taken on a repeat that came as soon as the
  // axis answers the command was the repeat's own, and the answers to the
  // tries before it are taken as lost: they are owed only until this time
  // (0: as long as a late reply counts as one).
  uint64_t lostUntilUs[kCodes] = {};
  void Clear() { *this = STries{}; }
  // True when a frame of axis `from` with reply code `code` may answer a
  // try of these that has had no answer yet.
  bool Awaits(int from, uint8_t code) const { return from == axis && code < kCodes && got[code] < sent[code]; }
};

// Answers an axis owes, of one reply code, and until when one may come.
struct SOwed {
  uint8_t n = 0;
  uint64_t untilUs = 0;
};

// A request set aside while its axis owes an answer of its command.
struct SAside {
  int axis = -1;
  uint64_t clears = 0;  // the queues' clear count it was taken under
  uint8_t frame[kAsciiFrameBuf] = {};
};

// How soon an axis answered the first tries of its last requests of a
// command.
struct SAnswerTimes {
  uint64_t us[kAnswerTimes] = {};
  int n = 0;
  int next = 0;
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
    std::memset(lateFrom_, 0, sizeof lateFrom_);
    std::memset(t4Pending_, 0, sizeof t4Pending_);
    std::memset(w4_, 0, sizeof w4_);
    writeRetry_ = 0;
    tries_.Clear();
    heldTries_.Clear();
    for (auto& axis : owed_)
      for (SOwed& o : axis) o = SOwed{};
    std::memset(owedSum_, 0, sizeof owedSum_);
    aside_.clear();
    ForgetAnswerTimes();
  }

 private:
  bool Send(SCommCtx& c) {
    if (held_ && !c.port->HasStop()) {
      // The try that waited for the stops: its axis may have gone off line
      // meanwhile, and then it is dropped.
      held_ = false;
      Owe(tries_);  // the stops'
      tries_ = heldTries_;
      heldTries_.Clear();
      if (IsAxisCnct(heldAxis_)) {
        std::memcpy(send_, heldFrame_, sizeof send_);
        c.retry = heldRetry_;
        c.axis = heldAxis_;
        if (SendAscii(c) != 0) return false;
        c.state = 2;
        return true;
      }
    }
    // What the request before this one left unanswered is owed from now on.
    Owe(tries_);
    c.retry = 0;
    writeRetry_ = 0;
    ForgetAnswerTimesOfAnotherLine(c);
    DropStaleAside(c.port->QueueClears());
    int axis = -1;
    // A request set aside whose axis owes no answer of its command any more
    // goes first (it was queued before those still queued), unless a motion
    // stop waits.
    if (c.port->HasStop() || !TakeAside(send_, &axis)) {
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
      if (HasAside(axis) || Blocked(f, axis)) {
        // A request of an axis that owes an answer of its command would
        // take that answer for its reply: it waits, and the axis' requests
        // behind it wait behind it, while the line serves the others. A
        // motion stop goes at once, and again behind what waits before it,
        // so that nothing asked before the stop runs after it.
        SetAside(f, axis, clears);
        if (!stop) return false;
      }
      std::memcpy(send_, text, kAsciiFrameLen);
      send_[kAsciiFrameLen] = 0;
    }
    c.axis = axis;
    tries_.axis = axis;
    if (SendAscii(c) != 0) return false;
    c.state = 2;
    const bool t4 = send_[2] == 'T' && send_[3] == '4';
    const bool w4 = send_[2] == 'W' && send_[3] == '4';
    t4Pending_[axis] = t4;
    w4_[axis] = w4;
    return true;
  }

  // 0 sent; -1 the write failed (reported).
  int SendAscii(SCommCtx& c) {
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
    const int limit = c.port->IsCnctChk() ? kAsciiScanTimeoutMs : c.times.Ascii;
    if (settle_) {
      // What is left of a spoilt reply goes before the next frame: never
      // taken for the reply to it.
      settle_ = false;
      c.port->TakeAsciiFrames(static_cast<uint32_t>(kAsciiScanTimeoutMs), static_cast<uint32_t>(limit),
                              [this](const uint8_t* f) { return Account(f), false; });
    } else if (AnyOwed() && c.port->InputWaiting()) {
      // An answer owed that came since the last receive is counted, not
      // purged unseen with the input before the frame.
      const uint64_t before = c.lastRecvUs;
      TakeOwed(c);
      if (c.lastRecvUs != before) gap();
    }
    // The try's time is taken before it is written: how soon its answer
    // comes is never measured shorter than it was.
    const uint64_t writtenUs = TimeGetUs();
    if (c.port->WriteText(reinterpret_cast<const char*>(send_)) != 0) {
      Report(c, kErrWriteAscii);
      return -1;
    }
    c.lastSendMs = TimeGetMs();
    // Every try is answered but the software reset.
    if (!IsSoftReset() && send_[2] < kCodes && tries_.sent[send_[2]] < 255) ++tries_.sent[send_[2]];
    tries_.lastSendUs = writtenUs;
    tries_.timeoutMs = limit;
    if (c.thread->Logs()) c.thread->LogTx(FormatAsciiLog(true, c.retry, send_, kAsciiFrameLen));
    return 0;
  }

  // Frames that come while no reply is awaited: answers owed are counted.
  void TakeOwed(SCommCtx& c) {
    const uint32_t quietMs = 2 + 2 * static_cast<uint32_t>(10000 / c.port->Rate() + 1);
    c.port->TakeAsciiFrames(quietMs, quietMs + 20, [&](const uint8_t* f) {
      c.lastRecvMs = TimeGetMs();
      c.lastRecvUs = TimeGetUs();
      if (c.thread->Logs()) c.thread->LogRx(FormatAsciiLog(false, c.retry, f, kAsciiFrameLen));
      Account(f);
      return false;
    });
  }

  // Nothing to send but requests set aside: asleep on the line until a
  // request is queued, an answer comes, or the first of the answers that
  // hold them back can no longer come.
  void IdleWait(SCommCtx& c) {
    c.port->WaitForWorkOrInput(AsideWakeUs());
    if (c.port->InputWaiting()) TakeOwed(c);
  }

  void Receive(SCommCtx& c) {
    CCommUnit& port = *c.port;
    const int axis = c.axis;
    const int timeout = port.IsCnctChk() ? kAsciiScanTimeoutMs : c.times.Ascii;
    port.SetTimeout(timeout);
    int len = 0;
    int res = 0;
    const uint32_t begin = TimeGetMs();
    for (;;) {
      res = port.ReceiveAsciiFrame(recv_, &len);
      c.lastRecvMs = TimeGetMs();
      c.lastRecvUs = TimeGetUs();
      if (c.thread->Logs()) c.thread->LogRx(FormatAsciiLog(false, c.retry, recv_, static_cast<size_t>(len)));
      const bool late = res == 0 && IsLateReply(len);
      if (res == 0 && len == static_cast<int>(kAsciiFrameLen)) Account(recv_);
      // A spoilt frame was this try's answer.
      if (res == kErrChecksum && send_[2] < kCodes && tries_.Awaits(axis, send_[2])) ++tries_.got[send_[2]];
      if (!late) break;
      // The late answer to a try given up: the time-out keeps running.
      const int64_t left = static_cast<int64_t>(timeout) - DiffTimeMs(c.lastRecvMs, begin);
      if (left <= 0) {
        res = kErrRecvTimeout;
        break;
      }
      port.SetTimeout(static_cast<int>(left));
    }
    port.SetTimeout(timeout);
    if (res == 0) {
      // A reply that came on a later try may be followed by the answers to
      // the others: they are counted as owed once the request has ended.
      const int tries = c.retry;
      c.retry = 0;
      // The line gave back what was sent: nothing answered.
      if (len > 0 && std::memcmp(recv_, send_, static_cast<size_t>(len)) == 0) {
        NoteTryGivenUp(port, true, axis, tries, kErrReplyFrame, send_, kAsciiFrameLen);
        Fail(c, kErrReplyFrame);
        return;
      }
      res = DispatchAsciiReply(send_, kAsciiFrameLen, recv_, static_cast<size_t>(len));
      if (res != 0) {
        NoteTryGivenUp(port, true, axis, tries, res, send_, kAsciiFrameLen);
        Spoilt(c, true);
        // While the connection scan runs a reply that does not fit is
        // tried again like a spoilt one: one stray reply must not cost
        // the axis.
        c.retry = tries;
        if (port.IsCnctChk() && ++c.retry < kMaxTries && IsAxisCnct(axis) && SendAscii(c) == 0) return;
        Fail(c, res);
        return;
      }
      NoteAnswer(c);
      if (w4_[axis] && t4Pending_[axis]) {
        // That was the repeated "T4": now the "W4" set aside for it.
        std::memcpy(send_, saved_, sizeof send_);
        if (SendAscii(c) == 0)
          t4Pending_[axis] = false;
        else
          c.state = 1;
        return;
      }
      tries_.done = true;
      port.SetRcvCmplt(1);
      c.state = 1;
      return;
    }
    if (res == kErrRecvTimeout || res == kErrRecvOverrun || res == kErrChecksum) {
      // Nothing came in time: the late reply is still welcome to the next
      // try of the same request, so the line is not drained before it.
      NoteTryGivenUp(port, true, axis, c.retry, res, send_, kAsciiFrameLen);
      Spoilt(c, res != kErrRecvTimeout);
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
        held_ = true;
        heldTries_ = tries_;
        tries_.Clear();
        c.state = 1;
        return;
      }
      // An axis that lost its connection meanwhile gets no repeat; the
      // receive goes on until its tries are used up.
      if (IsAxisCnct(axis) && SendAscii(c) != 0) c.state = 1;
      return;
    }
    NoteTryGivenUp(port, true, axis, c.retry, res, send_, kAsciiFrameLen);
    Spoilt(c, true);
    Fail(c, res);
  }

  // The try went wrong: its reply, or the rest of it, may still come. A
  // frame of this axis that comes while another is asked is taken for that
  // reply; with drain the next frame waits for the line to fall quiet.
  void Spoilt(const SCommCtx& c, bool drain) {
    if (drain) settle_ = true;
    if (c.axis < 0 || c.axis >= kQntAxis) return;
    lateFrom_[c.axis] = true;
    lateUntil_[c.axis] = TimeGetMs() + kLateReplyMs;
    std::memcpy(lateReq_[c.axis], send_, kAsciiFrameLen);
  }

  // A frame that is not the reply to this request: an answer owed to an
  // earlier request or to an earlier try of this one, of another axis or
  // another command; or a frame from an axis one of whose tries was given
  // up lately, another axis's, or one of this axis's that answers the
  // command of the try given up and not this one. It is a late reply:
  // dropped, and the wait for this request's reply goes on.
  bool IsLateReply(int len) {
    if (len != static_cast<int>(kAsciiFrameLen)) return false;
    const int from = AsciiHexDigitVal(recv_[2]);
    if (from < 0 || from >= kQntAxis) return false;
    const uint8_t code = recv_[3];
    if (from == AsciiRequestAxis(send_, kAsciiFrameLen) && code == send_[2]) return false;
    if (Owes(from, code) || tries_.Awaits(from, code) || (held_ && heldTries_.Awaits(from, code))) return true;
    if (!lateFrom_[from]) return false;
    if (static_cast<int32_t>(lateUntil_[from] - TimeGetMs()) <= 0) {
      lateFrom_[from] = false;
      return false;
    }
    if (from != AsciiRequestAxis(send_, kAsciiFrameLen)) return true;
    return recv_[3] != send_[2] && recv_[3] == lateReq_[from][2];
  }

  bool IsSoftReset() const { return send_[2] == 'r' && send_[3] == '0' && send_[4] == '4'; }

  // The tries of a request that has had its reply and have had no answer
  // of their own: their answers may still come, each until the longest
  // time after its try's time-out that a late reply counts as one, or,
  // where the reply was the repeat's own, within the axis' usual answer
  // time. (A request that has failed has lost its axis: nothing is asked
  // of it until it is found again.)
  void Owe(STries& t) {
    const int axis = t.axis;
    if (t.done && axis >= 0 && axis < kQntAxis) {
      const uint64_t longUs = t.lastSendUs + (static_cast<uint64_t>(t.timeoutMs) + kLateReplyMs) * 1000;
      const uint64_t now = TimeGetUs();
      for (int code = 0; code < kCodes; ++code) {
        const int n = t.sent[code] - t.got[code];
        if (n <= 0) continue;
        SOwed& o = owed_[axis][code];
        if (!Owes(axis, code, now)) o.untilUs = 0;  // none owed still: a fresh count
        const uint64_t until = t.lostUntilUs[code] != 0 ? t.lostUntilUs[code] : longUs;
        o.untilUs = std::max(o.untilUs, until);
        const int was = o.n;
        o.n = static_cast<uint8_t>(std::min(was + n, 255));
        owedSum_[axis] += o.n - was;
      }
    }
    t.Clear();
  }

  // Whether the axis still owes answers with the reply code (at now); a
  // debt past its time is forgotten.
  bool Owes(int axis, int code, uint64_t now) {
    if (axis < 0 || axis >= kQntAxis || code < 0 || code >= kCodes || owedSum_[axis] <= 0) return false;
    SOwed& o = owed_[axis][code];
    if (o.n == 0) return false;
    if (now >= o.untilUs) {
      owedSum_[axis] -= o.n;
      o.n = 0;
      return false;
    }
    return true;
  }
  bool Owes(int axis, int code) { return Owes(axis, code, TimeGetUs()); }
  bool AnyOwed() {
    const uint64_t now = TimeGetUs();
    for (int axis = 0; axis < kQntAxis; ++axis)
      for (int code = 0; owedSum_[axis] > 0 && code < kCodes; ++code)
        if (Owes(axis, code, now)) return true;
    return false;
  }

  // A whole frame that came: the answer to a try of this request (or of
  // the one set aside), else one owed.
  void Account(const uint8_t* f) {
    const int from = AsciiHexDigitVal(f[2]);
    const uint8_t code = f[3];
    if (from < 0 || from >= kQntAxis || code >= kCodes) return;
    if (tries_.Awaits(from, code)) {
      ++tries_.got[code];
    } else if (held_ && heldTries_.Awaits(from, code)) {
      ++heldTries_.got[code];
    } else if (Owes(from, code)) {
      --owed_[from][code].n;
      --owedSum_[from];
    }
  }

  // The request's reply has come, on try sent[code] of its command: how
  // soon after that try was written. A first try's tells how soon the axis
  // answers the command; a repeat's reply that came as soon as the axis
  // answers it is the repeat's own, and the answers to the tries before it
  // are taken as lost. One that came sooner or later than that may be the
  // late answer to a try before, with the repeat's own still to come: that
  // stays owed as long as a late reply counts as one. Without the axis'
  // times (its first requests of the command) nothing is taken as lost.
  // Taking a late answer for lost would shift the replies of the axis'
  // requests behind it by one, taking a lost one for late only costs time:
  // every margin leans towards late.
  void NoteAnswer(const SCommCtx& c) {
    const uint8_t code = send_[2];
    const int axis = tries_.axis;
    if (code >= kCodes || axis < 0 || axis >= kQntAxis || tries_.sent[code] == 0) return;
    const uint64_t at = c.port->LastByteUs() != 0 ? c.port->LastByteUs() : c.lastRecvUs;
    const uint64_t took = at > tries_.lastSendUs ? at - tries_.lastSendUs : 0;
    if (tries_.sent[code] == 1) {
      SAnswerTimes& a = answers_[axis][code];
      a.us[a.next] = took;
      a.next = (a.next + 1) % kAnswerTimes;
      a.n = std::min(a.n + 1, kAnswerTimes);
      return;
    }
    uint64_t soonest = 0, latest = 0;
    const bool own = OwnAnswerTimes(axis, code, &soonest, &latest) && took >= soonest && took <= latest;
    tries_.lostUntilUs[code] = own ? at + latest : 0;
  }

  // When a reply to a try of the command, after it was written, is the
  // try's own: no sooner than the axis has lately answered the command's
  // first tries (the measure only adds to the time: written to read), 1 ms
  // less, and no later than its usual time (the low quartile, which a few
  // late wakes of a busy machine do not raise) and an eighth, at least 2 ms,
  // more, or kOwnAnswerLeastUs. False while the axis has answered too few
  // first tries of the command.
  bool OwnAnswerTimes(int axis, uint8_t code, uint64_t* soonest, uint64_t* latest) const {
    const SAnswerTimes& a = answers_[axis][code];
    const int n = a.n;
    if (n < kLeastAnswerTimes) return false;
    uint64_t us[kAnswerTimes];
    std::copy(a.us, a.us + n, us);
    std::sort(us, us + n);
    *soonest = us[0] > 1000 ? us[0] - 1000 : 0;
    const uint64_t usual = us[n / 4];
    *latest = std::max(usual + std::max<uint64_t>(usual / 8, 2000), kOwnAnswerLeastUs);
    return true;
  }

  // The answer times of another rate, or from before the queues were
  // emptied (a new connection), tell nothing of the line now.
  void ForgetAnswerTimesOfAnotherLine(const SCommCtx& c) {
    const int rate = c.port->Rate();
    const uint64_t clears = c.port->QueueClears();
    if (rate == answersRate_ && clears == answersClears_) return;
    answersRate_ = rate;
    answersClears_ = clears;
    ForgetAnswerTimes();
  }
  void ForgetAnswerTimes() {
    for (auto& axis : answers_)
      for (SAnswerTimes& a : axis) a = SAnswerTimes{};
  }

  // ---- Requests set aside ------------------------------------------------------------------

  // A request that must wait for an answer its axis owes of its command
  // (of a "W4", also of the "T4" that may be repeated for it). A motion
  // stop never waits.
  bool Blocked(const uint8_t* f, int axis) {
    if (IsAsciiStopFrame(f, kAsciiFrameLen)) return false;
    const uint64_t now = TimeGetUs();
    return Owes(axis, f[2], now) || (f[2] == 'W' && f[3] == '4' && Owes(axis, 'T', now));
  }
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
  // The oldest request set aside that may go now: the first of its axis,
  // whose axis owes no answer of its command any more.
  bool TakeAside(uint8_t* frame, int* axis) {
    uint32_t seen = 0;
    for (auto it = aside_.begin(); it != aside_.end(); ++it) {
      const uint32_t bit = 1u << it->axis;
      if (seen & bit) continue;
      seen |= bit;
      if (Blocked(it->frame, it->axis)) continue;
      std::memcpy(frame, it->frame, kAsciiFrameLen);
      frame[kAsciiFrameLen] = 0;
      *axis = it->axis;
      aside_.erase(it);
      return true;
    }
    return false;
  }
  // When the first answer that holds a request set aside can no longer
  // come (now when none does).
  uint64_t AsideWakeUs() {
    const uint64_t now = TimeGetUs();
    uint64_t at = UINT64_MAX;
    uint32_t seen = 0;
    for (const SAside& a : aside_) {
      const uint32_t bit = 1u << a.axis;
      if (seen & bit) continue;
      seen |= bit;
      for (int code = 0; code < kCodes; ++code)
        if (Owes(a.axis, code, now)) at = std::min(at, owed_[a.axis][code].untilUs);
    }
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
  // The tries of the request on the line, and of the one set aside.
  STries tries_;
  STries heldTries_;
  // Answers each axis still owes, by reply code, and in all.
  SOwed owed_[kQntAxis][kCodes] = {};
  int owedSum_[kQntAxis] = {};
  // Requests set aside, oldest first.
  std::deque<SAside> aside_;
  // How soon each axis answered the last first tries of each command, at
  // the rate and since the queue clear they were taken at.
  SAnswerTimes answers_[kQntAxis][kCodes];
  int answersRate_ = 0;
  uint64_t answersClears_ = 0;
  // Axes one of whose tries was given up lately, until when, and that try.
  bool lateFrom_[kQntAxis] = {};
  uint32_t lateUntil_[kQntAxis] = {};
  uint8_t lateReq_[kQntAxis][kAsciiFrameBuf] = {};
  // A try that waits while motion stops take the line.
  bool held_ = false;
  uint8_t heldFrame_[kAsciiFrameBuf] = {};
  int heldRetry_ = 0;
  int heldAxis_ = 0;
};

}  // namespace

std::unique_ptr<ICommTransaction> MakeAsciiTransaction() { return std::make_unique<AsciiTransaction>(); }

}  // namespace tavi
