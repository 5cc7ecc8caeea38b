#pragma once
// Conversions of the old-protocol (ASCII) controllers' raw parameters that
// the data store needs to derive an axis' values. The ASCII protocol layer
// uses the same functions.
#include <cstdint>

namespace tavi {

// Screw lead in mm of a lead code (raw parameter 23): the lead table value
// of its low 6 bits, of its low 4 bits on model row 0.
double LeadMmFromCode(int32_t raw23, int modelIdx);
// Encoder pulses per revolution (raw parameter 42) as unsigned 16-bit;
// 800 on model row 0.
int32_t EncPlsPerRev(int32_t raw42, int modelIdx);
// Maximum motor speed in rpm: round(raw 43 x 0.2); on model row 0 the
// table entry of bits 4-6 of raw parameter 23.
int32_t MaxMotorRpm(int32_t raw43, int32_t raw23, int modelIdx);

}  // namespace tavi
