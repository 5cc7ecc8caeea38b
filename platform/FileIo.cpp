#include "platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>

namespace tavi {

namespace {

// An open file descriptor that closes itself.
class FileFd {
 public:
  explicit FileFd(int fd) : fd_(fd) {}
  FileFd(const FileFd&) = delete;
  FileFd& operator=(const FileFd&) = delete;
  ~FileFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileReadRc ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* out, FileReadMode mode,
                           uint64_t* fileSize) {
  if (path.empty() || path.find('\0') != std::string::npos) return FileReadRc::kOpen;
  // Opened without waiting: opening a FIFO for reading would otherwise wait
  // for a writer for ever.
  const FileFd f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (f.get() < 0) return FileReadRc::kOpen;
  struct stat st {};
  if (::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileReadRc::kOpen;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (fileSize) *fileSize = size;
  if (mode == FileReadMode::kWhole && size > maxBytes) return FileReadRc::kTooLarge;
  ::fcntl(f.get(), F_SETFL, ::fcntl(f.get(), F_GETFL) & ~O_NONBLOCK);
  // A file another program is writing (holding its lock) is not read half-way.
  if (::flock(f.get(), LOCK_SH | LOCK_NB) != 0) return FileReadRc::kLocked;
  // What was appended since the size was taken is not read either.
  std::vector<uint8_t> bytes(static_cast<size_t>(size < maxBytes ? size : maxBytes));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(f.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::flock(f.get(), LOCK_UN);
  if (got != bytes.size()) return FileReadRc::kRead;
  *out = std::move(bytes);
  return FileReadRc::kOk;
}

namespace {

constexpr char kTempMark[] = "~tavi.";  // "<name>~tavi.XXXXXX"
constexpr size_t kTempMarkLen = sizeof kTempMark - 1;
constexpr size_t kTempRandom = 6;
constexpr time_t kStaleTempAgeS = 60;

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Temporary files a killed run left in the folder: no writer holds their
// lock and they have not been written to for a while.
void RemoveStaleTempFiles(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!IsReplacingTempFileName(name)) continue;
    const std::string native = folder + '/' + name;
    const FileFd f(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (f.get() < 0) continue;
    struct stat st {}, again {};
    if (::fstat(f.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        now - st.st_mtime >= kStaleTempAgeS && ::flock(f.get(), LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(native.c_str(), &again) == 0 && again.st_ino == st.st_ino && again.st_dev == st.st_dev)
      ::unlink(native.c_str());
  }
  ::closedir(d);
}

// A new temporary file beside target, created exclusively with the given
// permissions (the umask applies) and locked while it is written; -1 when
// none can be made.
int CreateTempFile(const std::string& target, mode_t perms, std::string* temp) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + kTempMark;
    for (size_t i = 0; i < kTempRandom; ++i) name += kChars[pick(gen)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      *temp = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int fd, const uint8_t* p, size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool IsReplacingTempFileName(const std::string& name) {
  if (name.size() <= kTempMarkLen + kTempRandom) return false;
  const size_t mark = name.size() - kTempRandom - kTempMarkLen;
  if (name.compare(mark, kTempMarkLen, kTempMark) != 0) return false;
  for (size_t i = name.size() - kTempRandom; i < name.size(); ++i)
    if (!IsAlnum(name[i])) return false;
  return true;
}

FileWriteRc WriteFileReplacing(const std::string& path, const void* data, size_t size, NewFileMode mode) {
  if (path.empty() || path.find('\0') != std::string::npos) return FileWriteRc::kCreate;
  // A link keeps pointing at its file: that file is the one replaced.
  std::string target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return FileWriteRc::kCreate;
  RemoveStaleTempFiles(FolderOf(target));

  const bool ownerOnly = mode == NewFileMode::kOwnerOnly;
  std::string temp;
  const int fd = CreateTempFile(target, ownerOnly ? 0600 : 0666, &temp);
  if (fd < 0) return FileWriteRc::kCreate;
  // An existing file keeps its permissions; a new owner-only file gets
  // exactly 0600, whatever the umask took away.
  const bool permsOk = exists ? ::fchmod(fd, old.st_mode & 07777) == 0 : !ownerOnly || ::fchmod(fd, 0600) == 0;
  const bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && permsOk && ::fsync(fd) == 0 &&
                  ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  ::close(fd);
  return ok ? FileWriteRc::kOk : FileWriteRc::kWrite;
}

}  // namespace tavi
