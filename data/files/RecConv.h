#pragma once
// Converters between the register form of positions and press programs
// (records of 32-bit items, two registers each, high word first, in the
// order the controller's item list gives) and the fixed records the editors
// work on: SPntDat and SPrssPrg. The register side is a register dump
// (RegDump.h) or a press-program block; the same conversions on the live
// register image are RegImage.h's.
#include <cstdint>

#include "data/PntDat.h"
#include "data/PntPush.h"
#include "data/PrssPrg.h"

namespace tavi {

constexpr int kQntPntRawItem = 8;     // items of a position record
constexpr int kQntPrssPrgReg = 128;   // registers of a press-program block
constexpr int kQntPrgFileWord = kQntPrssPrgMax * kQntPrssPrgReg;  // 8,192 words of a program file
constexpr uint16_t kRegPrgFileFirst = 0x1000;                      // address of slot 0 in program files

// ---- Positions ---------------------------------------------------------------------------

// Positions of a dump; out holds 768 records. The count is MAXP (the item
// with key 2 of the dump's region 2) limited to 0..768; 0 when the dump has
// no MAXP, no position region or one of unknown layout. Records that would
// lie past the last register are not read.
int32_t DumpToPntDat(const uint16_t* values, SPntDat* out);
// The same with the record count of the dump's position region (at most 768).
// The push values of each record as PntPush.h tells for the model row the
// dump belongs to (-1: every record in 1/255); a second-family history
// that an earlier build wrote in 1/255 reads in 1/255.
int32_t DumpToPntDatAll(const uint16_t* values, SPntDat* out, int modelRow = -1);

// One raw record (items in built-in order of the layout) into *out; the
// record's fields not named by the layout are left as they are. A format
// whose high byte is neither 0 nor 1 changes nothing. push: the form of
// item 6 in the 0x01xx layout.
void PntRawToPntDat(const uint32_t raw[kQntPntRawItem], SPntDat* out, uint16_t format,
                    EPushItem push = EPushItem::kScaled);
// The inverse, for count records numbered from firstRec, of an axis of the
// model row (-1: every record's push in 1/255); a record whose speed is 0
// gives an all-zero raw record.
void PntDatToRaw(const SPntDat* recs, uint32_t (*raw)[kQntPntRawItem], uint16_t format, int count,
                 int modelRow = -1, int firstRec = 0);

// Rescales position, band and both zones of count records from one number
// of decimals to another (2 or 3): dividing truncates toward zero,
// multiplying is refused (-1, records unchanged) when a value would not fit
// 32 bits. 0 on success.
int ConvPntDatDecimals(SPntDat* recs, int count, int fromDec, int toDec);

// Position decimals a dump must carry for the axis: 3 when the axis has
// SUP2 bit 6 and the dump's ATYP has bit 12, else 2.
int PntDumpDecimals(int axis, const uint16_t* values);

// Makes the positions of a dump restorable to an axis whose position
// decimals may differ from the records': when they differ, the records are
// rescaled and written back into the dump's position region, encoded in the
// axis's own position layout. Going to fewer decimals loses the last digit:
// callers ask first (message 1225) when PntDumpDecimals is below the
// records' decimals. 0; -1 when the dump's position region is absent or
// unknown, or a value would not fit.
int PntDatToDump(int axis, uint16_t* values, const SPntDat* recs, int count, int decimals);

// ---- Press programs --------------------------------------------------------------------

// Press programs of a dump (out holds 64); the record count of the dump's
// region 19, at most 64; 0 when absent or of unknown layout.
int32_t DumpToPrssPrg(const uint16_t* values, SPrssPrg* out);

// The 128-register block of a program: items d0..d59 from the record,
// reserved items and d60..d63 zero. The comment is cut at its first NUL
// and packed four bytes to an item, first byte most significant.
void PrssPrgRecToRegs(uint16_t block[kQntPrssPrgReg], const SPrssPrg& rec);

// Puts the block of program prgNo into a program-file buffer of 8,192
// words at slot (prgNo mod 512). -1 (buffer untouched) when that slot is not
// one of the 64 slots of the buffer.
int PutPrssPrgInFileBuf(uint16_t* fileBuf, const SPrssPrg& rec, int prgNo);

// Number of press programs of an axis: MXPG (2,80); above 64 or negative
// gives 64.
int32_t PrssPrgCount(int axis);

// The PIO functions of input and output ports 0..7 that a parameter
// file's register image (65,536 registers) holds in items (7,24), (7,25)
// and (7,28), (7,29), each register high byte first. 0; -1 when the file's
// PIO pattern (7,1) is missing or not `pattern`; 269 when region 7's
// entry, its item list or the values it names lie outside the image, or the
// port items are missing. The ports are written only on 0.
constexpr int kQntPioCstmPort = 8;
int DumpToPioPorts(const uint16_t* values, int pattern, uint8_t in[kQntPioCstmPort], uint8_t out[kQntPioCstmPort]);

}  // namespace tavi
