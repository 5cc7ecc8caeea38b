#pragma once
// The status panel of a position editor of an axis (current position,
// servo, home and alarm indicators, alarm code, emergency indicator), as
// plain rules with their caches: each call says what has to be redrawn,
// given the axis's values of the moment. And the editor's close question.
#include <QString>

#include <cstdint>
#include <optional>

namespace tavi {

enum class PntGlyph { ServoOff, ServoOn, HomeOff, HomeOn, AlarmOff, AlarmOn };
enum class PntColour { Red, Yellow, White, Black, ButtonFace };

struct SPntPanelLook {
  QString text;
  PntColour back = PntColour::White;
  PntColour fore = PntColour::Black;
  bool operator==(const SPntPanelLook&) const = default;
};

// What to redraw; an empty member stays as it is.
struct SPntStatOut {
  std::optional<QString> pnow;
  std::optional<PntGlyph> servo;
  std::optional<bool> servoRed;  // caption colour of the servo button
  std::optional<PntGlyph> home;
  std::optional<PntGlyph> alarm;
  std::optional<SPntPanelLook> stat;
  std::optional<SPntPanelLook> emg;
};

// The register controller's status words of one instant.
struct SPntStatModbus {
  int32_t pnow = 0;   // PNOW (13,0)
  int32_t pnwp = 0;   // PNWP (13,16), pulses
  uint32_t stat = 0;  // STAT (13,7)
  uint32_t dss1 = 0;  // DSS1 (13,4)
  uint32_t almc = 0;  // ALMC (13,1)
  uint32_t dsse = 0;  // DSSE (13,6)
};

// The old-protocol controller's status of one instant.
struct SPntStatAscii {
  int32_t curPos = 0;       // 0.01 mm
  uint8_t rplyStat = 0;     // status byte of the last reply
  int32_t almCode = 0;
  int32_t errRplyCode = 0;
  bool errRplyPending = false;  // an error or memory-command error reply arrived
};

class CPntStatus {
 public:
  // Display choices fixed for the window.
  bool IsPulseDsp = false;     // the position in pulses
  bool IsAxisInvalid = false;  // a disabled axis
  bool IsAlmTextStat = false;  // category label before the alarm code
  int LenDecPos = 2;

  // The next call redraws everything.
  void Force() { force_ = true; }
  SPntStatOut DspStatModbus(const SPntStatModbus& in, uint32_t nowMs);
  SPntStatOut DspStatAscii(const SPntStatAscii& in);

  // The alarm indicator of a code: text and colours.
  static SPntPanelLook AlarmLook(int code, bool withCategory, bool leadingBlank);

 private:
  bool force_ = true;
  std::optional<QString> pnow_;
  std::optional<bool> servoBit_;
  std::optional<bool> blink_;
  PntGlyph servoGlyph_ = PntGlyph::ServoOff;
  uint32_t blinkMs_ = 0;
  std::optional<bool> homeBit_;
  std::optional<int> alm_;
  std::optional<uint32_t> emg_;
  std::optional<uint8_t> rply_;
};

// ---- Closing -----------------------------------------------------------------------------------

struct SPntCloseFacts {
  bool lockClose = false;     // a tool holds the window
  bool editing = false;       // a cell is being edited
  bool xferRuns = false;      // a transfer step runs
  bool motionRuns = false;    // a PC motion or a motion step of the axis runs
  bool changed = false;       // unsaved changes
  bool axisConnected = false; // the window is of a connected axis
};

enum class PntCloseStep {
  Stay,           // silently
  CommitAndStay,  // commit the cell and move right; the user closes again
  StopAndStay,    // press stop
  Close,
  AskSave,        // messages 412 and 415: Yes saves to a file, then closes
  AskTransfer,    // messages 412 and 414: Yes transfers, then closes
};

PntCloseStep PntCloseQuery(const SPntCloseFacts& f);

}  // namespace tavi
