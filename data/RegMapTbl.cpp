// The built-in register map: region definitions and the item table. The
// item table is built at compile time from one mnemonic list per region
// variant and a few rules (lengths, keys, writable items) so that the 779
// entries never have to be kept in step by hand.
#include "data/RegMap.h"

#include <initializer_list>
#include <string_view>

namespace tavi {

namespace {

// One region variant's items, in the order they are stored in the table.
struct VariantSrc {
  // Index into RegMapAreaTbl, not the region ID that the controller reports.
  int Area;
  int Variant;  // 1 or 2; 0 = both variants share these items
  // Exactly one space between mnemonics and none at either end: the parser and the counters both
  // take a space as the border between two items, so a doubled space would add an item with an
  // empty mnemonic.
  const char* Mnems;
};

// The row order is the storage order in RegMapItemTbl, and it does not follow the region numbers:
// region 11 variant 2 starts at item 477, region 12 variant 1 at 493, region 12 variant 2 at 575
// and region 11 variant 1 at 583. Inserting a mnemonic or moving a row shifts every later item, so
// the FirstItem values in RegMapAreaTbl must move with it. The item numbers in namespace mi count
// positions within these lists and depend on the order too.
constexpr VariantSrc kVariantSrc[] = {
    {0, 0, "SUPT DIAG MVPT SPTS CTYP SUP2"},
    {1, 0, "DSS1 DSS2 DSSE POSS ZONS DIPM DOPM SIPM SSSE PPST PPJD DILC DOLC PDST"},
    {2, 0,
     "CTCL MAXP PDE0 PDE1 CEEP REVP FPGA STIM STAT ALMC ACUR BCUR VLOG VMOT TPCB MXPT MXIO TDRD TMOT FPG1 "
     "FPG2 FPG3 FPG4 FPG5 FPG6 FPG7 PDE2 PDE3 PDE4 PDE5 PDE6 PDE7 PDE8 PDE9 PD10 PD11 PD12 PD13 PD14 PD15 "
     "PD16 PD17 PD18 PD19 PD20 PD21 PD22 PD23 CVER FBST FBVR SRWT TIMN ADMC MNMX MNPS MNI1 MNI2 MNPG MNRC "
     "VSNS VMSN TEMP VFSN TAKT MINV MINI MLTP VLSN CPOW FANS PCTE MTIM OSEC CETH ESLT TELT SSNS MRCT DACW "
     "MXPG ALMP PPMN MRMC PME0"},
    {3, 0,
     "PNOW DEVI VNOW CNOW MCUR MWAT MVOL MADC PNWP VNWP CNWF CPCN UAV0 UAV1 UAV2 UAV3 VAV0 VAV1 VAV2 VAV3 "
     "WAV0 WAV1 WAV2 WAV3 PDNW MSPD PCNW PCNP VOPL VCNW VOPP VCNP LCAP LCAD LDAT FBFC CAAV CCAV LCCB OLLV "
     "RADC MPPA UAE0 UAE1 UAE2 UAE3 VAE0 VAE1 VAE2 VAE3 WAE0 WAE1 WAE2 WAE3 CNW2 CNF2 OLCU OLVE"},
    {4, 0, "ALA ALC ALT"},
    {5, 0,
     "CTS1 CTS2 CTS3 CTS4 ACS1 ACS2 ACS3 ACS4 PRDT ACCL BISD BLNO ZDST ANA1 ANA2 ANA3 DEV0 DEV1 DEV2 DEV3 "
     "DEV4 DEV5 DEV6 DEV7 DEV8 DEV9 DEVA DEVB DEVC DEVD DEVE DEVF DV10 DV11 DV12 DV13"},
    {6, 0,
     "LIMM LIML LEAD MAXV MAXA MAXD ATYP MXPH MXPP SLMA MXPF CBLM CBLL CLBT STN1 STN2 CLD0 CLD1 CLD2 CLD3 "
     "ARTC ACRL ACOL CAOL RACC CATC ATIJ TMTE ECOM RPOS SEDV MXPV AKID TCPC TCOA"},
    {7, 0,
     "FPIO IOPN BRSL RTIM BGID SCDT SCST ZRMK INP VCMD ACMD SPOW DPOW CTLF PSHV IOJV IOJA OVRD SIVM ASOF "
     "SAFV IOV2 IOID IOD2 FI00 FI01 FI02 FI03 FO00 FO01 FO02 FO03 OMPV OMWT UMPV UMWT RONV ROFV ROND HCST "
     "HDTY DHTP EMWT ASO2 ASO3 FMOD NADR FBRS NTYP SPIO ADWT PASS FRTC FMNT IPAD SNMK DFGW RDAT TMCT ODOT "
     "AETC AEMC FANT FMLS FFAN SDDT TCWT TCTP THMT LSUL LEFL IOA2 BRS2 RTM2 BGI2 SIM2 MSA2 ECWT DACC FPRS "
     "LDFT PSTM LWDE RCRT PCOL RDRV RDRP RDCT RDSL"},
    {8, 0,
     "PHSP CPAC PSWT FLSL FLFC PLG0 VLPG VLPT TRQF MTYP ETYP EPLS SONT SOFT FSTP ORG OVCM OACC ODPW OTIM "
     "OFST OPLS ECNT SVET LDWT EMTQ AIOF TPRT CPMD CNUM CDEN VCRP PLFG FBPT CLPF TQLM EVLV CPFD PLPF SCRV "
     "PRST PTOF SCOF ZSCM URSD URSV SASD SASV VSTM DCET SDDM DSTT ZSDL ZSDM PSCT LSWT FFRC FRCG FCTH FETH "
     "FJMM FJML DC11 DC21 NPO1 NFG1 DC12 DC22 NPO2 NFG2 DC13 DC23 NPO3 NFG3 SVCM FNUM FDEN PLG1 PLF1 VLG1 "
     "VLT1 TRF1 CLP1 PLG2 PLF2 VLG2 VLT2 TRF2 CLP2 PLG3 PLF3 VLG3 VLT3 TRF3 CLP3 GCFT PODT ONCE GSUL GSPC "
     "GSIC OLWL LAPS BUDO BUPC BUIC BUVE MGCT SGCT SVLG SVLT SMCS FCNS FCBW FCPM FCDF BUFL SPAC ECN2 FRG1 "
     "FRG2 FRG3 FIAD WFSV WFCR MDCR DWFA DWFF UDST BRDT OLRS RSV RSV RSV RSV RSV RSV VMFT"},
    {9, 0, "ZNM ZNL"},
    {10, 0, "DRG1 DRG2 DRGE POSR DOCR GTV SRGE RMDI PEDI PPCT PDCT"},
    {11, 2, "PCMD VCMD ACMD DCMD INP SPOW DPOW PPOW CTLF LPOW RSV1 ZNMP ZNLP PRLD ZNML ZNLL"},
    {12, 1, "PCMD INP VCMD ACMD PPOW CTLF CEEP CSUM"},
    {13, 0,
     "PNOW ALMC DIPM DOPM DSS1 DSS2 DSSE STAT VNOW CNOW DEVI STIM SIPM ZONS POSS SSSE PNWP VNWP CNWF PDNW "
     "FBFC OLLV ALMP PPST PPJD PPMN"},
    {14, 0, "FLGS CKID AXNO PCB FVER UNIT PEID CEEP CTS1 CTS2 CTT1 CTT2 RSV2 RSV3 PSUM CSUM"},
    {15, 0, "PI00 PI01 PI02 PI03 PI04 PI05 PI06 PI07 PI08 PI09 PI10 PI11 PI12 PI13 PI14 PI15"},
    {16, 0, "PO00 PO01 PO02 PO03 PO04 PO05 PO06 PO07 PO08 PO09 PO10 PO11 PO12 PO13 PO14 PO15"},
    {12, 2, "PCMD INP VCMD ZNMP ZNLP ADCM PLOW CFCS"},
    {11, 1, "PCMD VCMD ACMD DCMD INP SPOW DPOW PPOW CTLF MODE RSV1"},
    {17, 0,
     "TLMC ODOM FMAX VMAX MMAX CMAX TTIM EMGC TEMP TTPM ADMX TARM TACM OLMX TOLM TLM2 ODO2 TIMN TFMX TVMX "
     "TMMX TCMX TLM3 ODO3 ACHT TFAN CAOC CAOH CAMV TMP2 TTP2 TMP3 CETS MNTF LDMX TLDM CPST CPRS CPED CPJO "
     "CPJN CLJO CLJN"},
    {18, 0,
     "PRDY SNNO LCAP PFDY VSNO ZRPV CAPV HLF1 HLF2 OFT2 RSV RSV RSV LSCA BCNT FILT OLOV OLUN CAOV CAUN "
     "BRGN DHTP RSV CEEP RSV CSUM CTYP FVER TMPS VINS VANS LCST ZRP2 LCAD RSV RSV RSV RSV RSV RSV RSV RSV"},
    {19, 0,
     "PORG AVCM AADC AEPS AMLD SVCM SADC SELD SEPS PVCM PADC PRLD PEPS PTIM PDLD PDPS PVC2 RS00 RS01 RS02 "
     "RS03 RS04 RS05 RS06 RS07 RS08 RS09 RS0A RS0B RS0C RS0D RS0E PRTM DVCM DADC DELD RVCM RADC JPSM JPSL "
     "JLDM JLDL CM00 CM01 CM02 CM03 CM04 CM05 CM06 CM07 CM08 CM09 CM0A CM0B CM0C CM0D CM0E CM0F PRGF PMCP "
     "RS10 RS11 RS12 CSUM"},
    {20, 0, "FBR0 FBR1 FBR2 FBR3 FBR4 FBR5 FBR6 FBR7 FBR8 FBR9 FBRA FBRB FBRC FBRD FBRE FBRF FBRX RSV"},
    {21, 0, "FBW0 FBW1 FBW2 FBW3 FBW4 FBW5 FBW6 FBW7 FBW8 FBW9 FBWA FBWB FBWC FBWD FBWE FBWF FBWX RSV"},
};

constexpr bool IsOneOf(std::string_view m, std::initializer_list<std::string_view> set) {
  for (auto s : set)
    if (s == m) return true;
  return false;
}

// Registers of an item when the controller gives no item length of its own.
constexpr uint16_t BuiltinLen(int area, std::string_view m) {
  // Regions not listed here have two registers per item. The result must add up to the record
  // length in RegMapAreaTbl: region 13 has 26 items, 14 of them double, which gives the 40
  // registers stated there. CheckAreas compares the sums at compile time, so a wrong length stops
  // the build except in region 11 variant 2.
  switch (area) {
    case 1: case 10: case 15: case 16: case 20: case 21:
      return 1;
    case 0:
      return IsOneOf(m, {"SUPT", "SUP2"}) ? 2 : 1;
    case 11:
      return IsOneOf(m, {"PCMD", "VCMD", "ACMD", "DCMD", "INP", "ZNMP", "ZNLP"}) ? 2 : 1;
    case 13:
      return IsOneOf(m, {"PNOW", "STAT", "VNOW", "CNOW", "DEVI", "STIM", "PNWP", "VNWP", "CNWF", "PDNW",
                         "FBFC", "OLLV", "ALMP", "PPMN"})
                 ? 2
                 : 1;
    case 18:
      return IsOneOf(m, {"SNNO", "LCAP", "ZRPV", "CAPV", "ZRP2", "LCAD"}) ? 2 : 1;
    default:
      return 2;
  }
}

// Key by which the controller's item list names item n of a variant.
constexpr uint16_t BuiltinKey(int area, int variant, int n) {
  // Here n counts from 0 within one list, while keys mostly count from 1. The special cases are
  // gaps in the numbering: in region 8 item 115 has key 116 and item 116 has key 119.
  switch (area) {
    case 8:
      return static_cast<uint16_t>(n >= 116 ? n + 3 : n + 1);  // keys 117, 118 name no item
    case 11:
      if (variant == 1) return static_cast<uint16_t>(n == 9 ? 14 : n + 1);  // MODE 14, RSV1 11
      return static_cast<uint16_t>(n >= 13 ? n + 2 : n + 1);               // key 14 unused
    // The keys of region 12 have no simple rule, so they are listed by item number. Both arrays
    // hold exactly the 8 items of their variant; a ninth mnemonic would index past the end, which
    // constant evaluation rejects.
    case 12: {
      constexpr uint16_t k1[8] = {1, 3, 4, 5, 7, 9, 10, 11};
      constexpr uint16_t k2[8] = {1, 3, 4, 12, 13, 14, 15, 16};
      return variant == 1 ? k1[n] : k2[n];
    }
    case 19:
      // The reserved items sit in the middle of the list but use up no key: item 16 has key 17,
      // and item 32 (PRTM) carries on with key 18, up to item 59 with key 45. All 18 reserved
      // items share key 0, so that key does not single out an item.
      if (n <= 16) return static_cast<uint16_t>(n + 1);
      if (n <= 31) return 0;  // RS00..RS0E
      if (n <= 59) return static_cast<uint16_t>(n - 14);
      if (n <= 62) return 0;  // RS10..RS12
      return 46;              // CSUM
    default:
      return static_cast<uint16_t>(n + 1);
  }
}

constexpr uint16_t BuiltinWritable(int area, int variant, std::string_view m) {
  // This flag concerns register writes only. DRGE and SRGE are 0 here although the program sets
  // bits in them, because those bits are written as coils. In region 12 the exception for CEEP and
  // CSUM applies to variant 1 alone.
  switch (area) {
    case 6: case 7: case 8: case 9: case 11: case 19:
      return 1;
    case 12:
      return (variant == 2 || !IsOneOf(m, {"CEEP", "CSUM"})) ? 1 : 0;
    case 10:
      return IsOneOf(m, {"DRGE", "SRGE", "PPCT"}) ? 0 : 1;
    default:
      return 0;
  }
}

// Parameter names and bit-name groups known for particular items.
struct ItemText {
  int Area;
  std::string_view Mnem;
  int16_t NameNo;
  int16_t BitGrp;
};
// Rows are matched by region and mnemonic together, since a mnemonic can occur in several regions:
// DSS1 needs a row for region 1 and another for region 13, and the CTS1 of region 14 gets no text
// from the row for region 5. Items without a row keep -1 in both fields.
constexpr ItemText kItemText[] = {
    {0, "SUPT", -1, 23}, {0, "SUP2", -1, 40}, {1, "DSS1", -1, 11}, {1, "DSSE", -1, 13},
    {13, "DSS1", -1, 11}, {13, "DSSE", -1, 13}, {5, "CTS1", 87, -1}, {6, "LIMM", 3, -1},
    {7, "FPIO", 9, 2}, {8, "ORG", 102, 10}, {10, "DRGE", -1, 21},
};

// Splits each list at its spaces and gives every mnemonic its length, key, write flag and texts
// from the rules above. The function runs at compile time, so storing beyond the 779 entries would
// be a build error rather than a memory overrun.
constexpr std::array<SRegMapItem, kQntRegItem> BuildItemTbl() {
  std::array<SRegMapItem, kQntRegItem> tbl{};
  // Index in the whole table, running on across the lists; n below restarts at 0 for each list,
  // because the key rules count within a variant.
  int pos = 0;
  for (const VariantSrc& src : kVariantSrc) {
    const std::string_view all(src.Mnems);
    size_t at = 0;
    int n = 0;
    while (at < all.size()) {
      size_t end = all.find(' ', at);
      // The last mnemonic has no space after it. Its end becomes the list length, and the
      // following step to end + 1 then finishes the loop.
      if (end == std::string_view::npos) end = all.size();
      const std::string_view m = all.substr(at, end - at);
      at = end + 1;
      SRegMapItem it{};
      // A three-letter mnemonic such as INP leaves the fourth place zero. The fifth element is
      // never written, so the zero from the initialisation always terminates the text.
      for (size_t i = 0; i < m.size() && i < 4; ++i) it.Mnem[i] = static_cast<char16_t>(m[i]);
      it.Len = BuiltinLen(src.Area, m);
      it.Key = BuiltinKey(src.Area, src.Variant, n);
      it.Writable = BuiltinWritable(src.Area, src.Variant, m);
      it.NameNo = -1;
      it.BitGrp = -1;
      for (const ItemText& t : kItemText)
        if (t.Area == src.Area && t.Mnem == m) {
          it.NameNo = t.NameNo;
          it.BitGrp = t.BitGrp;
        }
      tbl[pos++] = it;
      ++n;
    }
  }
  return tbl;
}

constexpr int CountItems() {
  int total = 0;
  for (const VariantSrc& src : kVariantSrc) {
    const std::string_view all(src.Mnems);
    // A list with k spaces holds k + 1 items: "ZNM ZNL" has one space and gives 2.
    int n = 1;
    for (char c : all)
      if (c == ' ') ++n;
    total += n;
  }
  return total;
}
// Catches lists that are too short in particular: BuildItemTbl would accept them and leave zeroed
// entries at the end of the table.
static_assert(CountItems() == kQntRegItem, "the item lists must hold 779 items");

}  // namespace

// Each row gives ID, format, item count, first item and record length, and its position is the
// RegArea number. A region with a single layout repeats it, so that either variant index is valid.
// Regions 0 and 6 share one item list, of which variant index 0 uses only the beginning; regions
// 11 and 12 have a separate list per variant. The extern keeps external linkage, which constexpr
// alone would not give.
extern constexpr std::array<std::array<SRegMapArea, 2>, kQntRegArea> RegMapAreaTbl = {{
    {{{0x0001, 0x0000, 3, 0, 4}, {0x0001, 0x0100, 6, 0, 8}}},
    {{{0x0002, 0x0000, 14, 6, 14}, {0x0002, 0x0000, 14, 6, 14}}},
    {{{0x0003, 0x0000, 85, 20, 170}, {0x0003, 0x0000, 85, 20, 170}}},
    {{{0x0004, 0x0000, 58, 105, 116}, {0x0004, 0x0000, 58, 105, 116}}},
    {{{0x0005, 0x0000, 3, 163, 6}, {0x0005, 0x0000, 3, 163, 6}}},
    {{{0x0006, 0x0000, 36, 166, 72}, {0x0006, 0x0000, 36, 166, 72}}},
    {{{0x0007, 0x0000, 7, 202, 14}, {0x0007, 0x0100, 35, 202, 70}}},
    {{{0x0008, 0x0000, 89, 237, 178}, {0x0008, 0x0000, 89, 237, 178}}},
    {{{0x0009, 0x0000, 138, 326, 276}, {0x0009, 0x0000, 138, 326, 276}}},
    {{{0x000C, 0x0000, 2, 464, 4}, {0x000C, 0x0000, 2, 464, 4}}},
    {{{0x000D, 0x0000, 11, 466, 11}, {0x000D, 0x0000, 11, 466, 11}}},
    {{{0x000F, 0x0000, 11, 583, 16}, {0x000F, 0x0100, 16, 477, 20}}},
    {{{0x0010, 0x0000, 8, 493, 16}, {0x0010, 0x0100, 8, 575, 16}}},
    {{{0x0101, 0x0000, 26, 501, 40}, {0x0101, 0x0000, 26, 501, 40}}},
    {{{0x0100, 0x0000, 16, 527, 32}, {0x0100, 0x0000, 16, 527, 32}}},
    {{{0x0013, 0x0000, 16, 543, 16}, {0x0013, 0x0000, 16, 543, 16}}},
    {{{0x0014, 0x0000, 16, 559, 16}, {0x0014, 0x0000, 16, 559, 16}}},
    {{{0x0200, 0x0000, 43, 594, 86}, {0x0200, 0x0000, 43, 594, 86}}},
    {{{0x0000, 0x0000, 42, 637, 48}, {0x0000, 0x0000, 42, 637, 48}}},
    {{{0x0016, 0x0000, 64, 679, 128}, {0x0016, 0x0000, 64, 679, 128}}},
    {{{0x0000, 0x0000, 18, 743, 18}, {0x0000, 0x0000, 18, 743, 18}}},
    {{{0x0000, 0x0000, 18, 761, 18}, {0x0000, 0x0000, 18, 761, 18}}},
}};

extern constexpr std::array<SRegMapItem, kQntRegItem> RegMapItemTbl = BuildItemTbl();

namespace {

// Each variant's items start where the region table says, and (except for
// the direct-move layout of format 0x01xx, whose items are always named by
// an item list) fill exactly one record.
constexpr bool CheckAreas() {
  // Expected first item of the next list. Requiring FirstItem to equal it rules out gaps and
  // overlaps between the lists.
  int pos = 0;
  for (const VariantSrc& src : kVariantSrc) {
    const std::string_view all(src.Mnems);
    int n = 1;
    for (char c : all)
      if (c == ' ') ++n;
    // Lists are numbered 1 and 2 but the table is indexed 0 and 1. A shared list (0) is checked in
    // full against index 1, the longer layout in regions 0 and 6; for index 0 the test below
    // compares just the first item.
    const int v = src.Variant == 1 ? 0 : 1;
    const SRegMapArea& a = RegMapAreaTbl[src.Area][v];
    if (a.FirstItem != pos || a.ItemCnt != n) return false;
    if (src.Variant == 0 && RegMapAreaTbl[src.Area][0].FirstItem != pos) return false;
    int len = 0;
    for (int i = 0; i < n; ++i) len += RegMapItemTbl[pos + i].Len;
    if (len != a.RecLen && !(src.Area == 11 && src.Variant == 2)) return false;
    pos += n;
  }
  // Variant 1 of regions 0 and 6 takes the first items of variant 2.
  int len0 = 0;
  // The first 3 items of region 0 take 2 + 1 + 1 = 4 registers, the record length of its shorter
  // layout.
  for (int i = 0; i < RegMapAreaTbl[0][0].ItemCnt; ++i) len0 += RegMapItemTbl[i].Len;
  int len6 = 0;
  // 202 is the FirstItem of region 6, written out as a number; it has to follow when items are
  // added or removed in an earlier list.
  for (int i = 0; i < RegMapAreaTbl[6][0].ItemCnt; ++i) len6 += RegMapItemTbl[202 + i].Len;
  return pos == kQntRegItem && len0 == RegMapAreaTbl[0][0].RecLen && len6 == RegMapAreaTbl[6][0].RecLen;
}
static_assert(CheckAreas(), "region table and item lists disagree");

// Bit names known by name; every other bit of every group has none.
struct BitName {
  int Group;
  int Bit;
  const char16_t* Name;
};
// Group and bit give the index in RegBitNameTbl: bit 6 of group 40 is entry 40 x 32 + 6 = 1286 of
// 1312.
constexpr BitName kBitNames[] = {
    {13, 8, u"PMSS"}, {13, 15, u"EMGP"}, {40, 6, u"UNIT"}, {40, 20, u"SPRS"},
};

constexpr std::array<const char16_t*, kQntBitNameGrp * 32> BuildBitNameTbl() {
  std::array<const char16_t*, kQntBitNameGrp * 32> t{};
  // Fills in the empty text first, so that a bit without a name yields a valid string and not a
  // null pointer.
  for (auto& n : t) n = u"";
  for (const BitName& b : kBitNames) t[b.Group * 32 + b.Bit] = b.Name;
  return t;
}

}  // namespace

extern constexpr std::array<const char16_t*, kQntBitNameGrp * 32> RegBitNameTbl = BuildBitNameTbl();

const char16_t* RegBitName(int group, int bit) {
  // An item's BitGrp of -1 can be passed straight in and gives the empty text. The result points
  // to a string literal, so the caller neither frees it nor needs to copy it.
  if (group < 0 || group >= kQntBitNameGrp || bit < 0 || bit > 31) return u"";
  return RegBitNameTbl[group * 32 + bit];
}

extern constexpr std::array<SInfoArea, 5> InfoAreaTbl = {{{418, 5}, {419, 6}, {420, 7}, {421, 8}, {422, 9}}};

int MatchAreaVariant(int region, uint16_t format) {
  // Only the high byte counts: 0x0105 selects variant 1 of region 12 just as 0x0100 does. Where
  // both entries have the same format the loop stops at 0, and a reported 0x0100 for such a region
  // gives -1.
  if (region < 0 || region >= kQntRegArea) return -1;
  for (int v = 0; v < 2; ++v)
    if ((RegMapAreaTbl[region][v].Format >> 8) == (format >> 8)) return v;
  return -1;
}

}  // namespace tavi
