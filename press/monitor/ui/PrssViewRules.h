#pragma once
// What the press monitor viewer shows, without widgets: the position view's
// axis range, the recording's settings as texts (cycle, monitor time, the
// trigger and its tables) and the port codes of the PIO page.
#include <QString>

#include <cstdint>

namespace tavi {

struct SMonitPrssDat;

// The text shown for a value outside its table (only damaged files carry
// one).
QString PrssUnknownText();

// The horizontal range of the position view from the smallest and largest
// value of channel 1: one 0.1 mm step beyond each end, truncated toward
// zero; the upper end no lower than 0.
void PrssPosAxisRange(double lo, double hi, double* xmin, double* xmax);

// Names of the trigger's data type (0..5), trigger type (0..13), PIO
// signal (data types 1 and 2: the function's mnemonic) and register (data
// types 3 and 4); PrssUnknownText() outside the tables.
QString PrssDatTypeText(uint16_t datType);
QString PrssTrgTypeText(uint16_t trgType);
QString PrssSignalText(uint16_t datType, uint16_t id);
QString PrssRegText(uint16_t datType, uint16_t id);
// A trigger's data or mask as shown: unsigned decimal, or upper-case
// hexadecimal.
QString PrssTrgValueText(uint32_t value, bool hex);

// The recording information of the viewer's settings page.
struct SPrssRecInfo {
  QString Cycle;      // "2(msec)"
  QString MntrTime;   // "-> (0h 01m 00s 000ms)"
  uint32_t TotalMs = 0;
  bool OnTrigger = false;  // started on a trigger (else at once)
  bool Link = false;       // started with a program run
  // Trigger rows (OnTrigger only).
  QString DatType, TrgType, Signal, Reg, TimeData;
  bool ShowTrgType = false, ShowSignal = false, ShowReg = false, ShowMask = false, ShowData = false,
       ShowTime = false;
  uint32_t Data = 0, Mask = 0;
  bool DataHex = false, MaskHex = false;
  QString BfrTrgr;      // "0.200[s]"
  QString BfrTrgrRcrd;  // "(ﾄﾘｶﾞ前保持ﾚｺｰﾄﾞ数：100)"
  QString OccrTime;     // "yy/mm/dd hh:mm:ss" or "--/--/-- --:--:--"
  bool Marker = false;  // a trigger position to mark
  double MarkerX = 0;   // in ms
};
SPrssRecInfo PrssRecInfo(const SMonitPrssDat& d);

// The port codes of a recording as the PIO page uses them: codes outside
// the signal tables (106 and up for inputs, 113 and up for outputs) become
// 0; -1 (0xFFFF, ports listed by number) stays.
void PrssPioCodesOfFile(const SMonitPrssDat& d, int16_t in[16], int16_t out[16]);

}  // namespace tavi
