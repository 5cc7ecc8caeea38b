#pragma once
// What the alarm box needs of the controller link beyond the Modbus
// request builders: the old-protocol alarm reset. The link layer installs
// its implementation once at start; until then nothing is sent.
namespace tavi {

class IAlarmLink {
 public:
  virtual ~IAlarmLink() = default;
  // Queues the old-protocol alarm reset of the axis ("q" 0, "r" 03, "q" 1
  // on the priority queue): 0 when all three were queued, else -1.
  virtual int AsciiAlarmRst(int axis) {
    (void)axis;
    return -1;
  }
};

// Install (nullptr restores the default). The object must outlive its use.
void SetAlarmLink(IAlarmLink* link);
IAlarmLink& AlarmLink();

// Sends the alarm reset to one axis 0..15 by the protocol of the settings:
// the old-protocol sequence, or controller command 5 (alarm reset, p1 0)
// unicast on the bulk queue. Returns the queueing result (0 queued, -1 not
// or a bad axis); the reply is not waited for.
int SendAlarmRst(int axis);

}  // namespace tavi
