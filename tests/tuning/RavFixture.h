#pragma once
// The built tuning library, loaded once through the program's loader and
// its typed table.
#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

#include "app/ToolLibs.h"
#include "tunelib/RavEriZeviTbl.h"
#include "tunelib/RavStatus.h"

namespace tavi {

// The table, or nullptr when the library did not load whole.
inline const RavEriZeviFnTbl* Rav() {
  static ToolLib lib(kRavEriZeviDesc);
  static RavEriZeviFnTbl tbl;
  static const bool bound = [] {
    if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0) return false;
    return FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &tbl);
  }();
  return bound ? &tbl : nullptr;
}

// Loads the sample database; the table of the built library.
inline const RavEriZeviFnTbl* RavWithDb() {
  const RavEriZeviFnTbl* rav = Rav();
  if (!rav) return nullptr;
  char16_t name[64];
  if (rav->GetDfltNameFileAtrDatActuatorRavEriZevi(name, 64, 0, 0, 0) != 0) return nullptr;
  const std::u16string path = (QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/").toStdU16String()) + name;
  return rav->ReadFileAtrDatActuatorRavEriZevi(path.c_str()) == 0 ? rav : nullptr;
}

// Each model with each of its leads (or gear ratios) and its stroke ends.
struct Axis {
  int32_t model;
  double lead;
  int32_t strokeMin, strokeMax, type;
};

inline std::vector<Axis> Axes(const RavEriZeviFnTbl& rav) {
  std::vector<Axis> out;
  for (int32_t m = 0; m < rav.GetQntAtrDatActuatorRavEriZevi(); ++m) {
    Axis a{m, 0, 0, 0, 0};
    EXPECT_EQ(rav.GetTypeMotionRavEriZevi(m, &a.type), 0);
    EXPECT_EQ(rav.GetMinStrokeRavEriZevi(m, &a.strokeMin), 0);
    EXPECT_EQ(rav.GetMaxStrokeRavEriZevi(m, &a.strokeMax), 0);
    for (int32_t n = 0; n < rav.GetQntAtrDatLeadRavEriZevi(); ++n) {
      a.lead = 0;
      const int32_t s = a.type == 0 ? rav.GetLeadFromNoAtrDatLeadRavEriZevi(n, &a.lead)
                                    : rav.GetRatioGearFromNoAtrDatLeadRavEriZevi(n, &a.lead);
      double visc = 0;
      if (s == 0 && rav.GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(m, a.lead, &visc) == 0) out.push_back(a);
    }
  }
  return out;
}

// Writes text to path, replacing what was there.
inline void WriteText(const QString& path, const char* text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

}  // namespace tavi
