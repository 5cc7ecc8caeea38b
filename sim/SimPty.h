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
  // Hangs the program's side up at once, as an unplugged adapter does;
  // callable from any thread while the server runs. The master's
  // descriptor stays valid for the server (it then leads to a quiet socket
  // that takes what is written and gives nothing), so the server's Stop()
  // and Close() follow in their usual order. False when not open.
  bool HangUp();
  const std::string& SlavePath() const { return slave_; }
  const std::string& LinkPath() const { return link_; }

  // The master as a serial line for the server. Its rate is the rate the
  // other side set: on Linux the master reports the slave's settings.
  std::unique_ptr<SerialLine> TakeMasterLine();

 private:
  int master_ = -1;
  int slaveKeep_ = -1;
  int quiet_ = -1;  // the far end of the socket behind a hung-up master
  std::string slave_;
  std::string link_;
};

}  // namespace tavi::sim
