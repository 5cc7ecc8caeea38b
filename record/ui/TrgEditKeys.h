#pragma once
// The key rules of the trigger edits of the two monitors (servo and press)
// on a real edit: the compare value and mask edits (decimal or hexadecimal
// by their radix button) and the cycle and pre-trigger edits. The rules
// themselves are SrvBufTrgRules.h.
#include <QString>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace tavi {

// True when the data or mask edit must swallow the key (or paste).
bool TrgValueKeyRefused(const QLineEdit* edit, const QKeyEvent* e, bool hex, uint16_t kind);

// What a key in the cycle or pre-trigger edit does: passes, is swallowed,
// or (Enter) runs the field's exit check. ok() judges the text the key
// would leave (trimmed).
enum class CycleKey { Pass, Refuse, Enter };
CycleKey CycleEditKey(const QLineEdit* edit, const QKeyEvent* e, const std::function<bool(const QString&)>& ok);
// The same as an event filter's answer: true to swallow the key; Enter
// runs onEnter (the exit check) and is swallowed.
bool CycleEditKeyFilter(const QLineEdit* edit, const QKeyEvent* e, const std::function<bool(const QString&)>& ok,
                        const std::function<void()>& onEnter);

}  // namespace tavi
