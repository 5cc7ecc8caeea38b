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
// (an echoing line) fails with 776.
//
// A late answer is never taken for the reply to another request (its
// reply names the axis and the command, not the address read). What tells
// the answers apart is their order: a controller answers its requests one
// at a time, in the order it read them; it may lose a request or an
// answer, never answer out of turn. So every try written to an axis waits
// in that axis' line of tries until a frame of the axis settles it: a frame
// of a command answers the first try of that command in the line, and every
// try before it has had its answer or never will. A frame of a command
// that no try of its axis awaits (a controller that wrote one reply twice,
// an axis that owes nothing) answers nothing: it is passed over, and the
// request on the line waits on for its own answer. A repeat is the same
// frame as its first try, so an answer to any try of a request is a right
// answer to it; but a reply taken on a later try may leave the answer to
// the other try still to come, and the axis' tries are then not settled.
// How soon anything came tells nothing (on a busy machine the program reads
// a reply long after it came) and is never asked.
//
// The line is never held for an answer that may still come. A request of an
// axis whose tries are not all settled is set aside, and so are the
// requests of that axis queued behind it, so that one axis' requests keep
// their order; the line goes on with the requests of the other axes. The
// axis is asked at once for something whose answer can be told from any it
// may still owe: a status inquiry, or a read of the controller ID (the one
// whose command no unsettled try has), changing nothing and dispatched
// nowhere. Its answer, whenever it comes, settles every try before it. Its
// try waits no longer than a try of the connection scan, as the controller
// answers within that; what it waits further costs the axis alone. What is
// set aside goes, in its order, once its axis is settled; a try whose
// answer never comes is settled when the longest time a late answer may
// take has passed (3,000 ms after its own time-out). What is set aside is
// dropped with its axis when that drops, and with the queues when they are
// emptied. While only set-aside requests wait the thread sleeps on the
// line until a request is queued or an answer comes.
//
// A motion stop never waits: it goes at once, and the motion requests of
// its axis queued before it and not yet written (set aside, or a repeat
// held for the stop) are dropped, so that nothing started before the stop
// runs after it. The software reset is never answered and leaves nothing
// to settle. After a spoilt reply the line is drained until quiet before
// the next frame, and what it held settles what it answers. While the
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
