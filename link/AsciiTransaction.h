#pragma once
// The ASCII frame transaction of the communication thread: one request
// frame out, its reply in and to the reply dispatcher, with the repeats the
// protocol needs. TCommThread installs it for kProtocolAscii.
//
// Time-outs, overruns and check-sum errors are tried three times in all. A
// failed "W4" is not simply repeated: its "T4" goes out again first (the
// controller may have lost the selected address), then the "W4", at most
// three times. The software reset ("r" 04) is never answered, so its
// time-out counts as done (RstCmdDone). A reply identical to the request
// (an echoing line) fails with 776, as does a reply from another axis.
//
// A late answer is never taken for the reply to another request (its
// reply names the axis and the command, not the address read). A reply
// taken on a later try leaves the answers to its other tries to come: they
// are owed. An answer owed is counted off as it comes, and dropped while
// the wait for another reply goes on; a frame to an axis that owes answers
// of its command waits until they have come, or until the longest time one
// may still come has passed (3,000 ms after the last try's time-out), so
// that none is taken for its reply. A request answered on its first try
// leaves nothing owed and costs no time. A frame from an axis one of whose
// tries was given up lately, that answers that try and not this request,
// is dropped too; after a spoilt reply the line is drained until quiet
// before the next frame. While the connection scan runs a reply that does
// not fit its request is tried again like a spoilt one, as on the Modbus
// side.
#include <cstdint>
#include <memory>

#include "link/CommThread.h"

namespace tavi {

// Reply time limit of an ASCII request while the connection scan runs.
constexpr int kAsciiScanTimeoutMs = 100;
// Least time from the end of a receive to the next request, in us.
constexpr uint64_t kAsciiSendGapUs = 1000;

std::unique_ptr<ICommTransaction> MakeAsciiTransaction();

}  // namespace tavi
