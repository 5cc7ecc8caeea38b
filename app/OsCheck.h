#pragma once
// Start-up check of the operating system the program runs on.

namespace tavi {

// What the system reports of its version.
struct OsVersionInfo {
  bool ok = false;          // the version could be read
  int platform = 0;         // 2 = the NT family
  int major = 0;
  int minor = 0;
  int servicePackMajor = 0;
};

// Classes: 0 refused; 2, 3 and 5 tolerated with a warning; 4, 6, 7 and 8
// supported silently.
int ClassifyOsVersion(const OsVersionInfo& v);

// What this system reports. The NT family's version numbers do not exist
// here: a Linux system with a working kernel reports itself as a supported
// system (10.0), so the check neither warns nor refuses.
OsVersionInfo QueryOsVersion();

// Class of the running system.
int ChkOsVersion();

enum class OsVerdict { Refuse, Warn, Silent };
OsVerdict VerdictOf(int osClass);

}  // namespace tavi
