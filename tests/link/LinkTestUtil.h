#pragma once
// Shared helpers of the link tests: fresh records and queues, an axis map
// installed from a simulated controller's own report, a recording UI, and
// waiting with a deadline.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/EnvSetting.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/ModbusReply.h"
#include "platform/Clock.h"
#include "sim/SimServer.h"
#include "sim/SimStation.h"
#include "tests/link/QueuedReq.h"

namespace tavi::test {

// Installs the register map that a simulated controller reports, the way
// the connection scan does: header, directory and item lists into the
// image, then the two build steps; the axis is then identified and marked
// connected. The image keeps the controller's other registers too.
inline void InstallSimMap(int axis, const sim::CSimAxis& ctl) {
  for (uint32_t a = 0; a < 65536; ++a) SetRegImgVal(axis, static_cast<int>(a), ctl.Reg(a));
  ASSERT_EQ(BuildMapDirectory(axis), 0);
  ASSERT_EQ(BuildMapItems(axis), 0);
  SetCntlrId(axis, ctl.ControllerId());
  SetAxisModel(axis, CntlrTypeToModel(static_cast<uint16_t>(ctl.ControllerId() >> 16)));
  SetAxisCnct(axis, 1);
}

// Empty records, queues and flags; all 16 axes in use.
inline void ResetLinkState() {
  EnvSetting.Axis = kQntAxis - 1;
  InitAxisDataLocks();
  ClearAxisGlobals();
  ClearAllAxisData();
  ClearGwDat();
  ClearBlkReadRcvBuf();
  for (int a = 0; a < kQntAxis; ++a) SetAxisCnct(a, 0);
  CommUnit().ClearQueues();
  CommUnit().SetAbort(0);
  CommUnit().SetRcvCmplt(0);
  CommUnit().SetLastErr(0);
  CommUnit().SetCnctChk(0);
}

// All queued request texts, priority first, without their ETX.
inline std::vector<std::string> DrainQueues() {
  std::vector<std::string> out;
  char buf[kQueGetBuf];
  size_t n = 0;
  while (CommUnit().PopRequest(buf, &n) == 0) out.emplace_back(buf, n > 0 ? n - 1 : 0);
  return out;
}

// Records what the communication thread tells the UI (from any thread).
struct RecordingUi : ICommUi {
  std::mutex m;
  std::vector<QString> log;
  std::vector<uint32_t> logMs;  // when each line came
  std::vector<std::pair<int, int>> errors;  // code, axis
  std::vector<int> nodes;
  std::vector<size_t> batches;  // lines in each AddLogCommLines call
  std::vector<size_t> logBeforeError;  // log lines already shown at each error box
  bool tryOpen = false;  // the last line told of a try written
  void AddLogComm(const QString& line) override {
    std::lock_guard<std::mutex> g(m);
    log.push_back(line);
    logMs.push_back(TimeGetMs());
    if (line.startsWith(QStringLiteral("[Tx:")))
      tryOpen = true;
    else if (line.startsWith(QStringLiteral("[Rx:")))
      tryOpen = false;
  }
  // A try has been written and its receive has not ended yet (with a
  // reply, a spoilt one or the time-out).
  bool TryOpen() {
    std::lock_guard<std::mutex> g(m);
    return tryOpen;
  }
  size_t LogSize() {
    std::lock_guard<std::mutex> g(m);
    return log.size();
  }
  // The bytes of the requests written on their first try, oldest first,
  // from log line `from` on: a try the link repeats is the same request.
  std::vector<std::vector<uint8_t>> FirstTries(size_t from = 0) {
    std::lock_guard<std::mutex> g(m);
    std::vector<std::vector<uint8_t>> out;
    const QString first = QStringLiteral("[Tx:0]");
    for (size_t i = from; i < log.size(); ++i) {
      const QString& l = log[i];
      if (!l.startsWith(first)) continue;
      std::vector<uint8_t> bytes;
      for (const QString& b : l.mid(first.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes.push_back(static_cast<uint8_t>(b.toUInt(nullptr, 16)));
      out.push_back(std::move(bytes));
    }
    return out;
  }
  void AddLogCommLines(const QStringList& lines) override {
    {
      std::lock_guard<std::mutex> g(m);
      batches.push_back(static_cast<size_t>(lines.size()));
    }
    ICommUi::AddLogCommLines(lines);
  }
  void UpdateNodeAxis(int axis) override {
    std::lock_guard<std::mutex> g(m);
    nodes.push_back(axis);
  }
  void ShowCommError(int code, int axis) override {
    std::lock_guard<std::mutex> g(m);
    errors.emplace_back(code, axis);
    logBeforeError.push_back(log.size());
  }
  int TxCount() {
    std::lock_guard<std::mutex> g(m);
    int n = 0;
    for (const QString& l : log) n += l.startsWith(QStringLiteral("[Tx:")) ? 1 : 0;
    return n;
  }
  std::vector<QString> TxLines() {
    std::lock_guard<std::mutex> g(m);
    std::vector<QString> out;
    for (const QString& l : log)
      if (l.startsWith(QStringLiteral("[Tx:"))) out.push_back(l);
    return out;
  }
  size_t ErrorCount() {
    std::lock_guard<std::mutex> g(m);
    return errors.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    tryOpen = false;
    log.clear();
    logMs.clear();
    errors.clear();
    nodes.clear();
    batches.clear();
    logBeforeError.clear();
  }
};

// Waits until cond() holds or ms pass; the result of the last test.
inline bool WaitFor(const std::function<bool()>& cond, uint32_t ms) {
  const uint32_t start = TimeGetMs();
  while (!cond()) {
    if (DiffTimeMs(TimeGetMs(), start) > ms) return cond();
    SleepMs(1);
  }
  return true;
}

// The program's reply time-out. A test rig keeps it, so that a reply a
// loaded machine's simulator thread sends late is not taken for a lost one
// and tried again.
constexpr int kProgramReplyMs = SCommTimes{}.Modbus;
// The reply time-out of the tests of a controller that stops answering:
// the link gives it up after three tries of 200 ms.
constexpr int kGiveUpSoonMs = 200;

// The longest one request of the program may take on the line: every try
// given up on the program's reply time-out (three tries).
constexpr int kProgramRequestMs = 3 * kProgramReplyMs;

// Where a line stood when a wait on it ran out, from both sides' record:
// the program's last log lines, each with how long before the look it
// came, and the requests the simulator's server took in and the replies
// it wrote, the last of each with its age. Follow the server before the
// program writes; the watch must outlive the server's running.
class LineWatch {
 public:
  // Follows the server's frames from now on through its trace hook (a
  // test that sets its own trace takes it over; a rig's own trace calls
  // Note).
  void Follow(sim::CSimServer& server) {
    server.SetTrace([this](bool rx, const uint8_t* p, size_t n) { Note(rx, p, n); });
  }
  // A frame the server took in (rx) or is writing.
  void Note(bool rx, const uint8_t* p, size_t n) {
    std::lock_guard<std::mutex> g(m_);
    SFrame& f = rx ? request_ : reply_;
    f.bytes.assign(p, p + n);
    f.atMs = TimeGetMs();
    ++f.count;
  }
  std::string Text(RecordingUi& ui, size_t lines = 4) const {
    const uint32_t now = TimeGetMs();
    const auto age = [now](uint32_t at) { return std::to_string(DiffTimeMs(now, at)) + " ms ago"; };
    std::string out = "the program's last log lines:";
    {
      std::lock_guard<std::mutex> g(ui.m);
      if (ui.log.empty()) out += " none";
      for (size_t i = ui.log.size() > lines ? ui.log.size() - lines : 0; i < ui.log.size(); ++i)
        out += "\n  " + ui.log[i].toStdString() + " (" + age(ui.logMs[i]) + ")";
      out += "\n  errors told: " + std::to_string(ui.errors.size());
    }
    std::lock_guard<std::mutex> g(m_);
    const auto frame = [&age](const char* what, const SFrame& f) {
      std::string t = std::string("\nthe simulator ") + what + " " + std::to_string(f.count);
      if (f.count == 0) return t;
      t += ", the last ";
      // An old-protocol frame as its text between STX and ETX, others in hex.
      const auto printable = [](uint8_t c) { return c >= 0x20 && c < 0x7F; };
      const bool text = f.bytes.size() > 2 && f.bytes.front() == 0x02 && f.bytes.back() == 0x03 &&
                        std::all_of(f.bytes.begin() + 1, f.bytes.end() - 1, printable);
      if (text) {
        t += std::string(f.bytes.begin() + 1, f.bytes.end() - 1);
      } else {
        static const char* const kHex = "0123456789ABCDEF";
        for (size_t i = 0; i < f.bytes.size(); ++i)
          t += std::string(i ? " " : "") + kHex[f.bytes[i] >> 4] + kHex[f.bytes[i] & 15];
      }
      return t + " (" + age(f.atMs) + ")";
    };
    return out + frame("took in requests:", request_) + frame("wrote replies:", reply_);
  }

 private:
  struct SFrame {
    std::vector<uint8_t> bytes;
    uint32_t atMs = 0;
    uint64_t count = 0;
  };
  mutable std::mutex m_;
  SFrame request_, reply_;
};

// A Modbus communication thread on the process' port object, started,
// with the given reply time limit and the UI called directly.
inline std::unique_ptr<TCommThread> StartThread(int modbusMs, ICommUi* ui) {
  SCommTimes times;
  times.Modbus = modbusMs;
  auto t = std::make_unique<TCommThread>(CommUnit(), kProtocolModbus, false, times);
  t->SetUi(ui, nullptr);
  t->Start();
  return t;
}

inline uint16_t Img(int axis, int addr) {
  uint16_t v = 0;
  GetRegImgVal(axis, addr, &v);
  return v;
}

}  // namespace tavi::test
