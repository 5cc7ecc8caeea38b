#pragma once
// The built analysis library, loaded as the program loads it.
#include <gtest/gtest.h>

#include <memory>

#include "frequency/core/FranaFns.h"
#include "platform/Library.h"

namespace tavi::test {

inline const FranaFnTbl& BuiltFrana() {
  static std::unique_ptr<SharedLibrary> lib;
  static FranaFnTbl fns;
  if (!lib) {
    lib = std::make_unique<SharedLibrary>();
    QString why;
    if (!lib->Load(QStringLiteral(TAVI_FRANA_LIB), &why)) ADD_FAILURE() << why.toStdString();
    BindFranaFns([](const char* name) { return lib->Resolve(name); }, &fns);
  }
  return fns;
}

}  // namespace tavi::test
