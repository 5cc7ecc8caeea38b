#pragma once
// The transfers of the single press program editor: reading its program
// (after the axis's information regions when asked), writing it to an axis
// and program followed by the controller's save handshake, as the shared
// press transfer steps on the editor's 20 ms timer.
#include <QString>

#include <memory>

#include "press/PrssXferSteps.h"
#include "press/prg/PrgCell.h"

namespace tavi {

class IPrgXferUi : public IPrssStepUi {
 public:
  // The program was read: show it anew.
  virtual void PrgRead() = 0;
  // A refused cell: cursor there and focus its grid.
  virtual void ShowCell(int g, int row) = 0;
  // A write (and the save) finished: the marks were cleared.
  virtual void Written() = 0;
  // A write the checks refused (a close waiting for it is given up).
  virtual void WriteRefused() = 0;
};

class CPrgEditXfer final : public CPrssXferSteps {
 public:
  // axis: the editor's axis (-1 for a file editor).
  CPrgEditXfer(CPrgEdit& edit, IPrgXferUi& ui, int axis);
  ~CPrgEditXfer() override;

  // Reads program prg of the editor's axis (information first): true when
  // the timer is to run.
  bool StartRead(int prg);
  // Writes to axis and program: withInfo reads the axis's information
  // first (a file editor's write). The cells are checked at the first step.
  bool StartWrite(int axis, int prg, bool withInfo);
  // One tick of the 1 s watch of the editor's axis: true to arm it again.
  bool CommWatchTick();

  int Axis() const { return axis_; }  // the file editor's, once it wrote
  int PrgXfer() const { return prgXfer_; }
  int InfoRegs() const { return infoTotal_; }

 private:
  void UseAxis(int axis);

  EStep AfterInfo() const override { return writeAfterInfo_ ? EStep::kWritePrg : EStep::kReadPrg; }
  void Ended() override { prgXfer_ = -1; }
  int StepReadInfo() override;
  int StepReadPrg() override;
  int StepWaitPrg() override;
  int StepWritePrg() override;
  int Saved() override;

  CPrgEdit& edit_;
  IPrgXferUi& pui_;
  std::unique_ptr<IPrssAxis> axisData_;
  int prgXfer_ = -1;
  bool readInfo_ = false;
  bool writeAfterInfo_ = false;
};

}  // namespace tavi
