// bench_oldpara: the figures of the old-protocol parameter editor.
//
//   - Opening a window on a parameter file of 48 raw parameters, in either
//     view, from construction until it has been shown: against 100 ms.
//   - The read of the 48 raw words when an online window opens, and the
//     write of all of them with the store, over the in-process line with
//     wire pacing at 38,400 bps: from the first request to the last reply
//     against 110 % of the wire time of their frames (every byte at 10
//     bits); and until the window is idle again, which adds up to one tick
//     of its 100 ms timer per step (read 2, write 2) and the 100 ms the
//     write leaves the store frame. The wire time counts every byte at 10
//     bits and, as the simulator paces its replies, 3.5 character times of
//     silence after each frame. The time per exchange beyond the wire is
//     printed as well.
//
//   bench_oldpara [runs]   (default 5)
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/DataHooks.h"
#include "data/files/OldParaFile.h"
#include "link/AsciiSeq.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "parameter/ui/EditParaForm.h"
#include "parameter/ParaDefTbl.h"
#include "platform/Clock.h"
#include "platform/FakeLine.h"
#include "sim/SimAscii.h"
#include "sim/SimServer.h"

using namespace tavi;

namespace {

constexpr int kBps = 38400;
constexpr int kBaudIdx = 2;  // 38,400 bps
constexpr double kTickS = 0.100;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Settings final : IDataSettings {
  int Prt() const override { return 0; }
};

// Bytes of the frames that crossed the line and when the last one did.
struct Wire {
  std::mutex m;
  uint64_t bytes = 0, frames = 0;
  double first = 0, last = 0;
  void Reset() {
    std::lock_guard<std::mutex> g(m);
    bytes = frames = 0;
    first = last = 0;
  }
  void Add(size_t n) {
    std::lock_guard<std::mutex> g(m);
    const double t = Now();
    if (frames == 0) first = t;
    last = t;
    bytes += n;
    ++frames;
  }
  double Seconds() {
    std::lock_guard<std::mutex> g(m);
    return (static_cast<double>(bytes) + 3.5 * static_cast<double>(frames)) * 10.0 / kBps;
  }
};

bool WaitIdle(TEditParaForm* f, double limitS) {
  const double t0 = Now();
  while (f->Step() != 0 && Now() - t0 < limitS) {
    QApplication::processEvents();
    SleepMs(1);
  }
  return f->Step() == 0;
}

struct Figure {
  std::vector<double> onWire, idle;
  double wire = 0;
  uint64_t frames = 0;
};

void Report(const char* what, Figure& f, int steps, double extraS) {
  std::sort(f.onWire.begin(), f.onWire.end());
  std::sort(f.idle.begin(), f.idle.end());
  const double bound = 1.10 * f.wire;
  const double beyond = (f.onWire[f.onWire.size() / 2] - f.wire) / (static_cast<double>(f.frames) / 2);
  const double idleBound = bound + steps * kTickS + extraS;
  std::printf("%-18s first request to last reply: median %6.1f ms, worst %6.1f ms; wire %6.1f ms (%llu frames),"
              " bound 1.10 x wire = %6.1f ms (%s); beyond the wire %.2f ms an exchange\n"
              "%-18s until the window is idle: median %6.1f ms, worst %6.1f ms; bound + %d ticks%s = %6.1f ms (%s)\n",
              what, f.onWire[f.onWire.size() / 2] * 1e3, f.onWire.back() * 1e3, f.wire * 1e3,
              static_cast<unsigned long long>(f.frames), bound * 1e3, f.onWire.back() <= bound ? "worst within" : "worst ABOVE",
              beyond * 1e3,
              "", f.idle[f.idle.size() / 2] * 1e3, f.idle.back() * 1e3, steps, extraS > 0 ? " + store wait" : "",
              idleBound * 1e3, f.idle.back() <= idleBound ? "worst within" : "worst ABOVE");
}

void TypeValue(TEditParaForm* f, int row, const QString& text) {
  f->Grid()->setCurrentCell(row, 2);
  for (QChar c : text) {
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(f->Grid(), &e);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(f->Grid(), &enter);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  RegisterParaDefTbl();
  Settings settings;
  SetDataSettings(&settings);
  EnvSetting.Prt = 0;
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  SetMsgBoxHook([](const MsgBoxRequest& r) { return r.text == MsgText(213) ? int(kIdNo) : int(kIdYes); });

  sim::CSimAsciiLine line;
  sim::SAsciiAxisConfig cfg;
  cfg.Model = 3;
  sim::CSimAsciiAxis& ctl = line.AddAxis(cfg);
  Wire wire;
  FakeLinePair pair;
  auto dev = pair.TakeEnd(1);
  dev->Open("sim", kBps, nullptr);
  sim::CSimServer server(std::make_unique<sim::CSimAsciiFrontEnd>(line), std::move(dev));
  server.SetPacing(true);
  server.SetTrace([&wire](bool, const uint8_t*, size_t n) { wire.Add(n); });
  server.Start();
  CommUnit().SetLine(pair.TakeEnd(0));
  if (CommUnit().Open("fake", kBaudIdx) != 0) {
    std::fprintf(stderr, "port not opened\n");
    return 1;
  }
  SCommTimes times;
  auto thread = std::make_unique<TCommThread>(CommUnit(), kProtocolAscii, false, times);
  thread->Start();
  SetAxisCnct(0, 1);
  SetAxisModel(0, 3);

  std::printf("Old-protocol parameter editor, model row 3 (48 raw words), ASCII frames at %d bps with wire\n"
              "pacing, the window's timer at %.0f ms; %d runs.\n",
              kBps, kTickS * 1e3, runs);
  {
    QTableWidget warm(3, 3);
    warm.setItem(0, 0, new QTableWidgetItem(QStringLiteral("ﾊﾟﾗﾒｰﾀ")));
    warm.show();
    QApplication::processEvents();
  }

  Figure reads, writes;
  for (int r = 0; r < runs; ++r) {
    wire.Reset();
    double t0 = Now();
    auto* f = new TEditParaForm(nullptr, true, true, 0);
    if (!WaitIdle(f, 30)) {
      std::fprintf(stderr, "read did not end\n");
      return 1;
    }
    reads.idle.push_back(Now() - t0);
    reads.onWire.push_back(wire.last - wire.first);
    reads.wire = wire.Seconds();
    reads.frames = wire.frames;

    TypeValue(f, 0x0D, QString::asprintf("%08X", 20 + r));
    const int stores = ctl.ParaStores();
    wire.Reset();
    t0 = Now();
    f->tbSaveCtlClick();
    if (!WaitIdle(f, 30)) {
      std::fprintf(stderr, "write did not end\n");
      return 1;
    }
    writes.idle.push_back(Now() - t0);
    SleepMs(50);
    if (ctl.ParaStores() != stores + 1) {
      std::fprintf(stderr, "no store\n");
      return 1;
    }
    writes.onWire.push_back(wire.last - wire.first);
    writes.wire = wire.Seconds();
    writes.frames = wire.frames;
    delete f;
  }

  // Files of 48 raw words, opened in both views.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.pmx02"));
  int32_t raw[kQntRawPara] = {};
  for (int i = 0; i < kQntRawPara; ++i) raw[i] = ctl.Para(i);
  WriteOldParaFile(path, 3, raw, -1, QDateTime::currentDateTime());
  std::vector<double> opens[2];
  for (int r = 0; r < runs; ++r)
    for (int view = 0; view < 2; ++view) {
      const double t0 = Now();
      auto* f = new TEditParaForm(nullptr, false, view == 1, -1);
      if (f->ReadFilePara(path) != 0) {
        std::fprintf(stderr, "file not read\n");
        return 1;
      }
      f->show();
      QApplication::processEvents();
      opens[view].push_back(Now() - t0);
      delete f;
    }

  Report("read of 48 words", reads, 2, 0);
  Report("write of 48 words", writes, 2, 0.100);
  for (int view = 0; view < 2; ++view) {
    std::sort(opens[view].begin(), opens[view].end());
    std::printf("file window, %s median %6.1f ms, worst %6.1f ms; bound 100 ms: %s\n",
                view ? "system view:" : "user view:  ", opens[view][opens[view].size() / 2] * 1e3,
                opens[view].back() * 1e3, opens[view].back() <= 0.100 ? "within" : "ABOVE");
  }
  thread.reset();
  server.Stop();
  CommUnit().Close();
  CommUnit().SetLine(nullptr);
  SetDataSettings(nullptr);
  return 0;
}
