// The one reading path (regular files only, a cap, never waiting on a FIFO)
// and the one writer of whole files (own exclusive temporary file, flushed,
// renamed; owner-only files 0600 whatever the umask; an existing file's
// mode kept).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/FileIo.h"

namespace tavi {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fileio_testXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    return v;
  }

  std::string dir_;
};

// Reads the file on another thread: a reader that waits (on a FIFO) fails
// the test instead of hanging it.
FileReadRc ReadSoon(const std::string& path, uint64_t max, std::vector<uint8_t>* out,
                    FileReadMode mode = FileReadMode::kWhole) {
  auto f = std::async(std::launch::async, [&] { return ReadRegularFile(path, max, out, mode); });
  if (f.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
    // Release the reader so that the test ends.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    f.get();
    ADD_FAILURE() << "the reader waited on " << path;
    return FileReadRc::kRead;
  }
  return f.get();
}

TEST_F(FileIoTest, ReadsOnlyRegularFilesWithinTheCap) {
  Put("ten", "0123456789");
  Put("empty", "");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("ten"), Path("link"));
  struct Case {
    std::string path;
    uint64_t max;
    FileReadMode mode;
    FileReadRc rc;
    std::string bytes;
  } const cases[] = {
      {Path("ten"), 10, FileReadMode::kWhole, FileReadRc::kOk, "0123456789"},
      {Path("ten"), 9, FileReadMode::kWhole, FileReadRc::kTooLarge, ""},
      {Path("ten"), 4, FileReadMode::kPrefix, FileReadRc::kOk, "0123"},
      {Path("ten"), 100, FileReadMode::kPrefix, FileReadRc::kOk, "0123456789"},
      {Path("empty"), 10, FileReadMode::kWhole, FileReadRc::kOk, ""},
      {Path("link"), 10, FileReadMode::kWhole, FileReadRc::kOk, "0123456789"},
      {Path("fifo"), 10, FileReadMode::kWhole, FileReadRc::kOpen, ""},
      {Path("fifo"), 10, FileReadMode::kPrefix, FileReadRc::kOpen, ""},
      {Path("folder"), 10, FileReadMode::kWhole, FileReadRc::kOpen, ""},
      {"/dev/zero", 10, FileReadMode::kPrefix, FileReadRc::kOpen, ""},
      {"/dev/null", 10, FileReadMode::kWhole, FileReadRc::kOpen, ""},
      {Path("missing"), 10, FileReadMode::kWhole, FileReadRc::kOpen, ""},
      {"", 10, FileReadMode::kWhole, FileReadRc::kOpen, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<uint8_t> out = {'x'};
    EXPECT_EQ(ReadSoon(c.path, c.max, &out, c.mode), c.rc);
    if (c.rc == FileReadRc::kOk)
      EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes);
    else
      EXPECT_EQ(out, std::vector<uint8_t>{'x'});  // untouched
  }
  // A file another program holds locked for writing is not read.
  const int fd = ::open(Path("ten").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::vector<uint8_t> out;
  EXPECT_EQ(ReadSoon(Path("ten"), 10, &out), FileReadRc::kLocked);
  ::close(fd);
  EXPECT_EQ(ReadSoon(Path("ten"), 10, &out), FileReadRc::kOk);
}

TEST_F(FileIoTest, NewFilesTakeTheirModeWhateverTheUmaskAndExistingFilesKeepTheirs) {
  struct Case {
    mode_t umask;
    NewFileMode mode;
    mode_t want;
  } const cases[] = {
      {022, NewFileMode::kOwnerOnly, 0600}, {0, NewFileMode::kOwnerOnly, 0600},
      {077, NewFileMode::kOwnerOnly, 0600}, {0277, NewFileMode::kOwnerOnly, 0600},
      {022, NewFileMode::kDefault, 0644},   {077, NewFileMode::kDefault, 0600},
  };
  const mode_t saved = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.umask << " " << int(c.mode));
    ::umask(c.umask);
    const std::string p = Path("new");
    fs::remove(p);
    ASSERT_EQ(WriteFileReplacing(p, "abc", 3, c.mode), FileWriteRc::kOk);
    EXPECT_EQ(Mode(p), c.want);
    EXPECT_EQ(Get(p), "abc");
  }
  ::umask(022);
  // An existing file keeps its mode, however it is written.
  for (const mode_t m : {mode_t(0644), mode_t(0640), mode_t(0600), mode_t(0666)}) {
    const std::string p = Path("old");
    Put("old", "x");
    ASSERT_EQ(::chmod(p.c_str(), m), 0);
    ASSERT_EQ(WriteFileReplacing(p, "new", 3, NewFileMode::kOwnerOnly), FileWriteRc::kOk);
    EXPECT_EQ(Mode(p), m);
    EXPECT_EQ(Get(p), "new");
  }
  ::umask(saved);
}

TEST_F(FileIoTest, WritesThroughAnExclusiveTemporaryFileAndLeavesNoneBehind) {
  // A link keeps pointing at its file, which is the one replaced.
  Put("target", "old");
  fs::create_symlink(Path("target"), Path("link"));
  ASSERT_EQ(WriteFileReplacing(Path("link"), "new", 3), FileWriteRc::kOk);
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_EQ(Get(Path("target")), "new");
  // A name taken by a FIFO or a folder is not written.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  EXPECT_EQ(WriteFileReplacing(Path("fifo"), "x", 1), FileWriteRc::kCreate);
  EXPECT_EQ(WriteFileReplacing(Path("folder"), "x", 1), FileWriteRc::kCreate);
  EXPECT_EQ(WriteFileReplacing(Path("none/x"), "x", 1), FileWriteRc::kCreate);
  // Whatever sits at the old fixed temporary name is left alone: a link
  // there is not followed.
  Put("victim", "keep");
  fs::create_symlink(Path("victim"), Path("target.tmp"));
  ASSERT_EQ(WriteFileReplacing(Path("target"), "again", 5), FileWriteRc::kOk);
  EXPECT_EQ(Get(Path("victim")), "keep");
  EXPECT_EQ(Get(Path("target")), "again");
  // No temporary file is left.
  for (const std::string& n : Names()) EXPECT_FALSE(IsReplacingTempFileName(n)) << n;
  // Two writers at once each finish with a whole file.
  std::vector<std::future<FileWriteRc>> writers;
  const std::string a(100000, 'a'), b(100000, 'b');
  for (int i = 0; i < 8; ++i)
    writers.push_back(std::async(std::launch::async, [&, i] {
      const std::string& s = i % 2 ? a : b;
      return WriteFileReplacing(Path("shared"), s.data(), s.size());
    }));
  for (auto& w : writers) EXPECT_EQ(w.get(), FileWriteRc::kOk);
  const std::string got = Get(Path("shared"));
  EXPECT_TRUE(got == a || got == b);
  for (const std::string& n : Names()) EXPECT_FALSE(IsReplacingTempFileName(n)) << n;
}

TEST_F(FileIoTest, TemporaryFileNames) {
  EXPECT_TRUE(IsReplacingTempFileName("Tavi.env~tavi.a1B2c3"));
  EXPECT_FALSE(IsReplacingTempFileName("~tavi.a1B2c3"));
  EXPECT_FALSE(IsReplacingTempFileName("Tavi.env~tavi.a1B2c"));
  EXPECT_FALSE(IsReplacingTempFileName("Tavi.env~tavi.a1B2c!"));
  EXPECT_FALSE(IsReplacingTempFileName("Tavi.env.tmp"));
}

}  // namespace
}  // namespace tavi
