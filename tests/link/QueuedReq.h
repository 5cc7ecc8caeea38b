#pragma once
// Requests as the builders left them in the port object's queues, read back
// from their texts, and queues filled up so that nothing more is queued.
#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

#include "link/CommUnit.h"
#include "link/Que.h"

namespace tavi::test {

// A queued Modbus request read back from its text.
struct QueuedReq {
  int Queue = 0;  // 1 priority, 0 bulk
  int Axis = -1;  // station - 1
  int Fc = 0;
  std::vector<uint8_t> Pdu;  // the bytes behind the function code
  int W(size_t i) const { return i + 1 < Pdu.size() ? (Pdu[i] << 8) | Pdu[i + 1] : -1; }
  // 0x03 and 0x10: first register and count; 0x10 also the registers written.
  int Start() const { return W(0); }
  int Count() const { return W(2); }
  std::vector<uint16_t> Values() const {
    std::vector<uint16_t> v;
    for (size_t i = 5; i + 1 < Pdu.size(); i += 2) v.push_back(static_cast<uint16_t>(W(i)));
    return v;
  }
  // 0x45: the command and its two parameters.
  int Cmd() const { return Pdu.size() > 1 ? Pdu[1] : -1; }
  int P1() const { return W(2); }
  int P2() const { return W(4); }
  // 0x05: the coil and whether it is switched on.
  int Coil() const { return W(0); }
  bool On() const { return W(2) == 0xFF00; }
};

// Takes every queued request, the priority queue first, each in order.
inline std::vector<QueuedReq> TakeQueuedReqs() {
  std::vector<QueuedReq> out;
  char buf[kQueGetBuf];
  for (int queue : {1, 0}) {
    CQue& q = queue == 1 ? CommUnit().PriorityQue() : CommUnit().BulkQue();
    size_t n = 0;
    while (q.Get(buf, &n) == 0) {
      const QByteArray bytes = QByteArray::fromHex(QByteArray(buf, static_cast<int>(n > 0 ? n - 1 : 0)));
      QueuedReq r;
      r.Queue = queue;
      r.Axis = bytes.size() > 0 ? static_cast<uint8_t>(bytes[0]) - 1 : -1;
      r.Fc = bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0;
      for (int i = 2; i < bytes.size(); ++i) r.Pdu.push_back(static_cast<uint8_t>(bytes[i]));
      out.push_back(r);
    }
  }
  return out;
}

// Fills both request queues, so that the next request cannot be queued.
inline void FillQueues() {
  for (CQue* q : {&CommUnit().PriorityQue(), &CommUnit().BulkQue()}) {
    for (size_t len : {kQueMsgMax, size_t(2)}) {
      std::string msg(len - 1, '0');
      msg.push_back(static_cast<char>(kEtx));
      while (q->Put(msg.data(), msg.size()) == 0) {
      }
    }
  }
}

}  // namespace tavi::test
