#pragma once
// The simulator's axis of the test-run tests: a two-mass plant of 5 kg
// with a 40 Hz resonance, a 1 ms recorder of 4,000 records, default gains
// in set 0 and tight ones in set 1 (in the simulator's own units), placed
// homed and in the PC's MANU mode;
// more changes the configuration before the start.
#include <functional>

#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "tests/srvbuf/SimRecorderRig.h"

namespace tavi::test {

inline void StartTestRunAxis(SimRecorderRig& rig, const std::function<void(sim::SAxisConfig&)>& more = {}) {
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = 0xAE30;
  c.Channels = 4;
  c.Recorder.Cycle = 1;
  c.Recorder.Records = 4000;
  c.Plant.Fr = 40;
  c.Plant.Load = 5;
  c.Plant.Noise = 0;
  c.Plant.OwnUnits = true;  // the gains below
  if (more) more(c);
  rig.Start(c);
  sim::CSimAxis& ctl = *rig.Ctl();
  ctl.Place(0, true, true);
  ctl.SetManu(true);
  auto gains = [&](int base, uint32_t plg, uint32_t vlpg, uint32_t vlpt) {
    ctl.SetItemLong(8, base, 0, plg);
    ctl.SetItemLong(8, base + (base == 5 ? 1 : 2), 0, vlpg);
    ctl.SetItemLong(8, base + (base == 5 ? 2 : 3), 0, vlpt);
  };
  gains(5, 30, 8000, 300);
  gains(77, 600, 100000, 30);
  SetMapItemLong(0, mi::DSS1.Area, mi::DSS1.Item, 0, 1 << 4);  // homed, as the last poll left it
  SetManuModeChgd(0, 1);
}

}  // namespace tavi::test
