#pragma once
// What the position rules read of the axis a table belongs to, behind a
// small interface: map items of its register image, the values of an
// old-protocol axis, and a few answers of the data store. CStorePntAxis
// reads the data store; tests use a fake.
#include <cstdint>
#include <memory>

#include "data/RegMap.h"

namespace tavi {

class IPntAxis {
 public:
  virtual ~IPntAxis() = default;
  virtual int Axis() const = 0;                // 0..15
  virtual bool IsConnected() const = 0;
  virtual int ModelRow() const = 0;
  virtual uint32_t CntlrId() const = 0;
  // Map items: present (an address in the axis's map) and their 32-bit value
  // (0 when absent).
  virtual bool HasItem(MapItemRef item) const = 0;
  virtual uint32_t Item(MapItemRef item) const = 0;
  // Format word of a region of the map (0 when absent).
  virtual uint16_t AreaFormat(int region) const = 0;
  virtual int PosDecimals() const = 0;         // 2 or 3
  virtual bool IsRotIndexMode() const = 0;
  virtual bool IsOldFirmware() const = 0;      // an old-protocol controller without incremental moves
  virtual bool PntModeSupported(int32_t stopMode) const = 0;
  virtual int32_t PntCount() const = 0;        // positions of an old-protocol axis
  // Old protocol.
  virtual double Lead() const = 0;             // mm
  virtual int32_t EncPls() const = 0;
  virtual int32_t MaxRpm() const = 0;
  virtual int32_t RawPara(int index) const = 0;
  virtual int32_t DirSign() const = 0;
  virtual int32_t ParaDspVal(int row) const = 0;
  // Old-protocol status of the moment: position (0.01 mm), status byte,
  // alarm code, and the code of an error reply while one is pending.
  virtual int32_t CurPosVal() const = 0;
  virtual uint8_t RplyStat() const = 0;
  virtual int32_t AlmCode() const = 0;
  virtual int32_t ErrRplyCode() const = 0;
  virtual bool ErrRplyPending() const = 0;
};

// The axis as the data store holds it.
std::unique_ptr<IPntAxis> MakeStorePntAxis(int axis);
// Record 0 of an item of the axis's map as the data store holds it, by its
// length: a one-register item is its own 16 bits. 0 when absent.
uint32_t StoreMapItem(int axis, MapItemRef item);

// Items the position rules read that RegMap.h does not name.
namespace pmi {
constexpr MapItemRef CLD0{6, 16}, RACC{6, 24};
}  // namespace pmi

}  // namespace tavi
