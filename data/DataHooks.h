#pragma once
// What the data store reads of the settings record, behind one small
// interface. The main window installs its implementation once at start,
// before the communication thread runs; until then (and in tests that
// install nothing) the defaults below apply. The store sends nothing and
// asks nothing: requests are built in the link, questions are asked by the
// windows.
#include <cstdint>

namespace tavi {

// Settings record fields the data store reads.
class IDataSettings {
 public:
  virtual ~IDataSettings() = default;
  virtual int Prt() const { return 1; }            // 0 ASCII protocol, 1 Modbus
  virtual int AxisMax() const { return 15; }       // highest axis number in use
  virtual int ModeManu() const { return 0; }       // MANU operation mode 0..3
  virtual uint32_t Flg0() const { return 0; }      // option bits (axis-label choices)
};

// Install (nullptr restores the default). The object must outlive its use.
void SetDataSettings(IDataSettings* settings);
IDataSettings& DataSettings();

}  // namespace tavi
