/*
 * Wraps dlopen so that one object owns one library handle and closes it on destruction.
 */
#include "platform/Library.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

namespace tavi {

SharedLibrary::~SharedLibrary() { Unload(); }

bool SharedLibrary::Load(const QString& absolutePath, QString* why) {
  // The old library goes first, so even a failed Load invalidates addresses resolved earlier.
  Unload();
  if (!QDir::isAbsolutePath(absolutePath)) {
    if (why) *why = QStringLiteral("not an absolute path");
    return false;
  }
  // RTLD_NOW makes missing functions fail here rather than at their first call.
  handle_ = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    if (why) *why = QString::fromLocal8Bit(::dlerror());
    return false;
  }
  return true;
}

void* SharedLibrary::Resolve(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return ::dlsym(handle_, name);
}

void SharedLibrary::Unload() {
  if (handle_) {
    ::dlclose(handle_);
    handle_ = nullptr;
  }
}

}  // namespace tavi
