#pragma once
// The simple two-end screen over the tuning library: the axis's actuator
// setting (loads, posture, derived values) and the library's table of
// SmplTuneLib(). The cycle-time calls need only the library; the shortest
// run and the largest load need a setting the library accepts. And the load
// dialog's writes: the actuator setting, then the loads-pending bit, each
// through a parameter write job.
#include <QObject>

#include "position/qv/QvRules.h"
#include "position/tune/ActSet.h"

namespace tavi {

class CQvRavTuning : public IQvTuning {
 public:
  explicit CQvRavTuning(int axis) : axis_(axis) {}

  // The library is loaded.
  static bool LibPresent();
  // A screen of the axis may tune: the library is loaded and the
  // controller has the actuator-setting items.
  static bool Available(int axis);

  // The actuator setting; load 0 is the return load, load 1 the outward.
  SDatActuator Act;

  bool LoadSetting() override;
  int ShortestRun(int side, int32_t load, bool vertical, int32_t distance, int32_t scrv, bool sMotion, int32_t* acc,
                  int32_t* vel) override;
  int SampleCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t step, int16_t g,
                  int32_t* count) override;
  int StepForCount(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int16_t g, int32_t count,
                   int32_t* step) override;
  int VelocityRecords(int32_t dist, int32_t vel, int32_t acc, int32_t dcl, int32_t inp, int32_t step, int32_t scrv,
                      int16_t g, int32_t plfg, bool sMotion, int32_t* buf, int32_t* n, int32_t cap) override;
  int32_t MaxLoad(bool vertical) override;
  SQvLoads Loads() const override;
  void SetLoads(const SQvLoads& loads) override;

 private:
  int axis_;
};

// The load dialog's writes to the axis: the setting of lib with the new
// loads and posture, then SPIO with bit 15 cleared; each is written and
// stored by a parameter write job owned by owner.
class CQvActWriter : public IQvLoadWriter {
 public:
  CQvActWriter(int axis, const CQvRavTuning& lib, QObject* owner, uint32_t deadlineMs = 30000)
      : axis_(axis), lib_(lib), owner_(owner), deadlineMs_(deadlineMs) {}
  int WriteSetting(const SQvLoads& loads, std::function<void(int)> done) override;
  int ClearLoadsPending(std::function<void(int)> done) override;
  // The jobs go with their owner (the dialog that started them).
  void SetOwner(QObject* owner) { owner_ = owner; }

 private:
  int axis_;
  const CQvRavTuning& lib_;
  QObject* owner_;
  uint32_t deadlineMs_;
};

}  // namespace tavi
