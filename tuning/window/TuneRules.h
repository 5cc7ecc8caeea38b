#pragma once
// Rules of the off-board tuning tool that need no window: which axes and
// motor categories the axis dialog offers, the driver variant of an axis,
// the window's capability flags, the 25 parameters it saves when it opens,
// the adjustment-record file's place, and small helpers. They read the
// controller only through ITuneAxis, so tests drive them over a fake.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavi::tune {

// What the rules read of an axis (its register image; nothing is sent).
class ITuneAxis {
 public:
  virtual ~ITuneAxis() = default;
  virtual bool IsConnected(int axis) const = 0;
  virtual bool EnbTuning(int axis) const = 0;        // the model row allows the tuning tool
  virtual bool IsModeManu(int axis) const = 0;       // the controller's MANU/AUTO switch is on MANU
  virtual int DrvKind(int axis) const = 0;           // the model row's driver kind 0..3
  virtual uint8_t TuneCap(int axis, int i) const = 0;  // the model row's tuning capability byte i
  // Register address of a map item (record 0); 0 when the map has none.
  virtual uint16_t ItemAddr(int axis, int region, int item) const = 0;
  // The two registers from the address, high word first.
  virtual int32_t RegLong(int axis, uint16_t address) const = 0;
  // A map item's value (one or two registers); 0 when the map has none.
  virtual int32_t ItemLong(int axis, int region, int item) const = 0;
};

// The program's axes, over the register image.
const ITuneAxis& RegImageTuneAxis();

constexpr int kQntAxisTune = 16;

// Driver variant 0..3 of the library's data files for an axis of the
// driver kind: only kind 2 distinguishes (0 high output with gain
// scheduling, 1 gain scheduling only, 2 high output only, 3 neither).
int GetVariantDrvTune(const ITuneAxis& ax, int axis, int drvKind);

// Servo gain sets of an axis 0..15 (data/AxisPred.h's QntGainSet over its
// MVPT and the controller's type code); 1 for any other axis.
int GetQntGainSetAxis(const ITuneAxis& ax, int axis, uint16_t typeCode);

// Axes the dialog offers, ascending: connected, the model allows the
// tuning tool, MANU mode.
std::vector<int> OfferedAxes(const ITuneAxis& ax);
// A connected axis whose model allows the tuning tool is not in MANU mode
// (the main window says so before the dialog).
bool AnyTuneAxisNotManu(const ITuneAxis& ax);

// The six motor categories: driver variant and motor kind.
struct SCtgryMotor {
  int16_t VariantDrv;
  int16_t KindMotor;
};
extern const std::array<SCtgryMotor, 6> TblCtgryMotorRavEriZevi;

// Categories offered: those whose standard attribute-data file the
// library names (fileName(kind, variant) -> name, empty when it names
// none) and that exists in dataFolder (exists(path)).
std::vector<int> OfferedCategories(const std::function<QString(int kind, int variant)>& fileName,
                                   const QString& dataFolder, const std::function<bool(const QString&)>& exists);

// A file name the library returned may be joined to a folder only when it
// is a plain name: not empty, no path separator, not "." or "..".
bool IsPlainFileName(const QString& name);

// ExistFileAtrDatActuator: exists(kind, variant) says whether the standard
// attribute-data file of a kind and variant is there. The current
// high-output and gain-scheduling settings block the tool: the axis keeps
// an actuator setting, its kind is 2, its own variant has no file, but a
// variant other settings would select has one.
bool IsTuneBlockedBySetting(const ITuneAxis& ax, int axis, const std::function<bool(int kind, int variant)>& exists);

// What the main window's tuning action does before it constructs the
// window, for an axis 0..15: 0 go on, else the message of the alarm and
// communication slice to show and stop (304 blocked by the settings, 310
// no data for the actuator, 300 a PC motion of the axis runs).
int ChkOpenTuneAxis(const ITuneAxis& ax, int axis, int kindMotor, int variantDrv,
                    const std::function<bool(int kind, int variant)>& exists, bool pcMotionActive);

// Capability flags of the open window.
struct SCapTune {
  uint8_t CapSysIdentify = 0;
  uint8_t CapTuningMethod = 0;
  uint8_t CapMonitVel = 0;
  uint8_t CapMonitCur = 0;
  uint8_t CapSMotionPara = 0;
};
SCapTune SetCapTune(const ITuneAxis& ax, int axis, int kindMotor);
// The process-wide flags of the open window.
SCapTune& CapTune();

// The controller's actuator setting as the model page shows it: data kind,
// type name, lead, stroke and installation direction.
struct SActSetTexts {
  QString Kind, Type, Lead, Stroke, Dir;
};

// The 25 items the window saves when it opens: gain sets 0..3 (six items
// each) and the monitoring parameter FMNT.
constexpr int kQntParaInit = 25;
struct SParaInit {
  std::array<uint16_t, kQntParaInit> Addr{};  // 0: the map has no such item
  std::array<int32_t, kQntParaInit> Val{};
};
// (region, item) of entry i for the driver variant.
std::array<int, 2> ParaInitItem(int variantDrv, int i);
// Reads them from the image. A controller with a single gain set (entry 6
// has no address) gets set 0's values in all four sets; with motor kind 2
// its current control band No. is 0 first.
SParaInit ReadParaInit(const ITuneAxis& ax, int axis, int variantDrv, int kindMotor);

// The adjustment-record file: name in the data folder's DB_VOZAZU when the
// data folder is set and holds the file there, else in the program
// folder's DB_VOZAZU.
QString PathRcrdAdjsted(const QString& dataFolder, const QString& programFolder, const QString& name,
                        const std::function<bool(const QString&)>& exists);

// Widths of two gauges in proportion to their value spans (maximum -
// minimum; below 0 taken as 0): the one with the larger span gets width,
// the other width x its span / the larger span, truncated when gauge A is
// the larger (or both are equal), rounded up when gauge B is. Two empty
// spans both get width.
std::array<int, 2> WidthGaugePair(int64_t spanA, int64_t spanB, int width);

// x rounded half away from zero to 9 - n decimals, n the number of
// integer digits of x; unchanged outside the 32-bit range or for n >= 9.
double RoundDigit9(double x);

}  // namespace tavi::tune
