#pragma once
// The field-bus data monitor without its window: the data items of every
// field-bus operation mode of the four field-bus descriptions, the ranges
// the monitor computes from the axis's parameters, the value texts by
// data format and display kind, and the rule that marks a value out of
// range.
#include <QString>

#include <cstdint>
#include <vector>

namespace tavi {

struct SFbMonitDesc;

// One data item of a mode.
struct SFbOperateModeMemberData {
  QString Name;
  int32_t Words = 1;     // 1 or 2 registers, high word first
  int32_t Kind = 0;      // display kind 0..6
  int32_t Min = 0;       // allowed range of a PLC item, in units of the last shown decimal
  int32_t Max = 0;
  int32_t Decimals = 0;
  uint8_t WordSwap = 0;  // subject to the word swap of data formats 2 and 3
  uint8_t Shown = 0;     // has a row (place holders only take up their words)
  uint8_t Range = 0;     // the range is shown and values are checked against it
};

// The decoded mode of one window.
struct SFbOperateModeData {
  QString Name;
  std::vector<int> InIds, OutIds;
  std::vector<SFbOperateModeMemberData> In, Out;
};

// Errors of building a mode.
enum : int { kFbErrNoDesc = -1, kFbErrMode = -2 };

// The mode's items copied from the static tables: -1 without a
// description, -2 for a mode outside it. CC-Link (network type 1) outside
// descriptor kind 3 carries only the live words in modes 4 and 7.
int BuildModeData(const SFbMonitDesc* desc, int32_t mode, int32_t ntyp, SFbOperateModeData* out);

// The axis values the ranges and display units come from.
struct SFbAxisVals {
  uint32_t spio = 0, atyp = 0, sup2 = 0;
  int32_t limm = 0, liml = 0;  // soft limits, 0.01 mm
  uint32_t maxv = 0, maxa = 0, maxd = 0;
  int32_t maxp = 0, mxpg = 0;
  uint32_t mxpp = 0;
  bool hasMxpp = false;
  int32_t dpow = 0, mini = 0;
  int32_t ntyp = 0, fmod = 0;
  uint32_t fpio = 0;
  bool rotIndex = false;  // rotary axis in index mode
};
SFbAxisVals ReadFbAxisVals(int axis);

// What the window shows beside the items.
struct SFbView {
  SFbOperateModeData data;
  int dataFormat = 0;   // FPIO bits 26-27
  int velUnit = 0;      // SPIO bit 25: 0 1.0 mm/s, 1 0.1 mm/s
  int posDecimals = 2;
  int32_t mode = 0;     // FMOD
};

// Builds the mode and adjusts its ranges and decimals: 0, or an error of
// BuildModeData.
int LoadModeData(const SFbMonitDesc* desc, const SFbAxisVals& v, SFbView* out);

// The text of a raw value (one word: 16 bits; two words: 32 bits, first
// register high) of an item under a data format 0..3; dspBits: kind-2
// items as bit groups (0) or hexadecimal (1).
QString FormatMemberValue(const SFbOperateModeMemberData& item, int dataFormat, uint32_t raw, int dspBits = 0);

// The range text "min～max" of an input item (data format 0).
QString RangeText(const SFbOperateModeMemberData& item);

// True when an input value's text lies outside the item's range (only items
// with a range are checked).
bool FbValueOutOfRange(const SFbOperateModeMemberData& item, const QString& text);

// The two header lines of the network group.
QString FbModeLine(const SFbView& v);
QString FbDataFormatLine(int dataFormat);
QString FbVelUnitLine(int velUnit);
// The velocity-unit line is shown outside descriptor kind 3 in modes 2, 6, 8.
bool FbVelUnitShown(int descKind, int32_t mode);

// Message of a mode error (2121, 2122, else 2123).
int FbModeErrorMsg(int code);

}  // namespace tavi
