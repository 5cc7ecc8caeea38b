/*
 * Ties PIO function codes, port bytes, registers and the choices of position count together.
 * PioFixedCode is the shared rule: both fitting a choice to a controller's ports and checking a
 * user's selection ask it which ports are fixed and which are free. The functions keep no state
 * between calls.
 */
#include "parameter/PioCstmRules.h"

#include <QStringList>

#include <vector>

#include "data/files/RecConv.h"
#include "data/files/RegDump.h"

namespace tavi {

namespace {
constexpr int kMsgNoChoice = 2119;
constexpr int kMsgNotAssignable = 2117;
constexpr int kMsgSameFunction = 2118;
constexpr uint32_t kImageRegs = 65536;
}  // namespace

// Row 3 gives 4 << 3 = 32; the range test also keeps the shift count valid, and a bad row yields
// 0.
int PioCstmPositions(int row) { return row >= 0 && row < kQntPioCstmRow ? 4 << row : 0; }
int PioCstmRowMsg(int row) { return 1562 + row; }

// Row 0 fixes ports 0 and 1 to codes 1 and 2 and port 2 to the start, leaving 3 to 7 free; row 4
// leaves just port 7.
int PioFixedCode(int row, int port) {
  if (row < 0 || row >= kQntPioCstmRow || port < 0) return -1;
  // Row r uses r + 2 position-command ports (codes 1..r + 2), then the start.
  if (port < row + 2) return port + 1;
  if (port == row + 2) return kPioFncStart;
  return -1;
}

// No two rows can both fit: where row r wants the start code 11 at port r + 2, a higher row wants
// code r + 3, at most 6.
int PioCstmFitRow(const uint8_t in[kPioPortBytes], const uint8_t out[kPioPortBytes]) {
  for (int row = 0; row < kQntPioCstmRow; ++row) {
    bool fits = true;
    for (int p = 0; p < kPioCstmPorts && fits; ++p) {
      const int code = PioFixedCode(row, p);
      fits = code < 0 || (in[p] == code && out[p] == code);
    }
    if (fits) return row;
  }
  return -1;
}

std::vector<int> PioAssignableCodes(const uint8_t* flags, int count) {
  std::vector<int> codes;
  for (int c = 0; flags && c < count; ++c)
    if (flags[c]) codes.push_back(c);
  return codes;
}

QString PioPortLabel(int side, int port) {
  return QString::asprintf(side == 0 ? "IN %02d" : "OUT %02d", port);
}

SPioCheck PioCstmCheck(int row, const int selIn[kPioCstmPorts], const int selOut[kPioCstmPorts], int qntIn,
                       int qntOut, const std::vector<int>& codesIn, const std::vector<int>& codesOut) {
  SPioCheck r;
  if (row < 0 || row >= kQntPioCstmRow) {
    r.msg = kMsgNoChoice;
    return r;
  }
  const int* sels[2] = {selIn, selOut};
  const int qnt[2] = {qntIn, qntOut};
  const std::vector<int>* codes[2] = {&codesIn, &codesOut};
  for (int p = 0; p < kPioCstmPorts; ++p) {
    if (PioFixedCode(row, p) >= 0) continue;
    for (int side = 0; side < 2; ++side) {
      const int sel = sels[side][p];
      r.side = side;
      r.port = p;
      // This range test must come before the lookup below, which uses sel as an index; qntIn and
      // qntOut must not exceed the sizes of the code lists.
      if (sel < 0 || sel >= qnt[side]) {
        r.msg = kMsgNotAssignable;
        r.arg = PioPortLabel(side, p);
        return r;
      }
      // Function code 0 may stand on several ports, so it skips the duplicate search.
      if ((*codes[side])[sel] == 0) continue;
      QStringList same{PioPortLabel(side, p)};
      for (int q = 0; q < kPioCstmPorts; ++q)
        if (q != p && PioFixedCode(row, q) < 0 && sels[side][q] == sel) same << PioPortLabel(side, q);
      if (same.size() > 1) {
        r.msg = kMsgSameFunction;
        r.arg = same.join(QLatin1Char(','));
        return r;
      }
    }
  }
  return SPioCheck{};
}

void PioPortsToRegs(const uint8_t bytes[kPioPortBytes], uint16_t regs[kPioPortRegs]) {
  for (int k = 0; k < kPioPortRegs; ++k) regs[k] = static_cast<uint16_t>(bytes[2 * k] << 8 | bytes[2 * k + 1]);
}

void PioRegsToPorts(const uint16_t regs[kPioPortRegs], uint8_t bytes[kPioPortBytes]) {
  for (int k = 0; k < kPioPortRegs; ++k) {
    bytes[2 * k] = static_cast<uint8_t>(regs[k] >> 8);
    bytes[2 * k + 1] = static_cast<uint8_t>(regs[k] & 0xFF);
  }
}

int ReadPioCstmFile(const QString& path, int pattern, uint8_t in[kPioCstmPorts], uint8_t out[kPioCstmPorts]) {
  // Room for the whole 16-bit address range; in and out stay untouched when reading the file
  // fails.
  std::vector<uint16_t> image(kImageRegs, 0);
  std::vector<uint8_t> present(kImageRegs, 0);
  uint32_t ctlId = 0;
  const int rc = ReadRegDumpFile(path, image.data(), present.data(), &ctlId);
  if (rc != 0) return rc;
  return DumpToPioPorts(image.data(), pattern, in, out);
}

}  // namespace tavi
