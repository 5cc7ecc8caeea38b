#pragma once
// The controls of the off-board tuning window: the two strips and the six
// pages, each by its name, kind, parent and caption number. The window
// creates its widgets from this table and the layout (TuneLayout.h) places
// them by name.
#include <QString>

#include <vector>

namespace tavi::tune {

enum class CtrlKind {
  Page,       // page panel (parent: the window)
  Strip,      // information or button strip (parent: the window)
  Group,      // group box
  Panel,      // panel: a value panel, or a container when it has children
  Label,
  Edit,
  Combo,      // drop-down list
  EditCombo,  // editable combo
  Radio,
  Check,
  Button,     // push button (speed or bit button)
  ToolBar,
  ToolButton,
  Separator,  // tool-bar separator
  Gauge,      // degree gauge
  Arrow,      // direction arrow
  Led,        // interlock image
  Bevel,
  Shape,      // separator shape of the manual grid
  ScrollBar,
};

struct SCtrlDef {
  QString Name;
  CtrlKind Kind;
  QString Parent;  // empty: the window
  int Caption;     // caption number, -1 none
  int Hint;        // hint caption number of a tool button, -1 none
  int Tag;         // format index of an edit, label tag, combo tag
  bool Hidden;     // hidden when construction ends
};

// Every control, parents before their children.
const std::vector<SCtrlDef>& TuneCtrlDefs();
const SCtrlDef* FindTuneCtrl(const QString& name);

// The six adjusters of the manual page, by the suffix of their controls, in
// the order of the window's adjuster records.
extern const char* const kAdjstrSuffix[6];
// The five content rows of the manual grid.
extern const char* const kContentRow[5];

// Page panels by page number.
extern const char* const kPagePanel[6];

// Fixed combo items: caption numbers, in order.
std::vector<int> ComboItemCaptions(const QString& combo, int capTuningMethod, int flgSMotionMode);

}  // namespace tavi::tune
