/*
 * Stands in for the link to the controllers: constructing one installs it through SetDataLink,
 * each read or write request is appended to Reqs with its arguments, and destruction sets the link
 * back to null, so two must not overlap in one test.
 */
#pragma once
// A link that records the requests the data-file code queues.
#include <vector>

#include "data/DataHooks.h"

namespace tavi::test {

struct LinkReq {
  bool Write;
  int Axis, Start, Count, Queue;
  std::vector<uint16_t> Values;
};

class FakeLink : public IDataLink {
 public:
  FakeLink() { SetDataLink(this); }
  ~FakeLink() override { SetDataLink(nullptr); }
  int ModbusReadRegisters(int axis, int start, int count, int queue) override {
    Reqs.push_back({false, axis, start, count, queue, {}});
    return Fail ? 5 : 0;
  }
  int ModbusWriteRegisters(int axis, int start, int count, const uint16_t* values, int broadcast,
                           int queue) override {
    (void)broadcast;
    Reqs.push_back({true, axis, start, count, queue, std::vector<uint16_t>(values, values + count)});
    return Fail ? 5 : 0;
  }
  std::vector<LinkReq> Reqs;
  // While set, requests are still recorded but answered with 5 instead of 0.
  bool Fail = false;
};

}  // namespace tavi::test
