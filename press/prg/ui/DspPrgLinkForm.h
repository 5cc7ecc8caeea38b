#pragma once
// TDspPrgLinkForm: for every program of an axis or of a program file, the
// chain of linked programs that follows from it, one row per start
// program. A search box picks a program: every chain through it is tinted,
// its cells are bold red, and a check box hides the other chains. The
// heading row and the start column are fixed: they stay in sight however
// far the chains are scrolled. The chains come from CPrgLinkTbl; the
// window draws them.
#include <QStyledItemDelegate>
#include <QWidget>

#include "press/prg/PrgLink.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace tavi {

class TDspPrgLinkForm;

// Background and text of a chain cell: grey for a program without a mode
// (or a link past the programs), light yellow for a matching chain (or
// any row while filtered), the search key's cells bold red.
class CPrgLinkDelegate final : public QStyledItemDelegate {
 public:
  CPrgLinkDelegate(TDspPrgLinkForm& form, QObject* parent);
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

 private:
  TDspPrgLinkForm& form_;
};

class TDspPrgLinkForm : public QWidget {
  Q_OBJECT

 public:
  // links: count records; axis -1 for a file's window (fileName in the
  // caption); selected: the editor's program.
  TDspPrgLinkForm(QWidget* owner, const SPrgLinkDat* links, int axis, int selected, const QString& fileName,
                  int count);
  ~TDspPrgLinkForm() override;

  // The window of an axis (null when none is open).
  static TDspPrgLinkForm* OfAxis(int axis);
  // The window's frame in the main window's work area, or the window
  // itself when it has none.
  QWidget* Frame();
  // Shows the window in front: in the work area when the editor stands in
  // one (the window's first showing puts it there).
  void ShowIn(QWidget* editor);

  // New link data (64 records), then the rebuild for a selected program,
  // whose own row the rows are scrolled to.
  void SetPrgLinkDat(const SPrgLinkDat* links);
  void UpdatePrgLink(int selected, const QString& fileName);

  const CPrgLinkTbl& Table() const { return tbl_; }
  QTableWidget* Grid() const { return grid_; }
  QComboBox* SearchBox() const { return cmbSlctNoPrg_; }
  QCheckBox* FilterBox() const { return cbHide_; }
  // The start program of a grid row (row 0 is the heading), -1 none.
  int StartOfRow(int gridRow) const;
  bool GreyAt(int gridRow, int col) const;
  bool Tinted(int gridRow) const;

  void cmbSlctNoPrgChange(int index);
  void cbHideNoSlctPrgClick();

 private:
  // The chains, the search box and the grid for the program, the first
  // chain through it at the top.
  void Build(int selected, const QString& fileName);
  void Fill();
  void Select(int start);

  int axis_;
  int selected_;
  int count_;
  QString fileName_;
  SPrgLinkDat links_[kQntPrssPrgMax];
  CPrgLinkTbl tbl_;
  std::vector<SPrgLinkRow> rows_;
  QComboBox* cmbSlctNoPrg_ = nullptr;
  QCheckBox* cbHide_ = nullptr;
  QLabel* lblSlctNoPrg_ = nullptr;
  QLabel* lblExplain_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

}  // namespace tavi
