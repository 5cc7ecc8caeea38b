#include <gtest/gtest.h>

#include "app/OsCheck.h"

namespace tavi {
namespace {

TEST(OsCheck, Classification) {
  struct {
    OsVersionInfo v;
    int cls;
    OsVerdict verdict;
  } const cases[] = {
      {{false, 2, 10, 0, 0}, 0, OsVerdict::Refuse},  // version unreadable
      {{true, 1, 4, 90, 0}, 0, OsVerdict::Refuse},   // not the NT family
      {{true, 2, 5, 0, 4}, 0, OsVerdict::Refuse},    // 2000 with SP4
      {{true, 2, 5, 1, 1}, 0, OsVerdict::Refuse},    // XP SP1
      {{true, 2, 5, 1, 2}, 2, OsVerdict::Warn},      // XP SP2
      {{true, 2, 5, 1, 3}, 2, OsVerdict::Warn},
      {{true, 2, 5, 2, 0}, 5, OsVerdict::Warn},      // Server 2003
      {{true, 2, 6, 0, 0}, 3, OsVerdict::Warn},      // Vista
      {{true, 2, 6, 1, 0}, 4, OsVerdict::Silent},    // 7
      {{true, 2, 6, 2, 0}, 6, OsVerdict::Silent},    // 8
      {{true, 2, 6, 3, 0}, 7, OsVerdict::Silent},    // 8.1
      {{true, 2, 6, 4, 0}, 5, OsVerdict::Warn},
      {{true, 2, 10, 0, 0}, 8, OsVerdict::Silent},
      {{true, 2, 10, 1, 0}, 5, OsVerdict::Warn},
      {{true, 2, 7, 0, 0}, 5, OsVerdict::Warn},
      {{true, 2, 11, 0, 0}, 5, OsVerdict::Warn},
      {{true, 2, 4, 0, 0}, 0, OsVerdict::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyOsVersion(c.v), c.cls) << c.v.major << "." << c.v.minor << " sp" << c.v.servicePackMajor;
    EXPECT_EQ(VerdictOf(ClassifyOsVersion(c.v)), c.verdict);
  }
}

TEST(OsCheck, ThisSystemStartsSilently) { EXPECT_EQ(VerdictOf(ChkOsVersion()), OsVerdict::Silent); }

}  // namespace
}  // namespace tavi
