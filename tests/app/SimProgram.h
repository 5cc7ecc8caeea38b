#pragma once
// The simulator program (build/sim/tavi-sim) on a pseudo-terminal link of
// its own, as scripts/run.sh starts it; stopped with the object. The test
// program is given the simulator's path as TAVI_SIM_EXE. What it prints on
// its error channel reaches the test's, but for the frames it traces. The
// requests it took in and its replies are kept (late) from its reply log
// (--reply-log, which adds a record and changes no reply), for a test that
// finds a reply missing.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "tests/app/AppTestUtil.h"
#include "tests/app/SimLate.h"

namespace tavi::test {

// A line for the control channel (FIFO) of a simulator started with
// --control: true once the simulator has taken it.
inline bool SimControl(const std::string& fifo, const std::string& line) {
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool taken = written && WaitFor([fd] {
    int waiting = 0;
    return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
  }, 5000);
  ::close(fd);
  return taken;
}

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
  // A frame of the trace: a request received (whole) or a reply sent, and
  // when (TimeGetUs: the request came whole, the reply began to leave).
  struct Frame {
    bool request = false;
    QByteArray bytes;
    uint64_t atUs = 0;
  };
  // Every frame traced so far, in order (with traceLine). The lines are
  // read once: a test may ask as often as its waits look.
  const std::vector<Frame>& Frames() {
    TakeErrors();
    for (qsizetype nl = trace.indexOf('\n', parsed_); nl >= 0; nl = trace.indexOf('\n', parsed_)) {
      const QByteArray l = trace.mid(parsed_, nl - parsed_);
      parsed_ = nl + 1;
      if (!l.startsWith("<- ") && !l.startsWith("-> ")) continue;
      const qsizetype at = l.indexOf('@');
      Frame f;
      f.request = l.startsWith("<- ");
      f.bytes = QByteArray::fromHex(l.mid(3, at < 0 ? -1 : at - 3));
      f.atUs = at < 0 ? 0 : l.mid(at + 1).toULongLong();
      frames_.push_back(std::move(f));
    }
    return frames_;
  }
  // Every request the controllers have received so far, whole, in order
  // (with traceLine).
  std::vector<QByteArray> Received() {
    std::vector<QByteArray> out;
    for (const Frame& f : Frames())
      if (f.request) out.push_back(f.bytes);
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
  // The requests taken in and the replies logged since the last call
  // (whole lines only).
  void TakeReplies() {
    if (!replyLog_.isOpen() && !replyLog_.open(QIODevice::ReadOnly)) return;
    replyPending_ += replyLog_.readAll();
    for (qsizetype nl = replyPending_.indexOf('\n'); nl >= 0; nl = replyPending_.indexOf('\n')) {
      const QByteArray line = replyPending_.left(nl);
      if (const auto r = ParseSimReplyLine(line))
        late.Add(*r);
      else if (const auto t = ParseSimTakenLine(line))
        late.AddTaken(*t);
      else if (const auto d = ParseSimDroppedLine(line))
        late.AddDropped(*d);
      replyPending_.remove(0, nl + 1);
    }
  }
  QByteArray pending_;
  qsizetype parsed_ = 0;  // how much of the trace Frames has read
  std::vector<Frame> frames_;
  QFile replyLog_;
  QByteArray replyPending_;
};

}  // namespace tavi::test
