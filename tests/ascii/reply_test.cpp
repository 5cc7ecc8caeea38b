// ASCII replies: the dispatcher's checks and every handler.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/AsciiReply.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

using Frame = std::vector<uint8_t>;

// EXPECT_EQ is used because ASSERT_EQ cannot appear in a function that returns a value. A refused
// build is therefore reported with its command name, but the test still runs on with whatever the
// buffer holds. Only the first kAsciiFrameLen bytes are returned.
Frame Req(int axis, const char* cmd, int32_t a1 = 0, int32_t a2 = 0, const char* d = nullptr) {
  char f[kAsciiFrameBuf];
  EXPECT_EQ(AsciiBuildFrame(f, axis, cmd, a1, a2, 0, d), 0) << cmd;
  return Frame(f, f + kAsciiFrameLen);
}

// A reply of axis digit `digit` with reply code `code` and data bytes 4-12.
Frame Rep(char digit, char code, const std::string& data) {
  // Filling with the character '0' lets callers pass short data: "8104" goes out as "810400000".
  Frame f(kAsciiFrameLen, '0');
  f[0] = 0x02;
  f[1] = 'U';
  f[2] = static_cast<uint8_t>(digit);
  f[3] = static_cast<uint8_t>(code);
  // At most nine bytes are copied, so long data cannot run into the check digits at byte 13.
  std::memcpy(f.data() + 4, data.data(), std::min<size_t>(9, data.size()));
  // The sum covers bytes 1 to 12, from 'U' to the last data byte. The start byte 0x02 is left out.
  // It must be taken after all these bytes are in place, and its high digit is sent first.
  const uint8_t sum = AsciiCheckSum(f.data() + 1, 12);
  f[13] = static_cast<uint8_t>(AsciiHexDigit(sum >> 4));
  f[14] = static_cast<uint8_t>(AsciiHexDigit(sum & 0xF));
  f[15] = 0x03;
  return f;
}

int Dispatch(const Frame& req, const Frame& rep) {
  return DispatchAsciiReply(req.data(), req.size(), rep.data(), rep.size());
}

// "0" then eight hexadecimal digits: a memory reply.
std::string Mem(uint32_t v) {
  // Ten bytes hold the result exactly: the leading '0', eight digits and the terminator. Mem(5)
  // gives "000000005". The leading '0' is what separates a good memory reply from an error, which
  // the tests below mark with '8' or 'F'.
  char b[10];
  std::snprintf(b, sizeof b, "0%08X", v);
  return b;
}

// The handlers under test store their results in per-axis state that outlives a test, so each test
// starts from a link reset. Tests mostly work on axis 3 and read the results back through the
// getters.
class AsciiReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetLinkState();
    SetDispPntCur(0);
    // Model 3 is the base for the tests below: they rely on its 48 raw parameters and on its lead
    // code mask. Tests that need another model set it themselves.
    for (int a = 0; a < kQntAxis; ++a) SetAxisModel(a, 3);
  }
  // R4 of address addr on axis 3 answered with value v.
  int Read(uint32_t addr, uint32_t v, int axis = 3) {
    // The same axis goes into the request and into the reply digit, so these reads pass the
    // dispatcher's axis check and reach the handler.
    return Dispatch(Req(axis, "R4", static_cast<int32_t>(addr)), Rep(static_cast<char>(AsciiHexDigit(axis)), 'R', Mem(v)));
  }
};

TEST_F(AsciiReplyTest, StatusReplyStoresLampsAlarmAndPio) {
  // The nine data bytes split as 0B status, 00 alarm, 12 inputs, 34 outputs and 5 as the single
  // extension digit.
  ASSERT_EQ(Dispatch(Req(3, "n"), Rep('3', 'n', "0B0012345")), 0);
  uint8_t stat = 0;
  GetRplyStat(3, &stat);
  EXPECT_EQ(stat, 0x0B);
  EXPECT_EQ(GetAlmCode(3), 0);
  EXPECT_EQ(GetPioInptBits(3), 0x12);
  EXPECT_EQ(GetPioOutBits(3), 0x34);
  EXPECT_EQ(GetPioExtBits(3), 5);
  EXPECT_EQ(IsStatInqRcvd(3), 1);
}

TEST_F(AsciiReplyTest, NoAlarmCodesAreStoredAsZero) {
  // The codes just outside the listed ones, such as 5C and 68, are kept as they are, so the filter
  // is a list of single codes and not a range.
  const struct {
    const char* a;
    int32_t stored;
  } cases[] = {{"5A", 0}, {"5B", 0}, {"5D", 0}, {"5E", 0}, {"67", 0}, {"7F", 0},
               {"5C", 0x5C}, {"68", 0x68}, {"80", 0x80}, {"00", 0}};
  for (const auto& c : cases) {
    // Starting from -1 shows that a stored 0 was really written by the reply and is not left over
    // from the reset.
    SetAlmCode(3, -1);
    ASSERT_EQ(Dispatch(Req(3, "n"), Rep('3', 'n', std::string("01") + c.a + "00000")), 0);
    EXPECT_EQ(GetAlmCode(3), c.stored) << c.a;
  }
}

TEST_F(AsciiReplyTest, ErrorStatusStoresOnlyTheErrorCode) {
  ASSERT_EQ(Dispatch(Req(3, "n"), Rep('3', 'n', "0B0012345")), 0);
  // The good reply above raised this flag. It is lowered here so that the last check can show that
  // the error reply does not raise it.
  SetStatInqRcvd(3, 0);
  // Status 81 has its top bit set, which 0B does not. The next two digits, 4C, then go to the
  // error code instead of the alarm. The 99999 that follows must be dropped, so the inputs still
  // read 0x12 from the first reply.
  ASSERT_EQ(Dispatch(Req(3, "n"), Rep('3', 'n', "814C99999")), 0);
  EXPECT_EQ(IsErrRplyRcvd(3), 1);
  EXPECT_EQ(GetErrRplyCode(3), 0x4C);
  EXPECT_EQ(GetErrRplyCmd(3), 'n');
  uint8_t stat = 0;
  GetRplyStat(3, &stat);
  EXPECT_EQ(stat, 0x0B);
  EXPECT_EQ(GetPioInptBits(3), 0x12);
  EXPECT_EQ(IsStatInqRcvd(3), 0);
}

TEST_F(AsciiReplyTest, AcceptedMoveTurnsIntoMoveEndStatus) {
  // The flag stands for a move already accepted. The next "n" status uses it up and raises the
  // move end flag in its place.
  SetMoveCmdDone(3, 1);
  ASSERT_EQ(Dispatch(Req(3, "n"), Rep('3', 'n', "0B0000100")), 0);
  EXPECT_EQ(IsMoveCmdDone(3), 0);
  EXPECT_EQ(IsMoveEndStatRcvd(3), 1);
}

TEST_F(AsciiReplyTest, EachStatusCodeSetsItsFlag) {
  using Get = int (*)(int);
  // The name in each pair does two jobs: it is matched against the expected flag of a case and it
  // labels a failure.
  const std::vector<std::pair<const char*, Get>> flags = {
      {"StopCmdRcvd", IsStopCmdRcvd},     {"SyncQueueRcvd", IsSyncQueueRcvd}, {"IncMoveRcvd", IsIncMoveRcvd},
      {"StatInqRcvd", IsStatInqRcvd},     {"SrvSwRcvd", IsSrvSwRcvd},         {"SyncStartRcvd", IsSyncStartRcvd},
      {"AxisNoSetRcvd", IsAxisNoSetRcvd},
  };
  const struct {
    const char* cmd;
    int32_t a1, a2;
    const char* flag;  // null: the status alone
  } cases[] = {
      {"a", 5, 0, nullptr}, {"b", 5, 0, nullptr}, {"d", 0, 0, "StopCmdRcvd"}, {"g", 1, 2, nullptr},
      {"i", 5, 0, nullptr}, {"j", 5, 0, nullptr}, {"l", 1, 2, nullptr},       {"m", 5, 0, "IncMoveRcvd"},
      {"n", 0, 0, "StatInqRcvd"}, {"p", 0, 5, nullptr}, {"q", 1, 0, "SrvSwRcvd"}, {"r", 2, 0, nullptr},
      {"s", 5, 0, nullptr}, {"t", 0, 0, "SyncStartRcvd"}, {"v", 2, 1, nullptr},  {"z", 5, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    // Flags stay up once set, so without a reset in each round a flag from an earlier command
    // would fail the later rows.
    test::ResetLinkState();
    ASSERT_EQ(Dispatch(Req(3, c.cmd, c.a1, c.a2), Rep('3', c.cmd[0], "0B0000100")), 0);
    uint8_t stat = 0;
    GetRplyStat(3, &stat);
    EXPECT_EQ(stat, 0x0B);
    // Every getter in the list is asked for every command, so a handler that raises a second flag
    // fails as well. The test of c.flag comes first because a std::string must not be built from a
    // null pointer.
    for (const auto& [name, get] : flags) EXPECT_EQ(get(3), c.flag && std::string(c.flag) == name ? 1 : 0) << name;
  }
  // "h" holds a frame; "x" answers the axis-number frame with the new number.
  test::ResetLinkState();
  ASSERT_EQ(Dispatch(Req(3, "h", 0, 0, "n000000000"), Rep('3', 'h', "0B0000100")), 0);
  EXPECT_EQ(IsSyncQueueRcvd(3), 1);
  // The request is built for axis 0, yet the reply carries digit 5, the number being assigned, and
  // the flag is kept under axis 5.
  ASSERT_EQ(Dispatch(Req(0, "xxs", 5), Rep('5', 'x', "0B0000100")), 0);
  EXPECT_EQ(IsAxisNoSetRcvd(5), 1);
}

TEST_F(AsciiReplyTest, HomeReturnTakesTheAlarmCodeAsItComes) {
  // The reply below carries 34 in the output digits, so 0x55 surviving shows that they were not
  // stored.
  SetPioOutBits(3, 0x55);
  ASSERT_EQ(Dispatch(Req(3, "o", 0), Rep('3', 'o', "0B6712345")), 0);
  EXPECT_EQ(GetAlmCode(3), 0x67);  // no no-alarm list here
  EXPECT_EQ(IsMoveCmdDone(3), 1);
  EXPECT_EQ(GetPioOutBits(3), 0x55);  // nothing else of the status
  SetMoveCmdDone(3, 0);
  // The padded data is "810400000": error status 81 and error code 04. A refused home return must
  // not count as an accepted move.
  ASSERT_EQ(Dispatch(Req(3, "o", 0), Rep('3', 'o', "8104")), 0);
  EXPECT_EQ(IsErrRplyRcvd(3), 1);
  EXPECT_EQ(GetErrRplyCode(3), 4);
  EXPECT_EQ(IsMoveCmdDone(3), 0);
}

TEST_F(AsciiReplyTest, AlarmResetClearsBothCodes) {
  SetAlmCode(3, 0x4C);
  SetLastAlmCode(3, 0x4C);
  // The reply still reports 4C. Only argument 3, sent next, clears the last alarm code; argument 2
  // leaves it.
  ASSERT_EQ(Dispatch(Req(3, "r", 2), Rep('3', 'r', "0B4C00100")), 0);
  EXPECT_EQ(GetLastAlmCode(3), 0x4C);  // an initialising reset leaves it
  ASSERT_EQ(Dispatch(Req(3, "r", 3), Rep('3', 'r', "0B0000100")), 0);
  EXPECT_EQ(GetAlmCode(3), 0);
  EXPECT_EQ(GetLastAlmCode(3), 0);
}

TEST_F(AsciiReplyTest, PositionSelectMoveAndStore) {
  SetSlctPntNo(3, -1);
  // The first argument of "Q1" is the area, the second the position number. Only area 1 changes
  // the selected position.
  ASSERT_EQ(Dispatch(Req(3, "Q1", 1, 5), Rep('3', 'Q', Mem(5))), 0);
  EXPECT_EQ(GetSlctPntNo(3), 5);
  ASSERT_EQ(Dispatch(Req(3, "Q1", 0, 0), Rep('3', 'Q', Mem(0))), 0);
  EXPECT_EQ(GetSlctPntNo(3), 5);  // the parameter area names no position

  // The one reply to "Q2" both accepts the move and serves as its status, so the done flag ends at
  // 0 with the move end flag at 1. "Q3" below differs: its own status does not use up the done
  // flag.
  ASSERT_EQ(Dispatch(Req(3, "Q2", 1), Rep('3', 'Q', "0B0000100")), 0);
  EXPECT_EQ(IsMoveCmdDone(3), 0);  // done, and its own status already came
  EXPECT_EQ(IsMoveEndStatRcvd(3), 1);

  // "Q2" left this flag at 1; it must be down for the check that "Q3" does not raise it.
  SetMoveEndStatRcvd(3, 0);
  ASSERT_EQ(Dispatch(Req(3, "Q3", 1, 7), Rep('3', 'Q', "0B0000100")), 0);
  EXPECT_EQ(GetSlctPntNo(3), 7);
  EXPECT_EQ(IsMoveCmdDone(3), 1);
  EXPECT_EQ(IsMoveEndStatRcvd(3), 0);  // the next status tells the end

  // Both marks of the accepted move are checked against the refusal: the selection must stay at 7,
  // not become 9, and the done flag must stay down.
  SetMoveCmdDone(3, 0);
  ASSERT_EQ(Dispatch(Req(3, "Q3", 1, 9), Rep('3', 'Q', "8105")), 0);  // refused
  EXPECT_EQ(GetSlctPntNo(3), 7);
  EXPECT_EQ(IsMoveCmdDone(3), 0);

  // "Q4" drops the selection, and -1 is the value for no position selected.
  ASSERT_EQ(Dispatch(Req(3, "Q4", 1), Rep('3', 'Q', "0B0000100")), 0);
  EXPECT_EQ(GetSlctPntNo(3), -1);

  ASSERT_EQ(Dispatch(Req(3, "V5", 1, 9), Rep('3', 'V', Mem(9))), 0);
  EXPECT_EQ(GetPntXferNo(3), 9);
  EXPECT_EQ(IsAxisNoSavedRcvd(3), 0);
  // With the axis number set flag up, "V5" on area 0 raises the saved flag. It does not touch the
  // position transfer number, which keeps the 9 from area 1.
  SetAxisNoSetRcvd(3, 1);
  ASSERT_EQ(Dispatch(Req(3, "V5", 0, 0), Rep('3', 'V', Mem(0))), 0);
  EXPECT_EQ(GetPntXferNo(3), 9);
  EXPECT_EQ(IsAxisNoSavedRcvd(3), 1);

  // The position named by "V6" is the selected one, and the selection is gone afterwards.
  SetSlctPntNo(3, 4);
  ASSERT_EQ(Dispatch(Req(3, "V6", 1, 4), Rep('3', 'V', Mem(0))), 0);
  EXPECT_EQ(GetSlctPntNo(3), -1);
}

TEST_F(AsciiReplyTest, MemoryErrorReply) {
  // 77 stands for an earlier read. An error reply must leave it alone, or a caller would take the
  // error digits for a value.
  SetMemReadVal(3, 77);
  ASSERT_EQ(Dispatch(Req(3, "R4", 0x9999), Rep('3', 'R', "802100000")), 0);
  EXPECT_EQ(IsMemErrRplyRcvd(3), 1);
  EXPECT_EQ(GetErrRplyCode(3), 0x21);
  EXPECT_EQ(GetErrRplyCmd(3), 'R');
  // The reply repeats only the letter 'R', so the command number '4' has to come from the request.
  EXPECT_EQ(GetErrRplyCmdNo(3), '4');
  EXPECT_EQ(GetMemReadVal(3), 77);
  EXPECT_EQ(IsRegReadRcvd(3), 0);
  // Each memory command checks the mark; "F" is an error too.
  SetMemSlctAddr(3, 5);
  // The refused select asked for address 9. The tracked address must remain 5, because later
  // writes are filed by it.
  ASSERT_EQ(Dispatch(Req(3, "T4", 9), Rep('3', 'T', "F00300000")), 0);
  EXPECT_EQ(GetMemSlctAddr(3), 5);
  EXPECT_EQ(GetErrRplyCmd(3), 'T');
}

TEST_F(AsciiReplyTest, SelectAndWriteTrackTheAddress) {
  ASSERT_EQ(Dispatch(Req(3, "T4", 17), Rep('3', 'T', Mem(17))), 0);
  EXPECT_EQ(GetMemSlctAddr(3), 17);
  SetParaXferNo(3, 99);
  // The 123 is the value written, not an address. Both the reply and the select before it name 17,
  // and that is what becomes the transferred parameter number.
  ASSERT_EQ(Dispatch(Req(3, "W4", 123), Rep('3', 'W', Mem(17))), 0);
  EXPECT_EQ(GetParaXferNo(3), 17);  // parameter 17 transferred
  // 1025 lies in the position words, which start at 1024, so the write must not report a parameter
  // transfer. The preset 99 would show it.
  SetMemSlctAddr(3, 1025);
  SetParaXferNo(3, 99);
  ASSERT_EQ(Dispatch(Req(3, "W4", 64), Rep('3', 'W', Mem(1025))), 0);
  EXPECT_EQ(GetParaXferNo(3), 99);  // a position word is no parameter
  EXPECT_EQ(GetMemSlctAddr(3), 1025);
}

TEST_F(AsciiReplyTest, ReadWordsAreFiledByAddress) {
  // Each row names an address, the word read from it and a check of where that word was filed.
  // Where a value spans several addresses, two rows show that only the last word raises the
  // received flag: 0x7000 against 0x7009, and 0x7412 against 0x7413.
  const struct {
    uint32_t addr, value;
    std::function<bool()> check;
  } cases[] = {
      {0x6800, 0xAD000009, [] { return GetCntlrId(3) == 0xAD000009 && GetAxisModel(3) == 3 && IsCntlrIdRcvd(3); }},
      {0x6800, 0x70000005, [] { return GetAxisModel(3) == 0; }},
      {0x6800, 0x12340001, [] { return GetAxisModel(3) == -1 && IsCntlrIdRcvd(3); }},
      {0x6801, 3, [] { return GetPcbType(3) == 3; }},
      {0x6802, 0x400, [] { return GetCurFullScale(3) == 0x400; }},
      {0x6803, 0x102, [] { return GetFpgaVer(3) == 0x102; }},
      {0x6808, 11, [] { return GetMfgInfoWord(3, 0) == 11; }},
      {0x680F, 18, [] { return GetMfgInfoWord(3, 7) == 18; }},
      {0x7000, 0xFFF, [] {
         int32_t h[kQntAlmHist];
         GetAlmHistWords(3, h);
         return h[0] == 0xFFF && !IsAlmHistRcvd(3);
       }},
      {0x7009, 0x4C, [] {
         int32_t h[kQntAlmHist];
         GetAlmHistWords(3, h);
         return h[9] == 0x4C && IsAlmHistRcvd(3);
       }},
      {0x7400, 0xFFFFFF38, [] { return GetRawPos(3) == -200; }},
      {0x7401, 750, [] { return GetRawSpd(3) == 750 && IsPollStatRcvd(3) && IsRawSpdRcvd(3); }},
      {0x7408, 0x0F, [] {
         int32_t v = 0;
         GetSensInpt(3, &v);
         return v == 0x0F;
       }},
      {0x740C, 0x1234, [] { return GetAdMonitWord(3) == 0x1234 && IsAdMonitRcvd(3); }},
      {0x7410, 0x55, [] { return GetVelCurWord(3) == 0x55; }},
      {0x7412, 0xFF, [] { return GetPntUsedMap(3, 0) == 0xFF && !IsPntUsedMapRcvd(3); }},
      {0x7413, 0x01, [] { return GetPntUsedMap(3, 1) == 1 && IsPntUsedMapRcvd(3); }},
      {0x7416, 64, [] { return GetCntlrPntCount(3) == 64; }},
      {0x741A, 0xFFFFFFFF, [] { return GetPosDev(3) == -1; }},
      {0x7777, 5, [] { return GetMemReadVal(3) == 5; }},  // nothing more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.addr);
    // Several rows test received flags and two rows change the axis model, so both are put back
    // before each read.
    test::ResetLinkState();
    SetAxisModel(3, 3);
    ASSERT_EQ(Read(c.addr, c.value), 0);
    // Words above 0x7FFFFFFF come back as negative numbers: 0xFFFFFF38 is read as -200.
    EXPECT_EQ(GetMemReadVal(3), static_cast<int32_t>(c.value));
    EXPECT_EQ(IsRegReadRcvd(3), 1);
    EXPECT_TRUE(c.check());
  }
}

TEST_F(AsciiReplyTest, RawParametersAndWhatTheyDerive) {
  ASSERT_EQ(Read(5, 1234), 0);
  EXPECT_EQ(GetRawPara(3, 5), 1234);
  EXPECT_EQ(GetParaXferNo(3), 5);

  // Index 6: the direction sign, by the in-force display-sign setting.
  const struct {
    uint8_t disp;
    uint32_t value;
    int32_t sign;
  } signs[] = {{0, 1, -1}, {0, 0, 1}, {0, 0x11, -1}, {1, 1, 1}};
  for (const auto& s : signs) {
    SetDispPntCur(s.disp);
    ASSERT_EQ(Read(6, s.value), 0);
    EXPECT_EQ(GetDirSign(3), s.sign);
  }
  SetDispPntCur(0);

  ASSERT_EQ(Read(23, 6), 0);  // lead code 6: 10 mm
  EXPECT_EQ(GetAxisLead(3), 10.0);
  EXPECT_EQ(GetAxisDatFlg(3, kDatFlgLeadKnown), 1);
  // 41 | 0x40 is 0x69. The mask 0x3F brings it back to 41, so the extra bit does not change the
  // lead.
  ASSERT_EQ(Read(23, 41 | 0x40), 0);  // model row 3 takes the low 6 bits: code 41, 3.6 mm
  EXPECT_DOUBLE_EQ(GetAxisLead(3), 3.6);

  // 0x10320 cut to 16 bits is 0x320, which is 800.
  ASSERT_EQ(Read(42, 0x10320), 0);  // taken as unsigned 16-bit
  EXPECT_EQ(GetEncPls(3), 800);
  // The stored rpm is one fifth of the parameter: 15000 / 5 = 3000.
  ASSERT_EQ(Read(43, 15000), 0);
  EXPECT_EQ(GetMaxRpm(3), 3000);

  EXPECT_EQ(GetAxisDatFlg(3, kDatFlgRawParaAll), 0);
  // Most indices were never read here, yet the flag rises. It depends on the last index arriving
  // and not on a count, so parameters have to be read in ascending order.
  ASSERT_EQ(Read(47, 0), 0);  // the last of the model's 48
  EXPECT_EQ(GetAxisDatFlg(3, kDatFlgRawParaAll), 1);

  // Model row 0: 32 parameters, 800 pulses whatever parameter 42 says.
  SetAxisModel(3, 0);
  // The flag is still up from index 47 and has to be lowered, or the check after index 31 would
  // prove nothing.
  SetAxisDatFlg(3, kDatFlgRawParaAll, 0);
  ASSERT_EQ(Read(42, 1234), 0);
  EXPECT_EQ(GetEncPls(3), 800);
  ASSERT_EQ(Read(23, 0x30), 0);  // bits 4-6: speed code 3
  // Model row 0 takes its maximum from the speed code in parameter 23, so the 15000 here does not
  // lead to 3000 as it did for model 3.
  ASSERT_EQ(Read(43, 15000), 0);
  EXPECT_EQ(GetMaxRpm(3), GetMaxRpmByCode(3));
  ASSERT_EQ(Read(31, 0), 0);
  EXPECT_EQ(GetAxisDatFlg(3, kDatFlgRawParaAll), 1);
}

TEST_F(AsciiReplyTest, PositionWordsCompleteARecordAtTheLastWord) {
  SetAxisLead(3, 100);
  SetEncPls(3, 800);
  SetDirSign(3, 1);
  // Position words carry no position number of their own. They are filed under the selected one,
  // so a selection must come first.
  SetSlctPntNo(3, 2);
  ASSERT_EQ(Read(1024, 800), 0);
  ASSERT_EQ(Read(1025, 0xC0), 0);
  ASSERT_EQ(Read(1028, 3000), 0);
  EXPECT_EQ(GetPntRawWord(3, 2, 0), 800);
  EXPECT_EQ(GetPntRawWord(3, 2, 4), 3000);
  SPntDat p;
  GetPntDat(3, 2, &p);
  EXPECT_EQ(p.Vel, 0);  // not yet converted
  SetPntXferNo(3, -1);
  // 1055 is word 31, the last of the 32, and its arrival converts the record. 800 pulses at 800
  // per turn and 10 mm lead are 10.00 mm, stored as 1000. Speed word 3000 is 600 rpm, or 100.00
  // mm/s, stored as 10000.
  ASSERT_EQ(Read(1055, 2), 0);
  GetPntDat(3, 2, &p);
  EXPECT_EQ(p.Pos, 1000);
  EXPECT_EQ(p.Vel, 10000);
  EXPECT_EQ(GetPntXferNo(3), 2);
}

TEST_F(AsciiReplyTest, IndexedStoresStayInsideTheirTables) {
  // 7 is a mark: a read filed past the raw parameters would replace it with its own index.
  SetParaXferNo(3, 7);
  ASSERT_EQ(Read(100, 5), 0);  // area 0, beyond the 48 raw parameters
  EXPECT_EQ(GetParaXferNo(3), 7);
  ASSERT_EQ(Read(1023, 5), 0);
  EXPECT_EQ(GetParaXferNo(3), 7);

  SetSlctPntNo(3, 1);
  ASSERT_EQ(Read(1024 + 32, 5), 0);  // area 1, beyond the 32 words
  // 1056 and 2047 are the first and last addresses behind the 32 words, so both edges of the gap
  // are tried.
  ASSERT_EQ(Read(2047, 5), 0);
  for (int j = 0; j < kQntPntRawWord; ++j) EXPECT_EQ(GetPntRawWord(3, 1, j), 0);
  SetSlctPntNo(3, -1);  // nothing selected: nowhere to file
  ASSERT_EQ(Read(1055, 5), 0);
  EXPECT_EQ(GetPntXferNo(3), 0);

  ASSERT_EQ(Read(0x700A, 5), 0);  // alarm history has ten words
  // The same two edges for the alarm history: 0x700A follows its last word and 0x73FF is the last
  // address before the position read at 0x7400.
  ASSERT_EQ(Read(0x73FF, 5), 0);
  int32_t h[kQntAlmHist];
  GetAlmHistWords(3, h);
  for (int32_t w : h) EXPECT_EQ(w, 0);
  EXPECT_EQ(IsAlmHistRcvd(3), 0);
  // The neighbouring record is untouched throughout.
  EXPECT_EQ(GetMemReadVal(4), 0);
  EXPECT_EQ(GetPntRawWord(4, 1, 0), 0);
}

TEST_F(AsciiReplyTest, OnlyTheAskedAxisMayAnswer) {
  const Frame req = Req(3, "n");
  // Axis 4 has a record of its own, so only the comparison with the request can refuse this reply.
  EXPECT_EQ(Dispatch(req, Rep('4', 'n', "0B0000100")), kErrReplyFrame);
  EXPECT_EQ(Dispatch(req, Rep('G', 'n', "0B0000100")), kErrReplyFrame);  // digit 16: no axis record
  EXPECT_EQ(Dispatch(req, Rep('V', 'n', "0B0000100")), kErrReplyFrame);
  EXPECT_EQ(Dispatch(req, Rep('x', 'n', "0B0000100")), kErrReplyFrame);
  // Both the axis asked and the axis that answered are checked, as the status could be misfiled
  // under either.
  for (int a : {3, 4}) {
    uint8_t stat = 0;
    GetRplyStat(a, &stat);
    EXPECT_EQ(stat, 0) << a;
    EXPECT_EQ(IsStatInqRcvd(a), 0) << a;
  }
  // R4 of axis 3 answered as axis 4: the value is filed nowhere.
  EXPECT_EQ(Dispatch(Req(3, "R4", 5), Rep('4', 'R', Mem(9))), kErrReplyFrame);
  EXPECT_EQ(GetRawPara(3, 5), 0);
  EXPECT_EQ(GetRawPara(4, 5), 0);
  // The axis-number frame is answered by the new number.
  EXPECT_EQ(Dispatch(Req(0, "xxs", 5), Rep('0', 'x', "0B0000100")), kErrReplyFrame);
  EXPECT_EQ(IsAxisNoSetRcvd(0), 0);
}

TEST_F(AsciiReplyTest, MalformedRepliesAreRefused) {
  const Frame req = Req(3, "n");
  Frame rep = Rep('3', 'n', "0B0000100");
  EXPECT_EQ(DispatchAsciiReply(req.data(), req.size(), rep.data(), 15), kErrReplyFrame);
  // The extra byte makes the buffer really 17 long, so the length passed next stays within it.
  // Lengths 15 and 17 show that only the exact frame length is accepted.
  rep.push_back(0x03);
  EXPECT_EQ(DispatchAsciiReply(req.data(), req.size(), rep.data(), 17), kErrReplyFrame);
  EXPECT_EQ(DispatchAsciiReply(nullptr, 16, rep.data(), 16), kErrReplyFrame);
  EXPECT_EQ(DispatchAsciiReply(req.data(), 16, nullptr, 16), kErrReplyFrame);
  // Fields that are not hexadecimal.
  EXPECT_EQ(Dispatch(req, Rep('3', 'n', "0B00Z0100")), kErrReplyFrame);
  EXPECT_EQ(Dispatch(req, Rep('3', 'n', "0B000010-")), kErrReplyFrame);
  EXPECT_EQ(Dispatch(Req(3, "R4", 5), Rep('3', 'R', "000G00000")), kErrReplyFrame);
  // The mark 8 makes this an error reply, but its code ZZ is no number. The frame is refused and
  // no memory error is recorded.
  EXPECT_EQ(Dispatch(Req(3, "R4", 5), Rep('3', 'R', "80ZZ00000")), kErrReplyFrame);
  // The X sits in the output digits, behind a good status and alarm. All fields must be parsed
  // before the first is stored, or "Q2" would leave half its effects.
  EXPECT_EQ(Dispatch(Req(3, "Q2", 1), Rep('3', 'Q', "0B00001X0")), kErrReplyFrame);
  EXPECT_EQ(IsMoveCmdDone(3), 0);  // refused before anything was stored
  EXPECT_EQ(IsStatInqRcvd(3), 0);
  EXPECT_EQ(GetRawPara(3, 5), 0);
  EXPECT_EQ(IsErrRplyRcvd(3) | IsMemErrRplyRcvd(3), 0);
}

TEST_F(AsciiReplyTest, UnknownCodesAreIgnoredAndTheSumIsNotTheDispatchersConcern) {
  // The reply's letter picks the handler. 'k' has none, so the call returns 0 and the pending "n"
  // stays unanswered.
  EXPECT_EQ(Dispatch(Req(3, "n"), Rep('3', 'k', "0B0000100")), 0);
  EXPECT_EQ(IsStatInqRcvd(3), 0);
  Frame t = Rep('3', 't', "0B0000100");
  t[13] = 'Z';  // the receiver lets 't' pass without its check digits
  EXPECT_EQ(Dispatch(Req(3, "t"), t), 0);
  EXPECT_EQ(IsSyncStartRcvd(3), 1);
}

}  // namespace
}  // namespace tavi
