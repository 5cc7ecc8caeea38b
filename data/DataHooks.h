#pragma once
// What the data store needs from layers above it, behind three small
// interfaces: a few fields of the settings record, three request builders
// of the link layer, and the main window's message boxes and operation-mode
// box. The layers that own those install their implementation once at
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

// Request builders of the link layer; each queues and returns at once:
// 0 queued, otherwise the queueing error. Without a link nothing is queued.
class IDataLink {
 public:
  virtual ~IDataLink() = default;
  virtual int ModbusReadRegisters(int axis, int start, int count, int queue) {
    (void)axis, (void)start, (void)count, (void)queue;
    return -1;
  }
  virtual int ModbusMakerCommand(int axis, int cmd, int p1, int p2, int broadcast, int group, int queue) {
    (void)axis, (void)cmd, (void)p1, (void)p2, (void)broadcast, (void)group, (void)queue;
    return -1;
  }
  virtual int ModbusWriteRegisters(int axis, int start, int count, const uint16_t* values, int broadcast,
                                   int queue) {
    (void)axis, (void)start, (void)count, (void)values, (void)broadcast, (void)queue;
    return -1;
  }
  virtual int ModbusWriteCoilAt(int axis, int region, int item, int bit, int on, int broadcast, int unused,
                                int queue) {
    (void)axis, (void)region, (void)item, (void)bit, (void)on, (void)broadcast, (void)unused, (void)queue;
    return -1;
  }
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
void SetDataLink(IDataLink* link);
void SetDataUi(IDataUi* ui);

IDataSettings& DataSettings();
IDataLink& DataLink();
IDataUi& DataUi();

}  // namespace tavi
