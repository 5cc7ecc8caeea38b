/*
 * Lets the data layer queue Modbus requests through the IDataLink interface: one stateless adapter
 * object passes each call on to the link's request builder of the same name.
 */
#include "link/LinkHooks.h"

#include "data/DataHooks.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

class LinkDataHooks final : public IDataLink {
 public:
  int ModbusReadRegisters(int axis, int start, int count, int queue) override {
    // The tavi:: is needed: unqualified, the name would find this member first and call itself
    // without end.
    return tavi::ModbusReadRegisters(axis, start, count, queue);
  }
  int ModbusMakerCommand(int axis, int cmd, int p1, int p2, int broadcast, int group, int queue) override {
    return tavi::ModbusMakerCommand(axis, cmd, p1, p2, broadcast, group, queue);
  }
  int ModbusWriteRegisters(int axis, int start, int count, const uint16_t* values, int broadcast,
                           int queue) override {
    return tavi::ModbusWriteRegisters(axis, start, count, values, broadcast, queue);
  }
  int ModbusWriteCoilAt(int axis, int region, int item, int bit, int on, int broadcast, int, int queue) override {
    // The unnamed argument before queue is dropped; the builder takes none for it.
    return tavi::ModbusWriteCoilAt(axis, region, item, bit, on, broadcast, queue);
  }
};

}  // namespace

void InstallLinkDataHooks() {
  // Static because its address is handed out and must outlive this call.
  static LinkDataHooks hooks;
  SetDataLink(&hooks);
}

}  // namespace tavi
