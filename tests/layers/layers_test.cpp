// The layer order of the source tree, read from the #include lines: a
// folder includes its own headers and those of lower layers, never a
// higher layer's. This table is the one place the order is written down
// in code; docs/architecture.md explains it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layers, lowest first.
const std::vector<std::vector<std::string>> kLayers = {
    {"platform"},
    {"common"},
    {"data"},
    {"link"},
    {"alarm"},
    // Below the windows: the chart view, and the tuning library with its
    // typed table.
    {"chart", "tunelib"},
    // The recording engines, widget-free and as chart views.
    {"record"},
    // The windows: the shared axis dialogs and the windows of each area.
    {"axis", "parameter", "position", "monitor", "press", "print", "tuning", "frequency"},
    {"app"},
};

// Includes between two folders of one layer, each a window that opens
// another folder's window; "*" stands for any folder of the layer. Every
// window may use the shared axis dialogs.
const std::vector<std::pair<std::string, std::string>> kSideways = {
    {"*", "axis"},
    {"press", "monitor"},  // the press run window opens the network monitor and the output test
};

// The controller simulator stands apart: it uses the frame, table and
// clock helpers of these folders and is used by no program folder.
const std::vector<std::string> kSimUses = {"platform", "common", "data", "link"};

// Headers a folder never includes although their layer is below it.
const std::vector<std::pair<std::string, std::string>> kNever = {
    {"data", "common/MsgUi.h"},  // the data store asks nothing
};

// Folders above every layer, which may include anything.
const std::vector<std::string> kAbove = {"tests", "bench", "fuzz"};

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

int LayerOf(const std::string& folder) {
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (Has(kLayers[i], folder)) return static_cast<int>(i);
  return -1;
}

// Whether a file of folder `from` may include a header of folder `to`.
bool MayInclude(const std::string& from, const std::string& to) {
  if (from == to || Has(kAbove, from)) return true;
  if (from == "sim") return Has(kSimUses, to);
  if (to == "sim" || Has(kAbove, to)) return false;
  const int a = LayerOf(from), b = LayerOf(to);
  if (a < 0 || b < 0) return false;
  if (b < a) return true;
  if (b > a) return false;
  for (const auto& [x, y] : kSideways)
    if ((x == "*" || x == from) && y == to) return true;
  return false;
}

bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".cpp" || e == ".inc" || e == ".def";
}

// Every include of the tree at root that breaks the order, as
// "file:line: text"; a top-level folder with sources that has no place in
// the order is reported too.
std::vector<std::string> Violations(const fs::path& root) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"/]+)/([^"]+)")re");
  std::vector<std::string> out;
  std::vector<std::string> folders;
  for (const fs::directory_entry& d : fs::directory_iterator(root)) {
    const std::string name = d.path().filename().string();
    if (d.is_directory() && name[0] != '.' && name.rfind("build", 0) != 0) folders.push_back(name);
  }
  for (const std::string& folder : folders) {
    const bool known = folder == "sim" || Has(kAbove, folder) || LayerOf(folder) >= 0;
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(root / folder)) {
      if (!f.is_regular_file() || !IsSource(f.path())) continue;
      const std::string rel = fs::relative(f.path(), root).generic_string();
      if (!known) {
        out.push_back(rel + ": the folder " + folder + " has no place in the layer order");
        continue;
      }
      std::ifstream in(f.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        // Only a line with an include can match; the expression is slow on
        // every other line of the tree.
        if (line.find("include") == std::string::npos) continue;
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string to = m[1].str(), header = to + "/" + m[2].str();
        if (!Has(folders, to)) continue;  // a system or generated header
        bool bad = !MayInclude(folder, to);
        for (const auto& [who, what] : kNever) bad = bad || (folder == who && header == what);
        if (bad) out.push_back(rel + ":" + std::to_string(n) + ": " + line);
      }
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

TEST(Layers, NoFolderIncludesAHigherLayer) {
  const std::vector<std::string> bad = Violations(TAVI_SOURCE_DIR);
  EXPECT_TRUE(bad.empty()) << Joined(bad);
}

TEST(Layers, TheRules) {
  struct Case {
    const char* from;
    const char* to;
    bool ok;
  } const cases[] = {
      {"data", "common", true},      {"data", "link", false},      {"common", "data", false},
      {"common", "platform", true},  {"link", "alarm", false},     {"alarm", "link", true},
      {"axis", "alarm", true},       {"parameter", "axis", true},  {"position", "axis", true},
      {"axis", "parameter", false},  {"parameter", "monitor", false}, {"app", "parameter", true},
      {"parameter", "app", false},   {"sim", "link", true},        {"sim", "alarm", false},
      {"link", "sim", false},        {"app", "sim", false},        {"tests", "sim", true},
      {"app", "tests", false},       {"press", "record", true},    {"frequency", "chart", true},
      {"record", "chart", true},     {"chart", "record", false},   {"record", "monitor", false},
      {"position", "tunelib", true}, {"position", "tuning", false}, {"tunelib", "tuning", false},
      {"press", "monitor", true},    {"tuning", "monitor", false}, {"frequency", "monitor", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayInclude(c.from, c.to), c.ok) << c.from << " -> " << c.to;
}

// The check itself, on a small tree with one fault of each kind.
TEST(Layers, FindsForbiddenIncludesInATree) {
  const fs::path root = fs::temp_directory_path() / ("tavi_layers_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::map<std::string, std::string> files = {
      {"data/Store.cpp", "#include \"data/Store.h\"\n#include \"common/Text.h\"\n#include <vector>\n"},
      {"data/Store.h", "#pragma once\n  #  include \"link/Que.h\"\n"},
      {"data/Ask.cpp", "#include \"common/MsgUi.h\"\n"},
      {"common/Text.h", "#include \"platform/Clock.h\"\n#include \"moc_Text.cpp\"\n"},
      {"link/Que.h", "#include \"sim/SimBus.h\"\n"},
      {"sim/SimBus.h", "#include \"link/Que.h\"\n#include \"common/Text.h\"\n"},
      {"platform/Clock.h", "// #include \"app/Main.h\" is only a comment\n"},
      {"gadget/Tool.cpp", "#include \"common/Text.h\"\n"},
      {"build-x/Gen.cpp", "#include \"app/Main.h\"\n"},
  };
  for (const auto& [name, text] : files) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  }
  const std::vector<std::string> bad = Violations(root);
  fs::remove_all(root);
  const std::vector<std::string> want = {
      "data/Ask.cpp:1: #include \"common/MsgUi.h\"",
      "data/Store.h:2:   #  include \"link/Que.h\"",
      "gadget/Tool.cpp: the folder gadget has no place in the layer order",
      "link/Que.h:1: #include \"sim/SimBus.h\"",
  };
  std::vector<std::string> got = bad;
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want) << Joined(bad);
}

}  // namespace
