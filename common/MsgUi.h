#pragma once
// How code without widgets (the link's sequencers, the alarm evaluation)
// shows a message box: through the implementation the main window installs
// at start. Flags and results are those of the message-box routines
// (MsgBoxFlags.h). Without one (tests that install nothing) every box is
// answered No.
#include <QString>

#include "common/MsgBoxFlags.h"

namespace tavi {

class IMsgUi {
 public:
  virtual ~IMsgUi() = default;
  virtual int ShowMsgBox(const QString& text, int flags) {
    (void)text, (void)flags;
    return kIdNo;
  }
};

// Install (nullptr restores the default). The object must outlive its use.
void SetMsgUi(IMsgUi* ui);
IMsgUi& MsgUi();

}  // namespace tavi
