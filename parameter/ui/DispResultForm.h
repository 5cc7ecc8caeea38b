#pragma once
// TDispResultForm: the modal per-axis table of the batch backup and batch
// restore: before a run it lets the user choose the axes (kinds 16 and 17),
// after it shows which axes succeeded (kinds 14 and 15). It shows and edits
// one SBkupRslt owned by the caller, and writes only MaskSlct, only in the
// choosing kinds.
//
//   SBkupRslt r;  r.MaskCnct = ...;  r.MaskEnbl = ...;  r.MaskSlct = r.MaskEnbl;
//   auto* f = new TDispResultForm(this, kDspRsltSlctBkup, &r);   // deletes itself
//   if (f->ShowModal() != 1 || r.MaskSlct == 0) return;
#include <QDialog>
#include <QPointer>
#include <QRgb>
#include <QString>

#include <cstdint>

class QPushButton;
class QTableWidget;

namespace tavi {

// Axis masks shared by the batch actions, this window and the backup
// window (bit n = axis n).
struct SBkupRslt {
  uint32_t MaskSlct = 0;   // chosen (the caller presets it to MaskEnbl)
  uint32_t MaskCnct = 0;   // connected
  uint32_t MaskEnbl = 0;   // may be chosen
  uint32_t MaskFile = 0;   // restore: a backup file was found
  uint32_t MaskDone = 0;   // backed up and saved, or restored
  uint32_t MaskNoRst = 0;  // restore: restored but not restarted
};

enum DispResultKind : int {
  kDspRsltBkup = 14,      // result of a batch backup
  kDspRsltRstr = 15,      // result of a batch restore
  kDspRsltSlctBkup = 16,  // choice of the axes to back up
  kDspRsltSlctRstr = 17,  // choice of the axes to restore
};

constexpr int kDspRsltRows = 17;  // the header row and axes 0..15

// Columns of a kind (2..5; 0 for a kind that is none of the four), the
// check column (-1 none), and the text of cell (row, col): row 0 holds the
// column titles, column 0 the axis numbers, row r axis r - 1.
int DispResultColCount(int kind);
int DispResultCheckCol(int kind);
QString DispResultCellText(int kind, const SBkupRslt& rslt, int row, int col);
// Text colour of an ordinary cell: blue for the good texts, red for the
// bad ones, grey for anything else.
QRgb DispResultTextRgb(const QString& text);

class TDispResultForm : public QDialog {
  Q_OBJECT

 public:
  TDispResultForm(QWidget* owner, int kind, SBkupRslt* rslt);
  ~TDispResultForm() override;

  // 1 when btnOK was pressed, 2 otherwise. The window is gone when it
  // returns.
  int ShowModal();

  // The last mouse press in the grid and its release; a release over the
  // pressed cell of the check column toggles a choosable axis.
  void GridMouseDown(int col, int row);
  void GridMouseUp(int col, int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTable();
  void FillCells();
  void LayoutForm();

  QTableWidget* Grid = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  SBkupRslt* pBkupRslt = nullptr;
  int KindDsp = 0;
  int ColDown = -1;
  int RowDown = -1;
};

// The open result window, or null.
extern QPointer<TDispResultForm> DispResultForm;

}  // namespace tavi
