#include "link/AsciiTransaction.h"

#include <algorithm>
#include <cstring>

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

// The tries of one request: how many went out and how many were answered,
// by command letter (a "W4" whose "T4" is repeated has tries of both).
struct STries {
  int axis = -1;
  uint8_t sent[kCodes] = {};
  uint8_t got[kCodes] = {};
  uint32_t lastSendMs = 0;  // the last try
  int timeoutMs = 0;        // its reply time-out
  bool done = false;        // the request has its reply
  void Clear() { *this = STries{}; }
  // True when a frame of axis `from` with reply code `code` may answer a
  // try of these that has had no answer yet.
  bool Awaits(int from, uint8_t code) const { return from == axis && code < kCodes && got[code] < sent[code]; }
};

class AsciiTransaction final : public ICommTransaction {
 public:
  void Run(SCommCtx& c) override {
    if (c.state == 1 && !Send(c)) return;
    if (c.state == 2) Receive(c);
  }
  bool Busy() const override { return held_; }
  void Reset() override {
    held_ = false;
    settle_ = false;
    std::memset(lateFrom_, 0, sizeof lateFrom_);
    std::memset(t4Pending_, 0, sizeof t4Pending_);
    std::memset(w4_, 0, sizeof w4_);
    writeRetry_ = 0;
    tries_.Clear();
    heldTries_.Clear();
    std::memset(owed_, 0, sizeof owed_);
    std::memset(owedSum_, 0, sizeof owedSum_);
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
    char text[kQueGetBuf];
    size_t n = 0;
    if (c.port->PopRequest(text, &n) != 0) return false;
    if (n != kAsciiFrameLen || static_cast<uint8_t>(text[0]) != kStx) return false;
    const int axis = AsciiRequestAxis(reinterpret_cast<const uint8_t*>(text), n);
    // An axis that lost its connection since the request was queued gets
    // nothing but a stop.
    if (axis < 0 || (!IsAxisCnct(axis) && !IsAsciiStopFrame(reinterpret_cast<const uint8_t*>(text), n))) return false;
    std::memcpy(send_, text, kAsciiFrameLen);
    send_[kAsciiFrameLen] = 0;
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

  // 0 sent; -1 the write failed (reported); 1 not sent: the axis went off
  // line while its owed answers were awaited.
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
      const uint32_t quietMs = 2 + 2 * static_cast<uint32_t>(10000 / c.port->Rate() + 1);
      c.port->TakeAsciiFrames(quietMs, quietMs + 20, [this](const uint8_t* f) { return Account(f), false; });
    }
    const uint64_t before = c.lastRecvUs;
    if (!AwaitOwed(c)) return 1;
    if (c.lastRecvUs != before) gap();  // an answer owed has just come
    if (c.port->WriteText(reinterpret_cast<const char*>(send_)) != 0) {
      c.port->SetLastErr(kErrWriteAscii);
      Report(c, kErrWriteAscii);
      return -1;
    }
    c.lastSendMs = TimeGetMs();
    // Every try is answered but the software reset.
    if (!IsSoftReset() && send_[2] < kCodes && tries_.sent[send_[2]] < 255) ++tries_.sent[send_[2]];
    tries_.lastSendMs = c.lastSendMs;
    tries_.timeoutMs = limit;
    if (c.thread->Logs()) c.thread->LogTx(FormatAsciiLog(true, c.retry, send_, kAsciiFrameLen));
    return 0;
  }

  // A frame to an axis that still owes answers to earlier requests of the
  // same command waits until they have come, or until the longest time one
  // may still come has passed: the reply names the axis and the command
  // but not what was asked, so an answer owed would be taken for this
  // frame's reply, and every reply after it for the one before. False when
  // the axis went off line meanwhile (a stop goes out all the same).
  bool AwaitOwed(SCommCtx& c) {
    const int axis = c.axis;
    const uint8_t code = send_[2];
    // A motion stop goes out at once: an answer owed of its command, taken
    // for its reply, carries a status and a stop's acknowledgement all the
    // same.
    if (IsAsciiStopFrame(send_, kAsciiFrameLen) || !Owes(axis, code)) return true;
    const uint32_t left = owedUntil_[axis] - TimeGetMs();
    c.port->TakeAsciiFrames(
        left, left,
        [&](const uint8_t* f) {
          c.lastRecvMs = TimeGetMs();
          c.lastRecvUs = TimeGetUs();
          if (c.thread->Logs()) c.thread->LogRx(FormatAsciiLog(false, c.retry, f, kAsciiFrameLen));
          Account(f);
          return !Owes(axis, code);
        },
        [axis] { return !IsAxisCnct(axis); });
    return IsAxisCnct(axis) || IsAsciiStopFrame(send_, kAsciiFrameLen);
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
  // time after its try's time-out that a late reply counts as one. (A
  // request that has failed has lost its axis: nothing is asked of it until
  // it is found again.)
  void Owe(STries& t) {
    const int axis = t.axis;
    if (t.done && axis >= 0 && axis < kQntAxis) {
      bool owes = false;
      for (int code = 0; code < kCodes; ++code) {
        const int n = t.sent[code] - t.got[code];
        if (n <= 0) continue;
        if (!owes && !Owes(axis)) owedUntil_[axis] = TimeGetMs();  // none owed still: a fresh count
        owes = true;
        owed_[axis][code] = static_cast<uint8_t>(std::min(owed_[axis][code] + n, 255));
        owedSum_[axis] += n;
      }
      const uint32_t until = t.lastSendMs + static_cast<uint32_t>(t.timeoutMs) + kLateReplyMs;
      if (owes && static_cast<int32_t>(until - owedUntil_[axis]) > 0) owedUntil_[axis] = until;
    }
    t.Clear();
  }

  // Whether the axis still owes answers (with the reply code, of that
  // command); a debt past its time is forgotten.
  bool Owes(int axis, int code = -1) {
    if (axis < 0 || axis >= kQntAxis || owedSum_[axis] <= 0) return false;
    if (static_cast<int32_t>(owedUntil_[axis] - TimeGetMs()) <= 0) {
      std::memset(owed_[axis], 0, sizeof owed_[axis]);
      owedSum_[axis] = 0;
      return false;
    }
    return code < 0 || (code < kCodes && owed_[axis][code] > 0);
  }
  bool AnyOwed() {
    for (int axis = 0; axis < kQntAxis; ++axis)
      if (Owes(axis)) return true;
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
      --owed_[from][code];
      --owedSum_[from];
    }
  }

  void Fail(SCommCtx& c, int code) {
    CCommUnit& port = *c.port;
    port.SetLastErr(code);
    if (port.IsCnctChk()) {
      if (c.axis >= 0) SetAxisCnct(c.axis, 0);
    } else {
      Report(c, code);
    }
    c.state = 1;
  }

  // An unplugged line costs every axis at once, told in one box.
  static void Report(SCommCtx& c, int code) {
    if (!c.port->IsCnctChk() && c.port->LineGone())
      c.thread->ReportLineLost(code, c.axis);
    else
      c.thread->ReportCommError(code, c.axis);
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
  // Answers each axis still owes, by reply code, in all, and until when one
  // may still come.
  uint8_t owed_[kQntAxis][kCodes] = {};
  int owedSum_[kQntAxis] = {};
  uint32_t owedUntil_[kQntAxis] = {};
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
