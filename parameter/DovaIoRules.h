#pragma once
// The small controllers' I/O settings, free of widgets: the eight choice
// groups of the settings dialog with their visibility, enabled state and
// choice, the defaults each operation pattern sets, the encoding of the
// groups into the settings word (SPIO), and the rows of the read-only
// settings table.
//
// Settings word bits: 0 solenoid (single/double), 1 stop signal, 2 input
// signal method, 3 intermediate-position move, 4 servo control, 5 home
// operation, 6 output signal type, 15 initial setting not yet done, 16-17
// output signal assignment. Every other bit is carried through.
#include <QString>

#include <cstdint>
#include <vector>

namespace tavi {

constexpr int kDovaPatternPositioner = 6;
constexpr uint32_t kSpioNotSetBit = 1u << 15;

// The groups, in the dialog's order; each holds one bit, the last the
// two-bit output assignment.
enum EDovaGroup : int {
  kGrpSolenoid = 0,  // bit 0
  kGrpServo,         // bit 4
  kGrpStop,          // bit 1
  kGrpInput,         // bit 2
  kGrpMiddle,        // bit 3
  kGrpHome,          // bit 5
  kGrpOutType,       // bit 6
  kGrpOutAssign,     // bits 16-17
  kQntDovaGroup
};

// Patterns 3 and 4 drive one output (OUT3) and choose among two signals;
// the others two outputs among three combinations.
bool DovaOneOutput(int pattern);
int DovaOutAssignItems(int pattern);

class CDovaIoGroups {
 public:
  CDovaIoGroups();

  // A choice from code or by the user, with the groups' own rules: the
  // solenoid choice enables the stop signal (single) or the input method
  // (double); servo control enables the output assignment.
  void SetIndex(int group, int index);
  int Index(int group) const { return index_[group]; }
  bool Visible(int group) const { return visible_[group]; }
  bool Enabled(int group) const { return enabled_[group]; }

  // The visibility and defaults of a pattern. Groups the pattern does not
  // name keep theirs; pattern 6 changes nothing.
  void ApplyPattern(int pattern);
  // The controller's values into every group that is visible and enabled
  // at its turn, in the groups' order.
  void LoadWord(uint32_t spio);
  // The word with every group's choice, shown or not; a group without a
  // choice leaves its bits. The not-yet-set bit is cleared.
  uint32_t Encode(uint32_t spio) const;

 private:
  int index_[kQntDovaGroup];
  bool visible_[kQntDovaGroup];
  bool enabled_[kQntDovaGroup];
  int pattern_ = 0;
};

// ---- The read-only table ------------------------------------------------------

// Rows of the table before any removal: 0 header, 1 pattern, 2 solenoid,
// 3 servo control, 4 stop signal, 5 input method, 6 intermediate move,
// 7 home operation, 8 output type, 9 output assignment.
constexpr int kDovaDspRows = 10;
// The rows that stay for a pattern and settings word, in order.
std::vector<int> DovaDspRows(int pattern, uint32_t spio);
// Column 0 and column 1 texts of a row (before removal).
QString DovaDspName(int row, int pattern);
QString DovaDspValue(int row, int pattern, uint32_t spio);

// Captions and item texts of the groups for a pattern.
QString DovaGroupCaption(int group, int pattern);
QStringList DovaGroupItems(int group, int pattern);
// A pattern's text ("0：標準2点間移動" ...), empty outside 0..6.
QString DovaPatternText(int pattern);

}  // namespace tavi
