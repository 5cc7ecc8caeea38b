#pragma once
// A pseudo-terminal for the simulator: it keeps the master, publishes the
// slave under a path of the caller's choice (a symbolic link) and keeps a
// slave descriptor of its own open, so the program under test can close
// and reopen its side at will without the master seeing a hang-up.
#include <memory>
#include <string>

#include "platform/SerialLine.h"

namespace tavi::sim {

class CSimPty {
 public:
  CSimPty() = default;
  ~CSimPty();
  CSimPty(const CSimPty&) = delete;
  CSimPty& operator=(const CSimPty&) = delete;

  // Creates the pair and, when linkPath is not empty, the symbolic link
  // (replacing an old link there, never any other kind of file).
  bool Open(const std::string& linkPath, std::string* why);
  void Close();
  const std::string& SlavePath() const { return slave_; }
  const std::string& LinkPath() const { return link_; }

  // The master as a serial line for the server. Its rate is the rate the
  // other side set: on Linux the master reports the slave's settings.
  std::unique_ptr<SerialLine> TakeMasterLine();

 private:
  int master_ = -1;
  int slaveKeep_ = -1;
  std::string slave_;
  std::string link_;
};

}  // namespace tavi::sim
