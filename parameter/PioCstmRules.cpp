#include "parameter/PioCstmRules.h"

#include <QStringList>

#include <vector>

#include "common/ErrCodes.h"
#include "data/RegMap.h"
#include "data/files/RegDump.h"

namespace tavi {

namespace {
constexpr int kMsgNoChoice = 2119;
constexpr int kMsgNotAssignable = 2117;
constexpr int kMsgSameFunction = 2118;
constexpr int kRegion = 7;
constexpr int kKeyPattern = 2;   // item (7,1) + 1
constexpr int kKeyInputs = 25;   // item (7,24) + 1
constexpr int kKeyOutputs = 29;  // item (7,28) + 1
constexpr uint32_t kImageRegs = 65536;
}  // namespace

int PioCstmPositions(int row) { return row >= 0 && row < kQntPioCstmRow ? 4 << row : 0; }
int PioCstmRowMsg(int row) { return 1562 + row; }

int PioFixedCode(int row, int port) {
  if (row < 0 || row >= kQntPioCstmRow || port < 0) return -1;
  // Row r uses r + 2 position-command ports (codes 1..r + 2), then the start.
  if (port < row + 2) return port + 1;
  if (port == row + 2) return kPioFncStart;
  return -1;
}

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
      if (sel < 0 || sel >= qnt[side]) {
        r.msg = kMsgNotAssignable;
        r.arg = PioPortLabel(side, p);
        return r;
      }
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

int PioCstmFromImage(const uint16_t* image, int pattern, uint8_t in[kPioCstmPorts], uint8_t out[kPioCstmPorts]) {
  uint16_t entry[kQntAreaField] = {};
  if (CopyDumpDirEntry(kRegion, image, entry) != 0) return kErrFileRead;
  const uint32_t items = entry[kAreaFldItemCnt];
  const uint32_t values = entry[kAreaFldStart];
  const uint32_t list = entry[kAreaFldItemList];
  // The directory's words come from the file: the item list and the values
  // they name must lie inside the image.
  if (list == 0 || list + 2 * items > kImageRegs || values + 2 * items > kImageRegs) return kErrFileRead;
  auto valueOf = [&](int key, uint32_t regs) -> int64_t {
    for (uint32_t i = 0; i < items; ++i)
      if (image[list + 2 * i] == key) {
        const uint32_t at = values + 2 * i;
        return at + regs <= kImageRegs ? int64_t(at) : -2;
      }
    return -1;
  };
  const int64_t pat = valueOf(kKeyPattern, 2);
  if (pat == -2) return kErrFileRead;
  if (pat < 0 || (int32_t(image[pat]) << 16 | image[pat + 1]) != pattern) return -1;
  const int64_t ins = valueOf(kKeyInputs, 4), outs = valueOf(kKeyOutputs, 4);
  if (ins < 0 || outs < 0) return kErrFileRead;
  for (int k = 0; k < 4; ++k) {
    in[2 * k] = static_cast<uint8_t>(image[ins + k] >> 8);
    in[2 * k + 1] = static_cast<uint8_t>(image[ins + k] & 0xFF);
    out[2 * k] = static_cast<uint8_t>(image[outs + k] >> 8);
    out[2 * k + 1] = static_cast<uint8_t>(image[outs + k] & 0xFF);
  }
  return 0;
}

int ReadPioCstmFile(const QString& path, int pattern, uint8_t in[kPioCstmPorts], uint8_t out[kPioCstmPorts]) {
  std::vector<uint16_t> image(kImageRegs, 0);
  std::vector<uint8_t> present(kImageRegs, 0);
  uint32_t ctlId = 0;
  const int rc = ReadRegDumpFile(path, image.data(), present.data(), &ctlId);
  if (rc != 0) return rc;
  return PioCstmFromImage(image.data(), pattern, in, out);
}

}  // namespace tavi
