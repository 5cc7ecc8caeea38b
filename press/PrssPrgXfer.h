#pragma once
// The transfers of the press program table: reading all programs of an
// axis with the limits they are checked against, and writing the changed
// programs (or all of a file's) followed by the controller's save
// handshake, as the shared press transfer steps on the window's 100 ms
// timer.
#include <QString>

#include <memory>
#include <vector>

#include "press/PrssPrgTbl.h"
#include "press/PrssXferSteps.h"

namespace tavi {

// What the steps do to the window.
class IPrssXferUi : public IPrssStepUi {
 public:
  // The table was read: show every program, cursors and status anew.
  virtual void TableRead() = 0;
  // A refused cell: cursor there and focus its grid.
  virtual void ShowCell(int prg, int item) = 0;
  // The marks were cleared after a completed write.
  virtual void ChangesCleared() = 0;
};

class CPrssPrgXfer final : public CPrssXferSteps {
 public:
  // axis: the window's axis (-1 for a table from a file).
  CPrssPrgXfer(CPrssPrgTbl& table, IPrssXferUi& ui, int axis);
  ~CPrssPrgXfer() override;

  // Reads all programs of the window's axis: true when the timer is to run.
  bool StartRead();
  // Writes to an axis (the window's, or the one chosen for a file's table):
  // the records are built from the cells now; false (and the refused cell
  // shown) when a cell cannot be read. The timer then runs kWritePrg.
  bool StartWrite(int axis);
  // One tick of the 1 s watch of the window's axis: true to arm it again.
  bool CommWatchTick();

  // Programs written by the last write, in order.
  const std::vector<int>& Written() const { return written_; }

 private:
  int StepReadInfo() override;
  int StepReadPrg() override;
  int StepWaitPrg() override;
  int StepWritePrg() override;
  int Saved() override;

  CPrssPrgTbl& table_;
  IPrssXferUi& tui_;
  std::unique_ptr<IPrssAxis> windowAxis_;
  std::unique_ptr<IPrssAxis> xferAxisData_;
  int32_t expected_ = 0;
  SPrssPrg out_[kQntPrssPrgMax];  // records of a write
  std::vector<int> written_;
};

}  // namespace tavi
