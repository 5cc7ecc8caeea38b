#pragma once
// The rules of the old-protocol parameter editor without widgets: the
// three number forms of the raw system parameters, the user parameters in
// engineering units with their limits, the conversion of the user
// parameters into raw parameters, and which controllers take a file.
#include <QString>

#include <cstdint>

#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/ParaDef.h"

namespace tavi {

// Number forms of the system view (the tool bar's box, in this order).
enum OldSysForm : int { kOldSysSigned = 0, kOldSysUnsigned = 1, kOldSysHex = 2 };

// "%d", "%u" or "%08X".
QString OldSysValText(int form, int32_t value);
// Exactly what OldSysValText prints for some value: 0 with *value, or 290
// (a sign, blank or leading zero it would not print, a number out of the
// form's range, a digit of another radix).
int OldSysTextToVal(int form, const QString& text, int32_t* value);
// The key filter limits of a system cell in a form.
SInptLmt OldSysInptLmt(int form);

// A user value (stored units) as the cell shows it, by the definition's
// radix: decimal with Dec decimals, hexadecimal of Digit digits, binary;
// empty for any other radix.
QString OldUserValText(const SParaDef& def, int32_t value);
// Parses a user cell: 0 with *value (decimal rounded half away from zero),
// 290 when it does not parse.
int OldUserTextToVal(const SParaDef& def, const QString& text, int32_t* value);
// The key filter limits of a user cell.
SInptLmt OldUserInptLmt(const SParaDef& def);

// What the limits of a user parameter depend on.
struct SOldParaCtx {
  int Model = 2;                        // model row 0..4
  const int32_t* Raw = nullptr;         // the window's raw parameters [48]
  bool PioPatternLimited = false;       // an online controller that refuses PIO patterns beyond the old ones
};
// Checks a parsed value: 0, 260 (below), 261 (above), 290 (an unknown
// serial rate). sysView: only the definition's Min and Max; the user view
// also the limits that follow from the lead, encoder and motor speed.
int OldParaLimitChk(bool sysView, const SParaDef& def, int no, int32_t value, const SOldParaCtx& ctx);

// The raw parameters that the user parameters (No. n at user[n - 1],
// stored units) give; the raw parameters the user view does not cover keep
// their values. mirrorReversed: the display setting shows positions as the
// controller counts them (0), so a reversed axis stores its limits swapped
// and negated.
void UserToRawPara(int model, const int32_t user[kQntParaDspVal], bool mirrorReversed, int32_t raw[kQntRawPara]);

// Whether a controller of model row axisRow takes an old-protocol
// parameter file of model row fileRow.
bool OldParaFileFits(int axisRow, int fileRow);

}  // namespace tavi
