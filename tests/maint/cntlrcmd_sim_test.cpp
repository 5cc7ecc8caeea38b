// The parameter reset, the press-program clearing and the shipping-area
// save against simulated register controllers, offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "parameter/ui/CntlrCmdForms.h"
#include "tests/link/QueuedReq.h"
#include "tests/maint/MaintRig.h"

namespace tavi {
namespace {

// Drives the real dialogs against simulated controllers. A test adds its axes, starts the link,
// then runs a form whose buttons are clicked from inside its modal loop; the outcome is read from
// the form's result, the controller's counters and the boxes, restarts and gauges the rig records.
// The answer and teach members decide how the dialog's questions go, so they must be set before
// the form runs.
class CntlrCmdSim : public test::MaintSimRig {
 protected:
  // Stations count from 1 and axes from 0. Each refuse pair is a command and which use of it is
  // refused: {CmdSaveShipPara, 3} lets two steps through and rejects the third. The map is
  // installed here so that items of the axis can be addressed even before the link runs.
  sim::CSimAxis& Add(int axis, bool press, std::vector<std::pair<int, int>> refuse = {}) {
    sim::SAxisConfig c;
    c.Station = axis + 1;
    c.ServoPress = press;
    c.RefuseCommandUse = std::move(refuse);
    sim::CSimAxis& a = bus.AddAxis(c);
    test::InstallSimMap(axis, a);
    return a;
  }

  // Runs the dialog: `act` once it shows; the dialog's own timer made quick.
  template <class Form>
  int Run(Form* f, std::function<void()> act) {
    f->template findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(10);
    // ShowModal blocks until the form closes, so the action has to be posted beforehand; it then
    // runs as soon as the modal loop turns.
    QTimer::singleShot(0, std::move(act));
    return f->ShowModal();
  }
};

QString Lines(int a, int b) { return MsgText(a) + QLatin1Char('\n') + MsgText(b); }

// The reset leaves the dialog open with its OK button enabled again, so the test closes it with
// Cancel, and the result is 2 even though the reset succeeded.
TEST_F(CntlrCmdSim, ParameterResetThenRestart) {
  sim::CSimAxis& ctl = Add(0, false);
  StartLink();
  auto* f = new TInitParaForm(nullptr);
  EXPECT_EQ(Run(f, [this] {
              InitParaForm->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
              // The click returns before the controller has acknowledged the command; the restart
              // is the sign that the reply has arrived.
              ASSERT_TRUE(test::PumpUntil([this] { return !restarts.empty(); }, 5000));
              EXPECT_TRUE(InitParaForm->findChild<QPushButton*>(QStringLiteral("bOK"))->isEnabled());
              InitParaForm->findChild<QPushButton*>(QStringLiteral("bCancel"))->click();
            }),
            2);
  EXPECT_EQ(ctl.CommandUses(CmdInitPara), 1);
  EXPECT_EQ(restarts, std::vector<int>{0});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], Lines(475, 476));
  EXPECT_EQ(boxes[1], MsgText(478));
}

TEST_F(CntlrCmdSim, ParameterResetChecks) {
  enum Box { kTeach, kMoving, kConfirm };
  struct Case {
    const char* what;
    bool press;
    bool moving;
    bool teachable;
    bool confirm;
    std::vector<std::pair<int, int>> refuse;
    int commands;
    // For kTeach the loop below only asks that some box appeared; the other two kinds are compared
    // with their exact text.
    Box firstBox;
    bool restart;
  } cases[] = {
      {"not in teach mode", false, false, false, true, {}, 0, kTeach, false},
      {"a moving servo press", true, true, true, true, {}, 0, kMoving, false},
      {"a moving axis of another kind is not checked", false, true, true, true, {}, 1, kConfirm, true},
      {"not confirmed", false, false, true, false, {}, 0, kConfirm, false},
      {"refused by the controller", false, false, true, true, {{CmdInitPara, 1}}, 1, kConfirm, false},
  };
  // Every row gets a fresh axis, so its command count starts at 0 and "refused on use 1" means
  // this row's own command.
  int axis = 0;
  for (const Case& c : cases) {
    sim::CSimAxis& ctl = Add(axis, c.press, c.refuse);
    // The link is started once, with the first axis in place; later axes join it while it runs.
    if (axis == 0) StartLink();
    EnvSetting.Axis = axis;
    // The axes of earlier rows are marked as not connected, which keeps them out of the current
    // row.
    for (int a = 0; a < axis; ++a) SetAxisCnct(a, 0);
    // The moving state is put straight into the data image instead of moving the simulated axis.
    // The third row sets it too, on an axis that is not a press, and expects the command to go out
    // all the same.
    if (c.moving) SetMapItemLong(axis, mi::PPST.Area, mi::PPST.Item, 0, 2);
    if (!c.teachable) SetMapItemLong(axis, mi::DSSE.Area, mi::DSSE.Item, 0, 0);
    teach = c.teachable ? 0 : -1;
    answer = [&c](const MsgBoxRequest&) { return c.confirm ? kIdYes : kIdNo; };
    boxes.clear();
    restarts.clear();
    auto* f = new TInitParaForm(nullptr);
    Run(f, [&] {
      InitParaForm->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
      // Holds at once when a check stopped the reset before anything was sent, so the same wait
      // serves the rows with and without a command.
      EXPECT_TRUE(test::PumpUntil([f] { return !f->Waiting(); }, 5000)) << c.what;
      InitParaForm->findChild<QPushButton*>(QStringLiteral("bCancel"))->click();
    });
    // A refused command still counts as used: the last row expects one command but no restart.
    EXPECT_EQ(ctl.CommandUses(CmdInitPara), c.commands) << c.what;
    ASSERT_FALSE(boxes.empty()) << c.what;
    if (c.firstBox == kMoving) {
      EXPECT_EQ(boxes[0], ComposeTextAxisPnt(216, 217, axis, -1)) << c.what;
    } else if (c.firstBox == kConfirm) {
      EXPECT_EQ(boxes[0], Lines(475, 476)) << c.what;
    }
    EXPECT_EQ(restarts.size(), c.restart ? 1u : 0u) << c.what;
    ++axis;
  }
}

TEST_F(CntlrCmdSim, ProgramClearingOffersOnlyAxesWithPrograms) {
  Add(0, false);
  sim::CSimAxis& press = Add(1, true);
  EnvSetting.Axis = 1;
  uint16_t start = 0;
  GetMapItemAddr(1, 19, 0, 0, &start);
  // Fills all 64 * 64 = 4096 program registers with a non-zero value, so that clearing them can be
  // seen.
  for (uint32_t a = start; a < start + 64u * 64u; ++a) press.SetReg(a, 0x1234);
  // One bit per axis: 0b10 is axis 1 alone, the press; axis 0 has no programs.
  EXPECT_EQ(PrgrmClearAxes(), 0b10);
  StartLink();
  auto* f = new TInitPrgrmForm(nullptr);
  EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("cmbNoAxis"))->count(), 1);
  EXPECT_EQ(Run(f, [] { InitPrgrmForm->findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); }), 1);
  EXPECT_EQ(press.UserDatInits(), 1);
  EXPECT_EQ(gauges, std::vector<int>{3584});
  // The programs are read again in the background after the dialog has closed, so the count has to
  // be waited for up to the gauge's maximum.
  ASSERT_TRUE(test::PumpUntil([] { return GetPrgRegCnt(1) >= 3584; }, 10000));
  // Starts at 1 so that a read that leaves the variable untouched cannot pass for an empty
  // register.
  uint16_t v = 1;
  // 63 * 64 + 63 = 4095 is the last of the 4096 registers filled above.
  GetRegImgVal(1, start + 63 * 64 + 63, &v);
  EXPECT_EQ(v, 0) << "the last program's tail read again, empty";
}

TEST_F(CntlrCmdSim, ProgramClearingWithoutProgramsOffersNone) {
  Add(0, false);
  EnvSetting.Axis = 0;
  EXPECT_EQ(PrgrmClearAxes(), 0);
}

TEST_F(CntlrCmdSim, ShippingSaveInFourAcknowledgedSteps) {
  struct Case {
    std::vector<std::pair<int, int>> refuse;
    int result;
    // Steps the controller accepted. In the second row the third use is refused, so only 1 and 2
    // are recorded and the bar stops at 2.
    std::vector<uint16_t> steps;
    int bar;
    int lastBox;
  } cases[] = {
      {{}, 1, {1, 2, 3, 4}, 4, 827},
      {{{CmdSaveShipPara, 3}}, 2, {1, 2}, 2, 828},
  };
  int axis = 0;
  for (const Case& c : cases) {
    sim::CSimAxis& ctl = Add(axis, false, c.refuse);
    if (axis == 0) StartLink();
    boxes.clear();
    auto* f = new TSaveShipParaAreaForm(nullptr, axis);
    QProgressBar* bar = f->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    int barAtEnd = -1;
    // The bar's value is copied out while the dialog runs, so the bar itself need not be read
    // after ShowModal returns. The starting -1 would show that it never moved.
    QObject::connect(bar, &QProgressBar::valueChanged, [&barAtEnd](int v) { barAtEnd = v; });
    EXPECT_EQ(Run(f, [] { SaveShipParaAreaForm->findChild<QPushButton*>(QStringLiteral("btOk"))->click(); }),
              c.result);
    EXPECT_EQ(ctl.ShipSaveSteps(), c.steps);
    // The refused step was sent as well, so the failing row counts 2 + 1 = 3 uses.
    EXPECT_EQ(ctl.CommandUses(CmdSaveShipPara), int(c.steps.size()) + (c.result == 1 ? 0 : 1));
    EXPECT_EQ(barAtEnd, c.bar);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], MsgText(830));
    EXPECT_EQ(boxes[1], MsgText(c.lastBox));
    ++axis;
  }
}

TEST_F(CntlrCmdSim, ShippingSaveNotConfirmedStaysOpen) {
  Add(0, false);
  StartLink();
  answer = [](const MsgBoxRequest&) { return kIdCancel; };
  auto* f = new TSaveShipParaAreaForm(nullptr, 0);
  // Declining the question brings up message 831 and leaves the form open; the second click is
  // what closes it with 2.
  EXPECT_EQ(Run(f,
                [] {
                  SaveShipParaAreaForm->findChild<QPushButton*>(QStringLiteral("btOk"))->click();
                  SaveShipParaAreaForm->findChild<QPushButton*>(QStringLiteral("btCancel"))->click();
                }),
            2);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], MsgText(831));
}

// A step that cannot be queued ends the save with its failure message
// instead of leaving the dialog waiting for good.
TEST_F(CntlrCmdSim, ShippingSaveStepNotQueuedFails) {
  Add(0, false);
  test::FillQueues();  // no line: nothing can be queued any more
  auto* f = new TSaveShipParaAreaForm(nullptr, 0);
  // Nothing clicks Cancel here: the form has to close by itself with 2, or ShowModal would not
  // return.
  EXPECT_EQ(Run(f,
                [] {
                  SaveShipParaAreaForm->findChild<QPushButton*>(QStringLiteral("btOk"))->click();
                }),
            2);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), MsgText(828));
}

}  // namespace
}  // namespace tavi
