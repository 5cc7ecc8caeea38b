#pragma once
// The rules of the servo monitor's PIO page, without widgets: the signal
// list of a row, the port a row's signal stands for, and the keys its spin
// edits take.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tavi {

// Port function codes of one direction: 0 unassigned, -1 listed by number.
using PortFncs = int16_t[16];

constexpr int kPioRows = 8;

// The signal list a row shows at construction online: the mnemonic of every
// port of the direction (0 IN, 1 OUT) whose code is not 0, in port order; a
// code outside the function table as "IN:n" / "OUT:n".
QStringList PioSignalsAssigned(int dir, const int16_t fnc[16]);
// Every port by number: "IN:0".."IN:15" or "OUT:0".."OUT:15".
QStringList PioSignalsByNumber(int dir);
// The list after IN or OUT is chosen: the ports whose code is neither 0 nor
// -1; when none is left, every port by number, and all 16 codes become -1.
QStringList PioSignalsOnSelect(int dir, int16_t fnc[16]);
// Port of the signal at list position pos: the pos-th port (from 0) whose
// code is not 0; -1 when there is none.
int PioPortOfSignal(const int16_t fnc[16], int pos);

// A key in a spin edit of the page (range min..max; the caret at *caret,
// selLen characters selected from it). key: a character, u'\b' for
// Backspace, or 0 for Ctrl+V with paste the clipboard text.
enum class SpinKey {
  Refuse,   // the key is dropped
  Pass,     // the edit handles it as usual
  Changed,  // *text and *caret were changed here (a "-" in front, a paste)
};
SpinKey PioSpinKey(int min, int max, QString* text, int* caret, int selLen, QChar key, const QString& paste);
// Scale or offset after the common buttons: value + delta kept in range.
int PioSpinBump(int value, int delta, int min, int max);

}  // namespace tavi
