#pragma once
// What the data store needs from layers above it, behind two small
// interfaces: a few fields of the settings record, and the main window's
// message boxes and operation-mode box. The layers that own those install their implementation once at
// start, before the communication thread runs; until then (and in tests
// that install nothing) the defaults below apply.
#include <QString>

#include <cstdint>

#include "common/MsgBoxFlags.h"

namespace tavi {

// Settings record fields the data store reads (and the one it writes).
class IDataSettings {
 public:
  virtual ~IDataSettings() = default;
  virtual int Prt() const { return 1; }            // 0 ASCII protocol, 1 Modbus
  virtual int AxisMax() const { return 15; }       // highest axis number in use
  virtual int ModeManu() const { return 0; }       // MANU operation mode 0..3
  virtual void SetModeManu(int mode) { (void)mode; }
  virtual uint32_t Flg0() const { return 0; }      // option bits (axis-label choices)
};

// Main-window services: message boxes (flags and results as the message-box
// routines use them: 0x24 Yes/No with the question icon, 6 = Yes) and the
// operation-mode box of the tool bar. Without a main window every question
// is answered No.
class IDataUi {
 public:
  virtual ~IDataUi() = default;
  virtual int ShowMsgBox(const QString& text, int flags) {
    (void)text, (void)flags;
    return 7;
  }
  virtual int ShowMsgBoxAxisPnt(int n, int m, int axis, int pnt, int flags) {
    (void)n, (void)m, (void)axis, (void)pnt, (void)flags;
    return 1;
  }
  virtual int ModeBoxIndex() const { return -1; }
  virtual void SetModeBoxIndex(int index) { (void)index; }
};

// Install (nullptr restores the default). The object must outlive its use.
void SetDataSettings(IDataSettings* settings);
void SetDataUi(IDataUi* ui);

IDataSettings& DataSettings();
IDataUi& DataUi();

}  // namespace tavi
