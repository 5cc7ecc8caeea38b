/*
 * Checks the register parameter file and the press program file: fixtures read into values, faulty
 * files refused, and good ones written back byte for byte. ReadPara gathers all that the parameter
 * reader gives, the register image, the data set and the header words, into one ParaRead, and
 * ReadParaWithVersion does so for a copy of the fixture with other key lines. Two tests build the
 * data set from the registers of a backup instead, and the conversion test works on arrays alone.
 * The press program tests use a flat array of 128 words per program.
 */
#include <QStringList>

#include <climits>
#include <cstring>
#include <vector>

#include "DataFilesFixture.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/files/ParaFile.h"
#include "data/files/RecConv.h"
#include "platform/CodePage.h"

namespace tavi {
namespace {

using test::Dump;

// Row(k) reads the table of parameter rows, Elem(t, c, r) the element at column c and row r of
// table t. ParaSetElemIdx gives -1 for a place outside the table and Elem does not test for it, so
// callers must name a place that exists.
struct ParaRead {
  int Rc = -1;
  Dump D;
  SParaDataSet Set;
  uint32_t CtlId = 0, Pc = 0, Chk = 0;
  const SParaItemVal& Row(int k) const { return Set.Tbl[kParaTblRows][k]; }
  const SParaItemVal& Elem(int t, int c, int r = 0) const { return Set.Tbl[t][ParaSetElemIdx(t, c, r, Set)]; }
};

ParaRead ReadPara(const QString& path) {
  ParaRead r;
  r.Rc = ReadParaModbusFile(path, r.D.Val.data(), r.D.Prs.data(), &r.Set, &r.CtlId, &r.Pc, &r.Chk);
  return r;
}

// The fixture with its ";PC=" line replaced by the given key lines.
ParaRead ReadParaWithVersion(const QStringList& keys) {
  QByteArray text = test::ReadBytes(test::FixturePath("para_small.prx06"));
  QByteArray repl;
  for (const QString& k : keys) repl += k.toLatin1() + "\r\n";
  // The line end is part of the text replaced, so an empty key list removes the line without
  // leaving a blank one. That is how the case without version lines is made.
  text.replace(";PC=0C000000\r\n", repl);
  QTemporaryDir dir;
  const QString path = dir.filePath("v.prx06");
  test::WriteBytes(path, text);
  // The folder is deleted on return, which is fine because the result holds values and no longer
  // needs the file.
  return ReadPara(path);
}

// Rows of the fixture's items (main rules).
constexpr int kRowVcmd = 7, kRowSpow = 11, kRowIov2 = 46, kRowPtof = 80, kRowFstp45 = 81, kRowNtyp = 86,
              kRowSlma = 87, kRowPsct = 88, kRowLdwt = 49;

TEST(ParaFile, FixtureGivesTheParameterRows) {
  const ParaRead r = ReadPara(test::FixturePath("para_small.prx06"));
  ASSERT_EQ(r.Rc, 0);
  EXPECT_EQ(r.CtlId, 0xAA000105u);
  EXPECT_EQ(r.Pc, 0x0C000000u);
  EXPECT_EQ(r.Chk, 0u);
  struct {
    int Row;
    int32_t Val;
  } rows[] = {{0, 5000},       {1, 1000},      {22, 6000},       {23, 2000},     {2, 10000},    {4, 1},
              {6, 25},         {kRowVcmd, 123}, {9, 10},         {10, 1},        {kRowSpow, 100}, {kRowIov2, 5},
              {kRowNtyp, 1},   {kRowSlma, 3},  {kRowPtof, 50},   {kRowLdwt, 7},  {kRowPsct, 9},  {76, 0}};
  for (const auto& c : rows) {
    EXPECT_EQ(r.Row(c.Row).Val, c.Val) << c.Row;
    // Row 76 is the one in this list that the fixture does not hold; it reads as 0 and only
    // Present tells it from a real 0.
    EXPECT_EQ(r.Row(c.Row).Present, c.Row == 76 ? 0 : 1) << c.Row;
  }
  EXPECT_EQ(r.Row(kRowVcmd).Reg, 0x1042);
  // Elements: named from the map when present, reserved otherwise.
  const SParaItemVal& vcmd = r.Elem(2, 9);
  EXPECT_EQ(QString::fromUtf16(vcmd.Mnem), QStringLiteral("VCMD"));
  EXPECT_EQ(vcmd.Writable, 1);
  EXPECT_EQ(vcmd.Val, 12345);
  const SParaItemVal& fpio = r.Elem(2, 0);
  EXPECT_EQ(QString::fromUtf16(fpio.Mnem), QStringLiteral("Rsv"));
  // An element the file lacks gets message 2146 as its name. The same number is the base to which
  // the definitions test adds NameNo.
  EXPECT_EQ(*fpio.Name, MsgTextAbs(2146));
  EXPECT_EQ(fpio.Present, 0);
  EXPECT_EQ(r.Set.Rows[4], 2);
  EXPECT_EQ(r.Set.Cols[1], 35);
  EXPECT_EQ(r.Set.Format[1], 0x0100);
}

TEST(ParaFile, DefinitionsNameRowsAndGrantWrites) {
  // Static because SetParaDefTbl gets a bare pointer: the table has to stay alive for as long as
  // it is set.
  static std::vector<SParaDef> defs(kQntParaDefSet * kQntParaRow);
  for (SParaDef& d : defs) {
    std::memset(&d, 0, sizeof d);
    d.NameNo = -1;
  }
  // Only set 9 is given names, so the checks below also show that this is the set used for the
  // fixture's controller.
  SParaDef* set9 = &defs[9 * kQntParaRow];
  set9[kRowVcmd].NameNo = 5;
  set9[76].NameNo = 6;     // a row the file does not hold
  set9[kRowSpow].Rsv = 1;  // reserved: never writable
  SetParaDefTbl(defs.data());
  const ParaRead r = ReadPara(test::FixturePath("para_small.prx06"));
  // Taken away before the first ASSERT, so that a failure cannot leave this table in force for the
  // tests that follow.
  SetParaDefTbl(nullptr);
  ASSERT_EQ(r.Rc, 0);
  // Compares addresses and not texts: the name must point to message 2146 + 5 itself.
  EXPECT_EQ(r.Row(kRowVcmd).Name, &MsgTextAbs(2146 + 5));
  EXPECT_EQ(r.Row(kRowVcmd).Writable, 1);
  // The row is absent from the file, so its NameNo of 6 is passed over and the base message stays.
  EXPECT_EQ(r.Row(76).Name, &MsgTextAbs(2146));
  EXPECT_EQ(r.Row(kRowSpow).Writable, 0);
}

// Keys are the lines put in place of the fixture's PC line. AbsentRows must come out with Present
// and Reg at 0 and PresentRows with Present at 1; a row in neither list is not checked.
struct VerCase {
  const char* Name;
  QStringList Keys;
  std::vector<int> AbsentRows;
  std::vector<int> PresentRows;
};

// The registers are the same in each case, so the version lines alone decide which rows are
// dropped. With PC 0C000000 the listed rows all stay, while 05000210 loses SLMA, NTYP, PTOF and
// PSCT. An EDIT line with the newer number does not bring them back: the PC line still decides.
TEST(ParaFile, VersionFixUps) {
  const VerCase cases[] = {
      {"no version lines: CHK 01010100", {}, {kRowSlma, kRowNtyp, kRowPsct}, {kRowPtof, kRowIov2, kRowLdwt}},
      {"PC 05000210", {QStringLiteral(";PC=05000210")}, {kRowSlma, kRowNtyp, kRowPtof, kRowPsct, kRowFstp45},
       {kRowIov2, kRowLdwt, kRowVcmd}},
      {"own version", {QStringLiteral(";PC=0C000000")}, {}, {kRowSlma, kRowNtyp, kRowPtof, kRowPsct, kRowIov2}},
      {"re-saved older file", {QStringLiteral(";PC=05000210"), QStringLiteral(";EDIT=0C000000")},
       {kRowSlma, kRowNtyp, kRowPtof, kRowPsct}, {kRowIov2, kRowLdwt}},
      {"CHK in the 02 range", {QStringLiteral(";CHK=02000300")}, {kRowSlma, kRowNtyp, kRowPsct},
       {kRowPtof, kRowIov2}},
      {"PC in the 01 range", {QStringLiteral(";PC=01000000")}, {kRowSlma, kRowNtyp, kRowPtof, kRowPsct},
       {kRowIov2, kRowLdwt}},
      {"later duplicate key wins", {QStringLiteral(";PC=01000000"), QStringLiteral(";PC=0C000000")}, {},
       {kRowSlma, kRowPtof}},
  };
  for (const VerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const ParaRead r = ReadParaWithVersion(c.Keys);
    ASSERT_EQ(r.Rc, 0);
    for (int row : c.AbsentRows) {
      EXPECT_EQ(r.Row(row).Present, 0) << row;
      EXPECT_EQ(r.Row(row).Reg, 0) << row;
    }
    for (int row : c.PresentRows) EXPECT_EQ(r.Row(row).Present, 1) << row;
  }
  // The marked element itself.
  const ParaRead r = ReadParaWithVersion({QStringLiteral(";PC=05000210")});
  // The version rule reaches the element tables as well as the rows: this element loses its
  // register and gets the reserved name, while Pc keeps the number read from the file.
  const SParaItemVal& mxpp = r.Elem(1, 8);
  EXPECT_EQ(mxpp.Present, 0);
  EXPECT_EQ(mxpp.Reg, 0);
  EXPECT_EQ(QString::fromUtf16(mxpp.Mnem), QStringLiteral("Rsv"));
  EXPECT_EQ(r.Pc, 0x05000210u);
}

TEST(ParaFile, ReaderEdges) {
  // ";VerCtl " sets the controller ID as ";CTL=" does; the later line wins.
  ParaRead r = ReadParaWithVersion({QStringLiteral(";VerCtl AC000000")});
  EXPECT_EQ(r.Rc, 0);
  EXPECT_EQ(r.CtlId, 0xAC000000u);
  QByteArray text = test::ReadBytes(test::FixturePath("para_small.prx06"));
  text.replace(";CTL=AA000105", ";VerCtl AC200001");
  QTemporaryDir dir;
  const QString path = dir.filePath("e.prx06");
  test::WriteBytes(path, text);
  r = ReadPara(path);
  ASSERT_EQ(r.Rc, 0);
  EXPECT_EQ(r.CtlId, 0xAC200001u);
  EXPECT_EQ(r.Row(0).Val, 10);  // type 0xAC20, a small controller: row 0 is INP

  for (const char* key : {";PC=zz", ";CHK=", ";CTL=12 34"}) {
    SCOPED_TRACE(key);
    const ParaRead bad = ReadParaWithVersion({QString::fromUtf8(key)});
    // Only the empty CHK is accepted, since a key without digits reads as 0; letters that are not
    // hexadecimal and a blank between digits refuse the file. Comparing with a QByteArray compares
    // the text, where two char pointers would compare addresses.
    EXPECT_EQ(bad.Rc, key == QByteArray(";CHK=") ? 0 : kErrFileRead);
  }
  // A dump without the zone region, or one announcing absurd record counts.
  QByteArray noZone = test::ReadBytes(test::FixturePath("para_small.prx06"));
  // Counted in blocks of eight words from register 8, as in the next test, 0038 is word 0 and 003B
  // word 3 of block 6 (8 + 6 * 8 = 56 = 0x38). The line ends on both sides of the pattern make
  // sure a whole line is replaced.
  noZone.replace("\r\n0038,000C\r\n", "\r\n0038,0000\r\n");
  test::WriteBytes(path, noZone);
  EXPECT_EQ(ReadPara(path).Rc, kErrFileRead);
  QByteArray many = test::ReadBytes(test::FixturePath("para_small.prx06"));
  // Raises the count from 2 to 65535, which must be refused and not followed.
  many.replace("\r\n003B,0002\r\n", "\r\n003B,FFFF\r\n");
  test::WriteBytes(path, many);
  EXPECT_EQ(ReadPara(path).Rc, kErrFileRead);
  test::WriteBytes(path, "0000,0001\r\n");  // registers without a map description
  EXPECT_EQ(ReadPara(path).Rc, kErrFileRead);
  test::WriteBytes(path, "00Z0,0001\r\n");
  EXPECT_EQ(ReadPara(path).Rc, kErrFileRead);
  EXPECT_EQ(ReadPara(dir.filePath("none")).Rc, kErrFileOpenRead);
}

TEST(ParaFile, BuildFromADumpWithoutItemList) {
  Dump d;
  ASSERT_EQ(test::ReadDump(test::FixturePath("dump_small.bkx06"), &d), 0);
  d.Val[8 + 4 * 8 + 5] = 0;  // region 7: no item list; its items in built-in order
  SParaDataSet s;
  ASSERT_EQ(BuildParaSetFromDump(9, d.Val.data(), d.Prs.data(), &s), 0);
  // With the list gone, an item's place in the region decides what it is, so the first value, 10,
  // is taken as FPIO.
  const SParaItemVal& fpio = s.Tbl[2][0];
  EXPECT_EQ(fpio.Val, 10);
  EXPECT_EQ(fpio.Present, 1);
  EXPECT_EQ(QString::fromUtf16(fpio.Mnem), QStringLiteral("FPIO"));
  EXPECT_EQ(s.Tbl[2][1].Val, 12345);
  EXPECT_EQ(s.Tbl[2][7].Present, 0);  // its register is not in the dump
  EXPECT_EQ(QString::fromUtf16(s.Tbl[2][7].Mnem), QStringLiteral("Rsv"));
  // Places outside a table give -1: column 89 of table 2 and, further down, row 2 of table 4,
  // whose column 1, row 1 is entry 3.
  EXPECT_EQ(ParaSetElemIdx(2, 89, 0, s), -1);
  EXPECT_EQ(ParaSetElemIdx(4, 1, 1, s), 3);
  EXPECT_EQ(ParaSetElemIdx(4, 1, 2, s), -1);
  EXPECT_EQ(ParaSetElemIdx(6, 0, 0, s), -1);
}

// The first argument chooses the rules, so the same registers fill different rows: LIMM less 30
// goes to row 0 under 68 and to row 14 under 21. The data set is reused between the builds, so
// each build has to replace what the last one left.
TEST(ParaFile, OtherRuleSets) {
  Dump d;
  ASSERT_EQ(test::ReadDump(test::FixturePath("dump_small.bkx06"), &d), 0);
  SParaDataSet s;
  ASSERT_EQ(BuildParaSetFromDump(68, d.Val.data(), d.Prs.data(), &s), 0);
  EXPECT_EQ(s.Tbl[kParaTblRows][0].Val, 10000 - 30);  // LIMM - 30
  EXPECT_EQ(s.Tbl[kParaTblRows][1].Val, 10);          // INP
  EXPECT_EQ(s.Tbl[kParaTblRows][2].Val, 1);           // ORG bit 0
  EXPECT_EQ(s.Tbl[kParaTblRows][7].Present, 0);       // every other row cleared
  // Small controllers: LIMM + 30 f - 30 with f from ATYP bits 8 and 9.
  ASSERT_EQ(BuildParaSetFromDump(21, d.Val.data(), d.Prs.data(), &s), 0);
  EXPECT_EQ(s.Tbl[kParaTblRows][14].Val, 10000 - 30);
  EXPECT_EQ(s.Tbl[kParaTblRows][11].Val, 100);
  d.Val[0x1035] = 0x1300;  // ATYP low word: bits 8 and 9 set
  ASSERT_EQ(BuildParaSetFromDump(21, d.Val.data(), d.Prs.data(), &s), 0);
  // With both bits set f is 1, and 10000 + 30 * 1 - 30 gives 10000. Before the change f was 0,
  // which left 9970.
  EXPECT_EQ(s.Tbl[kParaTblRows][14].Val, 10000);
}

TEST(ParaFile, WriterRoundTripAndVersionLines) {
  const QString fixture = test::FixturePath("para_small.prx06");
  const ParaRead r = ReadPara(fixture);
  ASSERT_EQ(r.Rc, 0);
  // Gathers the registers by their presence mark and not by value, since a register that holds 0
  // must be written too. Going up through the addresses keeps the order of the lines, and the
  // comma keeps both pushes under the one if, so addresses and values stay paired.
  std::vector<uint16_t> addrs, vals;
  for (int a = 0; a < kQntDumpReg; ++a)
    if (r.D.Prs[a]) addrs.push_back(static_cast<uint16_t>(a)), vals.push_back(r.D.Val[a]);
  QTemporaryDir dir;
  const QString out = dir.filePath("p.prx06");
  const QDateTime when = test::FixtureTime();
  ASSERT_EQ(WriteModbusParaFile(out, 2, r.CtlId, false, 0, 0, addrs.data(), vals.data(), int(addrs.size()), &when),
            0);
  EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(fixture));

  // With the flag set the version of the file that was read is kept and an EDIT line is added. A
  // PC other than 0 is written as PC; in the next call PC is 0 and the CHK value takes its place.
  QString s = FormatModbusParaFile(2, 1, true, 0x05000210, 0, nullptr, nullptr, 0, when);
  EXPECT_TRUE(s.endsWith(QStringLiteral(";AXIS=02\r\n;PC=05000210\r\n;EDIT=0C000000\r\n")));
  s = FormatModbusParaFile(2, 1, true, 0, 0x01010100, nullptr, nullptr, 0, when);
  EXPECT_TRUE(s.endsWith(QStringLiteral(";AXIS=02\r\n;CHK=01010100\r\n;EDIT=0C000000\r\n")));
}

TEST(ParaFile, AsciiParametersToRegisterItems) {
  int32_t raw[kQntAsciiParaIn] = {};
  raw[23] = 9;            // lead code: 20 mm
  raw[42] = 0x00050320;   // encoder type 5, 800 pulses
  raw[6] = 1;             // reverse direction
  raw[2] = 4000;          // 100.00 mm
  raw[3] = -2;            // -0.05 mm
  raw[4] = 400;           // 10.00 mm
  raw[5] = 40;            // 1.00 mm
  raw[43] = 1500;         // 300 rpm
  raw[34] = 2942;         // 294.2 rpm/ms
  raw[7] = 0x80;
  raw[26] = 3;
  int32_t out[kQntAsciiParaOut];
  ConvAsciiParaToModbus(raw, out);
  // One pulse is 20 mm / 800 = 0.025 mm, or 2.5 units of 0.01 mm. The reverse direction changes
  // the sign and swaps the two limits: -2 pulses become 5 in out[0], and 4000 become -10000 in
  // out[1].
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], -10000);
  // The second pair is swapped and negated in the same way: 40 pulses give -100 here and 400 give
  // -1000 in the next one.
  EXPECT_EQ(out[44], -100);
  EXPECT_EQ(out[45], -1000);
  EXPECT_EQ(out[2], 2000);
  // 300 rpm at 20 mm a turn is 100 mm/s, held in units of 0.01 mm/s.
  EXPECT_EQ(out[3], 10000);
  // 294.2 rpm/ms at 20 mm a turn is about 98.07 mm/s for each ms, which is 10 G, held in units of
  // 0.01 G.
  EXPECT_EQ(out[4], 1000);
  EXPECT_EQ(out[5], 1000);
  // Bit 7 of raw[7] arrives as bit 16.
  EXPECT_EQ(out[21], 0x10000);
  // The encoder word is split in two: 0x0005 above gives 5 and 0x0320 below gives 800.
  EXPECT_EQ(out[31], 5);
  EXPECT_EQ(out[32], 800);
  EXPECT_EQ(out[36], 1);
  EXPECT_EQ(out[40], 48);
  raw[7] = 0x10000;  // bit 16 replaced by bit 7 (clear)
  raw[6] = 0;
  raw[2] = INT32_MAX;
  ConvAsciiParaToModbus(raw, out);
  EXPECT_EQ(out[21], 0);
  EXPECT_EQ(out[0], INT32_MAX);  // held at the limit
  // Forward again, so nothing is swapped or negated: -2 * 2.5 = -5.
  EXPECT_EQ(out[1], -5);
}

TEST(PrgFile, FullFixtureRoundTrip) {
  const QString fixture = test::FixturePath("prg_full.prg");
  // Filled with 1 so that a word the reader failed to set would show when the file is written back
  // and compared.
  std::vector<uint16_t> words(kQntPrgFileWord, 1);
  int32_t count = -1;
  ASSERT_EQ(ReadPrssPrgFile(fixture, words.data(), &count), 0);
  EXPECT_EQ(count, 64);
  // Word 119 is a program's link, so program 1 goes on to program 2.
  EXPECT_EQ(words[1 * 128 + 119], 2);
  EXPECT_EQ(words[5 * 128 + 1], 1005);
  QTemporaryDir dir;
  const QString out = dir.filePath("p.prg");
  const QDateTime when = test::FixtureTime();
  ASSERT_EQ(WritePressProgramFile(out, 2, 0xAA000105, words.data(), &when), 0);
  EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(fixture));
  // Offline: controller ID 0.
  EXPECT_TRUE(FormatPressProgramFile(-1, 0xAA000105, words.data(), when).contains(QStringLiteral(";CTL=00000000")));
}

TEST(PrgFile, ReaderEdges) {
  // Program p has the 128 registers from 0x1000 + p * 0x80, with its link at offset 0x77: 1077 is
  // the link of program 0 and 10F7 that of program 1. The slots end at 2FFF, the last word of
  // program 63, so 3000 is ignored. The count is the highest program named plus one, and a link
  // must be -1 or lie below it. Count is not compared where the file is refused.
  struct {
    const char* Name;
    const char* Text;
    int Rc;
    int32_t Count;
  } cases[] = {
      {"one program, link none", "107F,0000\n1077,FFFF\n", 0, 1},
      {"one program, link itself", "107F,0000\n", 0, 1},
      {"one program, link beyond", "107F,0000\n1077,0001\n", kErrFileRead, 1},
      {"link below -1", "1077,FFFE\n", kErrFileRead, 1},
      {"linked programs", "10F7,0000\n1077,0001\n", 0, 2},
      {"addresses outside the slots ignored", "0FFF,1234\n3000,1234\n", 0, 0},
      {"bad digit at an ignored address", "0FFF,12G4\n", kErrFileRead, 0},
      {"key lines skipped whatever their value", ";CTL=zz\n;LENDEC_POS=q\n2FFF,0000\n", 0, 64},
      {"short line", "1000,12\n", kErrFileRead, 0},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("t.prg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray body(c.Text);
    body.replace("\n", "\r\n");
    test::WriteBytes(path, body);
    std::vector<uint16_t> words(kQntPrgFileWord, 7);
    int32_t count = -1;
    EXPECT_EQ(ReadPrssPrgFile(path, words.data(), &count), c.Rc);
    if (c.Rc != 0) continue;
    EXPECT_EQ(count, c.Count);
    // None of the good cases names word 100, so the 7 planted above can only have gone by the
    // reader clearing the array.
    EXPECT_EQ(words[100], 0);  // cleared first
  }
}

}  // namespace
}  // namespace tavi
