// Old controllers polled by the program started as its entry starts it,
// against the simulator program, the settings on the old protocol (the
// user's choice of protocol, nothing else). A reply of one axis lost for
// good, or answered only after the program's time-out, costs the line
// that try's time-out and no more, whatever the controllers' answer times
// (at once, varying from reply to reply, slow): the other axis is polled
// as before, the axis that lost it is asked again within a polling round
// of its repeat's answer, a stop clicked in the position editor of the
// other axis meanwhile reaches its controller at once, and a jog released
// while an answer is still to come never moves the axis afterwards. A
// stretch with a reply lost every twelve seconds leaves each axis two
// thirds of the answers it gets away from the losses, or more. What went
// on the line and when is read from the simulator's trace of frames;
// where a bound of time fails, the program's own record of the try it gave
// up and the simulator's record of its lateness tell which side was late.
//
// TAVI_LOSSES (default 1) sets how many losses each case of the table
// makes in turn, TAVI_LOSSY_MS and TAVI_LOSS_EVERY_MS (defaults 60000 and
// 12000) the lossy stretch, for longer runs by hand.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/AxisTree.h"
#include "common/MsgBox.h"
#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/CommThread.h"
#include "link/TryLog.h"
#include "link/ui/ConnectCheckForm.h"
#include "platform/Clock.h"
#include "position/ui/EditPntForm.h"
#include "sim/SimServer.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/SimLate.h"
#include "tests/app/TreeClick.h"

namespace tavi {
namespace lost_answer_test {
namespace {

using test::WaitFor;
using Frame = test::SimProgram::Frame;

// The program's reply time-out while it polls.
constexpr uint64_t kReplyUs = uint64_t{SCommTimes{}.Ascii} * 1000;
// The main window's polling round, and what a loaded machine may add to a
// timer's tick, a thread's wake or a pseudo-terminal's delivery.
constexpr uint64_t kRoundUs = 500000;
constexpr uint64_t kSlackUs = 250000;
constexpr char kOldProtocol[] = "Prt :00000000\r\n";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

const uint8_t* Bytes(const Frame& f) { return reinterpret_cast<const uint8_t*>(f.bytes.constData()); }
size_t Size(const Frame& f) { return static_cast<size_t>(f.bytes.size()); }

// The axis a request goes to or a reply comes from; -1 for any other frame.
int AxisOf(const Frame& f) {
  if (Size(f) != kAsciiFrameLen) return -1;
  return AsciiHexDigitVal(Bytes(f)[f.request ? 1 : 2]);
}

bool IsStop(const Frame& f) { return f.request && AxisOf(f) >= 0 && IsAsciiStopFrame(Bytes(f), Size(f)); }
bool IsMotion(const Frame& f) { return f.request && AxisOf(f) >= 0 && IsAsciiMotionFrame(Bytes(f), Size(f)); }
bool IsStatusInquiry(const Frame& f) { return f.request && Size(f) == kAsciiFrameLen && Bytes(f)[2] == 'n'; }
// What polling asks (the status, the current position, speed and inputs)
// and the question the link asks an axis that may owe an answer (the
// controller ID).
bool IsPollOrQuestion(const Frame& f) {
  if (IsStatusInquiry(f)) return true;
  if (!f.request || Size(f) != kAsciiFrameLen || f.bytes.mid(2, 2) != QByteArrayLiteral("R4")) return false;
  const QByteArray addr = f.bytes.mid(4, 8);
  return addr == "00007400" || addr == "00007401" || addr == "00007408" || addr == "00006800";
}

// A request's text from its axis digit, for messages.
std::string Text(const Frame& f) { return f.bytes.mid(1, 11).toStdString(); }

std::string Ms(uint64_t us, uint64_t from) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f ms", (double(us) - double(from)) / 1000.0);
  return b;
}

// The longest time between two requests (of the axis; -1: of any) that
// came within [fromUs, toUs], counting from fromUs and up to toUs.
uint64_t LongestSilenceUs(const std::vector<Frame>& frames, int axis, uint64_t fromUs, uint64_t toUs) {
  uint64_t last = fromUs, most = 0;
  for (const Frame& f : frames) {
    if (!f.request || f.atUs < fromUs || f.atUs > toUs || (axis >= 0 && AxisOf(f) != axis)) continue;
    most = std::max(most, f.atUs - last);
    last = f.atUs;
  }
  return std::max(most, toUs - last);
}

// The tries of the axis given up from fromUs on: each a request the
// controller did not answer before it came again the same, and its repeat.
struct STryAgain {
  uint64_t lostUs = 0;
  uint64_t againUs = 0;
};
std::vector<STryAgain> TriesGivenUp(const std::vector<Frame>& frames, int axis, uint64_t fromUs) {
  std::vector<STryAgain> out;
  const Frame* last = nullptr;
  bool answered = false;
  for (const Frame& f : frames) {
    if (f.atUs < fromUs || AxisOf(f) != axis) continue;
    if (!f.request) {
      answered = true;
      continue;
    }
    if (last && !answered && last->bytes == f.bytes) out.push_back({last->atUs, f.atUs});
    last = &f;
    answered = false;
  }
  return out;
}

// The nth (from 1) frame of the axis from fromUs on that is a request
// (or a reply), or nothing yet.
std::optional<Frame> NthOf(const std::vector<Frame>& frames, int axis, bool request, uint64_t fromUs, int nth) {
  for (const Frame& f : frames)
    if (f.request == request && f.atUs >= fromUs && AxisOf(f) == axis && --nth == 0) return f;
  return std::nullopt;
}

// When the first stop of the axis from fromUs on reached the controller.
std::optional<uint64_t> FirstStop(const std::vector<Frame>& frames, int axis, uint64_t fromUs) {
  for (const Frame& f : frames)
    if (f.atUs >= fromUs && AxisOf(f) == axis && IsStop(f)) return f.atUs;
  return std::nullopt;
}

// The value of the last reply to a read of the current position (R4
// 0x7400) of the axis before untilUs: the controller's position.
std::optional<int32_t> PositionBefore(const std::vector<Frame>& frames, int axis, uint64_t untilUs) {
  std::optional<int32_t> pos;
  bool asked = false;
  for (const Frame& f : frames) {
    if (f.atUs >= untilUs) break;
    if (AxisOf(f) != axis) continue;
    if (f.request) {
      asked = f.bytes.mid(2, 10) == QByteArrayLiteral("R400007400");
      continue;
    }
    if (asked && Bytes(f)[3] == 'R') pos = static_cast<int32_t>(f.bytes.mid(5, 8).toUInt(nullptr, 16));
    asked = false;
  }
  return pos;
}

class OldLineUser : public ::testing::Test {
 protected:
  // A line for the simulator's control channel; true once it has taken it.
  bool Control(const std::string& line) { return test::SimControl(fifo, line); }
  // The program as a user starts it with `axes` old controllers on the
  // line (the simulator's options `extra` beside), every one polled.
  void StartPolled(int axes, const QStringList& extra = {}) {
    run.sim.traceLine = true;
    run.home.boxes.answer = kIdNo;
    ASSERT_TRUE(run.Start(QStringList{QStringLiteral("--protocol"), QStringLiteral("ascii"), QStringLiteral("--axes"),
                                      QString::number(axes), QStringLiteral("--control"), QString::fromStdString(fifo)} +
                              extra,
                          QString::fromLatin1(kOldProtocol)))
        << "the simulator did not start";
    const auto found = test::WaitScanFound(
        *run.w, [this] { return test::ScanMark{0, scans.scansEnded}; }, {}, axes,
        [this] { return test::AxisTreeNodes(*run.w); }, 90000, &run.sim.late, false);
    ASSERT_TRUE(found);
    ASSERT_TRUE(WaitFor([] { return ConnectCheckForm.isNull(); }, 10000));
    // Every axis polled a while: status inquiries of each answered.
    const uint64_t since = TimeGetUs();
    ASSERT_TRUE(WaitFor([&] {
      for (int a = 0; a < axes; ++a)
        if (Answers(a, since, UINT64_MAX, 'n') < 4) return false;
      return true;
    }, 10000));
  }
  // Replies of the axis (to the command; 0: to any) the simulator sent from
  // sinceUs on (to untilUs).
  int Answers(int axis, uint64_t sinceUs, uint64_t untilUs = UINT64_MAX, char command = 0) {
    int n = 0;
    for (const Frame& f : run.sim.Frames())
      n += !f.request && AxisOf(f) == axis && f.atUs >= sinceUs && f.atUs < untilUs &&
           (command == 0 || f.bytes.at(3) == command);
    return n;
  }
  // What the simulator told of its own lateness since sinceUs (TimeGetUs),
  // for a failure's message: a busy machine can make it answer late.
  std::string SimLateness(uint64_t sinceUs) {
    int n = 0;
    int64_t most = 0;
    for (const test::SimReply& r : run.sim.late.Replies()) {
      if (r.arrivedUs < sinceUs) continue;
      const int64_t late = static_cast<int64_t>(r.beganUs - r.arrivedUs) - r.dueUs;
      if (late <= int64_t{sim::kSimLateReportMs} * 1000) continue;
      ++n;
      most = std::max(most, late);
    }
    return n == 0 ? std::string(" (the simulator began no reply late)")
                  : " (the simulator itself began " + std::to_string(n) + " replies late, up to " +
                        std::to_string((most + 500) / 1000) + " ms)";
  }
  // What the program tells of the tries it gave up since sinceUs: when it
  // wrote each and when it gave it up, against the simulator's reading of
  // that request (lostUs), for a failure's message.
  static std::string ProgramTries(uint64_t sinceUs, uint64_t lostUs) {
    std::string out;
    for (const SGivenUpTry& t : TriesGivenUpSince(sinceUs))
      out += "; the program wrote try " + std::to_string(t.Try + 1) + " to axis " + std::to_string(t.Axis) + " " +
             Ms(t.WrittenUs, lostUs) + " after the simulator read the lost try, and gave it up " +
             Ms(t.GaveUpUs, t.WrittenUs) + " later";
    return out;
  }
  // Where the requests of the axis (-1: of any) stood longer than a
  // polling round and what a loaded machine adds, as the simulator read
  // them within [fromUs, toUs], and when the program wrote the request
  // before and after each such stretch (its own record of the frames it
  // wrote), for a failure's message: a stretch the program wrote nothing
  // of the axis in is its own; one whose requests it wrote in time, the
  // simulator read late.
  static std::string Stands(const std::vector<Frame>& frames, int axis, uint64_t fromUs, uint64_t toUs) {
    const std::vector<SWrittenFrame> written = FramesWrittenSince(0);
    // When the program wrote the request the simulator read at f.atUs: the
    // last frame of its bytes written by then (the simulator reads them in
    // the order written).
    auto wroteAt = [&written](const Frame& f) -> std::optional<uint64_t> {
      std::optional<uint64_t> at;
      for (const SWrittenFrame& w : written)
        if (w.WrittenUs <= f.atUs + 1000 && w.Len == Size(f) &&
            std::memcmp(w.Frame, Bytes(f), std::min(Size(f), kWrittenFrameMax)) == 0)
          at = w.WrittenUs;
      return at;
    };
    auto when = [&](const Frame& f) {
      const std::optional<uint64_t> at = wroteAt(f);
      return Text(f) + " written at " + (at ? "+" + Ms(*at, fromUs) : std::string("(not in its record)")) +
             ", read at +" + Ms(f.atUs, fromUs);
    };
    std::string out;
    const Frame* prev = nullptr;
    for (const Frame& f : frames) {
      if (!f.request || f.atUs < fromUs || f.atUs > toUs || (axis >= 0 && AxisOf(f) != axis)) continue;
      if (prev && f.atUs - prev->atUs > kRoundUs + kSlackUs) {
        const std::optional<uint64_t> a = wroteAt(*prev), b = wroteAt(f);
        size_t between = 0;
        for (const SWrittenFrame& w : written) between += a && b && w.WrittenUs > *a && w.WrittenUs < *b;
        out += "\n  " + (axis >= 0 ? "axis " + std::to_string(axis) : std::string("the line")) + " asked nothing for " +
               Ms(f.atUs, prev->atUs) + ": " + when(*prev) + "; " + when(f) + "; the program wrote " +
               std::to_string(between) + " frames between the two";
      }
      prev = &f;
    }
    return out.empty() ? out : "\nwhere the requests stood (the program's record of its writes, the simulator's of its "
                               "reads):" + out;
  }
  // The position editor of the axis, opened with a double click on its
  // node of the axis tree (once it has read its controller, with wait).
  TEditPntForm* OpenPositions(int axis, bool wait = true) {
    QTreeWidgetItem* item = run.w->AxisTree()->FindChildNodeAxis(axis, kTagPnt);
    if (!item) return nullptr;
    std::vector<QWidget*> before;
    for (QMdiSubWindow* s : run.w->MdiArea()->subWindowList()) before.push_back(s->widget());
    test::DoubleClickTreeItem(run.w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), item);
    TEditPntForm* form = nullptr;
    WaitFor([&] {
      for (QMdiSubWindow* s : run.w->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<TEditPntForm*>(s->widget());
            f && std::find(before.begin(), before.end(), s->widget()) == before.end())
          form = f;
      return form && (!wait || (form->sbStop->isEnabled() && form->tbSaveCtl->isEnabled()));
    }, 60000);
    return form && (!wait || form->sbStop->isEnabled()) ? form : nullptr;
  }

  // The faults put on the line, then the first try of the axis given up
  // since, with its repeat, as the simulator read them. Waited for while
  // the axis' requests move on (the program writes them and gives tries
  // up, the simulator reads and answers them, however late a busy machine
  // runs either); nothing once they have stood still for two time-outs.
  std::optional<STryAgain> LoseOne(const std::vector<std::string>& faults, int axis) {
    const uint64_t fromUs = TimeGetUs();
    for (const std::string& fault : faults)
      if (!Control("fault " + fault)) return std::nullopt;
    std::optional<STryAgain> again;
    const auto moved = [&] {
      size_t wrote = 0, given = 0, seen = 0;
      for (const SWrittenFrame& w : FramesWrittenSince(fromUs))
        wrote += w.Len == kAsciiFrameLen && AsciiRequestAxis(w.Frame, w.Len) == axis;
      for (const SGivenUpTry& t : TriesGivenUpSince(fromUs)) given += t.Axis == axis;
      for (const Frame& f : run.sim.Frames()) seen += f.atUs >= fromUs && AxisOf(f) == axis;
      return std::to_string(wrote) + " " + std::to_string(given) + " " + std::to_string(seen);
    };
    test::PumpWhileMoving([&] {
      const std::vector<STryAgain> given = TriesGivenUp(run.sim.Frames(), axis, fromUs);
      if (!given.empty()) again = given.front();
      return again.has_value();
    }, moved, int(2 * kReplyUs / 1000 + 5000));
    return again;
  }
  // The frames of the axis since fromUs, with their times, for a
  // failure's message.
  std::string FramesSince(uint64_t fromUs, int axis) {
    std::string out;
    for (const Frame& f : run.sim.Frames())
      if (f.atUs >= fromUs && AxisOf(f) == axis)
        out += std::string("\n  ") + (f.request ? "<- " : "-> ") + Ms(f.atUs, fromUs) + " " + Text(f);
    return out;
  }
  // The editor's jog forward held ms (the user's hold): when it was pressed
  // and when let go; nothing when the editor closed meanwhile.
  std::optional<std::pair<uint64_t, uint64_t>> HoldJog(TEditPntForm* editor, int ms) {
    const QPointer<TEditPntForm> guard = editor;
    const uint64_t pressUs = TimeGetUs();
    QTest::mousePress(editor->sbJogF, Qt::LeftButton);
    WaitFor([] { return false; }, ms);
    if (guard.isNull()) return std::nullopt;
    const uint64_t releaseUs = TimeGetUs();  // the release's stop may go before mouseRelease returns
    QTest::mouseRelease(editor->sbJogF, Qt::LeftButton);
    return std::make_pair(pressUs, releaseUs);
  }

  test::ProgramRun run;
  test::ScanEndCounter scans;
  std::string fifo = "/tmp/tavi-lost-answers-" + std::to_string(::getpid());
};

struct LostCase {
  const char* name;
  const char* what;
  const char* answerMs;  // the controllers' answer times (--answer-ms), or at once
  bool afterScan;        // those times only once the program has found them
  const char* fault;     // on the next status inquiry of axis 1 (station 2)
  int answers;           // answers the controller gives to the tries of that inquiry
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.what; }

class OneAnswerMissing : public OldLineUser, public ::testing::WithParamInterface<LostCase> {};

// The status reply of axis 1 missing on its first try, then answered (or
// both tries answered after the program's time-out): the line is silent
// for that try's time-out and no longer; axis 0 is served while axis 1 may
// still owe an answer; axis 1 is asked again within a polling round of its
// repeat's answer; a stop clicked in axis 0's position editor a second
// after the repeat reaches the controller at once, before any answer owed;
// and axis 1's own position editor opened at the repeat's answer sends its
// first read once axis 1's question has been answered, ahead of what was
// queued after it.
TEST_P(OneAnswerMissing, CostsTheLineOnlyItsTimeOut) {
  const LostCase& c = GetParam();
  QStringList extra;
  if (c.answerMs && !c.afterScan) extra << QStringLiteral("--answer-ms") << QString::fromLatin1(c.answerMs);
  ASSERT_NO_FATAL_FAILURE(StartPolled(2, extra));
  if (c.answerMs && c.afterScan) {
    ASSERT_TRUE(Control(std::string("answer-ms ") + c.answerMs));
  }
  TEditPntForm* editor = OpenPositions(0);
  ASSERT_NE(editor, nullptr) << "the position editor of axis 0 did not open";
  const QPointer<TEditPntForm> guard = editor;
  const int losses = EnvInt("TAVI_LOSSES", 1);
  uint64_t worstAxis1 = 0;
  for (int loss = 1; loss <= losses; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss));
    const uint64_t faultUs = TimeGetUs();
    // When the test's thread, which also runs the polling timers, ran: a
    // timer's ticks, for a failure's message.
    std::vector<uint64_t> ranUs;
    QTimer ran;
    QObject::connect(&ran, &QTimer::timeout, [&ranUs] { ranUs.push_back(TimeGetUs()); });
    ran.start(10);
    const std::optional<STryAgain> again = LoseOne({c.fault}, 1);
    ASSERT_TRUE(again.has_value()) << "no try of axis 1 was given up; since the fault:" << FramesSince(faultUs, 1);
    const uint64_t lostUs = again->lostUs, againUs = again->againUs;

    // The stop a second after the repeat.
    ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= againUs + 1000000; }, 5000));
    ASSERT_FALSE(guard.isNull());
    const uint64_t clickUs = TimeGetUs();
    QTest::mouseClick(editor->sbStop, Qt::LeftButton);
    std::optional<uint64_t> stopUs;
    ASSERT_TRUE(WaitFor([&] { return (stopUs = FirstStop(run.sim.Frames(), 0, clickUs)).has_value(); },
                        int(2 * kReplyUs / 1000 + 5000)))
        << "the stop never reached the controller";

    // The repeat's answer: the last answer the controller gives to the
    // tries of the status inquiry (it answers in order).
    std::optional<Frame> repeatAnswer;
    ASSERT_TRUE(WaitFor([&] { return (repeatAnswer = NthOf(run.sim.Frames(), 1, false, lostUs, c.answers)).has_value(); },
                        int(2 * kReplyUs / 1000 + 5000)))
        << "the controller never answered the repeat";
    const uint64_t answeredUs = repeatAnswer->atUs;
    // With nothing owed any more, the user opens axis 1's position editor
    // at once (once only, and where nothing was owed for long).
    QPointer<TEditPntForm> axis1Editor;
    uint64_t openUs = 0, askedUs = 0;
    if (loss == 1 && c.answers == 1) {
      openUs = TimeGetUs();
      axis1Editor = OpenPositions(1, false);
      ASSERT_FALSE(axis1Editor.isNull()) << "axis 1's position editor did not open";
      // The editor queues its first read as it opens, before the window
      // shows in the work area.
      askedUs = TimeGetUs();
    }
    const uint64_t endUs = std::max(answeredUs, openUs) + 3 * kRoundUs;
    ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= endUs + kSlackUs; }, int(3 * kReplyUs / 1000 + 5000)));
    // The editor's first read: a request of axis 1 that polling never
    // sends (polling asks the status and the current position and speed).
    auto editorRead = [openUs](const std::vector<Frame>& frames) -> std::optional<Frame> {
      for (const Frame& f : frames)
        if (f.request && f.atUs >= openUs && AxisOf(f) == 1 && !IsPollOrQuestion(f)) return f;
      return std::nullopt;
    };
    // Axis 1 is asked again, and its editor's first read goes, each judged
    // below by what goes before it: waited for as long as the lost try
    // could still be answered.
    WaitFor([&] {
      const std::vector<Frame>& f = run.sim.Frames();
      return NthOf(f, 1, true, answeredUs, 1).has_value() && (openUs == 0 || editorRead(f).has_value());
    }, int(2 * kReplyUs / 1000 + 5000));
    const std::vector<Frame> frames = run.sim.Frames();
    const std::string late = SimLateness(faultUs) + ProgramTries(faultUs, lostUs);

    // The try on the line when the stop was clicked, if any, ran to its
    // end: its reply, or its time-out.
    const Frame* last = nullptr;
    bool answered = false;
    for (const Frame& f : frames) {
      if (f.atUs >= clickUs) break;
      if (f.request) {
        last = &f;
        answered = false;
      } else if (last && AxisOf(f) == AxisOf(*last)) {
        answered = true;
      }
    }
    uint64_t tryEndUs = clickUs;
    if (last && !answered) {
      tryEndUs = std::max(clickUs, last->atUs + kReplyUs);
      for (const Frame& f : frames)
        if (!f.request && f.atUs >= clickUs && AxisOf(f) == AxisOf(*last)) {
          tryEndUs = std::max(clickUs, std::min(tryEndUs, f.atUs));
          break;
        }
    }

    // Axis 1 asked again after its repeat's answer, before axis 0 has had
    // two status inquiries more: within a polling round.
    const std::optional<Frame> next1 = NthOf(frames, 1, true, answeredUs, 1);
    ASSERT_TRUE(next1.has_value()) << "axis 1 was never asked again" << late;
    int polls0 = 0;
    for (const Frame& f : frames)
      polls0 += f.atUs > answeredUs && f.atUs < next1->atUs && AxisOf(f) == 0 && IsStatusInquiry(f);
    const uint64_t line = LongestSilenceUs(frames, -1, lostUs, endUs);
    // While axis 1 may still owe an answer, axis 0 is asked all the same.
    int served0 = 0;
    const std::optional<Frame> firstAnswer = NthOf(frames, 1, false, againUs, 1);
    for (const Frame& f : frames)
      served0 += firstAnswer && f.request && f.atUs > firstAnswer->atUs && f.atUs < answeredUs && AxisOf(f) == 0;
    std::printf("[ figures  ] %s, loss %d: longest silence of the line %.0f ms; axis 1 asked again %.0f ms after its "
                "repeat's answer (%d status inquiries of axis 0 between), axis 0 asked %d times while axis 1 owed; the "
                "stop %.0f ms after the click (the try in flight ended %.0f ms after it)\n",
                c.name, loss, line / 1e3, (next1->atUs - answeredUs) / 1e3, polls0, served0, (*stopUs - clickUs) / 1e3,
                (tryEndUs - clickUs) / 1e3);
    std::fflush(stdout);
    worstAxis1 = std::max(worstAxis1, next1->atUs - answeredUs);

    EXPECT_LE(polls0, 2) << "axis 1 was not asked again within a polling round of its repeat's answer ("
                         << Ms(next1->atUs, answeredUs) << ", " << Text(*next1) << ")" << late;
    // Held past its time-out for nothing but the machine's lateness, never
    // for another time-out (an answer waited for).
    EXPECT_LE(line, kReplyUs + kReplyUs / 3) << "the line stood still past the time-out" << late;
    if (c.answers > 1) {
      // Whose lateness it was: the test's thread (which also queues the
      // polls) against the click it meant a second after the repeat, and
      // where axis 0 was asked nothing, with the program's record of its
      // writes.
      uint64_t stillFromUs = againUs, stillUs = 0;
      for (size_t i = 1; i < ranUs.size(); ++i)
        if (ranUs[i] > againUs && ranUs[i] - ranUs[i - 1] > stillUs) {
          stillUs = ranUs[i] - ranUs[i - 1];
          stillFromUs = ranUs[i - 1];
        }
      const std::string owed = late + "; the click went " + Ms(clickUs, againUs) +
                               " after the simulator read the repeat (meant at 1000 ms), " +
                               Ms(clickUs, answeredUs) + " from the answer owed; the test's thread, which runs the "
                               "polling timers, ran nothing for " + Ms(stillUs, 0) + " from " +
                               Ms(stillFromUs, againUs) + " after the repeat (the answer owed came at " +
                               Ms(answeredUs, againUs) + ")" + Stands(frames, 0, lostUs, endUs) +
                               "\naxis 1's frames from the lost try on:" + FramesSince(lostUs, 1);
      EXPECT_GE(served0, 1) << "axis 0 waited for the answer axis 1 owed" << owed;
      EXPECT_LT(*stopUs, answeredUs) << "the stop waited for the answer owed" << owed;
    }
    EXPECT_LE(*stopUs, tryEndUs + kReplyUs / 2) << "the stop waited" << late;
    if (openUs != 0) {
      const std::optional<Frame> read = editorRead(frames);
      ASSERT_TRUE(read.has_value()) << "axis 1's editor sent nothing" << late;
      // Axis 1 may still owe the answer to its lost try: its requests then
      // wait for the answer to the question it is asked, and the read goes
      // after that answer.
      uint64_t fromUs = askedUs;
      for (const Frame& f : frames)
        if (f.request && f.atUs > answeredUs && f.atUs < read->atUs && AxisOf(f) == 1 &&
            f.bytes.mid(2, 10) == QByteArrayLiteral("R400006800")) {
          const std::optional<Frame> answer = NthOf(frames, 1, false, f.atUs, 1);
          EXPECT_TRUE(answer && answer->atUs < read->atUs)
              << "axis 1's editor's first read went before its question was answered" << late;
          if (answer) fromUs = std::max(fromUs, answer->atUs);
        }
      // The read was queued before the editor showed. Once it is queued and
      // nothing is owed any more, the line serves axis 0 ahead of it only
      // what was queued before it, or was on the line as the question's
      // answer came: one status inquiry at the most (the next is queued
      // once that one has been answered). A read held back lets axis 0 be
      // asked again and again.
      int between = 0;
      for (const Frame& f : frames)
        between += f.atUs > fromUs && f.atUs < read->atUs && AxisOf(f) == 0 && IsStatusInquiry(f);
      std::printf("[ figures  ] %s: axis 1's position editor opened, its first read (%s) %.0f ms after the click, %d "
                  "status inquiries of axis 0 ahead of it once it was queued and nothing was owed\n",
                  c.name, Text(*read).c_str(), (read->atUs - openUs) / 1e3, between);
      EXPECT_LE(between, 1) << "axis 1's editor's first read was held back behind requests queued after it" << late;
    }
    EXPECT_TRUE(IsAxisCnct(0));
    EXPECT_TRUE(IsAxisCnct(1));
    EXPECT_FALSE(guard.isNull());
    if (HasFailure()) break;
    // Axis 1's editor reads its whole table first, queued at once: the
    // status inquiries the next loss waits for go behind it, which with a
    // slow controller takes a minute. The next loss waits for the read, as
    // the user waits for the editor.
    if (!axis1Editor.isNull()) {
      ASSERT_TRUE(WaitFor([&] { return axis1Editor.isNull() || axis1Editor->tbSaveCtl->isEnabled(); }, 180000))
          << "axis 1's editor never ended its first read";
    }
  }
  std::printf("[ figures  ] %s: %d losses, axis 1 asked again at most %.0f ms after its repeat's answer\n", c.name, losses,
              worstAxis1 / 1e3);
}

std::string CaseName(const ::testing::TestParamInfo<LostCase>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(
    StatusReply, OneAnswerMissing,
    ::testing::Values(
        LostCase{"Lost", "a status reply lost for good", nullptr, false, "noreply station=2 fc=0x6E count=1", 1},
        LostCase{"Late", "a status reply answered 3,150 ms and its repeat 3,250 ms after it", nullptr, false,
                 "late station=2 fc=0x6E ms=3150,3250", 2},
        LostCase{"LostVarying", "a status reply lost for good, every answer 2 to 40 ms after its request", "2-40",
                 false, "noreply station=2 fc=0x6E count=1", 1},
        // A controller this slow answers the connection scan's tries of
        // 100 ms only now and then: it slows down once found.
        LostCase{"LostSlow", "a status reply lost for good, every answer 80 to 150 ms after its request", "80-150",
                 true, "noreply station=2 fc=0x6E count=1", 1}),
    CaseName);

// A jog pressed and released while the axis may still owe the answer to a
// status inquiry (its first try answered only once the controller has read
// the repeat, the repeat's own answer held by the controller until the
// stop the release sends has reached it): the jog's own requests wait
// behind the answer, and the stop the release sends goes at once. The axis
// never moves after the release: no motion request of the jog reaches the
// controller, before the stop or after it, and the controller's position,
// read after everything owed has come, is where it was before the press.
// (The test lets the answers go while the program still awaits them: the
// question the axis is asked once its requests wait is answered within its
// 3.1 s.)
TEST_F(OldLineUser, AJogReleasedWhileAnAnswerIsOwedNeverMovesTheAxisAfterwards) {
  // A controller whose pause input is on, so that the jog runs until the
  // user lets go (with it off the program stops it at once, as it must).
  ASSERT_NO_FATAL_FAILURE(StartPolled(1, {QStringLiteral("--old-pio-in"), QStringLiteral("80")}));
  TEditPntForm* editor = OpenPositions(0);
  ASSERT_NE(editor, nullptr) << "the position editor did not open";
  const QPointer<TEditPntForm> guard = editor;
  const uint64_t faultUs = TimeGetUs();
  const std::optional<STryAgain> lost =
      LoseOne({"hold station=1 fc=0x6E until=next", "hold station=1 fc=0x6E"}, 0);
  ASSERT_TRUE(lost.has_value()) << "no try was given up";
  const STryAgain again = *lost;
  // The first try's answer has come (the controller answers in order: its
  // first reply since): the repeat's is owed, and held.
  ASSERT_TRUE(WaitFor([&] { return NthOf(run.sim.Frames(), 0, false, again.lostUs, 1).has_value(); },
                      int(kReplyUs / 1000 + 5000)));
  ASSERT_TRUE(WaitFor([&] { return editor->sbJogF->isEnabled(); }, 5000));
  const std::optional<int32_t> before = PositionBefore(run.sim.Frames(), 0, TimeGetUs());
  ASSERT_TRUE(before.has_value()) << "the position was never read";
  const auto held = HoldJog(editor, 500);
  ASSERT_TRUE(held.has_value()) << "the editor closed";
  const auto [pressUs, releaseUs] = *held;
  // The stop has reached the controller: the answers go now.
  std::optional<uint64_t> stopUs;
  ASSERT_TRUE(WaitFor([&] { return (stopUs = FirstStop(run.sim.Frames(), 0, pressUs)).has_value(); },
                      int(kReplyUs / 1000 + 5000)))
      << "no stop reached the controller" << FramesSince(again.lostUs, 0);
  ASSERT_TRUE(Control("release"));
  // Everything owed has come, the jog's steps have ended, and the
  // position has been read again a while after.
  std::optional<Frame> owed;
  ASSERT_TRUE(WaitFor([&] { return (owed = NthOf(run.sim.Frames(), 0, false, again.lostUs, 2)).has_value(); },
                      int(kReplyUs / 1000 + 5000)));
  ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= owed->atUs + 2000000; }, 10000));
  ASSERT_TRUE(WaitFor([&] { return editor->sbJogF->isEnabled(); }, 20000)) << "the jog never ended";
  const uint64_t settledUs = TimeGetUs();
  ASSERT_TRUE(WaitFor([&] { return PositionBefore(run.sim.Frames(), 0, UINT64_MAX) && TimeGetUs() > settledUs + 1000000; },
                      5000));
  const std::vector<Frame> frames = run.sim.Frames();
  EXPECT_GT(*stopUs, releaseUs) << "the jog was stopped before the user let go: " << run.home.boxes.Texts();
  std::printf("[ figures  ] the stop reached the controller %.0f ms after the release\n",
              (double(*stopUs) - double(releaseUs)) / 1e3);
  // The jog's requests waited behind the answer owed: none reached the
  // controller before the stop. What the stop sequence itself sends after
  // the stop has been answered (the speed of the parameters back) starts
  // nothing; a move or step would.
  for (const Frame& f : frames)
    if (f.request && f.atUs > pressUs && AxisOf(f) == 0 && IsMotion(f) && (f.atUs < *stopUs || Bytes(f)[2] != 'v'))
      ADD_FAILURE() << "a motion request reached the controller " << (f.atUs < *stopUs ? "before" : "after")
                    << " the stop: " << Text(f) << " (" << Ms(f.atUs, *stopUs) << " from it)"
                    << FramesSince(again.lostUs, 0);
  const std::optional<int32_t> after = PositionBefore(frames, 0, UINT64_MAX);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before) << "the axis moved after the jog was released" << SimLateness(faultUs);
  EXPECT_TRUE(IsAxisCnct(0));
}

// A jog held two seconds runs until the user lets go: no stop reaches the
// controller before the release, the jog's steps go on through the hold
// and no box comes up. The controller is the simulator's as a new user
// starts it, a machine ready to run (its pause input on).
TEST_F(OldLineUser, AJogHeldTwoSecondsRunsUntilTheRelease) {
  ASSERT_NO_FATAL_FAILURE(StartPolled(1));
  TEditPntForm* editor = OpenPositions(0);
  ASSERT_NE(editor, nullptr) << "the position editor did not open";
  const QPointer<TEditPntForm> guard = editor;
  const size_t boxes = run.home.boxes.boxes.size();
  const auto held = HoldJog(editor, 2000);
  ASSERT_TRUE(held.has_value()) << "the editor closed";
  const auto [pressUs, releaseUs] = *held;
  std::optional<uint64_t> stopUs;
  ASSERT_TRUE(WaitFor([&] { return (stopUs = FirstStop(run.sim.Frames(), 0, pressUs)).has_value(); },
                      int(kReplyUs / 1000 + 5000)))
      << "no stop reached the controller";
  int steps = 0, late = 0;
  for (const Frame& f : run.sim.Frames())
    if (f.atUs >= pressUs && f.atUs < *stopUs && AxisOf(f) == 0 && IsMotion(f) && Bytes(f)[2] != 'v') {
      ++steps;
      late += f.atUs >= pressUs + 1000000;
    }
  std::printf("[ figures  ] held 2 s: %d steps of the jog, %d of them in its second second; the stop %.0f ms after "
              "the release\n",
              steps, late, (double(*stopUs) - double(releaseUs)) / 1e3);
  EXPECT_GT(*stopUs, releaseUs) << "the jog was stopped before the user let go: " << run.home.boxes.Texts();
  EXPECT_GE(late, 1) << "the jog's steps ended within its first second";
  EXPECT_EQ(run.home.boxes.boxes.size(), boxes) << run.home.boxes.Texts();
}

// On a controller whose PIO is not wired the pause input is off: the
// program stops its own jog at once, before the user lets go, and says why
// ("20D : STP信号OFF").
TEST_F(OldLineUser, AJogWithThePauseInputOffStopsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartPolled(1, {QStringLiteral("--old-pio-in"), QStringLiteral("0")}));
  TEditPntForm* editor = OpenPositions(0);
  ASSERT_NE(editor, nullptr) << "the position editor did not open";
  const auto held = HoldJog(editor, 2000);
  ASSERT_TRUE(held.has_value()) << "the editor closed";
  const auto [pressUs, releaseUs] = *held;
  const std::optional<uint64_t> stopUs = FirstStop(run.sim.Frames(), 0, pressUs);
  ASSERT_TRUE(stopUs.has_value()) << "no stop reached the controller";
  EXPECT_LT(*stopUs, releaseUs) << "the jog ran until the user let go";
  EXPECT_TRUE(run.home.boxes.Shown(QStringLiteral("20D : STP信号OFF"))) << run.home.boxes.Texts();
}

// A stretch of polling with a reply lost for good every twelve seconds, of
// either axis in turn: each axis is answered at two thirds of the rate it
// has in the same stretch away from the losses (from each lost try to a
// polling round after its repeat), or more. Losses closer together
// (TAVI_LOSS_EVERY_MS) leave what a try's time-out and a polling round
// leave of each stretch between them.
TEST_F(OldLineUser, ALossyStretchLeavesEachAxisTwoThirdsOfItsAnswers) {
  ASSERT_NO_FATAL_FAILURE(StartPolled(2));
  const uint64_t lossyUs = uint64_t(EnvInt("TAVI_LOSSY_MS", 60000)) * 1000;
  const uint64_t everyUs = uint64_t(EnvInt("TAVI_LOSS_EVERY_MS", 12000)) * 1000;
  // A quiet stretch before, only for the figures (TAVI_QUIET_MS).
  const uint64_t quietLenUs = uint64_t(EnvInt("TAVI_QUIET_MS", 0)) * 1000;
  const uint64_t quietUs = TimeGetUs();
  if (quietLenUs) {
    ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= quietUs + quietLenUs; }, int(quietLenUs / 1000 + 5000)));
  }
  const uint64_t startUs = TimeGetUs();
  int losses = 0;
  for (uint64_t at = startUs + everyUs / 2; at < startUs + lossyUs; at += everyUs, ++losses) {
    ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= at; }, int(everyUs / 1000 + 15000)));
    ASSERT_TRUE(Control("fault noreply station=" + std::to_string(1 + losses % 2) + " count=1"));
  }
  const uint64_t endUs = startUs + lossyUs;
  // The last loss is put on the next status inquiry of its station, which
  // may be written after the stretch (a busy machine polls late): its try
  // is waited for through its time-out.
  const uint64_t lastLossUs = endUs + kReplyUs;
  ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= lastLossUs + kReplyUs + kSlackUs; },
                      int((everyUs + 2 * kReplyUs) / 1000 + 20000)));
  const std::vector<Frame> frames = run.sim.Frames();
  // Each lost reply cost its try, and nothing else did; the stretches it
  // touched.
  std::string when;
  size_t givenUp = 0;
  std::vector<std::pair<uint64_t, uint64_t>> touched;
  for (int axis = 0; axis < 2; ++axis)
    for (const STryAgain& t : TriesGivenUp(frames, axis, startUs)) {
      if (t.lostUs >= lastLossUs) continue;
      ++givenUp;
      touched.emplace_back(t.lostUs, std::min(endUs, t.againUs + kRoundUs));
      when += " axis " + std::to_string(axis) + " at " + Ms(t.lostUs, startUs) + ";";
    }
  uint64_t awayUs = 0;
  auto away = [&](uint64_t us) {
    return std::none_of(touched.begin(), touched.end(), [us](const auto& w) { return us >= w.first && us < w.second; });
  };
  {
    uint64_t from = startUs;
    std::sort(touched.begin(), touched.end());
    for (const auto& w : touched) {
      if (w.first > from) awayUs += w.first - from;
      from = std::max(from, w.second);
    }
    if (endUs > from) awayUs += endUs - from;
  }
  const std::string late = SimLateness(startUs);
  EXPECT_EQ(givenUp, size_t(losses)) << "tries given up, from the stretch's start:" << when << late;
  // After each loss the axis is served again as soon as its repeat is
  // answered: its next poll goes before the other axis has had two status
  // inquiries more, and within a polling round and what a loaded machine
  // adds (the question it may be asked first is answered at once). An axis
  // left standing until its lost try can no longer be answered stands
  // three seconds.
  for (int axis = 0; axis < 2; ++axis)
    for (const STryAgain& t : TriesGivenUp(frames, axis, startUs)) {
      const std::optional<Frame> answer = NthOf(frames, axis, false, t.againUs, 1);
      if (!answer || answer->atUs >= endUs) continue;
      std::optional<Frame> next;
      int others = 0;
      for (const Frame& f : frames) {
        if (!f.request || f.atUs <= answer->atUs) continue;
        if (AxisOf(f) == axis && !(f.bytes.mid(2, 10) == QByteArrayLiteral("R400006800"))) {
          next = f;
          break;
        }
        others += AxisOf(f) == 1 - axis && IsStatusInquiry(f);
      }
      ASSERT_TRUE(next.has_value()) << "axis " << axis << " was never asked again after its repeat's answer at "
                                    << Ms(answer->atUs, startUs) << late;
      EXPECT_LE(others, 2) << "axis " << axis << " stood after its repeat's answer at " << Ms(answer->atUs, startUs)
                           << " while the other was asked " << others << " times" << late;
      EXPECT_LE(next->atUs - answer->atUs, kRoundUs + 2 * kSlackUs)
          << "axis " << axis << " asked again " << Ms(next->atUs, answer->atUs) << " after its repeat's answer at "
          << Ms(answer->atUs, startUs) << late;
    }
  for (int axis = 0; axis < 2; ++axis) {
    int all = 0, quiet = 0;
    for (const Frame& f : frames) {
      if (f.request || AxisOf(f) != axis || f.atUs < startUs || f.atUs >= endUs) continue;
      ++all;
      quiet += away(f.atUs);
    }
    const double quietRate = quiet / (awayUs / 1e6);
    const double rate = all / (lossyUs / 1e6);
    std::printf("[ figures  ] axis %d, %d losses in %.0f s: %.2f answers a second away from the losses, %.2f in all "
                "(%.0f %%)\n",
                axis, losses, lossyUs / 1e6, quietRate, rate, 100 * rate / quietRate);
    if (quietLenUs) {
      const double before = Answers(axis, quietUs, startUs) / (double(startUs - quietUs) / 1e6);
      std::printf("[ figures  ] axis %d: %.2f answers a second in the quiet %.0f s before (%.0f %% of them kept)\n", axis,
                  before, quietLenUs / 1e6, 100 * rate / before);
    }
    const double kept = std::min(2.0 / 3, 1 - double(kReplyUs + kRoundUs) / double(everyUs));
    EXPECT_GE(rate, kept * quietRate) << "axis " << axis << late;
  }
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_TRUE(IsAxisCnct(1));
}

// A controller that writes its replies twice, while the program polls both
// axes (their answers at once, or each 2 to 40 ms after its request): axis
// 0's controller writes each of its next 60 replies a second time, 3 and
// 15 ms after the first in turn. A copy reaches the line while nothing is on
// it, or while the next request is (axis 1's, the polls going axis 0 then
// axis 1), before that request's own answer. The copies answer nothing: no
// box, no try of either axis given up, and each poll of each axis (the
// status inquiry, the current speed) goes as often as axis 0's status
// inquiry, round by round, and at three quarters of its rate before the
// copies or more.
struct TwiceCase {
  const char* name;
  const char* answerMs;  // the controllers' answer times (--answer-ms), or at once
};

void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

class RepliesWrittenTwice : public OldLineUser, public ::testing::WithParamInterface<TwiceCase> {
 protected:
  // Requests of the axis with the command ('n', or 'S' for the read of
  // the current speed) within [fromUs, toUs).
  static int Polls(const std::vector<Frame>& frames, int axis, char what, uint64_t fromUs, uint64_t toUs) {
    int n = 0;
    for (const Frame& f : frames) {
      if (!f.request || f.atUs < fromUs || f.atUs >= toUs || AxisOf(f) != axis) continue;
      n += what == 'n' ? IsStatusInquiry(f) : f.bytes.mid(2, 10) == QByteArrayLiteral("R400007401");
    }
    return n;
  }
  // Waits until axis 0 has had `rounds` status inquiries more; when it
  // had them.
  std::optional<uint64_t> Rounds(int rounds) {
    const uint64_t fromUs = TimeGetUs();
    std::optional<uint64_t> at;
    WaitFor([&] {
      const std::optional<Frame> f = NthStatus(run.sim.Frames(), fromUs, rounds);
      if (f) at = f->atUs;
      return at.has_value();
    }, int(rounds * (kRoundUs + kReplyUs) / 1000 + 10000));
    return at;
  }
  static std::optional<Frame> NthStatus(const std::vector<Frame>& frames, uint64_t fromUs, int nth) {
    for (const Frame& f : frames)
      if (f.atUs >= fromUs && AxisOf(f) == 0 && IsStatusInquiry(f) && --nth == 0) return f;
    return std::nullopt;
  }
};

TEST_P(RepliesWrittenTwice, AnswerNothingAndCostNoPoll) {
  const TwiceCase& c = GetParam();
  QStringList extra;
  if (c.answerMs) extra << QStringLiteral("--answer-ms") << QString::fromLatin1(c.answerMs);
  ASSERT_NO_FATAL_FAILURE(StartPolled(2, extra));
  const int copies = EnvInt("TAVI_COPIES", 60);
  // A quiet stretch of the same polling, for the rates before.
  const uint64_t quietUs = TimeGetUs();
  const std::optional<uint64_t> quietEndUs = Rounds(20);
  ASSERT_TRUE(quietEndUs.has_value()) << "axis 0 was not polled";
  const size_t boxesBefore = run.home.boxes.boxes.size();
  const uint64_t startUs = TimeGetUs();
  ASSERT_TRUE(Control("fault twice station=1 ms=3,15 count=" + std::to_string(copies)));
  // The copies: replies of axis 0 beyond one a request (a copy that comes
  // while axis 0's next request is on the line is counted in place of the
  // answer behind it); and those that came while a request of axis 1 was
  // on the line, before its own answer.
  int written = 0, inside = 0;
  uint64_t lastCopyUs = 0;
  auto count = [&](const std::vector<Frame>& frames) {
    written = inside = 0;
    int since0 = 0;                // replies of axis 0 since its last request
    const Frame* asked = nullptr;  // the last request, while unanswered
    for (const Frame& f : frames) {
      if (f.atUs < startUs) continue;
      if (f.request) {
        asked = &f;
        if (AxisOf(f) == 0) since0 = 0;
        continue;
      }
      if (AxisOf(f) == 0 && since0++ >= 1) {
        ++written;
        lastCopyUs = f.atUs;
        inside += asked && AxisOf(*asked) == 1;
      }
      if (asked && AxisOf(f) == AxisOf(*asked)) asked = nullptr;
    }
  };
  ASSERT_TRUE(WaitFor([&] {
    count(run.sim.Frames());
    return written >= copies;
  }, int(copies * kRoundUs / 1000 + 60000)))
      << "the simulator wrote " << written << " copies of the " << copies << " asked for";
  const std::optional<uint64_t> endUs = Rounds(4);
  ASSERT_TRUE(endUs.has_value()) << "axis 0 was no longer polled";
  const std::vector<Frame> frames = run.sim.Frames();
  count(frames);
  std::printf("[ figures  ] %s: %d copies in %.1f s, %d of them while another request was on the line\n", c.name,
              written, (lastCopyUs - startUs) / 1e6, inside);
  EXPECT_GE(inside, 1) << "no copy came while a request was on the line: the case shows nothing";

  std::string boxes;
  for (size_t i = boxesBefore; i < run.home.boxes.boxes.size(); ++i)
    boxes += run.home.boxes.boxes[i].text.toStdString() + " | ";
  EXPECT_TRUE(boxes.empty()) << "boxes shown: " << boxes;
  std::string given;
  for (const SGivenUpTry& t : TriesGivenUpSince(startUs))
    given += " axis " + std::to_string(t.Axis) + " " + test::TryFrameText(t) + " code " + std::to_string(t.Code) + ";";
  EXPECT_TRUE(given.empty()) << "tries given up:" << given << FramesSince(startUs, 0);
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_TRUE(IsAxisCnct(1));

  // Each poll of each axis as often as axis 0's status inquiry, and at
  // three quarters of its rate before the copies or more.
  const int rounds = Polls(frames, 0, 'n', startUs, *endUs);
  const double quietS = double(*quietEndUs - quietUs) / 1e6, copiesS = double(*endUs - startUs) / 1e6;
  for (int axis = 0; axis < 2; ++axis)
    for (char what : {'n', 'S'}) {
      const int n = Polls(frames, axis, what, startUs, *endUs);
      const double before = Polls(frames, axis, what, quietUs, *quietEndUs) / quietS, during = n / copiesS;
      const char* name = what == 'n' ? "status inquiries" : "speed reads";
      std::printf("[ figures  ] %s: axis %d %s: %.2f a second before the copies, %.2f with them (%d in %d rounds)\n",
                  c.name, axis, name, before, during, n, rounds);
      EXPECT_GE(n, rounds - 2) << "axis " << axis << "'s " << name << " fell behind" << FramesSince(startUs, axis)
                               << Stands(frames, axis, startUs, *endUs) << Stands(frames, 0, startUs, *endUs);
      EXPECT_GE(during, 0.75 * before) << "axis " << axis << "'s " << name << SimLateness(startUs)
                                       << Stands(frames, -1, startUs, *endUs);
    }
}

INSTANTIATE_TEST_SUITE_P(Polled, RepliesWrittenTwice,
                         ::testing::Values(TwiceCase{"AtOnce", nullptr}, TwiceCase{"Varying", "2-40"}),
                         [](const ::testing::TestParamInfo<TwiceCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace lost_answer_test
}  // namespace tavi
