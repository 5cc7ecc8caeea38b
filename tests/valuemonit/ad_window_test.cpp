// The analog data monitor window against simulated controllers of both
// protocols: the values as the controllers report them, and the refresh
// that goes on with and without the board temperature item.
#include <QComboBox>
#include <QLabel>

#include "common/MsgText.h"
#include "monitor/ui/MonitADForm.h"
#include "tests/valuemonit/ValueMonitRig.h"

namespace tavi::test {
namespace {

class AdWindowModbus : public ValueMonitRig<SimLinkFixture> {
 protected:
  sim::CSimAxis& Add(int axis, uint8_t items, uint16_t type = 0xAC00) {
    sim::SAxisConfig c;
    c.Station = axis + 1;
    c.TypeCode = type;
    c.AnalogItems = items;
    sim::CSimAxis& a = bus.AddAxis(c);
    InstallSimMap(axis, a);
    return a;
  }
  bool Shows(const TMonitADForm& f, int row, const char* text) {
    return PumpUntil([&] { return f.Panel(row)->text() == QString::fromLatin1(text); }, 3000);
  }
};

// Newer items (no TPCB): 24.1 V control voltage, TEMP as a signed value;
// the values keep following the controller.
TEST_F(AdWindowModbus, NewerItemsKeepUpdatingWithoutTpcb) {
  sim::CSimAxis& a = Add(0, 2);
  a.SetItemLong(2, 62, 0, 0xFFFFFFFBu);  // TEMP -5
  StartLink();
  TMonitADForm form(nullptr);
  form.show();
  EXPECT_EQ(form.Axis(), 0);
  EXPECT_TRUE(Shows(form, kAdCtlVolt, "   24.1"));
  EXPECT_TRUE(Shows(form, kAdTemp, "-5"));
  EXPECT_TRUE(Shows(form, kAdSupply, "   48.0"));
  EXPECT_EQ(form.Label(kAdSupply)->text(), MsgText(1124));
  for (uint32_t v : {250u, 262u, 199u}) {
    a.SetItemLong(2, 60, 0, v);
    const QString want = QString::asprintf("%7.1f", v * 0.1);
    EXPECT_TRUE(PumpUntil([&] { return form.Panel(kAdCtlVolt)->text() == want; }, 3000)) << v;
  }
}

// Older items with TPCB: the A/D conversions, no supply voltage.
TEST_F(AdWindowModbus, OlderItems) {
  sim::CSimAxis& a = Add(0, 1);
  StartLink();
  TMonitADForm form(nullptr);
  form.show();
  EXPECT_TRUE(Shows(form, kAdCtlVolt, " 23.99"));
  EXPECT_TRUE(Shows(form, kAdMotVolt, " 24.03"));
  EXPECT_TRUE(Shows(form, kAdTemp, " 32.65"));
  EXPECT_EQ(form.Panel(kAdSupply)->text(), QString());
  EXPECT_FALSE(form.Label(kAdSupply)->isEnabled()) << "the row without an item is greyed";
  a.SetItemLong(2, 13, 0, 600);
  EXPECT_TRUE(Shows(form, kAdMotVolt, " 24.90"));
}

// The supply label of the model code 0xAE32, and only axes of model rows
// above 2 in the list.
TEST_F(AdWindowModbus, LabelOfTheRegenerativeModelAndTheAxisList) {
  Add(0, 3, 0xAE32);
  Add(1, 3);
  SetAxisModel(1, 2);
  StartLink();
  TMonitADForm form(nullptr);
  EXPECT_EQ(form.Label(kAdSupply)->text(), MsgText(1126));
  EXPECT_EQ(form.AxisBox()->count(), 1);
  EXPECT_EQ(form.AxisBox()->itemText(0), QStringLiteral("0"));
}

using AdWindowAscii = ValueMonitRig<AsciiSimLinkFixture>;

// The old protocol's A/D word: 23.99, 24.03, 32.65; three value rows.
TEST_F(AdWindowAscii, ThreeValuesFromTheWord) {
  sim::CSimAsciiAxis& a = AddAxis(0);
  StartLink();
  TMonitADForm form(nullptr);
  form.show();
  EXPECT_TRUE(PumpUntil([&] { return form.Panel(kAdTemp)->text() == QStringLiteral(" 32.65"); }, 3000));
  EXPECT_EQ(form.Panel(kAdCtlVolt)->text(), QStringLiteral(" 23.99"));
  EXPECT_EQ(form.Panel(kAdMotVolt)->text(), QStringLiteral(" 24.03"));
  EXPECT_FALSE(form.Panel(kAdSupply)->isVisibleTo(&form));
  EXPECT_FALSE(form.Label(kAdSupply)->isVisibleTo(&form));
  a.SetAdWord((580u << 20) | (579u << 10) | 290u);
  EXPECT_TRUE(PumpUntil([&] { return form.Panel(kAdTemp)->text() == QStringLiteral(" 36.81"); }, 3000));
  EXPECT_EQ(form.Panel(kAdCtlVolt)->text(), QStringLiteral(" 24.07"));
}

}  // namespace
}  // namespace tavi::test
