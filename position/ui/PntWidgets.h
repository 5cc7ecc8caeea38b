#pragma once
// Small widget helpers the position editors' windows share: the round
// indicator pictures, the status panels' colours, tool buttons and their
// pictures, and plain labels, panels and frames.
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "position/PntStatus.h"

namespace tavi {

// Round indicator pictures of the servo, home and alarm buttons.
QIcon GlyphIcon(PntGlyph g);
QColor ColourOf(PntColour c, const QPalette& pal);
// A status panel takes its text and colours.
void SetLook(QLabel* panel, const SPntPanelLook& look);
// A flat tool button with a standard picture (SP_CustomBase: none).
QToolButton* NewTool(QWidget* parent, const char* name, QStyle::StandardPixmap pix);
// A tool button with a short text picture.
QToolButton* NewTextTool(QWidget* parent, const char* name, const QString& glyph);
// Pictures of the clipboard buttons: sheets, a clipboard, scissors.
enum class ClipPic { Cut, Copy, Paste, Divide };
QIcon ClipIcon(ClipPic pic);
// Shows or hides a button of a tool bar (through its action).
void SetToolVisible(QToolBar* bar, QToolButton* b, bool on);
QLabel* NewPanel(QWidget* parent, const char* name);
QLabel* NewLabel(QWidget* parent, const char* name);
QFrame* NewFrame(QWidget* parent, const char* name);
// Width of a "W" in the widget's font.
int WidthW(const QWidget* w);

}  // namespace tavi
