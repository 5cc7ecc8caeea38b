#pragma once
// The simulator program (build/sim/tavi-sim) on a pseudo-terminal link of
// its own, as scripts/run.sh starts it; stopped with the object. The test
// program is given the simulator's path as TAVI_SIM_EXE.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "tests/app/AppTestUtil.h"

namespace tavi::test {

struct SimProgram {
  QProcess proc;
  QString link;
  // Set before Start: the simulator prints every frame (--verbose) and
  // Received() reads them, in place of its messages going to the test's
  // error channel.
  bool traceLine = false;
  QByteArray trace;
  // The register or old-protocol controllers it answers as: two unless
  // --axes or --stations says otherwise (set by Start).
  int axes = 2;
  bool Start(QStringList args) {
    for (int i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == QLatin1String("--axes")) axes = args[i + 1].toInt();
      if (args[i] == QLatin1String("--stations")) axes = int(args[i + 1].split(u',').size());
    }
    link = QStringLiteral("/tmp/tavi-sim-program-%1").arg(::getpid());
    QFile::remove(link);
    if (traceLine) args << QStringLiteral("--verbose");
    proc.setProcessChannelMode(traceLine ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    // A test that ends abruptly (a sanitizer's report) takes its simulator
    // with it rather than leave it running.
    proc.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    proc.start(QStringLiteral(TAVI_SIM_EXE), QStringList{QStringLiteral("--link"), link} + args);
    if (!proc.waitForStarted(5000)) return false;
    // Sixteen simulated axes take one to two seconds to set up in a
    // sanitized build on a quiet machine, several times that beside load.
    return WaitFor([&] { return QFile::exists(link) || proc.state() == QProcess::NotRunning; }, 30000) &&
           QFile::exists(link);
  }
  // Every request the controllers have received so far, whole, in order
  // (with traceLine).
  std::vector<QByteArray> Received() {
    trace += proc.readAllStandardError();
    std::vector<QByteArray> out;
    const int end = int(trace.lastIndexOf('\n'));
    for (const QByteArray& l : trace.left(end < 0 ? 0 : end).split('\n'))
      if (l.startsWith("<- ")) out.push_back(QByteArray::fromHex(l.mid(3)));
    return out;
  }
  ~SimProgram() {
    if (proc.state() != QProcess::NotRunning) {
      proc.terminate();
      if (!proc.waitForFinished(3000)) proc.kill();
      proc.waitForFinished(1000);
    }
    QFile::remove(link);
  }
};

}  // namespace tavi::test
