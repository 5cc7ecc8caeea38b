#pragma once
// Puts a window into the main window's work area: at the size its form
// asks (the size the form gave itself, at least its size hint, plus the
// frame), but no larger than the area and wholly inside it, so that its
// title bar and its bottom edge (a status bar) stay in sight; a form whose
// minimum is larger than the area keeps its minimum, at the area's top
// left. A frame is never larger than what holds its form at the form's
// largest size. The frame grows with the form's minimum as the form fills and
// stays inside the area; a frame the area cut short of the size its form
// asks keeps filling the area as the area grows. No window sizes or moves
// its frame itself: what it shows changes through FitFrameToAsked or
// SetFormSizeMost. The size the user gives a frame (dragging its border,
// its window menu's Size with the arrow keys, the main window's tile and
// cascade) is the user's: the frame is never made smaller than that again.
// A frame restored from maximised or minimised takes what its form asks
// then, by the same rule. The frame is deleted with the window.
#include <QSize>
#include <Qt>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tavi {

// Adds the form as a child of the area; call ShowMdiChild once the frame
// is set up (registered, flags set).
QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags = {});
// Shows the frame at the size its form asks, within the area, in front of
// the others as the area's active window with the focus in it; also when a
// dialog that has just closed (an axis choice, a warning) still holds the
// focus, which the main window gets back later and hands to this frame.
void ShowMdiChild(QMdiSubWindow* sub);
// Both in one.
QMdiSubWindow* OpenMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags = {});
// The form shows other parts than before (what a read from a controller
// filled, fields a choice brings or takes away): its frame takes the size
// the form now asks, larger or smaller, no larger than the area and wholly
// inside it. A frame the user has sized is never made smaller than that
// size: it grows only where the form asks more. While the form asks the
// size it asked last, the frame keeps its size (within the area, wholly
// inside it).
void FitFrameToAsked(QWidget* form);
// The frames of the area as the user has just had them arranged (the main
// window's tile and cascade): each keeps the size the arrangement gave it
// as the size the user gave it, no larger than the area and wholly inside
// it.
void KeepArrangedSizes(QMdiArea* area);
// A form placed by hand at the size its parts take (no layout), which the
// user may make smaller but not larger (a monitor whose panels come and
// go): the form, and its frame with it, take no more than that size, and
// the frame takes it now, within the area and wholly inside it; the form
// grows and shrinks with its frame. A form outside a frame takes the size
// itself.
void SetFormSizeMost(QWidget* form, QSize size);
// The size a form may take in the area's visible part once a frame holds
// it: the area less the frame's borders and title bar.
QSize MdiFormRoom(const QMdiArea* area);

// Every font of the form and its controls smaller by this many points: the
// form's own and each one set on a control, whatever its parent passes on.
void ShrinkFonts(QWidget* form, int points);
// The least point size a form's fonts are shrunk to: smaller text is not
// read; the body scrolls then.
inline constexpr int kLeastFontPoints = 8;
// A form laid out by its layout that asks more than the room: its fonts a
// point at a time smaller, not below leastPoints. Returns the points taken
// off.
int ShrinkFontsToRoom(QWidget* form, QSize room, int leastPoints = kLeastFontPoints);

// The window w belongs to: the frame of the work area that holds it, or w
// itself when it is a window of its own.
QWidget* FrameOf(QWidget* w);
// Whether the window w belongs to is the one in front: the active window of
// its work area, or a window of its own. A window behind the others does not
// take the focus into one of its controls when its work ends.
bool IsFrameInFront(QWidget* w);
// Closes the window w belongs to, as its title bar's close button does: a
// form in the work area closes with its frame (closing the form alone
// would leave the empty frame behind). False when the window refused.
bool CloseFrameOf(QWidget* w);
// Shows the window w belongs to and brings it to the front: a frame of the
// work area as ShowMdiChild does, a window of its own activated.
void RaiseFrameOf(QWidget* w);

// Gives a form larger than a small screen's work area a body that scrolls
// inside the window, so that every command stays within reach however small
// the frame (also maximised): the form asks the body's whole size and its
// least size is a scroll area's. Lay the form's controls out on the
// returned body; call it once, before the form has a layout.
QWidget* AddScrollingBody(QWidget* form);
// The same for a form whose controls are already placed by hand at its
// whole size (no layout): they move onto the scrolling body, which keeps
// that size, and the form no longer holds a fixed size of its own.
QWidget* MoveOntoScrollingBody(QWidget* form);
// A row of controls wider than a small screen's window (a panel above a
// grid): it scrolls sideways within its own height, which grows by the
// scroll bar's only while the bar is needed, so that the window around it
// is no wider than its other contents. Returns the scroll area to lay out
// in place of the row; a hidden row leaves it hidden.
QWidget* PutInSideScrollingRow(QWidget* row);

// The same for a part of a form between parts that stay in sight (a tool
// bar above, a status bar below): a scroll area asking its body's whole
// size. Lay the part's controls out on *body; put the area in the form's
// layout.
QWidget* NewScrollingPart(QWidget* parent, QWidget** body);

}  // namespace tavi
