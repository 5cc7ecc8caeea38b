/*
 * Translates between the I/O settings word, the choices of the option groups and the rows of a
 * display table. ApplyPattern() sets which groups are shown and their default choices, LoadWord()
 * then takes the choices from a word, and Encode() puts them back into one. SetIndex() is the
 * single place where a choice changes, so the dependencies between groups are kept there. The
 * table functions at the end hold no state and work from the pattern and the word alone.
 */
#include "parameter/DovaIoRules.h"

#include <QStringList>

#include <algorithm>

#include "common/MsgText.h"

namespace tavi {

namespace {
// The settings word's bit of each one-bit group.
constexpr int kGroupBit[kQntDovaGroup] = {0, 4, 1, 2, 3, 5, 6, -1};
// The output assignment is a two-bit field in bits 16 and 17 (mask 0x30000), which is why its
// entry in kGroupBit is -1. That entry must not be used as a shift count, so each user of the
// table handles this group separately.
constexpr int kAssignShift = 16;
constexpr uint32_t kAssignMask = 3u << kAssignShift;

// Captions and the two item texts of the one-bit groups.
struct SGroupText {
  int caption;
  int item0;
  int item1;
};
constexpr SGroupText kGroupText[kQntDovaGroup - 1] = {
    {895, 896, 897},  // solenoid: single / double
    {898, 281, 280},  // servo control: no / yes
    {899, 972, 973},  // stop signal: not used / used
    {900, 905, 906},  // input method: continuous / momentary
    {901, 907, 908},  // intermediate move: both off / both on
    {902, 747, 748},  // home operation: MANU / AUTO
    {903, 909, 910},  // output type: limit switch / completed position
};
constexpr int kMsgOutSignal = 582;
constexpr int kMsgOut2 = 921;
constexpr int kMsgOut3 = 922;
constexpr int kMsgHend = 262;
constexpr int kMsgAlm = 243;
constexpr int kMsgSv = 904;
constexpr int kMsgUnused = 972;  // servo control shown as not used / used
constexpr int kMsgUsed = 973;
constexpr int kMsgItem = 694;
constexpr int kMsgPatternName = 937;
constexpr int kMsgSetting = 371;

QString Bracket(int a, int b = -1) {
  QString t = QStringLiteral("[") + MsgText(a);
  if (b >= 0) t += QStringLiteral(" / ") + MsgText(b);
  return t + QStringLiteral("] ");
}

bool SpioBit(uint32_t w, int bit) { return (w >> bit) & 1u; }
}  // namespace

bool DovaOneOutput(int pattern) { return pattern == 3 || pattern == 4; }
int DovaOutAssignItems(int pattern) { return DovaOneOutput(pattern) ? 2 : 3; }

QString DovaPatternText(int pattern) {
  return pattern >= 0 && pattern <= kDovaPatternPositioner ? MsgText(911 + pattern) : QString();
}

QString DovaGroupCaption(int group, int pattern) {
  if (group < 0 || group >= kQntDovaGroup) return {};
  if (group != kGrpOutAssign) return MsgText(kGroupText[group].caption);
  if (DovaOneOutput(pattern)) return MsgText(kMsgOutSignal) + QStringLiteral(" [") + MsgText(kMsgOut3) + QStringLiteral("] ");
  return MsgText(kMsgOutSignal) + QStringLiteral(" [") + MsgText(kMsgOut2) + QStringLiteral(" / ") + MsgText(kMsgOut3) +
         QStringLiteral("]");
}

// The position of a text in the list is the value stored in the word, so the order must not
// change. With two outputs, field value 1 means the second entry, HEND / SV; with one output the
// same value means SV.
QStringList DovaGroupItems(int group, int pattern) {
  if (group < 0 || group >= kQntDovaGroup) return {};
  if (group != kGrpOutAssign) return {MsgText(kGroupText[group].item0), MsgText(kGroupText[group].item1)};
  if (DovaOneOutput(pattern)) return {Bracket(kMsgAlm), Bracket(kMsgSv)};
  return {Bracket(kMsgHend, kMsgAlm), Bracket(kMsgHend, kMsgSv), Bracket(kMsgSv, kMsgAlm)};
}

// ---- The groups -----------------------------------------------------------------------

CDovaIoGroups::CDovaIoGroups() {
  std::fill(std::begin(index_), std::end(index_), -1);
  std::fill(std::begin(visible_), std::end(visible_), true);
  std::fill(std::begin(enabled_), std::end(enabled_), true);
}

// An index outside the group's items becomes -1, no choice, and the function returns before
// touching the enable flags, so dependent groups stay as the last valid choice left them. Whether
// the group itself is visible or enabled is not checked, which lets ApplyPattern() set defaults in
// hidden groups.
void CDovaIoGroups::SetIndex(int group, int index) {
  if (group < 0 || group >= kQntDovaGroup) return;
  const int items = group == kGrpOutAssign ? DovaOutAssignItems(pattern_) : 2;
  index_[group] = index >= 0 && index < items ? index : -1;
  if (index_[group] < 0) return;
  if (group == kGrpSolenoid) {
    // Stop signal and input method exclude each other: single solenoid (0) enables the stop
    // signal, double (1) the input method.
    enabled_[kGrpStop] = index_[group] == 0;
    enabled_[kGrpInput] = index_[group] == 1;
  } else if (group == kGrpServo) {
    // The output assignment can be chosen only while servo control is on.
    enabled_[kGrpOutAssign] = index_[group] == 1;
  }
}

void CDovaIoGroups::ApplyPattern(int pattern) {
  // Returns before pattern_ is changed, so the groups keep the state of the pattern applied
  // before.
  if (pattern == kDovaPatternPositioner) return;
  // Set before any SetIndex() call below, because the number of valid assignment items is taken
  // from it.
  pattern_ = pattern;
  // The assignment group's items change with the pattern kind; a choice
  // beyond them is lifted.
  if (index_[kGrpOutAssign] >= DovaOutAssignItems(pattern)) index_[kGrpOutAssign] = -1;
  auto show = [this](std::initializer_list<int> on, std::initializer_list<int> off) {
    for (int g : on) visible_[g] = true;
    for (int g : off) visible_[g] = false;
  };
  auto zero = [this](std::initializer_list<int> groups) {
    for (int g : groups) SetIndex(g, 0);
  };
  switch (pattern) {
    case 0:
    case 1:
    case 2:
      show({kGrpSolenoid, kGrpStop, kGrpInput}, {kGrpMiddle});
      SetIndex(kGrpSolenoid, 1);
      zero({kGrpServo, kGrpStop, kGrpInput, kGrpHome, kGrpOutType, kGrpOutAssign});
      break;
    case 3:
      show({kGrpMiddle}, {kGrpSolenoid, kGrpStop, kGrpInput});
      zero({kGrpServo, kGrpInput, kGrpMiddle, kGrpHome, kGrpOutType, kGrpOutAssign});
      break;
    case 4:
      show({kGrpInput}, {kGrpSolenoid, kGrpStop, kGrpMiddle});
      // The solenoid group is hidden here, but its choice 1 is what enables the input method group
      // shown by this pattern.
      SetIndex(kGrpSolenoid, 1);
      zero({kGrpServo, kGrpInput, kGrpMiddle, kGrpHome, kGrpOutType, kGrpOutAssign});
      break;
    case 5:
      show({kGrpStop}, {kGrpSolenoid, kGrpInput, kGrpMiddle});
      // Choice 0 of the hidden solenoid group enables the stop signal group, the counterpart of
      // pattern 4.
      SetIndex(kGrpSolenoid, 0);
      zero({kGrpServo, kGrpStop, kGrpHome, kGrpOutType, kGrpOutAssign});
      break;
    default:
      break;
  }
}

// Needs the pattern applied first, since hidden and disabled groups are skipped and keep their
// choice. Solenoid and servo come first in the group order, so their SetIndex() calls have already
// updated the enable flags when the dependent groups are reached. For 0x20010 bit 4 turns servo
// control on, which enables the assignment, and its field gives 2: the third item with two
// outputs, no choice with one.
void CDovaIoGroups::LoadWord(uint32_t spio) {
  for (int g = 0; g < kQntDovaGroup; ++g) {
    if (!visible_[g] || !enabled_[g]) continue;
    const int value = g == kGrpOutAssign ? int((spio & kAssignMask) >> kAssignShift) : int(SpioBit(spio, kGroupBit[g]));
    SetIndex(g, value);
  }
}

// Starts from the given word and changes the bits of groups that have a choice; a group at -1
// leaves its bits alone. Visibility and enable flags play no part, so a hidden group's choice is
// written too. From 0, servo control 1 and assignment 2 with no other choice give 0x10 | 0x20000 =
// 0x20010.
uint32_t CDovaIoGroups::Encode(uint32_t spio) const {
  for (int g = 0; g < kQntDovaGroup; ++g) {
    if (index_[g] < 0) continue;
    if (g == kGrpOutAssign) {
      spio = (spio & ~kAssignMask) | (uint32_t(index_[g]) << kAssignShift);
    } else if (index_[g] == 1) {
      spio |= 1u << kGroupBit[g];
    } else {
      spio &= ~(1u << kGroupBit[g]);
    }
  }
  // Cleared in each result, even when no group has a choice.
  return spio & ~kSpioNotSetBit;
}

// ---- The table ----------------------------------------------------------------------------

std::vector<int> DovaDspRows(int pattern, uint32_t spio) {
  std::vector<int> removed;
  const bool servo = SpioBit(spio, 4);
  switch (pattern) {
    case 0:
    case 1:
    case 2:
      // Follows the same exclusion as SetIndex(): with bit 0 set the stop signal row 4 goes,
      // otherwise the input method row 5.
      removed = {6, SpioBit(spio, 0) ? 4 : 5};
      break;
    case 3:
      removed = {5, 4, 2};
      break;
    case 4:
      removed = {6, 4, 2};
      break;
    case 5:
      removed = {6, 5, 2};
      break;
    case kDovaPatternPositioner:
      removed = {9, 8, 7, 6, 5, 4, 3, 2};
      break;
    default:
      break;
  }
  // Without servo control there is no assignment to show. Pattern 0 with word 0x01 thus loses rows
  // 6, 4 and 9, and keeps 0, 1, 2, 3, 5, 7 and 8 of the first ten.
  if (!servo && pattern >= 0 && pattern < kDovaPatternPositioner) removed.push_back(9);
  std::vector<int> rows;
  for (int r = 0; r < kDovaDspRows; ++r)
    if (std::find(removed.begin(), removed.end(), r) == removed.end()) rows.push_back(r);
  return rows;
}

QString DovaDspName(int row, int pattern) {
  switch (row) {
    case 0:
      return MsgText(kMsgItem);
    case 1:
      return MsgText(kMsgPatternName);
    case 9:
      return DovaGroupCaption(kGrpOutAssign, pattern);
    default:
      break;
  }
  // Rows 2..8 in the groups' order of the table: solenoid, servo, stop,
  // input, intermediate, home, output type.
  return row >= 2 && row <= 8 ? DovaGroupCaption(row - 2, pattern) : QString();
}

QString DovaDspValue(int row, int pattern, uint32_t spio) {
  if (row == 0) return MsgText(kMsgSetting);
  if (row == 1) return DovaPatternText(pattern);
  // Tested ahead of the general case below, because the table words servo control differently from
  // the group's own item texts.
  if (row == 3) return MsgText(SpioBit(spio, 4) ? kMsgUsed : kMsgUnused);
  if (row >= 2 && row <= 8) return DovaGroupItems(row - 2, pattern).value(SpioBit(spio, kGroupBit[row - 2]) ? 1 : 0);
  if (row == 9) {
    const int v = int((spio & kAssignMask) >> kAssignShift);
    // Field values beyond the list are shown as its last item, whereas SetIndex() turns them into
    // no choice: 3 shows item 2 with two outputs, and 2 or 3 shows item 1 with one.
    const int item = DovaOneOutput(pattern) ? (v == 0 ? 0 : 1) : std::min(v, 2);
    return DovaGroupItems(kGrpOutAssign, pattern).value(item);
  }
  return {};
}

}  // namespace tavi
