/*
 * Turns a request typed by hand into a queued transmission for a connected axis and keeps the
 * texts sent. SendProtocolText picks the path by protocol: a Modbus request is handed on as text,
 * while the ASCII path builds the complete frame itself. Both paths check length, characters and
 * axis before they queue, so a refused text queues nothing. The history changes only when the
 * caller stores what ProtocolListAfterSend returns.
 */
#include "link/ui/ProtocolCmd.h"

#include <string>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "link/AsciiFrame.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr int kModbusTextMin = 2;
constexpr int kModbusTextMax = 512;
constexpr int kAsciiTextLen = 12;  // frame bytes 1..12

bool IsHex(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

int HexVal(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

bool ConnectedAxis(int axis) { return axis >= 0 && axis < kQntAxis && IsAxisCnct(axis); }

int SendModbus(const QString& text) {
  const int n = static_cast<int>(text.size());
  if (n < kModbusTextMin || n > kModbusTextMax) return kErrInputData;
  // Whole bytes of hexadecimal text only: a pasted text may hold anything,
  // and the thread would drop such a request without a word.
  if (n % 2 != 0) return kErrInputData;
  for (QChar c : text)
    if (!IsHex(c)) return kErrInputData;
  // The first byte is the station address, one above the axis index: "01" gives axis 0, "10" gives
  // 15, and "00" gives -1, which ConnectedAxis refuses.
  const int axis = HexVal(text[0]) * 16 + HexVal(text[1]) - 1;
  if (!ConnectedAxis(axis)) return kErrInputData;
  QueueRequestText(text.toStdString(), 1);
  return 0;
}

int SendAscii(const QString& text) {
  if (text.size() != kAsciiTextLen) return kErrInputData;
  // Printable characters only: a control character (ETX above all) would
  // break the frame apart.
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return kErrInputData;
  const char16_t d = text[0].unicode();
  // Only upper-case letters count as axis digits here: B is axis 11, while b gives -1 and is
  // refused.
  const int axis = (d >= '0' && d <= '9') ? d - '0' : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
  if (!ConnectedAxis(axis)) return kErrInputData;
  const std::string body = text.toStdString();
  uint8_t frame[kAsciiFrameBuf] = {};
  frame[0] = kStx;
  for (int i = 0; i < kAsciiTextLen; ++i) frame[1 + i] = static_cast<uint8_t>(body[static_cast<size_t>(i)]);
  static const char kHex[] = "0123456789ABCDEF";
  // The sum covers the twelve text bytes without STX and goes out as two hexadecimal characters,
  // high digit first: 0x3A becomes 3 and A.
  const uint8_t sum = AsciiCheckSum(frame + 1, kAsciiTextLen);
  frame[13] = static_cast<uint8_t>(kHex[sum >> 4]);
  frame[14] = static_cast<uint8_t>(kHex[sum & 0xF]);
  frame[15] = kEtx;
  CommUnit().PushPriority(reinterpret_cast<const char*>(frame), kAsciiFrameLen);
  return 0;
}

}  // namespace

QStringList& ProtocolHistory() {
  static QStringList history;
  return history;
}

bool ProtocolKeyAccepted(QChar ch, int protocol) {
  if (protocol != kProtocolModbus) return true;
  return IsHex(ch) || ch.unicode() == 13 || ch.unicode() == 8;
}

int SendProtocolText(const QString& text, int protocol) {
  return protocol == kProtocolModbus ? SendModbus(text) : SendAscii(text);
}

QStringList ProtocolListAfterSend(const QStringList& list, const QString& text) {
  QStringList out = list;
  // Removing the equal entry first moves a repeated text to the front: ten entries with one sent
  // again become nine, then that one ahead of them.
  out.removeAll(text);
  while (out.size() > kProtocolHistory - 1) out.removeLast();
  out.prepend(text);
  return out;
}

}  // namespace tavi
