// Files from outside are read one way only (platform/FileIo.h: regular
// files only, never waiting on a FIFO or a device, a cap on the size): no
// other way of opening a file for reading is left in the program or in the
// libraries it loads, but for the few listed here with their reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders of the program and its libraries (the simulator, the code
// generators, the benchmarks, the tests and the fuzz targets are not
// part of it).
const std::vector<std::string> kProgramFolders = {"platform", "common",  "data",     "link",    "alarm",
                                                  "chart",    "tunelib", "record",   "parameter", "position",
                                                  "monitor",  "press",   "print",    "tuning",  "frequency",
                                                  "axis",     "app"};
const std::vector<std::string> kSkippedBelow = {"data/gen"};

// The ways a file can be opened for reading.
const std::regex kReadOpen(
    R"(\bfopen\s*\(|\bfreopen\s*\(|\bifstream\b|std::fstream|\bmmap\s*\()"
    R"(|\bopen\s*\(\s*(QIODevice|QFile|QFileDevice)::ReadOnly|QIODevice::ReadWrite)"
    R"(|\bopen\s*\([^;]*\bO_(RDONLY|RDWR)\b)");

// file -> why it may open a file its own way.
const std::map<std::string, std::string> kExceptions = {
    {"platform/FileIo.cpp", "the one reading path itself"},
    {"platform/TermiosLine.cpp", "opens the serial device (a terminal, not a file)"},
    {"app/SerialPorts.cpp",
     "reads a sysfs attribute of a tty, whose size is not what it holds (a page), to tell real ports"},
};

// Every line of the tree's source files that opens a file for reading.
std::vector<std::string> ReadOpens(const fs::path& root) {
  std::vector<std::string> found;
  for (const std::string& folder : kProgramFolders) {
    const fs::path top = root / folder;
    if (!fs::exists(top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(top)) {
      if (!e.is_regular_file()) continue;
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
      const std::string rel = fs::relative(e.path(), root).generic_string();
      bool skipped = false;
      for (const std::string& s : kSkippedBelow) skipped = skipped || rel.rfind(s + "/", 0) == 0;
      if (skipped || kExceptions.count(rel)) continue;
      std::ifstream in(e.path());
      std::string line;
      for (int no = 1; std::getline(in, line); ++no) {
        const size_t comment = line.find("//");
        const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
        // Every way above names one of these words; the expression is run
        // only on the few lines that do (it is slow under the sanitizers).
        if (code.find("open") == std::string::npos && code.find("fstream") == std::string::npos &&
            code.find("mmap") == std::string::npos && code.find("ReadWrite") == std::string::npos)
          continue;
        if (std::regex_search(code, kReadOpen)) found.push_back(rel + ":" + std::to_string(no) + ": " + line);
      }
    }
  }
  return found;
}

TEST(FileReading, OnlyTheOneReadingPathOpensFilesForReading) {
  const std::vector<std::string> found = ReadOpens(TAVI_SOURCE_DIR);
  std::ostringstream all;
  for (const std::string& f : found) all << f << '\n';
  EXPECT_TRUE(found.empty()) << "open files through ReadRegularFile / ReadFileTextAll instead:\n" << all.str();
  for (const auto& [file, why] : kExceptions)
    EXPECT_TRUE(fs::exists(fs::path(TAVI_SOURCE_DIR) / file)) << file << " is listed but gone: " << why;
}

// The search itself finds each way of opening.
TEST(FileReading, TheSearchFindsEveryWayOfOpening) {
  const char* const opens[] = {
      "  FILE* f = std::fopen(path.c_str(), \"rb\");",
      "  std::ifstream in(path, std::ios::binary);",
      "  if (f.open(QIODevice::ReadOnly)) h = f.read(256);",
      "  if (!f.open(QFile::ReadOnly | QFile::Text)) return;",
      "  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);",
      "  f.open(QIODevice::ReadWrite);",
  };
  for (const char* line : opens) EXPECT_TRUE(std::regex_search(line, kReadOpen)) << line;
  const char* const others[] = {
      "  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return -1;",
      "  ReadRegularFile(path, kMax, &bytes);",
      "  dlg->open();",
  };
  for (const char* line : others) EXPECT_FALSE(std::regex_search(line, kReadOpen)) << line;
}

}  // namespace
