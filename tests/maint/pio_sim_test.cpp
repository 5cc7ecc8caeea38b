// The PIO assignment dialog against a simulated free-assignment
// controller, offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <vector>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/ui/PioCustomForm.h"
#include "tests/maint/MaintRig.h"

namespace tavi {
namespace {

// Drives the PIO assignment dialog through its own widgets and checks the result in the simulated
// controller's items, its store count and the recorded message boxes. A test places port items
// with Controller, then gives Run a callback that edits combo boxes, clicks Save or loads a file
// while the dialog is modal. The dialog closes itself with 1 after a finished write but stays open
// after a refusal, so those callbacks end with done(2).
constexpr uint16_t kTypeFreeIo = 0xAC3E;  // model row 44

class PioSim : public test::MaintSimRig {
 protected:
  void SetUp() override {
    MaintSimRig::SetUp();
    // Yes/No boxes other than the restart question, text 213, get Yes, so a test reaches the write
    // without handling them. restartAnswer is read when the box appears, so a test may set it
    // after SetUp.
    answer = [this](const MsgBoxRequest& r) {
      return (r.flags & 0xF) == kMbYesNo ? (r.text == MsgText(213) ? restartAnswer : kIdYes) : kIdOk;
    };
  }

  // Inputs and outputs of ports 0..15 as items (7,24..27) and (7,28..31).
  sim::CSimAxis& Controller(std::vector<uint32_t> in, std::vector<uint32_t> out, bool direct = false, int axis = 0) {
    sim::SAxisConfig c;
    c.Station = axis + 1;
    c.TypeCode = kTypeFreeIo;
    c.DirectConnection = direct;
    sim::CSimAxis& a = bus.AddAxis(c);
    // Each item packs four ports with the lowest port in the highest byte, so item 24 + i covers
    // input ports 4i to 4i + 3. 0x0E0F0000 in item 25 means code 14 at port 4 and code 15 at port
    // 5.
    for (int i = 0; i < 4; ++i) {
      a.SetItemLong(7, 24 + i, 0, in[i]);
      a.SetItemLong(7, 28 + i, 0, out[i]);
    }
    test::InstallSimMap(axis, a);
    // The link is started once, with axis 0; controllers for higher axes join the bus while it is
    // already running.
    if (axis == 0) StartLink();
    return a;
  }

  // Opens the dialog, waits for its read, runs act, and returns its result.
  int Run(std::function<void(TPioCustomForm*)> act, int axis = 0) {
    auto* f = new TPioCustomForm(nullptr, axis);
    f->findChild<QTimer*>(QStringLiteral("TimerJob"))->setInterval(10);
    // Queued before ShowModal because that call blocks; the timer fires inside the modal loop,
    // where up to 5 s are allowed for the read to end before act runs.
    QTimer::singleShot(0, [f, act] {
      ASSERT_TRUE(test::PumpUntil([f] { return !f->Busy(); }, 5000));
      act(f);
    });
    return f->ShowModal();
  }
  static QComboBox* Box(TPioCustomForm* f, const char* side, int port) {
    return f->findChild<QComboBox*>(QStringLiteral("cmb%1%2").arg(QLatin1String(side)).arg(port));
  }
  static int IndexOf(int side, int code) {
    const SCntlrModel* m = CntlrModelRow(44);
    int i = 0;
    // The combo box lists just the codes the model row enables, so the index is the count of
    // enabled codes below this one. With codes 0, 1 and 3 enabled, code 3 sits at index 2. The
    // code itself must be enabled, or the result is the index of the next enabled one.
    for (int c = 0; c < code; ++c) i += (side == 0 ? m->EnbFncIoIn : m->EnbFncIoOut)[c] ? 1 : 0;
    return i;
  }
  static void Save(TPioCustomForm* f) { f->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"))->click(); }

  int restartAnswer = kIdNo;
};

TEST_F(PioSim, WritesTheAssignmentAndKeepsThePortsItDoesNotShow) {
  // 8 points; ports 8..15 hold functions the dialog never shows.
  sim::CSimAxis& ctl =
      Controller({0x0102030B, 0x0E000000, 0x11223344, 0x55667788}, {0x0102030B, 0x10000000, 0x99AABBCC, 0xDDEEFF01});
  EXPECT_EQ(Run([](TPioCustomForm* f) {
              // Codes 1, 2, 3, 11 at ports 0 to 3 mean 8 points, index 1. Code 11 at port 2 goes
              // with 4 points in the tests below, and at port 4 with 16.
              EXPECT_EQ(f->findChild<CRadioGroup*>(QStringLiteral("rgSlctQntPos"))->ItemIndex(), 1);
              EXPECT_FALSE(Box(f, "In", 3)->isEnabled());
              EXPECT_EQ(Box(f, "In", 4)->currentIndex(), IndexOf(0, 14));
              Box(f, "In", 5)->setCurrentIndex(IndexOf(0, 15));   // HOME
              Box(f, "Out", 5)->setCurrentIndex(IndexOf(1, 13));  // MOVE
              Save(f);
            }),
            1);
  EXPECT_EQ(ctl.ItemLong(7, 24), 0x0102030Bu);
  EXPECT_EQ(ctl.ItemLong(7, 25), 0x0E0F0000u);
  EXPECT_EQ(ctl.ItemLong(7, 28), 0x0102030Bu);
  EXPECT_EQ(ctl.ItemLong(7, 29), 0x100D0000u);
  EXPECT_EQ(ctl.ItemLong(7, 26), 0x11223344u) << "ports 8..15 as the controller held them";
  EXPECT_EQ(ctl.ItemLong(7, 27), 0x55667788u);
  EXPECT_EQ(ctl.ItemLong(7, 30), 0x99AABBCCu);
  EXPECT_EQ(ctl.ItemLong(7, 31), 0xDDEEFF01u);
  EXPECT_EQ(ctl.Stores(), 1);
  // Guards the index below: with fewer than two boxes, size() - 2 would wrap round or miss the
  // restart question.
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2], MsgText(213));
  EXPECT_EQ(boxes.back(), MsgText(405));
}

TEST_F(PioSim, ChecksRefuseTheWrite) {
  struct Case {
    const char* what;
    std::vector<uint32_t> in, out;
    std::function<void(TPioCustomForm*)> edit;
    QString box;
  } cases[] = {
      // Port 3 holds PC4 on the input side only: 4 points fit, and PC4 may
      // not be assigned to port 3.
      {"a function that may not be assigned", {0x01020B03, 0, 0, 0}, {0x01020B00, 0, 0, 0}, nullptr,
       MsgText(2117).replace(QStringLiteral("%ls"), QStringLiteral("IN 03"))},
      {"no choice fits", {0, 0, 0, 0}, {0, 0, 0, 0}, nullptr, MsgText(2119)},
      {"one function on three outputs", {0x01020B00, 0, 0, 0}, {0x01020B00, 0, 0, 0},
       [](TPioCustomForm* f) {
         for (int p : {4, 6, 7}) Box(f, "Out", p)->setCurrentIndex(IndexOf(1, 14));
       },
       MsgText(2118).replace(QStringLiteral("%ls"), QStringLiteral("OUT 04,OUT 06,OUT 07"))},
  };
  int axis = 0;
  for (const Case& c : cases) {
    sim::CSimAxis& ctl = Controller(c.in, c.out, false, axis);
    boxes.clear();
    Run(
        [&c](TPioCustomForm* f) {
          if (c.edit) c.edit(f);
          Save(f);
          // The checks run within the click itself, so a refused write has not made the dialog
          // busy when Save returns.
          EXPECT_FALSE(f->Busy()) << c.what;
          f->done(2);
        },
        axis++);
    ASSERT_FALSE(boxes.empty()) << c.what;
    EXPECT_EQ(boxes[0], c.box) << c.what;
    EXPECT_EQ(ctl.Stores(), 0) << c.what;
  }
}

TEST_F(PioSim, RestartAfterTheWrite) {
  restartAnswer = kIdYes;
  Controller({0x01020B00, 0, 0, 0}, {0x01020B00, 0, 0, 0});
  EXPECT_EQ(Run([](TPioCustomForm* f) { Save(f); }), 1);
  EXPECT_EQ(restarts, std::vector<int>{0});
}

TEST_F(PioSim, DirectConnectionRefusesTheRestart) {
  restartAnswer = kIdYes;
  Controller({0x01020B00, 0, 0, 0}, {0x01020B00, 0, 0, 0}, true);
  EXPECT_EQ(Run([this](TPioCustomForm* f) {
              Save(f);
              // The refusal comes after the click has returned, so the callback pumps events until
              // box 2116 is the latest one. The dialog is still open then, with Save enabled
              // again.
              ASSERT_TRUE(test::PumpUntil([this] { return !boxes.empty() && boxes.back() == MsgText(2116); }, 5000));
              EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"))->isEnabled());
              f->done(2);
            }),
            2);
  EXPECT_TRUE(restarts.empty());
}

TEST_F(PioSim, ParameterFileTakenOverOrRefused) {
  Controller({0x01020B00, 0, 0, 0}, {0x01020B00, 0, 0, 0});
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  };
  // Region 7 with IOPN and the port items (7,24), (7,25), (7,28), (7,29).
  const QByteArray head =
      "0001,0008\r\n0002,0001\r\n0008,0008\r\n000A,0005\r\n000C,2000\r\n000D,1000\r\n"
      "1000,0002\r\n1002,0019\r\n1004,001A\r\n1006,001D\r\n1008,001E\r\n2000,0000\r\n";
  // Two words make one 32-bit item, high word first: 2004 and 2005 give 0x0B0E0000 for item
  // (7,25), which puts code 14 at input port 5. The three files differ just in word 2001, the low
  // word of IOPN.
  const QByteArray ports = "2002,0102\r\n2003,0304\r\n2004,0B0E\r\n2005,0000\r\n"
                           "2006,0102\r\n2007,0304\r\n2008,0B10\r\n2009,0000\r\n";
  const QString good = write("good.prm", head + "2001,0005\r\n" + ports);
  const QString other = write("other.prm", head + "2001,0000\r\n" + ports);
  const QString bad = write("bad.prm", head + "2001,00X5\r\n" + ports);
  // Through the open button: a refused file says why and changes nothing.
  for (const QString& path : {other, bad}) {
    SEditParaModbusEnv env;
    env.openDialog = [path](QWidget*, const QString&, const QString&, int, QString* out) {
      *out = path;
      return 0;
    };
    SetEditParaModbusEnv(env);
    boxes.clear();
    Run([](TPioCustomForm* f) {
      f->findChild<QToolButton*>(QStringLiteral("tbFileOpen"))->click();
      EXPECT_EQ(f->findChild<CRadioGroup*>(QStringLiteral("rgSlctQntPos"))->ItemIndex(), 0);
      f->done(2);
    });
    ASSERT_EQ(boxes.size(), 1u) << qPrintable(path);
    if (path == other) {
      EXPECT_EQ(boxes[0], MsgText(1831));
    }
  }
  // The refused files go first, while the dialog still shows the controller's 4 points; only the
  // good file may then move the choice to 16.
  Run([&](TPioCustomForm* f) {
    EXPECT_EQ(f->LoadParameterFile(other), -1);
    EXPECT_EQ(f->LoadParameterFile(bad), 269);
    EXPECT_EQ(f->findChild<CRadioGroup*>(QStringLiteral("rgSlctQntPos"))->ItemIndex(), 0) << "nothing changed";
    EXPECT_EQ(f->LoadParameterFile(good), 0);
    EXPECT_EQ(f->findChild<CRadioGroup*>(QStringLiteral("rgSlctQntPos"))->ItemIndex(), 2);  // 16 points
    EXPECT_EQ(Box(f, "In", 5)->currentIndex(), IndexOf(0, 14));
    EXPECT_EQ(Box(f, "Out", 5)->currentIndex(), IndexOf(1, 16));
    f->done(2);
  });
}

}  // namespace
}  // namespace tavi
