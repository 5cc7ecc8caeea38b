#pragma once
// The process-wide settings and run-state record and the settings file
// "Tavi.env" that keeps part of it between runs.
//
// The main window clears the record, applies the defaults and reads the
// file at start, and writes it at exit; dialogs and windows read and change
// the record on the UI thread meanwhile. The few fields the communication
// thread also reads are EnvShared (atomic, still used like plain fields).
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace tavi {

// ---- Line rates -------------------------------------------------------------

// Rates in bps by baud index.
inline constexpr int32_t BaudRateTbl[7] = {9600, 19200, 38400, 57600, 115200, 230400, 460800};
// Index 0..6 of a rate in bps, -1 when it is not in the table.
int BaudToIndex(int32_t bps);

// ---- A field shared with the communication thread ---------------------------

// An atomic value that copies, assigns and converts like the plain type, so
// the record keeps its plain-struct use. Pass int(x) where a template needs
// the plain type (std::min, QVariant).
template <class T>
class EnvShared {
 public:
  constexpr EnvShared(T v = T{}) noexcept : v_(v) {}
  EnvShared(const EnvShared& o) noexcept : v_(o.Load()) {}
  EnvShared& operator=(const EnvShared& o) noexcept {
    Store(o.Load());
    return *this;
  }
  EnvShared& operator=(T v) noexcept {
    Store(v);
    return *this;
  }
  operator T() const noexcept { return Load(); }
  T Load() const noexcept { return v_.load(std::memory_order_acquire); }
  void Store(T v) noexcept { v_.store(v, std::memory_order_release); }
  // Bit changes of option words, without losing a concurrent change.
  T operator|=(T m) noexcept requires std::is_integral_v<T> { return v_.fetch_or(m) | m; }
  T operator&=(T m) noexcept requires std::is_integral_v<T> { return v_.fetch_and(m) & m; }
  T operator^=(T m) noexcept requires std::is_integral_v<T> { return v_.fetch_xor(m) ^ m; }

 private:
  std::atomic<T> v_;
};

// ---- Flg0 option bits -------------------------------------------------------

enum Flg0Bits : uint32_t {
  kFlg0TreeView = 1u << 0,           // axis tree shown (stored at exit)
  kFlg0UnitPulse = 1u << 2,          // pulse-train mode shows pulses (cbUnitPosNow)
  kFlg0PosViewNormal = 1u << 3,      // position table: 0 simple, 1 normal (cbDspPosDat)
  kFlg0ProgStartCursor = 1u << 4,    // simple program starts at the cursor (cbStartStepProg)
  kFlg0LogNoClear = 1u << 5,         // communication log never cleared
  kFlg0PortListAll = 1u << 6,        // settings dialog lists all ports (chkDispAll)
  kFlg0NoInputWarn = 1u << 7,        // no warning on input outside the recommended range
  kFlg0ErrInfoFilter = 1u << 8,      // alarm list offers ErrInfo; ErrInfo lines are written
  kFlg0OdometerMetres = 1u << 9,     // maintenance window's odometer in metres
  kFlg0NewFileDialogs = 1u << 10,    // new-style file dialogs (set at every start)
  kFlg0TreeLabelShift = 11,          // bits 11-12: tree node text 0 number, 1 name, 2 both
  kFlg0TreeLabelMask = 3u << 11,
  kFlg0TreeNoType = 1u << 13,        // tree node without the controller type
  kFlg0TreeNoRunTime = 1u << 14,     // tree node without the run time
  kFlg0CaptionLabelShift = 15,       // bits 15-16: axis label of window captions
  kFlg0CaptionLabelMask = 3u << 15,
  kFlg0FileStemShift = 17,           // bits 17-18: default stem of file names
  kFlg0FileStemMask = 3u << 17,
  kFlg0NoTimerAccuracy = 1u << 19,   // the PC timer resolution is not raised
  kFlg0PressViewDetail = 1u << 20,   // press program view: 0 simple, 1 detailed
  kFlg0NoLowSpeedWarn = 1u << 21,    // no low-speed acquisition warning at monitor start
  kFlg0NoRecvTimeout = 1u << 29,     // communication thread without receive time-outs
  kFlg0NoBreak = 1u << 30,           // connection scan sends no break
  kFlg0Maker = 1u << 31,             // maker mode from the start
};

// ---- Service access codes ---------------------------------------------------

// The four-digit codes of the access dialog, by use. Built-in values are
// kept as defaults; the settings file may name others.
enum AccessCodeUse : int {
  kCodeInitAscii = 0,    // access dialog, ASCII protocol: initialisation actions
  kCodeInitModbus,       // access dialog, Modbus: initialisation actions
  kCodeMainteExt,        // access dialog, Modbus: extra maintenance controls
  kCodeChangeActMain,    // change of actuator, first code
  kCodeChangeActExtra,   // change of actuator, second code
  kCodeInfoProduct,      // before editing the product information
  kCodeFanPairing,       // before fan replacement and pairing-ID clearing
  kCodeMainteValues,     // before updating the maintenance-information values
  kAccessCodeCount
};

// ---- The record -------------------------------------------------------------

struct SEnvSetting {
  EnvShared<int32_t> Prt;             // link protocol: 0 ASCII frames, 1 Modbus
  int32_t Port = 0;                   // COM port number ("Port:COM%d")
  int32_t PortDS = 0;                 // hidden port-list value of the settings dialog
  int32_t Baud = 0;                   // index into BaudRateTbl
  int32_t AxisFirst = 0;              // first axis probed by the connection scan
  EnvShared<int32_t> Axis;            // highest axis number probed, 0..15
  int32_t Font = 0;                   // main window font size in points
  EnvShared<int32_t> ModeManu;        // MANU operation mode 0..3
  uint8_t Mode_Move = 0;              // point moves: 0 mm/s, 1 point speed
  uint8_t EnbPntSpdMove = 0;          // run right: point-speed move (never set)
  uint8_t EnbInitFnc = 0;             // run right: initialisation actions
  EnvShared<uint8_t> ModeMaker;       // run right: maker service mode
  uint8_t EnbMainteExt = 0;           // run right: extra maintenance controls
  uint32_t FrmtPos = 0;               // last new-position-file format
  int32_t MntAxis = 0;                // axis monitor display switches (bits 0-6)
  uint8_t Print[4] = {};              // top, left margin mm, row spacing mm, flags
  uint8_t DivPosLast[16] = {};        // last equal-division dialog record
  QString SysPass;                    // system password, four digits
  QString PosPass;                    // position-edit password, four digits
  QString DecimalPoint;               // decimal separator of the system locale
  int32_t ClrLogComm = 0;             // log limit in thousands of lines
  int32_t ParaWrtAxisMask = 0;        // axes whose parameter write ends in a restart
  uint32_t ErrInfo[12] = {};          // user's alarm-list filter codes
  int32_t ErrListFltr = 0;            // last alarm-list filter
  uint8_t AccrcyUpTimrPC = 0;         // 1: timer resolution not raised (Flg0 bit 19)
  uint8_t IndexMthodAcqDatMonit = 0;  // acquisition method chosen, 0..2
  uint8_t MthodAcqDatMonit = 0;       // acquisition method in force
  uint8_t IndexTimeExtendJdgRcvCmplt = 0;       // receive-complete extension chosen, 0..127
  EnvShared<uint8_t> TimeExtendJdgRcvCmplt;     // extension in force, ms (index + 1)
  uint32_t TimerResolution[2] = {};   // minimum and maximum timer period
  int32_t QntMonitTimer = 0;          // live waveform buffers
  uint8_t SmplActive = 0;             // a waveform sampling runs
  int32_t SmplAxis = 0;               // axis of that sampling
  uint8_t EditPntQVOpt = 0;           // QV position screen option
  EnvShared<uint32_t> Flg0;           // option bits (Flg0Bits)
  uint32_t SetFileSav1 = 0;           // servo-monitor save options
  uint32_t InfoRegOpt = 0;            // register information window options
  uint8_t EnbSaveShipArea = 0;        // shipping-area action offered (never set)

  // Kept in lines of their own that other installations skip; each is
  // written only when it differs from its default, so a default file stays
  // as every installation writes it.
  QString PortDev;                    // serial device path; wins over Port when set
  QByteArray CodePage;                // code page of text files ("CP932")
  QString PassDefault;                // the default of both user passwords ("0582")
  QByteArray PassKeySys;              // key of the stored system password
  QByteArray PassKeyPos;              // key of the stored position-edit password
  QString AccessCode[kAccessCodeCount];  // service access codes by AccessCodeUse
};

// The one instance.
extern SEnvSetting EnvSetting;

// Built-in defaults of the additions.
inline constexpr char kPassDefault[] = "0582";
inline constexpr char kCodePageDefault[] = "CP932";
QString AccessCodeDefault(int use);

// ---- The "Disp:" setting ----------------------------------------------------

// The coordinate-display value lives beside the record in the controller
// data store (read there under its own lock). The main window connects it
// once at start; until then a value kept here stands in.
struct SEnvDispAccess {
  std::function<uint8_t()> getCur;          // the value in force (written to the file)
  std::function<void(uint8_t)> setCur;      // set the value in force
  std::function<void(uint8_t)> setSetting;  // set the "Disp:" setting itself
};
void SetEnvDispAccess(SEnvDispAccess access);  // empty members restore the stand-in
uint8_t EnvDispPntCur();

// ---- Record operations ------------------------------------------------------

// Clears the whole record (every field zero or empty).
void ClearEnvSetting();

// Applies the defaults: Prt 1, Port 1, Baud 5, AxisFirst 0, Axis 15,
// Font 12, Flg0 bit 0, Disp 0, MntAxis -1, PortDS 2, both passwords "0582",
// Print 5,5,2,0, SetFileSav1 bit 1, ClrLogComm 2, extension 1 ms,
// acquisition method 0; and for the additions: no device path, CP932 (also
// put in force), built-in password default, keys and access codes. Every
// other field keeps its value.
void DefaultSettings();

// DecimalPoint = the system locale's decimal separator (at most 15
// characters), as the main window sets it at start.
void SetDecimalPointFromLocale();

// The serial device to open: PortDev when set, else the device that stands
// for COM<Port> on this system (given by the caller's mapping).
QString PortDevicePath(const std::function<QString(int)>& deviceOfComPort);

// ---- The settings file ------------------------------------------------------

inline constexpr char kEnvFileName[] = "Tavi.env";
inline constexpr int kEnvLineMax = 100;  // a line and its CR LF fit in this many characters
// The largest settings file read: its few dozen keys, each on one line,
// make a few kB.
inline constexpr qint64 kEnvFileMax = 64ll << 10;

// Messages a read or write asks to show (absolute message numbers, each
// with the stop icon): 1899/1900 a stored password that did not read back,
// 1896/1897 a cipher failure. No message names the bad line.
using EnvNotices = std::vector<int>;

// Reads settings text (lines ended by CR LF; a trailing 0x1A marker ends
// the text) into env. Returns 0, or 269 for a line too long, text after the
// last CR LF, or a value that does not parse. Fields set before a failure
// keep the values read.
int ParseSettingsText(QStringView text, SEnvSetting* env, EnvNotices* notices);

// The file text for env, lines in their fixed order, each ended by CR LF.
// dispCur is the coordinate-display value in force.
QString FormatSettingsText(const SEnvSetting& env, uint8_t dispCur, EnvNotices* notices);

// File level: 0, 267 the file cannot be opened, 269 it is empty or
// malformed / 0, 268 the file cannot be created, 259 it cannot be written.
// The file is replaced whole, never left half-written.
int LoadSettingsFile(const QString& path, SEnvSetting* env, EnvNotices* notices);
int SaveSettingsFile(const QString& path, const SEnvSetting& env, EnvNotices* notices);

// Where the settings and history files live. folderSetting is
// GetFolderSetting() (empty when it could not be had), folderProgram the
// program's folder; useExeFolder is set when the user asked at start for
// the program folder (Shift and Ctrl held). Folders end with '/'.
struct SEnvLocation {
  QString folderSetting;
  QString folderProgram;
  bool useExeFolder = false;
};
// The location in force; until SetEnvLocation it is computed from
// GetFolderSetting() and ProgramFolder().
void SetEnvLocation(const SEnvLocation& location);
SEnvLocation EnvLocation();
// Folder of the history file and the tools' files: the settings folder, or
// the program folder when that is empty or useExeFolder is set.
QString EnvFolder(const SEnvLocation& location);
// Read from the program folder also when the settings folder holds no file
// of that name or the name is a folder; write to the settings folder unless
// the program folder is asked for or the settings folder is missing.
QString SettingsReadPath(const SEnvLocation& location);
QString SettingsWritePath(const SEnvLocation& location);

// EnvSetting to and from the file of the location in force; the code page
// named by the file is put in force after reading.
int LoadSettings(EnvNotices* notices);
int SaveSettings(EnvNotices* notices);

// ---- Start and exit ---------------------------------------------------------

// Start: DefaultSettings, LoadSettings; when that fails, the read counts as
// failed and DefaultSettings runs again (fields read before the failure
// that the defaults do not cover keep their values). Returns LoadSettings'
// result.
int StartUpSettings(EnvNotices* notices);
// True while the start-up read has failed and the settings dialog has not
// been confirmed with OK.
bool SettingsReadFailed();
// The settings dialog was closed with OK.
void ConfirmSettings();
// Exit: SaveSettings unless SettingsReadFailed(); returns 0 when skipped.
int SaveSettingsAtExit(EnvNotices* notices);

}  // namespace tavi
