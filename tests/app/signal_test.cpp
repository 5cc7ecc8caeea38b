// The program ended by the desktop (SIGTERM at a logout or shutdown, SIGHUP
// when its session goes) keeps its settings and history as the exit action
// does, and asks nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

unsigned ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

// True once the process catches SIGTERM and SIGHUP itself (the signals
// its kernel status lists as caught), within ms.
bool CatchesQuitSignals(const QProcess& p, int ms) {
  const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
  const unsigned long long want = (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1));
  for (int waited = 0; waited < ms && p.state() == QProcess::Running; waited += 50) {
    for (const QByteArray& line : ReadAll(status).split('\n'))
      if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) & want) == want) return true;
    QThread::msleep(50);
  }
  return false;
}

TEST(QuitSignals, SettingsAndHistoryAreSavedAsAtTheExitAction) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("share"));
    const QString folder = data + QStringLiteral("/Morvek/Kestrum");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A settings file of a few lines (the program writes all of its keys)
    // naming a port that does not exist, and a history of one file.
    const QString env = folder + QStringLiteral("/Tavi.env");
    const QString his = folder + QStringLiteral("/Tavi.his");
    const QString recent = home.filePath(QStringLiteral("table.prg"));
    {
      QFile f(env);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("Baud:115200\r\nAxis:1\r\nPrt :00000001\r\nPortDev:" + QFile::encodeName(home.filePath("none")) +
              "\r\n");
      QFile r(recent);
      ASSERT_TRUE(r.open(QIODevice::WriteOnly));
      QFile h(his);
      ASSERT_TRUE(h.open(QIODevice::WriteOnly));
      h.write(QFile::encodeName(recent) + "\r\n");
    }
    const QByteArray hisBefore = ReadAll(his);

    QProcess tavi;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("HOME"), home.path());
    e.insert(QStringLiteral("XDG_DATA_HOME"), data);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tavi.setProcessEnvironment(e);
    tavi.start(QStringLiteral(TAVI_EXE), {});
    ASSERT_TRUE(tavi.waitForStarted(10000));
    // Running, past its start: its own handlers of both signals are in
    // place (the connection scan has failed on the missing port and may
    // show its box). A loaded machine may take long to get there.
    ASSERT_TRUE(CatchesQuitSignals(tavi, 60000)) << "the program did not take over SIGTERM and SIGHUP";
    ASSERT_EQ(tavi.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(tavi.processId()), sig), 0);
    ASSERT_TRUE(tavi.waitForFinished(20000));
    EXPECT_EQ(tavi.exitStatus(), QProcess::NormalExit) << "the signal ended the program, not its default action";
    EXPECT_EQ(tavi.exitCode(), 0);

    const QByteArray saved = ReadAll(env);
    EXPECT_TRUE(saved.contains("Print:")) << "the settings were written: " << saved.constData();
    EXPECT_TRUE(saved.contains("Axis:1\r\n"));
    EXPECT_EQ(ModeOf(env), 0600u);
    EXPECT_TRUE(ReadAll(his).contains(QFile::encodeName(recent))) << "the history was kept";
  }
}

}  // namespace
