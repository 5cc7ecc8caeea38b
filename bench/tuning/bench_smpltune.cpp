// The simple tuning's figures on the editor of an axis (a simulated
// controller's map in the register image, no line), best of several runs:
// - filling one new row in the cycle-time mode by distance (bound 16 ms);
// - the panel's refresh when the grid's cursor moves to an empty row
//   (bound 16 ms).
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/ToolLibs.h"
#include "bench/tuning/BenchBest.h"
#include "common/EnvSetting.h"
#include "position/PntAxis.h"
#include "position/PntCols.h"
#include "position/tune/ui/SmplTunePanel.h"
#include "sim/SimStation.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "tunelib/RavEriZeviTbl.h"

using namespace tavi;

namespace {

// Answers the cycle-time mode's questions with fixed values and opens no dialog, so nothing waits
// for a user inside the timed calls. Both choices report success, and messages are only counted.
struct BenchUi final : ICTOptimzUi {
  bool SlctMethod(int16_t* m) override {
    *m = 1;
    return true;
  }
  bool SetRng(int, int16_t* kind, int32_t* d, int16_t*, int16_t*) override {
    *kind = 1;
    *d = 150000;
    return true;
  }
  void Msg(const QString&, unsigned) override { ++msgs; }
  // Anything above zero at the end turns the fill's result into a failure.
  int msgs = 0;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ToolLib lib(kRavEriZeviDesc);
  // Static because SmplTuneLib() is handed its address and keeps using it after this setup.
  static RavEriZeviFnTbl rav;
  if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &rav)) {
    std::fprintf(stderr, "libRavEriZevi.so did not load from %s\n", TAVI_RAV_DIR);
    return 1;
  }
  SmplTuneLib().fn = &rav;
  SmplTuneLib().dataFolder = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/");
  InitAxisDataLocks();
  ClearAllAxisData();
  EnvSetting.Prt = 1;
  sim::SAxisConfig c;
  c.TypeCode = 0xAA02;
  c.ActuatorSet[0] = 0x00010000u;  // the first sample model, its second lead
  c.ActuatorSet[1] = 150;
  c.ActuatorSet[2] = 1000;
  sim::CSimAxis axis(c);
  // Copies the full 16-bit address range into axis 0's image. The two map builders below are given
  // only the axis number, so the registers have to be in place first.
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(0, int(a), axis.Reg(a));
  BuildMapDirectory(0);
  BuildMapItems(0);
  SetCntlrId(0, axis.ControllerId());
  // The type code is the upper half of the controller id, hence the shift by 16.
  SetAxisModel(0, CntlrTypeToModel(uint16_t(axis.ControllerId() >> 16)));
  SetAxisCnct(0, 1);

  const int model = CntlrTypeToModel(uint16_t(axis.ControllerId() >> 16));
  // The first number packs the model into the upper 16 bits and 1 into the lower.
  auto* form = new TEditPntForm(nullptr, int32_t(uint32_t(model) << 16 | 1u), MakeStorePntAxis(0), nullptr);
  BenchUi ui;
  SSmplTuneEnv env;
  env.libVisible = true;
  env.ctUi = &ui;
  CSmplTunePanel* panel = AttachSmplTune(form, env);
  form->show();
  app.processEvents();
  // Without this mode the fill would take another path and the figure would mean nothing, so the
  // run ends here.
  if (!panel->IsEnbSmplTune() || !panel->IsCTOptimz()) {
    std::fprintf(stderr, "the simple tuning is not offered on the bench axis\n");
    return 1;
  }
  CPntTable& t = form->Table();
  const int row = 3;
  // Each run empties the row first; otherwise the second and later runs would find the cells
  // already filled. The clearing is part of the measured time.
  const double fillMs = BestMs([&] {
    for (int col = 1; col < t.QntCol(); ++col) t.SetCell(col, row, QString());
    t.SetCell(kColPos, row, QStringLiteral("150.00"));
    t.FillRowDefaults(row);
  });
  // Row 4 is never filled above, so this is the empty-row case. Events are processed inside the
  // timed call to count the updates the panel has queued.
  const double refreshMs = BestMs([&] {
    panel->UpdatePanelByRow(row + 1);
    app.processEvents();
  });
  // A velocity in the row shows that the defaults were really written.
  const bool filled = !t.Cell(kColVel, row).isEmpty() && ui.msgs == 0;
  std::printf("simple tuning: fill one row by distance %.3f ms (bound 16 ms)%s\n", fillMs, filled ? "" : " FAILED");
  std::printf("simple tuning: panel refresh on a row change %.3f ms (bound 16 ms)\n", refreshMs);
  // The form has no parent to delete it, and it goes while ui, rav and app still exist.
  delete form;
  return filled && fillMs < 16 && refreshMs < 16 ? 0 : 1;
}
