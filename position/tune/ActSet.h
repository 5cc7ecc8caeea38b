#pragma once
// The simple tuning's actuator setting and the helpers that connect it to
// the tuning library: which axes may offer it, the attribute-data file of
// an axis's driver, checks and display texts of a stored setting, the values
// derived from it, the S-motion acceleration limit, and the text helpers of
// the position grid. Widget-free; the library is reached only through the
// table of SmplTuneLib(), and nothing here calls through a null slot.
#include <QString>

#include <array>
#include <cstdint>

namespace tavi {

struct RavEriZeviFnTbl;

// The loaded tuning library: present exactly when the main window offers the
// tuning action. dataFolder is the folder holding the attribute data
// (DB_VOZAZU beside the program).
struct STuneLib {
  const RavEriZeviFnTbl* fn = nullptr;
  QString dataFolder;
  bool Present() const { return fn != nullptr; }
};
STuneLib& SmplTuneLib();

// The actuator setting. The first six words are the controller's items
// STN1, STN2 and CLD0..CLD3; the rest is derived from the library.
struct SDatActuator {
  uint16_t NoModel = 0xFFFF;
  uint16_t NoLead = 0xFFFF;
  int16_t Stroke = 0;
  uint8_t Flags = 0;        // bits 0-3 load set by the tuning window, 4 vertical, 5 custom data
  uint8_t Spare = 0;
  std::array<int32_t, 4> Load{-1, -1, -1, -1};
  double Lead = 0;          // lead (mm) or reduction ratio
  int32_t MaxLoad = 0;
  double Viscs = 0;         // viscous friction coefficient
  double FrctnDyn = 0;      // dynamic friction torque
  uint16_t Scrv = 0;        // low 16 bits of SCRV (8,39)
};
constexpr uint8_t kActFlagVertical = 0x10;
constexpr uint8_t kActFlagCustom = 0x20;
constexpr uint8_t kActFlagLoadSet = 0x0F;

using ActWords = std::array<uint32_t, 6>;
ActWords ActToWords(const SDatActuator& s);
void ActFromWords(const ActWords& w, SDatActuator* s);  // derived fields kept
bool SameActWords(const SDatActuator& a, const SDatActuator& b);

// Field formats of the setting's texts (lead or ratio, stroke, linear and
// rotary loads).
struct SFrmtVal;
const SFrmtVal& FrmtLead();
const SFrmtVal& FrmtStroke();
const SFrmtVal& FrmtLoad(bool rotary);

// Driver variant 0..3 of an axis, which selects its attribute-data file.
int GetVariantDrvTune(int axis, int kind);
int IsActuatorSetInCntlr(int axis);
// Data-file names from the library; a name holding a path separator or ".."
// is refused (-1).
int NameFileAtrDatActuator(int kind, int variant, int custom, QString* path);
int LoadFileAtrDatActuator(int kind, int variant, int custom);
int ExistFileAtrDatActuator(int kind, int variant);
int ChkEnbTuneDrvKind(int axis, int kind);
// Shows message 1961 when neither the custom nor the standard data load.
bool ChkEnbSmplTune(int axis, bool libAvailable, int* fallback);
int IsTuneBlockedBySetting(int axis);
void GetActuatorSetCache(int axis, ActWords* w);

int ChkActuatorSet(uint32_t stn1, uint32_t stn2);
struct SActTexts {
  QString Type, Lead, Stroke, Posture, LeadLabel, StrokeLabel, Product;
};
int GetTextActuatorSet(uint32_t stn1, uint32_t stn2, SActTexts* t);
int GetTextLoadActuatorSet(const SDatActuator& s, int pattern, QString* text);
bool CmpLoadActuatorSet(SDatActuator* a, const SDatActuator& b);
bool IsActuatorSetChanged(uint32_t stn1, uint32_t stn2, int model, int lead, bool vertical, bool custom);
int SetDatDerivedActuator(SDatActuator* s, int axis);
int GetMaxAccSMotion(const SDatActuator& s, int axis, int32_t vel, int pattern, int option, int32_t* acc);
int32_t GetGainSetPosFf(int axis, int set);
// Column 13 is titled gain set (true) or carrier load (false).
bool ColTitleGainSet(int axis);
// Motion type of a model (0 linear, 1 rotary), -1 on a library failure.
int TypeMotion(int model);

// Text helpers of the tuning grid.
bool ChkTextFilled4(const QString& a, const QString& b, const QString& c, const QString& d);
int32_t TextToIntX1000(const QString& text);
int32_t TextToIntX100(const QString& text);
bool IsTextOne(const QString& text);
int GetDistncIncCell(const QString& pos, const QString& inc, int* incremental, int32_t* distance);
int32_t GetDistncPntCells(const QString& a, const QString& b);

}  // namespace tavi
