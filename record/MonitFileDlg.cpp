/*
 * Keeps one shared dialog record, built empty at first use.
 */
#include "record/MonitFileDlg.h"

namespace tavi {

SMonitFileDlg& MonitFileDlg() {
  static SMonitFileDlg dlg;
  return dlg;
}

}  // namespace tavi
