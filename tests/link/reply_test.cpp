// The reply dispatcher and handlers: what each reply stores and which flags
// it raises, and the replies that do not belong to their request.
#include <gtest/gtest.h>

#include <vector>

#include "LinkTestUtil.h"
#include "common/ErrCodes.h"
#include "link/MakerCmd.h"
#include "link/ModbusReply.h"
#include "link/ModbusReq.h"
#include "sim/SimStation.h"

namespace tavi {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Img;

// Feeds hand-built request and reply frames straight to the reply dispatcher, with no line, no
// communication thread and no checksum bytes. A test builds a frame pair, dispatches it, and then
// reads the register image, the per-axis flags or the returned code. Images and flags are global
// link state, so every test starts from a reset, and tests that reuse a flag clear it between
// cases. Axis n answers as station n + 1, so frames for station 1 show up at axis 0 and frames for
// station 3 at axis 2.
class ReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    // Handlers that look up regions and items need a map. Only axes 0 and 2 get one, which leaves
    // axis 5 free for the lookup that has to fail.
    for (int axis : {0, 2}) {
      sim::SAxisConfig cfg;
      cfg.Station = axis + 1;
      sim::CSimAxis ctl(cfg);
      test::InstallSimMap(axis, ctl);
    }
  }
  // A handler can queue a request of its own, as the gateway identity reply does; emptying the
  // queues keeps it from outliving its test.
  void TearDown() override { CommUnit().ClearQueues(); }

  // High bytes go first: Read(1, 0x0600, 3) gives 01 03 06 00 00 03.
  static Bytes Read(int station, uint16_t start, uint16_t count) {
    return {static_cast<uint8_t>(station), 0x03, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
            static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
  }
  // The values count up from the first, so a register stored in the wrong place shows:
  // ReadReply(1, 3, 0x4000) gives 01 03 06 40 00 40 01 40 02. The byte count is a single byte, so
  // it holds for at most 127 registers.
  static Bytes ReadReply(int station, uint16_t count, uint16_t first = 0x1000) {
    Bytes r = {static_cast<uint8_t>(station), 0x03, static_cast<uint8_t>(2 * count)};
    for (uint16_t i = 0; i < count; ++i) {
      r.push_back(static_cast<uint8_t>((first + i) >> 8));
      r.push_back(static_cast<uint8_t>(first + i));
    }
    return r;
  }
  static int Dispatch(const Bytes& q, const Bytes& r, SDispatchInfo* info = nullptr) {
    return DispatchModbusReply(q.data(), q.size(), r.data(), r.size(), info);
  }
  // Byte 2 stays 0 here, and the broadcast test overwrites it. The command fills byte 3, so only
  // its low eight bits are sent; the two parameters follow, high byte first.
  static Bytes Maker(int station, int cmd, uint16_t p1 = 0, uint16_t p2 = 0) {
    return {static_cast<uint8_t>(station), 0x45, 0, static_cast<uint8_t>(cmd), static_cast<uint8_t>(p1 >> 8),
            static_cast<uint8_t>(p1), static_cast<uint8_t>(p2 >> 8), static_cast<uint8_t>(p2)};
  }
};

TEST_F(ReplyTest, ReadStoresRegistersInOrder) {
  ASSERT_EQ(Dispatch(Read(1, 0x0600, 3), ReadReply(1, 3, 0x4000)), 0);
  EXPECT_EQ(Img(0, 0x0600), 0x4000);
  EXPECT_EQ(Img(0, 0x0602), 0x4002);
}

TEST_F(ReplyTest, RepliesThatDoNotBelongGive776AndStoreNothing) {
  struct Case {
    const char* name;
    Bytes req, rep;
  } cases[] = {
      {"other station", Read(3, 0x0600, 2), ReadReply(4, 2)},
      {"other function", Read(3, 0x0600, 2), Bytes{3, 0x04, 4, 0x10, 0, 0x10, 1}},
      {"function above 0x46", Bytes{3, 0x47, 0}, Bytes{3, 0x47, 0}},
      {"byte count 20, 10 bytes carried", Read(3, 0x0600, 10), [] {
         Bytes r = ReadReply(3, 5);
         // 20 agrees with the ten registers asked for, but only ten data bytes follow, so
         // comparing the byte count with the request alone would let this reply through.
         r[2] = 20;
         return r;
       }()},
      {"byte count of another request", Read(3, 0x0600, 2), ReadReply(3, 3)},
      {"bytes behind the byte count", Read(3, 0x0600, 2), [] {
         Bytes r = ReadReply(3, 2);
         // The byte count of 4 is right for two registers; only the length gives the reply away, 8
         // bytes in place of 7.
         r.push_back(0x77);
         return r;
       }()},
      {"17 short", Bytes{3, 0x17, 0x06, 0x00, 0, 2, 0x07, 0, 0, 1, 2, 0, 9}, Bytes{3, 0x17, 4, 0x10, 0x00}},
      {"report id short", Bytes{3, 0x11}, Bytes{3, 0x11, 5, 0xAC, 0xFF, 0, 1}},
      {"write names other registers", Bytes{3, 0x10, 0x06, 0x00, 0, 1, 2, 0, 9}, Bytes{3, 0x10, 0x06, 0x01, 0, 1}},
      {"maker reply without data", Maker(3, 9, 1), Bytes{3, 0x45}},
      {"exception code 0", Read(3, 0x0600, 2), Bytes{3, 0x83, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Station 3 is axis 2. The mark is written again for each case, so a reply that is refused but
    // partly stored cannot hide behind an earlier one.
    SetRegImgVal(2, 0x0600, 0xDEAD);
    EXPECT_EQ(Dispatch(c.req, c.rep), kErrReplyFrame);
    EXPECT_EQ(Img(2, 0x0600), 0xDEAD);
  }
}

// What tells the late reply of an earlier request from the reply of the
// request that waits.
TEST_F(ReplyTest, WhichRepliesFitTheirRequest) {
  const Bytes read2 = Read(1, 0x0600, 2);
  const Bytes coil = {1, 0x05, 0x01, 0x0B, 0xFF, 0x00};
  // Writes 0x4321 to one register at 0x0700. The reply repeats only the start and the count, so
  // these two are all there is to match.
  const Bytes write1 = {1, 0x10, 0x07, 0x00, 0x00, 0x01, 0x02, 0x43, 0x21};
  // Asks for 0x0010 = 16 records. A reply of 8 fits and one of 0x11 = 17 does not; neither carries
  // data in the table, so the fit is judged by the head alone.
  const Bytes block = {1, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  const struct {
    const char* name;
    // A reference can hold the temporary frame from Maker here, because brace initialisation of
    // the aggregate extends its life to that of the array.
    const Bytes& req;
    Bytes rep;
    bool fits;
  } cases[] = {
      {"read of two registers", read2, ReadReply(1, 2), true},
      {"a read of four", read2, ReadReply(1, 4), false},
      {"another station", read2, ReadReply(2, 2), false},
      {"its exception", read2, {1, 0x83, 2}, true},
      {"another code's exception", read2, {1, 0x85, 2}, false},
      {"a coil's echo", coil, coil, true},
      {"another coil's echo", coil, {1, 0x05, 0x01, 0x0C, 0xFF, 0x00}, false},
      {"a write's start and count", write1, {1, 0x10, 0x07, 0x00, 0x00, 0x01}, true},
      {"another write's start", write1, {1, 0x10, 0x07, 0x02, 0x00, 0x01}, false},
      {"a write's reply to a read", read2, {1, 0x10, 0x06, 0x00, 0x00, 0x02}, false},
      {"any maker command's reply", Maker(1, 9, 1), {1, 0x45, 0}, true},
      {"a block of fewer records", block, {1, 0x46, 0x00, 0x08}, true},
      {"a block of more records", block, {1, 0x46, 0x00, 0x11}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModbusReplyFits(c.req.data(), c.req.size(), c.rep.data(), c.rep.size()), c.fits) << c.name;
}

// An exception repeats the function code with its top bit set, 0x03 as 0x83 and 0x45 as 0xC5, and
// its third byte becomes the return value. A code of 0 would read as success, which is why the
// test of replies that do not belong expects kErrReplyFrame for it.
TEST_F(ReplyTest, ExceptionReplyGivesItsCode) {
  EXPECT_EQ(Dispatch(Read(1, 0x0600, 2), Bytes{1, 0x83, 2}), 2);
  EXPECT_EQ(Dispatch(Maker(1, 9, 1), Bytes{1, 0xC5, 1}), 1);
}

TEST_F(ReplyTest, StatusBlockFlagOnlyWithItsLastRegister) {
  // Region 13: 40 registers from 0x0B00.
  ASSERT_EQ(Dispatch(Read(1, 0x0B00, 39), ReadReply(1, 39)), 0);
  // 39 registers end at 0x0B26, one short of the region's last, 0x0B27.
  EXPECT_EQ(IsPollStatRcvd(0), 0);
  // With the move command marked done beforehand, the next complete status block has to raise the
  // move-end flag along with the poll flag.
  SetMoveCmdDone(0, 1);
  ASSERT_EQ(Dispatch(Read(1, 0x0B00, 40), ReadReply(1, 40)), 0);
  EXPECT_EQ(IsPollStatRcvd(0), 1);
  EXPECT_EQ(IsMoveEndStatRcvd(0), 1);
}

TEST_F(ReplyTest, ReadRepliesRaiseTheFlagsOfTheirItems) {
  struct Case {
    const char* name;
    uint16_t start, count;
    int (*flag)(int);
  } cases[] = {
      {"DSSE", 0x0112, 1, IsCmdStatRcvd},
      {"CTCL", 0x0200, 2, IsCntlrIdRcvd},
      {"PDE1", 0x0206, 2, IsPntUsedMapRcvd},
      {"VFSN, the last analog value", 0x027E, 2, IsAdMonitRcvd},
      {"TIMN", 0x0268, 2, IsRtcRcvd},
      {"MNRC", 0x0276, 2, IsMonitSrvCntRcvd},
      {"alarm history", 0x0400, 96, IsAlmHistRcvd},
      {"axis information", 0x0580, 70, IsInitDatRcvd},
      {"DRG1", 0x0A00, 1, IsCtlWord0Rcvd},
      {"DRGE", 0x0A02, 1, IsCtlWord2Rcvd},
      {"input functions", 0x0B80, 16, IsInptFncRcvd},
      {"output functions", 0x0BA0, 16, IsOutFncRcvd},
      {"maintenance", 0x0C00, 2, IsMainteInfoRcvd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // There is no reset between the cases, so this also checks that none of the earlier replies
    // raised the flag of a later item.
    EXPECT_EQ(c.flag(0), 0);
    ASSERT_EQ(Dispatch(Read(1, c.start, c.count), ReadReply(1, c.count)), 0);
    EXPECT_EQ(c.flag(0), 1);
  }
  // An alarm history read short of the region's last register sets nothing.
  SetAlmHistRcvd(0, 0);
  // Ends at 0x0459, while the read of 96 registers that raised the flag in the table ends at
  // 0x045F.
  ASSERT_EQ(Dispatch(Read(1, 0x0400, 90), ReadReply(1, 90)), 0);
  EXPECT_EQ(IsAlmHistRcvd(0), 0);
}

TEST_F(ReplyTest, MapHeaderEndsWithRegister7) {
  // One register is enough, since the flag goes by the register the read ends on. A short read of
  // register 7 can therefore be queued behind other reads to tell when they are through.
  Bytes r = {1, 3, 2, 0x00, 0x00};
  ASSERT_EQ(Dispatch(Read(1, 7, 1), r), 0);
  EXPECT_EQ(IsMapHdrRcvd(0), 1);
}

TEST_F(ReplyTest, CountersAndPositionNumbers) {
  SetInfoRegCnt(0, 0);
  ASSERT_EQ(Dispatch(Read(1, 0x0600, 10), ReadReply(1, 10)), 0);  // region 7
  EXPECT_EQ(GetInfoRegCnt(0), 10);
  // Region 12 from 0x1000, 16 registers a record: records 0 and 1 complete.
  ASSERT_EQ(Dispatch(Read(1, 0x1000, 40), ReadReply(1, 40)), 0);
  // The 40 registers fill records 0 and 1 (32 registers) and half of record 2; the unfinished
  // record does not count, so the number is 1.
  EXPECT_EQ(GetPntXferNo(0), 1);
  SetRegImgVal(0, 0x0F00, 0);
  // The read that follows covers 0x0600 and 0x0601, so the watched register is its last one.
  SetWatchRegAddr(0, 0x0601);
  ASSERT_EQ(Dispatch(Read(1, 0x0600, 2), ReadReply(1, 2)), 0);
  EXPECT_EQ(IsRegReadRcvd(0), 1);
}

TEST_F(ReplyTest, WriteAcknowledgementsCount) {
  SetInfoRegCnt(0, 0);
  const Bytes req = {1, 0x10, 0x06, 0x00, 0, 4, 8, 0, 1, 0, 2, 0, 3, 0, 4};
  ASSERT_EQ(Dispatch(req, Bytes{1, 0x10, 0x06, 0x00, 0, 4}), 0);
  // The acknowledgement carries no data; the 4 comes from its count field.
  EXPECT_EQ(GetInfoRegCnt(0), 4);
  // A position write: the item remembered as last completes record 2.
  SetPntWrLastItem(0, 7);
  const Bytes pos = {1, 0x10, 0x10, 0x2E, 0, 2, 4, 0, 1, 0, 2};  // item 7 of record 2: 0x1000 + 32 + 14
  ASSERT_EQ(Dispatch(pos, Bytes{1, 0x10, 0x10, 0x2E, 0, 2}), 0);
  // The start lies 0x2E = 46 registers into the region, and 46 / 16 gives record 2.
  EXPECT_EQ(GetPntXferNo(0), 2);
}

// A coil's address is 0xA000 plus 16 for each control word plus the bit: DRGE is word 2, so its
// bit 14 is 0xA000 + 32 + 14 = 0xA02E.
TEST_F(ReplyTest, CoilEchoesSetTheirDoneFlags) {
  struct Case {
    uint16_t coil;
    bool on;
    int (*flag)(int);
  } cases[] = {
      {0xA00B, true, IsMoveCmdDone},   // DRG1 bit 11
      {0xA02E, true, IsMoveCmdDone},   // DRGE bit 14
      {0xA02C, true, IsMoveCmdDone},   // DRGE bit 12
      {0xA028, true, IsSaveCoilDone},  // DRGE bit 8
      {0xA029, false, IsSaveCoilDone},
  };
  for (const auto& c : cases) {
    // Several cases share a flag, so one left up by the case before would make the next pass
    // without its echo doing anything.
    SetMoveCmdDone(0, 0);
    SetSaveCoilDone(0, 0);
    const Bytes q = {1, 5, static_cast<uint8_t>(c.coil >> 8), static_cast<uint8_t>(c.coil),
                     static_cast<uint8_t>(c.on ? 0xFF : 0), 0};
    ASSERT_EQ(Dispatch(q, q), 0);
    EXPECT_EQ(c.flag(0), 1) << std::hex << c.coil;
  }
  SetMoveCmdDone(0, 0);
  // Switching a coil off does not count as a move command, although the table expects the save
  // flag for 0xA029 switched off.
  const Bytes off = {1, 5, 0xA0, 0x0B, 0, 0};  // DRG1 bit 11 off: nothing
  ASSERT_EQ(Dispatch(off, off), 0);
  EXPECT_EQ(IsMoveCmdDone(0), 0);
}

TEST_F(ReplyTest, ReportIdAndReadWrite) {
  ASSERT_EQ(Dispatch(Bytes{1, 0x11}, Bytes{1, 0x11, 8, 0xAC, 0xFF, 0x00, 0x01, 0x23, 0, 0, 0}), 0);
  // The identity is the first data byte, 0xAC, followed by 00 01 23; the 0xFF between them, the
  // run indicator, is left out.
  EXPECT_EQ(GetCntlrId(0), 0xAC000123u);
  EXPECT_EQ(IsCntlrIdRcvd(0), 1);
  // Reads two registers from 0x0B00 and writes 0x1234 to 0x0A20 in one request. The reply holds
  // only the registers read, so its data must go to the read address and not to the write address.
  const Bytes q = {1, 0x17, 0x0B, 0x00, 0, 2, 0x0A, 0x20, 0, 1, 2, 0x12, 0x34};
  ASSERT_EQ(Dispatch(q, Bytes{1, 0x17, 4, 0xAA, 0xBB, 0xCC, 0xDD}), 0);
  EXPECT_EQ(Img(0, 0x0B00), 0xAABB);
  EXPECT_EQ(Img(0, 0x0B01), 0xCCDD);
}

TEST_F(ReplyTest, MakerCommandFlags) {
  struct Case {
    int cmd;
    uint8_t result;
    int (*flag)(int);
  } cases[] = {
      {CmdSetAxisNo, 0, IsAxisNoChgDone},     {CmdSetAxisNo, 3, IsAxisNoChgFail},
      {CmdReset, 0, IsRstCmdDone},            {CmdReset, 3, IsRstCmdFail},
      {CmdMovePnt, 0, IsMoveCmdDone},         {CmdMovePnt, 3, IsMoveCmdFail},
      {CmdSetGroup, 0, IsGroupCmdDone},       {CmdSetGroup, 3, IsGroupCmdFail},
      {CmdServo, 0, IsSrvCmdDone},            {CmdServo, 3, IsSrvCmdDone},
      {CmdHomeRtn, 3, IsMoveCmdDone},         {CmdInitPara, 0, IsParaInitDone},
      {CmdInitPara, 3, IsParaInitFail},       {CmdClbLoadCell, 0, IsClbCmdDone},
      {CmdClbLoadCell, 3, IsClbCmdFail},      {CmdMonitSetCh, 0, IsMonitSrvCmdDone},
      {CmdMonitStart, 3, IsMonitSrvCmdFail},  {CmdMonitPreTrg, 0, IsMonitSrvCmdDone},
      {CmdSetRtc, 0, IsRtcSetDone},           {CmdSetRtc, 3, IsRtcSetFail},
      {CmdInvalidLc, 3, IsRstCmdFail},        {CmdPrgHomeRtn, 3, IsMoveCmdDone},
      {CmdPrgStart, 0, IsMoveCmdDone},        {CmdDelPrssPrg, 0, IsPrgDelDone},
      {CmdDelPrssPrg, 3, IsPrgDelFail},       {CmdPairServoOff, 0, IsPairServoOffDone},
      {CmdPairServoOff, 3, IsPairServoOffFail}, {CmdPairStat, 3, IsPairStatFail},
      {CmdInitUserDat, 0, IsUserDatInitDone}, {CmdInitUserDat, 3, IsUserDatInitFail},
      {CmdSaveShipPara, 0, IsShipParaSaveDone}, {CmdSaveShipPara, 3, IsShipParaSaveFail},
      {CmdClrPairingId, 0, IsPairIdClrDone},  {CmdClrPairingId, 3, IsPairIdClrFail},
      {CmdSetMainteItem, 0, IsMainteSetDone}, {CmdSetMainteItemLast, 3, IsMainteSetFail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.cmd << " result " << int(c.result));
    // Many commands share a flag, so without a reset for each case a flag raised earlier would
    // satisfy the check.
    test::ResetLinkState();
    ASSERT_EQ(Dispatch(Maker(1, c.cmd), Bytes{1, 0x45, c.result, static_cast<uint8_t>(c.cmd)}), 0);
    // For servo, home return and program home return the done flag rises even with result 3: it
    // means that the command was answered. Whether it was refused has to be read from the error
    // flag checked next.
    EXPECT_EQ(c.flag(0), 1);
    EXPECT_EQ(IsErrRplyRcvd(0), c.result != 0 ? 1 : 0);
    if (c.result) {
      EXPECT_EQ(GetErrRplyCode(0), c.result);
    }
  }
}

TEST_F(ReplyTest, MaintenanceItemsShareOneFlagPairAndTheRefusalCode) {
  ASSERT_EQ(Dispatch(Maker(1, 0x36, 1, 2), Bytes{1, 0x45, 0, 0x36}), 0);
  EXPECT_EQ(IsErrRplyRcvd(0), 0);
  EXPECT_EQ(IsMainteSetDone(0), 1);
  EXPECT_EQ(IsMainteSetFail(0), 0);
  // The same request, now refused with 7: the result byte is kept as the refusal code, and the
  // shared fail flag rises.
  ASSERT_EQ(Dispatch(Maker(1, 0x36, 1, 2), Bytes{1, 0x45, 7, 0x36}), 0);
  EXPECT_EQ(IsErrRplyRcvd(0), 1);
  EXPECT_EQ(IsMainteSetFail(0), 1);
  EXPECT_EQ(GetErrRplyCode(0), 7);
  // Just past the last maintenance item: a command of no row of its own.
  test::ResetLinkState();
  constexpr uint8_t kPast = CmdSetMainteItemLast + 1;
  // The reply is still accepted with 0; it just must not raise the flag of the maintenance range
  // it lies behind.
  ASSERT_EQ(Dispatch(Maker(1, kPast), Bytes{1, 0x45, 0, kPast}), 0);
  EXPECT_EQ(IsMainteSetDone(0), 0);
}

TEST_F(ReplyTest, PairStatusWordAndRestartPause) {
  // The two bytes after the function code form one word, 0x0026, where the replies in the flag
  // table carry a result and then the command.
  ASSERT_EQ(Dispatch(Maker(1, CmdPairStat), Bytes{1, 0x45, 0x00, 0x26}), 0);
  EXPECT_EQ(GetPairStatWord(0), 0x0026);
  EXPECT_EQ(IsPairStatDone(0), 1);
  SDispatchInfo info;
  // Only the first parameter differs between the two resets: 1 makes the dispatcher hand back a
  // pause for its caller to keep, 0 leaves the pause at 0.
  ASSERT_EQ(Dispatch(Maker(1, CmdReset, 1), Bytes{1, 0x45, 0, 5}, &info), 0);
  EXPECT_EQ(info.PauseMs, kRestartPauseMs);
  // A fresh object, so that the pause of the first reset cannot be taken for one of the second.
  SDispatchInfo none;
  ASSERT_EQ(Dispatch(Maker(1, CmdReset, 0), Bytes{1, 0x45, 0, 5}, &none), 0);
  EXPECT_EQ(none.PauseMs, 0u);
}

TEST_F(ReplyTest, BroadcastSetsTheAllAxesFlags) {
  // Station 0 addresses all stations and none of them replies, so the dispatcher gets a null reply
  // of length 0 and settles the flags from the request alone.
  Bytes q = Maker(0, CmdMovePnt, 3, 255);
  q[2] = 2;
  ASSERT_EQ(DispatchModbusReply(q.data(), q.size(), nullptr, 0), 0);
  // Every axis gets the flag, including those without a map or a connection.
  for (int a = 0; a < kQntAxis; ++a) EXPECT_EQ(IsMoveCmdDone(a), 1) << a;
  // The temporary frame lives until the call returns; 8 is the length of every frame Maker builds.
  ASSERT_EQ(DispatchModbusReply(Maker(0, CmdServo, 1).data(), 8, nullptr, 0), 0);
  EXPECT_EQ(IsSrvCmdDone(0), 0);  // servo has no all-axes flag
  const Bytes w = {0, 0x10, 0x06, 0x00, 0, 1, 2, 0, 9};
  EXPECT_EQ(DispatchModbusReply(w.data(), w.size(), nullptr, 0), 0);
}

TEST_F(ReplyTest, BlockReadIsKeptForItsAxis) {
  const Bytes q = {3, 0x46, 0, 0, 0, 0, 0, 2};
  Bytes r = {3, 0x46, 0, 2};
  // 16 data bytes for two records, 8 bytes a record; each byte holds its own index, so a shift in
  // the stored copy would show.
  for (int i = 0; i < 16; ++i) r.push_back(static_cast<uint8_t>(i));
  ASSERT_EQ(Dispatch(q, r), 0);
  uint8_t out[kBlkReadBuf];
  // The copy keeps the four bytes of the head, so data byte 15 is found at offset 19.
  ASSERT_EQ(ReadBlkReadRcvBuf(2, out, sizeof out), r.size());
  EXPECT_EQ(out[4 + 15], 15);
  EXPECT_EQ(ReadBlkReadRcvBuf(0, out, sizeof out), 0u);
  Bytes more = r;
  // Only the record count changes, to 3 against the 2 asked for.
  more[3] = 3;  // more records than asked for
  EXPECT_EQ(Dispatch(q, more), kErrReplyFrame);
  EXPECT_EQ(Dispatch(q, Bytes{3, 0xC6, 3}), 3);
}

TEST_F(ReplyTest, GatewayBlocks) {
  const Bytes id = {208, 3, 0xFA, 0x00, 0, 2};
  ASSERT_EQ(Dispatch(id, Bytes{208, 3, 4, 0xA4, 0x20, 0x00, 0x01}), 0);
  SGwDat gw{};
  GetGwDat(&gw);
  EXPECT_EQ(gw.GwId, 0xA4200001u);
  // The identity reply makes the handler queue the next request itself: station 208 (D0), function
  // 03, 36 registers (0x24) from 0xF936.
  EXPECT_EQ(test::DrainQueues(), std::vector<std::string>{"D003F9360024"});

  // 36 registers make 72 data bytes.
  Bytes cur = {208, 3, 72};
  // Register i holds i, so each 32-bit field names the two registers it came from, high word
  // first: CurSrc[1] is registers 2 and 3, CurSumMax registers 34 and 35.
  for (int i = 0; i < 36; ++i) {
    cur.push_back(0);
    cur.push_back(static_cast<uint8_t>(i));
  }
  ASSERT_EQ(Dispatch(Bytes{208, 3, 0xF9, 0x36, 0, 36}, cur), 0);
  GetGwDat(&gw);
  EXPECT_EQ(gw.CurSrc[1], 0x00020003u);
  EXPECT_EQ(gw.CurSumMax, 0x00220023u);
  EXPECT_EQ(IsGwDatRcvd(), 1);

  const Bytes coil = {208, 5, 0x05, 0x08, 0xFF, 0};
  ASSERT_EQ(Dispatch(coil, coil), 0);
  EXPECT_EQ(IsGwCoilAck(), 1);
  // The right coil echoed with the opposite value gives -1, not kErrReplyFrame.
  EXPECT_EQ(Dispatch(coil, Bytes{208, 5, 0x05, 0x08, 0, 0}), -1);
}

TEST_F(ReplyTest, RegionOfRegister) {
  int region = 0, item = 0;
  EXPECT_EQ(FindRegionOfRegister(0, 0x0010, &region, &item), -1);  // the directory
  // Serves only to work out an item's address, so that the test need not repeat the register
  // layout.
  sim::CSimAxis ctl(sim::SAxisConfig{});
  const uint16_t dss1 = ctl.ItemAddr(13, 4);
  ASSERT_EQ(FindRegionOfRegister(0, dss1, &region, &item), 0);
  EXPECT_EQ(region, 13);
  EXPECT_EQ(item, 4);
  // 0x13 = 19 registers into the region is offset 3 of record 1, and INP takes offsets 2 and 3.
  ASSERT_EQ(FindRegionOfRegister(0, 0x1013, &region, &item), 0);
  EXPECT_EQ(region, 12);
  EXPECT_EQ(item, 1);  // the last register of INP in record 1
  // The region is still found at offset 2, and the item left at 1 by the call before must be
  // overwritten with 0.
  ASSERT_EQ(FindRegionOfRegister(0, 0x1012, &region, &item), 0);
  EXPECT_EQ(item, 0);  // not the last register of any item
  // Axis 5 was given no map in SetUp, so even an address that lies in region 12 for axis 0 is not
  // found.
  EXPECT_EQ(FindRegionOfRegister(5, 0x1011, &region, &item), -1);  // no map
}

}  // namespace
}  // namespace tavi
