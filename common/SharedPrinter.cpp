#include "common/SharedPrinter.h"

#include <QPrinter>

namespace tavi {

QPrinter& SharedPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

}  // namespace tavi
