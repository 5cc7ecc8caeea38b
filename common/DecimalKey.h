#pragma once
// The key that types a decimal point in number cells: the first character
// of the settings' decimal separator (the system's), '.' when it is empty.
#include <QChar>

#include "common/EnvSetting.h"

namespace tavi {

inline QChar DecimalPointKey() {
  return EnvSetting.DecimalPoint.isEmpty() ? QChar(u'.') : EnvSetting.DecimalPoint.at(0);
}

}  // namespace tavi
