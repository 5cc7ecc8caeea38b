/*
 * Turns a pair of request and reply frames into values and flags in the per-axis store.
 * DispatchAsciiReply checks the pair, finds the handler by code in kHandlers and passes it both
 * frames, since a reply may lack the address or position number its request named. Memory words
 * are filed by address; status fields are parsed before ApplyStat stores them, so an unreadable
 * one changes nothing. Handlers also build on earlier replies: the position selected by "Q1" or
 * "Q3" decides where later position words go, and a move's done flag lets a status reply raise the
 * end-of-move flag.
 */
#include "link/AsciiReply.h"

#include <cstring>

#include "common/ErrCodes.h"
#include "common/NumUtil.h"
#include "data/AxisConv.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "link/AsciiFrame.h"
#include "link/AsciiSeq.h"

namespace tavi {

bool IsAsciiNoAlarmCode(int32_t code) {
  switch (code) {
    case 0x5A: case 0x5B: case 0x5D: case 0x5E: case 0x67: case 0x7F:
      return true;
    default:
      return false;
  }
}

namespace {

// Both frame pointers are borrowed for the call. The dispatcher has matched axis with the request,
// so it lies in 0..15 and the handlers use it unchecked.
struct Ctx {
  const uint8_t* req;
  const uint8_t* rep;
  int axis;
};

bool Hex(const uint8_t* p, int n, int32_t* v) {
  return HexAnsiToInt(reinterpret_cast<const char*>(p), n, v) == 0;
}

// ---- Memory replies ------------------------------------------------------------------

// The error mark of a memory reply: byte 4 "8"-"F".
bool MemError(const Ctx& c) {
  // Two ranges are needed because ':' to '@' lie between '9' and 'A' in ASCII. A lower-case letter
  // is no error mark.
  const uint8_t m = c.rep[4];
  return (m >= '8' && m <= '9') || (m >= 'A' && m <= 'F');
}

// Stores a memory error reply: true when the reply was one (and its code
// was readable; *bad is set when it was not).
bool MemErrorReply(const Ctx& c, bool* bad) {
  *bad = false;
  if (!MemError(c)) return false;
  int32_t code = 0;
  // The code is read before anything is stored, so an unreadable one leaves the axis as it was;
  // the true result still makes the handler stop.
  if (!Hex(c.rep + 6, 2, &code)) {
    *bad = true;
    return true;
  }
  // The reply brings just the letter, so the digit comes from the request: a refused "R4" is
  // stored as 'R' and '4'. The received flag follows the values it announces.
  SetErrRplyCmd(c.axis, c.rep[3]);
  SetErrRplyCmdNo(c.axis, c.req[3]);
  SetErrRplyCode(c.axis, code);
  SetMemErrRplyRcvd(c.axis, 1);
  return true;
}

// Position number of a "Q1"/"Q3"/"V5"/"V6" request when its area is the
// positions ("01"), else -1.
int ReqPntNo(const Ctx& c) {
  // In a request the command sits in bytes 2-3, the area in 4-5 and the number in 6-7, in
  // hexadecimal: "Q1" followed by "010A" gives position 10.
  if (c.req[4] != '0' || c.req[5] != '1') return -1;
  int32_t n = -1;
  return Hex(c.req + 6, 2, &n) ? n : -1;
}

// ---- Status replies -------------------------------------------------------------------

struct Stat {
  // In an error reply A holds the error code instead of an alarm code, and In, Out and Ext keep
  // their zeros.
  int32_t S = 0, A = 0, In = 0, Out = 0, Ext = 0;
  bool Error() const { return (S & 0x80) != 0; }
};

// Reads the status fields; an error reply needs only S and A.
bool ParseStat(const Ctx& c, Stat* s) {
  if (!Hex(c.rep + 4, 2, &s->S) || !Hex(c.rep + 6, 2, &s->A)) return false;
  if (s->Error()) return true;
  return Hex(c.rep + 8, 2, &s->In) && Hex(c.rep + 10, 2, &s->Out) && Hex(c.rep + 12, 1, &s->Ext);
}

void ErrorReply(const Ctx& c, const Stat& s) {
  SetErrRplyCmd(c.axis, c.rep[3]);
  SetErrRplyCode(c.axis, s.A);
  SetErrRplyRcvd(c.axis, 1);
}

// Stores a status reply: false when it was an error reply.
bool ApplyStat(const Ctx& c, const Stat& s) {
  // An error reply must not touch the stored status, alarm or PIO bits: its fields do not carry
  // them.
  if (s.Error()) {
    ErrorReply(c, s);
    return false;
  }
  SetRplyStat(c.axis, s.S);
  SetAlmCode(c.axis, IsAsciiNoAlarmCode(s.A) ? 0 : s.A);
  SetPioInptBits(c.axis, s.In);
  SetPioOutBits(c.axis, s.Out);
  SetPioExtBits(c.axis, s.Ext);
  // One-shot handover: the done flag is cleared as the end flag is raised, so one move command
  // gives one end flag, however many status replies follow.
  if (IsMoveCmdDone(c.axis)) {
    SetMoveCmdDone(c.axis, 0);
    SetMoveEndStatRcvd(c.axis, 1);
  }
  return true;
}

// A status reply, then fn (when given) unless it was an error reply.
template <class F>
int StatThen(const Ctx& c, F fn) {
  // fn runs after ApplyStat, so a done flag that fn sets is not used up by the same reply but
  // waits for the next status reply.
  Stat s;
  if (!ParseStat(c, &s)) return kErrReplyFrame;
  if (ApplyStat(c, s)) fn();
  return 0;
}

int StatOnly(const Ctx& c) {
  return StatThen(c, [] {});
}

// ---- Filing of a memory word read ------------------------------------------------------

void FileRawPara(int axis, uint32_t index, int32_t value) {
  // The comparison is unsigned and comes before the cast, so an index beyond the store is dropped.
  if (index >= static_cast<uint32_t>(kQntRawPara)) return;
  const int i = static_cast<int>(index);
  SetRawPara(axis, i, value);
  SetParaXferNo(axis, i);
  const int model = GetAxisModel(axis);
  const SCntlrModel* row = CntlrModelRow(model);
  // The model's last parameter triggers the derived values, which therefore needs an ascending
  // read: with a count of 44, index 43 must arrive after all the others.
  if (row && i + 1 == row->QntRawPara) {
    DeriveAsciiParaVals(axis);
    SetAxisDatFlg(axis, kDatFlgRawParaAll, 1);
  }
  switch (i) {
    case 6:
      SetDirSign(axis, (GetDispPntCur() == 0 && (value & 1)) ? -1 : 1);
      break;
    case 23:
      // The lead is kept times ten and rounded: 2.5 from LeadMmFromCode is stored as 25.
      SetAxisLead(axis, RoundToInt(10.0 * LeadMmFromCode(value, model)));
      SetAxisDatFlg(axis, kDatFlgLeadKnown, 1);
      break;
    case 42:
      SetEncPls(axis, EncPlsPerRev(value, model));
      break;
    case 43:
      // Word 23 comes from the store, so an ascending read has already renewed it when 43 arrives.
      SetMaxRpm(axis, MaxMotorRpm(value, GetRawPara(axis, 23), model));
      break;
    default:
      break;
  }
}

void FilePntWord(int axis, uint32_t index, int32_t value) {
  if (index >= static_cast<uint32_t>(kQntPntRawWord)) return;
  // A position word's address does not say which position it belongs to; the last selection does.
  // With none selected (-1) the word is dropped.
  const int n = GetSlctPntNo(axis);
  if (n < 0 || n >= kQntPntMax) return;
  SetPntRawWord(axis, n, static_cast<int>(index), value);
  if (index == kQntPntRawWord - 1) {  // 1055, the last word read, completes the position
    AsciiPntToPntDat(axis, n);
    SetPntXferNo(axis, n);
  }
}

// Any word read sets the general value and flag first, even at an address with no field of its
// own. The address then splits into blocks of 1024: 1029 is block 1, index 5, a position word.
void FileMemWord(int axis, uint32_t addr, int32_t value) {
  SetMemReadVal(axis, value);
  SetRegReadRcvd(axis, 1);
  const uint32_t index = addr % 1024;
  switch (addr / 1024) {
    case 0: FileRawPara(axis, index, value); return;
    case 1: FilePntWord(axis, index, value); return;
    default: break;
  }
  if (addr >= 0x6808 && addr <= 0x680F) {
    SetMfgInfoWord(axis, static_cast<int>(addr - 0x6808), value);
    return;
  }
  // 0x7000 is a multiple of 1024, so index counts from the start of the history. The last word
  // raises the flag, which makes an ascending read necessary.
  if (addr >= 0x7000 && addr <= 0x73FF) {
    if (index < static_cast<uint32_t>(kQntAlmHist)) {
      SetAlmHistWord(axis, static_cast<int>(index), value);
      if (index == kQntAlmHist - 1) SetAlmHistRcvd(axis, 1);
    }
    return;
  }
  switch (addr) {
    case 0x6800:
      SetCntlrId(axis, static_cast<uint32_t>(value));
      // The upper 16 bits of the id give the model: 0x70120006 passes 0x7012 to CntlrTypeToModel.
      // The lower half is what the version checks compare.
      SetAxisModel(axis, CntlrTypeToModel(static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16)));
      SetCntlrIdRcvd(axis, 1);
      break;
    case 0x6801: SetPcbType(axis, value); break;
    case 0x6802: SetCurFullScale(axis, value); break;
    case 0x6803: SetFpgaVer(axis, value); break;
    case 0x7400: SetRawPos(axis, value); break;
    case 0x7401:
      // The poll flag hangs on the speed word alone, so whoever waits for it has a new position
      // only if 0x7400 was asked before 0x7401.
      SetRawSpd(axis, value);
      SetPollStatRcvd(axis, 1);
      SetRawSpdRcvd(axis, 1);
      break;
    case 0x7408: SetSensInpt(axis, value); break;
    case 0x740C:
      SetAdMonitWord(axis, value);
      SetAdMonitRcvd(axis, 1);
      break;
    case 0x7410: SetVelCurWord(axis, value); break;
    case 0x7412: SetPntUsedMap(axis, 0, value); break;
    case 0x7413:
      SetPntUsedMap(axis, 1, value);
      SetPntUsedMapRcvd(axis, 1);
      break;
    case 0x7416: SetCntlrPntCount(axis, value); break;
    case 0x741A: SetPosDev(axis, value); break;
    default: break;
  }
}

// ---- Handlers ---------------------------------------------------------------------------

int OnR4(const Ctx& c) {
  bool bad = false;
  if (MemErrorReply(c, &bad)) return bad ? kErrReplyFrame : 0;
  int32_t value = 0, addr = 0;
  // The reply holds the value but not its address, which is taken from the request.
  if (!Hex(c.rep + 5, 8, &value) || !Hex(c.req + 4, 8, &addr)) return kErrReplyFrame;
  FileMemWord(c.axis, static_cast<uint32_t>(addr), value);
  return 0;
}

int OnT4(const Ctx& c) {
  bool bad = false;
  if (MemErrorReply(c, &bad)) return bad ? kErrReplyFrame : 0;
  int32_t addr = 0;
  if (!Hex(c.rep + 5, 8, &addr)) return kErrReplyFrame;
  SetMemSlctAddr(c.axis, addr);
  return 0;
}

int OnW4(const Ctx& c) {
  bool bad = false;
  if (MemErrorReply(c, &bad)) return bad ? kErrReplyFrame : 0;
  int32_t addr = 0;
  if (!Hex(c.rep + 5, 8, &addr)) return kErrReplyFrame;
  // The address in the reply replaces the stored one, so the old one, the word just written, must
  // be fetched first. With 5 stored and 6 in the reply, parameter 5 is reported as transferred and
  // 6 becomes current.
  const int32_t written = GetMemSlctAddr(c.axis);
  if (written >= 0 && written < 1024) SetParaXferNo(c.axis, written);
  SetMemSlctAddr(c.axis, addr);
  return 0;
}

int OnQ1(const Ctx& c) {
  bool bad = false;
  if (MemErrorReply(c, &bad)) return bad ? kErrReplyFrame : 0;
  const int n = ReqPntNo(c);
  if (n >= 0) SetSlctPntNo(c.axis, n);
  return 0;
}

int OnQ2(const Ctx& c) {
  Stat s;
  if (!ParseStat(c, &s)) return kErrReplyFrame;
  // Set before ApplyStat, which uses it up: a good reply to "Q2" itself raises the end-of-move
  // flag, while "Q3" leaves that to the next status reply.
  SetMoveCmdDone(c.axis, 1);
  ApplyStat(c, s);
  return 0;
}

int OnQ3(const Ctx& c) {
  return StatThen(c, [&c] {
    const int n = ReqPntNo(c);
    if (n >= 0) SetSlctPntNo(c.axis, n);
    SetMoveCmdDone(c.axis, 1);
  });
}

int OnQ4(const Ctx& c) {
  Stat s;
  if (!ParseStat(c, &s)) return kErrReplyFrame;
  ApplyStat(c, s);
  // No position is selected from here on, so position words that arrive before a new "Q1" or "Q3"
  // are dropped.
  SetSlctPntNo(c.axis, -1);
  return 0;
}

int OnV5(const Ctx& c) {
  bool bad = false;
  if (MemErrorReply(c, &bad)) return bad ? kErrReplyFrame : 0;
  const int n = ReqPntNo(c);
  if (n >= 0) SetPntXferNo(c.axis, n);
  // OnX sets the first flag when a new axis number is accepted; a store reply after that counts as
  // the number being saved.
  if (IsAxisNoSetRcvd(c.axis)) SetAxisNoSavedRcvd(c.axis, 1);
  return 0;
}

int OnV6(const Ctx& c) {
  bool bad = false;
  if (MemErrorReply(c, &bad)) return bad ? kErrReplyFrame : 0;
  SetSlctPntNo(c.axis, -1);
  return 0;
}

int OnD(const Ctx& c) {
  return StatThen(c, [&c] { SetStopCmdRcvd(c.axis, 1); });
}
int OnH(const Ctx& c) {
  return StatThen(c, [&c] { SetSyncQueueRcvd(c.axis, 1); });
}
int OnM(const Ctx& c) {
  return StatThen(c, [&c] { SetIncMoveRcvd(c.axis, 1); });
}
int OnN(const Ctx& c) {
  return StatThen(c, [&c] { SetStatInqRcvd(c.axis, 1); });
}
int OnT(const Ctx& c) {
  return StatThen(c, [&c] { SetSyncStartRcvd(c.axis, 1); });
}
int OnX(const Ctx& c) {
  return StatThen(c, [&c] { SetAxisNoSetRcvd(c.axis, 1); });
}

// Home return: only the alarm code of the status, taken as it comes.
int OnO(const Ctx& c) {
  // Parses S and A itself because ParseStat would refuse the reply over unreadable PIO fields,
  // which are not used here.
  Stat s;
  if (!Hex(c.rep + 4, 2, &s.S) || !Hex(c.rep + 6, 2, &s.A)) return kErrReplyFrame;
  if (s.Error()) {
    ErrorReply(c, s);
    return 0;
  }
  SetAlmCode(c.axis, s.A);
  SetMoveCmdDone(c.axis, 1);
  return 0;
}

int OnQ(const Ctx& c) {
  Stat s;
  if (!ParseStat(c, &s)) return kErrReplyFrame;
  // Set for an error reply too: the flag says that the servo command was answered, not that it was
  // carried out.
  SetSrvSwRcvd(c.axis, 1);
  ApplyStat(c, s);
  return 0;
}

int OnR(const Ctx& c) {
  Stat s;
  if (!ParseStat(c, &s)) return kErrReplyFrame;
  // Both codes are cleared before ApplyStat, so an alarm still reported in this reply is stored
  // again as the current one.
  if (c.req[3] == '0' && c.req[4] == '3') {  // alarm reset
    SetAlmCode(c.axis, 0);
    SetLastAlmCode(c.axis, 0);
  }
  ApplyStat(c, s);
  return 0;
}

using Handler = int (*)(const Ctx&);
// Codes are compared as whole strings with their case, which keeps "q" apart from "Q1" to "Q4".
struct Entry {
  const char* Code;
  Handler Fn;
};

// In the order the codes are looked up.
const Entry kHandlers[] = {
    {"R4", OnR4}, {"T4", OnT4}, {"W4", OnW4}, {"Q1", OnQ1}, {"Q2", OnQ2}, {"Q3", OnQ3},
    {"Q4", OnQ4}, {"V5", OnV5}, {"V6", OnV6}, {"a", StatOnly}, {"b", StatOnly}, {"d", OnD},
    {"g", StatOnly}, {"h", OnH}, {"i", StatOnly}, {"j", StatOnly}, {"l", StatOnly}, {"m", OnM},
    {"n", OnN}, {"o", OnO}, {"p", StatOnly}, {"q", OnQ}, {"r", OnR}, {"s", StatOnly},
    {"t", OnT}, {"v", StatOnly}, {"x", OnX}, {"z", StatOnly},
};
static_assert(sizeof kHandlers / sizeof kHandlers[0] == 28, "one handler per reply code");

}  // namespace

int DispatchAsciiReply(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen) {
  if (!req || !rep || reqLen != kAsciiFrameLen || repLen != kAsciiFrameLen) return kErrReplyFrame;
  // The reply's axis digit selects the record the handler writes: only the
  // axis that was asked may answer.
  const int asked = AsciiRequestAxis(req, reqLen);
  // The digit parser accepts letters up to "V" (31), but asked is at most 15, so the comparison
  // also refuses those.
  const int axis = AsciiHexDigitVal(rep[2]);
  if (asked < 0 || axis != asked) return kErrReplyFrame;
  // Reply 'R' with request digit '4' looks up "R4"; reply 'n' stays "n", as the second character
  // remains NUL.
  char code[3] = {static_cast<char>(rep[3]), 0, 0};
  if (rep[3] >= 'A' && rep[3] <= 'Z') code[1] = static_cast<char>(req[3]);
  const Ctx c{req, rep, axis};
  for (const Entry& e : kHandlers)
    if (std::strcmp(code, e.Code) == 0) return e.Fn(c);
  return 0;
}

}  // namespace tavi
