/*
 * Cleans and parses a typed hexadecimal address and reads that address of one axis again and
 * again. Begin stores axis and address and queues the first read; OnTick, called periodically,
 * waits for the received flag, queues the next read and formats the value. The controller is
 * reached through the functions of SDirectEnv, so the cycle itself touches no global state.
 */
#include "monitor/DirectMonit.h"

#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "link/AsciiSeq.h"

namespace tavi {

namespace {

constexpr int kAreaPositions = 1;

bool IsHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

QChar DirectAddrKey(QChar key, int textLength) {
  if (key == u'\b') return key;
  if (!IsHexDigit(key) || textLength >= kDirectAddrMaxLen) return QChar();
  return key.toUpper();
}

QString DirectAddrClean(const QString& text) {
  QString out;
  for (QChar c : text)
    if (IsHexDigit(c) && out.size() < kDirectAddrMaxLen) out += c.toUpper();
  return out;
}

uint32_t DirectAddrParse(const QString& text) {
  int32_t v = 0;
  HexToInt(text, &v);  // an empty text reads 0
  return uint32_t(v);
}

SDirectRead DirectReadPlan(uint32_t address, bool pcMotion) {
  SDirectRead r;
  r.low = uint16_t(address & 0xFFFFu);
  const uint32_t page = address >> 16;
  // Address 0x120410 has page 0x12 and low part 0x0410, so element 2 is selected before the read;
  // 0x120800 lies outside the range and is read without a selection.
  if ((page & 0xFFF0u) == 0x10u && !pcMotion && r.low >= 0x0400 && r.low <= 0x07FF) {
    r.selectArea = true;
    r.element = int(page & 0xFu);
  }
  return r;
}

bool DirectAxisListed(bool connected, bool pntEditOpen, bool paraEditOpen) {
  return connected && !pntEditOpen && !paraEditOpen;
}

SDirectEnv DirectMonitLiveEnv() {
  SDirectEnv e;
  e.axisCnct = [](int a) { return IsAxisCnct(a) != 0; };
  e.commErr = [](int a) { return IsAxisCommErr(a) != 0; };
  e.pcMotion = [](int a) { return IsPcMotionActive(a) != 0; };
  e.readRcvd = [](int a) { return IsRegReadRcvd(a) != 0; };
  e.setReadRcvd = [](int a, bool on) { SetRegReadRcvd(a, on ? 1 : 0); };
  e.selectArea = [](int a, int n) { return AsciiSelArea(a, kAreaPositions, n); };
  e.reqMem = [](int a, uint16_t addr) { return AsciiReqMem(a, addr); };
  e.memValue = [](int a) { return GetMemReadVal(a); };
  return e;
}

void CDirectMonit::Begin(int axis, uint32_t address) {
  axis_ = axis;
  address_ = address;
  ReqRead(axis, address);
}

int CDirectMonit::ReqRead(int axis, uint32_t address) {
  if (axis < 0 || !env_.axisCnct(axis)) return -1;
  // Cleared before the request goes out, so an earlier reply can't pass for the answer to this
  // one.
  env_.setReadRcvd(axis, false);
  const SDirectRead r = DirectReadPlan(address, env_.pcMotion(axis));
  // A failed selection stops here, or the read would go out without its element chosen.
  if (r.selectArea && env_.selectArea(axis, r.element) != 0) return -1;
  return env_.reqMem(axis, r.low) == 0 ? 0 : -1;
}

CDirectMonit::Tick CDirectMonit::OnTick() {
  // Begin has not run yet, or was given a negative axis.
  if (axis_ < 0) return Tick::Idle;
  if (env_.commErr(axis_)) return Tick::Close;
  if (!env_.readRcvd(axis_)) return Tick::Idle;
  env_.setReadRcvd(axis_, false);
  // Queued as soon as a reply is seen, so the pace follows the replies and requests don't pile up
  // on a slow link.
  ReqRead(axis_, address_);
  text_ = QString::asprintf("%08X", uint32_t(env_.memValue(axis_)));
  return Tick::Shown;
}

}  // namespace tavi
