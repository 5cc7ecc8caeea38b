#pragma once
// Simulated stations on the line: a controller axis with 65,536 registers
// laid out the way its register-map report says, and the gateway unit.
// A station works on request frames without CRC (station address first)
// and returns its reply the same way; framing, CRC, faults and timing are
// the front end's and the server's.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sim/SimKinematics.h"
#include "sim/SimPlant.h"
#include "sim/SimRecorder.h"

namespace tavi::sim {

using Bytes = std::vector<uint8_t>;

// Modbus exception codes.
enum : uint8_t { kExcFunction = 1, kExcAddress = 2, kExcValue = 3 };

class CSimStation {
 public:
  virtual ~CSimStation() = default;
  // True when the station answers this address (1..247).
  virtual bool Answers(int station) const = 0;
  // Handles one request addressed to it (broadcast: address 0, never
  // answered). Returns true with *reply filled when it answers.
  bool Handle(const uint8_t* req, size_t n, Bytes* reply);

  uint16_t Reg(uint32_t addr) const;
  void SetReg(uint32_t addr, uint16_t v);
  void SetLong(uint32_t addr, uint32_t v);  // high word first
  uint32_t Long(uint32_t addr) const;

 protected:
  CSimStation() : regs_(65536, 0) {}
  // Requests of the function codes the base does not handle; exceptions
  // are returned by setting *exc.
  virtual bool HandleOther(const uint8_t* req, size_t n, bool broadcast, Bytes* reply, uint8_t* exc);
  virtual bool HandleCoil(uint16_t coil, bool on, uint8_t* exc);
  // False: the station ignores the request.
  virtual bool Accepts(const uint8_t* req, size_t n) const { (void)req, (void)n; return true; }
  // After registers [start, start + count) were written by a request.
  virtual void AfterWrite(uint32_t start, uint32_t count) { (void)start, (void)count; }
  // A register a write may change now (a write-protected one is acknowledged
  // and left as it was).
  virtual bool KeepsWrite(uint32_t reg) const { (void)reg; return true; }
  virtual void BeforeRead(uint32_t start, uint32_t count) { (void)start, (void)count; }
  // Before any request is handled.
  virtual void BeforeRequest() {}

  mutable std::recursive_mutex m_;
  std::vector<uint16_t> regs_;

 public:
  // What reached the station, for tests: every coil write (coil, on) and
  // every register read (start, count), the latest few thousand.
  std::vector<std::pair<uint16_t, bool>> CoilWrites() const;
  std::vector<std::pair<uint16_t, uint16_t>> RegReads() const;
  void ClearLogs();

 private:
  void Log(std::vector<std::pair<uint16_t, uint16_t>>* log, uint16_t a, uint16_t b);
  std::vector<std::pair<uint16_t, uint16_t>> coilLog_, readLog_;
};

struct SAxisConfig {
  int Station = 1;               // 1..16
  uint16_t TypeCode = 0xAC00;    // selects the controller model
  uint16_t Firmware = 0x0100;
  int Positions = 64;            // records of the position region (1..768)
  int Channels = 2;              // waveform channels offered (MNMX)
  int AlarmRecords = 16;
  // The alarm history: registers an item (1 or 2) and whether its times
  // count seconds of the controller clock TIMN (SUP2 bit 2) or ms.
  int AlarmItemLen = 2;
  bool AlarmClock = false;
  // Regions given coils beyond the control words, as (region, first coil).
  std::vector<std::pair<int, uint16_t>> FirstCoils;
  bool ServoPress = false;       // reports the press-program region
  // A servo press: MXPG (programs reported, 0..), PME0 (modes offered; left
  // out of region 2's item list when PressModesReported is false), and the
  // file the programs are kept in between runs (empty: none).
  int PressPrograms = 64;
  uint32_t PressModes = 0x3FF;
  bool PressModesReported = true;
  std::string PressStateFile;
  // How long each stage of a press program run lasts: 0 as long as the
  // program's moves (at its speeds) and times take; N > 0 every stage N ms
  // (a pacing of the simulator's own, for tests).
  int PressStageMs = 0;
  uint16_t WriteLimit = 160;     // largest frames the controller takes (registers 3, 4)
  uint16_t ReadLimit = 160;
  bool ItemList = true;          // region 2 reported with an item list
  // Analog values of region 2 the controller has (with an item list): bit 0
  // the older items VLOG, VMOT, TPCB (2,12-14), bit 1 the newer VSNS, VMSN,
  // TEMP, VFSN (2,60-63).
  uint8_t AnalogItems = 3;
  uint16_t Region12Format = 0x0100;
  // Format words of the information regions 5..9; 0: the controller's own
  // (major versions the built-in map knows, a minor version by model).
  uint16_t InfoFormat[5] = {};
  // The parameter store started by the save coil (DRGE bit 8): the
  // controller is busy (DRGE bit 7 set, DSSE bit 7 clear) for this long,
  // or for good after the first store.
  int StoreBusyMs = 50;
  bool StoreNeverReady = false;
  // Controller command 0xF3 (user data initialisation) is refused.
  bool RefuseUserDatInit = false;
  // Controller command 0x08 (broadcast group) is refused.
  bool RefuseGroup = false;
  // The PC is connected to the controller unit directly (STAT bit 12).
  bool DirectConnection = false;
  // Controller commands refused at their n-th use (counted from 1), as
  // (command, n) pairs.
  std::vector<std::pair<int, int>> RefuseCommandUse;
  // Region 2's item list leaves these items out (by built-in item number)
  // and lists an item the program does not know after item Region2GapAfter
  // (-1: none), which leaves a gap in the addresses of the items around it.
  std::vector<int> Region2Missing;
  int Region2GapAfter = -1;
  // Region 12 reported with an item list, without the items named.
  bool Region12ItemList = false;
  std::vector<int> Region12Missing;
  SRecorderConfig Recorder;      // the waveform recorder's geometry and clock
  // A field-bus board (EtherNet/IP in the half direct-value mode) with its
  // settings and MAC address.
  bool FieldBus = false;
  // Load cell: command 18 (calibration) is refused; otherwise DSS1 bit 1
  // (calibration done) is cleared when it is accepted and set again after
  // CalibrationMs.
  bool RefuseCalibration = false;
  int CalibrationMs = 200;
  // Command 25 (load-cell invalidation) silences the controller (and the
  // other axis of its board) for SRWT (2,51) ms times RestartScale; tests
  // shorten the restart with it. With RefuseLcInvalidation it is refused
  // even with its two confirmation words.
  double RestartScale = 1.0;
  bool RefuseLcInvalidation = false;
  // A small position controller's settings: its PIO operation pattern IOPN
  // (7,1) (-1: the model's default), the control-word bits set in CTLF
  // (7,13) (bit 3 incremental positions, bit 14 unsigned push width) and
  // its write password PASS (7,51).
  int Iopn = -1;
  uint32_t CtlfBits = 0;
  // A shipping-parameter area (SUP2 bit 14): its save, and on a model with
  // free I/O assignment the I/O customisation.
  bool ShipParaArea = false;
  // A controller with free I/O assignment (CT44, CT45, CT46) reports its
  // own PIO pattern with an 8-position port layout; off, its ports hold no
  // functions. The layout is the simulator's own example, for trying the
  // I/O customisation.
  bool FreeIoPattern = false;
  uint16_t Pass = 0;
  // The operation mode told by command 12 shows in DSSE bit 8 this long
  // (simulator clock) after the command.
  int TeachDoneMs = 0;
  // Maintenance information (region 17): with MainteValues every item has a
  // value, the thresholds TMCT and ODOT too, and SUP2 reports the clock
  // (bit 2) and the overload warning level (bit 3) as Sup2Clock and
  // Sup2Overload say. Items the controller lacks (then reported with an item
  // list; TFAN is item 25). Region 5's serial numbers are kept only while
  // DRGE bit 11 is on, unless MfgWriteIgnored.
  bool MainteValues = false;
  std::vector<int> MainteMissing;
  bool Sup2Clock = true;
  bool Sup2Overload = true;
  bool MfgWriteIgnored = false;
  // The simple tuning's actuator setting STN1, STN2, CLD0..CLD3 (6,14..19)
  // as the controller starts (STN2 0: nothing set); items of region 6 it
  // lacks (then reported with an item list; CLD0 is item 16); four gain
  // sets (MVPT bit 11).
  uint32_t ActuatorSet[6] = {};
  std::vector<int> Region6Missing;
  bool GainSets = true;
  // A paired encoder ID (SUP2 bit 19), which command 29 with p1 1 clears;
  // without one the command is refused. Commands 32-74 write item
  // (command - 32) of region 17 and are refused for an item the controller
  // lacks; with RefusePairingId resp. RefuseMainteWrites every such command
  // is refused (SetMainteRefusals changes both while running).
  bool PairingId = false;
  bool RefusePairingId = false;
  bool RefuseMainteWrites = false;
  // The mechanics behind velocity and torque current (Fr 0: none), and the
  // items of region 8 the controller lacks (then reported with an item
  // list; the natural frequencies of the vibration sets are 64, 68, 72).
  SPlantConfig Plant;
  std::vector<int> Region8Missing;
  // The S-motion items as the controller starts (SimSMotion.cpp): the
  // position feed-forward gains of gain sets 0..3 (8,32/78/84/90), then the
  // S-motion ratio (8,39).
  uint32_t SMotionItems[5] = {0, 0, 0, 0, 0};
  // The off-board tuning tool's items (SimTune.cpp): the servo monitor
  // (SUP2 bit 1; -1: present when the model row allows the tuning tool,
  // else as the recorder has it), the monitor switched off (MNMX (2,54)
  // reads 0) and the actuator type ATYP (6,6) (-1: as the parameters have it).
  // A 24 V pulse-motor driver's settings by the driver variant of the tuning
  // library's data files they select (-1: as the parameters have them):
  // 0 high output with gain scheduling, 1 gain scheduling only, 2 high
  // output only, 3 neither. High output is BUDO (8,103) 1 with ATYP bit 18,
  // gain scheduling GSUL (8,98) above 100.
  struct STune {
    int ServoMonitor = -1;
    bool MonitorOff = false;
    int64_t Atyp = -1;
    int DrvVariant = -1;
  };
  STune Tune;
  // A maker command's reply (0x45) is station, 0x45 and the result byte;
  // only command 176 adds bytes of its own (its status word). A controller
  // may add bytes of its own to the reply of any other command (a form the
  // controllers do not send, for tests): 1 the command number, 2 the
  // command number and a zero byte (0: none).
  int MakerReplyExtra = 0;
};

// One region of the simulated map report.
struct SSimRegion {
  int Region;         // built-in region index
  uint16_t Id;
  uint16_t Format;
  uint16_t ItemCnt;
  uint16_t RecCnt;
  uint16_t Start;
  uint16_t ItemList;  // register of the item list, 0 none
  uint16_t FirstCoil;
  uint16_t ItemLen;   // with an item list
};

class CSimAxis final : public CSimStation {
 public:
  explicit CSimAxis(const SAxisConfig& cfg);
  bool Answers(int station) const override;
  int Station() const;
  const SAxisConfig& Config() const { return cfg_; }
  // The bytes MakerReplyExtra adds to the reply of command cmd; the setting
  // changed while running.
  void AddMakerReplyExtra(uint8_t cmd, Bytes* reply) const;
  void SetMakerReplyExtra(int extra);

  // Register of an item (record rec) as this controller lays it out; 0
  // when it does not have the item.
  uint16_t ItemAddr(int region, int item, int rec = 0) const;
  uint32_t ItemLong(int region, int item, int rec = 0) const;
  void SetItemLong(int region, int item, int rec, uint32_t v);
  const std::vector<SSimRegion>& Regions() const { return map_; }

  bool ServoOn() const;
  int32_t Position() const;
  // An alarm of the controller (0 none); the alarm reset command clears it.
  // A new alarm enters the history (region 4, newest record first) with
  // its detail code (address "none") and time; command 15 clears it.
  void SetAlarm(int code, uint32_t detail = 0);
  // Record rec of the history: address word, code, time.
  struct SAlmRec {
    uint32_t Ala, Alc, Alt;
  };
  SAlmRec AlarmRecord(int rec) const;
  void SetAlarmRecord(int rec, const SAlmRec& r);
  int Alarm() const;
  int Group() const;
  uint32_t ControllerId() const { return (static_cast<uint32_t>(cfg_.TypeCode) << 16) | cfg_.Firmware; }
  // Rate the controller was last told with the rate command (its code).
  int BaudCode() const;
  // Sample of channel ch in record rec of the waveform buffer while no
  // item was put on the channel.
  static int32_t Sample(uint32_t rec, int ch) { return CSimRecorder::Value(0, ch, rec, 0); }
  // The waveform recorder.
  CSimRecorder& Recorder() { return recorder_; }
  // The resonant mechanics (SimPlant.h): a new configuration starts it
  // again at rest. PlantSample runs it up to ms of the simulator clock and
  // gives item 5 (velocity) or 7 (torque current) there; false without a
  // plant or for another item.
  void SetPlant(const SPlantConfig& cfg);
  SPlantConfig PlantConfig() const;
  double PlantPeakHz() const;
  bool PlantSample(uint32_t ms, int item, int32_t* value);
  // Test runs: a direct move picks the gain set of its CTLF bits 4-5, whose
  // position and velocity loop gains then drive the plant; the recorder
  // also takes the position response (item 2, pulses), the velocity plan
  // (item 3, pulses per ms) and the current command (item 6) from it. The
  // plant logs, per move, the first ms in which the position passes the
  // move's target less its INP (in the move's direction).
  int PlantGainSet() const;
  // Without mechanics the axis follows its profile exactly: TrackSample
  // gives the position items 1, 2, 11 (pulses), the plan 3 (pulses per ms)
  // and the velocities 4, 5 (shares of the top speed MSPD, as the recorder
  // scales them) at ms; false with a plant or for another item.
  bool TrackSample(uint32_t ms, int item, int32_t* value);
  std::vector<CSimPlant::SBandEntry> PlantBandLog() const;

  // Two-axis board: the other axis of the board (null: a single-axis
  // controller; the bus pairs two axes of a two-axis model at stations
  // 2k + 1 and 2k + 2 itself). Command 160 switches both servos off; command 176 answers
  // the board's readiness word: bit 1 this axis's servo on, bit 2 the other
  // one's (both 0 without a partner), bit 5 for the next `busy` answers (an
  // axis still settling).
  void SetPairPartner(CSimAxis* other);
  void SetPairBusyReplies(int busy);
  int PairStatQueries() const;
  int SoftResets() const;
  // Load cell: calibrations accepted, invalidations accepted, and whether
  // the controller is silent now for a restart.
  int Calibrations() const;
  int LcInvalidations() const;
  bool Restarting() const;
  // Changes RefuseCalibration and RefuseLcInvalidation while running.
  void SetLoadCellRefusals(bool calibration, bool invalidation);
  // Parameter stores started (save coil) and user data initialisations
  // accepted (command 0xF3) so far.
  int Stores() const;
  int UserDatInits() const;
  // Uses of a controller command so far (refused ones too), and the p1 of
  // every shipping-area save command (0xF8) the controller accepted.
  int CommandUses(int cmd) const;
  std::vector<uint16_t> ShipSaveSteps() const;
  // Maintenance commands: the paired encoder ID's clearings accepted so
  // far, every accepted item write of region 17 as (item, value) in order,
  // and the refusals on demand.
  int PairingIdClears() const;
  std::vector<std::pair<int, uint32_t>> MainteWrites() const;
  void SetMainteRefusals(bool pairingId, bool items);
  // What the axis draws from the drive source, mA: the control circuit,
  // the holding current while the servo is on, and its motor current CNOW.
  uint32_t DriveCurrent() const;

  // ---- Motion (SimAxisMotion.cpp) ---------------------------------------------------------
  // Positions are in the axis's position unit: 0.01 mm, or 0.001 mm on a
  // servo press (its PNOW, PCMD and INP, its position table and press
  // programs). Speeds stay 0.01 mm/s, accelerations 0.01 G, LIMM/LIML and
  // LEAD 0.01 mm on every axis. Units of the position in 0.01 mm: 1, or 10
  // on a servo press.
  int PosScale() const { return cfg_.ServoPress ? 10 : 1; }
  // Moves follow trapezoid profiles in the simulator's clock (SimNowMs)
  // with the speed, acceleration and deceleration they were given, within
  // the soft limits LIMM/LIML once home is complete. The status block shows
  // the live position (PNOW, PNWP), positioning complete (DSS1 bit 3), home
  // (DSS1 bit 4; DSSE bit 11 while the home return runs) and whether the
  // positions may be written (DSSE bit 6; DRGE bit 6 while they are stored).
  //
  // Time the controller takes to store its positions after the save coil;
  // -1: it never gets ready again.
  void SetSaveBusyMs(int ms);
  // Least time of a home return (it also travels to 0 at the home speed).
  void SetHomeMs(int ms);
  // MANU mode (the PC may operate the axis) or AUTO: in AUTO the controller
  // refuses the PC's motion commands.
  void SetManu(bool manu);
  bool Manu() const;
  // Puts the axis at rest at pos (position unit), with its servo on and home
  // complete as given.
  void Place(int32_t pos, bool servo, bool home);
  int32_t Speed() const;  // 0.01 mm/s, signed
  bool Moving() const;
  bool Homing() const;
  // Every motion order that reached the controller, in order.
  struct SMotionOrder {
    uint32_t Ms;     // simulator clock
    char Kind;       // 'D' direct move, 'S' stop coil, 'P' move to a position, 'H' home, 'V' servo
    int32_t Target;  // D: PCMD; P: position number; V: 1 on, 0 off
    int32_t Speed;   // D: VCMD; P: override
    int16_t Ctlf;    // D: control flags
    bool Refused;
  };
  std::vector<SMotionOrder> MotionOrders() const;
  // ---- Press program run (SimPressRun.cpp) ----
  // Program home (command 96) moves to the program's home position with
  // PPST bit 4, then sets bit 0. Program start (97) runs the program's
  // stroke in the simulator's clock: PPST bit 1 and one stage bit 8..14 at
  // a time, PPMN = mode | all stages enabled << 8, POSS the program. The
  // stages follow the program: approach to AEPS at AVCM and explore to SEPS
  // at SVCM (each when enabled), press to PEPS (a distance from the press's
  // start in modes 2 and 6) at PVCM, the press stop for its stop time,
  // depress at DVCM back to where the load has fallen to DELD and return to
  // PORG at RVCM (each when enabled), standby for the wait time; a stage of
  // no length passes at once (PressStageMs gives every stage a length of
  // its own). The load FBFC rises from the press's start to PRLD at its end
  // and falls back the same way. PNOW and VNOW follow the stroke, and so
  // does a press recorder. At the end PPJD judges the peak load against the
  // program's JLDL..JLDM and the end position (the distance pressed, with
  // PRGF bit 0) against JPSL..JPSM.
  static constexpr uint32_t kPressStageMs = 100;  // the stage length tests give
  static constexpr int kPressStages = 7;
  // What the press does at ms of the simulator clock: in the last program
  // run its stroke, else the axis's own motion; position (position unit), speed
  // (0.01 mm/s), load (0.01 N, as far as the press stands past where the
  // last run's press stage started) and stage (0 outside the run).
  struct SPressState {
    int32_t Pos = 0, Speed = 0, Load = 0;
    int Stage = 0;
  };
  SPressState PressStateAt(uint32_t ms) const;
  // A press recorder's sample of item at ms: positions (1, 2, 11) in
  // encoder pulses and speeds (3, 4, 5) in the recorder's units over LEAD,
  // EPLS and MSPD (negated with ORG bit 0), load (8) in 0.01 N, current
  // ratios (6, 7, 13, 14) a tenth of the load, press status (45) the stage;
  // false for other items.
  bool PressSample(uint32_t ms, int item, int32_t* value) const;
  // A program alarm: ALMP = code << 16 | the program run (or last run), and
  // the run ends; code 0 clears it.
  void RaisePrgAlarm(int code);
  bool PressRunning() const;
  // ---- Live status (SimAxisStatus.cpp) ----
  // Runs the position to `target` (position unit) at `speed` (0.01 mm/s).
  void Move(int32_t target, int32_t speed);
  // The live position (position unit) now.
  int32_t LivePosition() const;
  // Status items whose bits a control line forces on or off.
  enum class LiveItem { Stat, Dsse, Sipm, Dipm, Dopm };
  void SetLiveBits(LiveItem item, uint32_t set, uint32_t clear);
  // The outputs forced by the output test (command 17), -1 while none are.
  int TestDoPattern() const;
  // Every command 17 received, as (p1, p2) in order.
  std::vector<std::pair<uint16_t, uint16_t>> TestDoCommands() const;

 protected:
  bool HandleOther(const uint8_t* req, size_t n, bool broadcast, Bytes* reply, uint8_t* exc) override;
  bool HandleCoil(uint16_t coil, bool on, uint8_t* exc) override;
  bool Accepts(const uint8_t* req, size_t n) const override;

 private:
  void BuildMap();
  // Plausible parameters, capability words and maintenance values for the
  // model (SimParams.cpp).
  void FillParameters();
  uint16_t InfoFormatOf(int region) const;
  bool StoreBusy() const;
  bool IsSmallModel() const;
  // The second actuator family (SimQv.cpp): its axis values, the loads
  // pending flag, and its history records 256..263 beside positions 0, 1.
  bool IsQvModel() const;
  void InitQv();
  static constexpr int kQvRecords = 264;
  void InitSMotion();
  // The mode last told has not taken effect yet.
  bool ManuPending();
  bool ItemListed(int region, int item) const;
  void InitAnalog();
  void RefreshStatus();
  void SetPairServoOff();
  // Load cell (SimLoadCell.cpp).
  void LoadCellCommand(int cmd, uint16_t p1, uint16_t p2, uint8_t* result);
  void RestartSilent(uint32_t ms);
  bool Silent() const;
  void LoadCellStatus(uint16_t* dss1);
  bool MakerCommand(int cmd, uint16_t p1, uint16_t p2, bool broadcast, uint8_t* result, Bytes* extra);
  // Motion (SimAxisMotion.cpp).
  void InitMotion();
  bool MotionCommand(int cmd, uint16_t p1, uint16_t p2, uint8_t* result);
  void MotionCoil(int bit);
  void UpdateMotion();
  void MotionStatus(uint16_t* dss1, uint16_t* dsse);
  // To target (position unit) at speed (0.01 mm/s), acc and dec (0.01 mm/s^2),
  // from `at`: the time of the order that starts it, as its log and band
  // watch carry it (a clock read again later would start it late on a busy
  // machine).
  void StartMove(double target, double speed, double acc, double dec, uint32_t at);
  bool PcMayMove() const;
  void MarkUsedPositions(uint32_t start, uint32_t count);
  void AfterWrite(uint32_t start, uint32_t count) override;
  void BeforeRead(uint32_t start, uint32_t count) override;
  void BeforeRequest() override;
  void RunPlant(uint32_t ms);
  void PlantDirectMove(uint32_t now, int16_t ctlf, double from, double target, int32_t inp);
  void BuildItemList(SSimRegion* r, const std::vector<int>& missing, int gapAfter, uint16_t listAt, uint16_t itemLen = 2);
  void InitLiveStatus();
  // Maintenance information and serial numbers (SimMainte.cpp).
  void InitMainte();
  // The off-board tuning tool's items (SimTune.cpp).
  void InitTune();
  void MainteCommand(int cmd, uint16_t p1, uint16_t p2, uint8_t* result);
  bool KeepsWrite(uint32_t reg) const override;
  void RefreshLive();
  void TestDo(uint16_t p1, uint16_t p2);
  // Servo press (SimPress.cpp): the limits the program editors read, 64
  // plausible programs (or those of the state file), and the state file
  // kept after every write into the program region.
  void InitPress();
  void SavePressState() const;
  // Command 99: empties press program n (false: no such program).
  bool DeletePressProgram(int n);

  SAxisConfig cfg_;
  CSimRecorder recorder_;
  std::vector<SSimRegion> map_;
  int station_;
  bool servo_ = false;
  bool home_ = false;
  int32_t pos_ = 0;
  int alarm_ = 0;
  // The MANU operation mode last told (controller command 12): PIO start
  // inhibited (DSSE bit 8) and safety speed (DSS1 bit 14).
  bool manuPioInhibit_ = true;
  // A restart forgets the MANU operation mode the PC set (command 12):
  // STAT bit 19 then asks for it until the PC sends it again. A controller
  // whose mode the PC never set has none to forget.
  bool manuModeByPc_ = false, manuModeLost_ = false;
  bool manuSafetySpd_ = false;
  uint32_t manuAtMs_ = 0;       // when the last mode takes effect
  bool manuPending_ = false;
  // A small controller's speed change (DRGE bit 6 asks, bit 9 reports).
  bool chngSpd_ = false;
  int group_ = 0;
  int baudCode_ = 0;
  bool listenOnly_ = false;
  int pendingStation_ = -1;
  CSimAxis* partner_ = nullptr;
  int pairBusy_ = 0;
  int pairQueries_ = 0;
  int softResets_ = 0;
  int stores_ = 0;
  uint32_t storeStartMs_ = 0;
  int userDatInits_ = 0;
  // Load cell.
  bool calibrated_ = false;    // DSS1 bit 1
  bool calibrating_ = false;
  uint32_t calStartMs_ = 0;
  int calibrations_ = 0;
  int lcInvalidations_ = 0;
  bool lcInvalid_ = false;     // STAT bit 26 after the restart
  uint32_t silentStartMs_ = 0;
  uint32_t silentMs_ = 0;
  std::map<int, int> commandUses_;
  std::vector<uint16_t> shipSaveSteps_;
  int pairingIdClears_ = 0;
  std::vector<std::pair<int, uint32_t>> mainteWrites_;
  // Items of the regions reported with an item list, in list order (-1:
  // an item the program does not know), by region.
  std::vector<int> listItems_[32];
  // Motion.
  CSimProfile prof_;
  CSimPlant plant_;
  CSimTrack track_;
  int plantGainSet_ = 0;       // CTLF bits 4-5 of the last direct move
  double dec_ = 1;             // deceleration of the running move, position units/s^2
  bool homing_ = false;
  uint32_t homeEndMs_ = 0;
  int homeMs_ = 500;
  int saveBusyMs_ = 0;
  bool saving_ = false;
  uint32_t saveEndMs_ = 0;
  bool manu_ = true;
  bool dsseManuSeen_ = false;  // DSSE bit 8 as the last status refresh saw it
  bool live_ = false;  // the status follows a motion, a home return or a store
  std::vector<SMotionOrder> orders_;
  // Press program run.
  bool PressRunCommand(int cmd, uint16_t p1, uint8_t* result);
  void PressRunUpdate(uint32_t now);
  uint16_t PressPpst(uint16_t ppst, bool moving) const;
  int prsPrg_ = 0;
  bool prsHoming_ = false;
  bool prsHomeDone_ = false;
  bool prsRunning_ = false;
  uint32_t prsStartMs_ = 0;
  int prsStage_ = 0;
  // The stroke of the last run: one piece per stage with a length, each a
  // straight move in time from P0 to P1 (position unit) over [T0, T1) ms.
  struct SPressPiece {
    uint32_t T0, T1;
    int32_t P0, P1;
    int Stage;
  };
  std::vector<SPressPiece> prsStroke_;
  bool prsPlanned_ = false;              // a program has run
  int32_t prsFirst_ = 0, prsLast_ = 0;   // where the stroke starts and ends (position unit)
  uint32_t prsEndMs_ = 0;                // when it ends
  int32_t prsContact_ = 0, prsEnd_ = 0;  // where the press stage starts and ends (position unit)
  int32_t prsLoad_ = 0;                  // PRLD of the run (0.01 N)
  void PlanPressStroke(int prg, uint32_t now);
  // MSPD (3,25) where the controller reports none: the recorded speeds
  // (raw x LEAD x MSPD / 245,760 / 100 mm/s) need one.
  static constexpr uint32_t kSpeedScaleMspd = 1000;
  void KeepSpeedScale();
  // The load at pos in a stage (0 after the run).
  int32_t PressLoadAt(int stage, int32_t pos) const;
  int32_t PressLoadNow(uint32_t now) const;
  // The speed (0.01 mm/s) now: the stroke's while a program runs.
  double SpeedNow(uint32_t now) const;
  // Live status.
  int testDo_ = -1;
  std::vector<std::pair<uint16_t, uint16_t>> testDoLog_;
  uint32_t liveSet_[5] = {};
  uint32_t liveClear_[5] = {};
};

class CSimGateway final : public CSimStation {
 public:
  CSimGateway();
  bool Answers(int station) const override { return station == 208 || station == 209; }
  // Writes of the restart coil 0x0504 so far.
  int ResetCoilWrites() const;

  // The drive-source current of axis 0..15 in mA, below 0 for an axis
  // that is not there (0 mA). Without a source the currents stay fixed
  // at 100 x (axis + 1) mA.
  void SetAxisSource(std::function<int64_t(int axis)> current);
  // The option word at 0xFA18 (bit 0: the largest sum can be cleared).
  void SetOptionWord(uint32_t word);
  // Writes of the clear coil 0x0508 so far; each clears the largest sum.
  int ClearCoilWrites() const;

 protected:
  bool HandleCoil(uint16_t coil, bool on, uint8_t* exc) override;
  void BeforeRead(uint32_t start, uint32_t count) override;

 private:
  void Measure();
  void ClearMaxSum();

  int resetCoilWrites_ = 0;
  int clearCoilWrites_ = 0;
  std::function<int64_t(int)> source_;
};

}  // namespace tavi::sim
