#pragma once
// Files a reader must not trust: a FIFO in place of a file, a file far
// larger than its format can be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tavi::test {

// The reader was still waiting for the FIFO's writer.
constexpr int kStillWaiting = -1000;

// Makes a FIFO at path and runs read on it. When read has not returned
// within timeoutMs (it waits for a writer), a writer opens and closes the
// FIFO so that it ends, and kStillWaiting is returned instead of its result.
inline int ReadFifo(const QString& path, const std::function<int(const QString&)>& read, int timeoutMs = 3000) {
  const QByteArray native = QFile::encodeName(path);
  if (::mkfifo(native.constData(), 0600) != 0) return kStillWaiting - 1;
  auto result = std::async(std::launch::async, [&] { return read(path); });
  if (result.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready) return result.get();
  for (;;) {
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
  }
  result.get();
  return kStillWaiting;
}

// Watches over code that may wait on FIFOs: after timeoutMs a writer opens
// and closes each FIFO that a reader waits on, so that the code goes on.
class FifoWatchdog {
 public:
  FifoWatchdog(std::vector<QString> fifos, int timeoutMs) {
    for (const QString& p : fifos) {
      native_.push_back(QFile::encodeName(p));
      ::mkfifo(native_.back().constData(), 0600);
    }
    th_ = std::thread([this, timeoutMs] {
      std::unique_lock<std::mutex> lk(m_);
      if (cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [this] { return stop_; })) return;
      while (!stop_) {
        for (const QByteArray& n : native_) {
          const int fd = ::open(n.constData(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            ::close(fd);
            fired_ = true;
          }
        }
        cv_.wait_for(lk, std::chrono::milliseconds(5), [this] { return stop_; });
      }
    });
  }
  ~FifoWatchdog() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    cv_.notify_all();
    th_.join();
  }
  // A reader had to be released.
  bool Fired() {
    std::lock_guard<std::mutex> g(m_);
    return fired_;
  }

 private:
  std::vector<QByteArray> native_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool fired_ = false;
  std::thread th_;
};

// A file of exactly n bytes: line after line, the last one cut.
inline bool WriteRepeated(const QString& path, const QByteArray& line, qint64 n) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray block;
  while (block.size() < (1 << 20)) block += line;
  for (qint64 left = n; left > 0;) {
    const qint64 k = left < block.size() ? left : block.size();
    if (f.write(block.constData(), k) != k) return false;
    left -= k;
  }
  return true;
}

// head followed by comment lines (";xx..." CR LF, or a bare line end) up
// to exactly size bytes.
inline QByteArray PadWithCommentLines(const QByteArray& head, qint64 size) {
  QByteArray out = head;
  const QByteArray line = ";" + QByteArray(61, 'x') + "\r\n";
  while (size - out.size() >= line.size()) out += line;
  const qint64 r = size - out.size();
  if (r >= 3)
    out += ";" + QByteArray(int(r - 3), 'x') + "\r\n";
  else if (r == 2)
    out += "\r\n";
  else if (r == 1)
    out += "\n";
  return out;
}

}  // namespace tavi::test
