#pragma once
// Whether the simulator or the program lost a reply, from both sides'
// clocks. The simulator tells when it wrote each reply (its first byte) and
// the request it answers: the simulator program in its reply log
// (--reply-log FILE, one line a reply,
//   station S request HEX arrived_us A due_us D began_us B),
// the in-process simulator through its server's hook. The program keeps the
// tries it gave up (link/TryLog.h): when each was written and when its
// receive last looked at the line. Both on TimeGetUs's clock,
// CLOCK_MONOTONIC, one clock for every process of the machine.
//
// A test whose connection scan missed a controller judges the request the
// program gave up for it (JudgeMiss): a reply written while one of its
// tries waited was on the line in time, and losing it is the program's
// fault, unless it was written so near the try's end that the line, as late
// as it was with the request, may have handed it over only after; so is a
// try given up before its window had passed (the window the
// link gave its receive, which is never less than the line's own for the
// station). Only where every try waited its whole window and the reply to
// the last was written after the program had given it up did the reply
// come late, and connect may be pressed once more (WaitScanFound); no reply
// written at all excuses nothing.
#include <QByteArray>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/ErrCodes.h"
#include "link/AsciiTransaction.h"
#include "link/TryLog.h"
#include "platform/Clock.h"

namespace tavi::test {

// One reply the simulator wrote.
struct SimReply {
  int station = 0;
  std::vector<uint8_t> request;  // as the simulator received it
  uint64_t arrivedUs = 0;        // the request's arrival (read, on a pseudo-terminal)
  int64_t dueUs = 0;             // the delay it was due after the arrival
  uint64_t beganUs = 0;          // its first byte written
};

// The reply one line of the reply log tells of; nothing for any other line.
inline std::optional<SimReply> ParseSimReplyLine(const QByteArray& line) {
  const QByteArray text = line.trimmed();
  SimReply r;
  char hex[2 * 5000 + 1] = {};
  int used = -1;
  long long due = 0;
  if (std::sscanf(text.constData(), "station %d request %10000[0-9A-F] arrived_us %" SCNu64 " due_us %lld began_us %" SCNu64 "%n",
                  &r.station, hex, &r.arrivedUs, &due, &r.beganUs, &used) != 5 ||
      used != int(text.size()) || r.station < 0 || r.station > 255 || std::strlen(hex) % 2 != 0 || due < 0)
    return std::nullopt;
  const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
  r.request.assign(bytes.begin(), bytes.end());
  r.dueUs = due;
  return r;
}

// What a simulator answers as and the replies it wrote, the most recent
// kKept of them.
class SimLateLog {
 public:
  static constexpr size_t kKept = 8192;
  // What the simulator answers as: its stations and protocols.
  std::vector<int> stations;
  bool modbus = true;
  bool ascii = false;
  // When it began to answer (TimeGetUs): no try given up before is its.
  uint64_t startedUs = 0;
  // Brings in the replies written since the last call (the simulator
  // program's log); none when the replies are added as they are written.
  std::function<void()> fetch;

  // From any thread.
  void Add(SimReply r) {
    std::lock_guard<std::mutex> g(m_);
    replies_.push_back(std::move(r));
    if (replies_.size() > kKept) replies_.pop_front();
  }
  std::vector<SimReply> Replies() const {
    if (fetch) fetch();
    std::lock_guard<std::mutex> g(m_);
    return {replies_.begin(), replies_.end()};
  }

 private:
  mutable std::mutex m_;
  std::deque<SimReply> replies_;
};

// What the tries of a missed controller's last request and the simulator's
// replies to it tell.
struct MissJudgement {
  enum Kind {
    kPending,       // no reply to its last try yet: it may still come
    kExcused,       // the simulator wrote its reply after the program gave the try up
    kProgramFault,  // a reply was written while a try waited
    kNoExcuse,      // nothing tells that the simulator lost it
  } kind = kPending;
  std::string text;
};

inline std::string FrameHex(const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 0xF];
  }
  return s;
}

// The frame of a try: hexadecimal, an old-protocol frame as its text too.
inline std::string TryFrameText(const SGivenUpTry& t) {
  const size_t n = std::min(t.Len, kTryLogFrameMax);
  std::string s = FrameHex(t.Frame, n) + (t.Len > n ? " ..." : "");
  if (n == 16 && t.Frame[0] == 0x02 && t.Frame[15] == 0x03)
    s += " (\"" + std::string(reinterpret_cast<const char*>(t.Frame) + 1, 14) + "\")";
  return s;
}

// The least window a try of a controller is given: the old protocol's
// while the connection scan runs, or a Modbus station's then: twice the
// wire time of the largest write frame the controller takes (its frame
// limit, 16 bytes while unknown, at most 256), plus 80 ms. Outside the scan
// the link's time-out is longer.
inline int LeastTryWindowMs(const SGivenUpTry& t) {
  if (t.Ascii) return kAsciiScanTimeoutMs;
  const uint64_t frame = t.FrameLimit == 0 ? 16 : std::min<uint64_t>(t.FrameLimit, 256);
  const uint64_t rate = t.Rate > 0 ? static_cast<uint64_t>(t.Rate) : 1;
  return static_cast<int>((frame * 10 * 1000 * 2 + rate - 1) / rate) + 80;
}

// Whether the simulator's reply r answers the request of try t: the same
// station and frame.
inline bool ReplyAnswers(const SimReply& r, const SGivenUpTry& t) {
  return r.station == t.Axis + 1 && r.request.size() == t.Len &&
         std::memcmp(r.request.data(), t.Frame, std::min(t.Len, kTryLogFrameMax)) == 0;
}

// Judges the miss of axis from the tries the program gave up since the
// wait began (oldest first) and the replies of a simulator that speaks
// Modbus RTU, the old protocol or both (in the order it wrote them): the
// last request given up for the axis in a protocol the simulator speaks,
// try by try; one the program wrote to the axis again after excuses
// nothing, nor does a try that did not wait its whole window. The
// simulator's arrival times are whole ms on the in-process line: a reply
// counts for the request when its request arrived no sooner than a ms
// before the first try was written. The link counts its windows in whole
// ms: a try given up less than a ms short of its window waited it.
inline MissJudgement JudgeMiss(int axis, const std::vector<SGivenUpTry>& tries, const std::vector<SimReply>& replies,
                               bool modbus, bool ascii) {
  const std::string who = "station " + std::to_string(axis + 1);
  std::vector<SGivenUpTry> req;
  for (auto it = tries.rbegin(); it != tries.rend(); ++it) {
    if (it->Axis != axis || !(it->Ascii ? ascii : modbus)) continue;
    const bool sameRequest = req.empty() || (it->Len == req.back().Len && it->Try == req.back().Try - 1 &&
                                              std::memcmp(it->Frame, req.back().Frame, kTryLogFrameMax) == 0);
    if (!sameRequest) break;
    req.push_back(*it);
    if (it->Try == 0) break;
  }
  if (req.empty())
    return {MissJudgement::kNoExcuse, "the program gave up no request of " + who + ": no reply was lost on the line"};
  std::reverse(req.begin(), req.end());
  const SGivenUpTry& first = req.front();
  const SGivenUpTry& last = req.back();
  // The time from `from` to `us`.
  auto ms = [](uint64_t us, uint64_t from) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f ms", (static_cast<double>(us) - static_cast<double>(from)) / 1000.0);
    return std::string(b);
  };
  auto tryText = [&](const SGivenUpTry& t) {
    return "try " + std::to_string(t.Try + 1) + " of " + who + "'s request " + TryFrameText(t) + " (written at " +
           std::to_string(t.WrittenUs) + " us, given up " + ms(t.GaveUpUs, t.WrittenUs) + " later with code " +
           std::to_string(t.Code) + ", its window " + std::to_string(t.TimeoutMs) + " ms)";
  };
  std::vector<const SimReply*> answers;
  for (const SimReply& r : replies)
    if (ReplyAnswers(r, first) && r.arrivedUs + 1000 >= first.WrittenUs) answers.push_back(&r);
  // How long the request a reply answers took to reach the simulator: from
  // the write of the last try written before it came. The line hands the
  // reply back no sooner on a busy machine: a reply written less than that
  // before a try was given up may have reached the program after it.
  auto lineLateUs = [&](const SimReply& r) {
    uint64_t writtenUs = 0;
    for (const SGivenUpTry& t : req)
      if (t.WrittenUs <= r.arrivedUs + 1000) writtenUs = t.WrittenUs;
    return writtenUs && r.arrivedUs > writtenUs ? r.arrivedUs - writtenUs : uint64_t{0};
  };
  std::string lineLate;  // the replies written in a try's window that the line may have kept past it
  for (const SGivenUpTry& t : req)
    for (const SimReply* r : answers) {
      if (r->beganUs < t.WrittenUs || r->beganUs >= t.GaveUpUs) continue;
      const std::string written = "the simulator wrote a reply to " + tryText(t) + " " + ms(r->beganUs, t.WrittenUs) +
                                  " after the try was written, " + ms(t.GaveUpUs, r->beganUs) +
                                  " before the program gave the try up";
      if (t.GaveUpUs - r->beganUs <= lineLateUs(*r)) {
        lineLate += "; " + written + ", but its request had taken " + ms(r->arrivedUs, r->arrivedUs - lineLateUs(*r)) +
                    " to reach the simulator: the line was as late";
        continue;
      }
      // A try that ended on bytes that did not fit took a reply in: one
      // the simulator's writing or the program's reading split or joined to
      // another; the times of the reply's first byte alone cannot tell.
      if (t.Code != kErrRecvTimeout)
        return {MissJudgement::kNoExcuse, written + ", and the try ended on a reply that did not fit (code " +
                                              std::to_string(t.Code) +
                                              "): spoilt on its way or taken apart by the program"};
      return {MissJudgement::kProgramFault, written + ": the program lost it"};
    }
  // Each try waited its whole window: the window the link gave it, never
  // less than the line's own for the station, from its write to its
  // give-up; or it ended on a reply the simulator wrote late to an earlier
  // request of the station, given up after its own whole window.
  auto waitedWhole = [](const SGivenUpTry& t) {
    const int64_t waitedUs = static_cast<int64_t>(t.GaveUpUs) - static_cast<int64_t>(t.WrittenUs);
    return t.TimeoutMs >= LeastTryWindowMs(t) && waitedUs + 1000 >= int64_t{t.TimeoutMs} * 1000;
  };
  for (const SGivenUpTry& t : req) {
    const int least = LeastTryWindowMs(t);
    if (t.TimeoutMs < least)
      return {MissJudgement::kProgramFault, "the program gave " + tryText(t) + " a window of " +
                                                std::to_string(t.TimeoutMs) + " ms, less than the " +
                                                std::to_string(least) + " ms the line gives a reply of " + who};
    if (waitedWhole(t)) continue;
    const std::string early = "the program ended " + tryText(t) + " " +
                              ms(t.WrittenUs + static_cast<uint64_t>(t.TimeoutMs) * 1000, t.GaveUpUs) +
                              " before its window had passed";
    if (t.Code == kErrRecvTimeout)
      return {MissJudgement::kProgramFault, early + ": it gave up a reply that could still come in time"};
    // A reply of the station to an earlier try (of this request or
    // another), begun after that try had waited its whole window or so
    // near its end that the line, as late as it was with its request, may
    // have handed it over after: written in this try's window, or before
    // it and still coming in.
    const auto lateStray = [&](const SimReply& r) {
      if (r.station != axis + 1 || r.beganUs > t.GaveUpUs) return false;
      if (r.beganUs >= t.WrittenUs && ReplyAnswers(r, t)) return false;  // this request's own, in its window
      return std::any_of(tries.begin(), tries.end(), [&](const SGivenUpTry& g) {
        if (g.Axis != axis || !ReplyAnswers(r, g) || g.WrittenUs >= t.WrittenUs || g.WrittenUs > r.beganUs ||
            !waitedWhole(g))
          return false;
        const uint64_t lateUs = r.arrivedUs > g.WrittenUs ? r.arrivedUs - g.WrittenUs : 0;
        return r.beganUs + lateUs >= g.GaveUpUs;
      });
    };
    if (std::any_of(replies.begin(), replies.end(), lateStray)) continue;
    return {MissJudgement::kNoExcuse, early + ", on what the line gave it: nothing tells that the simulator was late"};
  }
  // A request of the station the simulator took after these tries (beyond
  // their own, however late it read those): the program wrote to it again,
  // and the tries given up did not cost the controller.
  size_t own = 0;
  for (const SimReply& r : replies) {
    if (r.station != axis + 1 || r.arrivedUs + 1000 < first.WrittenUs) continue;
    if (ReplyAnswers(r, first) && own < req.size()) {
      ++own;
      continue;
    }
    if (r.arrivedUs + 1000 >= last.WrittenUs)
      return {MissJudgement::kNoExcuse, "the program gave up " + tryText(last) + ", but wrote to " + who +
                                            " again after it (the request " + FrameHex(r.request.data(), r.request.size()) +
                                            ", which came " + ms(r.arrivedUs, last.GaveUpUs) +
                                            " after the try was given up, was answered): no reply lost on the line "
                                            "cost the controller"};
  }
  for (const SimReply* r : answers) {
    if (r->arrivedUs + 1000 < last.WrittenUs) continue;  // an earlier try's
    const uint64_t waited = last.GaveUpUs - last.WrittenUs;
    if (r->dueUs > 0 && static_cast<uint64_t>(r->dueUs) >= waited)
      return {MissJudgement::kNoExcuse, "the simulator was asked to answer " + tryText(last) + " " +
                                            std::to_string(r->dueUs / 1000) + " ms after it came, past the program's wait"};
    const std::string when = r->beganUs >= last.GaveUpUs ? ms(r->beganUs, last.GaveUpUs) + " after the program gave it up"
                                                          : ms(last.GaveUpUs, r->beganUs) + " before the program gave it up";
    return {MissJudgement::kExcused, "the simulator wrote its reply to " + tryText(last) + " " +
                                         ms(r->beganUs, last.WrittenUs) + " after the try was written, " + when +
                                         " (its request arrived " + ms(r->arrivedUs, last.WrittenUs) +
                                         " after the try was written)" + lineLate};
  }
  return {MissJudgement::kPending, "the simulator wrote no reply to " + tryText(last)};
}

// How long a reply the program gave up is waited for before its miss is
// judged without it: the longest reply time-out of the link.
constexpr int kMissReplyWaitMs = 3000;

// Judges the misses of the axes from the tries the program gave up since
// sinceUs and the replies of the simulator `sim`, waiting (with waitUntil,
// which returns once its condition holds or its ms have passed) while a
// reply to a try given up may still come, and before an excuse until the
// simulator has told of a reply written since the judgement began (what it
// wrote before has then been told: a later request of a missed axis too),
// at most kMissReplyWaitMs: the judgement of the first axis not excused,
// else every axis's excuse.
inline MissJudgement JudgeMisses(const SimLateLog& sim, uint64_t sinceUs, const std::vector<int>& missed,
                                 const std::function<bool(const std::function<bool()>&, int)>& waitUntil) {
  MissJudgement j;
  if (missed.empty()) return {MissJudgement::kNoExcuse, "no station was missed"};
  const uint64_t beganUs = TimeGetUs();
  waitUntil(
      [&] {
        const std::vector<SGivenUpTry> tries = TriesGivenUpSince(sinceUs);
        const std::vector<SimReply> replies = sim.Replies();
        std::string excuses;
        for (int a : missed) {
          j = JudgeMiss(a, tries, replies, sim.modbus, sim.ascii);
          if (j.kind != MissJudgement::kExcused) break;
          excuses += (excuses.empty() ? "" : "; ") + j.text;
        }
        if (j.kind != MissJudgement::kExcused) return j.kind != MissJudgement::kPending;
        j.text = excuses;
        return std::any_of(replies.begin(), replies.end(), [&](const SimReply& r) { return r.beganUs >= beganUs; });
      },
      kMissReplyWaitMs);
  if (j.kind == MissJudgement::kPending) {
    j.kind = MissJudgement::kNoExcuse;
    j.text += " within " + std::to_string(kMissReplyWaitMs) + " ms";
  }
  return j;
}

}  // namespace tavi::test
