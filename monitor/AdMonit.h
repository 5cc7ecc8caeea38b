#pragma once
// The analog data monitor without its widgets: which items an axis offers
// for its four rows (control voltage, motor voltage, board temperature,
// drive-source supply voltage), how a raw value is shown, and which panels
// a drawing rewrites.
//
// Old-protocol controllers pack the first three values into one A/D word;
// register controllers have them as items of region 2, the newer item
// preferred when the map has it.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavi {

enum AdRow : int { kAdCtlVolt = 0, kAdMotVolt = 1, kAdTemp = 2, kAdSupply = 3 };
constexpr int kAdRows = 4;

// How one raw value is shown.
enum class AdFormat : int {
  None,       // the row has no item: greyed and empty
  Tenth,      // value x 0.1, "%7.1f"
  AdVolt,     // value x 425 / 10240, "%6.2f"
  AdTemp,     // 157.36 - value x 0.4157, "%6.2f"
  Signed,     // the signed value, "%d"
  Plain,      // the value itself, "%ld"
};

struct SAdItem {
  int item = -1;  // region-2 item, -1 none
  AdFormat format = AdFormat::None;
};

// The items of the four rows for a register controller of model row
// `model`; has(item) tells whether its map holds the region-2 item.
std::array<SAdItem, kAdRows> ChooseAdItems(int model, const std::function<bool(int item)>& has);

// The panel text of a raw value.
QString AdValueText(AdFormat format, uint32_t raw);

// The three fields of an old-protocol A/D word (control voltage, motor
// voltage, temperature, 10 bits each).
std::array<uint32_t, 3> AdWordFields(uint32_t word);

// Message of the supply-voltage label: 1126 on controllers of model code
// 0xAE32, else 1124.
int AdSupplyLabelMsg(uint16_t modelCode);

// Which axes the window lists: connected and of a model row above 2.
bool AdAxisListed(bool connected, int model);

// The panels a drawing rewrites: each row's last drawn raw value, and the
// text of a row whose value changed (or every row on a full drawing).
class CAdPanels {
 public:
  // New raw values (none: the row has no item). Returns the rows whose
  // text changed, as bits; texts through Text().
  uint32_t Draw(const std::array<SAdItem, kAdRows>& items, const std::array<std::optional<uint32_t>, kAdRows>& raw,
                bool full);
  // Old protocol: the three fields of the word.
  uint32_t DrawWord(uint32_t word, bool full);
  const QString& Text(int row) const { return text_[row]; }
  void Clear();

 private:
  std::optional<uint32_t> last_[kAdRows];
  QString text_[kAdRows];
};

}  // namespace tavi
