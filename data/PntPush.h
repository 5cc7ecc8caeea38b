#pragma once
// How a position record of the 0x01xx layout carries its push values in
// item 6. The records a controller moves by hold push current and push
// threshold in 1/255 of the maximum current (high and low half). The
// second family's controllers keep the transfer history of their simple
// screen beside their two positions, as the screen shows it: records
// 256..259 (the physical copy) the push force in N as the whole item and
// no threshold, records 260..263 (the percent copy) push and threshold in
// whole percent, high and low half. The 0x00xx layout has its push
// current in 1/255 in item 4 for every record.
#include <cstdint>

namespace tavi {

// The second family's transfer history: records 256..263, the physical
// copies 256..259, the percent copies 260..263.
constexpr int kQvHistFirst = 256;
constexpr int kQvHistRows = 8;

enum class EPushItem {
  kScaled,     // high half push, low half threshold, both in 1/255
  kForce,      // the whole item: push force in N, no threshold
  kPercent,    // high half push, low half threshold, both in percent
};

// The form of item 6 of record rec of an axis of that model row.
EPushItem PushItemForm(int modelRow, int rec);

// Whole percent of a value in 1/255 and back, half away from zero.
int32_t PctOf255(double v);
int32_t Pct255Of(int32_t pct);

// Item 6 from a record's push and threshold, and back.
uint32_t PushItemOf(EPushItem form, int32_t push, int32_t thr);
void PushOfItem(EPushItem form, uint32_t item, int32_t* push, int32_t* thr);

// Whether a second-family history was written in 1/255 like the records
// around it, as earlier builds of this program wrote it, told from item 6
// of records 256..259 (in record order): the force the screen takes has at
// most three digits, so a whole item beyond 16 bits is the scaled form.
// The eight history records were always written together, so the percent
// records then are scaled too.
bool QvHistoryScaled(const uint32_t forceItems[4]);

}  // namespace tavi
