// Build tool: turns the parameter-definition file (data/ParaDefs.txt) into
// C++ tables, with every record checked, and fails the build with the line
// of the first fault.
//
//   tavi_paradefgen raw  ParaDefs.txt msgtext.txt out.cpp   RawParaDefTbl, SysParaMnemonic
//   tavi_paradefgen sets ParaDefs.txt msgtext.txt out.cpp   ParaDefTbl
//
// Names are given as texts and must stand in the parameter-name slice of
// the message table (messages 2146..2633), once; the record keeps the
// slice index. Standard library only: the tool runs before anything else
// is built.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kQntSet = 70;
constexpr int kQntRow = 189;
constexpr int kQntRaw = 56;
constexpr int kQntMnem = 95;
constexpr int kSliceName = 2146;
constexpr int kSliceNameLen = 488;
constexpr int kQntHelp = 8;
constexpr int kLastGeneralMsg = 1676;

struct Def {
  bool given = false;
  int64_t max = 0, min = 0;
  int digit = 0, dec = 0, radix = 0, rsv = 1;
  int nameNo = 0, mnemNo = -1, helpNo = -1;
  std::vector<int> choices;
  int line = 0;
};

[[noreturn]] void Fail(const std::string& where, int line, const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, why.c_str());
  std::exit(1);
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char e = s[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Parameter names of the message table: text -> slice index, -2 when the
// text stands there more than once.
std::map<std::string, int> ReadNames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, 0, "cannot open");
  std::map<std::string, int> names;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    const int n = std::atoi(line.substr(0, tab).c_str());
    if (n < kSliceName || n >= kSliceName + kSliceNameLen) continue;
    const std::string text = Unescape(line.substr(tab + 1));
    if (text.empty()) continue;
    auto it = names.find(text);
    if (it == names.end())
      names[text] = n - kSliceName;
    else
      it->second = -2;
  }
  return names;
}

// Splits a line into fields: blank-separated words and double-quoted texts
// (the quotes removed).
std::vector<std::string> Fields(const std::string& where, int lineNo, const std::string& line) {
  std::vector<std::string> f;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) Fail(where, lineNo, "unterminated text");
      f.push_back("\"" + line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    f.push_back(line.substr(i, end - i));
    i = end;
  }
  return f;
}

int64_t Num(const std::string& where, int lineNo, const std::string& s) {
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0') Fail(where, lineNo, "not a number: " + s);
  return v;
}

struct Tables {
  std::vector<std::string> mnem;
  Def raw[kQntRaw];
  Def sets[kQntSet][kQntRow];
};

int NameIndex(const std::map<std::string, int>& names, const std::string& where, int lineNo, const std::string& f) {
  if (f == "-") return -1;
  if (f.empty() || f[0] != '"') Fail(where, lineNo, "a name must be quoted: " + f);
  const std::string text = f.substr(1);
  auto it = names.find(text);
  if (it == names.end()) Fail(where, lineNo, "not a parameter name of the message table: " + text);
  if (it->second < 0) Fail(where, lineNo, "the name stands more than once in the message table: " + text);
  return it->second;
}

void CheckLimits(const std::string& where, const Def& d, bool inSet) {
  if (d.dec < 0 || d.dec > 3) Fail(where, d.line, "decimals must be 0..3");
  if (d.max < INT32_MIN || d.max > INT32_MAX || d.min < INT32_MIN || d.min > INT32_MAX)
    Fail(where, d.line, "limits must fit 32 bits");
  if (inSet) {
    static const int kDigits[] = {1, 2, 3, 4, 5, 6, 8, 9, 15};
    bool ok = false;
    for (int x : kDigits) ok = ok || d.digit == x;
    if (!ok) Fail(where, d.line, "digits must be one of 1..6, 8, 9, 15");
    if (d.radix != 0 && d.radix != 4) Fail(where, d.line, "a set row is decimal (0) or an address (4)");
    if (d.radix == 4) {
      if (d.max != -1 || d.min != 0 || d.digit != 15) Fail(where, d.line, "an address row has -1 0 15");
    } else if (d.min > d.max) {
      Fail(where, d.line, "Min above Max");
    }
  } else if (d.radix != 0 && d.radix != 1) {
    Fail(where, d.line, "a raw entry is decimal (0) or hexadecimal (1)");
  } else if (d.min > d.max) {
    Fail(where, d.line, "Min above Max");
  }
}

Tables Parse(const std::string& path, const std::map<std::string, int>& names) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, 0, "cannot open");
  Tables t;
  std::string line;
  int lineNo = 0;
  std::vector<std::pair<int, std::vector<std::string>>> rawLines;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = Fields(path, lineNo, line);
    if (f.empty() || f[0][0] == '#') continue;
    if (f[0] == "mnem") {
      for (size_t i = 1; i < f.size(); ++i) {
        if (f[i].size() > 4 || f[i].empty()) Fail(path, lineNo, "a mnemonic has one to four characters");
        t.mnem.push_back(f[i]);
      }
      continue;
    }
    if (f[0] == "raw") {
      rawLines.emplace_back(lineNo, f);  // mnemonics may follow
      continue;
    }
    // set No. Max Min Digit Dec Radix "name" [help=H] [choices=...] [own]
    if (f.size() < 8) Fail(path, lineNo, "a set row has at least eight fields");
    const int64_t set = Num(path, lineNo, f[0]), no = Num(path, lineNo, f[1]);
    if (set < 0 || set >= kQntSet) Fail(path, lineNo, "set outside 0..69");
    if (set == 69) Fail(path, lineNo, "set 69 has no rows");
    if (no < 1 || no > kQntRow) Fail(path, lineNo, "No. outside 1..189");
    Def& d = t.sets[set][no - 1];
    if (d.given) Fail(path, lineNo, "a second line for this set and number");
    d.given = true;
    d.line = lineNo;
    d.max = Num(path, lineNo, f[2]);
    d.min = Num(path, lineNo, f[3]);
    d.digit = static_cast<int>(Num(path, lineNo, f[4]));
    d.dec = static_cast<int>(Num(path, lineNo, f[5]));
    d.radix = static_cast<int>(Num(path, lineNo, f[6]));
    d.rsv = 0;
    d.nameNo = NameIndex(names, path, lineNo, f[7]);
    if (d.nameNo <= 0) Fail(path, lineNo, "a present row needs its own name");
    for (size_t i = 8; i < f.size(); ++i) {
      const std::string& x = f[i];
      if (x == "own") continue;
      if (x.rfind("help=", 0) == 0) {
        d.helpNo = static_cast<int>(Num(path, lineNo, x.substr(5)));
        if (d.helpNo < 0 || d.helpNo >= kQntHelp) Fail(path, lineNo, "help index outside 0..7");
      } else if (x.rfind("choices=", 0) == 0) {
        std::stringstream ss(x.substr(8));
        std::string item;
        while (std::getline(ss, item, ',')) {
          const int64_t msg = Num(path, lineNo, item);
          if (msg < 0 || msg > kLastGeneralMsg) Fail(path, lineNo, "a choice text is a general message");
          d.choices.push_back(static_cast<int>(msg));
        }
        if (d.choices.empty()) Fail(path, lineNo, "empty choice list");
        if (d.min < 0 || d.max >= static_cast<int64_t>(d.choices.size()))
          Fail(path, lineNo, "a choice row's limits must lie within its choices");
      } else {
        Fail(path, lineNo, "unknown field: " + x);
      }
    }
    CheckLimits(path, d, true);
  }
  if (t.mnem.size() != kQntMnem) Fail(path, 0, "there must be 95 mnemonics");
  for (const auto& [ln, f] : rawLines) {
    // raw entry Max Min Digit Dec Radix Rsv Mnem "name" [own]
    if (f.size() < 10) Fail(path, ln, "a raw line has at least ten fields");
    const int64_t e = Num(path, ln, f[1]);
    if (e < 0 || e >= kQntRaw) Fail(path, ln, "entry outside 0..55");
    Def& d = t.raw[e];
    if (d.given) Fail(path, ln, "a second line for this entry");
    d.given = true;
    d.line = ln;
    d.max = Num(path, ln, f[2]);
    d.min = Num(path, ln, f[3]);
    d.digit = static_cast<int>(Num(path, ln, f[4]));
    d.dec = static_cast<int>(Num(path, ln, f[5]));
    d.radix = static_cast<int>(Num(path, ln, f[6]));
    d.rsv = static_cast<int>(Num(path, ln, f[7]));
    if (d.rsv != 0 && d.rsv != 1) Fail(path, ln, "Rsv is 0 or 1");
    if (f[8] != "-") {
      for (size_t i = 0; i < t.mnem.size() && d.mnemNo < 0; ++i)
        if (t.mnem[i] == f[8]) d.mnemNo = static_cast<int>(i);
      if (d.mnemNo < 0) Fail(path, ln, "unknown mnemonic: " + f[8]);
    }
    d.nameNo = NameIndex(names, path, ln, f[9]);
    for (size_t i = 10; i < f.size(); ++i)
      if (f[i] != "own") Fail(path, ln, "unknown field: " + f[i]);
    CheckLimits(path, d, false);
  }
  for (int e = 0; e < kQntRaw; ++e)
    if (!t.raw[e].given) Fail(path, 0, "raw entry " + std::to_string(e) + " is missing");
  return t;
}

std::string Record(const Def& d, const std::string& choices) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "{%lld, %lld, %d, %d, %d, %d, %d, %d, %d, %d, %s}",
                static_cast<long long>(d.max), static_cast<long long>(d.min), d.digit, d.dec, d.radix, d.rsv, d.nameNo,
                d.mnemNo, d.helpNo, static_cast<int>(d.choices.size()), choices.c_str());
  // INT32_MIN cannot be written as a negative literal.
  std::string s = buf;
  const std::string minLit = "-2147483648";
  for (size_t at = s.find(minLit); at != std::string::npos; at = s.find(minLit, at + 1))
    s.replace(at, minLit.size(), "INT32_MIN");
  return s;
}

void WriteRaw(const Tables& t, std::ostream& o) {
  o << "// Generated from data/ParaDefs.txt by tavi_paradefgen; do not edit.\n"
       "#include <cstdint>\n\n#include \"data/ParaDef.h\"\n\nnamespace tavi {\n\n";
  o << "extern const char16_t SysParaMnemonic[kQntSysParaMnem][5] = {\n";
  for (const std::string& m : t.mnem) o << "    u\"" << m << "\",\n";
  o << "};\n\nextern const SParaDef RawParaDefTbl[kQntRawParaDef] = {\n";
  for (const Def& d : t.raw) o << "    " << Record(d, "nullptr") << ",\n";
  o << "};\n\n}  // namespace tavi\n";
}

void WriteSets(const Tables& t, std::ostream& o) {
  o << "// Generated from data/ParaDefs.txt by tavi_paradefgen; do not edit.\n"
       "#include <cstdint>\n\n#include \"parameter/ParaDefTbl.h\"\n\nnamespace tavi {\n\nnamespace {\n\n";
  std::map<std::vector<int>, std::string> lists;
  for (const auto& set : t.sets)
    for (const Def& d : set)
      if (!d.choices.empty() && !lists.count(d.choices)) {
        const std::string name = "kSlct" + std::to_string(lists.size());
        lists[d.choices] = name;
        o << "constexpr int32_t " << name << "[] = {";
        for (size_t i = 0; i < d.choices.size(); ++i) o << (i ? ", " : "") << d.choices[i];
        o << "};\n";
      }
  o << "\n}  // namespace\n\nextern const SParaDef ParaDefTbl[kQntParaDefSet * kQntParaRow] = {\n";
  for (int s = 0; s < kQntSet; ++s) {
    o << "    // set " << s << "\n";
    for (const Def& d : t.sets[s]) {
      Def r = d;
      if (!d.given) r = Def{};  // reserved: Rsv 1, the reserved name
      o << "    " << Record(r, r.choices.empty() ? "nullptr" : lists[r.choices]) << ",\n";
    }
  }
  o << "};\n\n}  // namespace tavi\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tavi_paradefgen raw|sets ParaDefs.txt msgtext.txt out.cpp\n");
    return 2;
  }
  const std::string mode = argv[1];
  const Tables t = Parse(argv[2], ReadNames(argv[3]));
  std::ostringstream o;
  if (mode == "raw")
    WriteRaw(t, o);
  else if (mode == "sets")
    WriteSets(t, o);
  else
    return 2;
  // Written through a temporary so that a failed run leaves no half file.
  const std::string out = argv[4], tmp = out + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << o.str();
    if (!f) Fail(tmp, 0, "cannot write");
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) Fail(out, 0, "cannot rename");
  return 0;
}
