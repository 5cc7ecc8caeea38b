#pragma once
// The maker's two closed libraries that the tuning and frequency-analysis
// tools compute with. Both lie beside the program and are loaded once at
// start by absolute path; a tool's menu action is offered only when its
// library loaded, has every entry point the program calls, reports its
// version and is not newer than the program knows.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Library.h"

namespace tavi {

struct ToolLibDesc {
  const char* fileName;        // file beside the program
  const char* const* exports;  // entry points that must exist, resolved in this order
  int exportCount;
  const char* versionExport;   // one of exports
  // true: int32 f(uint32_t* version), status 0 for success;
  // false: uint32 f(), the version itself.
  bool versionByStatus;
  int maxMajor;                // highest major version (top byte) accepted
};

// The tuning library and the frequency-analysis library.
extern const ToolLibDesc kRavEriZeviDesc;
extern const ToolLibDesc kFranaDesc;

enum class ToolLibState {
  NotLoaded,   // Load was not called
  Missing,     // the file could not be loaded
  Incomplete,  // an entry point is missing
  NoVersion,   // the version query failed
  TooNew,      // major version above the accepted one
  Usable,
};

class ToolLib {
 public:
  explicit ToolLib(const ToolLibDesc& desc) : desc_(desc) {}
  ~ToolLib() { Free(); }
  ToolLib(const ToolLib&) = delete;
  ToolLib& operator=(const ToolLib&) = delete;

  // Loads desc.fileName from the absolute folder and resolves the entry
  // points in order, stopping at the first missing one; the module stays
  // loaded then (it is freed at exit like a good one). 0 when every entry
  // point was found, else -1. Then judges the version.
  int Load(const QString& folder);
  bool IsLoaded() const { return lib_ != nullptr; }
  // The library's version (bytes from the most significant down: major,
  // minor and two further numbers); false when the query is not resolved
  // or reports a failure.
  bool QueryVersion(uint32_t* version) const;
  ToolLibState State() const { return state_; }
  // The tool's menu action is offered.
  bool Usable() const { return state_ == ToolLibState::Usable; }
  // A resolved entry point, or nullptr.
  void* Entry(const char* name) const;
  // The addresses resolved so far, in the order of desc.exports (empty
  // before Load); the entries from the first missing one on are null.
  const std::vector<void*>& Entries() const { return entries_; }
  const ToolLibDesc& Desc() const { return desc_; }
  void Free();

 private:
  const ToolLibDesc& desc_;
  std::unique_ptr<SharedLibrary> lib_;
  std::vector<void*> entries_;
  ToolLibState state_ = ToolLibState::NotLoaded;
};

// The About box's lines for a library: its name and version, then a note
// when it is too new (message 1067) or, when not too new, the tool's action
// is hidden (message 1068). Empty when the version cannot be had.
QString ToolLibAboutText(const ToolLib& lib, bool actionVisible);

}  // namespace tavi
