#pragma once
// What a waveform recorder channel can carry: the item codes with their
// names, the channel catalog of each controller model (which items it
// offers, in which order, which in maker mode only), and the conversion of
// a raw sample into the value shown, with its two unit choices.
#include <cstdint>
#include <vector>

namespace tavi {

// Item codes with a behaviour of their own.
enum MonitItem : int {
  kItemOff = 0,       // channel not used, never read
  kItemPio = 36,      // PIO word: the eight PIO traces, no line of its own
  kItemPrssStat = 45, // servo-press status: stored and saved, never plotted
  kItemMax = 45,      // largest code a channel takes
};

// One entry of a model's catalog row.
struct SMonitChItem {
  int32_t MsgNo;     // message of the item's name
  uint16_t Code;     // item code
  uint16_t MakerOnly;  // 1: listed only in maker mode
};

// The model's catalog row (a copy; entry 0 is the empty entry), or an
// empty list when the model has no row. Under model code 0xAE32 the first
// entry of item 40 is named with message 1125.
std::vector<SMonitChItem> GetItemList(int model, int modelCode);

// Row of the channel catalog (0..33) that holds a model, or -1.
int CatalogRowOfModel(int model);

// Message of an item's name as the catalog lists it (code 40 under model
// code 0xAE32: 1125); -1 for a code in no catalog row.
int ItemNameMsg(int code, int modelCode);

// How an item is shown.
bool IsPlottedItem(int code);  // a line of its own (not 0, 36 or 45)

// Constants and units of the scaling.
struct SScaleParams {
  uint32_t Lead = 0;  // 0.01 mm
  uint32_t Epls = 0;  // encoder pulses per revolution
  uint32_t Mspd = 0;
  uint32_t Mcur = 0;
  int32_t Org = 0;    // bit 0: positions and velocities change sign
  int UnitPosPls = 0; // 0 mm, 1 pulses (positions and velocities)
  int UnitCurPct = 0; // 0 mA, 1 % of Mcur (currents)
  int Decimals = 2;   // position decimals, 2 or 3
};

// The display value of a raw sample of item code (only its low 8 bits
// count). With 2 decimals a value in (-0.01, 0) shows as 0.
double ScaleSample(int code, int32_t raw, const SScaleParams& p);

// Height of a PIO trace point: bit `bit` of the half (0: bits 16-31 of the
// word, other: bits 0-15) of the PIO value as shown, times height, plus
// offset.
double PioTraceY(double value, uint16_t half, uint16_t bit, uint16_t height, int16_t offset);

}  // namespace tavi
