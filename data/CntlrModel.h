#pragma once
// The controller model table: one row per controller model with what
// differs between models (protocol family, positions, parameters, which
// windows and tools apply, file extensions), and the identification of a
// controller by the type code in the high 16 bits of its controller ID.
#include <array>
#include <cstdint>

#include "data/ParaDef.h"

namespace tavi {

constexpr int kQntCntlrModel = 55;      // rows 0..54
constexpr int kCntlrModelUndef = 54;    // placeholder row, never an axis's model
constexpr int kQntPioInFnc = 106;       // PIO input function numbers 0..105
constexpr int kQntPioOutFnc = 113;      // PIO output function numbers 0..112

// Families (editor kinds).
enum CntlrFamily : int32_t {
  kFamilyAscii = 0,   // old ASCII-protocol controller
  kFamilyReg = 1,     // register (Modbus) controller
  kFamilySmall = 2,   // small position controller
  kFamilyQv = 3,      // the simple screen of the other actuator family
};

struct SFbOperateModeList;  // the field-bus monitor's mode lists (monitor layer)

// Field-bus description of a model. The data items of every operation mode
// belong to the field-bus monitor, which finds them by Kind.
struct SFbMonitDesc {
  int32_t Kind;                          // 0..3
  int32_t ModeCnt;                       // operation modes 0..ModeCnt-1
  const SFbOperateModeList* ModeList;    // null here: the monitor keeps them
};

struct SCntlrModel {
  int32_t QntRawPara;          // raw (system) parameters of an old-protocol controller
  int32_t QntUserPara;         // rows of the parameter list in use
  int32_t QntInitPara;         // rows of the old-protocol initialisation dialog
  int32_t InitVariant;         // command variant of the old-protocol initialisation
  int32_t MaxPnt;              // size of the position table; 0 = none
  int32_t MonitIoLayout;       // axis-monitor signal layout (legacy series code)
  int32_t QntStation;          // axis numbers the model accepts
  int32_t PntColSet;           // position-grid column set: 0 short, 1 extended
  int32_t Family;              // CntlrFamily
  uint8_t MultiAxis;           // 1: two axes share one unit
  uint8_t EnbTuning;           // 1: the off-board tuning tool may be opened
  uint8_t EnbActDb;            // 1: the actuator-database helpers apply
  uint16_t DrvKind;            // motor and driver category 0..3
  uint8_t TuneCap[4];          // capability bytes of the tuning tool
  int32_t MinIdSmpl;           // samples the identification needs
  int32_t ErrFewSmpl;          // tool error when fewer samples arrived
  int32_t PtnPioCstm;          // PIO customisation pattern, -1 none
  const uint8_t* EnbFncIoIn;   // [kQntPioInFnc] assignable input functions, or null
  const uint8_t* EnbFncIoOut;  // [kQntPioOutFnc] assignable output functions, or null
  const SFbMonitDesc* FbMonitDesc;  // field-bus monitor description, or null
  const char16_t* Name;        // display name
  const char16_t* ExtPnt;      // position-file extension
  const char16_t* ExtPara;     // parameter-file extension
  const char16_t* ExtBkup;     // backup and register-dump extension
  const SParaDef* RawParaDef;  // [kQntRawParaDef] inline definitions, or null (rows without raw parameters)
};

extern const std::array<SCntlrModel, kQntCntlrModel> CntlrModelTbl;

// Row of a model index, or null for an index outside 0..54.
const SCntlrModel* CntlrModelRow(int modelIdx);

// Set names of the parameter-definition sets (69 = "---", unknown).
extern const std::array<const char16_t*, kQntParaDefSet> ParaDefSetName;

// Model row 0..53 of a controller type code, -1 for an unknown code.
int CntlrTypeToModel(uint16_t typeCode);

// The model row whose controllers record press strokes: the press
// monitor's channel items exist for it alone.
constexpr int kPrssMonitModelRow = 37;
// Parameter-definition set 0..68 of a type code, 69 for an unknown code.
int CntlrTypeToParaSet(uint16_t typeCode);
// Parameter-definition set of an old-protocol model: rows 1..4 give 1..4,
// every other row 0.
int AsciiModelParaSet(int modelIdx);

}  // namespace tavi
