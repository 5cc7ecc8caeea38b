#pragma once
// Faults the simulator can put into its replies, to exercise the link's
// error handling. A fault applies to the next Count replies (-1: until
// cleared) that match its station and function code (-1: any).
#include <cstdint>
#include <string>
#include <vector>

namespace tavi::sim {

enum class FaultKind {
  NoReply,       // say nothing
  Late,          // answer after Ms ms
  BadCrc,        // flip the CRC
  WrongStation,  // answer as the next station
  WrongFc,       // answer with another function code
  Exception,     // exception reply with Code instead of doing the request
  ShortCount,    // a read reply two data bytes short of its byte count
  Gap,           // pause Ms ms after At bytes of the reply
  Garbage,       // Bytes bytes of noise right before the reply
  Echo,          // the request echoed before the reply (after Ms ms)
  Trickle,       // the reply in pieces of Bytes bytes, Ms ms apart
  Refuse,        // a 0x45 command refused with result Code (not done)
  Cut,           // the reply's last Bytes bytes never sent
  Trailer,       // Bytes bytes of noise right after the reply
  ByteCount,     // a reply's byte count (byte 2) given as Code, its CRC made to fit
  Corrupt,       // one bit of one byte of the reply (CRC included) flipped at random
  Split,         // the reply in Pieces pieces of about equal size, Ms ms apart
  Drop,          // a register controller falls silent at the request, not doing it, until the faults are cleared
  Twice,         // the reply written a second time, Ms ms after the first
  Hold,          // the reply held, and its station's replies behind it, until released (the last kind)
};

struct SFault {
  FaultKind Kind = FaultKind::NoReply;
  int Station = -1;
  int Fc = -1;
  int Count = 1;
  int Ms = 0;
  int Code = 2;
  int At = 1;
  int Bytes = 1;
  int Pieces = 2;
  int PerMillion = 0;  // 1..999999: a matching reply is hit with this chance in a million
  uint32_t Draw = 0;  // a random number drawn for the reply it hits (Corrupt)
  // Ms for each of the next matching replies in turn (Count is their
  // number, unless given: then the times come round again): with a
  // station, code and address that single out one request, its tries each
  // answered after its own time.
  std::vector<int> MsEach = {};
  int Used = 0;  // matching replies it has struck so far
  // An old-protocol memory request ("R4", "T4") of this address only; -1 any.
  int64_t Addr = -1;
  // Hold: the reply goes once its station has read its next request, ahead
  // of that request's own reply (else when the server is told to release
  // what it holds).
  bool UntilNext = false;
};

// Parses "kind [station=N] [fc=N] [count=N] [ms=N] [code=N] [at=N] [bytes=N]
// [permille=N] [addr=N] [until=next]" (permille: the chance in a thousand;
// addr: the address of an old-protocol memory request; until=next: a held
// reply goes once its station has read its next request) with kind one of
// noreply late badcrc wrongstation wrongfc exception shortcount gap garbage
// echo trickle refuse cut trailer bytecount corrupt split drop twice hold; numbers
// decimal or 0x hex. "split N MS" (or pieces=N ms=MS) hands a reply over in N pieces MS ms
// apart, as a USB serial adapter does with its latency timer. "ms=A,B,..."
// gives the next matching replies each its own time in turn, A then B
// (their count): "late station=1 fc=0x52 addr=43 ms=150,250" answers the
// first try of that read 150 ms after it came and its second 250 ms after
// it came; with a count as well the times come round again: "twice
// station=2 ms=3,15 count=60" writes the next 60 replies of station 2 a
// second time, 3 and 15 ms after the first in turn (a controller that
// answers once and then again). "hold" keeps a reply back, and every reply
// of its station read after it (a controller answers in order), while the
// controller acts on the requests as it reads them: "hold station=1 fc=0x6E
// until=next" answers that status inquiry only once the controller has read
// its next request, "hold station=1 fc=0x6E" only when told to release what
// it holds (CSimServer::Release, the control line "release").
bool ParseFault(const std::string& text, SFault* out, std::string* why);

}  // namespace tavi::sim
