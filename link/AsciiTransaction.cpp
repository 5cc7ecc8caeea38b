#include "link/AsciiTransaction.h"

#include <cstring>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/AsciiReply.h"
#include "link/CommUnit.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kMaxTries = 3;
// How long after a try was given up a frame of its axis still counts as its
// late reply: the longest reply time-out there is.
constexpr uint32_t kLateReplyMs = 3000;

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
  }

 private:
  bool Send(SCommCtx& c) {
    if (held_ && !c.port->HasStop()) {
      // The try that waited for the stops: its axis may have gone off line
      // meanwhile, and then it is dropped.
      held_ = false;
      if (IsAxisCnct(heldAxis_)) {
        std::memcpy(send_, heldFrame_, sizeof send_);
        c.retry = heldRetry_;
        c.axis = heldAxis_;
        if (SendAscii(c) != 0) return false;
        c.state = 2;
        return true;
      }
    }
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
    if (SendAscii(c) != 0) return false;
    c.state = 2;
    const bool t4 = send_[2] == 'T' && send_[3] == '4';
    const bool w4 = send_[2] == 'W' && send_[3] == '4';
    t4Pending_[axis] = t4;
    w4_[axis] = w4;
    return true;
  }

  int SendAscii(SCommCtx& c) {
    // A send never follows a receive within a millisecond. The wait on the
    // line watches its last stretch on the clock, so that the request
    // leaves on time however late timed wakes come; the sleep behind it
    // holds the gap when the abort flag has cut the wait short.
    const uint64_t notBeforeUs = c.lastRecvUs + kAsciiSendGapUs;
    c.port->WaitQuietUntilUs(notBeforeUs);
    SleepUntilUs(notBeforeUs);
    if (settle_) {
      // What is left of a spoilt reply, or the answer to a try given up,
      // goes before the next frame: never taken for the reply to it.
      settle_ = false;
      const int limit = c.port->IsCnctChk() ? kAsciiScanTimeoutMs : c.times.Ascii;
      c.port->DrainInput(static_cast<uint32_t>(kAsciiScanTimeoutMs), static_cast<uint32_t>(limit));
    }
    if (c.port->WriteText(reinterpret_cast<const char*>(send_)) != 0) {
      c.port->SetLastErr(kErrWriteAscii);
      Report(c, kErrWriteAscii);
      return -1;
    }
    c.lastSendMs = TimeGetMs();
    if (c.thread->Logs()) c.thread->LogTx(FormatAsciiLog(true, c.retry, send_, kAsciiFrameLen));
    return 0;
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
      if (res != 0 || !IsLateReply(len)) break;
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
      // A reply that came on a later try may be followed by the answer to
      // an earlier one.
      if (c.retry > 0) settle_ = true;
      const int tries = c.retry;
      c.retry = 0;
      // The line gave back what was sent: nothing answered.
      if (len > 0 && std::memcmp(recv_, send_, static_cast<size_t>(len)) == 0) {
        Fail(c, kErrReplyFrame);
        return;
      }
      res = DispatchAsciiReply(send_, kAsciiFrameLen, recv_, static_cast<size_t>(len));
      if (res != 0) {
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
      port.SetRcvCmplt(1);
      c.state = 1;
      return;
    }
    if (res == kErrRecvTimeout || res == kErrRecvOverrun || res == kErrChecksum) {
      // Nothing came in time: the late reply is still welcome to the next
      // try of the same request, so the line is not drained before it.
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
        c.state = 1;
        return;
      }
      // An axis that lost its connection meanwhile gets no repeat; the
      // receive goes on until its tries are used up.
      if (IsAxisCnct(axis) && SendAscii(c) != 0) c.state = 1;
      return;
    }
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

  // A frame from an axis one of whose tries was given up lately, that is
  // not the reply to this request: another axis's, or one of this axis's
  // that answers the command of the try given up and not this one. It is
  // the late reply to that try: dropped, and the wait for this request's
  // reply goes on.
  bool IsLateReply(int len) {
    if (len != static_cast<int>(kAsciiFrameLen)) return false;
    const int from = AsciiHexDigitVal(recv_[2]);
    if (from < 0 || from >= kQntAxis || !lateFrom_[from]) return false;
    if (static_cast<int32_t>(lateUntil_[from] - TimeGetMs()) <= 0) {
      lateFrom_[from] = false;
      return false;
    }
    if (from != AsciiRequestAxis(send_, kAsciiFrameLen)) return true;
    return recv_[3] != send_[2] && recv_[3] == lateReq_[from][2];
  }

  bool IsSoftReset() const { return send_[2] == 'r' && send_[3] == '0' && send_[4] == '4'; }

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
