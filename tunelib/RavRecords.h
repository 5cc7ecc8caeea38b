#pragma once
// The records the tuning window and the cycle-time window exchange with the
// tuning library, byte for byte as the library reads and writes them
// (little-endian, packed as laid out below).
#include <cstddef>
#include <cstdint>

namespace tavi {

// One adjustment record: an actuator, its identification values and the
// gains before and after tuning (120 bytes; also the record of the
// adjustment-record file).
struct SDatRcrdAdjsted {
  char Comment[32];           // system code page, not necessarily terminated
  int16_t KindDat;            // attribute data: 0 standard, 1 custom
  int16_t VerFileAtr;         // versions of the three data files in use
  int16_t VerFileLimtr;
  int16_t VerFileAdjstManu;
  uint16_t NoModel;           // actuator model No. in the attribute data
  uint16_t NoLead;
  uint16_t NoStroke;
  uint16_t Stroke;            // mm (degrees for a rotary model)
  int32_t InrtiaIdent;        // identified Jt, 1e-9 kgm²
  int32_t TrqFrctnIdent;      // identified Dm, 1e-6 Nm
  int32_t ViscsIdent;         // identified Bm, 1e-9 Nms
  int32_t ValIdentSpare;
  int16_t NoGainSetBefore;    // -1 none
  int16_t GainPosBefore;      // servo gain number x 5 + 5
  int16_t GainFfBefore;       // 0..100
  int16_t GainVelPBefore;
  int16_t SpareBefore;
  uint8_t Reserved[6];
  int32_t GainVelIBefore;
  int16_t FilterTrqBefore;
  int16_t NoBandCrrntBefore;
  int16_t NoGainSetTuned;     // -1 none
  int16_t GainPosTuned;
  int16_t GainFfTuned;
  int16_t BandVelTuned;
  int16_t RateAttnTuned;      // %
  int16_t FilterTrqTuned;     // 0..2500
  int32_t FreqBreakPITuned;
  int16_t NoBandCrrntTuned;   // 0..4
  int16_t NoRule;             // simple-tuning rule 0..3, -1 none
  int32_t LoadCrrier;         // 0.001 kg (1e-6 kgm² rotary)
  int16_t FlgViscs;
  int16_t CodeMethod;         // -1, or manual tuning's start 0..6
  int16_t NoDirManual;
  int16_t NoContentsManual;
};
static_assert(sizeof(SDatRcrdAdjsted) == 120);
static_assert(offsetof(SDatRcrdAdjsted, KindDat) == 0x20);
static_assert(offsetof(SDatRcrdAdjsted, NoModel) == 0x28);
static_assert(offsetof(SDatRcrdAdjsted, Stroke) == 0x2e);
static_assert(offsetof(SDatRcrdAdjsted, InrtiaIdent) == 0x30);
static_assert(offsetof(SDatRcrdAdjsted, ValIdentSpare) == 0x3c);
static_assert(offsetof(SDatRcrdAdjsted, NoGainSetBefore) == 0x40);
static_assert(offsetof(SDatRcrdAdjsted, SpareBefore) == 0x48);
static_assert(offsetof(SDatRcrdAdjsted, GainVelIBefore) == 0x50);
static_assert(offsetof(SDatRcrdAdjsted, NoBandCrrntBefore) == 0x56);
static_assert(offsetof(SDatRcrdAdjsted, NoGainSetTuned) == 0x58);
static_assert(offsetof(SDatRcrdAdjsted, RateAttnTuned) == 0x60);
static_assert(offsetof(SDatRcrdAdjsted, FreqBreakPITuned) == 0x64);
static_assert(offsetof(SDatRcrdAdjsted, NoBandCrrntTuned) == 0x68);
static_assert(offsetof(SDatRcrdAdjsted, NoRule) == 0x6a);
static_assert(offsetof(SDatRcrdAdjsted, LoadCrrier) == 0x6c);
static_assert(offsetof(SDatRcrdAdjsted, FlgViscs) == 0x70);
static_assert(offsetof(SDatRcrdAdjsted, NoContentsManual) == 0x76);

// One manual-tuning adjuster (216 bytes); the library receives the array
// of six.
struct SDatAdjstr {
  int32_t BandMin;            // limiter data
  int32_t BandMax;
  double LimLo;
  double LimHi;
  int16_t FlgWidthDown;       // set by the library
  int16_t FlgWidthUp;
  uint8_t Unused28[4];
  int32_t BandMinRng;
  int32_t BandMaxRng;
  double BandNowReal;
  int32_t BandNow;
  int32_t BandBase;
  uint8_t Unused56[4];
  int32_t BandHigh;
  int32_t BandLow;
  int32_t BandScrollMin;
  int32_t BandScrollMax;
  int32_t DgrMax[4];
  int32_t DgrMin[4];
  int32_t FactorOvershoot;
  int32_t DgrDspBadMax[4];    // gauge data written by the library
  int32_t DgrDspBadMin[4];
  int32_t DgrDspGoodMax[4];
  int32_t DgrDspOvBadMax;
  int32_t DgrDspOvBadVal;
  int32_t DgrDspOvGoodVal;
  int32_t DgrDspOvGoodMin;
  int32_t DgrMarkA[4];
  int32_t DgrMarkB[4];
  int32_t MarkC;
  int32_t MarkD;
};
static_assert(sizeof(SDatAdjstr) == 216);
static_assert(offsetof(SDatAdjstr, LimLo) == 8);
static_assert(offsetof(SDatAdjstr, FlgWidthDown) == 24);
static_assert(offsetof(SDatAdjstr, FlgWidthUp) == 26);
static_assert(offsetof(SDatAdjstr, BandMinRng) == 32);
static_assert(offsetof(SDatAdjstr, BandNowReal) == 40);
static_assert(offsetof(SDatAdjstr, BandNow) == 48);
static_assert(offsetof(SDatAdjstr, BandBase) == 52);
static_assert(offsetof(SDatAdjstr, BandHigh) == 60);
static_assert(offsetof(SDatAdjstr, DgrMax) == 76);
static_assert(offsetof(SDatAdjstr, DgrMin) == 92);
static_assert(offsetof(SDatAdjstr, FactorOvershoot) == 108);
static_assert(offsetof(SDatAdjstr, DgrDspBadMax) == 112);
static_assert(offsetof(SDatAdjstr, DgrDspGoodMax) == 144);
static_assert(offsetof(SDatAdjstr, DgrDspOvBadMax) == 160);
static_assert(offsetof(SDatAdjstr, DgrDspOvGoodMin) == 172);
static_assert(offsetof(SDatAdjstr, DgrMarkA) == 176);
static_assert(offsetof(SDatAdjstr, DgrMarkB) == 192);
static_assert(offsetof(SDatAdjstr, MarkC) == 208);
static_assert(offsetof(SDatAdjstr, MarkD) == 212);

// A link between adjusters (56 bytes).
struct SDatAdjstrLink {
  uint16_t MaskLink;          // bit i: adjuster i moves with this link
  int16_t FlgWidthDown;       // set by the library
  int16_t FlgWidthUp;
  uint8_t Unused6[2];
  double RatioLink[6];        // band of adjuster i to the link's base adjuster
};
static_assert(sizeof(SDatAdjstrLink) == 56);
static_assert(offsetof(SDatAdjstrLink, FlgWidthUp) == 4);
static_assert(offsetof(SDatAdjstrLink, RatioLink) == 8);

// One run pattern of the cycle-time calculator in numbers, fields in order
// and naturally aligned.
struct SPtnRunTactTime {
  int32_t LoadCrrier;         // kg x 1000 (kgm² x 10^6 rotary)
  int32_t Distnc;             // 0.001 mm
  int32_t Vel;                // 0.001 mm/s
  uint16_t Acc;               // 0.01 G
  uint16_t Dcl;               // 0.01 G
  int32_t WidthPos;           // 0.001 mm
  uint8_t RatioSMotion;       // %, 0 or 100
  uint8_t FlgInc;
  int16_t NoGainSet;
  int32_t TimeDwell;          // 0.001 s
};
static_assert(sizeof(SPtnRunTactTime) == 28);
static_assert(offsetof(SPtnRunTactTime, Acc) == 12);
static_assert(offsetof(SPtnRunTactTime, WidthPos) == 16);
static_assert(offsetof(SPtnRunTactTime, RatioSMotion) == 20);
static_assert(offsetof(SPtnRunTactTime, NoGainSet) == 22);
static_assert(offsetof(SPtnRunTactTime, TimeDwell) == 24);

}  // namespace tavi
