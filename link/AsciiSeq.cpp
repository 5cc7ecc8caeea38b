/*
 * Breaks reads, writes and motion commands into request frames, queues them, and converts between
 * record units and controller words. Nothing here waits for a reply: 0 means queued, and results
 * appear later in the per-axis store. Sequences depend on frame order (select an area, then an
 * address, then write, then store) and end at the first refusal, leaving earlier frames queued.
 * Transfers use the bulk queue and most commands the priority queue. AsciiMovePnt also prepares
 * the motion record and flags by which AsciiPntReached and ChkAsciiMoveCmplt later judge the move.
 */
#include "link/AsciiSeq.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/CntlrModel.h"
#include "link/AsciiFrame.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

int Q(int axis, const char* cmd, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int queue = kAsciiQueBulk,
      const char* d = nullptr) {
  return AsciiQueueCommand(axis, cmd, a1, a2, a3, d, queue);
}

int P(int axis, const char* cmd, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0) {
  return Q(axis, cmd, a1, a2, a3, kAsciiQuePrio);
}

// Keeps the order of the list, which matters where the reply to the last address raises a
// completion flag.
int ReadList(int axis, std::initializer_list<int32_t> addresses) {
  for (int32_t a : addresses)
    if (const int r = AsciiReqMem(axis, a)) return r;
  return 0;
}

// An unknown model gives 0, so a full read then selects the area, asks for no word and still
// returns 0.
int RawParaCount(int axis) {
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  return row ? row->QntRawPara : 0;
}

// Callers compute in 64 bits and clamp at the end: negating INT32_MIN gives 2147483647 instead of
// overflowing.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- Memory and areas ---------------------------------------------------------------------

int AsciiSelArea(int axis, int area, int n) { return Q(axis, "Q1", area, n); }
int AsciiStoreArea(int axis, int area, int n) { return Q(axis, "V5", area, n); }

// "W4" carries no address; it writes where the "T4" before it points. Both must go into the same
// queue in this order.
int AsciiWriteMem(int axis, int32_t address, int32_t value) {
  if (const int r = Q(axis, "T4", address)) return r;
  return Q(axis, "W4", value);
}

int AsciiReqMem(int axis, int32_t address) { return Q(axis, "R4", address); }

// ---- Transfers ------------------------------------------------------------------------------

int AsciiReadAllPara(int axis) {
  if (const int r = AsciiSelArea(axis, kAsciiAreaPara, 0)) return r;
  const int count = RawParaCount(axis);
  // Ascending order is required: the reply to the last index triggers the derived values in
  // FileRawPara, which need the others in the store.
  for (int i = 0; i < count; ++i)
    if (const int r = AsciiReqMem(axis, i)) return r;
  return 0;
}

int AsciiWriteAllPara(int axis) {
  if (const int r = AsciiSelArea(axis, kAsciiAreaPara, 0)) return r;
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  const int count = row ? row->QntRawPara : 0;
  int last = -1;
  for (int i = 0; i < count; ++i) {
    if (row->RawParaDef && row->RawParaDef[i].Rsv) continue;  // never writable
    if (const int r = AsciiWriteMem(axis, i, GetRawPara(axis, i))) return r;
    last = i;
  }
  if (const int r = AsciiStoreArea(axis, kAsciiAreaPara, 0)) return r;
  // The last index actually queued, not count - 1: if the final parameter is reserved, no write
  // reply ever reports it and a wait for it would not end. It stays -1 when nothing was written.
  SetParaXferLast(axis, last);
  return 0;
}

int AsciiReadPnt(int axis, int n) {
  // The selection must come first, because its reply sets the position under which the words are
  // filed. kAsciiPntLast ends the list since filing the last word converts the whole record.
  if (const int r = AsciiSelArea(axis, kAsciiAreaPnt, n)) return r;
  return ReadList(axis, {kAsciiPntFlags, kAsciiPntPos, kAsciiPntSpd, kAsciiPntAcc, kAsciiPntCtl, kAsciiPntPush,
                         kAsciiPntBand, kAsciiPntLast});
}

int AsciiReadAllPnt(int axis, int count) {
  for (int n = 0; n < count; ++n) {
    if (const int r = AsciiSelArea(axis, kAsciiAreaPnt, n)) return r;
    if (const int r = ReadList(axis, {1024, 1025, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1041, kAsciiPntLast}))
      return r;
  }
  return 0;
}

int AsciiWritePnt(int axis, int n, const SPntDat& rec) {
  if (const int r = AsciiSelArea(axis, kAsciiAreaPnt, n)) return r;
  const SAsciiUnits u = AsciiAxisUnits(axis);
  struct W {
    int32_t addr, value;
  };
  // Eight entries are just enough: six for a filled position and two more for a push.
  W list[8];
  int k = 0;
  // Speed 0 marks an empty position. Just four words are written for it; acceleration and band
  // keep their contents.
  if (rec.Vel == 0) {  // an empty position
    list[k++] = {kAsciiPntPos, 0};
    list[k++] = {kAsciiPntSpd, 0};
    list[k++] = {kAsciiPntFlags, kAsciiPntEmpty};
    list[k++] = {kAsciiPntCtl, 0};
  } else {
    list[k++] = {kAsciiPntPos, AsciiPosToWord(rec.Pos, u)};
    list[k++] = {kAsciiPntSpd, AsciiSpdToWord(rec.Vel, u)};
    list[k++] = {kAsciiPntAcc, AsciiAccToWord(rec.Acc, u)};
    // The flags go back as they were read, so the position keeps its choice between its own values
    // and the axis defaults.
    list[k++] = {kAsciiPntFlags, rec.PntMode};
    list[k++] = {kAsciiPntBand, AsciiBandToWord(rec.Band, u)};
    list[k++] = {kAsciiPntCtl, static_cast<int32_t>(rec.CtlWord)};
    // A push also needs the axis' parameter 17 copied into the position, next to the push current.
    if (rec.Push != 0) {
      list[k++] = {kAsciiPntPara17, GetRawPara(axis, 17)};
      list[k++] = {kAsciiPntPush, AsciiPushToWord(rec.Push)};
    }
  }
  for (int i = 0; i < k; ++i)
    if (const int r = AsciiWriteMem(axis, list[i].addr, list[i].value)) return r;
  return AsciiStoreArea(axis, kAsciiAreaPnt, n);
}

int AsciiWriteAllPnt(int axis, int count) {
  const int last = std::min<int>(count, GetAxisPntCount(axis));
  for (int n = 0; n < last; ++n) {
    if (const int r = AsciiSelArea(axis, kAsciiAreaPnt, n)) return r;
    // These are raw words, sent without conversion. Offset 2 is left out, just as AsciiReadAllPnt
    // does not ask for it.
    for (int j : {0, 1, 3, 4, 5, 6, 7, 8, 9})
      if (const int r = AsciiWriteMem(axis, kAsciiPntPos + j, GetPntRawWord(axis, n, j))) return r;
    if (const int r = AsciiStoreArea(axis, kAsciiAreaPnt, n)) return r;
  }
  return 0;
}

// Marks each position empty with three words and stores it before selecting the next; the position
// word itself is not written.
int AsciiClearAllPnt(int axis) {
  const int count = GetAxisPntCount(axis);
  for (int n = 0; n < count; ++n) {
    if (const int r = AsciiSelArea(axis, kAsciiAreaPnt, n)) return r;
    if (const int r = AsciiWriteMem(axis, kAsciiPntSpd, 0)) return r;
    if (const int r = AsciiWriteMem(axis, kAsciiPntFlags, kAsciiPntEmpty)) return r;
    if (const int r = AsciiWriteMem(axis, kAsciiPntCtl, 0)) return r;
    if (const int r = AsciiStoreArea(axis, kAsciiAreaPnt, n)) return r;
  }
  return 0;
}

// ---- Reads --------------------------------------------------------------------------------------

int AsciiReqPntUsedMap(int axis) { return ReadList(axis, {0x7412, 0x7413}); }

int AsciiReqCntlrInfo(int axis) {
  // 0x6800 stands last because its reply raises the id flag, which then follows the replies to the
  // other words.
  return ReadList(axis, {43, 0x6801, 0x6803, 0x6802, 22, 0x7416, 8, 42, 6, 23, 0x6808, 0x6809, 0x680A, 0x680B,
                         0x680C, 0x680D, 0x680E, 0x680F, 0x6800});
}

int AsciiReqAlarmList(int axis) {
  for (int32_t a = 0x7000; a <= 0x7009; ++a)
    if (const int r = AsciiReqMem(axis, a)) return r;
  return 0;
}

int AsciiReqAnalog(int axis) { return AsciiReqMem(axis, 0x740C); }
int AsciiReqVelCur(int axis) { return AsciiReqMem(axis, 0x7410); }
int AsciiReqDevi(int axis) { return AsciiReqMem(axis, 0x741A); }
int AsciiReqCurPos(int axis) { return AsciiReqMem(axis, 0x7400); }
int AsciiReqCurSpd(int axis) { return AsciiReqMem(axis, 0x7401); }
int AsciiReqStat(int axis) { return Q(axis, "n"); }

// ---- Commands --------------------------------------------------------------------------------------

int AsciiServo(int axis, int on) { return P(axis, "q", on ? 1 : 0); }

// Servo off, reset, servo on, all in the priority queue so that they keep this order. A refusal on
// the way leaves the servo-off frame queued. OnR recognises the 3 and clears the stored alarm
// codes.
int AsciiAlarmRst(int axis) {
  if (const int r = P(axis, "q", 0)) return r;
  if (const int r = P(axis, "r", 3)) return r;
  return P(axis, "q", 1);
}

// Same frame as the alarm reset but with 2, for which OnR does not clear the stored alarm codes.
int AsciiInitRst(int axis) {
  if (const int r = P(axis, "q", 0)) return r;
  if (const int r = P(axis, "r", 2)) return r;
  return P(axis, "q", 1);
}

int AsciiSoftRst(int axis) { return P(axis, "r", 4); }
int AsciiSetSpdAcc(int axis, int32_t speed, int32_t acc) { return P(axis, "v", 2, speed, acc); }
int AsciiCmdL(int axis, int32_t x, int32_t y) { return P(axis, "l", x, y); }
int AsciiCmdD(int axis, int queue) { return Q(axis, "d", 0, 0, 0, queue); }
int AsciiHomeRtn(int axis, int32_t method, int queue) { return Q(axis, "o", method, 0, 0, queue); }
int AsciiMoveAbs(int axis, int32_t pulses) { return P(axis, "a", pulses); }
int AsciiMoveInc(int axis, int32_t pulses) { return P(axis, "m", pulses); }

// speed is a controller word, not a record speed; 0 means the position's own speed, and a single
// "Q3" does. Otherwise the position is selected, its speed word overwritten and "Q2" starts the
// move. No "V5" follows, so the new speed is not stored.
int AsciiMovePntSpd(int axis, int n, int32_t speed) {
  if (speed == 0) return P(axis, "Q3", 1, n);
  if (const int r = P(axis, "Q1", 1, n)) return r;
  if (const int r = P(axis, "T4", kAsciiPntSpd)) return r;
  if (const int r = P(axis, "W4", speed)) return r;
  return P(axis, "Q2", 1);
}

int AsciiMovePnt(int axis, int32_t speed, int hold) {
  SAxisMotion* m = AxisMotionOf(axis);
  if (!m) return -1;
  const int n = m->PntTarget;
  SPntDat rec;
  GetPntDat(axis, n, &rec);
  // Refused before the motion record is changed. An empty position has speed 0.
  if (rec.Vel == 0) return -1;
  // An incremental push cannot name its end position: it ends once the
  // axis stands still.
  if (rec.FlgInc)
    m->FlgMove |= kFlgMoveInc;
  else
    m->FlgMove &= static_cast<uint8_t>(~kFlgMoveInc);
  // A push can end before its position, so AsciiPntReached decides its end. An absolute one aims
  // at the far end of the band: Pos 5000 and Band 300 give 5300; an incremental one remembers
  // where it stands now.
  if (rec.Push != 0) {
    m->FlgMove |= kFlgMovePush;
    if (m->FlgMove & kFlgMoveInc)
      m->PosStartRaw = GetRawPos(axis);
    else
      m->PosTarget = Clamp32(static_cast<int64_t>(rec.Pos) + rec.Band);
    m->TimeMoveStart = TimeGetMs();
  } else {
    m->FlgMove &= static_cast<uint8_t>(~kFlgMovePush);
  }
  // Cleared before the frame is queued; done afterwards, this could wipe flags that the reply had
  // already set.
  SetMoveEndStatRcvd(axis, 0);
  SetMoveCmdDone(axis, 0);
  SetSyncQueueRcvd(axis, 0);
  SetSyncStartRcvd(axis, 0);
  if (!hold) return AsciiMovePntSpd(axis, n, speed);
  // Held: the "Q3" frame travels inside an "h" frame until "t" starts it.
  char f[kAsciiFrameBuf];
  if (const int r = AsciiBuildFrame(f, axis, "Q3", 1, n)) return r;
  char d[11] = {};
  // Skips STX and the axis digit and takes ten characters from the command on; for position 5 that
  // is "Q301050000". The eleventh byte of d stays NUL.
  std::memcpy(d, f + 2, 10);
  return Q(axis, "h", 0, 0, 0, kAsciiQuePrio, d);
}

// Wraps "n" in an "h" frame the way AsciiMovePnt wraps its move, so its reply raises the same
// queued flag. The motion record is left alone.
int AsciiHoldStatReq(int axis) {
  char f[kAsciiFrameBuf];
  if (const int r = AsciiBuildFrame(f, axis, "n")) return r;
  char d[11] = {};
  std::memcpy(d, f + 2, 10);
  return Q(axis, "h", 0, 0, 0, kAsciiQuePrio, d);
}

int AsciiTrigStart(int axis) { return P(axis, "t"); }

// The 0 is a filler: this frame has no axis digit, and AsciiRequestAxis takes newNo as the axis
// that must answer.
int AsciiSetAxisNo(int newNo) { return Q(0, "xxs", newNo); }

// ---- Unit conversions --------------------------------------------------------------------------------

SAsciiUnits AsciiAxisUnits(int axis) {
  SAsciiUnits u;
  // Lead is the tenfold value that FileRawPara stores, and the conversion helpers expect it that
  // way.
  u.Lead = GetAxisLead(axis);
  u.Enc = GetEncPls(axis);
  u.Sign = GetDirSign(axis);
  return u;
}

// Positions are in hundredths, so 5000 enters as 50.0. The direction sign is applied before
// rounding.
int32_t AsciiPosToWord(int32_t pos, const SAsciiUnits& u) {
  return RoundToInt(LenToPls(pos / 100.0, u.Lead, u.Enc) * u.Sign);
}

int32_t AsciiSpdToWord(int32_t spd, const SAsciiUnits& u) {
  // One count of the word is 0.2 rpm: 300 rpm become 1500, and AsciiWordToSpd turns 1500 back into
  // 300.
  const double x = VelToRpm(spd / 100.0, u.Lead) * 5.0;
  const int32_t w = spd == 100 ? RoundUpToInt(x) : RoundToInt(x);
  // A nonzero word is kept because 0 would mark the position as empty.
  return w == 0 ? 1 : w;
}

int32_t AsciiAccToWord(int32_t acc, const SAsciiUnits& u) {
  // One count is 0.1 rpm here, against 0.2 for speed. The smallest input, 1, is rounded up, and no
  // result falls below 1.
  const double x = AccGToRpm(acc / 100.0, u.Lead) * 10.0;
  const int32_t w = acc == 1 ? RoundUpToInt(x) : RoundToInt(x);
  return w <= 0 ? 1 : w;
}

// The word is a magnitude. A push's direction is carried by the control word, from which
// AsciiWordsToPntDat restores the sign.
int32_t AsciiBandToWord(int32_t band, const SAsciiUnits& u) {
  const double x = std::fabs(LenToPls(band / 100.0, u.Lead, u.Enc));
  return (band == 1 || band == -1) ? RoundUpToInt(x) : RoundToInt(x);
}

int32_t AsciiPushToWord(int32_t push) {
  // Scales 0..100 to 0..255: 40 becomes 102, and AsciiWordToPush turns 102 back into 40.
  const double x = push * 255.0 / 100.0;
  return push == 1 ? RoundUpToInt(x) : RoundToInt(x);
}

// Leaves out the direction sign because the band uses it too; AsciiWordToPos adds the sign for
// positions.
int32_t AsciiWordToLen(int32_t word, const SAsciiUnits& u) {
  return RoundToInt(100.0 * PlsToLen(word, u.Lead, u.Enc));
}

int32_t AsciiWordToPos(int32_t word, const SAsciiUnits& u) {
  return Clamp32(static_cast<int64_t>(AsciiWordToLen(word, u)) * u.Sign);
}

int32_t AsciiWordToSpd(int32_t word, const SAsciiUnits& u) {
  return RoundToInt(100.0 * RpmToVel(word * 0.2, u.Lead));
}

int32_t AsciiWordToAcc(int32_t word, const SAsciiUnits& u) {
  return RoundToInt(100.0 * AccRpmToG(word * 0.1, u.Lead));
}

int32_t AsciiWordToPush(int32_t word) { return RoundToInt(word * 100.0 / 255.0); }

SPntDat AsciiWordsToPntDat(const int32_t words[32], const int32_t rawPara[48], const SAsciiUnits& u) {
  SPntDat p;
  std::memset(&p, 0, sizeof p);
  auto w = [words](int32_t addr) { return words[addr - kAsciiPntPos]; };
  const int32_t flags = w(kAsciiPntFlags);
  // A clear bit means that the axis default applies. With flags 0x60, bits 5 and 6 are set: speed,
  // acceleration, control word and push current come from the position, the band from parameter
  // 13.
  const bool own = (flags >> 6) & 1;      // speed, acceleration and control word
  const bool ownPush = (flags >> 5) & 1;  // push current
  const bool ownBand = (flags >> 7) & 1;
  const uint32_t ctl = static_cast<uint32_t>(own ? w(kAsciiPntCtl) : rawPara[19]);
  p.Pos = AsciiWordToPos(w(kAsciiPntPos), u);
  p.Vel = AsciiWordToSpd(own ? w(kAsciiPntSpd) : rawPara[14], u);
  p.Acc = AsciiWordToAcc(own ? w(kAsciiPntAcc) : rawPara[15], u);
  p.CtlWord = ctl;
  p.FlgAccMax = (ctl & kPntCtlAccMax) ? 1 : 0;
  p.FlgInc = (ctl & kPntCtlInc) ? 1 : 0;
  const bool push = (ctl & kPntCtlPush) != 0;
  // Push is forced to 0 without the push bit, since a nonzero Push is how other functions
  // recognise a push.
  p.Push = push ? AsciiWordToPush(ownPush ? w(kAsciiPntPush) : rawPara[16]) : 0;
  int64_t band = AsciiWordToLen(ownBand ? w(kAsciiPntBand) : rawPara[13], u);
  // Both signs count: a band of 300 with the direction bit set and Sign -1 stays 300, with Sign 1
  // it becomes -300. Without a push the band keeps its sign.
  if (push) band = band * ((ctl & kPntCtlPushDir) ? -1 : 1) * u.Sign;
  p.Band = Clamp32(band);
  // Kept so that a record read back is written with the same flags.
  p.PntMode = flags;
  return p;
}

void AsciiPntToPntDat(int axis, int n) {
  // Defaults and units are taken as the store holds them now, so parameters must be read before
  // positions for the record to be right.
  if (axis < 0 || axis >= kQntAxisRec || n < 0 || n >= kQntPntMax) return;
  int32_t words[kQntPntRawWord];
  int32_t raw[kQntRawPara];
  for (int j = 0; j < kQntPntRawWord; ++j) words[j] = GetPntRawWord(axis, n, j);
  for (int i = 0; i < kQntRawPara; ++i) raw[i] = GetRawPara(axis, i);
  SetPntDat(axis, n, AsciiWordsToPntDat(words, raw, AsciiAxisUnits(axis)));
}

// ---- Motion helpers ----------------------------------------------------------------------------------

int32_t AsciiJogTarget(int axis, int direction, double mm) {
  const int64_t lo = std::min(GetRawPara(axis, 0), GetRawPara(axis, 2));
  const int64_t hi = std::max(GetRawPara(axis, 1), GetRawPara(axis, 3));
  const SAsciiUnits u = AsciiAxisUnits(axis);
  const int64_t d = RoundUpToInt(LenToPls(mm, u.Lead, u.Enc));
  // The target is measured from a limit, not from the current position. With limits 0 and 8000 and
  // d = 100, direction 0 gives 7900 and direction 1 gives 100; reversed limits swap the signs so
  // that d still points inward.
  if (direction <= 0) return Clamp32(lo < hi ? hi - d : hi + d);
  return Clamp32(hi < lo ? lo - d : lo + d);
}

// Must be called repeatedly: the standstill clock is restarted only by a call that sees the axis
// away from its reference.
bool AsciiPntReached(int axis) {
  SAxisMotion* m = AxisMotionOf(axis);
  if (!m || !(m->FlgMove & kFlgMovePush)) return false;
  const uint32_t now = TimeGetMs();
  if (m->FlgMove & kFlgMoveInc) {
    const int32_t cur = GetRawPos(axis);
    // More than 2 pulses from the reference counts as movement. The reference follows the axis, so
    // slow travel is caught once it adds up to 3 pulses.
    if (std::llabs(static_cast<int64_t>(cur) - m->PosStartRaw) > 2) {
      m->TimeMoveStart = now;
      m->PosStartRaw = cur;
      return false;
    }
  } else {
    const int32_t cur = GetCurPosVal(axis);
    // Stopped by a soft limit: the target is not reached, yet the push is over.
    const bool outside = IsPioOut5OnAscii(axis) && (cur > GetParaDspVal(axis, 2) || cur < GetParaDspVal(axis, 3));
    // Within 30 units of the target, or outside the soft limits with the output on, the clock
    // keeps running; anywhere else it restarts.
    if (std::llabs(static_cast<int64_t>(cur) - m->PosTarget) > 30 && !outside) {
      m->TimeMoveStart = now;
      return false;
    }
  }
  return DiffTimeMs(now, m->TimeMoveStart) > 1000;
}

int ChkAsciiMoveCmplt(int axis) {
  if (!IsMoveEndStatRcvd(axis)) return -1;
  // The position-end output covers normal moves, AsciiPntReached a push that stops short. An alarm
  // gives -1 as well, so the caller must check the alarm code to tell it from a move still
  // running.
  if (!IsPioPosEndOnAscii(axis) && !AsciiPntReached(axis)) return -1;
  return GetAlmCode(axis) == 0 ? 0 : -1;
}

int ChkAsciiFwVer6(int axis) {
  const uint32_t id = GetCntlrId(axis);
  // With model 0, id 0x70100006 gives -1 and 0x70100007 gives 0. The id comparison is signed, so
  // an id with its top bit set does not pass by it.
  if (GetAxisModel(axis) > 0 || (id & 0xFFFF) > 6 || static_cast<int32_t>(id) > 0x701FFFFF) return 0;
  return -1;
}

namespace {
int ChkFwAtLeast(int axis, uint32_t version) {
  const int model = GetAxisModel(axis);
  // Models 0 to 2 fail whatever the version, and only 3 and 4 are compared with it. Any other
  // model passes, a negative one included.
  if (model >= 0 && model <= 2) return -1;
  if ((model == 3 || model == 4) && (GetCntlrId(axis) & 0xFFFF) < version) return -1;
  return 0;
}
}  // namespace

int ChkAsciiFwVer7(int axis) { return ChkFwAtLeast(axis, 7); }
int ChkAsciiFwVer9(int axis) { return ChkFwAtLeast(axis, 9); }

}  // namespace tavi
