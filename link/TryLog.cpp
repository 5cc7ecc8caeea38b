/*
 * Keeps the tries given up and the frames written in two fixed-size rings that live as long as the
 * program. The two Note functions each build a complete record on the stack and then add it under
 * that ring's lock, so a reader never meets a half-filled one. The two Since functions copy out
 * the matching records, and the caller works on its own vector without holding a lock.
 */
#include "link/TryLog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "data/RegImage.h"

namespace tavi {

namespace {

// The last N records of one kind, under a lock a reader holds only to
// copy them.
template <class T, size_t N>
class CRing {
 public:
  void Add(const T& t) {
    std::lock_guard<std::mutex> g(m_);
    // A full ring overwrites its oldest record here: next_ wraps to 0 after N - 1, while count_
    // stops at N.
    items_[next_] = t;
    next_ = (next_ + 1) % N;
    count_ = std::min(count_ + 1, N);
  }
  // Those whose time (at) is sinceUs or later, oldest first.
  template <class At>
  std::vector<T> Since(uint64_t sinceUs, At at) {
    std::vector<T> out;
    std::lock_guard<std::mutex> g(m_);
    out.reserve(count_);
    for (size_t i = 0; i < count_; ++i) {
      // The oldest record lies count_ places behind next_. Adding N first keeps the unsigned sum
      // from going below zero: with N 256, next_ 3 and count_ 5, the walk runs 254, 255, 0, 1, 2.
      const T& t = items_[(next_ + N - count_ + i) % N];
      if (at(t) >= sinceUs) out.push_back(t);
    }
    return out;
  }

 private:
  std::mutex m_;
  std::array<T, N> items_;
  size_t next_ = 0;   // where the next one goes
  size_t count_ = 0;  // how many are held
};

CRing<SGivenUpTry, kTryLogSize>& Tries() {
  static CRing<SGivenUpTry, kTryLogSize> ring;
  return ring;
}

CRing<SWrittenFrame, kWrittenLogSize>& Written() {
  static CRing<SWrittenFrame, kWrittenLogSize> ring;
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
  // Len keeps the whole length even when only the first kTryLogFrameMax bytes fit, so a reader
  // must bound its walk over Frame by both.
  std::memcpy(t.Frame, frame, std::min(n, kTryLogFrameMax));
  Tries().Add(t);
}

size_t SGivenUpTry::BytesRead() const {
  size_t n = 0;
  for (size_t i = 0; i < Pieces.Count; ++i)
    if (Pieces.Piece[i].Kind == CCommUnit::EPiece::kRead || Pieces.Piece[i].Kind == CCommUnit::EPiece::kKept)
      n += Pieces.Piece[i].Bytes;
  return n;
}

std::vector<SGivenUpTry> TriesGivenUpSince(uint64_t sinceUs) {
  return Tries().Since(sinceUs, [](const SGivenUpTry& t) { return t.GaveUpUs; });
}

void NoteFrameWritten(const uint8_t* frame, size_t n, uint64_t writtenUs) {
  SWrittenFrame f;
  f.WrittenUs = writtenUs;
  f.Len = n;
  std::memcpy(f.Frame, frame, std::min(n, kWrittenFrameMax));
  Written().Add(f);
}

std::vector<SWrittenFrame> FramesWrittenSince(uint64_t sinceUs) {
  return Written().Since(sinceUs, [](const SWrittenFrame& f) { return f.WrittenUs; });
}

}  // namespace tavi
