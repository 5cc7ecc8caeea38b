#pragma once
// What the backup window needs of the old-protocol (ASCII) link: the bulk
// transfers of all raw parameters and of the position memory, and the
// conversion of a position's stored raw words into a position record. By
// default these are the link's own operations (link/AsciiSeq.h); tests and
// tools may put another implementation in their place.
namespace tavi {

class IBkupAsciiOps {
 public:
  virtual ~IBkupAsciiOps() = default;
  // Each queues and returns at once: 0 queued, otherwise not (frames queued
  // before the failure stay queued). The replies advance GetParaXferNo /
  // GetPntXferNo and set axis data flag 13 after the last raw parameter read.
  virtual int AsciiReadAllPara(int axis);
  // Records the last parameter queued for GetParaXferLast.
  virtual int AsciiWriteAllPara(int axis);
  virtual int AsciiReadAllPnt(int axis, int count);
  virtual int AsciiWriteAllPnt(int axis, int count);
  // Converts the stored raw words of position n of the axis record into a
  // position record and stores it there: 0, or -1 when not possible.
  virtual int AsciiPntToPntDat(int axis, int n);
};

// Install (nullptr restores the link's own). The object must outlive its use.
void SetBkupAsciiOps(IBkupAsciiOps* ops);
IBkupAsciiOps& BkupAsciiOps();

}  // namespace tavi
