#pragma once
// The two computations of the simple tuning on one row of the position
// grid: the fill of a new row with the speed and acceleration of the
// fastest run (cycle-time optimisation mode), and the overshoot check of a
// row's S-motion run. Widget-free: the method and distance dialogs and the
// message boxes come through ICTOptimzUi, the library through SmplTuneLib().
#include <QString>

#include <cstdint>
#include <functional>

#include "position/tune/ActSet.h"

namespace tavi {

class ICTOptimzUi {
 public:
  virtual ~ICTOptimzUi() = default;
  // The fill method (0 acceleration from speed, 1 speed and acceleration
  // from distance); false: Cancel.
  virtual bool SlctMethod(int16_t* method) = 0;
  // The travel distance: kind 0 two positions (start, end), 1 a distance
  // (0.001 mm); shown with the table's position decimals. False: Cancel.
  virtual bool SetRng(int posDecimals, int16_t* kind, int32_t* distance, int16_t* start, int16_t* end) = 0;
  virtual void Msg(const QString& text, unsigned flags) = 0;
};

// The cells of the row used (columns 1 position, 2 speed, 3 acceleration,
// 4 deceleration, 10 acceleration mode, 12 incremental, 13 gain set).
struct SCTRow {
  int No = 0;  // position number
  QString Pos, Vel, Acc, Dcl, Mode, Inc, Gain;
};

struct SCTEnv {
  int Axis = 0;
  int PosDecimals = 2;
  int VelDecimals = 2, AccDecimals = 2;
  int ComboPattern = 0;                       // index of the load pattern combo
  std::function<QString(int)> PosOfRow;       // position cell of a position number
};

// Fills speed, acceleration and deceleration of the row (texts in *row);
// true when they were written. method is the editor's fill method, kept.
bool FillRowCTOptimz(const SDatActuator& act, const SCTEnv& env, int16_t* method, SCTRow* row, ICTOptimzUi& ui);
// Judges the row's run and shows the result; the row is not changed.
void JudgeRiskOvershoot(const SDatActuator& act, const SCTEnv& env, const SCTRow& row, ICTOptimzUi& ui);
// The gain word the judgement passes for pattern p.
int32_t GainWordOvershoot(int axis, int pattern);

}  // namespace tavi
