/*
 * Forwards each bulk operation to the link's function of the same name through an object that can
 * be replaced; the accessor looks the object up at every call, so a replacement counts from the
 * next call on.
 */
#include "parameter/BkupAsciiOps.h"

#include <atomic>

#include "data/AxisData.h"
#include "link/AsciiSeq.h"

namespace tavi {

namespace {
IBkupAsciiOps g_default;
std::atomic<IBkupAsciiOps*> g_ops{nullptr};
}  // namespace

int IBkupAsciiOps::AsciiReadAllPara(int axis) { return tavi::AsciiReadAllPara(axis); }
int IBkupAsciiOps::AsciiWriteAllPara(int axis) { return tavi::AsciiWriteAllPara(axis); }
int IBkupAsciiOps::AsciiReadAllPnt(int axis, int count) { return tavi::AsciiReadAllPnt(axis, count); }
int IBkupAsciiOps::AsciiWriteAllPnt(int axis, int count) { return tavi::AsciiWriteAllPnt(axis, count); }

// The range check stands here because this wrapper takes no result from the conversion; n equal to
// kQntPntMax already gives -1.
int IBkupAsciiOps::AsciiPntToPntDat(int axis, int n) {
  if (axis < 0 || axis >= kQntAxisRec || n < 0 || n >= kQntPntMax) return -1;
  tavi::AsciiPntToPntDat(axis, n);
  return 0;
}

void SetBkupAsciiOps(IBkupAsciiOps* ops) { g_ops.store(ops); }

IBkupAsciiOps& BkupAsciiOps() {
  IBkupAsciiOps* p = g_ops.load();
  return p ? *p : g_default;
}

}  // namespace tavi
