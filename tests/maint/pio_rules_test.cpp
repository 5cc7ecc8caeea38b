// The PIO assignment's rules: the position-count choices, the check before
// writing, port bytes as registers and the assignment of a parameter file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "common/ErrCodes.h"
#include "data/CntlrModel.h"
#include "data/files/RecConv.h"
#include "parameter/PioCstmRules.h"

namespace tavi {
namespace {

// A row fits only if the inputs and the outputs both hold its fixed codes. The first case has code
// 3 on input port 3 but 0 on the output, so it stays at row 0, whose fixed ports end before port
// 3.
TEST(PioCstmRules, ChoiceThatFitsBothSides) {
  struct Case {
    const char* what;
    std::vector<uint8_t> in, out;
    int row;
  } cases[] = {
      // Port 3 holds PC4 on the input side only: 8 points does not fit.
      {"4 points", {1, 2, 11, 3, 0, 0, 0, 0}, {1, 2, 11, 0, 0, 0, 0, 0}, 0},
      {"8 points", {1, 2, 3, 11, 14, 0, 0, 0}, {1, 2, 3, 11, 0, 0, 0, 0}, 1},
      {"64 points", {1, 2, 3, 4, 5, 6, 11, 13}, {1, 2, 3, 4, 5, 6, 11, 16}, 4},
      {"no row", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    // The cases list eight ports; the remaining bytes stay 0.
    uint8_t in[kPioPortBytes] = {}, out[kPioPortBytes] = {};
    std::copy(c.in.begin(), c.in.end(), in);
    std::copy(c.out.begin(), c.out.end(), out);
    EXPECT_EQ(PioCstmFitRow(in, out), c.row) << c.what;
  }
  // -1 marks a port the choice leaves free, such as port 3 with 4 points or port 7 with 64. That
  // is why the 64-point case may hold 13 on one side and 16 on the other there.
  EXPECT_EQ(PioFixedCode(4, 7), -1);
  EXPECT_EQ(PioFixedCode(0, 3), -1);
  EXPECT_EQ(PioFixedCode(2, 4), 11);
}

TEST(PioCstmRules, CheckBeforeWriting) {
  const SCntlrModel* m = CntlrModelRow(44);
  const std::vector<int> in = PioAssignableCodes(m->EnbFncIoIn, kQntPioInFnc);
  const std::vector<int> out = PioAssignableCodes(m->EnbFncIoOut, kQntPioOutFnc);
  // The selections below are positions in these lists, not codes. The cases rely on position 0
  // being code 0, the one that may be repeated.
  ASSERT_EQ(in.front(), 0);
  // A position equal to the list's size is one past its end, so it stands for a code that may not
  // be assigned; -1 is refused in the same way.
  const int qi = int(in.size()), qo = int(out.size());
  struct Case {
    const char* what;
    int row;
    std::vector<int> selIn, selOut;
    int msg;
    QString arg;
  } cases[] = {
      {"no choice", -1, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 2119, {}},
      {"ports of code 0 may repeat", 0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0, {}},
      {"a port showing a code that may not be assigned", 0, {0, 0, 0, qi, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
       2117, QStringLiteral("IN 03")},
      {"inputs before outputs of a port", 0, {0, 0, 0, 0, -1, 0, 0, 0}, {0, 0, 0, 0, -1, 0, 0, 0}, 2117,
       QStringLiteral("IN 04")},
      {"one function on three outputs", 0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 2, 2}, 2118,
       QStringLiteral("OUT 04,OUT 06,OUT 07")},
      {"fixed ports are not checked", 4, {qi, qi, qi, qi, qi, qi, qi, 1}, {0, 0, 0, 0, 0, 0, 0, 1}, 0, {}},
  };
  // With row 4, ports 0 to 6 are fixed, so their out-of-range positions are ignored and only port
  // 7 is checked. In the repeated-function case, position 2 on outputs 4, 6 and 7 names all three
  // ports, not just the first clash.
  for (const Case& c : cases) {
    const SPioCheck r = PioCstmCheck(c.row, c.selIn.data(), c.selOut.data(), qi, qo, in, out);
    EXPECT_EQ(r.msg, c.msg) << c.what;
    EXPECT_EQ(r.arg, c.arg) << c.what;
  }
}

// The lower port goes into the high byte: 0x10 and 0x11 become 0x1011. The way back must restore
// all the bytes.
TEST(PioCstmRules, PortBytesAsRegisters) {
  uint8_t bytes[kPioPortBytes];
  for (int i = 0; i < kPioPortBytes; ++i) bytes[i] = uint8_t(0x10 + i);
  uint16_t regs[kPioPortRegs];
  PioPortsToRegs(bytes, regs);
  EXPECT_EQ(regs[0], 0x1011);
  EXPECT_EQ(regs[7], 0x1E1F);
  uint8_t back[kPioPortBytes] = {};
  PioRegsToPorts(regs, back);
  EXPECT_TRUE(std::equal(bytes, bytes + kPioPortBytes, back));
}

// A parameter file's register image: the map header, one directory entry
// for region 7, its item list and values.
struct FileImage {
  std::vector<uint16_t> v = std::vector<uint16_t>(65536, 0);
  // Word 0 starts the header and the only entry begins at word 8. The item count, value start and
  // item list thus land in words 10, 12 and 13, which the cases set to out-of-range figures.
  FileImage(uint16_t itemCnt, uint16_t start, uint16_t list) {
    v[1] = 8;  // words per entry
    v[2] = 1;  // entries
    v[8] = 0x0008;
    v[8 + 2] = itemCnt;
    v[8 + 4] = start;
    v[8 + 5] = list;
  }
  // Each item takes two words in both tables: the key is the first word of its list slot, and the
  // value is stored high word first.
  void Item(int index, int key, uint32_t value) {
    const uint32_t list = v[13], start = v[12];
    // The bad directories would make this write past the vector, so such words are dropped: with
    // the list at 0xFFFC, item 2 would land on 65536.
    if (list + 2 * index < 65536) v[list + 2 * index] = uint16_t(key);
    if (start + 2 * index + 1 < 65536) {
      v[start + 2 * index] = uint16_t(value >> 16);
      v[start + 2 * index + 1] = uint16_t(value);
    }
  }
  // A usual file: IOPN 5, inputs 01 02 0B 0D 0E 00 00 00, outputs 01 02 0B 10 0F 00 00 00.
  void Usual(uint32_t pattern = 5) {
    Item(0, 2, pattern);
    // Four ports per value, the first in the top byte: 0x01020B0D puts 0x0D on port 3, and the
    // next value's 0x0E goes to port 4.
    Item(1, 25, 0x01020B0D);
    Item(2, 26, 0x0E000000);
    Item(3, 29, 0x01020B10);
    Item(4, 30, 0x0F000000);
  }
};

TEST(PioCstmRules, AssignmentOfAParameterFile) {
  struct Case {
    const char* what;
    uint16_t itemCnt, start, list;
    uint32_t pattern;
    // -1 is a readable file whose pattern differs from the one asked for, here 5; kErrFileRead is
    // a directory pointing outside the 65536 words. An item count of 0xFFFF does so even from list
    // 0x1000.
    int rc;
  } cases[] = {
      {"taken over", 5, 0x2000, 0x1000, 5, 0},
      {"pattern of another model", 5, 0x2000, 0x1000, 0, -1},
      // The directory's words would index past the image.
      {"item list beyond the image", 5, 0x2000, 0xFFFC, 5, kErrFileRead},
      {"values beyond the image", 5, 0xFFFA, 0x1000, 5, kErrFileRead},
      {"item count beyond the image", 0xFFFF, 0x2000, 0x1000, 5, kErrFileRead},
  };
  for (const Case& c : cases) {
    FileImage f(c.itemCnt, c.start, c.list);
    f.Usual(c.pattern);
    // 9 appears nowhere in the file's assignment, so a port still holding it was not written.
    uint8_t in[kPioCstmPorts] = {9, 9, 9, 9, 9, 9, 9, 9}, out[kPioCstmPorts] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(DumpToPioPorts(f.v.data(), 5, in, out), c.rc) << c.what;
    if (c.rc == 0) {
      EXPECT_EQ(in[3], 0x0D);
      EXPECT_EQ(in[4], 0x0E);
      EXPECT_EQ(out[3], 0x10);
      EXPECT_EQ(out[4], 0x0F);
    } else {
      EXPECT_EQ(in[0], 9) << c.what << ": nothing changes";
    }
  }
}

TEST(PioCstmRules, ParameterFileReadErrors) {
  QTemporaryDir dir;
  // The file is closed when the lambda returns, so its text is on disk before the reader opens it
  // by the returned path.
  auto write = [&](const char* name, const QByteArray& text) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  };
  uint8_t in[kPioCstmPorts] = {}, out[kPioCstmPorts] = {};
  EXPECT_EQ(ReadPioCstmFile(dir.filePath(QStringLiteral("none.prm")), 5, in, out), kErrFileOpenRead);
  // G is no hex digit: the file opens but its text is refused, which gives a different code from
  // the missing file above.
  EXPECT_EQ(ReadPioCstmFile(write("bad.prm", "0001,0008\r\n0002,00G1\r\n"), 5, in, out), kErrFileRead);
  QByteArray good = ";comment\r\n0001,0008\r\n0002,0001\r\n0008,0008\r\n000A,0005\r\n000C,2000\r\n000D,1000\r\n";
  // Address and value pairs in hex, not in address order. The values of items 2 and 4 are left out
  // and the file is still accepted. Words 2002 and 2003 hold inputs 01 02 0B 0D, and the low byte
  // of 2007 is output port 3.
  const char* lines[] = {"1000,0002", "2000,0000", "2001,0005", "1002,0019", "2002,0102", "2003,0B0D",
                         "1004,001A", "1006,001D", "2006,0102", "2007,0B10", "1008,001E"};
  for (const char* l : lines) good += QByteArray(l) + "\r\n";
  EXPECT_EQ(ReadPioCstmFile(write("good.prm", good), 5, in, out), 0);
  EXPECT_EQ(in[2], 0x0B);
  EXPECT_EQ(out[3], 0x10);
}

}  // namespace
}  // namespace tavi
