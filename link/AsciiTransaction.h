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
// taken on a later try may leave the answers to its other tries to come:
// they are owed. Whether they are is told by how soon the reply came after
// the try it was taken for: as soon as the axis answers that command (no
// sooner than it did lately, no later than usual, from the first tries it
// answered lately) it was that try's own, and the answers to the tries
// before are taken as lost (owed only for that time more); sooner or
// later, or before the axis' times are known, it may be an earlier try's
// late answer, and the rest stays owed until the longest time one may
// still come (3,000 ms after the last try's time-out). An answer owed
// is counted off as it comes, while another reply is awaited (where it is
// dropped) or while the line is idle.
//
// The line is never held for an answer owed. A request of an axis that
// owes an answer of its command is set aside, and so are the requests of
// that axis queued behind it, so that one axis' requests keep their order;
// the line goes on with the requests of the other axes. What is set aside
// goes, in its order, once the answers owed have come or can no longer
// come; it is dropped with its axis when that drops, and with the queues
// when they are emptied. While only set-aside requests wait the thread
// sleeps on the line until a request is queued, an answer comes or an
// answer owed can no longer come. A motion stop never waits: it goes at
// once, and again behind what of its axis was set aside before it. A
// request answered on its first try leaves nothing owed and costs no time.
// A frame from an axis one of whose tries was given up lately, that
// answers that try and not this request, is dropped too; after a spoilt
// reply the line is drained until quiet before the next frame. While the
// connection scan runs a reply that does not fit its request is tried
// again like a spoilt one, as on the Modbus side.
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
