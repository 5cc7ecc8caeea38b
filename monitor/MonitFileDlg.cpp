/*
 * Holds the one SMonitFileDlg object that all callers share, built on the first call.
 */
#include "monitor/MonitFileDlg.h"

namespace tavi {

SMonitFileDlg& MonitFileDlg() {
  static SMonitFileDlg dlg;
  return dlg;
}

}  // namespace tavi
