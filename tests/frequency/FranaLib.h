#pragma once
// The built analysis library, loaded as the program loads it. A library
// that cannot be loaded ends the program with the reason: nothing that uses
// it can go on (the benchmark programs use it too, without GoogleTest).
#include <cstdio>
#include <cstdlib>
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
    if (!lib->Load(QStringLiteral(TAVI_FRANA_LIB), &why)) {
      std::fprintf(stderr, "the analysis library cannot be loaded: %s\n", why.toLocal8Bit().constData());
      std::abort();
    }
    BindFranaFns([](const char* name) { return lib->Resolve(name); }, &fns);
  }
  return fns;
}

}  // namespace tavi::test
