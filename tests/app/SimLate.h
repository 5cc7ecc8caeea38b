#pragma once
// Whether the simulator, the line or the program lost a reply, from what
// each side recorded. The simulator tells each request it took in (in the
// order it read them, answered or not) and each reply it wrote (when its
// first byte went out, when its last byte was due and when it went, what
// delay its own answer asked, its bytes, and whether a fault altered it):
// the simulator program in its reply log (--reply-log FILE, one line each,
//   station S took HEX read N arrived_us A [unanswered]
//   station S request HEX read N arrived_us A asked_us Q due_us D began_us B
//     due_end_us F ended_us E reply HEX [altered]),
// the in-process simulator through its server's hooks. The program keeps
// the tries it gave up (link/TryLog.h): when each was written, when its
// receive last looked at the line, what the line itself held then, and
// what its receives read in its window, piece by piece. Times on
// TimeGetUs's clock, CLOCK_MONOTONIC, one clock for every process of the
// machine.
//
// A test whose connection scan missed a controller judges the request the
// program gave up for it (JudgeMiss) by the program's own record: a try
// given up with bytes waiting at its last look that it left unread, or
// looked at for the last time before its window had passed, or given a
// window shorter than the line's for the station, or that read the
// simulator's answer to its request and passed it over, refused it or made
// nothing of it, was lost by the program. One whose last look came after
// its whole window with nothing waiting on the line, nothing of a reply
// held and nothing of its own read was not, however early the simulator
// wrote its reply: the line (the pseudo-terminal, the simulator or the
// machine) had handed nothing over in time. Only where every try was so,
// and a reply, as the simulator's answer asked it, would have come while
// the program still waited, may connect be pressed once more
// (WaitScanFound); no reply at all, or replies a fault asked to come past
// the program's wait, excuse nothing.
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
#include <utility>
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
  uint64_t read = 0;             // its request's number among those the simulator took in
  int64_t askedUs = 0;           // of dueUs, what its own answer asked (the rest: its station's replies before it)
  uint64_t endedUs = 0;          // its last byte written
  uint64_t dueEndUs = 0;         // when its last byte was due (later, the simulator was late)
  std::vector<uint8_t> reply;    // its bytes
  bool altered = false;          // a fault made it other than the controller's answer
};

// One request the simulator took in, answered or not.
struct SimTaken {
  int station = 0;
  std::vector<uint8_t> request;  // as received
  uint64_t arrivedUs = 0;        // its arrival, as its reply tells it
  uint64_t read = 0;             // its number among the requests taken in
  bool answered = true;          // a reply was to go out for it
};

// Bytes the simulator read that made no request.
struct SimDropped {
  std::vector<uint8_t> bytes;
  uint64_t readUs = 0;
};

// What the simulator told: the requests it took in, in the order it read
// them, the replies it wrote, in the order they began, and what it read
// and dropped.
struct SimSeen {
  SimSeen() = default;
  SimSeen(std::vector<SimTaken> t, std::vector<SimReply> r, std::vector<SimDropped> d = {})
      : taken(std::move(t)), replies(std::move(r)), dropped(std::move(d)) {}
  std::vector<SimTaken> taken;
  std::vector<SimReply> replies;
  std::vector<SimDropped> dropped;
};

namespace detail {
inline bool SimHex(const char* hex, std::vector<uint8_t>* out) {
  if (std::strlen(hex) % 2 != 0) return false;
  const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
  out->assign(bytes.begin(), bytes.end());
  return true;
}
}  // namespace detail

// The reply one line of the reply log tells of; nothing for any other line.
inline std::optional<SimReply> ParseSimReplyLine(const QByteArray& line) {
  const QByteArray text = line.trimmed();
  SimReply r;
  char hex[2 * 5000 + 1] = {};
  char replyHex[2 * 5000 + 1] = {};
  int used = -1;
  long long due = 0, asked = 0;
  if (std::sscanf(text.constData(),
                  "station %d request %10000[0-9A-F] read %" SCNu64 " arrived_us %" SCNu64 " asked_us %lld due_us %lld "
                  "began_us %" SCNu64 " due_end_us %" SCNu64 " ended_us %" SCNu64 " reply %10000[0-9A-F]%n",
                  &r.station, hex, &r.read, &r.arrivedUs, &asked, &due, &r.beganUs, &r.dueEndUs, &r.endedUs,
                  replyHex, &used) != 10 ||
      used < 0 || r.station < 0 || r.station > 255 || due < 0 || asked < 0 ||
      !detail::SimHex(hex, &r.request) || !detail::SimHex(replyHex, &r.reply))
    return std::nullopt;
  const QByteArray rest = text.mid(used);
  if (rest == " altered")
    r.altered = true;
  else if (!rest.isEmpty())
    return std::nullopt;
  r.dueUs = due;
  r.askedUs = asked;
  return r;
}

// The request taken in one line of the reply log tells of; nothing for any
// other line.
inline std::optional<SimTaken> ParseSimTakenLine(const QByteArray& line) {
  const QByteArray text = line.trimmed();
  SimTaken t;
  char hex[2 * 5000 + 1] = {};
  int used = -1;
  if (std::sscanf(text.constData(), "station %d took %10000[0-9A-F] read %" SCNu64 " arrived_us %" SCNu64 "%n",
                  &t.station, hex, &t.read, &t.arrivedUs, &used) != 4 ||
      used < 0 || t.station < 0 || t.station > 255 || !detail::SimHex(hex, &t.request))
    return std::nullopt;
  const QByteArray rest = text.mid(used);
  if (rest == " unanswered")
    t.answered = false;
  else if (!rest.isEmpty())
    return std::nullopt;
  return t;
}

// The bytes dropped one line of the reply log tells of; nothing for any
// other line.
inline std::optional<SimDropped> ParseSimDroppedLine(const QByteArray& line) {
  const QByteArray text = line.trimmed();
  SimDropped d;
  char hex[2 * 5000 + 1] = {};
  int used = -1;
  if (std::sscanf(text.constData(), "dropped %10000[0-9A-F] read_us %" SCNu64 "%n", hex, &d.readUs, &used) != 2 ||
      used != int(text.size()) || !detail::SimHex(hex, &d.bytes))
    return std::nullopt;
  return d;
}

// What a simulator answers as, and the requests it took in, the replies
// it wrote and what it dropped, the most recent kKept of each.
class SimLateLog {
 public:
  static constexpr size_t kKept = 8192;
  // What the simulator answers as: its stations and protocols.
  std::vector<int> stations;
  bool modbus = true;
  bool ascii = false;
  // When it began to answer (TimeGetUs): no try given up before is its.
  uint64_t startedUs = 0;
  // Brings in what was logged since the last call (the simulator
  // program's log); none when it is added as it happens.
  std::function<void()> fetch;

  // From any thread.
  void Add(SimReply r) {
    std::lock_guard<std::mutex> g(m_);
    replies_.push_back(std::move(r));
    if (replies_.size() > kKept) replies_.pop_front();
  }
  void AddTaken(SimTaken t) {
    std::lock_guard<std::mutex> g(m_);
    taken_.push_back(std::move(t));
    if (taken_.size() > kKept) taken_.pop_front();
  }
  void AddDropped(SimDropped d) {
    std::lock_guard<std::mutex> g(m_);
    dropped_.push_back(std::move(d));
    if (dropped_.size() > kKept) dropped_.pop_front();
  }
  std::vector<SimReply> Replies() const {
    if (fetch) fetch();
    std::lock_guard<std::mutex> g(m_);
    return {replies_.begin(), replies_.end()};
  }
  SimSeen Seen() const {
    if (fetch) fetch();
    std::lock_guard<std::mutex> g(m_);
    return {{taken_.begin(), taken_.end()}, {replies_.begin(), replies_.end()}, {dropped_.begin(), dropped_.end()}};
  }

 private:
  mutable std::mutex m_;
  std::deque<SimReply> replies_;
  std::deque<SimTaken> taken_;
  std::deque<SimDropped> dropped_;
};

// What the tries of a missed controller's last request and the
// simulator's side of them tell.
struct MissJudgement {
  enum Kind {
    kPending,       // the simulator has not told all of its side of the tries yet
    kExcused,       // the line was late: the program lost nothing
    kProgramFault,  // the program lost a reply, or gave a try up too soon
    kNoExcuse,      // nothing tells that the line was late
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

// Whether a request the simulator took in (station, bytes) is the frame of
// try t.
inline bool RequestIs(int station, const std::vector<uint8_t>& request, const SGivenUpTry& t) {
  return station == t.Axis + 1 && request.size() == t.Len &&
         std::memcmp(request.data(), t.Frame, std::min(t.Len, kTryLogFrameMax)) == 0;
}

// Whether the simulator's reply r answers the request of try t.
inline bool ReplyAnswers(const SimReply& r, const SGivenUpTry& t) { return RequestIs(r.station, r.request, t); }

// Whose the bytes beginning with p (n of them) look like: a Modbus frame's
// station and function code, an old-protocol frame's axis and command.
inline std::string FrameWho(const uint8_t* p, size_t n, bool ascii) {
  char b[64];
  if (ascii) {
    if (n >= 4 && p[0] == 0x02 && p[2] >= 0x20 && p[2] < 0x7F && p[3] >= 0x20 && p[3] < 0x7F) {
      std::snprintf(b, sizeof b, "axis '%c', command '%c'", p[2], p[3]);
      return b;
    }
    return n > 0 && p[0] == 0x02 ? "the beginning of a frame" : "no frame's beginning";
  }
  if (n < 2) return n == 1 ? "station " + std::to_string(p[0]) : std::string("nothing");
  std::snprintf(b, sizeof b, "station %d, function %02X", p[0], p[1]);
  return b;
}

// Whether the n bytes whose first headLen are head are the simulator's reply
// r, whole.
inline bool IsReplyBytes(const uint8_t* head, size_t headLen, size_t n, const SimReply& r) {
  return !r.reply.empty() && r.reply.size() == n && headLen <= n &&
         std::memcmp(r.reply.data(), head, std::min(headLen, n)) == 0;
}

// Of the simulator's replies `own` (those to the tries of one request: an
// answer to any try of it is an answer to it), the one the n bytes
// beginning with head are, whole (prefix: their beginning only), the last
// such begun by seenUs (no reply is read before it was written); none when
// they are no such reply.
inline const SimReply* SameRequestReply(const uint8_t* head, size_t headLen, size_t n,
                                        const std::vector<const SimReply*>& own, uint64_t seenUs,
                                        bool prefix = false) {
  const SimReply* found = nullptr;
  for (const SimReply* r : own) {
    if (!r || r->beganUs > seenUs) continue;
    if (prefix ? (n > 0 && r->reply.size() > n && std::memcmp(r->reply.data(), head, std::min(headLen, n)) == 0)
               : IsReplyBytes(head, headLen, n, *r))
      found = r;
  }
  return found;
}

// What the try's receives read in its window, piece by piece, from its
// write: "N bytes at +X ms (station S, function F)", a frame passed over
// marked so, bytes dropped unread too.
inline std::string PiecesText(const SGivenUpTry& t) {
  std::string s;
  const auto& ps = t.Pieces;
  for (size_t i = 0; i < ps.Count; ++i) {
    const CCommUnit::SPiece& p = ps.Piece[i];
    char b[48];
    std::snprintf(b, sizeof b, "%u bytes at +%.1f ms", p.Bytes,
                  (static_cast<double>(p.AtUs) - static_cast<double>(t.WrittenUs)) / 1000.0);
    s += (i ? ", " : "") + std::string(b);
    switch (p.Kind) {
      case CCommUnit::EPiece::kRead: s += " (" + FrameWho(p.Head, p.HeadLen, t.Ascii) + ")"; break;
      case CCommUnit::EPiece::kKept: s += " read again, kept behind a frame"; break;
      case CCommUnit::EPiece::kPassedOver: s += " passed over as a whole frame of " + FrameWho(p.Head, p.HeadLen, t.Ascii); break;
      case CCommUnit::EPiece::kDropped: s += " dropped unread"; break;
    }
  }
  if (ps.More > 0) s += " and " + std::to_string(ps.More) + " pieces more";
  return s.empty() ? "nothing" : s;
}

// How the simulator's reply r came against try t: when its first and last
// byte were written, from the try's write.
inline std::string ReplyTimesText(const SimReply& r, const SGivenUpTry& t) {
  if (r.reply.empty()) return "its bytes untold";
  char b[160];
  std::snprintf(b, sizeof b, "its %zu bytes written from +%.1f to +%.1f ms", r.reply.size(),
                (static_cast<double>(r.beganUs) - static_cast<double>(t.WrittenUs)) / 1000.0,
                (static_cast<double>(r.endedUs) - static_cast<double>(t.WrittenUs)) / 1000.0);
  return b;
}

// Judges the miss of axis from the tries the program gave up since the
// wait began (oldest first) and what a simulator that speaks Modbus RTU,
// the old protocol or both told of its side: the last request given up for
// the axis in a protocol the simulator speaks, try by try. The simulator
// reads the tries in the order they were written: the k-th request of the
// station with their frame it took in (from the first try's write on; its
// arrival times are whole ms) is the k-th try, and the reply to that
// request is that try's.
//
// A try is judged first by what its receives read in its window: the
// simulator's answer to its request (to any try of it: each is an answer
// to it) read whole and passed over, or refused, or its beginning read and
// nothing made of it, was lost by the program. A try given up on its
// time-out is then judged by the program's own record of its last look:
// one looked at for the last time before its window had passed (less a ms:
// the link counts whole ms), given a window shorter than the line's for
// the station, or given up with bytes that waited at that look left
// unread, was lost by the program; one given up holding the beginning of a
// frame, or having read what it made nothing of (but whole replies to
// other requests), excuses nothing, unless what it held began its answer
// and nothing more waited, the rest due by the look and written after it.
// With nothing waiting, nothing held and nothing of its own read after its
// whole window the program lost nothing on that try. A try that ended on
// bytes that did not fit excuses nothing where the simulator wrote its
// reply while it waited, nor where it ended before its window had passed,
// but on the rest of an answer the simulator was still writing past its
// due time when the try was written, on the beginning of its answer whose
// rest, due in time, the simulator wrote after the try had ended, or on a
// reply the simulator wrote late to an earlier try of the station that the
// program lost nothing on.
//
// Where the program lost nothing, the miss is the line's lateness (excused)
// only where a reply, written as the simulator's own answer asked it from
// the try's write on (and its station's replies in order), would have come
// while the program still waited; a request the program wrote to the
// station after the tries excuses nothing either.
inline MissJudgement JudgeMiss(int axis, const std::vector<SGivenUpTry>& tries, const SimSeen& sim, bool modbus,
                               bool ascii) {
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
  const size_t n = req.size();
  // The time from `from` to `us`.
  auto ms = [](uint64_t us, uint64_t from) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f ms", (static_cast<double>(us) - static_cast<double>(from)) / 1000.0);
    return std::string(b);
  };
  auto tryText = [&](const SGivenUpTry& t) {
    return "try " + std::to_string(t.Try + 1) + " of " + who + "'s request " + TryFrameText(t) + " (written at " +
           std::to_string(t.WrittenUs) + " us, last looked at " + ms(t.GaveUpUs, t.WrittenUs) + " later with " +
           std::to_string(t.Waiting) + " bytes waiting, given up with code " + std::to_string(t.Code) +
           ", its window " + std::to_string(t.TimeoutMs) + " ms)";
  };

  // The simulator's side of each try, by order.
  std::vector<const SimTaken*> own;
  for (const SimTaken& r : sim.taken)
    if (RequestIs(r.station, r.request, first) && r.arrivedUs + 1000 >= first.WrittenUs) own.push_back(&r);
  std::vector<const SimTaken*> took(n, nullptr);
  std::vector<const SimReply*> answer(n, nullptr);
  for (size_t k = 0; k < n && k < own.size(); ++k) {
    took[k] = own[k];
    for (const SimReply& r : sim.replies)
      if (r.station == own[k]->station && r.read == own[k]->read && r.arrivedUs == own[k]->arrivedUs) answer[k] = &r;
  }
  // What the simulator did with try k, and when, from its write.
  auto side = [&](size_t k) {
    const SGivenUpTry& t = req[k];
    if (!took[k]) return std::string("the simulator did not take its request in");
    std::string s = "the simulator took it in " + ms(took[k]->arrivedUs, t.WrittenUs) + " after it was written";
    const SimReply* r = answer[k];
    if (!r) return s + (took[k]->answered ? " and has written no reply to it" : " and was to answer nothing");
    s += " and began its reply " + ms(r->beganUs, t.WrittenUs) + " after the try was written, ";
    s += r->beganUs >= t.GaveUpUs ? ms(r->beganUs, t.GaveUpUs) + " after the program gave it up"
                                  : ms(t.GaveUpUs, r->beganUs) + " before the program's last look at it";
    char b[96];
    std::snprintf(b, sizeof b, " (asked %.1f ms after the request came%s)", static_cast<double>(r->askedUs) / 1000.0,
                  r->dueUs > r->askedUs ? ", and held behind its station's replies before it" : "");
    return s + b;
  };

  // Each try waited its whole window: the window the link gave it, never
  // less than the line's own for the station, from its write to its last
  // look.
  auto waitedWhole = [](const SGivenUpTry& t) {
    const int64_t waitedUs = static_cast<int64_t>(t.GaveUpUs) - static_cast<int64_t>(t.WrittenUs);
    return t.TimeoutMs >= LeastTryWindowMs(t) && waitedUs + 1000 >= int64_t{t.TimeoutMs} * 1000;
  };
  // What a try's receives read in its window, set against the replies the
  // simulator wrote: the bytes read from the line, those of them in whole
  // frames it passed over that were the simulator's replies to other
  // requests, and a frame it passed over that was the simulator's own
  // answer to its request (to any try of it: each is an answer to it).
  struct SRead {
    size_t read = 0;
    size_t others = 0;
    const SimReply* own = nullptr;
    const SimReply* ownBegun = nullptr;  // a piece read that began the simulator's answer to its request
    bool more = false;                   // pieces beyond those kept
  };
  // The simulator's replies to the tries of the request judged, told by
  // their order; of another request given up, those to any request the
  // same as its tries'.
  std::vector<const SimReply*> ownReplies;
  for (const SimReply* r : answer)
    if (r) ownReplies.push_back(r);
  auto repliesTo = [&](const SGivenUpTry& g) {
    std::vector<const SimReply*> v;
    for (const SimReply& r : sim.replies)
      if (ReplyAnswers(r, g)) v.push_back(&r);
    return v;
  };
  auto readOf = [&sim](const SGivenUpTry& t, const std::vector<const SimReply*>& own) {
    SRead r;
    r.more = t.Pieces.More > 0;
    for (size_t i = 0; i < t.Pieces.Count; ++i) {
      const CCommUnit::SPiece& p = t.Pieces.Piece[i];
      if (p.Kind == CCommUnit::EPiece::kRead) {
        r.read += p.Bytes;
        for (const SimReply* o : own)
          if (o->beganUs <= p.AtUs && !o->altered && o->reply.size() >= p.HeadLen &&
              p.HeadLen > 0 && std::memcmp(o->reply.data(), p.Head, p.HeadLen) == 0)
            r.ownBegun = o;
      }
      if (p.Kind != CCommUnit::EPiece::kPassedOver) continue;
      const SimReply* mine = SameRequestReply(p.Head, p.HeadLen, p.Bytes, own, p.AtUs);
      // A frame that is as well, byte for byte, the reply to another
      // request (two reads the same, one after the other) is neither's.
      const bool theirs = std::any_of(sim.replies.begin(), sim.replies.end(), [&](const SimReply& o) {
        return o.beganUs <= p.AtUs && std::find(own.begin(), own.end(), &o) == own.end() &&
               IsReplyBytes(p.Head, p.HeadLen, p.Bytes, o);
      });
      if (mine && !mine->altered && !theirs) {
        if (!r.own) r.own = mine;
      } else if (theirs && !mine) {
        r.others += p.Bytes;
      }
    }
    return r;
  };
  // Whether the try read nothing but the replies to other requests.
  auto readNothingOwn = [](const SRead& r) { return !r.more && !r.own && r.read == r.others; };
  // A try the program lost nothing on: given up on its time-out after its
  // whole window, with nothing waiting or held at its last look, having
  // read nothing in its window but the replies to other requests.
  auto clean = [&](const SGivenUpTry& t) {
    return t.Code == kErrRecvTimeout && waitedWhole(t) && t.Waiting == 0 && t.Unread == 0 && t.Held == 0 &&
           readNothingOwn(readOf(t, repliesTo(t)));
  };
  // The frame a try held at its end (begun, or the one it ended on).
  auto heldText = [](const SGivenUpTry& t) {
    return std::to_string(t.Held) + " bytes (" + FrameWho(t.HeldHead, std::min(t.Held, kLookHeadMax), t.Ascii) + ")";
  };
  // The first verdict the tries' own records give, try by try.
  auto perTry = [&]() -> std::optional<MissJudgement> {
    for (size_t k = 0; k < n; ++k) {
      const SGivenUpTry& t = req[k];
      const int least = LeastTryWindowMs(t);
      if (t.TimeoutMs < least)
        return MissJudgement{MissJudgement::kProgramFault, "the program gave " + tryText(t) + " a window of " +
                                                  std::to_string(t.TimeoutMs) + " ms, less than the " +
                                                  std::to_string(least) + " ms the line gives a reply of " + who};
      const std::string early = "the program ended " + tryText(t) + " " +
                                ms(t.WrittenUs + static_cast<uint64_t>(t.TimeoutMs) * 1000, t.GaveUpUs) +
                                " before its window had passed";
      const SRead read = readOf(t, ownReplies);
      const std::string pieces = "; in its window it read " + PiecesText(t);
      if (read.own)
        return MissJudgement{MissJudgement::kProgramFault,
                "the program read the simulator's answer to the request of " + tryText(t) + " whole (" +
                    ReplyTimesText(*read.own, t) + ") and passed it over" + pieces + "; " + side(k) +
                    ": the program lost it"};
      const size_t heldShown = std::min(t.Held, kLookHeadMax);
      if (t.Code == kErrRecvTimeout) {
        // The simulator's answer the frame held at the look begins.
        const SimReply* begun =
            t.Held > 0 ? SameRequestReply(t.HeldHead, heldShown, t.Held, ownReplies, t.GaveUpUs, true) : nullptr;
        // Its own answer read, and nothing of it held or all of it: lost,
        // whether the try was then given up early or not.
        const bool wholeHeld = t.Held > 0 && SameRequestReply(t.HeldHead, heldShown, t.Held, ownReplies, t.GaveUpUs);
        if ((t.Held == 0 || wholeHeld) && !readNothingOwn(read) && read.ownBegun)
          return MissJudgement{MissJudgement::kProgramFault,
                  "the program read " +
                      std::string(read.read >= read.ownBegun->reply.size() ? "" : "the beginning of ") +
                      "the simulator's answer to the request of " + tryText(t) + " (" +
                      ReplyTimesText(*read.ownBegun, t) + ") and made nothing of it" + pieces + "; " + side(k) +
                      ": the program lost it"};
        if (!waitedWhole(t))
          return MissJudgement{MissJudgement::kProgramFault,
                              early + ": it gave up a reply that could still come in time" + pieces + "; " + side(k)};
        if (t.Unread > 0)
          return MissJudgement{MissJudgement::kProgramFault,
                  "the program gave up " + tryText(t) + " with " + std::to_string(t.Unread) + " of the " +
                      std::to_string(t.Waiting) + " bytes waiting on the line at its last look unread; " + side(k) +
                      ": the program lost it"};
        if (t.Held > 0) {
          // The beginning of the simulator's answer held, all the try read
          // but the replies to other requests, nothing more on the line at
          // the look, the answer's rest due before it: the line had not
          // handed the rest over in time.
          if (begun && !begun->altered && begun->dueEndUs <= t.GaveUpUs && t.Waiting == 0 && !read.more &&
              read.read == read.others + t.Held)
            continue;
          return MissJudgement{MissJudgement::kNoExcuse,
                  "the program gave up " + tryText(t) + " holding " + heldText(t) + " of a frame that had not ended" +
                      pieces + "; " + side(k) +
                      (begun ? " (" + ReplyTimesText(*begun, t) + ")" : std::string(": no reply of the simulator's "
                                                                                    "to the request begins so")) +
                      ": nothing tells that the line kept the rest"};
        }
        if (t.Waiting > 0)
          return MissJudgement{MissJudgement::kNoExcuse, "the program read the " + std::to_string(t.Waiting) +
                                                " bytes waiting at its last look at " + tryText(t) +
                                                " and made nothing of them" + pieces + "; " + side(k)};
        if (!readNothingOwn(read))
          return MissJudgement{MissJudgement::kNoExcuse,
                  "the program read " + std::to_string(read.read - read.others) + " bytes in the window of " +
                      tryText(t) + " that were no reply to another request, and made nothing of them" + pieces + "; " +
                      side(k)};
        continue;
      }
      // The try ended on bytes that did not fit. The simulator's own answer
      // to the request, refused, was lost by the program.
      if (const SimReply* own = SameRequestReply(t.HeldHead, heldShown, t.Held, ownReplies, t.GaveUpUs); own && !own->altered)
        return MissJudgement{MissJudgement::kProgramFault, "the program refused the simulator's answer to the request of " +
                                                  tryText(t) + " (" + ReplyTimesText(*own, t) + ")" + pieces + "; " +
                                                  side(k) + ": the program lost it"};
      // The simulator's reply to it as a fault altered it: the try failed
    // as the test asked, and the reply counts as none.
    if (const SimReply* r = answer[k]; r && r->altered && IsReplyBytes(t.HeldHead, heldShown, t.Held, *r)) continue;
    // Where it began with the rest of a reply the simulator was still
      // writing when the try was written, due before, or held the beginning
      // of the answer whose rest, due in time, the simulator wrote after the
      // try had ended, the line was late: a controller neither answers two
      // requests at once nor pauses inside its answer.
      const auto restOf = [&t](const SimReply& r) {
        if (r.beganUs >= t.WrittenUs || r.dueEndUs > t.WrittenUs || r.endedUs <= t.WrittenUs || t.Held == 0)
          return false;
        for (size_t o = 1; o < r.reply.size(); ++o) {
          const size_t cmp = std::min({r.reply.size() - o, t.Held, kLookHeadMax});
          if (std::memcmp(r.reply.data() + o, t.HeldHead, cmp) == 0) return true;
        }
        return false;
      };
      if (std::any_of(sim.replies.begin(), sim.replies.end(), restOf)) continue;
      if (const SimReply* begun = SameRequestReply(t.HeldHead, heldShown, t.Held, ownReplies, t.GaveUpUs, true);
          begun && !begun->altered && begun->dueEndUs <= t.GaveUpUs && begun->endedUs > t.GaveUpUs)
        continue;
      if (const SimReply* r = answer[k]; r && r->beganUs >= t.WrittenUs && r->beganUs < t.GaveUpUs)
        return MissJudgement{MissJudgement::kNoExcuse, "the simulator wrote a reply to " + tryText(t) + " (" +
                                              ReplyTimesText(*r, t) + "), and the try ended on " + heldText(t) +
                                              " that did not fit (code " + std::to_string(t.Code) + ")" + pieces +
                                              ": spoilt on its way or taken apart by the program"};
      if (waitedWhole(t)) continue;
      // Ended early on a reply of the station to an earlier try (of this
      // request or another) that the program lost nothing on, begun before
      // this one ended.
      const auto lateStray = [&](const SimReply& r) {
        if (r.station != axis + 1 || r.beganUs > t.GaveUpUs || &r == answer[k]) return false;
        return std::any_of(tries.begin(), tries.end(), [&](const SGivenUpTry& g) {
          return g.Axis == axis && g.WrittenUs < t.WrittenUs && ReplyAnswers(r, g) && clean(g) &&
                 r.arrivedUs + 1000 >= g.WrittenUs;
        });
      };
      if (std::any_of(sim.replies.begin(), sim.replies.end(), lateStray)) continue;
      return MissJudgement{MissJudgement::kNoExcuse, early + ", on what the line gave it" + pieces +
                                            ": nothing tells that the simulator was late"};
    }
    return std::nullopt;
  };
  const std::optional<MissJudgement> tried = perTry();
  if (tried && tried->kind == MissJudgement::kProgramFault) return *tried;
  // A request of the station the simulator took in after these tries
  // (beyond their own): the program wrote to it again, and the tries given
  // up did not cost the controller.
  for (const SimTaken& r : sim.taken) {
    if (r.station != axis + 1 || r.arrivedUs + 1000 < last.WrittenUs) continue;
    if (std::find(took.begin(), took.end(), &r) != took.end()) continue;
    return {MissJudgement::kNoExcuse, "the program gave up " + tryText(last) + ", but wrote to " + who +
                                          " again after it (the simulator took in the request " +
                                          FrameHex(r.request.data(), r.request.size()) + " " +
                                          ms(r.arrivedUs, last.GaveUpUs) +
                                          " after the try was given up): no reply lost on the line cost the "
                                          "controller" + (tried ? "; of the tries: " + tried->text : std::string())};
  }
  if (tried) return *tried;
  // When each reply would have come, had the simulator taken each try in
  // as it was written and answered as its answer asked, in order; the
  // program waited until the last try's window ended.
  const uint64_t endUs = last.WrittenUs + static_cast<uint64_t>(last.TimeoutMs) * 1000;
  uint64_t prev = 0;
  std::string sides;
  bool inTime = false, toCome = false, answered = false;
  for (size_t k = 0; k < n; ++k) {
    sides += (k ? "; try " : "try ") + std::to_string(k + 1) + ": " + side(k);
    if (!took[k] || (took[k]->answered && !answer[k])) toCome = true;
    if (answer[k] && answer[k]->altered) sides += " (altered by a fault)";
    if (!answer[k] || answer[k]->altered) continue;
    answered = true;
    prev = std::max(prev, req[k].WrittenUs + static_cast<uint64_t>(std::max<int64_t>(answer[k]->askedUs, 0)));
    if (prev < endUs) inTime = true;
  }
  const std::string lastText = tryText(last);
  // Tries the simulator never took in, though it went on to take in a
  // request written after the last was given up: the line lost them, and
  // what the simulator read and dropped meanwhile tells how.
  const auto later = std::find_if(sim.taken.begin(), sim.taken.end(),
                                  [&](const SimTaken& r) { return r.arrivedUs > last.GaveUpUs; });
  if (later != sim.taken.end() && std::none_of(took.begin(), took.end(), [](const SimTaken* t) { return t; })) {
    std::string dropped;
    for (const SimDropped& d : sim.dropped) {
      if (d.readUs < first.WrittenUs || d.readUs > later->arrivedUs + 1000) continue;
      dropped += (dropped.empty() ? "; meanwhile it dropped " : ", ") + std::to_string(d.bytes.size()) +
                 " bytes read at +" + ms(d.readUs, first.WrittenUs) + " (" +
                 FrameHex(d.bytes.data(), std::min<size_t>(d.bytes.size(), 24)) + (d.bytes.size() > 24 ? " ..." : "") +
                 ")";
    }
    return {MissJudgement::kExcused, "the simulator took none of the " + std::to_string(n) + " tries of " + who +
                                         "'s request in, the last " + lastText + ", though it took in the request " +
                                         FrameHex(later->request.data(), later->request.size()) + " of station " +
                                         std::to_string(later->station) + " " + ms(later->arrivedUs, last.GaveUpUs) +
                                         " after the last was given up: the line lost them" +
                                         (dropped.empty() ? "; it dropped nothing it read" : dropped)};
  }
  if (inTime)
    return {MissJudgement::kExcused, "every try of " + who + "'s request was given up after its whole window with "
                                         "nothing of a reply waiting on the line at its last look, the last " +
                                         lastText + ": the line was late (" + sides + ")"};
  if (toCome) return {MissJudgement::kPending, lastText + ": " + sides};
  if (!answered)
    return {MissJudgement::kNoExcuse, lastText + ": the simulator answered none of the tries (" + sides + ")"};
  return {MissJudgement::kNoExcuse, lastText + ": the simulator was asked to answer past the program's wait, in its "
                                               "station's order (" + sides + ")"};
}

// A scan whose misses the simulator's or the line's lateness excused is run
// once more (connect pressed once more), at most this many times: a scan
// after that which misses too fails, whoever was late.
constexpr int kScanExcusesMax = 3;

// How long a reply the program gave up is waited for before its miss is
// judged without it: the longest reply time-out of the link.
constexpr int kMissReplyWaitMs = 3000;

// Judges the misses of the axes from the tries the program gave up since
// sinceUs and what the simulator `sim` told, waiting (with waitUntil,
// which returns once its condition holds or its ms have passed) while the
// simulator's side of a try given up may still come, and before an excuse
// until the simulator has told of a request taken in or a reply written
// since the judgement began (what it did before has then been told: a
// later request of a missed axis too), at most kMissReplyWaitMs: the
// judgement of the first axis not excused, else every axis's excuse.
inline MissJudgement JudgeMisses(const SimLateLog& sim, uint64_t sinceUs, const std::vector<int>& missed,
                                 const std::function<bool(const std::function<bool()>&, int)>& waitUntil) {
  MissJudgement j;
  if (missed.empty()) return {MissJudgement::kNoExcuse, "no station was missed"};
  const uint64_t beganUs = TimeGetUs();
  waitUntil(
      [&] {
        const std::vector<SGivenUpTry> tries = TriesGivenUpSince(sinceUs);
        const SimSeen seen = sim.Seen();
        std::string excuses;
        for (int a : missed) {
          j = JudgeMiss(a, tries, seen, sim.modbus, sim.ascii);
          if (j.kind != MissJudgement::kExcused) break;
          excuses += (excuses.empty() ? "" : "; ") + j.text;
        }
        if (j.kind != MissJudgement::kExcused) return j.kind != MissJudgement::kPending;
        j.text = excuses;
        return std::any_of(seen.replies.begin(), seen.replies.end(),
                           [&](const SimReply& r) { return r.beganUs >= beganUs; }) ||
               std::any_of(seen.taken.begin(), seen.taken.end(),
                           [&](const SimTaken& r) { return r.arrivedUs >= beganUs; });
      },
      kMissReplyWaitMs);
  if (j.kind == MissJudgement::kPending) {
    j.kind = MissJudgement::kNoExcuse;
    j.text += " (all the simulator told within " + std::to_string(kMissReplyWaitMs) + " ms)";
  }
  return j;
}

}  // namespace tavi::test
