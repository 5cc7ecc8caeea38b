#pragma once
// What the press run window shows, as plain rules over one instant of the
// axis's status items: the program's mode and running stage, the colours
// of the stage diagram's elements, the judgement panels, the status grid's
// rows, the glyphs and indicators. CPrssStatDsp keeps the values shown
// last and tells, pass by pass, which of them changed, so that the window
// touches only those controls.
#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

#include "data/RegMap.h"

namespace tavi {

// Status items of a servo press the register map names by number only.
namespace prun {
constexpr MapItemRef SIPM{13, 12}, POSS{13, 14}, FBFC{13, 20}, OLLV{13, 21}, PPJD{13, 24}, PPMN{13, 25};
constexpr MapItemRef PPCT{10, 9};
}  // namespace prun

// Colours as 0x00BBGGRR.
enum : uint32_t {
  kPrunBlack = 0x000000,
  kPrunWhite = 0xFFFFFF,
  kPrunRed = 0x0000FF,
  kPrunLime = 0x00FF00,
  kPrunAqua = 0xFFFF00,
  kPrunYellow = 0x00FFFF,
  kPrunSilver = 0xC0C0C0,
  kPrunGrey = 0x808080,
  kPrunBtnFace = 0xF0F0F0,
};

// Elements of the stage diagram.
enum PrssStgElem : int {
  kStgHome = 0, kStgApproach, kStgExplore, kStgPress, kStgDepress, kStgReturn, kStgJudge, kStgStandby,
  kStgPressStop, kQntStgElem
};

// One instant of the status items the window shows.
struct SPrssStat {
  int32_t PNOW = 0, VNOW = 0, CNOW = 0, CNWF = 0, FBFC = 0, OLLV = 0, ALMP = 0, PPMN = 0, MCUR = 0;
  uint32_t STAT = 0;
  uint16_t ALMC = 0, DIPM = 0, DOPM = 0, DSS1 = 0, DSSE = 0, SIPM = 0, PPST = 0, PPJD = 0, PPCT = 0;
  int16_t POSS = -1;
  bool HasSpts = false;  // the controller reports its special inputs (MANU/AUTO shown)
};
// Reads the items of the axis under its lock (items it lacks read as 0).
SPrssStat ReadPrssStat(int axis);

// Press mode 1..9 from the low byte of PPMN, else 0.
int PrssModeOf(int32_t ppmn);
// Running stage 1..7 from PPST bits 8..14 (the lowest set bit wins), 0 none.
int PrssStageOf(uint16_t ppst);
// Element of the diagram a stage lights (-1 for stage 0).
int PrssStageElem(int stage);
// Program home: 2 complete (PPST bit 0), 1 moving (bit 4), 0 neither.
int PrgHomeStateOf(uint16_t ppst);
// Colours of the nine elements: black, silver where the mode's enables
// say the stage is not used, red for the running stage.
void PrssStageColors(int32_t ppmn, uint16_t ppst, uint32_t out[kQntStgElem]);
QString PrssModeText(int mode);
QString PrssStageText(int stage);

// One judgement panel: text and colours.
struct SPrssJudge {
  QString Text;
  uint32_t Bg = kPrunWhite, Fg = kPrunBlack;
};
// Panel 0 total, 1 position or distance, 2 load, from PPJD.
SPrssJudge PrssJudgePanel(uint16_t ppjd, int panel);

// Hexadecimal alarm texts and the alarm panel's colours.
QString AlmcText(uint16_t almc);
void AlmcColors(uint16_t almc, uint32_t* bg, uint32_t* fg);
// Current ratio row: |cur x 100 / mcur| "%5.1f", "--" when mcur is 0.
QString CurRatioText(int32_t cur, int32_t mcur);

constexpr uint32_t kBlinkMs = 500;  // the blinking glyphs toggle at most this often

// What the window shows of one pass.
struct SPrssView {
  QString NoPrgrm;
  int Mode = 0;
  int Stage = 0;
  uint32_t StgColor[kQntStgElem] = {};
  bool Running = false;     // PPST bit 1
  int PrgHome = 0;          // 0..2
  bool PrgHomeGlyph = false;  // "HOME_ON" on sbHomePrgrm
  int32_t AlrmPrg = 0;      // program alarm code (high half of ALMP)
  uint16_t Ppjd = 0;
  QString Rows[7];
  bool Home = false;
  uint16_t Almc = 0;
  bool NwLink = false;
  bool ServoGlyph = false;  // "SERVO_ON"
  bool ServoRed = false;    // blinking captions
  uint16_t Sipm = 0, Dipm = 0, Dopm = 0;
  bool FuncSet1 = false;    // STAT bit 18: mnemonics of function set 1
  int Emg = 0;              // 0 hidden, 546 stop, 545 motor voltage low
  int Manu = 0;             // 0 not shown, 747 MANU, 748 AUTO
  bool Explr = false;       // DSSE bit 8: explore stop offered
  bool ExplrDown = false;   // PPCT bit 2
};

// Bits of a pass's changes.
enum PrssChg : uint32_t {
  kChgNoPrgrm = 1u << 0,
  kChgMode = 1u << 1,
  kChgStage = 1u << 2,    // stage text, diagram colours, lime panels
  kChgRunning = 1u << 3,  // lock or unlock the controls
  kChgPrgHome = 1u << 4,  // program-home glyph
  kChgAlrmPrg = 1u << 5,
  kChgJudge = 1u << 6,
  kChgRow0 = 1u << 7,     // rows 0..6: bits 7..13
  kChgHome = 1u << 14,
  kChgAlarm = 1u << 15,
  kChgNwLink = 1u << 16,
  kChgServo = 1u << 17,
  kChgSipm = 1u << 18,
  kChgDin = 1u << 19,
  kChgDout = 1u << 20,
  kChgFuncSet = 1u << 21,
  kChgEmg = 1u << 22,
  kChgManu = 1u << 23,
  kChgExplr = 1u << 24,
  kChgAll = (1u << 25) - 1,
};
constexpr uint32_t ChgRow(int r) { return kChgRow0 << r; }

// The status pass without widgets.
class CPrssStatDsp {
 public:
  // decPos: position decimals; olLv: the overload row is fed.
  CPrssStatDsp(int decPos, bool olLv) : decPos_(decPos), olLv_(olLv) {}
  // The view of s at nowMs and the changes against the last pass (every
  // bit when force, and on the first pass).
  uint32_t Pass(const SPrssStat& s, uint32_t nowMs, bool force);
  const SPrssView& View() const { return view_; }

 private:
  int decPos_;
  bool olLv_;
  bool first_ = true;
  SPrssView view_;
  uint32_t homeToggleMs_ = 0, servoToggleMs_ = 0;
};

// ---- Edit boxes --------------------------------------------------------------

// Limits of one edit box: scaled integers (value x 10^Dec).
struct SEdtLmt {
  int32_t Min = 0, Max = 0;
  uint8_t Digits = 0;  // integer digits
  uint8_t Dec = 0;
};
SEdtLmt MakeEdtLmt(int32_t min, int32_t max, int dec);
// The four boxes: jog speed, inching distance, direct position, direct speed.
enum PrssEdt : int { kEdtJogVel = 0, kEdtInchDist, kEdtDirctPos, kEdtDirctVel, kQntEdt };
// Limits from MINV, MAXV, LIML, LIMM (0.01 mm and 0.01 mm/s).
void MakePrssEdtLmts(int32_t minv, int32_t maxv, int32_t liml, int32_t limm, SEdtLmt out[kQntEdt]);
// Whether a key typed into a box with these limits is accepted: the
// program's decimal field rule (common/FrmtVal.h) with Digits integer
// digits, Dec decimals and '-' only when the minimum is negative. Control
// keys (backspace) are always accepted.
bool ChkKeyFrmt(const SEdtLmt& lmt, QChar key, const QString& text, int selStart, int selLen);
// The text a box keeps when it loses the focus: the value re-written with
// its decimals, or `saved` when the text is empty, not a number or outside
// the limits.
QString EdtExitText(const SEdtLmt& lmt, const QString& text, const QString& saved);
// The connector right of the judgement panels: a bar joining the three
// panels' middles (total at yTotal, then position and load) with a prong to
// each and an arrow head (10 by 8 pixels) into the total panel, as a filled
// outline in a connector of width w whose left edge touches the panels.
std::vector<QPoint> JudgeArrowOutline(int w, int yTotal, int yPos, int yForce);
// Scaled value of a text; false when it is not a number.
bool EdtScaled(const QString& text, int dec, int32_t* value);
QString ScaledText(int32_t value, int dec);

}  // namespace tavi
