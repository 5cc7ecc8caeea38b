#pragma once
// A fixture for sequences that talk to controllers: the real port object,
// queues and communication thread on one end of an in-process fake line,
// the controller simulator on the other, and the data store's link hooks
// installed. Axes are added to the simulator and their reported map
// installed as the connection scan would.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <string>

#include "common/EnvSetting.h"
#include "data/DataHooks.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi::test {

// Processes events until cond() holds or ms pass.
inline bool PumpUntil(const std::function<bool()>& cond, uint32_t ms) {
  const uint32_t start = TimeGetMs();
  while (!cond()) {
    if (DiffTimeMs(TimeGetMs(), start) > ms) return cond();
    QCoreApplication::processEvents();
    SleepMs(2);
  }
  return true;
}

// The program's end of the line and the simulator's server on the other;
// the protocol fixtures below add their controllers.
class LinkRig : public ::testing::Test {
 protected:
  // The reply time-out the thread is started with: the program's, unless a
  // test of a controller that stops answering sets a short one
  // (kGiveUpSoonMs) before the link starts.
  int replyMs = kProgramReplyMs;

  void SetUp() override {
    ResetLinkState();
    EnvSetting.Axis = 15;
  }
  void TearDown() override {
    thread.reset();
    if (server) server->Stop();
    CommUnit().Close();
    CommUnit().SetLine(nullptr);
    EnvSetting.Prt = 1;
  }

  // The simulator serves the line through frontEnd; the communication
  // thread runs the protocol with replies due within replyMs.
  void Start(std::unique_ptr<sim::ISimFrontEnd> frontEnd, int protocol) {
    auto dev = pair.TakeEnd(1);
    dev->Open("sim", 115200, nullptr);
    server = std::make_unique<sim::CSimServer>(std::move(frontEnd), std::move(dev));
    watch.Follow(*server);
    server->Start();
    CommUnit().SetLine(pair.TakeEnd(0));
    ASSERT_EQ(CommUnit().Open("fake", 4), 0);
    SCommTimes times;
    times.Modbus = times.Ascii = replyMs;
    thread = std::make_unique<TCommThread>(CommUnit(), protocol, false, times);
    thread->SetUi(&ui, nullptr);
    thread->Start();
  }

  // Where the line stood, for a wait that ran out (Stood()).
  std::string Stood() { return watch.Text(ui); }

  // Processes events until done() holds, following the line while it moves
  // on: the tries the program writes, the requests the simulator takes in
  // and the replies it writes, the errors told. A busy machine may hold the
  // line's threads back for seconds, the test's clock running all along; the
  // wait fails, saying where the line stood, once nothing has moved for as
  // long as the tries of one request take with the program's reply time-out.
  ::testing::AssertionResult WhileLineMoves(const std::function<bool()>& done) {
    std::string mark;
    uint32_t since = TimeGetMs();
    while (!done()) {
      const std::string now = std::to_string(ui.TxCount()) + "/" + std::to_string(ui.ErrorCount()) + "/" +
                              std::to_string(server->FramesIn()) + "/" + std::to_string(server->FramesDone());
      if (now != mark) {
        mark = now;
        since = TimeGetMs();
      } else if (DiffTimeMs(TimeGetMs(), since) > static_cast<uint32_t>(kProgramRequestMs)) {
        return ::testing::AssertionFailure() << "nothing moved on the line for " << kProgramRequestMs << " ms\n"
                                             << Stood();
      }
      QCoreApplication::processEvents();
      SleepMs(2);
    }
    return ::testing::AssertionSuccess();
  }

  FakeLinePair pair;
  LineWatch watch;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  RecordingUi ui;
};

// Register controllers under Modbus.
class SimLinkFixture : public LinkRig {
 protected:
  void SetUp() override {
    LinkRig::SetUp();
    EnvSetting.Prt = 1;
  }

  // A simulated controller at station axis + 1, known to the program as
  // connected axis `axis`.
  sim::CSimAxis& AddAxis(int axis, uint16_t typeCode = 0xAC00) {
    sim::SAxisConfig c;
    c.Station = axis + 1;
    c.TypeCode = typeCode;
    sim::CSimAxis& a = bus.AddAxis(c);
    InstallSimMap(axis, a);
    return a;
  }

  void StartLink() { Start(std::make_unique<sim::CSimRtuFrontEnd>(bus), kProtocolModbus); }

  void Fault(const std::string& text) {
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault(text, &f, &why)) << why;
    bus.AddFault(f);
  }

  sim::CSimBus bus;
};

// Old-protocol controllers: the simulator's ASCII personality and the
// communication thread in the ASCII protocol.
class AsciiSimLinkFixture : public LinkRig {
 protected:
  void SetUp() override {
    LinkRig::SetUp();
    EnvSetting.Prt = 0;
  }

  // An old-protocol controller answering axis digit `axis`, known to the
  // program as connected axis `axis` of model row `model`.
  sim::CSimAsciiAxis& AddAxis(int axis, int model = 3) {
    sim::SAsciiAxisConfig c;
    c.Station = axis + 1;
    c.Model = model;
    sim::CSimAsciiAxis& a = line.AddAxis(c);
    SetCntlrId(axis, a.ControllerId());
    SetAxisModel(axis, model);
    SetAxisCnct(axis, 1);
    return a;
  }

  void StartLink() { Start(std::make_unique<sim::CSimAsciiFrontEnd>(line), kProtocolAscii); }

  sim::CSimAsciiLine line;
};

}  // namespace tavi::test
