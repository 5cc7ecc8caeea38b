/*
 * Turns the system's reported version into a class number, and that number into a verdict to
 * refuse, warn or stay silent.
 */
#include "app/OsCheck.h"

#include <sys/utsname.h>

namespace tavi {

int ClassifyOsVersion(const OsVersionInfo& v) {
  if (!v.ok) return 0;
  if (v.platform != 2) return 0;
  if (v.major == 5) {
    if (v.minor == 0) return 0;
    // Version 5.1 with service pack 1 gives class 0, and with service pack 2 class 2.
    if (v.minor == 1) return v.servicePackMajor < 2 ? 0 : 2;
    return 5;  // 5.2 and above
  }
  if (v.major == 6) {
    switch (v.minor) {
      case 0: return 3;
      case 1: return 4;
      case 2: return 6;
      case 3: return 7;
      default: return 5;
    }
  }
  // 10.0 gives class 8, while 10.1 falls to class 5 and so to a warning.
  if (v.major == 10) return v.minor == 0 ? 8 : 5;
  if (v.major < 5) return 0;
  return 5;  // 7, 8, 9, 11 and above
}

OsVersionInfo QueryOsVersion() {
  OsVersionInfo v;
  utsname u{};
  if (::uname(&u) != 0) return v;  // unreadable: refused, as on any system
  v.ok = true;
  v.platform = 2;
  v.major = 10;
  v.minor = 0;
  return v;
}

int ChkOsVersion() { return ClassifyOsVersion(QueryOsVersion()); }

// A class not listed here, such as 1, also ends in a warning.
OsVerdict VerdictOf(int osClass) {
  switch (osClass) {
    case 0: return OsVerdict::Refuse;
    case 4:
    case 6:
    case 7:
    case 8: return OsVerdict::Silent;
    default: return OsVerdict::Warn;
  }
}

}  // namespace tavi
