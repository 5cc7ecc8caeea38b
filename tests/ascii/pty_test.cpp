// The ASCII protocol end to end over a pseudo-terminal: the simulator's old
// controllers on one side; the port object on a termios line, the queues
// and the communication thread with its ASCII transaction on the other.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "link/AsciiFrame.h"
#include "link/AsciiSeq.h"
#include "link/AsciiTransaction.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/TryLog.h"
#include "platform/Clock.h"
#include "sim/SimAscii.h"
#include "sim/SimFault.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/app/SimLate.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/support/EventWait.h"
#include "tests/support/GapLine.h"

namespace tavi {
namespace {

using test::WaitFor;

// Every test keeps the program's reply time-out: a loaded machine's late
// reply does not run out of it. What must come late, or after something
// else, is held by the simulator until then (the fault "hold"), never
// timed to fall between two edges.
constexpr uint32_t kReplyMs = SCommTimes{}.Ascii;
// How long after its try's time-out the program still takes an answer for
// that try's (after that the try counts as lost).
constexpr uint32_t kLateMs = 3000;
// What a loaded machine may add to a wait that is met in the end; a wait
// that is met returns at once.
constexpr uint32_t kSlackMs = 5000;

class AsciiPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    ClearAllAxisMotion();
    sim::SAsciiAxisConfig c;
    c.Station = 1;
    c.Model = 3;
    c.Firmware = 9;
    ctl = &line.AddAxis(c);
    link = "/tmp/tavi-ascii-test-" + std::to_string(::getpid());
    std::string why;
    ASSERT_TRUE(pty.Open(link, &why)) << why;
    server = std::make_unique<sim::CSimServer>(std::make_unique<sim::CSimAsciiFrontEnd>(line), pty.TakeMasterLine());
    test::KeepLateReplies(*server, late);
    server->Start();
    CommUnit().SetLine(nullptr);  // the termios line
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    StartThread();
    SetAxisCnct(0, 1);
  }
  // The communication thread at the program's reply time-out.
  void StartThread() {
    thread = std::make_unique<TCommThread>(CommUnit(), kProtocolAscii, false);
    thread->SetUi(&ui, nullptr);
    thread->Start();
  }
  // A new connection: the thread started again, nothing of the old one
  // awaited.
  void Reconnect() {
    thread.reset();  // closes the port
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    StartThread();
  }
  void TearDown() override {
    thread.reset();
    server->Stop();
    CommUnit().Close();
  }

  // Identification as the connection scan does it, then the parameters.
  void Identify() {
    SetAxisModel(0, 2);  // provisional
    ASSERT_EQ(AsciiReqCntlrInfo(0), 0);
    ASSERT_TRUE(WaitWhileMoving([] { return IsCntlrIdRcvd(0) == 1; }));
    EXPECT_EQ(GetAxisModel(0), 3);
    EXPECT_EQ(GetCntlrId(0), 0xAD000009u);
    EXPECT_EQ(GetCntlrPntCount(0), 64);
  }
  // The line's log, each line with the ms since the first, for a failure's
  // message.
  std::string LogText() {
    std::lock_guard<std::mutex> g(ui.m);
    std::string out;
    for (size_t i = 0; i < ui.log.size(); ++i)
      out += std::to_string(ui.logMs[i] - ui.logMs[0]) + " " + ui.log[i].toStdString() + "\n";
    return out;
  }
  void Fault(const char* text) {
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault(text, &f, &why)) << why;
    line.AddFault(f);
  }
  // A second controller, axis 1 at station 2.
  void AddSecondAxis() {
    sim::SAsciiAxisConfig c;
    c.Station = 2;
    c.Model = 3;
    line.AddAxis(c);
    SetAxisCnct(1, 1);
  }
  // Axis 0 is left owing the answer to a try of a read: the controller
  // answers its first try only once the repeat has come, and that answer
  // is taken for the repeat's reply; the repeat's own answer, and every
  // answer the controller gives after it, it holds until the test releases
  // them (server->Release()), which it does while the program still awaits
  // them (a question's answer 3,100 ms at most after the question). Nothing
  // tells the two answers apart by their text: the repeat's is owed until
  // it has come.
  void OweAnAnswer() {
    Fault("hold station=1 fc=0x52 addr=43 until=next");
    Fault("hold station=1 fc=0x52 addr=43");
    ASSERT_EQ(AsciiReqMem(0, 43), 0);
    ASSERT_TRUE(WaitFor([] { return IsRegReadRcvd(0) == 1; }, kReplyMs + kSlackMs)) << LogText();
    ASSERT_EQ(TxOf("R4"), 2) << LogText();
    ASSERT_EQ(server->Held(), 1u);
  }
  // Waits until the controllers hold n answers back: they have read the
  // requests those answer.
  bool HeldAnswers(size_t n) { return WaitFor([this, n] { return server->Held() == n; }, kReplyMs + kSlackMs); }
  // When each try of the request (axis digit, command and its first data
  // characters, as the log shows them) was written, in order.
  std::vector<uint32_t> TxTimes(const QString& head) {
    std::lock_guard<std::mutex> g(ui.m);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < ui.log.size(); ++i)
      if (ui.log[i].startsWith(QStringLiteral("[Tx:")) && ui.log[i].mid(ui.log[i].indexOf(u']') + 1).startsWith(head))
        out.push_back(ui.logMs[i]);
    return out;
  }
  // The index in the log of the nth request written (sent) or reply
  // received whose text begins with head (a request's from its axis digit,
  // a reply's from the axis digit behind its first byte), or the log's size
  // when there is none.
  size_t LogIndex(bool sent, const char* head, int nth = 0) {
    std::lock_guard<std::mutex> g(ui.m);
    for (size_t i = 0; i < ui.log.size(); ++i) {
      const QString& l = ui.log[i];
      if (!l.startsWith(sent ? QLatin1String("[Tx:") : QLatin1String("[Rx:"))) continue;
      if (l.mid(l.indexOf(u']') + (sent ? 1 : 2)).startsWith(QLatin1String(head)) && nth-- == 0) return i;
    }
    return ui.log.size();
  }
  size_t TxIndex(const char* head, int nth = 0) { return LogIndex(true, head, nth); }
  size_t RxIndex(const char* head, int nth = 0) { return LogIndex(false, head, nth); }
  // The requests written, axis digit and command (two characters of an
  // upper-case command), in order.
  std::vector<std::string> TxHeads() {
    std::vector<std::string> out;
    for (const QString& l : ui.TxLines()) {
      const QString t = l.mid(l.indexOf(u']') + 1);
      out.push_back(t.left(t.at(1).isUpper() ? 3 : 2).toStdString());
    }
    return out;
  }
  int TxOf(const char* cmd) {
    int n = 0;
    for (const QString& l : ui.TxLines()) n += l.mid(l.indexOf(']') + 2, 2) == QLatin1String(cmd) ? 1 : 0;
    return n;
  }
  // Waits until done() holds for as long as the line or the controller
  // moves on (a line logged, the controller's position changed), failing
  // once both have stood for as long as one request's tries and a late
  // answer take: the program's own bound, never a guess of how soon a busy
  // machine gets there.
  bool WaitWhileMoving(const std::function<bool()>& done) {
    return test::PumpWhileMoving(
        done, [this] { return std::to_string(ui.LogSize()) + "/" + std::to_string(ctl->Position()); },
        int(3 * kReplyMs + kLateMs));
  }
  // Axis 0's tries given up since sinceUs of the request whose text begins
  // with text (from try fromTry on, at most the first most of them),
  // judged from both sides' record.
  test::MissJudgement JudgeGivenUpSince(uint64_t sinceUs, const std::string& text, int fromTry, size_t most) {
    std::vector<SGivenUpTry> tries;
    for (const SGivenUpTry& t : TriesGivenUpSince(sinceUs))
      if (t.Axis == 0 && t.Try >= fromTry && tries.size() < most &&
          std::string(reinterpret_cast<const char*>(t.Frame) + 1, text.size()) == text)
        tries.push_back(t);
    if (tries.empty()) return {test::MissJudgement::kNoExcuse, "no try of " + text + " was given up"};
    return test::JudgeGivenUp(tries, late.Seen());
  }
  // Whether a case whose miss j judged runs once more: the simulator's own
  // record shows it late, at most kScanExcusesMax times; the output says so.
  static bool RunAgain(const test::MissJudgement& j, int excuses, const char* what) {
    if (j.kind != test::MissJudgement::kExcused || excuses >= test::kScanExcusesMax) return false;
    std::printf("%s missed its window: %s; the case is run once more\n", what, j.text.c_str());
    std::fflush(stdout);
    return true;
  }

  std::string link;
  sim::CSimAsciiLine line;
  sim::CSimAsciiAxis* ctl = nullptr;
  sim::CSimPty pty;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  test::RecordingUi ui;
  test::SimLateLog late;  // what the simulator took in, wrote and dropped
};

TEST_F(AsciiPtyTest, ParametersAndPositionsReadAndWrittenBack) {
  Identify();
  // Each read waits at most its tries' time-outs: the whole job no longer
  // than all its requests' (a busy machine may take most of that; a job
  // that is met returns at once).
  const auto jobMs = [](uint32_t requests) { return requests * 3 * kReplyMs + kSlackMs; };
  ASSERT_EQ(AsciiReadAllPara(0), 0);
  ASSERT_TRUE(WaitFor([] { return GetAxisDatFlg(0, kDatFlgRawParaAll) == 1; }, jobMs(48)))
      << "errors told: " << ui.ErrorCount();
  for (int i = 0; i < 48; ++i) EXPECT_EQ(GetRawPara(0, i), ctl->Para(i)) << i;
  EXPECT_EQ(GetAxisLead(0), 10.0);
  EXPECT_EQ(GetEncPls(0), 800);

  ASSERT_EQ(AsciiReadAllPnt(0, 64), 0);
  // 64 positions, each its area chosen and eleven words read.
  ASSERT_TRUE(WaitFor([] { return GetPntXferNo(0) == 63; }, jobMs(64 * 12)))
      << "the read reached position " << GetPntXferNo(0) << "; errors told: " << ui.ErrorCount();
  for (int n = 0; n < 64; ++n)
    for (int j : {0, 1, 3, 4, 5, 6, 7, 8, 9, 17, 31}) ASSERT_EQ(GetPntRawWord(0, n, j), ctl->PntWord(n, j)) << n << "/" << j;
  SPntDat p;
  GetPntDat(0, 3, &p);  // the push position
  EXPECT_EQ(p.Push, 50);
  EXPECT_EQ(p.Pos, 7500);

  // New values on the PC side, then written back.
  const int32_t stores = ctl->Para(31);
  for (int i = 0; i < 48; ++i) SetRawPara(0, i, 0x2000 + 7 * i);
  for (int n = 0; n < 64; ++n)
    for (int j : {0, 1, 3, 4, 5, 6, 7, 8, 9}) SetPntRawWord(0, n, j, n * 100 + j);
  SetPntXferNo(0, -1);
  ASSERT_EQ(AsciiWriteAllPara(0), 0);
  ASSERT_EQ(AsciiWriteAllPnt(0, 64), 0);
  // The store of the last position answered: everything before it is done.
  ASSERT_TRUE(WaitWhileMoving([] { return GetPntXferNo(0) == 63; }));
  EXPECT_EQ(ctl->PntStores(), 64);
  EXPECT_EQ(ctl->ParaStores(), 1);
  for (int i = 0; i < 48; ++i) {
    if (i == 31) continue;
    EXPECT_EQ(ctl->SavedPara(i), 0x2000 + 7 * i) << i;
  }
  EXPECT_EQ(ctl->Para(31), stores + 1);  // reserved: counted by the controller, never written
  EXPECT_EQ(GetParaXferLast(0), 47);
  for (int n = 0; n < 64; ++n)
    for (int j : {0, 1, 3, 4, 5, 6, 7, 8, 9}) ASSERT_EQ(ctl->PntWord(n, j), n * 100 + j) << n << "/" << j;
  EXPECT_EQ(ui.ErrorCount(), 0u);
  EXPECT_EQ(IsAxisCnct(0), 1);
}

// A "W4" that goes unanswered is tried again after its "T4" (the
// controller may have lost the selected address): twice unanswered, it is
// answered on its third try; three times unanswered, it fails the request.
TEST_F(AsciiPtyTest, FailedW4IsRepeatedAfterItsT4) {
  sim::SFault f;
  f.Kind = sim::FaultKind::NoReply;
  f.Fc = 'W';
  f.Count = 2;
  line.AddFault(f);
  SetParaXferNo(0, -1);
  ASSERT_EQ(AsciiWriteMem(0, 13, 77), 0);
  ASSERT_TRUE(WaitFor([] { return GetParaXferNo(0) == 13; }, 3 * kReplyMs + kSlackMs)) << LogText();  // the "W4" answered
  EXPECT_EQ(ctl->Para(13), 77);
  EXPECT_EQ(GetMemSlctAddr(0), 13);
  EXPECT_EQ(TxOf("T4"), 3) << LogText();
  EXPECT_EQ(TxOf("W4"), 3) << LogText();
  EXPECT_EQ(ui.ErrorCount(), 0u);

  // The third failed "W4" fails the request.
  ui.Clear();
  f.Count = 3;
  line.AddFault(f);
  ASSERT_EQ(AsciiWriteMem(0, 14, 5), 0);
  ASSERT_TRUE(WaitFor([this] { return ui.ErrorCount() == 1; }, 3 * kReplyMs + kSlackMs)) << LogText();
  EXPECT_EQ(ui.errors[0], std::make_pair(static_cast<int>(kErrRecvTimeout), 0));
  EXPECT_EQ(TxOf("W4"), 3);
  EXPECT_EQ(IsAxisCnct(0), 0);
}

TEST_F(AsciiPtyTest, EchoedRequestGives776) {
  sim::SFault f;
  f.Kind = sim::FaultKind::Echo;
  f.Ms = 20;
  line.AddFault(f);
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitWhileMoving([this] { return ui.ErrorCount() == 1; }));
  EXPECT_EQ(ui.errors[0], std::make_pair(static_cast<int>(kErrReplyFrame), 0));
  EXPECT_EQ(CommUnit().LastErr(), kErrReplyFrame);
  EXPECT_EQ(IsStatInqRcvd(0), 0);
  EXPECT_EQ(IsAxisCnct(0), 0);
  EXPECT_EQ(IsAxisCommErr(0), 1);
}

// A reply that names another axis, which owes nothing, answers nothing: it
// is not taken for either axis' status, and the request waits on for its
// own answer, which its repeat gets.
TEST_F(AsciiPtyTest, AReplyNamingAnotherAxisAnswersNothing) {
  SetAxisCnct(1, 1);
  sim::SFault f;
  f.Kind = sim::FaultKind::WrongStation;
  line.AddFault(f);
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitFor([] { return IsStatInqRcvd(0) == 1; }, 2 * SCommTimes{}.Ascii + 2000)) << LogText();
  EXPECT_EQ(ui.ErrorCount(), 0);
  EXPECT_EQ(IsStatInqRcvd(1), 0);
  const std::vector<std::string> heads = TxHeads();
  EXPECT_EQ(std::count(heads.begin(), heads.end(), "0n"), 2);  // the try the stray reply came to, and its repeat
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(IsAxisCnct(1), 1);
}

// A controller held up past all its tries answers the last of them at
// last, once the next axis has been asked and before that axis's own
// reply, while the program still awaits it (within the time a late answer
// may take): that answer is not the next axis's reply and costs it
// nothing. The controllers hold their answers until both have read their
// requests.
TEST_F(AsciiPtyTest, LateAnswersOfAnAxisGivenUpDoNotCostTheNextAxis) {
  AddSecondAxis();
  Fault("noreply station=1 fc=0x6E count=2");
  Fault("hold station=1 fc=0x6E");
  Fault("hold station=2 fc=0x6E");
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_EQ(AsciiReqStat(1), 0);
  // The last try of axis 0, then the try of axis 1.
  ASSERT_TRUE(WaitFor([this] { return server->Held() == 2; }, 3 * kReplyMs + kSlackMs)) << LogText();
  ASSERT_EQ(ui.ErrorCount(), 1u);
  EXPECT_EQ(ui.errors[0], std::make_pair(static_cast<int>(kErrRecvTimeout), 0));
  server->Release();  // station 1's answer, then station 2's
  ASSERT_TRUE(WaitFor([] { return IsStatInqRcvd(1) == 1; }, kReplyMs + kSlackMs)) << LogText();
  EXPECT_EQ(ui.ErrorCount(), 1u);
  EXPECT_EQ(IsAxisCnct(1), 1);
  EXPECT_EQ(IsAxisCommErr(1), 0);
  EXPECT_EQ(TxOf("n0"), 4);  // three tries of the first axis, one of the next
  // The late answer came while axis 1's try waited for its reply.
  EXPECT_LT(TxIndex("1n"), RxIndex("0n")) << LogText();
}

// A read whose reply comes on its second try may leave the answer to the
// other try to come. The reads behind it, of the same command, each
// answered 40 ms after it came, never take that answer for theirs: the
// identification words are all the controller's.
TEST_F(AsciiPtyTest, AnAnswerOwedIsAwaitedBeforeTheNextReadOfItsCommand) {
  const struct {
    const char* what;
    std::vector<const char*> faults;  // on the first read of the identification (parameter 43)
  } cases[] = {
      {"the first try answered once the repeat has come, the repeat once the controller has read its next request",
       {"hold station=1 fc=0x52 addr=43 until=next", "hold station=1 fc=0x52 addr=43 until=next"}},
      {"the first try never answered, the second on time", {"noreply station=1 fc=0x52 addr=43"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (const char* fault : k.faults) Fault(fault);
    Fault("late station=1 fc=0x52 ms=40 count=-1");
    SetCntlrIdRcvd(0, 0);
    SetRawPara(0, 43, 0);
    SetPcbType(0, 0);
    ASSERT_EQ(AsciiReqCntlrInfo(0), 0);
    // An answer owed is awaited at most as long as a late one counts.
    ASSERT_TRUE(WaitFor([] { return IsCntlrIdRcvd(0) == 1; }, 2 * kReplyMs + kLateMs + kSlackMs)) << LogText();
    EXPECT_EQ(GetCntlrId(0), ctl->ControllerId());
    EXPECT_EQ(GetRawPara(0, 43), ctl->Para(43));
    EXPECT_EQ(GetPcbType(0), 0x0003);
    EXPECT_EQ(GetFpgaVer(0), 0x0102);
    EXPECT_EQ(GetCurFullScale(0), 0x0400);
    for (int i : {6, 8, 22, 23, 42}) EXPECT_EQ(GetRawPara(0, i), ctl->Para(i)) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GetMfgInfoWord(0, i), int32_t(0x4D460000 + i)) << i;
    EXPECT_EQ(ui.ErrorCount(), 0u);
    EXPECT_EQ(IsAxisCnct(0), 1);
    line.ClearFaults();
  }
}

// An axis whose try of a request went unanswered may still owe that
// answer: its next request waits, and the axis is asked at once, ahead of
// the requests queued after it, a question whose answer cannot be taken
// for the one owed (a status inquiry, or, where a status inquiry's answer
// may be owed, a read of the controller ID). The request goes once the
// question has been answered, still ahead of the other axis' request
// queued after it.
TEST_F(AsciiPtyTest, AnAxisThatMayOweAnAnswerIsAskedItsQuestionFirst) {
  AddSecondAxis();
  const struct {
    const char* what;
    const char* fault;  // on the first try of axis 0's request
    int (*request)();
    const char* question;  // what axis 0 is asked next (its text from the axis digit)
  } cases[] = {
      {"a read's first try lost", "noreply station=1 fc=0x52 addr=43", [] { return AsciiReqMem(0, 43); }, "0n"},
      {"a status inquiry's first try lost", "noreply station=1 fc=0x6E", [] { return AsciiReqStat(0); },
       "0R400006800"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A question whose answer the simulator wrote late (by its own record)
    // misses the question's 100-ms window: the case is run once more, as a
    // scan is, at most kScanExcusesMax times.
    for (int excuses = 0;; ++excuses) {
      ASSERT_NO_FATAL_FAILURE(Reconnect());
      ui.Clear();
      const uint64_t caseUs = TimeGetUs();
      Fault(k.fault);
      CommUnit().SetRcvCmplt(0);
      ASSERT_EQ(k.request(), 0);
      ASSERT_TRUE(WaitFor([] { return CommUnit().IsRcvCmplt() == 1; }, kReplyMs + kSlackMs)) << LogText();
      const std::vector<QString> tried = ui.TxLines();
      ASSERT_EQ(tried.size(), 2u) << LogText();  // answered on the repeat
      SetParaXferNo(0, -1);
      SetStatInqRcvd(1, 0);
      ASSERT_EQ(AsciiReqMem(0, 6), 0);
      ASSERT_EQ(AsciiReqStat(1), 0);
      ASSERT_TRUE(WaitFor([] { return GetParaXferNo(0) == 6 && IsStatInqRcvd(1) == 1; },
                          kReplyMs + kLateMs + kSlackMs))
          << LogText();
      const std::vector<std::string> want = {k.question, "0R400000006", "1n"};
      std::vector<std::string> got;
      const std::vector<QString> tx = ui.TxLines();
      for (size_t i = tried.size(); i < tx.size(); ++i) {
        const size_t j = i - tried.size();
        const QString t = tx[i].mid(tx[i].indexOf(u']') + 1);
        got.push_back(t.left(j < want.size() ? int(want[j].size()) : 11).toStdString());
      }
      line.ClearFaults();
      if (got != want) {
        // The question's try given up, judged from both sides' record.
        const test::MissJudgement j = JudgeGivenUpSince(caseUs, k.question, 0, 1);
        if (RunAgain(j, excuses, "the question's answer")) continue;
        EXPECT_EQ(got, want) << j.text << "\n" << LogText();
      }
      EXPECT_EQ(GetRawPara(0, 6), ctl->Para(6));
      EXPECT_EQ(ui.ErrorCount(), 0u);
      break;
    }
  }
}

// A motion stop never waits for an answer owed: the stop after one whose
// first try went unanswered goes at once, ahead of the other axis' status
// inquiry queued behind it.
TEST_F(AsciiPtyTest, AStopNeverWaitsForAnAnswerOwed) {
  AddSecondAxis();
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply station=1 fc=0x64 count=1", &f, &why)) << why;
  line.AddFault(f);
  const auto stops = [this] {
    int n = 0;
    for (const QString& l : ui.TxLines()) n += l.mid(l.indexOf(']') + 2, 1) == QLatin1String("d") ? 1 : 0;
    return n;
  };
  ASSERT_EQ(AsciiCmdD(0, 0), 0);
  ASSERT_TRUE(WaitFor([&] { return stops() == 2 && CommUnit().IsRcvCmplt() == 1; }, kReplyMs + kSlackMs))
      << LogText();  // answered on the second try
  ASSERT_EQ(AsciiCmdD(0, 0), 0);
  ASSERT_EQ(AsciiReqStat(1), 0);
  // (Its answer may be taken for the one owed: then it is tried again.)
  ASSERT_TRUE(WaitFor([&] { return stops() >= 3 && IsStatInqRcvd(1) == 1; }, 2 * kReplyMs + kLateMs + kSlackMs))
      << LogText();
  EXPECT_LT(TxIndex("0d", 2), TxIndex("1n")) << "the stop waited for the answer owed: " << LogText();
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

// While axis 0 may owe an answer, its next read waits (without holding the
// line): axis 0 is asked its question, whose answer the controller gives
// only after the one it owes, the other axis is asked once the question's
// try has ended, and axis 0's requests go in the order they were queued
// once the answers have come, each taking its own reply. The controller
// holds the answer it owes, and the question's behind it, until the other
// axis has been answered.
TEST_F(AsciiPtyTest, WhileAnAxisOwesAnAnswerTheOtherAxisIsAskedAtOnce) {
  AddSecondAxis();
  ASSERT_NO_FATAL_FAILURE(OweAnAnswer());
  ASSERT_EQ(AsciiReqMem(0, 6), 0);  // the same command as the answer owed
  ASSERT_EQ(AsciiReqStat(0), 0);    // behind it, of another command
  ASSERT_EQ(AsciiReqStat(1), 0);
  ASSERT_TRUE(WaitFor([] { return IsStatInqRcvd(1) == 1; }, kReplyMs + kSlackMs)) << LogText();
  server->Release();
  ASSERT_TRUE(WaitFor([] { return IsStatInqRcvd(0) == 1; }, kReplyMs + kSlackMs)) << LogText();
  EXPECT_EQ(GetRawPara(0, 6), ctl->Para(6));
  EXPECT_EQ(GetRawPara(0, 43), ctl->Para(43));
  const std::vector<std::string> want = {"0R4", "0R4", "0n", "1n", "0R4", "0n"};
  const std::vector<std::string> heads = TxHeads();
  EXPECT_EQ(heads, want) << LogText();
  // The read went once the answer owed had come.
  EXPECT_LT(RxIndex("0R", 1), TxIndex("0R400000006")) << LogText();
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

// What waits for an answer owed goes with its axis: the axis dropped
// meanwhile and connected again, the read set aside never goes, not even
// ahead of the status inquiry asked once the axis is back and the answers
// it owed have come.
TEST_F(AsciiPtyTest, WhatWaitsForAnAnswerOwedIsDroppedWithItsAxis) {
  AddSecondAxis();
  ASSERT_NO_FATAL_FAILURE(OweAnAnswer());
  ASSERT_EQ(AsciiReqMem(0, 6), 0);
  // Set aside, and the question asked (its answer held behind the one owed).
  ASSERT_TRUE(HeldAnswers(2)) << LogText();
  SetAxisCnct(0, 0);
  ASSERT_EQ(AsciiReqStat(1), 0);
  ASSERT_TRUE(WaitFor([] { return IsStatInqRcvd(1) == 1; }, kReplyMs + kSlackMs)) << LogText();
  SetAxisCnct(0, 1);
  server->Release();
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitFor([] { return IsStatInqRcvd(0) == 1; }, kReplyMs + kLateMs + kSlackMs)) << LogText();
  EXPECT_EQ(TxIndex("0R400000006"), ui.LogSize()) << LogText();
  EXPECT_EQ(TxOf("R4"), 2);
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

// A stop of an axis whose requests wait for an answer it may owe goes at
// once, and the motion requests queued before it and set aside (a jog's
// speed and step) never go: the controller never hears them, and the axis
// never moves. The read set aside with them goes once the answers have
// come, and takes its own. The controller holds the answer it owes until
// it has read the stop's first frame.
TEST_F(AsciiPtyTest, AStopGoesAtOnceAndNoMotionAskedBeforeItRunsAfterIt) {
  ASSERT_NO_FATAL_FAILURE(OweAnAnswer());
  const int32_t at = ctl->Position();
  ASSERT_EQ(AsciiSetSpdAcc(0, 500, 30), 0);
  ASSERT_EQ(AsciiMoveInc(0, 4000), 0);
  ASSERT_EQ(AsciiReqMem(0, 6), 0);
  // Set aside, and the question asked (its answer held behind the one owed).
  ASSERT_TRUE(HeldAnswers(2)) << LogText();
  ASSERT_TRUE(WaitFor([] { return !CommUnit().HasRequest(); }, kReplyMs + kSlackMs));
  // The stop: the speed 0, then the stop itself.
  ASSERT_EQ(AsciiSetSpdAcc(0, 0, 30), 0);
  ASSERT_EQ(AsciiCmdD(0, 1), 0);
  ASSERT_TRUE(HeldAnswers(3)) << "the controller never read the stop: " << LogText();
  server->Release();
  ASSERT_TRUE(WaitFor([this] { return GetRawPara(0, 6) != 0 || ui.ErrorCount() > 0; }, kReplyMs + kLateMs + kSlackMs));
  ASSERT_TRUE(WaitFor([] { return IsStopCmdRcvd(0) == 1; }, kReplyMs + kLateMs + kSlackMs)) << LogText();
  // The stop went before the controller gave the answer it owed.
  EXPECT_LT(std::min(TxIndex("0v2000000"), TxIndex("0d")), RxIndex("0R", 1)) << LogText();
  // The jog's speed and step never went (the stops' frames may go more
  // than once).
  EXPECT_EQ(TxIndex("0v201F4"), ui.LogSize()) << LogText();
  EXPECT_EQ(TxIndex("0m"), ui.LogSize()) << LogText();
  EXPECT_EQ(ctl->Answered("m"), 0);
  EXPECT_EQ(ctl->Position(), at);
  EXPECT_EQ(GetRawPara(0, 6), ctl->Para(6));
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(ui.ErrorCount(), 0u) << LogText();
}

// Whose a reply is, is told by the order of the answers, never by how soon
// it came: a read of parameter 43 whose first try goes unanswered, or is
// answered only once its repeat has come, leaves the reads behind it
// (every answer 40 ms after its request, as the controller answers) their
// own words. Where the first try may still be answered, the axis is asked
// its question at once, and the next read goes once the question's answer
// is in, after every answer the axis owed.
TEST_F(AsciiPtyTest, EveryReadTakesItsOwnAnswerWhicheverTryItCameTo) {
  const struct {
    const char* what;
    std::vector<const char*> faults;  // on the read of parameter 43
  } cases[] = {
      {"the first try lost, the repeat answered", {"noreply station=1 fc=0x52 addr=43"}},
      {"the first try answered once the repeat has come, the repeat once the controller has read its next request",
       {"hold station=1 fc=0x52 addr=43 until=next", "hold station=1 fc=0x52 addr=43 until=next"}},
      {"the first try answered once the repeat has come, the repeat 200 ms after that",
       {"hold station=1 fc=0x52 addr=43 until=next", "late station=1 fc=0x52 addr=43 ms=200"}},
  };
  server->SetAnswerMs(40, 40);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A repeat of the read of 43 given up, which the simulator's own record
    // shows late (it read the repeat after the try was given up, or wrote
    // its answer after the program's last look), runs the case once more,
    // at most kScanExcusesMax times; any other miss fails with both records.
    for (int excuses = 0;; ++excuses) {
      ASSERT_NO_FATAL_FAILURE(Reconnect());
      SetAxisCnct(0, 1);
      ui.Clear();
      // Reads answered on their first tries.
      SetParaXferNo(0, -1);
      for (int i = 10; i < 16; ++i) ASSERT_EQ(AsciiReqMem(0, i), 0);
      ASSERT_TRUE(WaitFor([] { return GetParaXferNo(0) == 15; }, kSlackMs));
      const uint64_t caseUs = TimeGetUs();
      for (const char* fault : k.faults) Fault(fault);
      SetRawPara(0, 43, 0);
      SetRawPara(0, 6, 0);
      SetRawPara(0, 8, 0);
      ASSERT_EQ(AsciiReqMem(0, 43), 0);
      ASSERT_EQ(AsciiReqMem(0, 6), 0);
      ASSERT_EQ(AsciiReqMem(0, 8), 0);
      ASSERT_TRUE(WaitFor([this] { return GetParaXferNo(0) == 8 || ui.ErrorCount() > 0; },
                          2 * kReplyMs + kLateMs + kSlackMs));
      line.ClearFaults();
      // The reads answered at once, the read of 43 tried twice, the
      // question, then the reads behind it; the next read only once the
      // question was answered.
      const std::vector<std::string> heads = TxHeads();
      const std::vector<std::string> want = {"0R4", "0R4", "0R4", "0R4", "0R4", "0R4", "0R4",
                                             "0R4", "0n",  "0R4", "0R4"};
      std::string judged;
      if (heads != want) {
        // The repeats of the read given up (its first try is the fault's).
        const test::MissJudgement j = JudgeGivenUpSince(caseUs, "0R40000002B", 1, SIZE_MAX);
        if (RunAgain(j, excuses, "a repeat of the read")) continue;
        judged = j.text + "\n";
      }
      EXPECT_EQ(heads, want) << judged << LogText();
      EXPECT_EQ(GetRawPara(0, 43), ctl->Para(43)) << LogText();
      EXPECT_EQ(GetRawPara(0, 6), ctl->Para(6)) << LogText();
      EXPECT_EQ(GetRawPara(0, 8), ctl->Para(8)) << LogText();
      EXPECT_LT(RxIndex("0n"), TxIndex("0R400000006")) << LogText();
      EXPECT_EQ(ui.ErrorCount(), 0u) << LogText();
      break;
    }
  }
  server->SetAnswerMs(0, 0);
}

// The reset's silence is waited out for one reply time-out.
TEST_F(AsciiPtyTest, SoftResetSilenceCountsAsDone) {
  ASSERT_EQ(AsciiServo(0, 1), 0);
  ASSERT_TRUE(WaitFor([] { return IsSrvSwRcvd(0) == 1; }, kSlackMs));
  ASSERT_EQ(AsciiSoftRst(0), 0);
  ASSERT_TRUE(WaitFor([] { return IsRstCmdDone(0) == 1; }, kReplyMs + kSlackMs));
  EXPECT_EQ(ctl->SoftResets(), 1);
  EXPECT_FALSE(ctl->ServoOn());
  EXPECT_EQ(TxOf("r0"), 1);  // waited out once, never repeated
  EXPECT_EQ(ui.ErrorCount(), 0u);
  EXPECT_EQ(IsAxisCnct(0), 1);
}

TEST_F(AsciiPtyTest, ShortReplyIsAChecksumErrorAndIsRetried) {
  sim::SFault f;
  f.Kind = sim::FaultKind::ShortCount;
  f.Count = 2;
  line.AddFault(f);
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return IsStatInqRcvd(0) == 1; }));
  EXPECT_EQ(TxOf("n0"), 3);
  EXPECT_EQ(ui.ErrorCount(), 0u);
  f.Count = 3;
  line.AddFault(f);
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitWhileMoving([this] { return ui.ErrorCount() == 1; }));
  EXPECT_EQ(ui.errors[0].first, kErrChecksum);
}

// A stop ("d") queued while a status inquiry waits for a reply that does
// not come goes out as soon as that try has timed out, before its next try;
// the try on the line is not cut short. At the program's own time-out.
TEST_F(AsciiPtyTest, StopGoesBeforeTheNextTryOfAnotherRequest) {
  auto command = [](const QString& l) { return l.mid(l.indexOf(u']') + 2, 1); };
  sim::SFault f;
  f.Kind = sim::FaultKind::NoReply;
  f.Fc = 'n';
  f.Count = -1;
  line.AddFault(f);
  ui.Clear();
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitWhileMoving([this] { return ui.TxCount() == 1; }));
  ASSERT_EQ(AsciiCmdD(0, 1), 0);
  ASSERT_TRUE(WaitFor([this] { return ui.ErrorCount() == 1; }, 3 * kReplyMs + kSlackMs)) << LogText();
  // Nothing more goes to the axis that failed.
  SleepMs(20);
  const auto tx = ui.TxLines();
  ASSERT_EQ(tx.size(), 4u) << LogText();
  const char* want[4][2] = {{"[Tx:0]", "n"}, {"[Tx:0]", "d"}, {"[Tx:1]", "n"}, {"[Tx:2]", "n"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(tx[i].startsWith(QLatin1String(want[i][0]))) << i << ": " << LogText();
    EXPECT_EQ(command(tx[i]), QLatin1String(want[i][1])) << i << ": " << LogText();
  }
  EXPECT_EQ(ui.errors[0], std::make_pair(static_cast<int>(kErrRecvTimeout), 0));
  line.ClearFaults();

  // A stop queued behind another request of its queue keeps its place;
  // the late reply is waited for, however late a loaded machine makes it.
  // (A new connection: nothing of the failed request is awaited.)
  ASSERT_NO_FATAL_FAILURE(Reconnect());
  SetAxisCnct(0, 1);
  SetAxisCommErr(0, 0);
  f.Kind = sim::FaultKind::Late;
  f.Ms = 100;
  f.Count = 1;
  line.AddFault(f);
  ui.Clear();
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitWhileMoving([this] { return ui.TxCount() == 1; }));
  ASSERT_EQ(AsciiQueueCommand(0, "n", 0, 0, 0, nullptr, 1), 0);  // a priority request before the stop
  ASSERT_EQ(AsciiCmdD(0, 1), 0);
  ASSERT_TRUE(WaitWhileMoving([this] { return ui.TxCount() >= 3; }));
  EXPECT_EQ(command(ui.TxLines()[1]), QStringLiteral("n"));
  EXPECT_EQ(command(ui.TxLines()[2]), QStringLiteral("d"));
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

TEST_F(AsciiPtyTest, ServoHomeAndMoveToAPosition) {
  Identify();
  ASSERT_EQ(AsciiReadAllPara(0), 0);
  ASSERT_EQ(AsciiReadAllPnt(0, 8), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return GetPntXferNo(0) == 7; }));
  ASSERT_EQ(AsciiServo(0, 1), 0);
  ASSERT_EQ(AsciiHomeRtn(0, GetRawPara(0, 6) & 0xF, 1), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return IsMoveCmdDone(0) == 1; }));
  ASSERT_TRUE(WaitWhileMoving([this] { return ctl->HomeDone(); }));  // the home return takes its time

  AxisMotion[0].PntTarget = 2;
  ASSERT_EQ(AsciiMovePnt(0, 0, 0), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return IsMoveCmdDone(0) == 1; }));
  EXPECT_EQ(ChkAsciiMoveCmplt(0), -1);  // no status since the move
  // Asked until the move has ended.
  SetStatInqRcvd(0, 0);
  ASSERT_EQ(AsciiReqStat(0), 0);
  ASSERT_TRUE(WaitWhileMoving([] {
    if (IsStatInqRcvd(0)) {
      SetStatInqRcvd(0, 0);
      AsciiReqStat(0);
    }
    return ChkAsciiMoveCmplt(0) == 0;
  }));
  EXPECT_EQ(ctl->Position(), ctl->PntWord(2, 0));
  ASSERT_EQ(AsciiReqCurPos(0), 0);
  ASSERT_TRUE(WaitWhileMoving([this] { return GetRawPos(0) == ctl->PntWord(2, 0); }));
  EXPECT_EQ(GetCurPosVal(0), 5000);

  // Held for a common start, then started.
  AxisMotion[0].PntTarget = 5;
  ASSERT_EQ(AsciiMovePnt(0, 0, 1), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return IsSyncQueueRcvd(0) == 1; }));
  EXPECT_EQ(ctl->Position(), ctl->PntWord(2, 0));
  ASSERT_EQ(AsciiTrigStart(0), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return IsSyncStartRcvd(0) == 1; }));
  EXPECT_TRUE(WaitWhileMoving([this] { return ctl->Position() == ctl->PntWord(5, 0); }));
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

// Status requests queued back to back: none leaves sooner than a
// millisecond after the reply before it was read, the repeat of a spoilt
// reply's request neither, at 115,200 bps with whole replies and at 9,600
// with each reply coming at the line's pace, a byte at a time.
TEST_F(AsciiPtyTest, ARequestLeavesAMillisecondAfterTheReplyAtTheEarliest) {
  thread.reset();  // closes the port
  auto owned = std::make_unique<test::GapLine>(MakeTermiosLine());
  test::GapLine* gaps = owned.get();
  CommUnit().SetLine(std::move(owned));
  for (const int baudIdx : {4, 0}) {
    SCOPED_TRACE(BaudRateTbl[baudIdx]);
    server->SetPacing(baudIdx == 0);
    ASSERT_EQ(CommUnit().Open(link, baudIdx), 0);
    thread = std::make_unique<TCommThread>(CommUnit(), kProtocolAscii, false);
    thread->SetUi(&ui, nullptr);
    thread->Start();
    ui.Clear();
    gaps->TakeGapsUs();
    sim::SFault f;
    f.Kind = sim::FaultKind::ShortCount;  // one reply spoilt: its request goes again
    line.AddFault(f);
    constexpr int kRequests = 8;
    for (int i = 0; i < kRequests; ++i) ASSERT_EQ(AsciiReqStat(0), 0);
    ASSERT_TRUE(WaitWhileMoving(
        [this] {
          std::lock_guard<std::mutex> g(ui.m);
          return ui.log.size() == 2 * (kRequests + 1);
        }));
    EXPECT_EQ(ui.TxCount(), kRequests + 1);
    EXPECT_EQ(ui.ErrorCount(), 0u);
    thread.reset();
    const std::vector<uint64_t> gapsUs = gaps->TakeGapsUs();
    EXPECT_EQ(gapsUs.size(), static_cast<size_t>(kRequests));
    for (const uint64_t us : gapsUs) EXPECT_GE(us, kAsciiSendGapUs);
  }
}

TEST_F(AsciiPtyTest, AxisNumberAndTheRateSwitch) {
  SetAxisCnct(4, 1);  // the frame goes out for the new number
  ASSERT_EQ(AsciiSetAxisNo(4), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return IsAxisNoSetRcvd(4) == 1; }));
  ASSERT_EQ(AsciiStoreArea(4, 0, 0), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return IsAxisNoSavedRcvd(4) == 1; }));
  EXPECT_EQ(ctl->Station(), 5);

  // The rate code goes to memory address 9; the ENQ burst makes it count.
  ASSERT_EQ(AsciiWriteMem(4, 9, BaudToCode(115200)), 0);
  ASSERT_TRUE(WaitWhileMoving([] { return GetParaXferNo(4) == 9; }));
  EXPECT_EQ(ctl->Rate(), 9600);
  EXPECT_EQ(AsciiEnqBurst(), 0);
  ASSERT_TRUE(WaitWhileMoving([this] { return line.EnqFrames() == 3; }));
  EXPECT_EQ(ctl->Rate(), 115200);
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

}  // namespace
}  // namespace tavi
