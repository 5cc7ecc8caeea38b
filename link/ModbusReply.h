#pragma once
// Modbus RTU reply dispatcher and handlers: after a reply with a good CRC,
// the dispatcher checks that it belongs to the request and lets the handler
// of its function code store registers into the axis' register image and set
// the per-axis flags that windows poll. They run on the communication
// thread; for stations 1..16 the axis' record lock is held around a handler.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavi {

// What the thread must do after a dispatched reply.
struct SDispatchInfo {
  uint32_t PauseMs = 0;  // send nothing for this long (a controller restarts)
};

// Frames from the station address to the last data byte, CRC excluded.
// Returns 0, 776 (the reply does not belong to the request or is malformed),
// a Modbus exception code, or a handler's result (-1 for a gateway coil
// reply that does not echo the request). A broadcast passes an empty reply;
// a listen-only diagnostics request passes itself as its reply. tag: the
// tag the request was queued with; the flags of its requester are raised
// (data/AxisHold.h).
int DispatchModbusReply(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen,
                        SDispatchInfo* info = nullptr, uint32_t tag = 0);

// Whether a reply (CRC excluded) can be the reply to the request: the same
// station, the request's function code or its exception, and what a reply
// of that code repeats of its request (the byte count of a read, the echo
// of a single write or of diagnostics, the start and count of a multiple
// write, a block read's record count at most the count asked). A maker
// command's reply tells nothing of its command: any of them fits. The
// communication thread uses it to tell the late reply of a try given up
// from the reply of the request that waits.
bool ModbusReplyFits(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen);

// Region and item of a register of an axis: 0 when one of the axis' regions
// holds it (the item is the first whose last register in some record is the
// address, else 0), -1 otherwise.
int FindRegionOfRegister(int axis, uint32_t address, int* region, int* item);

// The last block-read reply of an axis (its frame from the station address
// to the last data byte), copied under the axis' lock: the bytes copied into
// out (at most cap), or 0 when none is kept for that axis.
constexpr size_t kBlkReadBuf = 5001;
size_t ReadBlkReadRcvBuf(int axis, uint8_t* out, size_t cap);
void ClearBlkReadRcvBuf();
// Told, on the communication thread and with the axis, each time a
// block-read reply has been kept (empty: nobody is told). Once the call
// that replaces it has returned, the old listener is no longer called.
void SetBlkReadListener(std::function<void(int axis)> listener);
// Told, on the communication thread and with the axis, each time a reply
// has completed the axis's status region (when PollStatRcvd rises), so that
// a window can show it without waiting for a timer of its own (empty: nobody
// is told). Same replacement rule as above.
void SetStatRcvdListener(std::function<void(int axis)> listener);

}  // namespace tavi
