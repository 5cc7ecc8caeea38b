#pragma once
// Texts that identify an axis: its stored name, the controller type, the
// axis-tree node, the window-caption label and the default file-name stem,
// chosen by the axis-label options of the settings (Flg0 bits 11-12 tree,
// 13 hide the type in the tree, 15-16 captions, 17-18 file names; each
// two-bit field 0 number, 1 name, 2 number and name; an empty name falls
// back to the number form), and the mnemonic of any register.
#include <QString>

namespace tavi {

// The 12-character name stored in ANA1..ANA3 of the axis; empty under the
// ASCII protocol, for a bad axis, or when the map has no ANA1.
QString AxisNameText(int axis);
// Controller type from CTS1, CTS2, CTT1, CTT2, or the model's display name.
QString AxisCntlrTypeName(int axis);
QString AxisTreeText(int axis);
// Message msgNo (none when negative) followed by the axis label; no label
// for a negative axis.
QString AxisCaptionText(int axis, int msgNo);
// Default file-name stem. Characters a file name cannot hold are replaced
// by '_' so that a stored name never changes the folder of the file.
QString AxisFileStem(int axis);
// Mnemonic of the built-in item holding the register, "????" when none.
QString RegMnemonicText(int axis, int address);

}  // namespace tavi
