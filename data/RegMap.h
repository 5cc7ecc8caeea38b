#pragma once
// Built-in knowledge of the register map of the register (Modbus)
// controllers: 22 regions in up to two layout variants and 779 named items.
// An item is addressed as (region, item, record); the controller's own
// report at connection says where each region starts and which items it
// implements (see AxisData.h: BuildMapDirectory, BuildMapItems).
#include <array>
#include <cstdint>

namespace tavi {

constexpr int kQntRegArea = 22;     // built-in regions
constexpr int kQntRegItem = 779;    // built-in items
constexpr int kQntRegImg = 65536;   // registers of a register image
constexpr int kQntAreaField = 8;    // words of one region directory entry
constexpr int kQntBitNameGrp = 41;  // groups of 32 bit names

// Region indexes.
enum RegArea : int {
  kAreaSupport = 0,     // ID 0x0001 support flags
  kAreaDevStat = 1,     // 0x0002 device status
  kAreaCntlrInfo = 2,   // 0x0003 controller information
  kAreaMonit = 3,       // 0x0004 monitor values
  kAreaAlmHist = 4,     // 0x0005 alarm history
  kAreaMfgInfo = 5,     // 0x0006 manufacturing information
  kAreaAxisInfo = 6,    // 0x0007 axis information
  kAreaCntlrPara = 7,   // 0x0008 controller control parameters
  kAreaDrvPara = 8,     // 0x0009 driver control parameters
  kAreaZone = 9,        // 0x000C zone control
  kAreaCtlWord = 10,    // 0x000D control words (coils)
  kAreaDirectMove = 11, // 0x000F direct move command
  kAreaPnt = 12,        // 0x0010 positions
  kAreaStat = 13,       // 0x0101 status block of the polling timer
  kAreaIdent = 14,      // 0x0100 identification
  kAreaInptFnc = 15,    // 0x0013 input port functions
  kAreaOutFnc = 16,     // 0x0014 output port functions
  kAreaMainte = 17,     // 0x0200 maintenance information
  kAreaLoadCell = 18,   // fixed at 0xC900
  kAreaPrssPrg = 19,    // 0x0016 press programs
  kAreaFbRead = 20,     // fixed at 0xC000
  kAreaFbWrite = 21,    // fixed at 0xC100
};

// Words of a region directory entry (SAxisData::MapArea).
enum AreaField : int {
  kAreaFldId = 0,
  kAreaFldFormat = 1,
  kAreaFldItemCnt = 2,
  kAreaFldRecCnt = 3,
  kAreaFldStart = 4,
  kAreaFldItemList = 5,
  kAreaFldCoil = 6,
  kAreaFldItemLen = 7,
};

// Start registers of the three regions the controller does not report.
constexpr uint16_t kRegLoadCellStart = 0xC900;
constexpr uint16_t kRegFbReadStart = 0xC000;
constexpr uint16_t kRegFbWriteStart = 0xC100;
// Two registers of further controller information on model rows 16, 17 and 43.
constexpr uint16_t kRegExtInfo = 0xF300;

struct SRegMapArea {
  uint16_t Id;         // region ID; 0 for the fixed regions
  uint16_t Format;     // compared by its high byte
  uint16_t ItemCnt;    // items of the variant
  uint16_t FirstItem;  // index of its first item in RegMapItemTbl
  uint16_t RecLen;     // record length in registers
};

struct SRegMapItem {
  uint16_t Key;       // number by which the controller's item list names it
  uint16_t Len;       // registers, 1 or 2
  uint16_t Writable;  // 0/1: register writes allowed
  char16_t Mnem[5];   // four-letter mnemonic, zero-terminated
  int16_t NameNo;     // parameter-name slice index, -1 none
  int16_t BitGrp;     // bit-name group, -1 none
};

// Built-in region definitions: [region][variant].
extern const std::array<std::array<SRegMapArea, 2>, kQntRegArea> RegMapAreaTbl;
// Built-in items, each variant's items stored consecutively from its first item.
extern const std::array<SRegMapItem, kQntRegItem> RegMapItemTbl;

// Bit names of the register map: entry 32 g + b names bit b of group g
// (an empty text: no name).
extern const std::array<const char16_t*, kQntBitNameGrp * 32> RegBitNameTbl;
// The same with its arguments checked: an empty text when the group, the
// bit or the name does not exist.
const char16_t* RegBitName(int group, int bit);

// The five information regions in transfer order: (title message, region).
struct SInfoArea {
  int32_t MsgNo;
  int32_t Area;
};
extern const std::array<SInfoArea, 5> InfoAreaTbl;

// Index of the built-in variant of a region whose format has the same high
// byte as the reported format: 0, 1, or -1 when neither matches.
int MatchAreaVariant(int region, uint16_t format);

// Items by mnemonic, as (region, item). Other code names map items through
// these rather than through bare numbers.
struct MapItemRef {
  int Area;
  int Item;
};
namespace mi {
constexpr MapItemRef SUPT{0, 0}, MVPT{0, 2}, SPTS{0, 3}, SUP2{0, 5};
constexpr MapItemRef DSS1_1{1, 0}, DSSE_1{1, 2};
constexpr MapItemRef CTCL{2, 0}, MAXP{2, 1}, PDE0{2, 2}, PDE1{2, 3}, VLOG{2, 12}, VMOT{2, 13}, TPCB{2, 14},
    MXPT{2, 15}, MXIO{2, 16}, CVER{2, 48}, SRWT{2, 51}, TIMN{2, 52}, MNMX{2, 54}, MNPS{2, 55}, MNRC{2, 59},
    VSNS{2, 60}, VMSN{2, 61}, TEMP{2, 62}, VFSN{2, 63}, TAKT{2, 64}, MINV{2, 65}, MINI{2, 66}, MTIM{2, 72},
    MRCT{2, 78}, MXPG{2, 80}, MRMC{2, 83}, PME0{2, 84};
constexpr MapItemRef MCUR{3, 4}, CNWF_3{3, 10};
constexpr MapItemRef ALT{4, 2};
constexpr MapItemRef CTS1_5{5, 0}, ACS1{5, 4}, PRDT{5, 8}, ACCL{5, 9}, ANA1{5, 13}, ANA2{5, 14}, ANA3{5, 15},
    DEV0{5, 16};
constexpr MapItemRef LIMM{6, 0}, LIML{6, 1}, LEAD{6, 2}, MAXV{6, 3}, MAXA{6, 4}, MAXD{6, 5}, ATYP{6, 6},
    MXPP{6, 8};
constexpr MapItemRef FPIO{7, 0}, IOPN{7, 1}, BGID{7, 4}, INP{7, 8}, VCMD{7, 9}, ACMD{7, 10}, SPOW{7, 11},
    DPOW{7, 12}, CTLF{7, 13}, FMOD{7, 45}, NTYP{7, 48}, SPIO{7, 49}, PASS{7, 51}, FMNT{7, 53};
constexpr MapItemRef PLG0{8, 5}, VLPG{8, 6}, EPLS{8, 11}, ORG{8, 15}, SVET{8, 23}, PLFG{8, 32}, SCRV{8, 39}, GSUL{8, 98},
    BUDO{8, 103};
constexpr MapItemRef DRG1{10, 0}, DRG2{10, 1}, DRGE{10, 2}, SRGE{10, 6};
constexpr MapItemRef PNOW{13, 0}, ALMC{13, 1}, DIPM{13, 2}, DOPM{13, 3}, DSS1{13, 4}, DSSE{13, 6},
    STAT{13, 7}, VNOW{13, 8}, CNOW{13, 9}, DEVI{13, 10}, STIM{13, 11}, PNWP{13, 16}, VNWP{13, 17}, CNWF{13, 18}, ALMP{13, 22}, PPST{13, 23};
constexpr MapItemRef PCB{14, 3}, FVER{14, 4}, CTS1{14, 8}, CTS2{14, 9}, CTT1{14, 10}, CTT2{14, 11};
constexpr MapItemRef TLMC{17, 0}, ODOM{17, 1}, TIMN_17{17, 17}, TLM3{17, 22}, ODO3{17, 23}, ACHT{17, 24},
    TFAN{17, 25};
constexpr MapItemRef PRTM{19, 32}, CM00{19, 42}, CM0F{19, 57}, PMCP{19, 59};
}  // namespace mi

// Coils the program writes: bits of the control words DRG1 (10,0), DRGE
// (10,2) and SRGE (10,6), written with ModbusWriteCoilAt and recognised
// again in the controller's echo.
constexpr int kDrg1MoveBit = 11;        // DRG1: a move command; its echo when on accepts it
constexpr int kDrgeSaveParaBit = 8;     // DRGE: save the parameters to non-volatile memory
constexpr int kDrgeSavePntBit = 9;      // DRGE: save the positions
constexpr int kDrgeNameEditBit = 11;    // DRGE: the manufacturing region (axis name) may be written
constexpr int kDrgeStopBit = 12;        // DRGE: stop the motion
constexpr int kDrgeDirectMoveBit = 14;  // DRGE: start the direct move
constexpr int kSrgeTeachBit = 9;        // SRGE of a small controller: on in a teach mode

}  // namespace tavi
