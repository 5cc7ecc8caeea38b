#include <gtest/gtest.h>

#include "platform/Library.h"

namespace tavi {
namespace {

TEST(SharedLibrary, RefusesRelativePaths) {
  SharedLibrary lib;
  QString why;
  EXPECT_FALSE(lib.Load(QStringLiteral("libm.so.6"), &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(lib.IsLoaded());
}

TEST(SharedLibrary, ReportsAMissingFile) {
  SharedLibrary lib;
  QString why;
  EXPECT_FALSE(lib.Load(QStringLiteral("/nonexistent/libnothing.so"), &why));
  EXPECT_FALSE(why.isEmpty());
}

}  // namespace
}  // namespace tavi
