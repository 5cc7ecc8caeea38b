#pragma once
// The single program editor's transfers against the simulated servo press:
// the rig of the table's transfers with the editor's program and steps.
#include "press/prg/PrgEditXfer.h"
#include "tests/press/PrssSimRig.h"

namespace tavi::test {

struct PrgUi final : XferUiRec<IPrgXferUi> {
  void PrgRead() override { ++reads; }
  void ShowCell(int g, int row) override { cells.push_back({g, row}); }
  void PrgErrBox(int code, int, int) override { prgErrs.push_back(code); }
  void Written() override { ++written; }
  void WriteRefused() override { ++refused; }
  int written = 0, refused = 0;
  std::vector<int> prgErrs;
};

class PrgXferSim : public PrssXferSim {
 public:
  void TearDown() override {
    prgXfer.reset();
    PrssXferSim::TearDown();
  }
  // An editor of axis 0 (online) or a file editor.
  void OpenPrg(bool online = true) {
    edit = std::make_unique<CPrgEdit>(online);
    prgXfer = std::make_unique<CPrgEditXfer>(*edit, prgUi, online ? 0 : -1);
    prgXfer->SetNowMs([this] { return now; });
  }
  // Runs the 20 ms timer until the transfer stops asking for it.
  bool RunPrg(bool start, uint32_t ms = 20000) { return RunTicks(start, ms, 20, [this] { return prgXfer->Tick(); }); }
  PrgUi prgUi;
  std::unique_ptr<CPrgEdit> edit;
  std::unique_ptr<CPrgEditXfer> prgXfer;
};

}  // namespace tavi::test
