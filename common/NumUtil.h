#pragma once
// Parsing and formatting numbers as the controllers and the program's files
// write them, rounding rules, unit and code conversions, byte order.
// All functions are stateless; failures return -1, never throw.
#include <QString>

#include <cstdint>

#include "platform/Clock.h"

namespace tavi {

// Input limits of a numeric cell or edit, checked key by key.
struct SInptLmt {
  int32_t max = 0;        // only the sign counts here: a negative max or min allows '-'
  int32_t min = 0;
  uint8_t digits = 0;     // integer digits; for kind 3 the text width in half-width columns
  uint8_t decimals = 0;   // digits after the point; 0 forbids the point
  uint8_t kind = 0;       // 0 decimal, 1 hexadecimal, 2 binary, 3 free text
};

// Parsers: exactly n characters are looked at.
int HexAnsiToInt(const char* text, int n, int32_t* value);
int HexToInt(const QChar* text, int n, int32_t* value);
inline int HexToInt(const QString& s, int32_t* value) { return HexToInt(s.constData(), int(s.size()), value); }
int HexToBytes(const char* text, int n, uint8_t* out);
int BinToInt(const QChar* text, int n, int32_t* value);
int DecToInt(const QChar* text, int n, int32_t* value);
inline int DecToInt(const QString& s, int32_t* value) { return DecToInt(s.constData(), int(s.size()), value); }
int DecToDbl(const QChar* text, int n, double* value);
inline int DecToDbl(const QString& s, double* value) { return DecToDbl(s.constData(), int(s.size()), value); }

// Formatters.
QString FrmtDblToText(double value, int width, int decimals, bool keepPadding = false);
// Prints value with d implied decimals; *text receives the result. Returns
// the index of the decimal point (the text's length when d = 0).
int IntDecToText(int32_t value, int d, QChar separator, QString* text);

// Rounding and powers.
int32_t Pow10Int(int n);
int32_t RoundToInt(double x);
int32_t RoundUpToInt(double x);
double RoundToDigits(double x, int n);
// Truncation toward zero keeping the low 32 bits.
int32_t TruncToInt(double x);

// Unit conversions (lead in mm per revolution, velocity in mm/s,
// acceleration in G).
double PlsToLen(int32_t pulses, double lead, int32_t encoder);
double LenToPls(double length, double lead, int32_t encoder);
double RpmToVel(double rpm, double lead);
double VelToRpm(double velocity, double lead);
double AccRpmToG(double accRpmPerMs, double lead);
double AccGToRpm(double accG, double lead);
double MulDivX1000(double x, double y, int32_t n);

// Code tables.
int32_t BaudToCode(int32_t bps);
int32_t CodeToBaud(int32_t code);
double GetLeadByCode(int code);
int GetCodeByLead(int leadTenthMm);
int32_t GetMaxRpmByCode(int code);
int GetCodeByMaxRpm(int32_t rpm);
int ChkMaxRpmInTbl(int32_t rpm);

// Byte order, in place.
void SwapByte2(void* p);
void SwapWord2(void* p);
void SwapByte4(void* p);

// Key filter of numeric cells and edits: 0 accepts the key, -1 rejects it.
// decimalPoint is the system's decimal separator (treated as '.').
int FilterKeyNumInpt(const QString& text, QChar key, const SInptLmt& limit,
                     QChar decimalPoint = QChar(u'.'));

}  // namespace tavi
