// Times the data-file paths a user waits for: writing and reading a full
// register dump (every one of the 65,536 registers named once) and parsing
// a parameter file into its data set. The dump's write and read are set
// beside their goal of 5 ms each (the median of the runs), with their parts:
// building the text, converting it to the file's code page and the file
// itself (written whole and synced), and reading the file, converting it
// and parsing its lines.
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QFile>

#include "common/TextUtil.h"
#include "platform/CodePage.h"
#include "data/files/ParaFile.h"
#include "data/files/RegDump.h"

using namespace tavi;

namespace {

constexpr int kRuns = 21;
constexpr double kGoalMs = 5.0;

// Runs run kRuns times; prints best, median and mean, and beside goalMs
// (when above 0) whether the median is within it. The median in ms, or -1.
double Time(const char* what, const std::function<int()>& run, double goalMs = 0) {
  std::vector<double> ms;
  double sum = 0;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer t;
    t.start();
    const int rc = run();
    ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    if (rc != 0) {
      std::printf("%-44s failed with %d\n", what, rc);
      return -1;
    }
    sum += ms.back();
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf("%-44s best %7.2f  median %7.2f  mean %7.2f ms", what, ms.front(), median, sum / kRuns);
  if (goalMs > 0) std::printf("   goal %.0f ms: %s", goalMs, median <= goalMs ? "met" : "NOT MET");
  std::printf("\n");
  return median;
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const QString dumpPath = dir.filePath("full.bkx06");

  // A dump naming every register once: no directory of its own, one block
  // over the whole register space.
  std::vector<uint16_t> img(kQntDumpReg);
  for (int a = 0; a < kQntDumpReg; ++a) img[a] = static_cast<uint16_t>(a * 2654435761u >> 16);
  img[1] = img[2] = 0;
  SDumpSource src;
  src.Img = img.data();
  src.CntlrId = 0xAA000105;
  src.LenDec = 3;
  src.Spans.push_back({0, kQntDumpReg});
  const QDateTime when = QDateTime::currentDateTime();

  Time("write full dump (65,536 registers)", [&] { return WriteFileTextAll(dumpPath, FormatRegDump(src, when)); },
       kGoalMs);

  std::vector<uint16_t> values(kQntDumpReg);
  std::vector<uint8_t> present(kQntDumpReg);
  Time(
      "read full dump (65,536 registers)",
      [&] {
        uint32_t id = 0;
        int32_t dec = 0;
        return ReadRegDumpFileEx(dumpPath, values.data(), present.data(), &id, &dec);
      },
      kGoalMs);

  // The parts of the two.
  QString text;
  QByteArray bytes;
  Time("  write: build the text", [&] {
    text = FormatRegDump(src, when);
    return 0;
  });
  Time("  write: convert to the code page", [&] {
    bytes = EncodeText(text);
    return 0;
  });
  Time("  write: the file (whole, synced)", [&] { return WriteFileTextAll(dumpPath, text); });
  Time("  read: the file", [&] {
    QFile f(dumpPath);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    bytes = f.readAll();
    return 0;
  });
  Time("  read: convert from the code page", [&] {
    text = DecodeText(bytes);
    return 0;
  });
  Time("  read: parse the lines", [&] {
    uint32_t id = 0;
    int32_t dec = 0;
    return ParseRegDumpText(text, values.data(), present.data(), &id, &dec);
  });

  // A parameter file of a controller that reports all five information
  // regions with every built-in item (no item lists): about 1,100 lines.
  const QString paraPath = dir.filePath("full.prx06");
  {
    struct Area {
      uint16_t Id, Format, Items, Recs, Start;
    } areas[] = {{0x0006, 0, 36, 1, 0x1000}, {0x0007, 0x0100, 35, 1, 0x1100}, {0x0008, 0, 89, 1, 0x1200},
                 {0x0009, 0, 138, 1, 0x1400}, {0x000C, 0, 2, 2, 0x1600}};
    std::vector<uint16_t> p(kQntDumpReg, 0);
    std::vector<int> regs;
    p[1] = 8;
    p[2] = 5;
    for (int a = 0; a < 8; ++a) regs.push_back(a);
    for (int j = 0; j < 5; ++j) {
      const uint16_t e[8] = {areas[j].Id, areas[j].Format, areas[j].Items, areas[j].Recs, areas[j].Start, 0, 0, 0};
      for (int k = 0; k < 8; ++k) p[8 + 8 * j + k] = e[k], regs.push_back(8 + 8 * j + k);
    }
    for (const Area& a : areas)
      for (int r = 0; r < 2 * a.Items * a.Recs; ++r) p[a.Start + r] = static_cast<uint16_t>(r * 7), regs.push_back(a.Start + r);
    QString text = QStringLiteral(";CTL=AA000105\r\n;PC=05000210\r\n");
    for (int a : regs) text += QString::asprintf("%04X,%04X\r\n", a, p[a]);
    if (WriteFileTextAll(paraPath, text) != 0) std::printf("cannot write %s\n", qPrintable(paraPath));
  }
  Time("parse parameter file (set and fix-ups)", [&] {
    SParaDataSet set;
    uint32_t id = 0, pc = 0, chk = 0;
    return ReadParaModbusFile(paraPath, values.data(), present.data(), &set, &id, &pc, &chk);
  });
  return 0;
}
