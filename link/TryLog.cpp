#include "link/TryLog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "data/RegImage.h"

namespace tavi {

namespace {

struct STryRing {
  std::mutex m;
  std::array<SGivenUpTry, kTryLogSize> tries;
  size_t next = 0;   // where the next try goes
  size_t count = 0;  // tries held
};

STryRing& Ring() {
  static STryRing ring;
  return ring;
}

}  // namespace

void NoteTryGivenUp(const CCommUnit& port, bool ascii, int axis, int tryNo, int code, const uint8_t* frame,
                    size_t n) {
  SGivenUpTry t;
  t.Ascii = ascii;
  t.Axis = axis;
  t.Try = tryNo;
  t.Code = code;
  t.WrittenUs = port.WrittenUs();
  const CCommUnit::SLook look = port.LastLook();
  t.GaveUpUs = look.AtUs;
  t.Waiting = look.Waiting;
  t.Unread = look.Unread;
  t.Held = look.Held;
  std::memcpy(t.HeldHead, look.HeldHead, sizeof t.HeldHead);
  t.Pieces = port.TryPieces();
  t.TimeoutMs = port.Timeout();
  t.Rate = port.Rate();
  GetRegImgVal(axis, 3, &t.FrameLimit);  // 0 for a broadcast
  t.Len = n;
  std::memcpy(t.Frame, frame, std::min(n, kTryLogFrameMax));
  STryRing& r = Ring();
  std::lock_guard<std::mutex> g(r.m);
  r.tries[r.next] = t;
  r.next = (r.next + 1) % kTryLogSize;
  r.count = std::min(r.count + 1, kTryLogSize);
}

size_t SGivenUpTry::BytesRead() const {
  size_t n = 0;
  for (size_t i = 0; i < Pieces.Count; ++i)
    if (Pieces.Piece[i].Kind == CCommUnit::EPiece::kRead || Pieces.Piece[i].Kind == CCommUnit::EPiece::kKept)
      n += Pieces.Piece[i].Bytes;
  return n;
}

std::vector<SGivenUpTry> TriesGivenUpSince(uint64_t sinceUs) {
  STryRing& r = Ring();
  std::vector<SGivenUpTry> out;
  std::lock_guard<std::mutex> g(r.m);
  out.reserve(r.count);
  for (size_t i = 0; i < r.count; ++i) {
    const SGivenUpTry& t = r.tries[(r.next + kTryLogSize - r.count + i) % kTryLogSize];
    if (t.GaveUpUs >= sinceUs) out.push_back(t);
  }
  return out;
}

}  // namespace tavi
