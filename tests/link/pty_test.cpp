// End to end over a pseudo-terminal: the simulator on one side; the real
// port object on a termios line, the queues and the communication thread
// on the other.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "LinkTestUtil.h"
#include "common/ErrCodes.h"
#include "data/CntlrModel.h"
#include "link/CommThread.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "link/AxisReq.h"
#include "link/MotionSeq.h"
#include "sim/SimKinematics.h"
#include "sim/SimBus.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"

namespace tavi {
namespace {

using test::WaitFor;

// The link runs with the program's reply time-out, which a loaded
// machine's late reply does not run out of.
// A wait for a reply: a late one has three of the program's time-outs; a
// wait that is met returns at once.
constexpr uint32_t kWaitMs = 3 * test::kProgramReplyMs;

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    for (int s = 1; s <= 3; ++s) {
      sim::SAxisConfig c;
      c.Station = s;
      c.Channels = 2;
      c.ItemList = s != 2;  // one controller without item lists
      Configure(c);
      bus.AddAxis(c);
    }
    bus.AddGateway();
    link = "/tmp/tavi-link-test-" + std::to_string(::getpid());
    std::string why;
    ASSERT_TRUE(pty.Open(link, &why)) << why;
    server = std::make_unique<sim::CSimServer>(bus, pty.TakeMasterLine());
    server->Start();
    CommUnit().SetLine(nullptr);  // the termios line
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    thread = test::StartThread(test::kProgramReplyMs, &ui);
  }
  void TearDown() override {
    thread.reset();
    server->Stop();
    CommUnit().Close();
  }

  // The connection sequence: map header, directory, item lists, identity
  // and the initial data, each step waiting for its flag.
  void Connect(int axis) {
    SCOPED_TRACE(axis);
    SetAxisCnct(axis, 1);
    SetMapHdrRcvd(axis, 0);
    ASSERT_EQ(ModbusReadRegisters(axis, 0, 8, 0), 0);
    ASSERT_TRUE(WaitFor([axis] { return IsMapHdrRcvd(axis) == 1; }, kWaitMs));
    SetMapHdrRcvd(axis, 0);
    for (int r : {3, 4}) {
      if (test::Img(axis, r) > 160) SetRegImgVal(axis, r, 160);
    }
    ASSERT_EQ(ModbusReadRegisters(axis, 8, test::Img(axis, 1) * test::Img(axis, 2), 0), 0);
    ASSERT_EQ(ModbusReadRegisters(axis, 7, 1, 0), 0);
    ASSERT_TRUE(WaitFor([axis] { return IsMapHdrRcvd(axis) == 1; }, kWaitMs));
    ASSERT_EQ(BuildMapDirectory(axis), 0);
    SetMapHdrRcvd(axis, 0);
    for (int region = 0; region < kQntRegArea; ++region) {
      const int list = GetAreaField(axis, region, kAreaFldItemList);
      if (list) {
        ASSERT_EQ(ModbusReadRegisters(axis, list, 2 * GetAreaField(axis, region, kAreaFldItemCnt), 0), 0);
      }
    }
    ASSERT_EQ(ModbusReadRegisters(axis, 7, 1, 0), 0);
    ASSERT_TRUE(WaitFor([axis] { return IsMapHdrRcvd(axis) == 1; }, kWaitMs));
    ASSERT_EQ(BuildMapItems(axis), 0);
    SetCntlrIdRcvd(axis, 0);
    ASSERT_EQ(ModbusReportId(axis, 0), 0);
    ASSERT_TRUE(WaitFor([axis] { return IsCntlrIdRcvd(axis) == 1; }, kWaitMs));
    SetAxisModel(axis, CntlrTypeToModel(GetCntlrModelCode(axis)));
    SetInitDatRcvd(axis, 0);
    ASSERT_EQ(ModbusReadAxisData(axis, 0), 0);
    ASSERT_TRUE(WaitFor([axis] { return IsInitDatRcvd(axis) == 1; }, kWaitMs));
  }

  // A fixture's own settings of the controller at c.Station.
  virtual void Configure(sim::SAxisConfig& c) { (void)c; }

  std::string link;
  sim::CSimBus bus;
  sim::CSimPty pty;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  test::RecordingUi ui;
};

TEST_F(PtyTest, ThreeStationsReadAndWrite) {
  for (int axis = 0; axis < 3; ++axis) Connect(axis);
  EXPECT_EQ(GetAxisModel(0), 11);
  int32_t mnmx = 0;
  GetMapItemLong(1, 2, 54, 0, &mnmx);  // read through the map of the controller without item lists
  EXPECT_EQ(mnmx & 0xFF, 2);
  for (int axis = 0; axis < 3; ++axis) {
    const uint16_t v[3] = {static_cast<uint16_t>(0x1100 + axis), 0x2222, 0x3333};
    ASSERT_EQ(ModbusWriteRegisters(axis, 0x0700, 3, v, 0, 0), 0);
  }
  for (int axis = 0; axis < 3; ++axis) ASSERT_EQ(ModbusReadRegisters(axis, 0x0700, 3, 0), 0);
  ASSERT_TRUE(WaitFor([] { return test::Img(2, 0x0700) == 0x1102; }, kWaitMs));
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(bus.Axis(axis + 1)->Reg(0x0700), 0x1100 + axis);
    EXPECT_EQ(test::Img(axis, 0x0700), 0x1100 + axis);
    EXPECT_EQ(test::Img(axis, 0x0702), 0x3333);
  }
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

TEST_F(PtyTest, MakerCommandWithItsDoneFlag) {
  Connect(0);
  SetMoveCmdDone(0, 0);
  ASSERT_EQ(ModbusMakerCommand(0, CmdMovePnt, 0, 255, 0, 0, 1), 0);  // servo off: refused
  ASSERT_TRUE(WaitFor([] { return IsMoveCmdFail(0) == 1; }, kWaitMs));
  EXPECT_EQ(IsErrRplyRcvd(0), 1);
  ASSERT_EQ(ModbusMakerCommand(0, CmdServo, 1, 0, 0, 0, 1), 0);
  ASSERT_TRUE(WaitFor([] { return IsSrvCmdDone(0) == 1; }, kWaitMs));
  bus.Axis(1)->SetItemLong(12, 0, 3, 12345);  // position 3
  ASSERT_EQ(ModbusMakerCommand(0, CmdMovePnt, 3, 255, 0, 0, 1), 0);
  ASSERT_TRUE(WaitFor([] { return IsMoveCmdDone(0) == 1; }, kWaitMs));
  EXPECT_TRUE(WaitFor([this] { return bus.Axis(1)->Position() == 12345; }, 5000));  // the move takes its time
  // The status poll then shows the servo on.
  SetPollStatRcvd(0, 0);
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(0, 13, &start, &len);
  ASSERT_EQ(ModbusReadRegisters(0, start, len, 1), 0);
  ASSERT_TRUE(WaitFor([] { return IsPollStatRcvd(0) == 1; }, kWaitMs));
  uint16_t dss1 = 0;
  GetMapItemVal(0, 13, 4, 0, &dss1);
  EXPECT_TRUE(dss1 & (1u << 12));
}

TEST_F(PtyTest, BlockReadOfTwoChannels) {
  Connect(2);
  // The reply's length is known from its head: no silence needed.
  CommUnit().SetBlockChannelSource([](int axis) {
    int32_t v = 0;
    GetMapItemLong(axis, 2, 54, 0, &v);
    EXPECT_EQ(v & 0xFF, 2);
    return v & 0xFF;
  });
  CommUnit().SetRcvCmplt(0);
  ASSERT_EQ(ModbusBlockRead(2, 100, 50, 0), 0);
  uint8_t buf[kBlkReadBuf];
  ASSERT_TRUE(WaitFor([&] { return ReadBlkReadRcvBuf(2, buf, sizeof buf) > 0; }, kWaitMs));
  const size_t n = ReadBlkReadRcvBuf(2, buf, sizeof buf);
  ASSERT_EQ(n, 4u + 50 * 2 * 4);  // station to the last data byte
  auto sample = [&](int rec, int ch) {
    const uint8_t* p = buf + 4 + (rec * 2 + ch) * 4;
    return static_cast<int32_t>((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
  };
  EXPECT_EQ(sample(0, 0), sim::CSimAxis::Sample(100, 0));
  EXPECT_EQ(sample(49, 1), sim::CSimAxis::Sample(149, 1));
  EXPECT_EQ(CommUnit().LastErr(), 0);
  CommUnit().SetBlockChannelSource(nullptr);
}

TEST_F(PtyTest, GatewayIdentityBringsItsCurrentBlock) {
  ASSERT_EQ(ModbusReadRegisters(kAxisGw1, 0xFA00, 2, 0), 0);
  ASSERT_TRUE(WaitFor([] { return IsGwDatRcvd() == 1; }, kWaitMs));
  SGwDat gw{};
  GetGwDat(&gw);
  EXPECT_EQ(gw.GwId, 0xA4200001u);
  EXPECT_EQ(gw.CurSrc[2], 300u);
  EXPECT_EQ(gw.CurSum, 13600u);
}

TEST_F(PtyTest, PortClosesAndReopensAndTheRateFollows) {
  Connect(0);
  EXPECT_EQ(CommUnit().Close(), 0);
  EXPECT_EQ(CommUnit().Close(), -1);
  ASSERT_EQ(CommUnit().Open(link, 5), 0);
  ASSERT_EQ(ModbusReadRegisters(0, 0x0610, 2, 0), 0);
  ASSERT_TRUE(WaitFor([] { return test::Img(0, 0x0611) == 10; }, kWaitMs));
  // The simulator reads the rate the program set on its side.
  auto line = pty.TakeMasterLine();
  EXPECT_EQ(line->Rate(), 230400);
  ASSERT_EQ(CommUnit().ChangeBaud(2), 0);
  EXPECT_EQ(line->Rate(), 38400);
}

TEST_F(PtyTest, PacedRepliesTakeTheirWireTime) {
  Connect(0);
  server->SetPacing(true);
  // The connection's last reply was logged before it was handled: the next
  // two lines are the read's try and its reply.
  const size_t from = ui.LogSize();
  const uint32_t t0 = TimeGetMs();
  ASSERT_EQ(ModbusReadRegisters(0, 0x0600, 77, 1), 0);  // 8 + 159 bytes at 115,200 bps: 14.5 ms
  ASSERT_TRUE(WaitFor([&] { return ui.LogSize() >= from + 2; }, kWaitMs));
  EXPECT_GE(DiffTimeMs(TimeGetMs(), t0), 14u);
  EXPECT_EQ(CommUnit().LastErr(), 0);
}

// A USB adapter hands each reply over in three pieces 10 ms apart: every
// reply still arrives whole, nothing is tried twice, no axis is lost.
TEST_F(PtyTest, RepliesInPiecesAreWaitedFor) {
  Connect(0);
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("split 3 10 count=-1", &f, &why)) << why;
  EXPECT_EQ(f.Pieces, 3);
  EXPECT_EQ(f.Ms, 10);
  bus.AddFault(f);
  ui.Clear();
  for (int i = 0; i < 5; ++i) {
    SetRegImgVal(0, 0x0611, 0);
    CommUnit().SetRcvCmplt(0);
    ASSERT_EQ(ModbusReadRegisters(0, 0x0610, 2, 0), 0);
    ASSERT_TRUE(WaitFor([] { return test::Img(0, 0x0611) == 10; }, kWaitMs)) << i;
  }
  bus.ClearFaults();
  EXPECT_EQ(ui.TxCount(), 5);
  EXPECT_EQ(ui.ErrorCount(), 0u);
  EXPECT_EQ(IsAxisCnct(0), 1);
  EXPECT_EQ(CommUnit().LastErr(), 0);
}

// The pseudo-terminal closed while a poll waits for a reply that is not
// coming, and made
// again at the same path 300 ms later: one box with the read failure, every
// connected axis off line with its node refreshed; opening the device again
// (as the connect action does) brings the line back.
TEST_F(PtyTest, UnpluggedAndPluggedInAgain) {
  Connect(0);
  Connect(1);
  ui.Clear();
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply", &f, &why)) << why;
  bus.AddFault(f);
  ASSERT_EQ(ModbusReadRegisters(0, 0x0610, 2, 0), 0);
  ASSERT_TRUE(WaitFor([this] { return ui.TxCount() == 1; }, 1000));
  server->Stop();
  pty.Close();
  // At once, not at the time-out: the box tells of the failed read (a
  // time-out would tell of a reply that did not come).
  ASSERT_TRUE(WaitFor([this] { return ui.ErrorCount() > 0; }, kWaitMs));
  SleepMs(300);
  ASSERT_TRUE(pty.Open(link, &why)) << why;
  server = std::make_unique<sim::CSimServer>(bus, pty.TakeMasterLine());
  server->Start();
  {
    std::lock_guard<std::mutex> g(ui.m);
    EXPECT_EQ(ui.errors, (std::vector<std::pair<int, int>>{{kErrPortRead, 0}}));
    EXPECT_NE(std::find(ui.nodes.begin(), ui.nodes.end(), 1), ui.nodes.end());
  }
  EXPECT_EQ(IsAxisCnct(0), 0);
  EXPECT_EQ(IsAxisCnct(1), 0);
  EXPECT_FALSE(CommUnit().IsOpen());
  ASSERT_EQ(CommUnit().Open(link, 4), 0);
  SetAxisCnct(1, 1);
  SetRegImgVal(1, 0x0611, 0);
  ASSERT_EQ(ModbusReadRegisters(1, 0x0610, 2, 0), 0);
  EXPECT_TRUE(WaitFor([] { return test::Img(1, 0x0611) == 10; }, kWaitMs));
  EXPECT_EQ(ui.ErrorCount(), 1u);
}

// A jog runs; the line falls silent for the status polls; the jog button is
// released while a poll's try waits for its reply: the stop goes out when
// that try has timed out, before that poll's next try, and the axis stops.
TEST_F(PtyTest, JogStopGoesBeforeTheRetriesOfASilencedPoll) {
  Connect(0);
  sim::CSimAxis& ctl = *bus.Axis(1);
  ctl.Place(0, true, true);
  SDirectMoveBlk blk{};
  blk.Pcmd = 5000000;
  blk.Vcmd = 1000;
  blk.Acmd = 30;
  blk.Dcmd = 30;
  blk.Inp = 10;
  ASSERT_EQ(ModbusDirectMove(0, blk, 1), 0);
  ASSERT_TRUE(WaitFor([&ctl] { return ctl.Moving(); }, kWaitMs));
  // The log reaches the UI in batches: the move's lines, the start coil's
  // reply last, are all in before the log is cleared.
  ASSERT_TRUE(WaitFor(
      [this] {
        std::lock_guard<std::mutex> g(ui.m);
        bool started = false;
        for (const QString& l : ui.log) {
          if (l.startsWith(QStringLiteral("[Tx:0]01 05 "))) started = true;
          if (started && l.startsWith(QStringLiteral("[Rx:"))) return true;
        }
        return false;
      },
      kWaitMs))
      << "the move's start coil and its reply never reached the log";
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply fc=3 count=-1", &f, &why)) << why;
  bus.AddFault(f);
  ui.Clear();
  const uint64_t read = server->FramesIn();
  ASSERT_EQ(ModbusReadRegisters(0, 0x0610, 2, 0), 0);
  // The controller has read the poll, and says nothing.
  ASSERT_TRUE(WaitFor([&] { return server->FramesIn() > read; }, kWaitMs));
  ASSERT_EQ(ModbusStopMove(0, 0, 1), 0);
  ASSERT_TRUE(WaitFor([this] { return ui.TxCount() >= 2; }, kWaitMs));
  EXPECT_TRUE(WaitFor([&ctl] { return !ctl.Moving(); }, kWaitMs));
  const auto orders = ctl.MotionOrders();
  ASSERT_FALSE(orders.empty());
  EXPECT_EQ(orders.back().Kind, 'S');
  ASSERT_TRUE(WaitFor([] { return CommUnit().LastErr() != 0; }, kWaitMs));
  // The poll's first try, the stop, then the poll's next tries.
  const auto tx = ui.TxLines();
  ASSERT_GE(tx.size(), 4u);
  QStringList told;
  for (const QString& l : tx) told << l;
  const std::string all = told.join(u'\n').toStdString();
  EXPECT_TRUE(tx[0].startsWith(QStringLiteral("[Tx:0]01 03 "))) << all;
  EXPECT_TRUE(tx[1].startsWith(QStringLiteral("[Tx:0]01 05 "))) << all;
  EXPECT_TRUE(tx[2].startsWith(QStringLiteral("[Tx:1]01 03 "))) << all;
  bus.ClearFaults();
}

// Every maker command the program sends, answered by the simulator as the
// controllers give the reply (station, 0x45, result byte; command 176 with its
// status word) and, as an option, with one or two bytes more: each is taken
// on its first try, sets its flags and costs no axis. The motion sequencer
// runs servo on, home return and a move with a status poll of its own.
class MakerCommandPty : public PtyTest, public ::testing::WithParamInterface<int> {
 protected:
  void Configure(sim::SAxisConfig& c) override {
    c.MakerReplyExtra = GetParam();
    if (c.Station == 3) {  // a servo press
      c.ServoPress = true;
      c.TypeCode = 0xAA0D;
      c.Channels = 4;
    }
  }
};

TEST_P(MakerCommandPty, EveryCommandIsAnsweredOnItsFirstTry) {
  int argc = 1;
  char name[] = "link_pty_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  // Moves and the home return fifty times faster than in real time.
  sim::SetSimClock([] { return TimeGetMs() * 50u; });
  struct ClockBack {
    ~ClockBack() { sim::SetSimClock(nullptr); }
  } clockBack;
  for (int axis = 0; axis < 3; ++axis) Connect(axis);
  ui.Clear();
  auto pump = [&](const std::function<bool()>& cond, int ms) {
    return WaitFor(
        [&] {
          app.processEvents();
          return cond();
        },
        ms);
  };

  // The motion sequencer, with a status poll as the main window keeps it.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [] {
    if (CommUnit().HasRequest()) return;
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(0, kAreaStat, &start, &len);
    ModbusReadRegisters(0, start, len, 0);
  });
  poll.start(20);
  {
    CCtrlMotion m(nullptr, 0);
    const struct {
      const char* name;
      std::function<int()> start;
    } steps[] = {{"servo on", [&] { return m.ServoOn(); }},
                 {"home return", [&] { return m.HomeRtn(); }},
                 {"move to position 1", [&] { return m.MovePnt(1, 50); }}};
    for (const auto& st : steps) {
      SCOPED_TRACE(st.name);
      ASSERT_EQ(st.start(), 0);
      ASSERT_TRUE(pump([&] { return m.IsDone() || m.IsFailed(); }, 10000));
      EXPECT_TRUE(m.IsDone());
    }
  }
  poll.stop();
  ASSERT_TRUE(pump([] { return !CommUnit().HasRequest(); }, kWaitMs));

  const struct {
    const char* name;
    int axis;
    std::function<int()> send;
    std::function<int()> done;  // the flag the reply sets, or null
  } cmds[] = {
      {"alarm reset", 0, [] { return ModbusMakerCommand(0, CmdReset, 0, 0, 0, 0, 0); }, [] { return IsRstCmdDone(0); }},
      {"MANU operation mode", 0, [] { return SetManuOprMode(0, 1); }, nullptr},
      {"servo off", 0, [] { return ModbusMakerCommand(0, CmdServo, 0, 0, 0, 0, 1); }, [] { return IsSrvCmdDone(0); }},
      {"output test", 0, [] { return ModbusMakerCommand(0, CmdTestDo, 0, 0, 0, 0, 1); }, nullptr},
      {"clock", 0, [] { return ModbusMakerCommand(0, CmdSetRtc, 0x2A00, 0x1234, 0, 0, 1); },
       [] { return IsRtcSetDone(0); }},
      {"alarm list cleared", 0, [] { return ModbusMakerCommand(0, CmdClrAlarmList, 0, 0, 0, 0, 0); }, nullptr},
      {"maintenance item", 0, [] { return ModbusMakerCommand(0, CmdSetMainteItem + 22, 0, 1234, 0, 0, 0); },
       nullptr},
      {"user data initialised", 0, [] { return ModbusMakerCommand(0, CmdInitUserDat, 0, 0, 0, 0, 0); },
       [] { return IsUserDatInitDone(0); }},
      {"shipping parameters", 0, [] { return ModbusMakerCommand(0, CmdSaveShipPara, 0, 0, 0, 0, 0); },
       [] { return IsShipParaSaveDone(0); }},
      {"board status (176)", 0, [] { return ModbusMakerCommand(0, CmdPairStat, 0, 0, 0, 0, 1); },
       [] { return IsPairStatDone(0); }},
      {"monitor channel", 2, [] { return ModbusMakerCommand(2, CmdMonitSetCh, 0, 1, 0, 0, 0); },
       [] { return IsMonitSrvCmdDone(2); }},
      {"monitor data id", 2, [] { return ModbusMakerCommand(2, CmdMonitDatId, 1, 0, 0, 0, 0); },
       [] { return IsMonitSrvCmdDone(2); }},
      {"monitor trigger type", 2, [] { return ModbusMakerCommand(2, CmdMonitTrgType, 0, 0, 0, 0, 0); },
       [] { return IsMonitSrvCmdDone(2); }},
      {"monitor pre-trigger", 2, [] { return ModbusMakerCommand(2, CmdMonitPreTrg, 0, 10, 0, 0, 0); },
       [] { return IsMonitSrvCmdDone(2); }},
      {"monitor start", 2, [] { return ModbusMakerCommand(2, CmdMonitStart, 1, 1, 0, 0, 0); },
       [] { return IsMonitSrvCmdDone(2); }},
      {"monitor stop", 2, [] { return ModbusMakerCommand(2, CmdMonitStart, 0, 0, 0, 0, 1); },
       [] { return IsMonitSrvCmdDone(2); }},
      {"press servo on", 2, [] { return ModbusMakerCommand(2, CmdServo, 1, 0, 0, 0, 1); },
       [] { return IsSrvCmdDone(2); }},
      {"press program home return", 2, [] { return ModbusMakerCommand(2, CmdPrgHomeRtn, 0, 0, 0, 0, 1); },
       [] { return IsMoveCmdDone(2); }},
      {"press program start", 2, [] { return ModbusMakerCommand(2, CmdPrgStart, 0, 0, 0, 0, 1); },
       [] { return IsMoveCmdDone(2); }},
      {"press program deleted", 2, [] { return ModbusMakerCommand(2, CmdDelPrssPrg, 5, 0, 0, 0, 1); },
       [] { return IsPrgDelDone(2); }},
  };
  // Tries of maker commands only: a status read of the poll may still be on
  // its way to the line when the first command is queued.
  auto makerTries = [&] {
    size_t n = 0;
    for (const QString& l : ui.TxLines()) n += l.mid(l.indexOf(']') + 1).section(' ', 1, 1) == QLatin1String("45");
    return n;
  };
  for (const auto& c : cmds) {
    SCOPED_TRACE(c.name);
    SetRstCmdDone(c.axis, 0);
    SetSrvCmdDone(c.axis, 0);
    SetRtcSetDone(c.axis, 0);
    SetUserDatInitDone(c.axis, 0);
    SetShipParaSaveDone(c.axis, 0);
    SetPairStatDone(c.axis, 0);
    SetMonitSrvCmdDone(c.axis, 0);
    SetMoveCmdDone(c.axis, 0);
    SetPrgDelDone(c.axis, 0);
    SetErrRplyRcvd(c.axis, 0);
    CommUnit().SetRcvCmplt(0);
    const size_t tx = makerTries();
    ASSERT_EQ(c.send(), 0);
    ASSERT_TRUE(WaitFor([&] { return CommUnit().IsRcvCmplt() && !CommUnit().HasRequest(); }, kWaitMs));
    if (c.done) {
      EXPECT_TRUE(WaitFor([&] { return c.done() == 1; }, 1000));
    }
    EXPECT_EQ(IsErrRplyRcvd(c.axis), 0);
    EXPECT_EQ(makerTries() - tx, 1u);  // no second try
    EXPECT_EQ(IsAxisCnct(c.axis), 1);
  }
  EXPECT_EQ(GetPairStatWord(0), 0x0000);
  EXPECT_EQ(ui.ErrorCount(), 0u);
  EXPECT_EQ(CommUnit().LastErr(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReplyForms, MakerCommandPty, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param == 0 ? std::string("AsTheControllersSendThem")
                                               : "With" + std::to_string(i.param) + "ByteMore";
                         });

}  // namespace
}  // namespace tavi
