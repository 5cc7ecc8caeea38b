#pragma once
// Loading a shared library by absolute path and finding its entry points.
#include <QString>

namespace tavi {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library; only an absolute path is accepted, so that no search
  // path can substitute another file. False with *why filled on failure.
  bool Load(const QString& absolutePath, QString* why = nullptr);
  bool IsLoaded() const { return handle_ != nullptr; }
  // Address of a named entry point, or nullptr.
  void* Resolve(const char* name) const;
  void Unload();

 private:
  void* handle_ = nullptr;
};

}  // namespace tavi
