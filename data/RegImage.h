#pragma once
// Register image and register map of an axis (fields of SAxisData).
//
// The image holds all 65,536 registers of a register controller, indexed
// by register address; a 32-bit value takes two registers, high word
// first. The map says where each built-in item lives: items are addressed
// as (region 0..21, item number in the region's variant in use, record).
// Every accessor takes the axis' record lock and checks its arguments: an
// item the controller does not have, a record outside the region, a bad
// axis, region or register reads as 0 and is never written.
#include <cstdint>

#include "data/AxisData.h"
#include "data/PrssPrg.h"
#include "data/RegMap.h"

namespace tavi {

// ---- Register image ------------------------------------------------------------

void SetRegImgVal(int axis, int address, uint16_t value);
int GetRegImgVal(int axis, int address, uint16_t* value);         // 0, or -1 (value 0)
void SetRegImgLong(int axis, int address, int32_t value);          // a = high, a + 1 = low word
int GetRegImgLong(int axis, int address, int32_t* value);          // address 0xFFFF reads 0

// ---- Map items ---------------------------------------------------------------------

// Address of the item in the record (item address + record x stride); 0
// when the item has no address, the record lies outside the region or the
// span would run past register 65,535. Returns 0, or -1 for bad arguments.
int GetMapItemAddr(int axis, int region, int item, int record, uint16_t* address);
int GetMapItemLen(int axis, int region, int item, uint16_t* length);
int GetMapItemSpan(int axis, int region, int item, int record, uint16_t* address, uint16_t* length);
int GetMapItemVal(int axis, int region, int item, int record, uint16_t* value);
int GetMapItemLong(int axis, int region, int item, int record, int32_t* value);
// Stores the value at the item's address: a two-register item high word
// first, a one-register item its low half (never the register after it).
// -1 when the item has no address there.
int SetMapItemLong(int axis, int region, int item, int record, int32_t value);
// The same for record 0 of an item named by its mnemonic reference: the
// value (0 when absent), and whether the item has an address.
int32_t MapItemLong(int axis, MapItemRef it);
uint16_t MapItemVal(int axis, MapItemRef it);
bool HasMapItem(int axis, MapItemRef it);
void SetMapItemDef(int axis, int region, int item, uint16_t address, uint16_t length);

void SetWatchRegAddr(int axis, uint16_t address);
int GetWatchRegAddr(int axis, uint16_t* address);

// ---- Regions -----------------------------------------------------------------------

void SetAreaField(int axis, int region, int word, uint16_t value);
int32_t GetAreaField(int axis, int region, int word);               // 0..65535
void SetAreaDef(int axis, int region, const SRegMapArea& def);     // ignored unless it lies in the item table
int GetAreaDef(int axis, int region, SRegMapArea* def);
// Registers per record: item length x item count with an item list, else
// the record length of the variant in use.
int GetAreaStride(int axis, int region, int32_t* stride);
// Stride x record count, also the result; 0 for a region that would run
// past register 65,535.
int32_t GetAreaLen(int axis, int region, int32_t* length);
int GetAreaSpan(int axis, int region, uint16_t* start, int32_t* length);
// Region and item of a register of an axis, looked up under one lock: 0
// when one of the axis' regions holds it (the item is the first whose last
// register in some record is the address, else 0), -1 when none does or
// the address lies in the map directory (registers up to 7 + entries x
// registers per entry, words 1 and 2 of the image).
int FindAreaItemOfRegister(int axis, uint32_t address, int* region, int* item);

// Item number of the item with that key in the region's variant in use,
// -1 when none; *def receives the item's built-in definition.
int FindRegMapItem(int axis, int region, int key, SRegMapItem* def = nullptr);
// Coil of bit b of an item (record 0): first coil + (item address - start)
// x 16 + b; 0 when the region has no coils or no start, the item no
// address, or the number does not fit 16 bits.
int ItemCoilNo(int axis, int region, int item, int bit, uint16_t* coil);
// 32-bit value of element n of information area 0..4 (item n mod item
// count of record n div item count of its region); 0 when absent.
int32_t InfoAreaItemLong(int axis, int area, int n);
// Index into RegMapItemTbl of the built-in item holding the register, -1 none.
int FindRegMapItemIdx(int axis, int address);

// ---- Installing the controller's own report (connection scan) ----------------------

// From the map header and directory in the image (register 1 = registers
// per entry, register 2 = entries, entries from register 8): fills the
// region directory and the variant in use of every reported region and sets
// up the three fixed regions. Returns 0, or 784 (unsupported) when a region
// is reported twice, its format matches neither variant, or the report's
// spans overlap each other, the header, the directory or the fixed blocks,
// or run past register 65,535; the map is then left empty.
int BuildMapDirectory(int axis);
// From the directory and the item lists in the image: the register address
// of every item the controller has. With an item list the listed items in
// list order, each as long as the reported item length (region 19 by list
// position); without one the built-in items one after another within the
// record. Returns 0, or 784 when the directory is not sound (map left empty).
int BuildMapItems(int axis);

// ---- Records from the image ----------------------------------------------------------

// One position decoded from region 12 record n; a cleared record when the
// region's layout is unknown. Push values as PntPush.h tells for the axis's
// model and the record. Returns 0, or -1 for bad arguments.
int GetPntDatFromImg(int axis, int n, SPntDat* out);
// One press program from region 19 record n (record cleared first).
int GetPrssPrgFromImg(int axis, int n, SPrssPrg* out);
// A record without push takes the axis' positioning band INP (7,8).
void SetPntDefaultBand(SPntDat* rec, int axis);

}  // namespace tavi
