// An independent peer: libmodbus as an RTU server on one end of a socat
// pseudo-terminal pair answers the link's requests on the other end.
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "LinkTestUtil.h"
#include "link/CommThread.h"
#include "link/ModbusReq.h"
#include "sim/SimStation.h"

namespace tavi {
namespace {

using test::WaitFor;

// A wait for a reply: a late one (a loaded machine) has three of the
// program's reply time-outs; a wait that is met returns at once.
constexpr uint32_t kWaitMs = 3 * test::kProgramReplyMs;

class LibmodbusPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v socat > /dev/null 2>&1") != 0) GTEST_SKIP() << "socat is not installed";
    const std::string base = "/tmp/tavi-mb-" + std::to_string(::getpid());
    pcSide = base + "-pc";
    peerSide = base + "-peer";
    socat = ::fork();
    if (socat == 0) {
      const std::string a = "pty,raw,echo=0,link=" + pcSide, b = "pty,raw,echo=0,link=" + peerSide;
      ::execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(socat, 0);
    ASSERT_TRUE(WaitFor([&] { return ::access(pcSide.c_str(), F_OK) == 0 && ::access(peerSide.c_str(), F_OK) == 0; },
                        3000))
        << "socat did not make its pair";

    // The peer: station 1 with coils around the controller's control words
    // and the registers of its map.
    ctx = modbus_new_rtu(peerSide.c_str(), 115200, 'N', 8, 1);
    ASSERT_NE(ctx, nullptr);
    modbus_set_slave(ctx, 1);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    map = modbus_mapping_new_start_address(0xA000, 256, 0, 0, 0, 0x1000, 0, 0);
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 16; ++i) map->tab_registers[0x0600 + i] = static_cast<uint16_t>(0x6000 + i);
    for (int i = 0; i < 40; ++i) map->tab_registers[0x0B00 + i] = static_cast<uint16_t>(0xB000 + i);
    modbus_set_indication_timeout(ctx, 0, 50000);
    peer = std::thread([this] {
      uint8_t q[MODBUS_RTU_MAX_ADU_LENGTH];
      while (!stop.load()) {
        const int n = modbus_receive(ctx, q);
        if (n > 0) modbus_reply(ctx, q, n, map);
      }
    });

    // Our side: the map of a controller laid out as the simulator's.
    test::ResetLinkState();
    sim::CSimAxis layout(sim::SAxisConfig{});
    test::InstallSimMap(0, layout);
    SetAxisCnct(5, 1);
    CommUnit().SetLine(nullptr);
    ASSERT_EQ(CommUnit().Open(pcSide, 4), 0);
    thread = test::StartThread(test::kProgramReplyMs, &ui);
  }
  void TearDown() override {
    thread.reset();
    CommUnit().Close();
    stop.store(true);
    if (peer.joinable()) peer.join();
    if (map) modbus_mapping_free(map);
    if (ctx) {
      modbus_close(ctx);
      modbus_free(ctx);
    }
    if (socat > 0) {
      ::kill(socat, SIGTERM);
      ::waitpid(socat, nullptr, 0);
    }
  }
  // Waits for the request to complete without a failure (for as long as
  // the link waits for its reply).
  void Complete() {
    ASSERT_TRUE(WaitFor([] { return CommUnit().IsRcvCmplt() == 1 || CommUnit().LastErr() != 0; }, kWaitMs));
    SleepMs(5);
    ASSERT_EQ(CommUnit().LastErr(), 0);
    ASSERT_EQ(ui.ErrorCount(), 0u);
    CommUnit().SetRcvCmplt(0);
  }

  std::string pcSide, peerSide;
  pid_t socat = -1;
  modbus_t* ctx = nullptr;
  modbus_mapping_t* map = nullptr;
  std::thread peer;
  std::atomic<bool> stop{false};
  std::unique_ptr<TCommThread> thread;
  test::RecordingUi ui;
};

TEST_F(LibmodbusPeer, AnswersReadWriteCoilAndReadWrite) {
  // FC03
  ASSERT_EQ(ModbusReadRegisters(0, 0x0600, 10, 1), 0);
  Complete();
  EXPECT_EQ(test::Img(0, 0x0600), 0x6000);
  EXPECT_EQ(test::Img(0, 0x0609), 0x6009);

  // FC10, in two requests at a write limit of 16 bytes: 3 + 2 registers.
  SetRegImgVal(0, 3, 16);
  const uint16_t v[5] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555};
  ASSERT_EQ(ModbusWriteRegisters(0, 0x0700, 5, v, 0, 1), 0);
  ASSERT_TRUE(WaitFor([this] { return map->tab_registers[0x0704] == 0x5555; }, kWaitMs));
  Complete();
  EXPECT_EQ(map->tab_registers[0x0700], 0x1111);

  // FC05: the stop bit of DRGE.
  SetMoveCmdDone(0, 0);
  ASSERT_EQ(ModbusStopMove(0, 0, 1), 0);
  ASSERT_TRUE(WaitFor([] { return IsMoveCmdDone(0) == 1; }, kWaitMs));
  EXPECT_EQ(map->tab_bits[0xA02C - 0xA000], 1);

  // FC17 with its start coil: the move block is written, the status read.
  SDirectMoveBlk b{};
  b.Pcmd = 0x00010002;
  b.Ctlf = 7;
  SetMoveCmdDone(0, 0);
  ASSERT_EQ(ModbusDirectMove(0, b, 1), 0);
  ASSERT_TRUE(WaitFor([] { return IsMoveCmdDone(0) == 1; }, kWaitMs));
  EXPECT_EQ(map->tab_registers[0x0A20], 0x0001);
  EXPECT_EQ(map->tab_registers[0x0A21], 0x0002);
  EXPECT_EQ(map->tab_registers[0x0A20 + 13], 7);
  EXPECT_EQ(test::Img(0, 0x0B00), 0xB000);
  EXPECT_EQ(test::Img(0, 0x0B27), 0xB027);
  EXPECT_EQ(map->tab_bits[0xA02E - 0xA000], 1);
  EXPECT_EQ(ui.ErrorCount(), 0u);
}

}  // namespace
}  // namespace tavi
