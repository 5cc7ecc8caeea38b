// Two old controllers polled by the program started as its entry starts it,
// against the simulator program, the settings on the old protocol (the
// user's choice of protocol, nothing else). A reply of one axis lost for
// good, or answered only after the program's time-out, costs the line
// that try's time-out and no more: the other axis is polled as before, the
// axis that lost it after its next try and one polling round, and a stop
// clicked in the position editor of the other axis meanwhile reaches its
// controller at once. A minute with a reply lost every twelve seconds
// leaves each axis two thirds of its answers or more. What went on the line
// and when is read from the simulator's trace of frames.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/AxisTree.h"
#include "common/MsgBox.h"
#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/CommThread.h"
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
// timer's tick or a thread's wake.
constexpr uint64_t kRoundUs = 500000;
constexpr uint64_t kSlackUs = 250000;
constexpr char kOldProtocol[] = "Prt :00000000\r\n";

// The axis a request goes to or a reply comes from; -1 for any other frame.
int AxisOf(const Frame& f) {
  if (f.bytes.size() != static_cast<qsizetype>(kAsciiFrameLen)) return -1;
  return AsciiHexDigitVal(static_cast<uint8_t>(f.bytes[f.request ? 1 : 2]));
}

bool IsStop(const Frame& f) {
  return f.request && AsciiRequestAxis(reinterpret_cast<const uint8_t*>(f.bytes.constData()),
                                       static_cast<size_t>(f.bytes.size())) >= 0 &&
         IsAsciiStopFrame(reinterpret_cast<const uint8_t*>(f.bytes.constData()), static_cast<size_t>(f.bytes.size()));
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

class OldLineUser : public ::testing::Test {
 protected:
  // A line for the simulator's control channel; true once it has taken it.
  bool Control(const std::string& line) { return test::SimControl(fifo, line); }
  // The program as a user starts it with two old controllers on the line,
  // both polled.
  void StartPolled() {
    run.sim.traceLine = true;
    run.home.boxes.answer = kIdNo;
    ASSERT_TRUE(run.Start({QStringLiteral("--protocol"), QStringLiteral("ascii"), QStringLiteral("--control"),
                           QString::fromStdString(fifo)},
                          QString::fromLatin1(kOldProtocol)))
        << "the simulator did not start";
    ASSERT_TRUE(WaitFor([this] { return scans.scansEnded >= 1 && ConnectCheckForm.isNull(); }, 90000))
        << "the scan did not end";
    ASSERT_EQ(test::AxisTreeNodes(*run.w), 2);
    // Both axes polled a while: status inquiries of each answered.
    const uint64_t since = TimeGetUs();
    ASSERT_TRUE(WaitFor([&] { return Answers(0, since, UINT64_MAX, 'n') >= 4 && Answers(1, since, UINT64_MAX, 'n') >= 4; },
                        10000));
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
    return n == 0 ? std::string()
                  : " (the simulator itself began " + std::to_string(n) + " replies late, up to " +
                        std::to_string((most + 500) / 1000) + " ms)";
  }
  // The position editor of the axis, opened with a double click on its
  // node of the axis tree, once it has read its controller.
  TEditPntForm* OpenPositions(int axis) {
    QTreeWidgetItem* item = run.w->AxisTree()->FindChildNodeAxis(axis, kTagPnt);
    if (!item) return nullptr;
    test::DoubleClickTreeItem(run.w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), item);
    TEditPntForm* form = nullptr;
    WaitFor([&] {
      for (QMdiSubWindow* s : run.w->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<TEditPntForm*>(s->widget())) form = f;
      return form && form->sbStop->isEnabled() && form->tbSaveCtl->isEnabled();
    }, 60000);
    return form && form->sbStop->isEnabled() ? form : nullptr;
  }

  test::ProgramRun run;
  test::ScanEndCounter scans;
  std::string fifo = "/tmp/tavi-lost-answers-" + std::to_string(::getpid());
};

struct LostCase {
  const char* name;
  const char* what;
  const char* fault;  // on the next status inquiry of axis 1 (station 2)
  uint64_t axis1Us;   // how long axis 1 waits after its repeat for an answer still owed
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.what; }

class OneAnswerMissing : public OldLineUser, public ::testing::WithParamInterface<LostCase> {};

// The status reply of axis 1 missing on its first try: the line is silent
// for that try's time-out and no longer; axis 0 is asked again as soon as
// the try has ended, and a stop clicked in its position editor a second
// after the repeat reaches the controller at once; axis 1 is asked again
// within a polling round of its repeat (a reply lost for good) or once the
// answer still owed has come (a reply that comes after the repeat).
TEST_P(OneAnswerMissing, CostsTheLineOnlyItsTimeOut) {
  const LostCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartPolled());
  TEditPntForm* editor = OpenPositions(0);
  ASSERT_NE(editor, nullptr) << "the position editor of axis 0 did not open";
  const QPointer<TEditPntForm> guard = editor;

  const uint64_t faultUs = TimeGetUs();
  ASSERT_TRUE(Control(std::string("fault ") + c.fault));
  STryAgain again;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<STryAgain> given = TriesGivenUp(run.sim.Frames(), 1, faultUs);
    if (!given.empty()) again = given.front();
    return again.againUs != 0;
  }, int(2 * kReplyUs / 1000 + 5000)))
      << "no try of axis 1 was given up";
  const uint64_t lostUs = again.lostUs, againUs = again.againUs;

  // The stop a second after the repeat.
  ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= againUs + 1000000; }, 5000));
  ASSERT_FALSE(guard.isNull());
  const uint64_t clickUs = TimeGetUs();
  QTest::mouseClick(editor->sbStop, Qt::LeftButton);
  std::optional<uint64_t> stopUs;
  ASSERT_TRUE(WaitFor([&] {
    for (const Frame& f : run.sim.Frames())
      if (f.atUs >= clickUs && IsStop(f) && AxisOf(f) == 0) {
        stopUs = f.atUs;
        return true;
      }
    return false;
  }, int(2 * kReplyUs / 1000 + 5000)))
      << "the stop never reached the controller";

  // The window in which the old rule kept the line silent: two time-outs
  // and more after the repeat.
  const uint64_t endUs = againUs + 2 * kReplyUs + 1000000;
  ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= endUs + kSlackUs; }, int(3 * kReplyUs / 1000 + 5000)));
  const std::vector<Frame> frames = run.sim.Frames();

  // The try on the line when the stop was clicked, if any, ran to its end:
  // its reply, or its time-out.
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

  const uint64_t line = LongestSilenceUs(frames, -1, lostUs, endUs);
  const uint64_t axis0 = LongestSilenceUs(frames, 0, lostUs, endUs);
  // Axis 1 after the repeat: asked within a polling round when nothing is
  // owed; otherwise its own answer still to come holds its status
  // inquiries back until it has come.
  const uint64_t axis1 = LongestSilenceUs(frames, 1, againUs, endUs);
  std::printf("[ figures  ] %s: longest silence of the line %.0f ms, of axis 0 %.0f ms, of axis 1 after its "
              "repeat %.0f ms; the stop %.0f ms after the click (the try in flight ended %.0f ms after it)\n",
              c.name, line / 1e3, axis0 / 1e3, axis1 / 1e3, (*stopUs - clickUs) / 1e3, (tryEndUs - clickUs) / 1e3);

  const std::string late = SimLateness(faultUs);
  EXPECT_LE(*stopUs, tryEndUs + 100000) << "the stop waited" << late;
  EXPECT_LE(line, kReplyUs + kSlackUs) << "the line stood still past the time-out" << late;
  EXPECT_LE(axis0, kReplyUs + kRoundUs + kSlackUs) << "axis 0 was not asked past the time-out" << late;
  EXPECT_LE(axis1, c.axis1Us + kRoundUs + kSlackUs) << "axis 1 was not asked again" << late;
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_TRUE(IsAxisCnct(1));
  EXPECT_FALSE(guard.isNull());
}

std::string CaseName(const ::testing::TestParamInfo<LostCase>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(
    StatusReply, OneAnswerMissing,
    ::testing::Values(LostCase{"Lost", "a status reply lost for good", "noreply station=2 fc=0x6E count=1", 0},
                      LostCase{"Late", "a status reply answered 3,150 ms and its repeat 3,250 ms after it",
                               "late station=2 fc=0x6E ms=3150,3250", 3250000}),
    CaseName);

// A minute of polling with a reply lost for good every twelve seconds, of
// either axis in turn: each axis is answered at two thirds of the rate of
// the quiet ten seconds before it, or more.
TEST_F(OldLineUser, ALossyMinuteLeavesEachAxisTwoThirdsOfItsAnswers) {
  ASSERT_NO_FATAL_FAILURE(StartPolled());
  const uint64_t quietUs = TimeGetUs();
  constexpr uint64_t kQuietLenUs = 10000000, kMinuteUs = 60000000, kEveryUs = 12000000;
  ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= quietUs + kQuietLenUs; }, 15000));
  const uint64_t minuteUs = quietUs + kQuietLenUs;
  int losses = 0;
  for (uint64_t at = minuteUs + kEveryUs / 2; at < minuteUs + kMinuteUs; at += kEveryUs, ++losses) {
    ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= at; }, 15000));
    ASSERT_TRUE(Control("fault noreply station=" + std::to_string(1 + losses % 2) + " count=1"));
  }
  ASSERT_TRUE(WaitFor([&] { return TimeGetUs() >= minuteUs + kMinuteUs + kSlackUs; }, 20000));
  const std::vector<Frame> frames = run.sim.Frames();
  // Each lost reply cost its try, and nothing else did.
  std::string when;
  size_t givenUp = 0;
  for (int axis = 0; axis < 2; ++axis)
    for (const STryAgain& t : TriesGivenUp(frames, axis, quietUs)) {
      givenUp += t.lostUs >= minuteUs && t.lostUs < minuteUs + kMinuteUs;
      when += " axis " + std::to_string(axis) + " at " + std::to_string((int64_t(t.lostUs) - int64_t(minuteUs)) / 1000) +
              " ms;";
    }
  const std::string late = SimLateness(quietUs);
  EXPECT_EQ(givenUp, size_t(losses)) << "tries given up, from the lossy minute's start:" << when << late;
  for (int axis = 0; axis < 2; ++axis) {
    const double quiet = Answers(axis, quietUs, minuteUs) / (kQuietLenUs / 1e6);
    const double lossy = Answers(axis, minuteUs, minuteUs + kMinuteUs) / (kMinuteUs / 1e6);
    std::printf("[ figures  ] axis %d: %.2f answers a second quietly, %.2f in the lossy minute (%.0f %%)\n", axis,
                quiet, lossy, 100 * lossy / quiet);
    EXPECT_GE(3 * lossy, 2 * quiet) << "axis " << axis << late;
  }
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_TRUE(IsAxisCnct(1));
}

}  // namespace
}  // namespace lost_answer_test
}  // namespace tavi
