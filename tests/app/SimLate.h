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
// program gave up for it (JudgeMiss) by one rule. On a pseudo-terminal
// nothing is lost or changed on the way unless a fault was asked for: the
// simulator's record is the evidence, the program's explains. The miss is
// the line's (the simulator's) only where the simulator's record shows it
// late for a try: it read the try's request after the try was given up, or
// wrote the reply's last byte after the program's last look though it was
// due before it, or wrote glued in front of the reply the reply of another
// request or of an earlier try that it still wrote after the try though due
// before. Then connect may be pressed once more (WaitScanFound). A fault
// asked for (no reply, a reply asked past the look, altered or lost) excuses
// nothing. Everything else is the program's fault, named with both records:
// a reply whose last byte went before the look and that was neither waiting
// nor read, or read and made nothing of; request bytes the simulator dropped
// that are the try's own frame; a request that never reached the simulator.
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
#include "link/AsciiFrame.h"
#include "link/AsciiTransaction.h"
#include "link/Crc.h"
#include "link/RxFrame.h"
#include "link/TryLog.h"
#include "platform/Clock.h"
#include "sim/SimServer.h"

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
  bool lost = false;             // the in-process line lost it on its way, as the test asked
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

// Keeps in `log` every request the simulator's server takes in and every
// reply it writes from now on; lost, asked as each reply has been written,
// tells whether the line lost it on its way, as a test asked.
inline void KeepLateReplies(sim::CSimServer& server, SimLateLog& log, std::function<bool()> lost = {}) {
  if (log.startedUs == 0) log.startedUs = TimeGetUs();
  server.SetDropHook([&log](const sim::SSimDropped& d) { log.AddDropped({d.Data, d.ReadAtUs}); });
  server.SetTakeHook([&log](const sim::SSimTaken& t) {
    log.AddTaken({t.Station, t.Request, t.ArrivedAtUs, t.Read, t.Answered});
  });
  server.SetLateHook([&log, lost = std::move(lost)](const sim::SSimLate& r) {
    log.Add({r.Station, r.Request, r.ArrivedAtUs, r.DueUs, r.BeganAtUs, r.Read, r.AskedUs, r.EndedAtUs, r.DueEndAtUs,
             r.Reply, r.Altered, lost && lost()});
  });
}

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

// Whether the bytes of a piece, a held frame or a dropped run (head: the
// first headLen of them) begin as the simulator's reply r does.
inline bool BeginsAs(const uint8_t* head, size_t headLen, const SimReply& r) {
  return headLen > 0 && !r.reply.empty() && r.reply.size() >= headLen &&
         std::memcmp(r.reply.data(), head, headLen) == 0;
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

// The time from `from` to `us`, "+X.Y ms" (or "-X.Y ms").
inline std::string MsFrom(uint64_t us, uint64_t from) {
  char b[32];
  std::snprintf(b, sizeof b, "%+.1f ms", (static_cast<double>(us) - static_cast<double>(from)) / 1000.0);
  return b;
}

// What the simulator last read and answered, for a wait that was not met:
// how many requests it took in and replies it wrote, and the last of each
// (station, first bytes, how long ago); "unanswered" for a request that
// gets no reply.
inline std::string SimLastText(const SimLateLog& log) {
  const SimSeen s = log.Seen();
  const uint64_t now = TimeGetUs();
  const auto head = [](const std::vector<uint8_t>& f) {
    constexpr size_t kShown = 12;
    return FrameHex(f.data(), std::min(f.size(), kShown)) + (f.size() > kShown ? " ..." : "");
  };
  const auto ago = [now](uint64_t us) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f ms ago", (static_cast<double>(now) - static_cast<double>(us)) / 1000.0);
    return std::string(b);
  };
  std::string t = "the simulator took in ";
  if (s.taken.empty()) {
    t += "no request";
  } else {
    const SimTaken& k = s.taken.back();
    t += std::to_string(k.read) + " requests, the last for station " + std::to_string(k.station) + " (" +
         head(k.request) + ") " + ago(k.arrivedUs) + (k.answered ? "" : ", unanswered");
  }
  t += "; it wrote ";
  if (s.replies.empty()) {
    t += "no reply";
  } else {
    const SimReply& r = s.replies.back();
    t += "the reply to request " + std::to_string(r.read) + " (" + head(r.reply) + ") last, its last byte " +
         ago(r.endedUs);
  }
  return t;
}

// What the program's record of try t tells of the simulator's reply r,
// whose last byte went before the try's last look: how it lost it.
inline std::string HowLost(const SGivenUpTry& t, const SimReply& r) {
  const size_t held = std::min(t.Held, kLookHeadMax);
  const bool heldWhole = t.Held == r.reply.size() && BeginsAs(t.HeldHead, held, r);
  std::string how;
  for (size_t i = 0; i < t.Pieces.Count && how.empty(); ++i) {
    const CCommUnit::SPiece& p = t.Pieces.Piece[i];
    if (p.Kind == CCommUnit::EPiece::kPassedOver && p.Bytes == r.reply.size() && BeginsAs(p.Head, p.HeadLen, r))
      how = "its receive read it whole and passed it over";
  }
  if (how.empty() && heldWhole)
    how = t.Code == kErrRecvTimeout
              ? "its receive held it whole at the look and gave it up"
              : "its receive ended on it whole and refused it (code " + std::to_string(t.Code) + ")";
  if (how.empty() && t.Held > 0 && BeginsAs(t.HeldHead, held, r))
    how = "it held its first " + std::to_string(t.Held) + " bytes at the look, its last byte already written";
  for (size_t i = 0; i < t.Pieces.Count && how.empty(); ++i) {
    const CCommUnit::SPiece& p = t.Pieces.Piece[i];
    if ((p.Kind == CCommUnit::EPiece::kRead || p.Kind == CCommUnit::EPiece::kKept) && BeginsAs(p.Head, p.HeadLen, r))
      how = "its receive read it and made nothing of it";
  }
  if (how.empty() && t.Unread > 0)
    how = "it left " + std::to_string(t.Unread) + " of the " + std::to_string(t.Waiting) +
          " bytes waiting at the look unread";
  if (how.empty() && t.Held > 0)
    how = "it held " + std::to_string(t.Held) + " bytes (" + FrameWho(t.HeldHead, held, t.Ascii) + ") at the look";
  if (how.empty() && t.BytesRead() > 0)
    how = "its receives read " + std::to_string(t.BytesRead()) + " bytes and made nothing of them";
  if (how.empty())
    how = "nothing of it was waiting at the look, and its receives read nothing: it was lost before the program's "
          "record noted anything";
  return how + "; in its window it read " + PiecesText(t);
}

// How many tries the link gives a request.
constexpr int kLinkTries = 3;

// Judges the miss of axis from the tries the program gave up since the wait
// began (oldest first) and what a simulator that speaks Modbus RTU, the old
// protocol or both told of its side. The request judged is the last of the
// axis, in a protocol the simulator speaks, that the program gave up to its
// last try (else the last it gave a try of up). The simulator reads requests
// in the order they were written: the k-th request of the station with its
// frame it took in (from the first try's write on) is the k-th try that
// reached it, and the reply to that request is that try's; a reply to any
// try of the request answers each later try too.
//
// On a pseudo-terminal nothing is lost or changed on the way unless a fault
// was asked for, and the program's last look at the line has the driver hand
// over what it holds: the simulator's record is the evidence, the program's
// explains. A try is the line's only where the simulator's record shows it
// late for that try: the last byte of a reply to the request went after the
// program's last look, though it was due by then had the simulator read the
// request as it was written (a request read after the try was given up is
// so), or the reply of another request (or of an earlier try) that was due
// before the try was written and went after it came in front of the reply,
// glued to it (or, another request's, the try ended on it). A try a fault
// the test asked for spoilt (no reply, a reply asked past the wait, altered,
// or lost on the line) is the fault's. Every other try the program lost: a
// reply to the request went whole in its window and was neither waiting at
// its look nor read, or read and made nothing of; its request reached the
// simulator spoilt (bytes it dropped that begin as the try's frame does; but
// the try's sound frame glued behind whole sound frames written before it,
// all read after the try was given up, was read late) or never reached it;
// it was given a window shorter than the line's, or given up before its
// window had passed. A try the program lost fails the miss as the program's;
// else a try the line was late for excuses it; else the faults asked for
// stand.
inline MissJudgement JudgeGivenUp(const std::vector<SGivenUpTry>& req, const SimSeen& sim);

inline MissJudgement JudgeMiss(int axis, const std::vector<SGivenUpTry>& tries, const SimSeen& sim, bool modbus,
                               bool ascii) {
  // The axis' tries in a protocol the simulator speaks, request by request.
  std::vector<std::vector<SGivenUpTry>> requests;
  for (const SGivenUpTry& t : tries) {
    if (t.Axis != axis || !(t.Ascii ? ascii : modbus)) continue;
    const SGivenUpTry* prev = requests.empty() ? nullptr : &requests.back().back();
    const bool same = prev && t.Try == prev->Try + 1 && t.Len == prev->Len &&
                      std::memcmp(t.Frame, prev->Frame, kTryLogFrameMax) == 0;
    if (!same) requests.emplace_back();
    requests.back().push_back(t);
  }
  if (requests.empty())
    return {MissJudgement::kNoExcuse, "the program gave up no request of station " + std::to_string(axis + 1) +
                                          ": no reply was lost on the line"};
  const std::vector<SGivenUpTry>* chosen = &requests.back();
  for (auto it = requests.rbegin(); it != requests.rend(); ++it)
    if (it->back().Try + 1 >= kLinkTries) {
      chosen = &*it;
      break;
    }
  return JudgeGivenUp(*chosen, sim);
}

// Whether n bytes at f make one frame sound by its own check: a 16-byte
// frame of the old protocol (an enquiry burst, or a checked request), or a
// Modbus frame whose CRC fits.
inline bool SoundFrame(const uint8_t* f, size_t n, bool ascii) {
  if (!ascii) return n >= 4 && ModbusCrcOk(f, n);
  if (n != kAsciiFrameLen || f[0] != 0x02 || f[n - 1] != 0x03) return false;
  return std::all_of(f + 1, f + n - 1, [](uint8_t b) { return b == kAsciiEnq; }) || AsciiChecksumOk(f, n) == 0;
}

// Whether the first n bytes at f are whole sound frames one after another,
// of either protocol (what the program writes around a rate change).
inline bool WholeFrames(const uint8_t* f, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (n - i >= kAsciiFrameLen && SoundFrame(f + i, kAsciiFrameLen, true)) {
      i += kAsciiFrameLen;
      continue;
    }
    size_t len = 4;
    while (len <= n - i && !SoundFrame(f + i, len, false)) ++len;
    if (len > n - i) return false;
    i += len;
  }
  return true;
}

// Where the try's frame, sound by its own check, lies whole in bytes the
// simulator dropped, behind whole sound frames written before it; kNotGlued
// where it does not (a frame the program spoilt or cut, one behind a stray
// byte, or first in what was read).
constexpr size_t kNotGlued = ~size_t{0};
inline size_t GluedWholeAt(const SimDropped& d, const SGivenUpTry& t) {
  const size_t n = t.Len;
  if (n > kTryLogFrameMax || d.bytes.size() <= n || !SoundFrame(t.Frame, n, t.Ascii)) return kNotGlued;
  for (size_t at = 1; at + n <= d.bytes.size(); ++at)
    if (std::memcmp(d.bytes.data() + at, t.Frame, n) == 0 && WholeFrames(d.bytes.data(), at)) return at;
  return kNotGlued;
}

// Judges the tries of one request the program gave up (oldest first; not
// empty) by the rule above, from what the simulator told.
inline MissJudgement JudgeGivenUp(const std::vector<SGivenUpTry>& req, const SimSeen& sim) {
  const std::string who = "station " + std::to_string(req.front().Axis + 1);
  const size_t n = req.size();
  const SGivenUpTry& first = req.front();
  const SGivenUpTry& last = req.back();
  auto tryText = [&](const SGivenUpTry& t) {
    return "try " + std::to_string(t.Try + 1) + " of " + who + "'s request " + TryFrameText(t) + " (written at " +
           std::to_string(t.WrittenUs) + " us, last looked at " + MsFrom(t.GaveUpUs, t.WrittenUs) + " with " +
           std::to_string(t.Waiting) + " bytes waiting, given up with code " + std::to_string(t.Code) +
           ", its window " + std::to_string(t.TimeoutMs) + " ms)";
  };

  // Bytes the simulator dropped that hold the beginning of the tries'
  // frame (its first half at least, or all the bytes from there on): the
  // request reached it spoilt. Each run goes to the first try written by
  // the time it was read.
  std::vector<const SimDropped*> spoilt(n, nullptr);
  const auto holdsFrame = [&first](const SimDropped& d) {
    const size_t frame = std::min(first.Len, kTryLogFrameMax);
    for (size_t at = 0; at + 2 <= d.bytes.size(); ++at) {
      const size_t m = std::min({d.bytes.size() - at, frame, std::max<size_t>(frame / 2, 2)});
      if (std::memcmp(d.bytes.data() + at, first.Frame, m) == 0) return true;
    }
    return false;
  };
  for (const SimDropped& d : sim.dropped) {
    if (!holdsFrame(d)) continue;
    for (size_t k = 0; k < n; ++k)
      if (!spoilt[k] && d.readUs + 1000 >= req[k].WrittenUs) {
        spoilt[k] = &d;
        break;
      }
  }
  // The simulator's side of the other tries, by order.
  std::vector<const SimTaken*> own;
  for (const SimTaken& r : sim.taken)
    if (RequestIs(r.station, r.request, first) && r.arrivedUs + 1000 >= first.WrittenUs) own.push_back(&r);
  std::vector<const SimTaken*> took(n, nullptr);
  std::vector<const SimReply*> answer(n, nullptr);
  const SimTaken* lastOwn = nullptr;
  for (size_t k = 0, o = 0; k < n && o < own.size(); ++k) {
    if (spoilt[k]) continue;
    took[k] = lastOwn = own[o++];
    for (const SimReply& r : sim.replies)
      if (r.station == took[k]->station && r.read == took[k]->read && r.arrivedUs == took[k]->arrivedUs) answer[k] = &r;
  }
  // A request the simulator took in after the tries' own: it has read past
  // whatever of them it has not taken in. After, in the record's order: a
  // request's number counts from 1 again in each simulator started anew (a
  // test that plugs the line in again), the record goes on.
  const SimTaken* past = nullptr;
  for (const SimTaken& r : sim.taken)
    if (!RequestIs(r.station, r.request, first) && (lastOwn ? &r > lastOwn : r.arrivedUs > last.GaveUpUs)) {
      past = &r;
      break;
    }

  enum EVerdict { kLate, kLost, kFault, kPending };
  struct SVerdict {
    EVerdict kind;
    std::string text;
  };
  // What the simulator did with try k, from the try's write.
  auto side = [&](size_t k) {
    const SGivenUpTry& t = req[k];
    if (!took[k]) return std::string("the simulator did not take its request in");
    std::string s = "the simulator took its request in at " + MsFrom(took[k]->arrivedUs, t.WrittenUs);
    const SimReply* r = answer[k];
    if (!r) return s + (took[k]->answered ? " and has written no reply to it" : " and was to answer nothing");
    char b[96];
    std::snprintf(b, sizeof b, " (its answer asked %.1f ms%s)", static_cast<double>(r->askedUs) / 1000.0,
                  r->dueUs > r->askedUs ? ", behind its station's replies before it" : "");
    return s + " and wrote its " + std::to_string(r->reply.size()) + "-byte reply from " +
           MsFrom(r->beganUs, t.WrittenUs) + " to " + MsFrom(r->endedUs, t.WrittenUs) + b;
  };
  // When the last byte of the reply to try k was due, had the simulator
  // read the request as it was written.
  auto dueUs = [&](size_t k) {
    const SimReply& r = *answer[k];
    const uint64_t readLateUs = took[k]->arrivedUs > req[k].WrittenUs ? took[k]->arrivedUs - req[k].WrittenUs : 0;
    return r.dueEndUs - std::min(readLateUs, r.dueEndUs);
  };
  auto replyText = [](const SimReply& r, const SGivenUpTry& t) {
    return "the " + std::to_string(r.reply.size()) + "-byte reply of station " + std::to_string(r.station) + " to " +
           FrameHex(r.request.data(), r.request.size()) + " (due at " + MsFrom(r.dueEndUs, t.WrittenUs) +
           ", written from " + MsFrom(r.beganUs, t.WrittenUs) + " to " + MsFrom(r.endedUs, t.WrittenUs) + ")";
  };
  // A late reply on the line in try t's window: due before the try was
  // written, still going out after; to another request, or to an earlier
  // try of its own.
  auto lateOnLine = [](const SimReply& o, const SGivenUpTry& t) {
    return !o.altered && !o.lost && o.dueEndUs <= t.WrittenUs && o.endedUs > t.WrittenUs;
  };
  auto lateOther = [&](const SimReply& o, const SGivenUpTry& t) {
    return !RequestIs(o.station, o.request, t) && lateOnLine(o, t);
  };
  auto judge = [&](size_t j) -> SVerdict {
    const SGivenUpTry& t = req[j];
    const std::string lost = "the program lost " + tryText(t) + ": ";
    const std::string tried = "try " + std::to_string(t.Try + 1) + ": " + side(j);
    const int least = LeastTryWindowMs(t);
    if (t.TimeoutMs < least)
      return {kLost, lost + "it gave the try a window of " + std::to_string(t.TimeoutMs) + " ms, less than the " +
                         std::to_string(least) + " ms the line gives a reply of " + who + "; " + side(j)};
    const uint64_t windowEndUs = t.WrittenUs + static_cast<uint64_t>(t.TimeoutMs) * 1000;
    if (t.Code == kErrRecvTimeout && t.GaveUpUs + 1000 < windowEndUs)
      return {kLost, lost + "it gave the try up before its window had passed; " + side(j) + "; in its window it read " +
                         PiecesText(t)};
    if (const SimDropped* d = spoilt[j]) {
      // The try's whole frame, sound, behind bytes written before it, all
      // read only after the try was given up: the simulator read late what
      // it would have read apart in time (the scan's bursts in the other
      // protocol before a rate change), and dropped the lot.
      if (const size_t at = GluedWholeAt(*d, t); at != kNotGlued && d->readUs > t.GaveUpUs)
        return {kLate, "try " + std::to_string(t.Try + 1) + ": the simulator read its request at " +
                           MsFrom(d->readUs, t.WrittenUs) + ", after the try was given up at " +
                           MsFrom(t.GaveUpUs, t.WrittenUs) + ", glued behind " + std::to_string(at) +
                           " bytes written before it (" + FrameHex(d->bytes.data(), std::min<size_t>(at, 24)) +
                           (at > 24 ? " ..." : "") + "), and dropped them with it"};
      return {kLost, lost + "its request reached the simulator spoilt: the simulator dropped " +
                         std::to_string(d->bytes.size()) + " bytes read at " + MsFrom(d->readUs, t.WrittenUs) + " (" +
                         FrameHex(d->bytes.data(), std::min<size_t>(d->bytes.size(), 24)) +
                         (d->bytes.size() > 24 ? " ..." : "") + "), the try's own frame"};
    }
    if (!took[j]) {
      if (!past) return {kPending, tried};
      std::string dropped;
      for (const SimDropped& d : sim.dropped)
        if (d.readUs + 1000 >= t.WrittenUs && d.readUs <= past->arrivedUs + 1000)
          dropped += (dropped.empty() ? "; meanwhile it dropped " : ", ") + std::to_string(d.bytes.size()) +
                     " bytes read at " + MsFrom(d.readUs, t.WrittenUs) + " (" +
                     FrameHex(d.bytes.data(), std::min<size_t>(d.bytes.size(), 24)) +
                     (d.bytes.size() > 24 ? " ..." : "") + ")";
      return {kLost, lost + "its request never reached the simulator, which took in the request " +
                         FrameHex(past->request.data(), past->request.size()) + " of station " +
                         std::to_string(past->station) + " after it (read at " + MsFrom(past->arrivedUs, t.WrittenUs) +
                         ")" + (dropped.empty() ? "; it dropped nothing it read" : dropped)};
    }
    // A try that ended on a frame that did not fit: its own reply, whole?
    const size_t held = std::min(t.Held, kLookHeadMax);
    if (t.Code != kErrRecvTimeout && held > 0) {
      for (size_t k = 0; k <= j; ++k) {
        const SimReply* r = answer[k];
        if (!r || t.Held != r->reply.size() || !BeginsAs(t.HeldHead, held, *r)) continue;
        if (r->altered) return {kFault, tried + "; the try ended on that reply as a fault altered it"};
        return {kLost, lost + "the simulator wrote its answer from " + MsFrom(r->beganUs, t.WrittenUs) + " to " +
                           MsFrom(r->endedUs, t.WrittenUs) + ", before the try ended; " + HowLost(t, *r)};
      }
    }
    // A reply to the request that went whole in the try's window: the
    // try's to take, unless it came glued behind a late reply of another
    // request or of an earlier try (the rest of it after the try's purge),
    // one frame with it to the program (Modbus).
    for (size_t k = 0; k <= j; ++k) {
      const SimReply* r = answer[k];
      if (!r || r->altered || r->lost || r->beganUs < t.WrittenUs || r->endedUs > t.GaveUpUs) continue;
      if (!t.Ascii) {
        const uint64_t silenceUs = (static_cast<uint64_t>(RtuSilenceMs(t.Rate)) + 1) * 1000;
        const SimReply* cur = r;
        for (size_t hops = 0; hops < sim.replies.size(); ++hops) {
          const SimReply* before = nullptr;
          for (const SimReply& o : sim.replies)
            if (&o != cur && o.endedUs <= cur->beganUs && cur->beganUs - o.endedUs < silenceUs &&
                (!before || o.endedUs > before->endedUs))
              before = &o;
          if (!before || before->endedUs <= t.WrittenUs) break;
          if (lateOnLine(*before, t))
            return {kLate, tried + "; glued in front of it the simulator wrote " + replyText(*before, t) +
                               ", which was due before the try was written"};
          cur = before;
        }
      }
      const std::string whose = k == j ? "its request" : "the request of try " + std::to_string(req[k].Try + 1);
      return {kLost, lost + "the simulator took " + whose + " in at " + MsFrom(took[k]->arrivedUs, req[k].WrittenUs) +
                         " and wrote its answer from " + MsFrom(r->beganUs, t.WrittenUs) + " to " +
                         MsFrom(r->endedUs, t.WrittenUs) + ", before the program's last look at " +
                         MsFrom(t.GaveUpUs, t.WrittenUs) + "; " + HowLost(t, *r)};
    }
    // A reply to the request due by the program's last look whose last
    // byte went after it: the simulator was late.
    for (size_t i = 0; i <= j; ++i) {
      const size_t k = j - i;
      const SimReply* r = answer[k];
      if (!r || r->altered || r->lost || r->endedUs <= t.GaveUpUs || dueUs(k) > t.GaveUpUs) continue;
      return {kLate, tried + "; the last byte of " +
                         (k == j ? std::string("that reply") : "the reply to try " + std::to_string(req[k].Try + 1)) +
                         " went at " + MsFrom(r->endedUs, t.WrittenUs) + ", after the program's last look at " +
                         MsFrom(t.GaveUpUs, t.WrittenUs) + ", though due at " + MsFrom(dueUs(k), t.WrittenUs) +
                         (took[k]->arrivedUs > t.GaveUpUs
                              ? " (the simulator read the request after the try was given up)"
                              : "")};
    }
    // A try that ended on a frame that did not fit: the reply of another
    // request, late or as a fault asked, or bytes the simulator never wrote.
    if (t.Code != kErrRecvTimeout && held > 0) {
      for (const SimReply& o : sim.replies) {
        if (RequestIs(o.station, o.request, t) || o.beganUs > t.GaveUpUs || o.endedUs <= t.WrittenUs) continue;
        bool in = false;
        for (size_t at = 0; at + 2 <= o.reply.size() && !in; ++at)
          in = std::memcmp(o.reply.data() + at, t.HeldHead, std::min(o.reply.size() - at, held)) == 0;
        if (!in) continue;
        if (lateOther(o, t))
          return {kLate, tried + "; the try ended on " + std::to_string(t.Held) + " bytes beginning with " +
                             replyText(o, t) + ", which was due before the try was written"};
        return {kFault, tried + "; the try ended on " + std::to_string(t.Held) + " bytes beginning with " +
                            replyText(o, t) + (o.altered ? ", as a fault altered it" : ", as a fault asked")};
      }
      return {kLost, lost + "it ended on " + std::to_string(t.Held) + " bytes (" +
                         FrameWho(t.HeldHead, held, t.Ascii) + ") that begin no reply the simulator wrote; " + side(j) +
                         "; in its window it read " + PiecesText(t)};
    }
    if (!took[j]->answered) return {kFault, tried + ", as a fault asked"};
    const SimReply* r = answer[j];
    if (!r) return {kPending, tried};
    if (r->altered) return {kFault, tried + ", altered by a fault"};
    if (r->lost) return {kFault, tried + ", and the line lost it, as the test asked"};
    return {kFault, tried + "; the simulator was asked to answer past the program's last look (the reply's last byte "
                            "due at " + MsFrom(dueUs(j), t.WrittenUs) + ", the look at " +
                            MsFrom(t.GaveUpUs, t.WrittenUs) + ")"};
  };

  std::vector<SVerdict> v;
  for (size_t k = 0; k < n; ++k) v.push_back(judge(k));
  std::string all;
  for (const SVerdict& x : v) all += (all.empty() ? "" : "; ") + x.text;
  const auto any = [&v](EVerdict kind) {
    return std::find_if(v.begin(), v.end(), [kind](const SVerdict& x) { return x.kind == kind; });
  };
  const std::string lastText = tryText(last);
  if (const auto l = any(kLost); l != v.end()) return {MissJudgement::kProgramFault, l->text};
  if (any(kPending) != v.end()) return {MissJudgement::kPending, lastText + ": " + all};
  if (any(kLate) != v.end())
    return {MissJudgement::kExcused, "the line was late for " + who + "'s request " + TryFrameText(last) +
                                         ", the last " + lastText + " (" + all + ")"};
  const bool none = std::all_of(took.begin(), took.end(), [](const SimTaken* t) { return t && !t->answered; });
  return {MissJudgement::kNoExcuse, lastText + ": " +
                                        (none ? std::string("the simulator answered none of the tries")
                                              : std::string("a fault the test asked for spoilt every try")) +
                                        " (" + all + ")"};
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
