#pragma once
// When the main window's actions are visible and enabled, decided from a
// snapshot of the connection, the open windows and the settings, plus the
// small choices of the window-opening actions that need no window.
//
//   ActionWinFacts w;                  // what only the main window knows
//   w.anyChild = !mdi->subWindowList().isEmpty();
//   ...
//   ApplyActionStates(ComputeActionStates(GatherActionInputs(w)),
//                     [this](const QString& n) { return Act(n); });
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;

namespace tavi {

// The active child window, as far as the actions care about it.
enum class ChildKind {
  None,            // no active child
  EditPnt,         // position editor
  EditPntDova,     // small-controller position editor
  EditPntQV,       // simple position screen
  EditPara,        // parameter editor, ASCII protocol
  EditParaModbus,  // parameter editor, Modbus
  Other,           // any other window
};

// What the rules need of one connected axis.
struct ActionAxisFacts {
  int axis = 0;
  bool paraEditOpen = false;  // a parameter editor of the axis is open
  bool srvPrss = false;       // servo-press controller
  int family = -1;            // family column of its model row, -1 unknown model
  bool fanItem = false;       // maintenance region with start and length, and TFAN (17,25) has an address
  bool sup2Item = false;      // the map has SUP2 (0,5)
  uint32_t sup2 = 0;          // SUP2 value (0 without the item)
};

struct ActionInputs {
  bool connected = false;              // A: at least one axis connected
  bool anyChild = false;               // C: at least one child window open
  bool lineLost = false;               // an axis went off line with a communication error
  std::vector<ActionAxisFacts> axes;   // the connected axes 0..15, in axis order
  bool gaugeVisible = false;           // the status-bar gauge is shown
  uint32_t gwWord = 0;                 // first 32-bit word of the gateway block
  // Single windows.
  bool infoRegOpen = false;
  bool monitSrvBufOpen = false;
  bool tuningOpen = false;             // off-board tuning wizard
  bool franaOpen = false;              // frequency-analysis tool
  bool anyParaModbusOpen = false;      // a Modbus parameter editor of any axis
  // Settings.
  bool modeMaker = false;
  bool enbInitFnc = false;
  bool enbSaveShipArea = false;        // the settings offer the shipping-area save
  bool modbus = true;
  // The active child and its own answers.
  ChildKind activeKind = ChildKind::None;
  bool activeCanSaveCtl = false;
  bool activeCanPrint = false;
  // The parameter conversion tool's program file is in the program folder.
  bool cnvToolPresent = false;
};

// One action's outcome; an empty value leaves that property as it is.
struct ActionState {
  std::optional<bool> visible;
  std::optional<bool> enabled;
};
// By action (or menu) name.
using ActionStates = std::map<QString, ActionState>;

// The rules in their order, a later rule winning over an earlier one.
ActionStates ComputeActionStates(const ActionInputs& in);

// What the data store and the window registry cannot tell.
struct ActionWinFacts {
  bool anyChild = false;
  ChildKind activeKind = ChildKind::None;
  bool activeCanSaveCtl = false;
  bool activeCanPrint = false;
  bool gaugeVisible = false;
  bool infoRegOpen = false;
  bool tuningOpen = false;
  bool franaOpen = false;
  bool cnvToolPresent = false;
};

// The inputs now: connection, axes and settings from the data store, the
// per-axis windows from AxisWins(), the rest from w.
ActionInputs GatherActionInputs(const ActionWinFacts& w);

// Sets the properties the states name on the actions found by name
// (names without an action are skipped).
void ApplyActionStates(const ActionStates& states, const std::function<QAction*(const QString&)>& find);

// ---- Small choices of the window-opening actions ------------------------------

// The position-edit action opens the small-controller editor when any
// connected axis 0..axisMax is of that family. families[n]: family of axis
// n, or -1 when it is not connected.
enum class PntEditChoice { Standard, Dova };
PntEditChoice ChoosePntEdit(const int (&families)[16], int axisMax);
PntEditChoice ChoosePntEditNow();

// Transfer and print commands forwarded to the active child: the name of
// the child's tool button to click, or empty when the child has none.
enum class ChildCommand { PntLoad, PntPrint, ParaLoad, ParaPrint };
QString ForwardButtonName(ChildKind active, ChildCommand cmd);

}  // namespace tavi
