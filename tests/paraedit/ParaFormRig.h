#pragma once
// Shared pieces of the parameter editor's window tests: simulated
// controllers on the in-process line, boxes answered per message, the
// window registered as the main window registers it, keys typed into its
// grids, and the request frames the controllers received.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>

#include "app/AxisWindows.h"
#include "app/SoftRst.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/ui/InfoCtgryForm.h"
#include "parameter/ParaDefTbl.h"
#include "tests/backup/BkupTestUtil.h"

namespace tavi::test {

inline bool Pump(const std::function<bool()>& cond, uint32_t ms) {
  const uint32_t start = TimeGetMs();
  while (!cond()) {
    if (DiffTimeMs(TimeGetMs(), start) > ms) return cond();
    QApplication::processEvents();
    SleepMs(2);
  }
  return true;
}

inline void PumpFor(uint32_t ms) { Pump([] { return false; }, ms); }

// Every box recorded; answered by message number (kIdYes / kIdOk by default).
struct Boxes {
  Boxes() {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      texts << r.text;
      for (const auto& [msg, fn] : on)
        if (r.text == MsgText(msg)) return fn();
      return (r.flags & 0xF) == kMbOkCancel ? int(kIdOk) : int(kIdYes);
    });
  }
  ~Boxes() { SetMsgBoxHook({}); }
  void Answer(int msg, int id) {
    on[msg] = [id] { return id; };
  }
  bool Shown(int msg) const { return texts.contains(MsgText(msg)); }
  // An alarm box of the code (its text starts with the three-digit code).
  bool ShownCode(int code) const {
    const QString head = QString::asprintf("%03X : ", code);
    for (const QString& t : texts)
      if (t.startsWith(head)) return true;
    return false;
  }
  QStringList texts;
  std::map<int, std::function<int()>> on;
};

// A request frame: station, function, first register (or coil, or maker
// command in fc 0x45 as cmd) and count.
struct Frame {
  int station = 0, fc = 0, start = 0, count = 0, cmd = -1, p1 = 0;
};
inline std::vector<Frame> Frames(const std::vector<sim::Bytes>& raw, size_t from = 0) {
  std::vector<Frame> out;
  for (size_t i = from; i < raw.size(); ++i) {
    const sim::Bytes& b = raw[i];
    if (b.size() < 4) continue;
    Frame f;
    f.station = b[0];
    f.fc = b[1];
    if (f.fc == 0x45 && b.size() >= 6) {
      f.cmd = b[3];
      f.p1 = (b[4] << 8) | b[5];
    } else if (b.size() >= 6) {
      f.start = (b[2] << 8) | b[3];
      f.count = (b[4] << 8) | b[5];
    }
    out.push_back(f);
  }
  return out;
}

// The first registers of the register writes (function 0x10) among them.
inline std::vector<int> WriteStarts(const std::vector<Frame>& frames) {
  std::vector<int> out;
  for (const Frame& f : frames)
    if (f.fc == 0x10) out.push_back(f.start);
  return out;
}

// The window as the main window's factory sets it up.
class ParaFormRig : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterParaDefTbl();
    EnvSetting.ModeManu = 0;
    EnvSetting.ModeMaker = 0;
    EnvSetting.Axis = 15;
    EnvSetting.ParaWrtAxisMask = 0;
    EnvSetting.Flg0 = 0;
    EnvSetting.SysPass = QString::fromLatin1(kPassDefault);  // no system password
    SEditParaModbusEnv env;
    env.restart = [this](int axis) {
      restarts.push_back(axis);
      return SoftRstCntlr(axis);
    };
    env.saveDialog = [this](QWidget*, const QString&, const QString& ext, const QString&, int, const QString& name,
                            QString* path) {
      if (savePath.isEmpty()) return -1;
      savedExt = ext;
      savedName = name;
      *path = savePath;
      return 0;
    };
    env.selectAxes = [this](QWidget*, int) { return selectMask; };
    env.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); };
    SetEditParaModbusEnv(env);
    SSoftRstHost host;
    host.closeFormAxis = [](int axis) { return CloseFormAxis(axis, AxisWins(), {}); };
    SetSoftRstHost(host);
  }
  void TearDown() override {
    for (auto& w : windows)
      if (w) delete w.data();
    SetEditParaModbusEnv({});
    SetSoftRstHost({});
    AxisBusyMask = 0;
    EnvSetting.ParaWrtAxisMask = 0;
    SetParaDefTbl(nullptr);
  }

  TEditParaModbusForm* Track(TEditParaModbusForm* f) {
    f->SetTickMs(10);
    f->SetStallLimitMs(stallMs);
    windows.push_back(f);
    return f;
  }
  // An online window, registered per axis, after its read.
  TEditParaModbusForm* Online(int axis, bool sysMode = false) {
    auto* f = Track(new TEditParaModbusForm(nullptr, sysMode, axis));
    EXPECT_EQ(f->OpenResult(), 0);
    QPointer<TEditParaModbusForm> p(f);
    AxisWinOps ops;
    ops.closeUnlessBusy = [p] { return !p || p->CloseIfIdle() == 0; };
    ops.close = [p] {
      if (p) p->close();
    };
    const int id = AxisWins().Add(AxisWinKind::EditParaModbus, axis, 0, ops);
    QObject::connect(f, &QObject::destroyed, [id] { AxisWins().Remove(id); });
    f->show();
    EXPECT_TRUE(Pump([p] { return !p || p->Step() == 0; }, 5000));
    return f;
  }
  TEditParaModbusForm* File(const QString& path, bool sysMode = false) {
    auto* f = Track(new TEditParaModbusForm(nullptr, path, sysMode));
    if (f->OpenResult() == 0) f->show();
    return f;
  }
  // Sends and waits until the transfer has ended (a restart within it
  // waits for the controller with the program's own reply time-out).
  void Send(TEditParaModbusForm* f) {
    QPointer<TEditParaModbusForm> p(f);
    f->tbSaveCtlClick();
    EXPECT_TRUE(Pump([p] { return !p || p->Step() == 0; }, 30000));
  }
  // Types a text into list row `row` (No. row + 1) and presses Enter.
  static void Type(TEditParaModbusForm* f, int tbl, int row, const QString& text) {
    QTableWidget* g = f->Grid(tbl);
    g->setCurrentCell(row, 2);
    for (QChar c : text) {
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(g, &e);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(g, &enter);
  }
  static QString Cell(TEditParaModbusForm* f, int tbl, int row) { return f->Grid(tbl)->item(row, 2)->text(); }
  QString TempPath(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  std::vector<QPointer<TEditParaModbusForm>> windows;
  std::vector<int> restarts;
  QString savePath;
  QString savedExt, savedName;
  int32_t selectMask = 0;
  uint32_t stallMs = 3000;
};

// Closes the comparison table of the region versions whenever it shows.
struct InfoTableCloser {
  InfoTableCloser() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (InfoCtgryForm && InfoCtgryForm->isVisible()) {
        ++shown;
        InfoCtgryForm->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
      }
    });
    timer.start(5);
  }
  QTimer timer;
  int shown = 0;
};

}  // namespace tavi::test
