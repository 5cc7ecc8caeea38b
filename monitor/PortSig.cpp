/*
 * Works out what the port grids show: row counts, signal names, the status bit behind each row,
 * and captions. Signal texts come by one of two paths, from reported function words or from a
 * built-in set chosen by LegacySigSet, and both fill the same SPortSigs, so the reader of a row
 * need not know the source. PortRowOn then tests the row's bit in a status word; for the old
 * protocol AsciiInWord and AsciiOutWord first pack the scattered port bits into such a word.
 */
#include "monitor/PortSig.h"

#include <algorithm>

#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "data/PioSig.h"

namespace tavi {

namespace {

constexpr int kMsgUnknownFnc = 489;  // "????"
constexpr int kSigUndef = 143;       // "(未定義)" in the I/O signal slice (message 2777)
constexpr int kMsgUnused = 230;      // "(未使用)"
constexpr int kMsgReserved = 733;    // "(予約)"

// Every built-in port gets the same description message; only the name and the bit differ.
constexpr SLegacySig S(int name, int bit) { return SLegacySig{int16_t(name), int16_t(kMsgUnused), int8_t(bit)}; }

// Sets 0-2: every entry on bit 0 (old-protocol rows map bits by position).
template <class... N>
constexpr std::array<SLegacySig, 20> Bit0(N... names) {
  // The array takes at most 20 names, ten inputs then ten outputs. Fewer would compile and leave
  // zeroed entries with name message 0.
  return {S(names, 0)...};
}

constexpr int X = -1;  // no bit

// Map of a PIO pattern to a set: pairs searched in order.
struct SPatternMap {
  int32_t Pattern;
  int Set;
};
// The entry for -1 matches only a pattern of exactly -1 and is no wildcard: -1 gives set 9, while
// an unlisted 6 falls back to set 3.
constexpr SPatternMap kMapA[] = {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {-1, 9}};
constexpr int kMapADefault = 3;
constexpr SPatternMap kMapB[] = {{0, 10}, {1, 11}, {2, 12}, {-1, 13}};
constexpr int kMapBDefault = 10;

// The first matching pair decides. If its set lies outside the table, the fallback is returned and
// later pairs are not tried.
template <int N>
int SearchMap(const SPatternMap (&map)[N], int32_t pattern, int fallback) {
  for (const SPatternMap& p : map)
    if (p.Pattern == pattern) return p.Set < kQntLegacySet ? p.Set : fallback;
  return fallback;
}

}  // namespace

// clang-format off
const std::array<std::array<SLegacySig, 2 * kQntLegacyPort>, kQntLegacySet> LegacyPioSigSetTbl = {{
    Bit0(231, 232, 234, 235, 230, 230, 259, 230, 230, 260, 231, 232, 234, 235, 230, 230, 261, 262, 242, 243),
    Bit0(231, 232, 234, 235, 230, 230, 259, 244, 245, 260, 231, 232, 234, 235, 230, 230, 261, 262, 242, 243),
    Bit0(231, 232, 234, 235, 236, 237, 259, 244, 245, 260, 231, 232, 234, 235, 236, 237, 261, 262, 242, 243),
    {S(231, 1), S(232, 2), S(234, 3), S(235, 4), S(230, X), S(230, X), S(259, 0), S(230, X), S(230, X), S(260, 7),
     S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(230, X), S(230, X), S(261, 4), S(262, 5), S(242, 6), S(243, 7)},
    {S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(230, 4), S(260, 5), S(259, 6), S(246, 7), S(245, 8), S(244, 9),
     S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(242, 4), S(247, 5), S(261, 6), S(262, 7), S(248, 8), S(243, 9)},
    {S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(236, 4), S(237, 5), S(259, 6), S(246, 7), S(260, 8), S(244, 9),
     S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(236, 4), S(237, 5), S(261, 6), S(262, 7), S(247, 8), S(243, 9)},
    {S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(230, 4), S(260, 5), S(259, 6), S(246, 7), S(245, 8), S(244, 9),
     S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(263, 4), S(264, 5), S(261, 6), S(262, 7), S(248, 8), S(243, 9)},
    {S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(249, 4), S(250, 5), S(251, 6), S(246, 7), S(245, 8), S(252, 9),
     S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(253, 4), S(247, 5), S(254, 6), S(262, 7), S(248, 8), S(243, 9)},
    {S(255, 0), S(256, 1), S(257, 2), S(258, 3), S(230, 4), S(260, 5), S(230, 6), S(230, 7), S(230, 8), S(244, 9),
     S(469, 0), S(231, 1), S(232, 2), S(233, 3), S(242, 4), S(247, 5), S(261, 6), S(262, 7), S(248, 8), S(243, 9)},
    {S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(236, 4), S(237, 5), S(238, 6), S(239, 7), S(240, 8), S(241, 9),
     S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(236, 4), S(237, 5), S(238, 6), S(239, 7), S(240, 8), S(241, 9)},
    {S(231, 0), S(232, 1), S(234, 2), S(246, 3), S(230, X), S(230, X), S(259, 6), S(230, X), S(230, X), S(260, 9),
     S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(261, 6), S(262, 7), S(242, 8), S(243, 9)},
    {S(255, 0), S(256, 1), S(257, 2), S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(260, 9),
     S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(469, 6), S(231, 7), S(232, 8), S(243, 9)},
    {S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(230, X), S(230, X), S(259, 6), S(230, X), S(230, X), S(260, 9),
     S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(261, 6), S(262, 7), S(242, 8), S(243, 9)},
    {S(231, 0), S(232, 1), S(234, 2), S(235, 3), S(230, X), S(230, X), S(236, 6), S(230, X), S(230, X), S(237, 9),
     S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(230, X), S(231, 6), S(232, 7), S(234, 8), S(235, 9)},
}};

// Bits 5, 6, 10, 13 and 15 hold the reserved message themselves, so those rows read as reserved
// even when SPTS has the bit set.
const std::array<int16_t, 16> SipmSigNameTbl = {730, 731, 732, 745, 860, 733, 733, 734,
                                                735, 746, 733, 1213, 737, 733, 736, 733};
// clang-format on

SPortCounts PortCounts(const SPortCountSrc& s) {
  // Ten and ten are the answer for the old protocol, and also the default for a direction whose
  // region has no start register.
  SPortCounts c{kQntLegacyPort, kQntLegacyPort};
  if (!s.modbus) return c;
  // MXIO takes precedence over the region item counts. For example, 0x00100008 gives 16 inputs and
  // 8 outputs; larger halves are cut to 16 rows.
  if (s.hasMxio) {
    c.in = static_cast<int>(std::min<uint32_t>(s.mxio >> 16, kQntPortMax));
    c.out = static_cast<int>(std::min<uint32_t>(s.mxio & 0xFFFFu, kQntPortMax));
    return c;
  }
  // A count of 0 is a real answer and gives no rows, whereas -1 keeps the default of ten.
  if (s.inItems >= 0) c.in = std::clamp(s.inItems, 0, kQntPortMax);
  if (s.outItems >= 0) c.out = std::clamp(s.outItems, 0, kQntPortMax);
  return c;
}

int LegacySigSet(int modelRow, int32_t pattern) {
  if (modelRow == 3 || modelRow == 5) return SearchMap(kMapA, pattern, kMapADefault);
  if (modelRow == 4 || modelRow == 7) return SearchMap(kMapB, pattern, kMapBDefault);
  // The pattern plays no part for these rows. A missing model row or a layout outside the table
  // gives set 0.
  const SCntlrModel* row = CntlrModelRow(modelRow);
  const int set = row ? row->MonitIoLayout : 0;
  return set >= 0 && set < kQntLegacySet ? set : 0;
}

QString SPortSigs::Text(int show, int port, int variant) const {
  if (port < 0 || port >= kQntPortMax) return QString();
  // Any nonzero variant counts as 1, so port 3 with variant 1 reads entry 7.
  const int i = 2 * port + (variant ? 1 : 0);
  return show ? desc[i] : mnem[i];
}

void SigsFromFncWords(int kind, const uint16_t* words, int count, bool qvFamily, SPortSigs* out) {
  // The input and output tables differ in length, so the highest valid code depends on the kind.
  const int last = kind == 0 ? kQntPioInFnc - 1 : kQntPioOutFnc - 1;
  // Rows from count on are left untouched, and bit has no initial value, so readers must stay
  // within the count they filled.
  count = std::clamp(count, 0, kQntPortMax);
  for (int i = 0; i < count; ++i) {
    for (int v = 0; v < 2; ++v) {
      // One word carries two functions: 0x0512 gives code 18 for variant 0 and code 5 for variant
      // 1.
      const int code = v == 0 ? (words[i] & 0xFF) : (words[i] >> 8);
      QString& m = out->mnem[2 * i + v];
      QString& d = out->desc[2 * i + v];
      if (code > last) {
        m = MsgText(kMsgUnknownFnc);
        d = MsgTextSig(kSigUndef);
        continue;
      }
      const SPioSigDef& def = kind == 0 ? PioInSigTbl[size_t(code)] : PioOutSigTbl[size_t(code)];
      m = QString::fromUtf16(def.Mnem);
      // Only the description depends on the QV family; the mnemonic is the same for both.
      d = MsgTextSig(qvFamily ? def.NameNoQv : def.NameNo);
    }
    // Set even when a code is unknown, so such a row still follows its status bit.
    out->bit[i] = i;
  }
}

void SigsFromLegacySet(int kind, int set, int count, SPortSigs* out) {
  // A set number out of range is pulled to the nearest end, so -1 uses set 0 and 20 uses set 13.
  set = std::clamp(set, 0, kQntLegacySet - 1);
  count = std::clamp(count, 0, kQntPortMax);
  for (int i = 0; i < count; ++i) {
    QString m, d;
    int bit = -1;
    if (i < kQntLegacyPort) {
      // Outputs start at entry 10 of the set, so output 2 is entry 12. The bit need not equal the
      // port: in set 3 input 0 is on bit 1, while output 0 is on bit 0.
      const SLegacySig& s = LegacyPioSigSetTbl[size_t(set)][size_t((kind == 0 ? 0 : kQntLegacyPort) + i)];
      m = MsgText(s.Name);
      d = MsgText(s.Desc);
      bit = s.Bit;
    } else {
      // A controller reporting more ports than a built-in set knows.
      m = MsgText(kMsgUnknownFnc);
      d = MsgTextSig(kSigUndef);
    }
    // A built-in port has a single function, so both variants get the same texts and a change of
    // variant leaves the names as they are.
    out->mnem[2 * i] = out->mnem[2 * i + 1] = m;
    out->desc[2 * i] = out->desc[2 * i + 1] = d;
    out->bit[i] = bit;
  }
}

// The range is tested before the shift, because shifting by a negative count or by 32 and more is
// undefined.
bool PortRowOn(uint32_t word, int bit) { return bit >= 0 && bit < 32 && ((word >> bit) & 1u); }

// Worked example: in 0x25 and ext 0x4 give 0x5, then 1 << 4 and 2 << 6, together 0x95. Bits above
// 9 stay clear.
uint32_t AsciiInWord(int32_t in, int32_t ext) {
  const uint32_t i = static_cast<uint32_t>(in), e = static_cast<uint32_t>(ext);
  return (i & 0xFu) | (((e >> 2) & 0x3u) << 4) | (((i >> 4) & 0xFu) << 6);
}

// Here the extra bits are taken without a shift: out 0x25 and ext 0x2 give 0x5, 0x20 and 0x80,
// together 0xA5.
uint32_t AsciiOutWord(int32_t out, int32_t ext) {
  const uint32_t o = static_cast<uint32_t>(out), e = static_cast<uint32_t>(ext);
  return (o & 0xFu) | ((e & 0x3u) << 4) | (((o >> 4) & 0xFu) << 6);
}

QString PortGroupCaption(int kind, const SPortCaptionSrc& s) {
  // Each caption has two consecutive messages, input then output, so k selects the right one of
  // the pair.
  const int k = kind == 0 ? 0 : 1;
  if (s.modelRow >= 0 && s.modelRow <= 2) return MsgText(223 + k);
  // A network axis with a nonzero FMOD gets a caption without the pattern number. With NTYP 0 a
  // Modbus axis falls through to the same caption as the old protocol.
  if (s.modbus && s.ntyp != 0) {
    if (s.fmod != 0) return MsgText(866 + k);
    return FormatMsg(MsgText(864 + k), {s.pattern});
  }
  return FormatMsg(MsgText(221 + k), {s.pattern});
}

QString SipmRowName(int i, uint32_t spts) {
  if (i < 0 || i >= 16) return QString();
  // With SPTS 0x5 rows 0 and 2 take their names from the table and all the others read as
  // reserved.
  return MsgText((spts >> i) & 1u ? SipmSigNameTbl[size_t(i)] : kMsgReserved);
}

}  // namespace tavi
