#pragma once
// TEditPntDovaForm: the position editor of the small controllers driven by
// a PIO operation pattern. It shows the pattern's named end and middle
// positions (or up to 256 numbered ones in pattern 6) in an editing grid,
// saves and prints them, and for a connected axis reads and writes the
// table and moves the axis by hand.
//
// The table and its rules are CDovaTable's, the transfers and the motion
// CDovaSteps'; this window lays out, forwards its grid's keys and its
// buttons' clicks, asks the user and arms its two timers.
#include <cstdint>
#include <memory>

#include "position/dova/DovaFile.h"
#include "position/dova/DovaSteps.h"
#include "position/dova/DovaTable.h"
#include "position/ui/PntFormBase.h"

namespace tavi {

class TEditPntDovaForm : public CPntFormBase, private IDovaEditUi {
  Q_OBJECT

 public:
  // model: model row << 16 | column set. axis: the connected axis of an
  // online table, null for a file or a new table, whose pattern is given
  // (-1 unknown). fileUi: the main window's file dialogs (may be null).
  TEditPntDovaForm(QWidget* owner, int32_t model, std::unique_ptr<IPntAxis> axis, int pattern, IPntFileUi* fileUi);
  ~TEditPntDovaForm() override;

  // A position file or backup into a table of a file: 0, or the reader's
  // code (the caller closes the window).
  int ReadFilePnt(const QString& path, bool extended);

  CDovaTable& Table() { return table_; }
  CDovaSteps& Steps() { return *steps_; }
  void SetReport(IDovaReport* report);

  void StartOnline();
  void SetEnblCtrls() override;

  void tbSaveFileClick() override;
  void bPrintClick() override;
  void ShowRefusedCell(int pnt, int col) override;
  // The division of the selected rows (numbered patterns).
  void tbDivideClick() { DivideRows(kDovaNameAt); }

  // ---- Window parts of this editor ------------------------------------------------------------
  QToolButton* sbChngSpd = nullptr;
  QAction* Divide = nullptr;

 private:
  // IEditGridHost
  bool IsReadOnly(int col) const override;
  bool FilterKey(int col, int row, const QString& text, QChar* key) override;
  int ViewCursorCol(bool full, int col) const override;

  // IPntEditUi
  void DisableCtrlsXfer() override;
  void DisableCtrlsMove() override;
  void DspStat() override { DspStatModbus(); }

  // IDovaEditUi
  bool IsChngSpdDown() const override;
  void SetChngSpdDown(bool down) override;
  int CursorCol() const override { return PosGrid->Col(); }

  void ShowInputRange(int col, int row) override;
  void InitPosGridCols();
  void ApplyPatternView();

  CDovaTable table_;
  IDovaReport* report_ = nullptr;
  std::unique_ptr<CDovaSteps> steps_;
};

}  // namespace tavi
