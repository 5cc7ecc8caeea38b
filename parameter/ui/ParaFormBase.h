#pragma once
// What the two parameter editors' windows have in common: the tool bar
// (file save, transfer, print and the radix box of the system view), the
// status panel with its progress gauge, the transfer timer (100 ms) and the
// context menu of a value's entry in bits; and the grids' look (number,
// name and value, one value cell selected at a time) with a row's cells.
//
// Each editor connects the parts to its own handlers and lays them out in
// its window.
#include <QWidget>

class QAction;
class QComboBox;
class QHBoxLayout;
class QMenu;
class QProgressBar;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolBar;
class QToolButton;

namespace tavi {

class CParaFormBase : public QWidget {
 public:
  QToolBar* ToolBar1 = nullptr;
  QToolButton* tbSaveFile = nullptr;
  QToolButton* tbSaveCtl = nullptr;
  QToolButton* tbPrint = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QWidget* Panel1 = nullptr;
  QProgressBar* CGauge = nullptr;
  QTimer* Timer1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* MenuInputBin = nullptr;

 protected:
  // Timer1 is made here (not started).
  explicit CParaFormBase(QWidget* owner);

  // ToolBar1 with its three buttons (the print button shown only with a
  // printer) and the radix box at radix, shown when radixShown.
  void MakeToolBar(bool printer, int radix, bool radixShown);
  // Panel1 and its layout, with the gauge (hidden, not yet placed).
  QHBoxLayout* MakeStatusPanel();
  // PopupMenu1 with its one entry, MenuInputBin.
  void MakeBinMenu();

  // A grid's three columns under these headers; no entry in place, one
  // cell selected at a time.
  static void SetupGrid(QTableWidget* g, const QStringList& headers);
  // The cells of a row: number (right-aligned) and name fixed on the
  // brush's background, the value selectable; for the caller to fill and
  // place.
  struct SRowCells {
    QTableWidgetItem* no;
    QTableWidgetItem* name;
    QTableWidgetItem* val;
  };
  static SRowCells MakeRowCells(const QBrush& fixed);
  // The cells into row r (columns 0, 1, 2).
  static void PlaceRowCells(QTableWidget* g, int r, const SRowCells& cells);
};

}  // namespace tavi
