#pragma once
// Small widget helpers the position editors' windows share: the round
// indicator pictures, the status panels' colours, tool buttons and their
// pictures, and plain labels, panels and frames.
#include <QIcon>
#include <QObject>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <functional>

#include "position/PntAsk.h"
#include "position/PntStatus.h"

class QCloseEvent;
class QEvent;
class QProgressBar;
class QTimer;

namespace tavi {

// A round lamp of the colour, the same on a disabled button.
QIcon LampIcon(const QColor& c);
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

// ---- Parts of the position editors' windows ----------------------------------------------

// The two single-shot timers of an editor (transfers and motion). Each
// tick runs with its timer off and says whether to arm it again; a test in
// a clock of its own drives them instead (armed and disarmed, never fired).
class CPntFormTimers {
 public:
  CPntFormTimers(QObject* owner, int ms1, int ms2, std::function<void()> tick1, std::function<void()> tick2);
  void Set(int which, bool on);
  bool Armed(int which) const;
  void SetDriven(bool driven);
  // Called at the start of a tick.
  void Fired(int which) { armed_[which - 1] = false; }
  QTimer* Timer(int which) const { return t_[which - 1]; }

 private:
  QTimer* t_[2] = {};
  bool armed_[2] = {};
  bool driven_ = false;
};

// What an event of a jog button means to the motion: pressed, released,
// or a press whose release may be lost (hidden, disabled, grab lost).
// *held is the button held down, kept up to date.
enum class JogEvt { None, Down, Up, Lost };
JogEvt JogButtonEvent(QToolButton* b, QEvent* e, QToolButton** held);

// The progress gauge of the status bar.
void ShowGaugeBar(QProgressBar* g, int max);
void SetGaugeBar(QProgressBar* g, int pos);
void HideGaugeBar(QProgressBar* g);

// The close of an editor: the question and what follows it, as the facts
// and the editor's actions say.
struct SPntCloseActs {
  std::function<void()> stop;          // press stop
  std::function<void()> commit;        // commit the edited cell
  std::function<void()> saveAndClose;  // save to a file, then close
  std::function<void()> xferAndClose;  // write to the controller, then close
};
void PntCloseEvent(QCloseEvent* e, const SPntCloseFacts& f, IPntAsk& ask, int axis, const SPntCloseActs& acts);

}  // namespace tavi
