/*
 * Parses a fault description into an SFault. The first word selects the kind from a table, and the
 * remaining words overwrite the struct's defaults one by one. Everything is gathered in a local
 * that is copied out only at the end, so a refused text leaves the caller's fault unchanged.
 */
#include "sim/SimFault.h"

#include <cstdlib>
#include <sstream>

namespace tavi::sim {

namespace {

bool Num(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // Base 0 accepts "0x6E" as 110 as well as plain decimal. The check below wants the whole text
  // used, so "12ms" is refused.
  const long v = std::strtol(s.c_str(), &end, 0);
  if (*end != 0) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

bool ParseFault(const std::string& text, SFault* out, std::string* why) {
  static const struct {
    const char* name;
    FaultKind kind;
  } kKinds[] = {
      {"noreply", FaultKind::NoReply},   {"late", FaultKind::Late},
      {"badcrc", FaultKind::BadCrc},     {"wrongstation", FaultKind::WrongStation},
      {"wrongfc", FaultKind::WrongFc},   {"exception", FaultKind::Exception},
      {"shortcount", FaultKind::ShortCount}, {"gap", FaultKind::Gap},
      {"garbage", FaultKind::Garbage},   {"echo", FaultKind::Echo},
      {"trickle", FaultKind::Trickle},   {"refuse", FaultKind::Refuse},
      {"cut", FaultKind::Cut},           {"trailer", FaultKind::Trailer},
      {"bytecount", FaultKind::ByteCount}, {"corrupt", FaultKind::Corrupt},
      {"split", FaultKind::Split},       {"drop", FaultKind::Drop},
      {"twice", FaultKind::Twice},
      {"hold", FaultKind::Hold},
  };
  std::istringstream in(text);
  std::string word;
  if (!(in >> word)) {
    if (why) *why = "empty fault";
    return false;
  }
  SFault f;
  bool known = false;
  for (const auto& k : kKinds)
    if (word == k.name) {
      f.Kind = k.kind;
      known = true;
    }
  if (!known) {
    if (why) *why = "unknown fault kind: " + word;
    return false;
  }
  // "split N MS": the piece count and the gap without their names.
  int bare = 0;
  // Records that count= was given, since the default Count of 1 can't show it.
  bool counted = false;
  while (in >> word) {
    const auto eq = word.find('=');
    int v = 0;
    if (f.Kind == FaultKind::Split && eq == std::string::npos && bare < 2 && Num(word, &v)) {
      (bare++ == 0 ? f.Pieces : f.Ms) = v;
      continue;
    }
    if (eq == std::string::npos) {
      if (why) *why = "bad fault argument: " + word;
      return false;
    }
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    // Only a list with a comma comes here; "ms=150" takes the ordinary path and leaves MsEach
    // empty.
    if (key == "ms" && value.find(',') != std::string::npos) {
      // One time for each of the next matching replies.
      std::istringstream list(value);
      std::string item;
      f.MsEach.clear();
      while (std::getline(list, item, ',')) {
        if (!Num(item, &v) || v < 0) {
          if (why) *why = "bad fault argument: " + word;
          return false;
        }
        f.MsEach.push_back(v);
      }
      continue;
    }
    // Must come before the number check, which would refuse "next". For kinds other than Hold that
    // check does refuse it.
    if (key == "until" && value == "next" && f.Kind == FaultKind::Hold) {
      f.UntilNext = true;
      continue;
    }
    if (!Num(value, &v)) {
      if (why) *why = "bad fault argument: " + word;
      return false;
    }
    // A negative addr or a permille outside 0 to 999 fails its own condition and ends in the last
    // branch as an unknown argument. permille=5 is stored as 5000 in a million.
    if (key == "station") f.Station = v;
    else if (key == "fc") f.Fc = v;
    else if (key == "count") {
      f.Count = v;
      counted = true;
    }
    else if (key == "ms") f.Ms = v;
    else if (key == "code") f.Code = v;
    else if (key == "at") f.At = v;
    else if (key == "bytes") f.Bytes = v;
    else if (key == "pieces") f.Pieces = v;
    else if (key == "addr" && v >= 0) f.Addr = v;
    else if (key == "permille" && v >= 0 && v < 1000) f.PerMillion = v * 1000;
    else {
      if (why) *why = "unknown fault argument: " + key;
      return false;
    }
  }
  if (!f.MsEach.empty()) {
    // "ms=150,250" without a count gives Ms 150 and Count 2, one reply for each time.
    f.Ms = f.MsEach.front();
    if (!counted) f.Count = static_cast<int>(f.MsEach.size());
  }
  *out = f;
  return true;
}

}  // namespace tavi::sim
