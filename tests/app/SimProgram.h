#pragma once
// The simulator program (build/sim/tavi-sim) on a pseudo-terminal link of
// its own, as scripts/run.sh starts it; stopped with the object. The test
// program is given the simulator's path as TAVI_SIM_EXE. What it prints on
// its error channel reaches the test's, but for the frames it traces. Its
// replies are kept (late) from its reply log (--reply-log, which adds a
// record and changes no reply), for a test that finds a reply missing.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "tests/app/AppTestUtil.h"
#include "tests/app/SimLate.h"

namespace tavi::test {

struct SimProgram {
  QProcess proc;
  QString link;
  // Set before Start: the simulator prints every frame (--verbose) and
  // Received() reads them; they are not passed on to the test's error
  // channel.
  bool traceLine = false;
  QByteArray trace;
  // The register or old-protocol controllers it answers as: two unless
  // --axes or --stations says otherwise (set by Start).
  int axes = 2;
  // Its stations and protocols (set by Start), and the replies it wrote.
  SimLateLog late;
  bool Start(QStringList args) {
    late.stations = {1, 2};
    late.startedUs = TimeGetUs();
    for (int i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == QLatin1String("--axes")) {
        late.stations.clear();
        for (int s = 1; s <= args[i + 1].toInt(); ++s) late.stations.push_back(s);
      }
      if (args[i] == QLatin1String("--stations")) {
        late.stations.clear();
        for (const QString& s : args[i + 1].split(u','))
          late.stations.push_back(s.toInt());
      }
      if (args[i] == QLatin1String("--protocol")) {
        late.modbus = args[i + 1] != QLatin1String("ascii");
        late.ascii = args[i + 1] != QLatin1String("modbus");
      }
    }
    axes = int(late.stations.size());
    link = QStringLiteral("/tmp/tavi-sim-program-%1").arg(::getpid());
    QFile::remove(link);
    if (traceLine) args << QStringLiteral("--verbose");
    replyLog_.setFileName(link + QStringLiteral(".replies"));
    replyLog_.remove();
    args << QStringLiteral("--reply-log") << replyLog_.fileName();
    late.fetch = [this] { TakeReplies(); };
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&proc, &QProcess::readyReadStandardError, [this] { TakeErrors(); });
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
    TakeErrors();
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
    TakeErrors();
    if (!pending_.isEmpty()) std::fwrite(pending_.constData(), 1, size_t(pending_.size()), stderr);
    QFile::remove(link);
    late.fetch = nullptr;
    replyLog_.close();
    replyLog_.remove();
  }

 private:
  // The lines the simulator has printed so far: the traced frames kept,
  // the others passed on, the late replies noted.
  void TakeErrors() {
    pending_ += proc.readAllStandardError();
    for (qsizetype nl = pending_.indexOf('\n'); nl >= 0; nl = pending_.indexOf('\n')) {
      const QByteArray line = pending_.left(nl + 1);
      pending_.remove(0, nl + 1);
      if (traceLine && (line.startsWith("<- ") || line.startsWith("-> "))) {
        trace += line;
        continue;
      }
      std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
  }
  // The replies logged since the last call (whole lines only).
  void TakeReplies() {
    if (!replyLog_.isOpen() && !replyLog_.open(QIODevice::ReadOnly)) return;
    replyPending_ += replyLog_.readAll();
    for (qsizetype nl = replyPending_.indexOf('\n'); nl >= 0; nl = replyPending_.indexOf('\n')) {
      if (const auto r = ParseSimReplyLine(replyPending_.left(nl))) late.Add(*r);
      replyPending_.remove(0, nl + 1);
    }
  }
  QByteArray pending_;
  QFile replyLog_;
  QByteArray replyPending_;
};

}  // namespace tavi::test
