#pragma once
// Windows-style message-box flags and button IDs, shared by code that asks
// questions without knowing how a box is shown.

namespace tavi {

// Flags: buttons in the low nibble, icon in bits 0x70, default button in
// bits 0x300.
enum MsgBoxFlags : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbAbortRetryIgnore = 0x2,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbIconStop = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbIconPrgAlarm = 0x50,  // press-program alarm detail: stop icon, own caption
  kMbDefButton2 = 0x100,
  kMbDefButton3 = 0x200,
  kMbTopMost = 0x40000,     // the box stays above every other window
};

// Button IDs.
enum MsgBoxId : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

}  // namespace tavi
