// The single program editor's transfers against the simulated servo press:
// reading one program, a write the cross checks refuse, a write with the
// save handshake, a file editor's write after the information read, the
// axis lost during a read, and a controller never ready again.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/ErrCodes.h"
#include "data/files/RecConv.h"
#include "press/prg/PrgEditFile.h"
#include "sim/SimFault.h"
#include "tests/pressprg/PrgSimRig.h"

namespace tavi {
namespace {

using test::PrgXferSim;

TEST_F(PrgXferSim, ReadsOneProgramWithTheInformationFirst) {
  Start(Config());
  OpenPrg();
  ASSERT_TRUE(RunPrg(prgXfer->StartRead(5)));
  EXPECT_EQ(prgUi.reads, 1);
  EXPECT_EQ(edit->Prg.ModePrss, SimMode(5));
  EXPECT_EQ(edit->ModePrss, SimMode(5));
  EXPECT_EQ(PrssCmntText(edit->Prg), "PRG05");
  EXPECT_GT(prgXfer->InfoRegs(), 0);
  EXPECT_EQ(prgUi.progressMax, prgXfer->InfoRegs() + 120);
  EXPECT_EQ(prgUi.progress, prgUi.progressMax);
  EXPECT_FALSE(prgUi.progressOn);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_FALSE(edit->FlgChg);
  // Limits from the simulator's parameters: MXPF 5000 N.
  EXPECT_EQ(edit->Lmt[kGrdJudge][2].Max, 550000);
  // One program read, not all.
  int prgReads = 0;
  for (const test::Frame& f : Frames(3)) prgReads += f.start >= 0x1000 && f.start < 0x3000;
  EXPECT_EQ(prgReads, 1);
}

TEST_F(PrgXferSim, RefusedWriteSendsNothing) {
  Start(Config());
  OpenPrg();
  ASSERT_TRUE(RunPrg(prgXfer->StartRead(0)));
  edit->ChooseMode(1, false);
  edit->Stage[0] = true;
  edit->Stage[1] = false;
  edit->Text[kGrdApproach][3] = "50.000";
  edit->Text[kGrdPress][4] = "40.000";
  edit->Text[0][0] = "0.000";
  edit->FlgChg = true;
  ClearFrames();
  ASSERT_TRUE(RunPrg(prgXfer->StartWrite(0, 0, false)));
  EXPECT_EQ(prgUi.prgErrs, std::vector<int>{298});
  EXPECT_EQ(prgUi.refused, 1);
  EXPECT_TRUE(Frames(0x10).empty());
  EXPECT_TRUE(prgXfer->Idle());
  EXPECT_TRUE(edit->FlgChg);

  // A cell out of its limits: the cell is shown.
  edit->Text[kGrdPress][4] = "60.000";
  edit->Text[kGrdExplore][0] = "abc";
  edit->Stage[1] = true;
  ASSERT_TRUE(RunPrg(prgXfer->StartWrite(0, 0, false)));
  EXPECT_EQ(prgUi.prgErrs.back(), 290);
  EXPECT_EQ(prgUi.cells.back(), std::make_pair(int(kGrdExplore), 0));
  EXPECT_TRUE(Frames(0x10).empty());
}

TEST_F(PrgXferSim, WriteStoresTheProgram) {
  Start(Config());
  Ctl()->SetSaveBusyMs(100);
  OpenPrg();
  ASSERT_TRUE(RunPrg(prgXfer->StartRead(2)));
  edit->Text[kGrdSetTime][0] = "0.5";
  ASSERT_EQ(edit->CommitCell(kGrdSetTime, 0), 0);
  ASSERT_TRUE(edit->FlgChg);
  ClearFrames();
  ASSERT_TRUE(RunPrg(prgXfer->StartWrite(0, 2, false)));
  EXPECT_TRUE(prgUi.prgErrs.empty());
  EXPECT_TRUE(prgUi.errs.empty());
  EXPECT_EQ(prgUi.written, 1);
  EXPECT_EQ(prgUi.progressMax, 123);
  EXPECT_EQ(prgUi.progress, 123);
  ASSERT_EQ(Requests(0x10).size(), 1u);
  EXPECT_EQ(Requests(0x10)[0].start, 0x1000u + 128 * 2);
  EXPECT_EQ(Requests(0x10)[0].count, 120u);
  EXPECT_EQ(int16_t(Ctl()->Reg(0x1000 + 128 * 2 + 65)), 5);  // TimeWait, low half of d32
  EXPECT_FALSE(edit->FlgChg);
}

TEST_F(PrgXferSim, FileEditorWritesAfterTheInformation) {
  Start(Config());
  OpenPrg(false);
  SPrssPrg rec{};
  rec.ModePrss = -1;
  edit->Prg = rec;
  edit->PrgRecToCells();
  edit->ChooseMode(3, true);
  // The file editor's defaults of 0 lie below the axis's speeds and
  // accelerations: values the axis takes.
  for (int g = kGrdApproach; g <= kGrdReturn; ++g) {
    edit->Text[g][0] = "10.00";
    edit->Text[g][1] = edit->Text[g][2] = "0.30";
  }
  edit->Text[kGrdPress][9] = "10.00";
  for (auto [g, r] : {std::pair{1, 4}, {2, 3}, {3, 3}, {3, 7}, {4, 3}}) edit->Text[g][r] = "10.00";
  // ... and positions in their order (all 0 would put the approach's end
  // on the explore limit).
  edit->Text[kGrdApproach][3] = "1.000";
  edit->Text[kGrdExplore][4] = "2.000";
  edit->Text[kGrdPress][4] = "3.000";
  ASSERT_TRUE(RunPrg(prgXfer->StartWrite(0, 7, true)));
  EXPECT_TRUE(prgUi.prgErrs.empty());
  EXPECT_EQ(prgUi.written, 1);
  EXPECT_EQ(prgUi.progressMax, prgXfer->InfoRegs() + 123);
  EXPECT_EQ(prgUi.progress, prgUi.progressMax);
  EXPECT_EQ(SimMode(7), 3);
  // The editor keeps the axis it wrote to.
  EXPECT_EQ(prgXfer->Axis(), 0);
  EXPECT_NE(edit->Axis(), nullptr);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(PrgXferSim, AxisLostDuringTheRead) {
  Start(Config(), 200);  // the axis is given up before the transfer's own deadline
  OpenPrg();
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply fc=3 count=-1", &f, &why)) << why;
  bus->AddFault(f);
  ASSERT_TRUE(RunPrg(prgXfer->StartRead(5)));
  EXPECT_TRUE(prgUi.disabled);
  EXPECT_FALSE(prgUi.progressOn);
  EXPECT_FALSE(prgXfer->StartRead(5));
  EXPECT_FALSE(prgXfer->StartWrite(0, 5, false));
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(PrgXferSim, ControllerNeverReadyEndsAtTheDeadline) {
  Start(Config());
  Ctl()->SetSaveBusyMs(-1);
  OpenPrg();
  ASSERT_TRUE(RunPrg(prgXfer->StartRead(1)));
  prgXfer->SetStallLimitMs(3000);
  edit->Text[kGrdSetTime][0] = "0.2";
  ASSERT_EQ(edit->CommitCell(kGrdSetTime, 0), 0);
  ASSERT_TRUE(RunPrg(prgXfer->StartWrite(0, 1, false)));
  ASSERT_FALSE(prgUi.errs.empty());
  EXPECT_EQ(prgUi.errs.back(), int(kErrRecvTimeout));
  EXPECT_TRUE(edit->FlgChg);
  EXPECT_FALSE(prgUi.progressOn);
  EXPECT_TRUE(prgXfer->Idle());
}

TEST_F(PrgXferSim, NewFileHoldsTheAxisProgramsWithTheEditedOne) {
  Start(Config());
  Open();
  ASSERT_TRUE(ReadAll());  // the whole axis in the register image
  OpenPrg();
  ASSERT_TRUE(RunPrg(prgXfer->StartRead(5)));
  edit->Text[kGrdSetTime][0] = "1.2";
  ASSERT_EQ(edit->CommitCell(kGrdSetTime, 0), 0);
  ASSERT_EQ(edit->CellsToPrgRec(), 0);
  std::vector<uint16_t> words(kQntPrgFileWord);
  const int count = AxisPrgFileWords(0, words.data());
  EXPECT_EQ(count, 64);
  QTemporaryDir dir;
  const QString path = dir.filePath("axis.prg");
  ASSERT_EQ(SavePrgFileWords(path, words.data(), count, edit->Prg, 5, 0, 0), 0);
  SPrssPrg back{};
  int32_t n = 0;
  ASSERT_EQ(ReadPrgOfFile(path, 5, &back, &n), 0);
  EXPECT_EQ(n, 64);
  EXPECT_EQ(back.TimeWait, 12);
  ASSERT_EQ(ReadPrgOfFile(path, 4, &back, &n), 0);
  EXPECT_EQ(back.ModePrss, SimMode(4));
  EXPECT_EQ(PrssCmntText(back), "PRG04");
}

}  // namespace
}  // namespace tavi
