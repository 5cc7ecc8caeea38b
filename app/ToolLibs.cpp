/*
 * Loads a closed library, resolves its listed entry points and judges its version. A ToolLibDesc
 * names the file, the exports and the way the version is asked; Load works through them and leaves
 * the outcome in state_, which Usable reads. QueryVersion finds its function among the resolved
 * entries, so it needs a Load before it.
 */
#include "app/ToolLibs.h"

#include <QDir>

#include "common/MsgText.h"
#include "frequency/lib/DatAnlyFft.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi {
namespace {

using VerByStatusFn = int32_t (*)(uint32_t*);
using VerDirectFn = uint32_t (*)();

}  // namespace

const ToolLibDesc kRavEriZeviDesc = {
    // All 225 operations, the version query among them; GetMaxLenStrType...
    // is the last one resolved.
    "libRavEriZevi.so", kRavEriZeviExportNames, kRavEriZeviExportCount, "GetVerDllRavEriZevi", true, 7};
const ToolLibDesc kFranaDesc = {
    // All six must exist, the message export included although it is never called.
    "libFrana.so", kFranaExportNames, int(std::size(kFranaExportNames)), "GetVerDll_Frana", false, 5};

int ToolLib::Load(const QString& folder) {
  // Drops the previous module and its addresses, so a repeated Load does not mix two libraries.
  Free();
  const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(desc_.fileName));
  auto lib = std::make_unique<SharedLibrary>();
  if (!lib->Load(path)) {
    state_ = ToolLibState::Missing;
    return -1;
  }
  lib_ = std::move(lib);
  // Sized and nulled up front, so each index matches desc_.exports and the entries after a missing
  // one stay null.
  entries_.assign(size_t(desc_.exportCount), nullptr);
  for (int i = 0; i < desc_.exportCount; ++i) {
    entries_[i] = lib_->Resolve(desc_.exports[i]);
    if (!entries_[i]) {
      state_ = ToolLibState::Incomplete;
      return -1;
    }
  }
  // From here on the result is 0 even if the version is refused; only state_ tells. The top byte
  // is the major version: 0x07020000 gives 7, which kRavEriZeviDesc accepts and kFranaDesc, with
  // 5, does not.
  uint32_t version = 0;
  if (!QueryVersion(&version))
    state_ = ToolLibState::NoVersion;
  else if (int(version >> 24) > desc_.maxMajor)
    state_ = ToolLibState::TooNew;
  else
    state_ = ToolLibState::Usable;
  return 0;
}

bool ToolLib::QueryVersion(uint32_t* version) const {
  void* fn = Entry(desc_.versionExport);
  if (!fn) return false;
  if (desc_.versionByStatus) {
    // A local takes the answer, so a failed query leaves the caller's value unchanged.
    uint32_t v = 0;
    if (reinterpret_cast<VerByStatusFn>(fn)(&v) != 0) return false;
    *version = v;
  } else {
    *version = reinterpret_cast<VerDirectFn>(fn)();
  }
  return true;
}

void* ToolLib::Entry(const char* name) const {
  if (!lib_) return nullptr;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (qstrcmp(desc_.exports[i], name) == 0) return entries_[i];
  return nullptr;
}

void ToolLib::Free() {
  lib_.reset();
  entries_.clear();
  state_ = ToolLibState::NotLoaded;
}

QString ToolLibAboutText(const ToolLib& lib, bool actionVisible) {
  uint32_t v = 0;
  if (!lib.IsLoaded() || !lib.QueryVersion(&v)) return QString();
  // A version of 0x05010203 is shown as V5.1.2.3.
  QString text = QStringLiteral("%1:\tV%2.%3.%4.%5")
                     .arg(QString::fromLatin1(lib.Desc().fileName))
                     .arg(v >> 24)
                     .arg((v >> 16) & 0xFF)
                     .arg((v >> 8) & 0xFF)
                     .arg(v & 0xFF);
  const int major = int(v >> 24);
  if (major > lib.Desc().maxMajor)
    text += FormatMsg(MsgText(1067), {lib.Desc().maxMajor});
  else if (!actionVisible)
    text += MsgText(1068);
  else
    text += u'\n';
  return text;
}

}  // namespace tavi
