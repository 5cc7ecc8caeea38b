#pragma once
// Window helpers: fonts for a window and its parts, sizing controls to
// their captions (which come from the message table and vary in length)
// and windows to the captions of their title bars,
// centring controls on each other and windows on the screen, hiding the
// mouse cursor, arrow-key moves in grids, cell texts of a grid, and the
// folder browser.
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QString>

class QComboBox;
class QObject;
class QLabel;
class QTableView;
class QTableWidget;
class QWidget;

namespace tavi {

class CRadioGroup;

// Sets the font on the object and on each object it directly owns that has
// a font; objects further down keep a font of their own.
void SetFontAllCtrl(QObject* component, const QFont& font);

// Width = widest item text + 30.
void FitWidthCombo(const QFontMetrics& canvas, QComboBox* combo);
// The drop-down list's width = widest item text + scroll-bar arrow + 8.
void FitWidthList(const QFontMetrics& canvas, QComboBox* combo);
// Columns and size of a radio group from its caption and items.
void FitRadioGroup(const QFontMetrics& canvas, CRadioGroup* group);
// Width = caption width + 20, height = caption height + 10.
void FitSizeCtrl(const QFontMetrics& canvas, QWidget* control);
// As FitSizeCtrl, then height at least 16.
void FitSizeCtrlMin(const QFontMetrics& canvas, QWidget* control);
// Width = caption width + 30, height = caption height + 4, at least 16.
void FitSizeCheckBox(const QFontMetrics& canvas, QWidget* checkBox);
void FitSizeRadioBtn(const QFontMetrics& canvas, QWidget* radioButton);

// The largest right and bottom edge of the container's visible child
// widgets; (0, 0) when there are none.
QPoint GetExtentCtrls(const QWidget* container);

// Width of the widest line of a text split at LF.
int GetWidthTextLines(const QFontMetrics& canvas, const QString& text);
// (number of LF + 1) x the height of "W".
int GetHeightTextLines(const QFontMetrics& canvas, const QString& text);

// The width a window of its own needs for its title bar to show its caption
// whole: the caption in a bold copy of the window's font, and on each side
// room for three title-bar buttons (minimise, maximise, close), since a
// window manager centres the caption between what it puts at the two ends
// of the bar.
int CaptionRoomWidth(const QWidget* window);

// The taller control's top goes to top and the other is centred on it;
// returns the taller one's bottom edge (b counts as taller on equal heights).
int AlignCenterVert2(QWidget* a, QWidget* b, int top);
// The same across: returns the wider one's right edge.
int AlignCenterHorz2(QWidget* a, QWidget* b, int left);

// Moves a window to the middle of the primary screen's free area.
void CentreOnScreen(QWidget* w);

// Arrow-key navigation of a grid whose first fixedRows rows and fixedCols
// columns are headings, never entered. key: 37 left, 38 up, 39 right,
// 40 down (Qt's arrow key codes are taken too). Left at the first column
// goes to the last column of the row above, right at the last column to the
// first column of the row below. Returns true when the cell moved.
bool MoveCellPos(int key, int rowCount, int colCount, int fixedRows, int fixedCols, int* row,
                 int* col);
bool MoveCellGridKey(QTableView* grid, int key, int fixedRows = 0, int fixedCols = 0);

// Sets a cell's text (and creates the item when missing); false when it
// was already that text.
bool SetGridText(QTableWidget* grid, int row, int col, const QString& text);

// A line of text a window shows above its data while something about the
// data needs saying (a file cut short): wrapped, named, hidden at first.
QLabel* NewNoticeLine(QWidget* parent, const QString& text, const char* name);

// The folder browser: title message 980 when saving, 971 when reading,
// starting at startFolder. The chosen folder, or empty when cancelled.
QString SlctFolderDlg(QWidget* owner, const QString& startFolder, bool save);

}  // namespace tavi
