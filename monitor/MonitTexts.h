#pragma once
// Texts and colours of the live monitors that do not depend on a window:
// the alarm cell, and the five network texts (type, address, rate, mode,
// MAC) that the status monitor and the network monitor show, each with its
// own tables of rates and operation modes over one shared helper.
#include <QString>

#include <array>
#include <cstdint>

namespace tavi {

// Colours of monitor cells, mapped to real colours by the windows.
enum class CellBg : uint8_t {
  White,
  Yellow,  // alarm 1..127
  Red,     // alarm 128 or more, out of range, stop lamp
  Aqua,    // lamp on
  Lime,    // "ON" cell
  Face,    // the button-face colour of disabled or empty cells
};
enum class CellFg : uint8_t { Black, White, Red, Grey };

// ---- Alarm cell ---------------------------------------------------------------------

struct SAlarmCell {
  QString text;
  CellBg bg = CellBg::White;
  CellFg fg = CellFg::Black;
};

// Code 0 white, 1..127 yellow with black text, 128 or more red with white
// text. Text: the code as at least three upper-case hex digits; with the
// QV family flag and a category for the code, the category's short name
// before it ("A(0E1)").
SAlarmCell AlarmCell(int32_t code, bool family);

// ---- Network texts --------------------------------------------------------------------

// The items a network panel shows, as read from the axis's register image.
struct SNetVals {
  int32_t ntyp = 0;  // NTYP (7,48)
  int32_t nadr = 0;  // NADR (7,46)
  int32_t fbrs = 0;  // FBRS (7,47)
  int32_t fmod = 0;  // FMOD (7,45)
  uint32_t ipad = 0; // IPAD (7,54), first octet in the high byte
  bool mac = false;  // the controller reports its MAC address (SUP2 bit 5)
  uint32_t dev[6] = {};  // DEV0..DEV5 (5,16)-(5,21)
};

// Rows of a network panel.
enum NetRow : int { kNetType, kNetAdr, kNetBaud, kNetMode, kNetMac, kQntNetRow };

// The rate and mode tables of one window.
struct SNetTextTable {
  // Rates by network type 0..10: a list (null: none), its length.
  std::array<const char16_t* const*, 11> rates;
  std::array<int, 11> rateCnt;
  const char16_t* const* modes;  // operation-mode names by FMOD
  int modeCnt;
  uint32_t mechaModes;  // bits of the modes MECHATROLINK (type 5) has
};

// The status monitor's tables and the network monitor's tables.
const SNetTextTable& StatusNetTable();
const SNetTextTable& NetworkMonitTable();

// Type names by NTYP 0..10 (0: none).
QString NetTypeName(int32_t ntyp);

// The five texts in row order. A type above 10 counts as none; with no
// network every text is empty. A rate or mode past its list gives
// "(未定義)".
std::array<QString, kQntNetRow> NetworkTexts(const SNetVals& v, const SNetTextTable& table);

// How a network row is shown while the field-bus link bit is set or clear:
// an empty value greys (disables) its label and takes the button face.
struct SNetRowLook {
  bool labelEnabled = true;
  CellBg bg = CellBg::White;
  CellFg fg = CellFg::Black;
};
SNetRowLook NetRowLook(const QString& value, bool link);

// Reads the network items of an axis from its register image (absent items
// read 0).
SNetVals ReadNetVals(int axis);

}  // namespace tavi
