/*
 * Decides what the four analog rows show and turns raw values into text. For a register
 * controller, ChooseAdItems fixes item and format per row, and these go with the raw values to
 * CAdPanels::Draw. An old-protocol A/D word goes through DrawWord, which splits it and calls the
 * same Draw. CAdPanels remembers the last raw values, so a drawing that is not full reports just
 * the rows that changed.
 */
#include "monitor/AdMonit.h"

#include <algorithm>

#include "data/RegMap.h"

namespace tavi {

namespace {

// Region-2 items: the newer ones and the older ones they replace.
constexpr int kVlog = mi::VLOG.Item, kVmot = mi::VMOT.Item, kTpcb = mi::TPCB.Item, kVsns = mi::VSNS.Item,
              kVmsn = mi::VMSN.Item, kTemp = mi::TEMP.Item, kVfsn = mi::VFSN.Item;

// Model rows whose motor voltage item holds volts already.
constexpr int kRowsPlainMotVolt[] = {8, 14, 22, 27, 34, 37, 40};

constexpr uint16_t kModelCodeRegenerative = 0xAE32;
constexpr int kMsgSupplyVolt = 1124;  // "駆動源供給電圧[V]"
constexpr int kMsgRegenVolt = 1126;   // "電源回生電圧値[V]"

SAdItem Pick(const std::function<bool(int)>& has, int newer, AdFormat newerFmt, int older, AdFormat olderFmt) {
  if (newer >= 0 && has(newer)) return {newer, newerFmt};
  if (older >= 0 && has(older)) return {older, olderFmt};
  return {};
}

}  // namespace

std::array<SAdItem, kAdRows> ChooseAdItems(int model, const std::function<bool(int item)>& has) {
  // Matters only when the older motor voltage item is picked; the newer one is in tenths whatever
  // the model.
  const bool plainMot = std::find(std::begin(kRowsPlainMotVolt), std::end(kRowsPlainMotVolt), model) !=
                        std::end(kRowsPlainMotVolt);
  return {Pick(has, kVsns, AdFormat::Tenth, kVlog, AdFormat::AdVolt),
          Pick(has, kVmsn, AdFormat::Tenth, kVmot, plainMot ? AdFormat::Plain : AdFormat::AdVolt),
          Pick(has, kTemp, AdFormat::Signed, kTpcb, AdFormat::AdTemp),
          Pick(has, kVfsn, AdFormat::Tenth, -1, AdFormat::None)};
}

QString AdValueText(AdFormat format, uint32_t raw) {
  switch (format) {
    case AdFormat::Tenth: return QString::asprintf("%7.1f", raw * 0.1);
    // The factor 9.765625e-5 is 1/10240: raw 578 gives 578 x 425 / 10240 = 23.99.
    case AdFormat::AdVolt: return QString::asprintf("%6.2f", raw * 425 * 9.765625e-5);
    // The temperature falls as raw rises: 300 gives 157.36 - 124.71 = 32.65.
    case AdFormat::AdTemp: return QString::asprintf("%6.2f", 157.36 - raw * 0.4157);
    case AdFormat::Signed: return QString::asprintf("%d", int32_t(raw));
    case AdFormat::Plain: return QString::asprintf("%ld", long(int32_t(raw)));
    case AdFormat::None: break;
  }
  return QString();
}

std::array<uint32_t, 3> AdWordFields(uint32_t word) {
  // The first field sits in bits 20 to 29; the masks drop bits 30 and 31.
  return {word >> 20 & 0x3FFu, word >> 10 & 0x3FFu, word & 0x3FFu};
}

int AdSupplyLabelMsg(uint16_t modelCode) {
  return modelCode == kModelCodeRegenerative ? kMsgRegenVolt : kMsgSupplyVolt;
}

bool AdAxisListed(bool connected, int model) { return connected && model > 2; }

uint32_t CAdPanels::Draw(const std::array<SAdItem, kAdRows>& items,
                         const std::array<std::optional<uint32_t>, kAdRows>& raw, bool full) {
  uint32_t written = 0;
  for (int r = 0; r < kAdRows; ++r) {
    // Raw values are compared, not formats, so a switch to other items needs a full drawing or
    // Clear first. Two absent values count as equal, so a row that stays without an item is not
    // reported again.
    if (!full && raw[r] == last_[r]) continue;
    last_[r] = raw[r];
    text_[r] = raw[r] ? AdValueText(items[r].format, *raw[r]) : QString();
    written |= 1u << r;
  }
  return written;
}

uint32_t CAdPanels::DrawWord(uint32_t word, bool full) {
  const std::array<uint32_t, 3> f = AdWordFields(word);
  // Draw reads just the format, so item 0 is a filler here.
  const std::array<SAdItem, kAdRows> items = {SAdItem{0, AdFormat::AdVolt}, SAdItem{0, AdFormat::AdVolt},
                                              SAdItem{0, AdFormat::AdTemp}, SAdItem{}};
  return Draw(items, {f[0], f[1], f[2], std::nullopt}, full);
}

void CAdPanels::Clear() {
  for (int r = 0; r < kAdRows; ++r) {
    last_[r].reset();
    text_[r].clear();
  }
}

}  // namespace tavi
