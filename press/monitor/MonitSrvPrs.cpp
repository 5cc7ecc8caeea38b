/*
 * Joins a chart view to the press monitor core that it owns and that draws into it.
 */
#include "press/monitor/MonitSrvPrs.h"

#include "record/ui/MonitSrvBuf.h"

namespace tavi {

CMonitSrvPrs::CMonitSrvPrs(QWidget* owner, int axis, const QString& fileName, int modelCode)
    : TSrvBufChart(owner, kPrssSeries) {
  if (CSrvBufCore::WantsLowSpeedWarning(axis)) ShowLowSpeedWarning(owner);
  core_ = std::make_unique<CPrssMonitCore>(nullptr, axis, fileName, modelCode, *this);
  core_->SetBarYShown([this] { return IsScrollBarYVisible(); });
  Bind(core_.get());
}

CMonitSrvPrs::~CMonitSrvPrs() {
  // Unbound first, so the view does not keep a pointer to a destroyed core.
  Bind(nullptr);
  core_.reset();
}

}  // namespace tavi
