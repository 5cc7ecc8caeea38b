// Axis records: life cycle, flags, values, index checks, the pending alarm,
// the connected-axis count and the old-protocol derived values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

#include "common/MsgText.h"
#include "data/AxisConv.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "DataTestUtil.h"

namespace tavi::test {
namespace {

using AxisRecords = DataTest;

TEST_F(AxisRecords, StartStateIsModelZeroNotConnectedNoFlags) {
  for (int a = 0; a < kQntAxisRec; ++a) {
    EXPECT_EQ(GetAxisModel(a), 0);
    EXPECT_EQ(IsAxisCnct(a), 0);
    EXPECT_EQ(GetCntlrId(a), 0u);
  }
  EXPECT_EQ(QntAxisCnct.load(), 0);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(AxisRecords, ClearCopyAndBadAxisNumbers) {
  // Axis 16 is the last valid record, so a clear on 17 or -1 that missed its bounds check would
  // most likely damage it or run off the array.
  SetAxisModel(16, 12);
  ClearAxisData(17);  // nothing
  ClearAxisData(-1);
  EXPECT_EQ(GetAxisModel(16), 12);
  ClearAxisData(16);
  EXPECT_EQ(GetAxisModel(16), 0);

  SetAxisModel(2, 33);
  SetRawPara(2, 47, 1234);
  SetRegImgVal(2, 0xFFFF, 0xBEEF);
  // The source is cleared right after the copy, so the reads on axis 5 prove that it holds its own
  // values. The register image travels with the record, checked at 0xFFFF, the highest 16-bit
  // address.
  CopyAxisData(2, 5);
  ClearAxisData(2);
  EXPECT_EQ(GetAxisModel(5), 33);
  EXPECT_EQ(GetRawPara(5, 47), 1234);
  uint16_t v = 0;
  GetRegImgVal(5, 0xFFFF, &v);
  EXPECT_EQ(v, 0xBEEF);
  EXPECT_EQ(GetAxisModel(2), 0);
  EXPECT_EQ(GetRawPara(2, 47), 0);

  // Accessors with an axis outside 0..16 read 0 and write nothing.
  for (int bad : {-1, 17, 1000}) {
    SetAxisModel(bad, 9);
    SetPntEditOpen(bad, 1);
    EXPECT_EQ(GetAxisModel(bad), 0);
    EXPECT_EQ(IsPntEditOpen(bad), 0);
  }
  // Reading a bad axis gives 0 even if its write landed somewhere, so the valid records are
  // scanned too for a stray PntEditOpen flag.
  for (int a = 0; a < kQntAxisRec; ++a) EXPECT_EQ(IsPntEditOpen(a), 0);
  CopyAxisData(3, 17);  // ignored
}

// Every generated flag pair reaches its own bit and no other.
TEST_F(AxisRecords, FlagsAreIndependent) {
  // One flag under test: its setter, its getter and the name printed on failure. Plain function
  // pointers let a single loop drive all flags.
  struct Pair {
    void (*set)(int, uint8_t);
    int (*is)(int);
    const char* name;
  };
  // The macro is redefined here so that the flag list itself generates the rows, and a flag added
  // to AxisFlags.def is tested without touching this code. AxisCnct is not taken from that list
  // and is added by hand; the size check below then has to match QntAxisFlag.
  const Pair pairs[] = {
#define TAVI_AXIS_FLAG(word, bit, name) {&Set##name, &Is##name, #name},
#include "data/AxisFlags.def"
#undef TAVI_AXIS_FLAG
      {&SetAxisCnct, &IsAxisCnct, "AxisCnct"},
  };
  ASSERT_EQ(static_cast<int>(std::size(pairs)), QntAxisFlag);
  // Equal word and bit pairs collapse in the set, so two flags placed on the same bit make its
  // size smaller than QntAxisFlag.
  std::set<std::pair<int, int>> bits;
  for (int i = 0; i < QntAxisFlag; ++i) bits.insert({AxisFlagTbl[i].Word, AxisFlagTbl[i].Bit});
  EXPECT_EQ(static_cast<int>(bits.size()), QntAxisFlag);

  for (const Pair& p : pairs) {
    p.set(7, 0xFE);  // only bit 0 is stored
    EXPECT_EQ(p.is(7), 0) << p.name;
    p.set(7, 1);
    // Exactly one getter may read 1 here. That holds only because each pass ends by setting its
    // own flag back to 0. The address comparison identifies p itself, as both references point
    // into the same array.
    for (const Pair& q : pairs) EXPECT_EQ(q.is(7), &q == &p ? 1 : 0) << p.name << " leaks into " << q.name;
    EXPECT_EQ(p.is(6), 0) << p.name;
    p.set(7, 0);
  }
}

TEST_F(AxisRecords, ValueAccessorsAndSpecialForms) {
  // The model code is the upper half of the controller id: 0xAC3E0105 gives 0xAC3E.
  SetCntlrId(3, 0xAC3E0105u);
  EXPECT_EQ(GetCntlrModelCode(3), 0xAC3E);
  // The lead is stored in tenths of a millimetre and read back in millimetres, so 125 becomes
  // 12.5.
  SetAxisLead(3, 125);
  EXPECT_DOUBLE_EQ(GetAxisLead(3), 12.5);
  // 0x80 has the top bit of a byte set. It must come back as 128 in the 32-bit output, not
  // sign-extended to -128.
  SetSensInpt(3, 0x80);
  int32_t s = 0;
  GetSensInpt(3, &s);
  EXPECT_EQ(s, 0x80);
  // Only the low byte of the reply status is kept: 0x18A loses its bit 8 and reads 0x8A.
  SetRplyStat(3, 0x18A);
  uint8_t st = 0;
  GetRplyStat(3, &st);
  EXPECT_EQ(st, 0x8A);
  SetPairStatWord(3, static_cast<int16_t>(0x66));
  EXPECT_EQ(GetPairStatWord(3), 0x66);
  SetInfoRegCnt(3, 0);
  SetInfoRegExpct(3, 3);
  for (int i = 0; i < 3; ++i) IncInfoRegCnt(3);
  EXPECT_EQ(GetInfoRegCnt(3), GetInfoRegExpct(3));
  SetPrgRegCnt(3, 0);
  IncPrgRegCnt(3);
  EXPECT_EQ(GetPrgRegCnt(3), 1);
}

TEST_F(AxisRecords, IndexedValuesCheckTheirIndexes) {
  // One indexed array with its accessors; lo and hi are the first and last valid index, both
  // inclusive.
  struct Case {
    const char* what;
    void (*set)(int, int, int32_t);
    int32_t (*get)(int, int);
    int lo, hi;
  };
  const Case cases[] = {
      {"RawPara", &SetRawPara, &GetRawPara, 0, 47},
      {"ParaDspVal", &SetParaDspVal, &GetParaDspVal, 0, 188},
      {"PntUsedMap", &SetPntUsedMap, &GetPntUsedMap, 0, 1},
      {"MfgInfo", &SetMfgInfoWord, &GetMfgInfoWord, 0, 7},
  };
  // Each case writes on both edges and one step beyond them. The values differ (11, 22, 33, 44),
  // so a refused write that was clamped onto an edge would change the 11 or 22 read there.
  for (const Case& c : cases) {
    c.set(4, c.lo, 11);
    c.set(4, c.hi, 22);
    c.set(4, c.lo - 1, 33);
    c.set(4, c.hi + 1, 44);
    EXPECT_EQ(c.get(4, c.lo), 11) << c.what;
    EXPECT_EQ(c.get(4, c.hi), 22) << c.what;
    EXPECT_EQ(c.get(4, c.lo - 1), 0) << c.what;
    EXPECT_EQ(c.get(4, c.hi + 1), 0) << c.what;
  }
  // Writes outside one array never reach the field beside it.
  EXPECT_EQ(GetParaDspVal(4, 0), 11);
  // By now the later cases have made their own out-of-range writes as well, so this also catches
  // one that reached back into RawPara.
  EXPECT_EQ(GetRawPara(4, 0), 11);

  // The flags fill one 32-bit range: 31 is the last valid number, and 32 must be ignored rather
  // than wrap round to flag 0.
  SetAxisDatFlg(4, 31, 1);
  SetAxisDatFlg(4, 32, 1);
  EXPECT_EQ(GetAxisDatFlg(4, 31), 1);
  EXPECT_EQ(GetAxisDatFlg(4, 32), 0);

  // Indexes 0 to 7 are ordinary slots and 8 is refused. Negative indexes share one extra slot, so
  // the 3 written at -1 is read back at -5.
  SetInitSysPara(4, 7, 70);
  SetInitSysPara(4, -1, 3);
  SetInitSysPara(4, 8, 80);
  EXPECT_EQ(GetInitSysPara(4, 7), 70);
  EXPECT_EQ(GetInitSysPara(4, -5), 3);  // any negative index is the home-direction code
  EXPECT_EQ(GetInitSysPara(4, 8), 0);

  // A record holds 768 positions (0 to 767) of 32 words (0 to 31). Each index is pushed over its
  // limit separately, so both checks are needed.
  SetPntRawWord(4, 767, 31, 5);
  SetPntRawWord(4, 768, 0, 6);
  SetPntRawWord(4, 0, 32, 7);
  EXPECT_EQ(GetPntRawWord(4, 767, 31), 5);
  EXPECT_EQ(GetPntRawWord(4, 768, 0), 0);
  EXPECT_EQ(GetPntRawWord(4, 0, 32), 0);

  // Eleven words are written, 100 to 110. Slots 0 and 9 must still read 100 and 109, so the write
  // at index 10 may not land on either.
  for (int i = 0; i <= 10; ++i) SetAlmHistWord(4, i, 100 + i);
  int32_t hist[kQntAlmHist];
  GetAlmHistWords(4, hist);
  EXPECT_EQ(hist[0], 100);
  EXPECT_EQ(hist[9], 109);

  SPntDat p{};
  p.Pos = 12345;
  p.Vel = 100;
  SetPntDat(4, 767, p);
  SetPntDat(4, 768, p);
  SPntDat out{};
  // The preset -1 shows that a read of a bad position number really writes zeros to the output
  // instead of leaving the caller's old data in it.
  out.Pos = -1;
  GetPntDat(4, 768, &out);
  EXPECT_EQ(out.Pos, 0);
  GetPntDat(4, 767, &out);
  EXPECT_EQ(out.Pos, 12345);
  ClearAllPntDat(4);
  GetPntDat(4, 767, &out);
  EXPECT_EQ(out.Vel, 0);
}

TEST_F(AxisRecords, PendingAlarmRanking) {
  // Two alarms posted one after the other, each with a code and a sub code, and the pair that must
  // be pending afterwards.
  struct Case {
    int32_t first, firstSub, second, secondSub, wantCode, wantSub;
  };
  // The code range decides the class, and a more negative class is stronger. A later alarm
  // replaces the pending one only if its class is stronger or is 0: 0x7F (-3) followed by 0x80
  // (-4) gives 0x80, while the reverse order keeps 0x80. Code and sub code move together.
  const Case cases[] = {
      {0x305, 1, 0x85, 2, 0x305, 1},   // class -4 after -5: dropped
      {0x85, 1, 0x305, 2, 0x305, 2},   // -5 after -4: replaces
      {0x125, 1, 0x20E, 2, 0x20E, 2},  // -2 after -1: replaces
      {0x20E, 1, 0x125, 2, 0x20E, 1},  // -1 after -2: dropped
      {0x125, 1, 0x125, 2, 0x125, 1},  // equal: the first stays
      {0x305, 1, 0, 0, 0, 0},          // 0 always clears
      {0x305, 1, 0xFFF, 9, 0xFFF, 9},  // class 0 always replaces
      {0x7F, 1, 0x80, 2, 0x80, 2},     // boundary 0x7F (-3) / 0x80 (-4)
      {0x80, 1, 0x7F, 2, 0x80, 1},
      {0x3FF, 1, 0x400, 2, 0x400, 2},  // 0x400 is class 0
      {0x10, 1, 0x0F, 2, 0x0F, 2},     // 1..15 is class 0
  };
  for (const Case& c : cases) {
    // Code 0 empties the slot; without this the result of the previous case would compete with the
    // first alarm of the next one.
    SetPendAlm(1, 0, 0);
    SetPendAlm(1, c.first, c.firstSub);
    SetPendAlm(1, c.second, c.secondSub);
    int32_t code = -1, sub = -1;
    GetPendAlm(1, &code, &sub);
    EXPECT_EQ(code, c.wantCode) << std::hex << c.first << " then " << c.second;
    EXPECT_EQ(sub, c.wantSub) << std::hex << c.first << " then " << c.second;
  }
}

TEST_F(AxisRecords, PendingAlarmIsClearedOnlyWhileStillTheOneShown) {
  SetPendAlm(2, 0, 0);
  SetPendAlm(2, 0x85, 1);
  SetPendAlm(2, 0x305, 3);  // stronger, posted while 0x85 was shown
  // The caller passes the alarm it has shown. 0x305 has replaced 0x85 in the meantime, so nothing
  // matches and nothing is cleared; an unconditional clear would lose an alarm that was not yet
  // shown.
  ClearPendAlmIf(2, 0x85, 1);
  int32_t code = 0, sub = 0;
  GetPendAlm(2, &code, &sub);
  EXPECT_EQ(code, 0x305);
  ClearPendAlmIf(2, 0x305, 3);
  GetPendAlm(2, &code, &sub);
  EXPECT_EQ(code, 0);
  // 0x85 ranks below 0x305 and would be dropped if the clear had left the old rank behind.
  SetPendAlm(2, 0x85, 1);  // any class is taken again after the clear
  GetPendAlm(2, &code, &sub);
  EXPECT_EQ(code, 0x85);
}

TEST_F(AxisRecords, ConnectedAxisCount) {
  // The count follows changes of the flag, not calls: connecting axis 3 twice still counts as one.
  SetAxisCnct(3, 1);
  SetAxisCnct(3, 1);
  EXPECT_EQ(QntAxisCnct.load(), 1);
  for (int a = 0; a < kQntAxisRec; ++a) SetAxisCnct(a, 1);
  EXPECT_EQ(QntAxisCnct.load(), 16);  // 17 records connected: the count stops at 16
  SetAxisCnct(17, 1);
  EXPECT_EQ(QntAxisCnct.load(), 16);
  // Seventeen records are switched off although the count was held at 16, and it must still end at
  // 0 rather than -1.
  for (int a = 0; a < kQntAxisRec; ++a) SetAxisCnct(a, 0);
  EXPECT_EQ(QntAxisCnct.load(), 0);
  SetAxisCnct(5, 0);  // already clear: never below 0
  EXPECT_EQ(QntAxisCnct.load(), 0);
  SetAxisCnct(5, 2);  // bit 0 only: off
  EXPECT_EQ(IsAxisCnct(5), 0);
  EXPECT_EQ(QntAxisCnct.load(), 0);
}

TEST_F(AxisRecords, GlobalsAndGatewayBlock) {
  AxisBusyMask |= 1 << 4;
  SetDispPnt(1);
  SetDispPntCur(1);
  ClearAxisGlobals();
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_EQ(GetDispPnt(), 0);
  EXPECT_EQ(GetDispPntCur(), 0);

  SetGwDatRcvd(1);
  SetGwCoilAck(1);
  // Dropping the coil acknowledge must leave the data-received flag alone, so the two are set
  // together and only one is cleared.
  SetGwCoilAck(0);
  EXPECT_EQ(IsGwDatRcvd(), 1);
  EXPECT_EQ(IsGwCoilAck(), 0);
  uint32_t cur[16];
  // The sources get 0, 100, 200 and so on, so the last one, index 15, must read 1500.
  for (int i = 0; i < 16; ++i) cur[i] = 100u * i;
  SetGwCurBlock(cur, 12000, 15000);
  SetGwId(0xA4200001u);
  SGwDat gw{};
  GetGwDat(&gw);
  EXPECT_EQ(gw.CurSrc[15], 1500u);
  EXPECT_EQ(gw.CurSumMax, 15000u);
  EXPECT_EQ(gw.GwId, 0xA4200001u);
  ClearGwDat();
  EXPECT_EQ(IsGwDatRcvd(), 0);
}

TEST_F(AxisRecords, PositionCount) {
  SetAxisModel(0, 2);  // rows 0..2: the model table's count
  SetCntlrPntCount(0, 5);
  // The table count of row 2 wins over the 5 reported by the controller.
  EXPECT_EQ(GetAxisPntCount(0), 64);
  SetAxisModel(1, 3);  // other rows: what the controller reported
  SetCntlrPntCount(1, 5);
  EXPECT_EQ(GetAxisPntCount(1), 5);
  // A reported count is limited to 0..768, so 1000 gives 768 and -3 gives 0. Callers can therefore
  // use it as a loop bound over the positions.
  SetCntlrPntCount(1, 1000);
  EXPECT_EQ(GetAxisPntCount(1), 768);
  SetCntlrPntCount(1, -3);
  EXPECT_EQ(GetAxisPntCount(1), 0);
  // Axis 16 and the invalid -1 report the full 768 positions without any count having been set.
  EXPECT_EQ(GetAxisPntCount(16), 768);
  EXPECT_EQ(GetAxisPntCount(-1), 768);
}

TEST_F(AxisRecords, DeriveAsciiParaValsSignAndHomeDirection) {
  // Model row 1, lead code 10 mm (table), 800 pulses, no reversed display.
  auto setup = [](int axis) {
    SetAxisModel(axis, 1);
    SetRawPara(axis, 6, 1);
    SetRawPara(axis, 42, 800);
    SetRawPara(axis, 4, 8000);   // + limit
    SetRawPara(axis, 5, -800);   // - limit
    SetRawPara(axis, 43, 15000); // x 0.2 = 3000 rpm
  };
  setup(1);
  const double lead = LeadMmFromCode(GetRawPara(1, 23), 1);
  SetDispPntCur(0);
  DeriveAsciiParaVals(1);
  EXPECT_EQ(GetDirSign(1), -1);
  // Limits are raw pulses shown in hundredths of a millimetre. With a 10 mm lead and 800 pulses
  // per turn, -800 pulses give -1000 (-10.00 mm) and 8000 pulses give 10000.
  const int32_t len5 = static_cast<int32_t>(std::lround(-800 * lead / 800 * 100));
  const int32_t len4 = static_cast<int32_t>(std::lround(8000 * lead / 800 * 100));
  // With sign -1 the limits are negated and also change places: the upper one is 1000, from
  // parameter 5, and the lower one -10000, from parameter 4. Negating alone would leave the upper
  // limit below the lower.
  EXPECT_EQ(GetParaDspVal(1, 0), -len5);
  EXPECT_EQ(GetParaDspVal(1, 1), -len4);
  EXPECT_EQ(GetMaxRpm(1), 3000);
  EXPECT_EQ(GetInitSysPara(1, -1), 255);  // p(6) = 1

  // The current-position display option turns the sign back to +1 for the same parameters, so the
  // upper limit comes straight from parameter 4 again.
  SetDispPntCur(1);
  DeriveAsciiParaVals(1);
  EXPECT_EQ(GetDirSign(1), 1);
  EXPECT_EQ(GetParaDspVal(1, 0), len4);

  // The home-direction code depends on parameter 6: value 1 gave 255 above, 9 gives 3.
  SetRawPara(1, 6, 9);
  DeriveAsciiParaVals(1);
  EXPECT_EQ(GetInitSysPara(1, -1), 3);

  // Extreme raw values from a file do not overflow.
  SetRawPara(2, 2, INT32_MAX);
  SetRawPara(2, 3, INT32_MIN);
  // INT32_MIN has no positive counterpart in 32 bits, so negating it for sign -1 would overflow in
  // plain int32_t arithmetic.
  SetRawPara(2, 4, INT32_MIN);
  SetRawPara(2, 6, 1);
  SetDispPntCur(0);
  DeriveAsciiParaVals(2);
  EXPECT_EQ(GetDirSign(2), -1);
}

TEST_F(AxisRecords, CurrentPositionOfAnOldProtocolAxis) {
  // 1600 pulses at 800 per turn are two turns of 10 mm, which makes 20 mm or 2000 hundredths.
  SetRawPos(0, 1600);
  SetAxisLead(0, 100);  // 10 mm
  SetEncPls(0, 800);
  SetDirSign(0, 1);
  EXPECT_EQ(GetCurPosVal(0), 2000);  // 20.00 mm
  SetDirSign(0, -1);
  EXPECT_EQ(GetCurPosVal(0), -2000);
  SetEncPls(0, 0);  // no pulse count yet: 800 assumed
  EXPECT_EQ(GetCurPosVal(0), -2000);
}

TEST_F(AxisRecords, AsciiPioPredicatesByModelAndPattern) {
  struct Case {
    int model, pattern, in, out, ext;
    int start, stp, posEnd, out5, home, jog;
  };
  // Model row and pattern select which bits count. In the first two rows only extension bit 0
  // differs, and it turns start and position end off and stop on. With pattern -1 stop alone reads
  // 1, even when all the input bits are set.
  const Case cases[] = {
      {3, 4, 0x10, 0x10, 0x0, 1, 0, 1, 0, 0, 0},
      {3, 4, 0x10, 0x10, 0x1, 0, 1, 0, 0, 0, 0},
      {3, 4, 0x80, 0x00, 0x1, 0, 1, 0, 0, 0, 1},
      {3, 5, 0x02, 0x20, 0x8, 1, 1, 0, 1, 0, 0},
      {3, -1, 0xFF, 0xFF, 0xF, 0, 1, 0, 0, 0, 0},
      {3, 2, 0x60, 0x00, 0x0, 0, 1, 0, 0, 1, 0},
      {4, 1, 0x04, 0x00, 0x3, 1, 0, 1, 1, 0, 0},
      {4, 0, 0x08, 0x00, 0x0, 0, 0, 0, 0, 1, 0},
      {4, -1, 0x00, 0x30, 0x0, 0, 1, 0, 0, 0, 0},
      {9, 4, 0x90, 0x30, 0x9, 1, 1, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SetAxisModel(2, c.model);
    SetRawPara(2, 22, c.pattern);
    SetPioInptBits(2, c.in);
    SetPioOutBits(2, c.out);
    SetPioExtBits(2, c.ext);
    EXPECT_EQ(IsPioStartOnAscii(2), c.start) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioStpOnAscii(2), c.stp) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioPosEndOnAscii(2), c.posEnd) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioOut5OnAscii(2), c.out5) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioHomeOnAscii(2), c.home) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioJogOnAscii(2), c.jog) << c.model << "/" << c.pattern;
  }
}

TEST_F(AxisRecords, ModbusPioPredicatesByModelAndPattern) {
  // The items written below (IOPN, DIPM, DOPM) need a register map on the axis, so a failed
  // install ends the test here.
  ASSERT_EQ(InstallMap(2, TypicalMap()), 0);
  struct Case {
    int model, pattern;
    uint16_t d, q;
    int start, stp, home, jog;
  };
  // Here d is the input word and q the output word. With pattern -1 and both words 0, stop still
  // reads 1 for rows 5 and 7, as it does on the old protocol.
  const Case cases[] = {
      {5, 2, 0x0140, 0x0000, 1, 1, 0, 0},
      {5, 4, 0x0040, 0x0010, 0, 1, 0, 0},
      {5, 4, 0x0220, 0x0010, 0, 1, 0, 1},
      {5, 4, 0x00A0, 0x0000, 0, 1, 1, 0},
      {5, 5, 0x0001, 0x0000, 1, 0, 0, 0},
      {5, -1, 0x0000, 0x0000, 0, 1, 0, 0},
      {5, 0, 0x0081, 0x0000, 1, 1, 0, 0},
      {7, 1, 0x0004, 0x0000, 1, 0, 0, 0},
      {7, 0, 0x0208, 0x0000, 0, 1, 1, 0},
      {7, -1, 0x0000, 0x0000, 0, 1, 0, 0},
      {14, 3, 0x0081, 0x0000, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // Axis 2 is reused for all cases, so each one rewrites the model, the pattern and both words;
    // nothing may carry over.
    SetAxisModel(2, c.model);
    SetItemLong(2, mi::IOPN, c.pattern);
    SetItemVal(2, mi::DIPM, c.d);
    SetItemVal(2, mi::DOPM, c.q);
    EXPECT_EQ(IsPioStartOnModbus(2), c.start) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioStpOnModbus(2), c.stp) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioHomeOnModbus(2), c.home) << c.model << "/" << c.pattern;
    EXPECT_EQ(IsPioJogOnModbus(2), c.jog) << c.model << "/" << c.pattern;
  }
}

}  // namespace
}  // namespace tavi::test
