// Old controllers that answer both tries of one read late, each try at its
// own time, as a controller's serial interface does, and every other
// request on time but not at once: the program started as its entry starts
// it against the simulator program, a new user's settings. No answer is
// taken for the reply to another request: every word read is the
// controller's own word for its address, during the connection scan (tries
// of 100 ms) and in the parameter editor opened after it (the program's
// reply time-out).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QToolButton>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "link/ui/ConnectCheckForm.h"
#include "parameter/ui/EditParaForm.h"
#include "platform/Clock.h"
#include "sim/SimAscii.h"
#include "sim/SimStation.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"

namespace tavi {
namespace late_answer_test {
namespace {

using test::WaitFor;
using Frame = test::SimProgram::Frame;

// What a loaded machine may add to a thread's wake or a pseudo-terminal's
// delivery, twice, and a polling round of the main window.
constexpr uint64_t kStandMaxUs = 1000000;

// A frame of axis 0 (station 1): a request to it, or a reply from it.
bool OfAxis0(const Frame& f) {
  return f.bytes.size() == qsizetype(kAsciiFrameLen) && f.bytes[f.request ? 1 : 2] == '0';
}

// How long axis 0 stood after the answer to the last try of the late read
// (of the frames from fromUs on): from that answer to the next request of
// the axis other than the question the link asks an axis that may owe an
// answer (a status inquiry, or a read of the controller ID). The read's
// tries end where the axis is next asked anything else: a busy machine's
// program may come to look for its first try's answer only once that
// late answer has come, and take it, and then asks the read once. The
// controller answers its requests in the order it read them, so the k-th
// answer of the axis is the k-th request's. Nothing while either is still
// to come.
std::optional<uint64_t> StoodAfterOwedUs(const std::vector<Frame>& frames, int addr, uint64_t fromUs,
                                         std::string* said) {
  const QByteArray read = QByteArrayLiteral("R4") + QByteArray::number(addr, 16).toUpper().rightJustified(8, '0');
  int requests = 0, replies = 0, owedIndex = -1;
  bool triesEnded = false;
  std::optional<uint64_t> owedUs;
  for (const Frame& f : frames) {
    if (f.atUs < fromUs || !OfAxis0(f)) continue;
    if (f.request) {
      const QByteArray what = f.bytes.mid(2, 10);
      const bool question = f.bytes[2] == 'n' || what == QByteArrayLiteral("R400006800");
      if (!triesEnded && what == read) {
        owedIndex = requests;
      } else if (owedIndex >= 0 && !question) {
        triesEnded = true;
        if (owedUs) {
          *said = f.bytes.mid(1, 11).toStdString();
          return f.atUs - *owedUs;
        }
      }
      ++requests;
    } else if (replies++ == owedIndex) {
      owedUs = f.atUs;
    }
  }
  return std::nullopt;
}

struct Case {
  const char* name;
  const char* what;
  // The read whose two tries are answered late (address), and how late
  // each is answered after it came.
  int addr;
  const char* tries;
  bool editor;  // during the parameter editor's read (of the one axis), not the scan
  int axes;
  int othersMs;  // how late every other reply is answered (on time, though not at once)
  // Or the controllers' own answer times, varying from reply to reply
  // (--answer-ms), on top of which the read's tries are answered late.
  const char* answerMs = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The controller as tavi-sim makes it at station 1 and 2: the words it
// holds.
sim::CSimAsciiAxis Reference(int station) {
  sim::SAsciiAxisConfig c;
  c.Station = station;
  c.Firmware = sim::SAxisConfig{}.Firmware;
  return sim::CSimAsciiAxis(c);
}

class LateOldAnswers : public ::testing::TestWithParam<Case> {
 protected:
  // A line for the simulator's control channel; true once it has taken it.
  bool Control(const std::string& line) { return test::SimControl(fifo, line); }

  test::ProgramRun run;
  test::ScanEndCounter scans;
  std::string fifo = "/tmp/tavi-late-answers-" + std::to_string(::getpid());
};

TEST_P(LateOldAnswers, EveryWordReadIsTheControllersOwn) {
  const Case& c = GetParam();
  const QString late = QStringLiteral("late station=1 fc=0x52 addr=%1 ms=%2").arg(c.addr).arg(QLatin1String(c.tries));
  QStringList args = {QStringLiteral("--axes"),    QString::number(c.axes),        QStringLiteral("--protocol"),
                      QStringLiteral("ascii"),     QStringLiteral("--control"),    QString::fromStdString(fifo)};
  if (!c.editor) args << QStringLiteral("--fault") << late;
  // Every reply on time, though not at once.
  if (c.answerMs)
    args << QStringLiteral("--answer-ms") << QString::fromLatin1(c.answerMs);
  else
    args << QStringLiteral("--fault") << QStringLiteral("late ms=%1 count=-1").arg(c.othersMs);
  run.home.boxes.answer = kIdNo;
  run.sim.traceLine = true;  // the frames, for how long the axis stands
  ASSERT_TRUE(run.Start(args)) << "the simulator did not start";
  // The scan that found the controllers began here: where connect is
  // pressed once more, the tries of the scan that missed are not its own.
  uint64_t scanUs = run.sim.late.startedUs;
  // A controller the scan missed: judged from both sides' record, as every
  // scan of the program's start is. Connect is pressed once more, with the
  // same faults, only where the simulator was late, at most
  // kScanExcusesMax times; a reply the program lost fails the test as its
  // fault.
  const auto faultsAgain = [&] {
    if (!Control("clear")) return false;
    if (!c.editor && !Control("fault " + late.toStdString())) return false;
    if (!c.answerMs && !Control("fault late ms=" + std::to_string(c.othersMs) + " count=-1")) return false;
    scanUs = TimeGetUs();
    return true;
  };
  ASSERT_TRUE(test::WaitScanFound(
      *run.w, [this] { return test::ScanMark{0, scans.scansEnded}; }, {}, c.axes,
      [this] { return test::AxisTreeNodes(*run.w); }, 90000, &run.sim.late, false, faultsAgain));
  ASSERT_TRUE(WaitFor([] { return ConnectCheckForm.isNull(); }, 10000)) << "the scan's window stayed";

  for (int a = 0; a < c.axes; ++a) {
    SCOPED_TRACE(a);
    const sim::CSimAsciiAxis ctl = Reference(a + 1);
    ASSERT_TRUE(IsAxisCnct(a));
    EXPECT_EQ(GetCntlrId(a), ctl.ControllerId());
    EXPECT_EQ(GetPcbType(a), 0x0003);
    EXPECT_EQ(GetCurFullScale(a), 0x0400);
    EXPECT_EQ(GetFpgaVer(a), 0x0102);
    EXPECT_EQ(GetCntlrPntCount(a), ctl.Positions());
    for (int i : {6, 8, 22, 23, 42, 43}) EXPECT_EQ(GetRawPara(a, i), ctl.Para(i)) << "parameter " << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GetMfgInfoWord(a, i), int32_t(0x4D460000 + i)) << "word " << i;
  }
  EXPECT_EQ(test::AxisTreeNodes(*run.w), c.axes);
  // The axis goes on as soon as the late answers it owed have come: it
  // does not stand until its tries could no longer be answered (judged on
  // the frames from fromUs on).
  auto expectGoesOn = [&](uint64_t fromUs) {
    std::string next;
    std::optional<uint64_t> stood;
    WaitFor([&] { return (stood = StoodAfterOwedUs(run.sim.Frames(), c.addr, fromUs, &next)).has_value(); }, 10000);
    std::string frames;
    for (const Frame& f : run.sim.Frames())
      if (f.atUs >= fromUs && OfAxis0(f))
        frames += std::string("\n  ") + (f.request ? "<- " : "-> ") + std::to_string((f.atUs - fromUs) / 1000) +
                  " ms " + f.bytes.mid(1, 11).toStdString();
    ASSERT_TRUE(stood.has_value()) << "axis 0 was not asked again after the answers it owed to the late read; its "
                                      "frames as the simulator read and wrote them:"
                                   << frames;
    std::printf("[ figures  ] %s: axis 0 asked again (%s) %.0f ms after the last answer it owed\n", c.name,
                next.c_str(), *stood / 1e3);
    EXPECT_LE(*stood, kStandMaxUs) << "axis 0 stood " << *stood / 1000 << " ms after the answers it owed (" << next
                                   << ")";
  };
  if (!c.editor) {
    expectGoesOn(scanUs);
    return;
  }

  // The parameter editor of the first axis, through the menu, while the
  // read of one parameter is answered late on both tries and every other
  // reply comes 80 ms after its request: the late second answer falls
  // among the reads that follow.
  ASSERT_TRUE(Control("clear"));
  ASSERT_TRUE(Control("fault " + late.toStdString()));
  if (!c.answerMs) {
    ASSERT_TRUE(Control("fault late station=1 fc=0x52 ms=80 count=-1"));
  }
  QAction* para = run.w->Act(QStringLiteral("ParaEdit"));
  ASSERT_TRUE(WaitFor([para] { return para->isEnabled(); }, 5000));
  const uint64_t openUs = TimeGetUs();
  para->trigger();
  ASSERT_TRUE(WaitFor([] { return !EditParaForm[0].isNull(); }, 5000)) << "the editor did not open";
  const QPointer<TEditParaForm> f = EditParaForm[0];
  ASSERT_TRUE(WaitFor([f] { return !f || (f->Step() == 0 && f->tbSaveCtl->isEnabled()); }, 30000))
      << "the read did not end";
  ASSERT_FALSE(f.isNull()) << "the editor closed";
  sim::CSimAsciiAxis ctl = Reference(1);
  // What the scan told the controller: the rate code of the port's rate,
  // and 5 at address 12.
  ctl.SetPara(9, BaudToCode(BaudRateTbl[EnvSetting.Baud]));
  ctl.SetPara(12, 5);
  for (int i = 0; i < ctl.ParaCount(); ++i) {
    EXPECT_EQ(GetRawPara(0, i), ctl.Para(i)) << "parameter " << i;
    EXPECT_EQ(f->Raw()[i], ctl.Para(i)) << "parameter " << i << " in the editor";
  }
  EXPECT_TRUE(IsAxisCnct(0));
  expectGoesOn(openUs);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& i) { return i.param.name; }

// The scan reads the identification words in this order: parameter 43,
// the PCB type, ..., the eight manufacturing words (0x6808..0x680F), the
// controller ID.
INSTANTIATE_TEST_SUITE_P(
    Reads, LateOldAnswers,
    ::testing::Values(Case{"FirstRead", "the first identification read", 43, "150,250", false, 2, 20},
                      Case{"MfgWord", "a manufacturing word, five reads before the ID", 0x680B, "150,250", false, 2, 20},
                      // The late answer to the first try comes sooner after
                      // the repeat than the controller answers a request.
                      Case{"FirstReadSlowerReplies", "the first identification read, the others 60 ms late", 43,
                           "150,250", false, 2, 60},
                      Case{"MfgWordSlowerReplies", "a manufacturing word, the others 60 ms late", 0x680B, "150,250",
                           false, 2, 60},
                      // Answer times that vary from reply to reply.
                      Case{"MfgWordVaryingReplies", "a manufacturing word, every answer 2 to 40 ms after its request",
                           0x680B, "150,250", false, 2, 0, "2-40"},
                      Case{"EditorRead", "a parameter in the editor, past the program's time-out", 2, "3150,3250",
                           true, 1, 20},
                      Case{"EditorReadVaryingReplies",
                           "a parameter in the editor, past the program's time-out, every answer 2 to 40 ms after its "
                           "request",
                           2, "3150,3250", true, 1, 0, "2-40"}),
    CaseName);

}  // namespace
}  // namespace late_answer_test
}  // namespace tavi
