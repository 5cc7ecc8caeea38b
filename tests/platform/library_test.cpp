/*
 * Loads shared libraries through SharedLibrary, checking that a refused load gives a reason and
 * that entry points resolve only while a library is loaded.
 */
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

#include <dlfcn.h>

#include <cmath>

namespace tavi {
namespace {

TEST(SharedLibrary, ResolvesEntryPointsOfALibraryByAbsolutePath) {
  // The C maths library is always there; find its file from a symbol in it.
  Dl_info info{};
  // The typed pointer selects the double overload of cos, which <cmath> may declare for several
  // types.
  double (*cosFn)(double) = &::cos;
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(cosFn), &info), 0);
  const QString path = QString::fromLocal8Bit(info.dli_fname);
  // Load refuses relative paths, so the name from dladdr has to be absolute before it is of use
  // here.
  ASSERT_TRUE(path.startsWith(u'/')) << path.toStdString();
  SharedLibrary lib;
  QString why;
  ASSERT_TRUE(lib.Load(path, &why)) << why.toStdString();
  auto fn = reinterpret_cast<double (*)(double)>(lib.Resolve("cos"));
  ASSERT_NE(fn, nullptr);
  EXPECT_DOUBLE_EQ(fn(0.0), 1.0);
  EXPECT_EQ(lib.Resolve("no_such_entry_point_here"), nullptr);
  lib.Unload();
  EXPECT_FALSE(lib.IsLoaded());
  // Once unloaded, a lookup yields null again; fn must not be called past Unload.
  EXPECT_EQ(lib.Resolve("cos"), nullptr);
}

}  // namespace
}  // namespace tavi
