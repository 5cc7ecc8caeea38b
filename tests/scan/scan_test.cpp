// The connection scan against simulated controllers on a fake line whose
// controllers only hear frames sent at their own rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "link/AsciiFrame.h"
#include "link/Crc.h"
#include "link/MakerCmd.h"
#include "tests/scan/ScanRig.h"

namespace tavi {
namespace {

using test::LineEvent;
using test::ResetForScan;
using test::RunScan;
using test::ScanConfig;
using test::ScanRecorder;
using test::SimLine;

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetForScan(); }
  void TearDown() override { CommUnit().SetCnctChk(0); }

  sim::CSimAxis& AddAxis(int station, uint16_t type = 0xAC00) {
    sim::SAxisConfig c;
    c.Station = station;
    c.TypeCode = type;
    return line.Bus().AddAxis(c);
  }
  sim::CSimAsciiAxis& AddAsciiAxis(int station) {
    sim::SAsciiAxisConfig c;
    c.Station = station;
    return line.Ascii().AddAxis(c);
  }
  void Scan() {
    line.Start();
    const uint64_t since = TimeGetUs();
    CCnctChk scan(ScanConfig(), &view);
    ASSERT_NO_FATAL_FAILURE(RunScan(scan));
    test::TellScanMisses(line.late, since);
    EXPECT_TRUE(scan.IsClosed());
    rounds = scan.Rounds();
    scan.FinalChecks();
    for (int a = 0; a < kQntAxis; ++a) unsupported[a] = scan.IsUnsupported(a);
  }
  // The register map the scan installed equals the controller's own layout.
  void ExpectMapOf(int axis, const sim::CSimAxis& ctl) {
    int checked = 0;
    for (const sim::SSimRegion& r : ctl.Regions()) {
      SRegMapArea def{};
      GetAreaDef(axis, r.Region, &def);
      for (int item = 0; item < def.ItemCnt; ++item) {
        uint16_t a = 0;
        GetMapItemAddr(axis, r.Region, item, 0, &a);
        EXPECT_EQ(a, ctl.ItemAddr(r.Region, item, 0)) << "axis " << axis << " region " << r.Region << " item " << item;
        ++checked;
      }
    }
    EXPECT_GT(checked, 500);
  }

  SimLine line;
  ScanRecorder view;
  int rounds = 0;
  bool unsupported[kQntAxis] = {};
};

TEST_F(ScanTest, ThreeModbusAxesAt115200AreWokenReRatedIdentifiedAndMapped) {
  sim::CSimAxis* ctl[3] = {&AddAxis(1), &AddAxis(2), &AddAxis(3)};
  Scan();

  // Break at 9,600 bps, then the rate order as broadcast at 9,600, then the
  // port at 115,200 for every probe.
  const auto ev = line.Events();
  ASSERT_GE(ev.size(), 4u);
  EXPECT_EQ(ev[0].kind, LineEvent::Open);
  EXPECT_EQ(ev[0].rate, 9600);
  size_t i = 1;
  while (i < ev.size() && ev[i].kind == LineEvent::Rate) ++i;
  ASSERT_LT(i + 2, ev.size());
  EXPECT_EQ(ev[i].kind, LineEvent::BreakOn);
  EXPECT_EQ(ev[i].rate, 9600);
  EXPECT_EQ(ev[i + 1].kind, LineEvent::BreakOff);
  const LineEvent& order = ev[i + 2];
  ASSERT_EQ(order.kind, LineEvent::Write);
  EXPECT_EQ(order.rate, 9600);
  const std::vector<uint8_t> expect = {0x00, 0x45, 0x00, CmdSetBaud, 0x00, 0x14, 0x00, 0x05};  // code 20: 115,200
  ASSERT_GE(order.bytes.size(), expect.size());
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), order.bytes.begin()));
  ASSERT_LT(i + 3, ev.size());
  EXPECT_EQ(ev[i + 3].kind, LineEvent::Rate);
  EXPECT_EQ(ev[i + 3].rate, 115200);
  for (size_t k = i + 4; k < ev.size(); ++k)
    if (ev[k].kind == LineEvent::Write) {
      EXPECT_EQ(ev[k].rate, 115200);
    }
  EXPECT_EQ(line.Breaks(), 1);

  for (int a = 0; a < 3; ++a) {
    EXPECT_TRUE(IsAxisCnct(a)) << a;
    EXPECT_EQ(GetAxisModel(a), CntlrTypeToModel(0xAC00)) << a;
    EXPECT_EQ(GetCntlrId(a), ctl[a]->ControllerId()) << a;
    EXPECT_EQ(view.last[a], kCnctStateConnected) << a;
    ExpectMapOf(a, *ctl[a]);
    // The first data is in the image: MAXP of the controller information.
    int32_t maxp = 0;
    GetMapItemLong(a, 2, 1, 0, &maxp);
    EXPECT_EQ(maxp, 64);
  }
  EXPECT_FALSE(IsAxisCnct(3));
  EXPECT_EQ(view.last[3], kCnctStateNone);
  EXPECT_EQ(QntAxisCnct.load(), 3);
  EXPECT_TRUE(view.errs.empty());
  EXPECT_TRUE(view.msgs.empty());
  EXPECT_EQ(int(EnvSetting.Prt), 1);
  EXPECT_EQ(rounds, 1);  // the first axis answered in the first round
  EXPECT_EQ(CommUnit().Rate(), 115200);
}

TEST_F(ScanTest, NoControllerRunsEveryRoundAndEndsWithoutABox) {
  EnvSetting.Axis = 2;
  Scan();
  EXPECT_EQ(rounds, 4);  // Modbus and ASCII on the first axis, then both on all axes
  for (int a = 0; a < kQntAxis; ++a) EXPECT_FALSE(IsAxisCnct(a));
  for (int a = 0; a <= 2; ++a) EXPECT_EQ(view.last[a], kCnctStateNone) << a;
  EXPECT_TRUE(view.errs.empty());
  EXPECT_TRUE(view.msgs.empty());
  EXPECT_EQ(line.Breaks(), 4);  // every round wakes the line again
}

TEST_F(ScanTest, BreakOptionOffSendsNoBreakAndUsesTheConfiguredRateFromTheStart) {
  SimLine fresh(115200);  // controllers already at the configured rate
  (void)fresh;
  EnvSetting.Flg0 |= kFlg0NoBreak;
  sim::SAxisConfig c;
  c.Station = 1;
  fresh.Bus().AddAxis(c);
  fresh.Start();
  CCnctChk scan(ScanConfig(), &view);
  ASSERT_NO_FATAL_FAILURE(RunScan(scan));
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_EQ(fresh.Breaks(), 0);
  bool firstWrite = true;
  for (const LineEvent& e : fresh.Events()) {
    EXPECT_NE(e.kind, LineEvent::BreakOn);
    if (e.kind == LineEvent::Write) {
      EXPECT_EQ(e.rate, 115200) << "first write " << firstWrite;
      firstWrite = false;
    }
  }
  EXPECT_FALSE(firstWrite);
}

TEST_F(ScanTest, ControllersOfTheSwitchedOnTypesAreSwitchedOnAtConnection) {
  sim::CSimAxis& press = AddAxis(1, 0xAD10);
  sim::CSimAxis& other = AddAxis(2, 0xAC00);
  sim::CSimAxis& pair = AddAxis(3, 0xAD11);
  Scan();
  ASSERT_TRUE(IsAxisCnct(0) && IsAxisCnct(1) && IsAxisCnct(2));
  EXPECT_TRUE(test::WaitUntil([&] { return press.ServoOn() && pair.ServoOn(); }, 3000));
  SleepMs(50);
  EXPECT_FALSE(other.ServoOn());
}

TEST_F(ScanTest, UnknownTypeAndUnknownMapFormatAreNamedInTheFinalWarning) {
  AddAxis(1, 0xBEEF);  // a type code no model row has
  sim::SAxisConfig c;
  c.Station = 2;
  c.Region12Format = 0x0700;  // a position layout neither variant knows
  line.Bus().AddAxis(c);
  AddAxis(3);
  Scan();
  EXPECT_TRUE(unsupported[0]);
  EXPECT_TRUE(unsupported[1]);
  EXPECT_FALSE(IsAxisCnct(0));
  EXPECT_FALSE(IsAxisCnct(1));
  EXPECT_TRUE(IsAxisCnct(2));
  ASSERT_EQ(view.msgs.size(), 1u);
  EXPECT_EQ(view.msgs[0].first, FormatMsg(MsgTextAbs(1869), {QStringLiteral("0,1")}));
  EXPECT_EQ(view.msgs[0].second, unsigned(kMbIconWarning));
  // Both were shown as unsupported while the scan ran.
  auto shown = [&](int axis) {
    for (auto [a, s] : view.states)
      if (a == axis && s == kCnctStateUnsupported) return true;
    return false;
  };
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(1));
}

TEST_F(ScanTest, AMapReportThatDoesNotFitMakesTheControllerUnsupported) {
  sim::CSimAxis& bad = AddAxis(1);
  AddAxis(2);
  // Directory of 256 entries of 256 registers: past the register space.
  bad.SetReg(1, 0x0100);
  bad.SetReg(2, 0x0100);
  Scan();
  EXPECT_TRUE(unsupported[0]);
  EXPECT_FALSE(IsAxisCnct(0));
  EXPECT_TRUE(IsAxisCnct(1));
  ASSERT_EQ(view.msgs.size(), 1u);
  EXPECT_EQ(view.msgs[0].first, FormatMsg(MsgTextAbs(1869), {QStringLiteral("0")}));
}

TEST_F(ScanTest, PressProgramListPositionsPast63AreIgnored) {
  sim::SAxisConfig c;
  c.Station = 1;
  c.ServoPress = true;
  sim::CSimAxis& ctl = line.Bus().AddAxis(c);
  // Region 19 reported with an item list of 70 entries (two registers each).
  const uint16_t entries = ctl.Reg(2);
  const uint16_t list = 0x0E00;
  for (uint16_t k = 0; k < entries; ++k) {
    const uint32_t base = 8 + 8u * k;
    if (ctl.Reg(base) != 0x0016) continue;
    ctl.SetReg(base + 2, 70);    // items
    ctl.SetReg(base + 3, 4);     // records
    ctl.SetReg(base + 5, list);  // item list
    ctl.SetReg(base + 7, 2);     // item length
  }
  for (uint16_t j = 0; j < 70; ++j) {
    ctl.SetReg(list + 2 * j, j);
    ctl.SetReg(list + 2 * j + 1, 2);
  }
  Scan();
  ASSERT_TRUE(IsAxisCnct(0));
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(0, 19, &start, &len);
  EXPECT_EQ(len, 70 * 2 * 4);
  uint16_t a = 0;
  GetMapItemAddr(0, 19, 63, 0, &a);
  EXPECT_EQ(a, start + 63 * 2);
  // The items after region 19's own keep the addresses of their regions.
  SRegMapArea def19{}, def20{};
  GetAreaDef(0, 19, &def19);
  GetAreaDef(0, 20, &def20);
  ASSERT_EQ(def19.ItemCnt, 64);
  GetMapItemAddr(0, 20, 0, 0, &a);
  EXPECT_EQ(a, kRegFbReadStart);
}

TEST_F(ScanTest, MixedControllerKindsAreRefusedWithTheirMessage) {
  struct Case {
    const char* what;
    std::vector<uint16_t> types;
    int msgNo;  // 0: accepted
  };
  const Case cases[] = {
      {"register and small position controllers", {0xAC00, 0xAC20}, 1881},
      {"CF03 and register controllers", {0xAC28, 0xAC00}, 1989},
      {"CF03 and small position controllers", {0xAC20, 0xAC28}, 1989},
      {"small position controllers alone", {0xAC20, 0xAC20}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ResetForScan();
    SimLine l;
    for (size_t i = 0; i < k.types.size(); ++i) {
      sim::SAxisConfig c;
      c.Station = static_cast<int>(i) + 1;
      c.TypeCode = k.types[i];
      l.Bus().AddAxis(c);
    }
    EnvSetting.Axis = static_cast<int>(k.types.size()) - 1;
    l.Start();
    ScanRecorder v;
    const uint64_t since = TimeGetUs();
    CCnctChk scan(ScanConfig(), &v);
    ASSERT_NO_FATAL_FAILURE(RunScan(scan));
    test::TellScanMisses(l.late, since);
    ASSERT_TRUE(IsAxisCnct(0) && IsAxisCnct(1));
    scan.FinalChecks();
    if (k.msgNo == 0) {
      EXPECT_TRUE(v.msgs.empty());
      EXPECT_TRUE(IsAxisCnct(0) && IsAxisCnct(1));
      continue;
    }
    ASSERT_EQ(v.msgs.size(), 1u);
    EXPECT_EQ(v.msgs[0].first, MsgTextAbs(k.msgNo));
    EXPECT_EQ(v.msgs[0].second, unsigned(kMbIconStop));
    for (int a = 0; a < kQntAxis; ++a) EXPECT_FALSE(IsAxisCnct(a));
  }
}

// A line on which one reply in a hundred goes wrong, in any of the ways a
// line can spoil it: every controller is still found, each bad reply being
// tried again. A controller missed is judged from both sides' record: a
// scan is run once more only where the line was late, and says so.
TEST_F(ScanTest, LightFaultsOnTheLineCostNoController) {
  EnvSetting.Axis = 15;
  for (int st = 1; st <= 16; ++st) AddAxis(st);
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    sim::CSimFaultQueue& faults = line.Bus().Faults();
    faults.SetRandom(10000, sim::LineFaultKinds(), seed);
    if (seed == 1) line.Start();
    for (int excuses = 0;; ++excuses) {
      ResetForScan();
      EnvSetting.Axis = 15;
      const uint64_t before = faults.RandomTaken();
      const uint64_t since = TimeGetUs();
      CCnctChk scan(ScanConfig(), &view);
      ASSERT_NO_FATAL_FAILURE(RunScan(scan, 60000));
      const uint64_t spoilt = faults.RandomTaken() - before;
      EXPECT_GT(spoilt, 0u);
      EXPECT_EQ(int(EnvSetting.Prt), 1);
      const test::ScanMisses missed = test::JudgeScanMisses(line.late, since);
      if (missed.axes.empty()) break;
      const std::string said = "the scan found " + std::to_string(16 - missed.axes.size()) + " of 16 controllers (rounds " +
                               std::to_string(scan.Rounds()) + ", replies spoilt " + std::to_string(spoilt) + "): " +
                               missed.judged.text;
      if (missed.judged.kind != test::MissJudgement::kExcused || excuses >= test::kScanExcusesMax) {
        ADD_FAILURE() << said;
        break;
      }
      std::printf("%s; the scan is run once more\n", said.c_str());
      std::fflush(stdout);
    }
  }
}

TEST_F(ScanTest, EscDuringTheProbeLeavesEveryAxisNotConnected) {
  AddAxis(1);
  AddAxis(2);
  line.Start();
  CCnctChk scan(ScanConfig(), &view);
  // Until the first axis has been found and the second is being probed.
  const uint32_t start = TimeGetMs();
  while (!(IsAxisCnct(0) && scan.Step() == CCnctChk::EStep::kProbeAxis && GetAxisModel(0) != 0 && IsAxisCnct(1))) {
    const int next = scan.Tick();
    ASSERT_GE(next, 0);
    ASSERT_LT(DiffTimeMs(TimeGetMs(), start), 10000u);
    if (next > 0) SleepMs(static_cast<uint32_t>(next));
  }
  scan.Cancel();
  EXPECT_LT(scan.Tick(), 0);
  EXPECT_TRUE(scan.IsClosed());
  for (int a = 0; a < kQntAxis; ++a) EXPECT_FALSE(IsAxisCnct(a));
}

// ---- The test line itself ------------------------------------------------------------------------

// The simulated controllers take each byte at the rate and the time it was
// on the line, as a controller's UART does, however late the simulator's
// thread reads it: a late thread costs time, never a frame.
TEST(ScanLine, ALateSimulatorThreadLosesNoFrame) {
  auto frame = [](std::vector<uint8_t> f) {
    const size_t n = f.size();
    f.resize(n + 2);
    AppendModbusCrc(f.data(), n);
    return f;
  };
  const std::vector<uint8_t> probe = frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});  // one register of station 1
  const std::vector<uint8_t> order = frame({0x00, 0x45, 0x00, CmdSetBaud, 0x00, 0x14, 0x00, 0x05});  // 115,200
  std::vector<uint8_t> ascii(kAsciiFrameBuf);
  ASSERT_EQ(AsciiBuildFrame(reinterpret_cast<char*>(ascii.data()), 0, "n"), 0);
  ascii.resize(kAsciiFrameLen);
  auto write = [](const std::vector<uint8_t>& f) { ASSERT_EQ(CommUnit().WriteBytes(f.data(), f.size()), 0); };
  // The program's end receives the reply to the probe (7 bytes).
  auto replied = [] {
    std::vector<uint8_t> got;
    const bool whole = test::WaitUntil(
        [&] {
          uint8_t b[64];
          size_t n = 0;
          CommUnit().ReadAvailable(b, sizeof b, &n);
          got.insert(got.end(), b, b + n);
          return got.size() >= 7;
        },
        3000);
    return whole && got[0] == 0x01 && got[1] == 0x03 && ModbusCrcOk(got.data(), 7);
  };
  // The probe's reply was written (the program, at another rate by then,
  // cannot hear it).
  auto written = [](SimLine& l) {
    return test::WaitUntil(
        [&] {
          for (const auto& f : l.Frames())
            if (!f.rx && f.bytes.size() == 7 && f.bytes[0] == 0x01 && f.bytes[1] == 0x03) return true;
          return false;
        },
        3000);
  };
  struct Case {
    const char* what;
    int rate;  // of the controllers and the program's port at first
    std::function<void()> send;
    std::function<bool(SimLine&)> answered;
  };
  const Case cases[] = {
      {"a probe at 9,600 bps, then the port at 115,200 bps", 9600,
       [&] {
         write(probe);
         ASSERT_EQ(CommUnit().ChangeBaud(4), 0);
       },
       written},
      {"the rate order at 9,600 bps, the port at 115,200 bps, a probe", 9600,
       [&] {
         write(order);
         ASSERT_EQ(CommUnit().ChangeBaud(4), 0);
         write(probe);
       },
       [&](SimLine&) { return replied(); }},
      {"an ASCII frame, 40 ms of silence, a probe", 115200,
       [&] {
         write(ascii);
         SleepMs(40);
         write(probe);
       },
       [&](SimLine&) { return replied(); }},
  };
  for (const Case& k : cases) {
    for (int lateMs : {0, 50, 300}) {
      SCOPED_TRACE(std::string(k.what) + ", read " + std::to_string(lateMs) + " ms late");
      ResetForScan();
      SimLine l(k.rate);
      sim::SAxisConfig c;
      c.Station = 1;
      l.Bus().AddAxis(c);
      ASSERT_EQ(CommUnit().Open("fake-port", k.rate == 9600 ? 0 : 4), 0);
      if (lateMs == 0) l.Start();
      ASSERT_NO_FATAL_FAILURE(k.send());
      if (lateMs > 0) {
        SleepMs(static_cast<uint32_t>(lateMs));
        l.Start();
      }
      EXPECT_TRUE(k.answered(l));
    }
  }
  CommUnit().SetCnctChk(0);
}

// ---- ASCII controllers ---------------------------------------------------------------------------

TEST_F(ScanTest, ModbusConfiguredButOnlyAsciiControllersFallsBackAndWarns) {
  sim::CSimAsciiAxis& a0 = AddAsciiAxis(1);
  sim::CSimAsciiAxis& a1 = AddAsciiAxis(2);
  EnvSetting.Axis = 2;
  EnvSetting.Baud = 5;  // 230,400: more than the old protocol can do
  line.Start(false, SimLine::kAscii);
  const uint64_t since = TimeGetUs();
  CCnctChk scan(ScanConfig(), &view);
  ASSERT_NO_FATAL_FAILURE(RunScan(scan));
  test::TellScanMisses(line.late, since);
  EXPECT_EQ(scan.Rounds(), 2);  // Modbus on axis 0, then ASCII on axis 0, which extends to all
  scan.FinalChecks();

  EXPECT_EQ(int(EnvSetting.Prt), 0);
  EXPECT_EQ(int(EnvSetting.Baud), 4);  // limited to 115,200 in the settings
  for (int a = 0; a < 2; ++a) {
    EXPECT_TRUE(IsAxisCnct(a)) << a;
    EXPECT_EQ(GetAxisModel(a), 3) << a;
    EXPECT_EQ(view.last[a], kCnctStateConnected) << a;
    EXPECT_EQ(IsStatInqRcvd(a), 1) << a;
    EXPECT_EQ(IsPollStatRcvd(a), 1) << a;
  }
  EXPECT_EQ(GetCntlrId(0), a0.ControllerId());
  EXPECT_FALSE(IsAxisCnct(2));
  // Told code 20 and switched to it by the ENQ burst; the port followed.
  EXPECT_EQ(a0.Para(9), 20);
  EXPECT_EQ(a0.Rate(), 115200);
  EXPECT_EQ(a1.Rate(), 115200);
  EXPECT_EQ(CommUnit().Rate(), 115200);
  EXPECT_TRUE(a0.ServoOn());
  ASSERT_EQ(view.msgs.size(), 1u);
  EXPECT_EQ(view.msgs[0].first, FormatMsg(MsgTextAbs(470), {MsgTextAbs(443)}));
  EXPECT_EQ(view.msgs[0].second, unsigned(kMbIconWarning));
  // The probe frames of the first axis, in order.
  std::vector<std::string> probe;
  for (const auto& f : line.Frames())
    if (f.rx && f.bytes.size() == 16 && f.bytes[1] == '0') probe.emplace_back(f.bytes.begin() + 2, f.bytes.begin() + 13);
  ASSERT_GE(probe.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(probe.begin(), probe.begin() + 6),
            (std::vector<std::string>{"ptrw0500000", "T4000000090", "W4000000140", "T40000000C0", "W4000000050",
                                      "q1000000000"}));
}

// Old controllers behind a loaded machine: every reply comes 20 ms late and
// one of the first controller's identification replies comes after the
// scan's 100 ms time-out, so that request is tried again and answered
// twice. The second answer must not be taken for the reply to the requests
// behind it: each controller is identified with its own words.
TEST_F(ScanTest, AsciiReplyPastTheTimeOutOnALaggingLineCostsNoController) {
  sim::CSimAsciiAxis& a0 = AddAsciiAxis(1);
  sim::CSimAsciiAxis& a1 = AddAsciiAxis(2);
  EnvSetting.Axis = 2;
  sim::SFault late;
  late.Kind = sim::FaultKind::Late;
  late.Station = 1;
  late.Fc = 'R';  // the first memory read of the identification
  late.Ms = 150;
  line.Ascii().AddFault(late);
  sim::SFault lag;
  lag.Kind = sim::FaultKind::Late;
  lag.Count = -1;
  lag.Ms = 20;
  line.Ascii().AddFault(lag);
  line.Start(false, SimLine::kAscii);
  const uint64_t since = TimeGetUs();
  CCnctChk scan(ScanConfig(), &view);
  ASSERT_NO_FATAL_FAILURE(RunScan(scan));
  test::TellScanMisses(line.late, since);

  EXPECT_EQ(int(EnvSetting.Prt), 0);
  const sim::CSimAsciiAxis* ctl[2] = {&a0, &a1};
  for (int a = 0; a < 2; ++a) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(IsAxisCnct(a));
    EXPECT_EQ(GetCntlrId(a), ctl[a]->ControllerId());
    EXPECT_EQ(GetAxisModel(a), 3);
    EXPECT_EQ(view.last[a], kCnctStateConnected);
    // Every word where it belongs: the first word read, the PCB type read
    // after it, and the first and last manufacturing words.
    EXPECT_EQ(GetRawPara(a, 43), 15000);
    EXPECT_EQ(GetPcbType(a), 0x0003);
    EXPECT_EQ(GetMfgInfoWord(a, 0), int32_t(0x4D460000));
    EXPECT_EQ(GetMfgInfoWord(a, 7), int32_t(0x4D460007));
  }
  ASSERT_EQ(view.msgs.size(), 1u);
  EXPECT_EQ(view.msgs[0].first, FormatMsg(MsgTextAbs(470), {MsgTextAbs(443)}));
  EXPECT_TRUE(view.errs.empty());
}

// Controllers that answer their probe and then nothing more: no axis is
// connected, and the scan says nothing of a connection (it ends as a scan
// that found no controller does).
TEST_F(ScanTest, AsciiControllersLostAfterTheProbeAreNotReportedConnected) {
  AddAsciiAxis(1);
  AddAsciiAxis(2);
  EnvSetting.Axis = 2;
  sim::SFault silent;
  silent.Kind = sim::FaultKind::NoReply;
  silent.Count = -1;
  silent.Fc = 'R';  // the identification's memory reads
  line.Ascii().AddFault(silent);
  line.Start(false, SimLine::kAscii);
  const uint64_t since = TimeGetUs();
  CCnctChk scan(ScanConfig(), &view);
  ASSERT_NO_FATAL_FAILURE(RunScan(scan));
  test::TellScanMisses(line.late, since);
  EXPECT_TRUE(scan.IsDone());
  // Each answered its probe first.
  for (int a = 0; a < 2; ++a)
    EXPECT_NE(std::find(view.states.begin(), view.states.end(), std::make_pair(a, int(kCnctStateAsciiFound))),
              view.states.end())
        << "axis " << a << " was not found by its probe";
  for (int a = 0; a < kQntAxis; ++a) EXPECT_FALSE(IsAxisCnct(a)) << a;
  for (int a = 0; a <= 2; ++a) EXPECT_EQ(view.last[a], kCnctStateNone) << a;
  EXPECT_TRUE(view.msgs.empty()) << (view.msgs.empty() ? "" : view.msgs[0].first.toStdString());
  EXPECT_TRUE(view.errs.empty());
}

TEST_F(ScanTest, AsciiConfiguredFindsModbusControllersAndWarns) {
  EnvSetting.Prt = 0;
  AddAxis(1);
  line.Start(false, SimLine::kModbus);
  CCnctChk scan(ScanConfig(), &view);
  ASSERT_NO_FATAL_FAILURE(RunScan(scan));
  EXPECT_EQ(int(EnvSetting.Prt), 1);
  EXPECT_TRUE(IsAxisCnct(0));
  ASSERT_EQ(view.msgs.size(), 1u);
  EXPECT_EQ(view.msgs[0].first, FormatMsg(MsgTextAbs(470), {MsgTextAbs(444)}));
}

TEST_F(ScanTest, APortThatCannotBeOpenedGivesError768) {
  line.Pair().SetUnplugged(true);
  line.Start();
  CCnctChk scan(ScanConfig(), &view);
  ASSERT_NO_FATAL_FAILURE(RunScan(scan));
  ASSERT_EQ(view.errs.size(), 1u);
  EXPECT_EQ(view.errs[0], std::make_pair(768, -1));
  EXPECT_TRUE(scan.IsDone());
  EXPECT_EQ(QntAxisCnct.load(), 0);
}

}  // namespace
}  // namespace tavi
