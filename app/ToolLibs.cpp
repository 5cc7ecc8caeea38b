#include "app/ToolLibs.h"

#include <QDir>

#include "common/MsgText.h"
#include "frequency/lib/DatAnlyFft.h"

namespace tavi {
namespace {

// Entry points the program calls: the version query first, then the
// actuator-database look-ups of the position editor and the tuning action.
const char* const kRavEriZeviExports[] = {
    "GetVerDllRavEriZevi",
    "GetDfltNameFileAtrDatActuatorRavEriZevi",
    "ReadFileAtrDatActuatorRavEriZevi",
    "GetQntAtrDatActuatorRavEriZevi",
    "GetQntAtrDatLeadRavEriZevi",
    "GetMaxStrokeRavEriZevi",
    "GetMinStrokeRavEriZevi",
    "GetLeadFromNoAtrDatLeadRavEriZevi",
    "GetRatioGearFromNoAtrDatLeadRavEriZevi",
    "GetMaxMassCrrierRavEriZevi",
    "GetTypeMotionRavEriZevi",
    "GetSizBuffStrTypeActuatorRavEriZevi",
    "GetStrTypeActuatorRavEriZevi",
    "GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi",
    "GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi",
    "GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi",
    "GetMaxAccCrrspndVelTingeSMotion_RavEriZevi",
};

using VerByStatusFn = int32_t (*)(uint32_t*);
using VerDirectFn = uint32_t (*)();

}  // namespace

const ToolLibDesc kRavEriZeviDesc = {
    "libRavEriZevi.so", kRavEriZeviExports, int(std::size(kRavEriZeviExports)), "GetVerDllRavEriZevi", true, 7};
const ToolLibDesc kFranaDesc = {
    // All six must exist, the message export included although it is never called.
    "libFrana.so", kFranaExportNames, int(std::size(kFranaExportNames)), "GetVerDll_Frana", false, 5};

int ToolLib::Load(const QString& folder) {
  Free();
  static_assert(std::size(kRavEriZeviExports) <= 32 && std::size(kFranaExportNames) <= 32);
  const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(desc_.fileName));
  auto lib = std::make_unique<SharedLibrary>();
  if (!lib->Load(path)) {
    state_ = ToolLibState::Missing;
    return -1;
  }
  lib_ = std::move(lib);
  for (int i = 0; i < desc_.exportCount; ++i) {
    entries_[i] = lib_->Resolve(desc_.exports[i]);
    if (!entries_[i]) {
      state_ = ToolLibState::Incomplete;
      return -1;
    }
  }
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
  for (int i = 0; i < desc_.exportCount; ++i)
    if (qstrcmp(desc_.exports[i], name) == 0) return entries_[i];
  return nullptr;
}

void ToolLib::Free() {
  lib_.reset();
  for (void*& e : entries_) e = nullptr;
  state_ = ToolLibState::NotLoaded;
}

QString ToolLibAboutText(const ToolLib& lib, bool actionVisible) {
  uint32_t v = 0;
  if (!lib.IsLoaded() || !lib.QueryVersion(&v)) return QString();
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
