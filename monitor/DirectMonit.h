#pragma once
// The direct register monitor without its widgets: the address field's
// rules (hexadecimal digits only, at most six), the read of one address of
// an old-protocol controller ("Q1" area selection for the position words of
// an element, then "R4"), and the cycle that queues the next read only
// once the previous one was answered.
#include <QString>

#include <cstdint>
#include <functional>

namespace tavi {

constexpr int kDirectAddrMaxLen = 6;
constexpr int kDirectTickMs = 100;

// A typed character: the character to insert (a-f made upper case), or a
// null character when the key is dropped. Backspace passes; a digit is
// dropped once the text holds kDirectAddrMaxLen characters.
QChar DirectAddrKey(QChar key, int textLength);
// Text put into the field by any means (pasting): only hexadecimal digits
// are kept, as typing keeps them, upper case, at most kDirectAddrMaxLen.
QString DirectAddrClean(const QString& text);
// The address the field's text names (empty: 0).
uint32_t DirectAddrParse(const QString& text);

// What a read of an address sends: "Q1" of area 1, element n first when
// the upper part is 0x10..0x1F, the lower part lies in 0x0400..0x07FF and
// no motion commanded from the PC runs; then "R4" of the lower part.
struct SDirectRead {
  bool selectArea = false;
  int element = 0;
  uint16_t low = 0;
};
SDirectRead DirectReadPlan(uint32_t address, bool pcMotion);

// Axes the window offers: connected, and no position or parameter editor open.
bool DirectAxisListed(bool connected, bool pntEditOpen, bool paraEditOpen);

// What the monitor reads and sends; DirectMonitLiveEnv() gives the program's.
struct SDirectEnv {
  std::function<bool(int axis)> axisCnct;
  std::function<bool(int axis)> commErr;
  std::function<bool(int axis)> pcMotion;
  std::function<bool(int axis)> readRcvd;
  std::function<void(int axis, bool on)> setReadRcvd;
  std::function<int(int axis, int element)> selectArea;  // "Q1" 1, n: 0 queued
  std::function<int(int axis, uint16_t address)> reqMem;   // "R4": 0 queued
  std::function<int32_t(int axis)> memValue;               // value of the last "R4" reply
};
SDirectEnv DirectMonitLiveEnv();

class CDirectMonit {
 public:
  explicit CDirectMonit(SDirectEnv env) : env_(std::move(env)) {}

  // Reading starts (again) with this axis and address.
  void Begin(int axis, uint32_t address);
  // One read: nothing for a bad or unconnected axis; 0 queued, -1 not.
  int ReqRead(int axis, uint32_t address);

  enum class Tick { Idle, Shown, Close };
  // The 100 ms tick: Close on a communication error of the axis; Shown
  // when a reply came (the next read is queued and Text() holds its value).
  Tick OnTick();
  const QString& Text() const { return text_; }
  int Axis() const { return axis_; }
  uint32_t Address() const { return address_; }

 private:
  SDirectEnv env_;
  int axis_ = -1;
  uint32_t address_ = 0;
  QString text_;
};

}  // namespace tavi
