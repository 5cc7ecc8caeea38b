// Relations of the tuning window's layout, over a text measure where every
// character is one "W" wide (the widget test measures real fonts).
#include <gtest/gtest.h>

#include "tests/tuning/TuneLayoutCheck.h"
#include "tuning/window/TuneCtrls.h"
#include "tuning/window/TuneLayout.h"

namespace tavi::tune {
namespace {

// Builds layout input from plain numbers, so the tests can check the rectangles from
// LayoutTuningForm without opening a window. Measures fixes the character size, language, maker
// mode and type name length; each test varies one or more of these and compares positions by
// control name. Since text width is the character count times W, expected widths can be worked out
// by hand: 12 characters at W = 8 take 96 pixels.
SLayoutIn Measures(int W, int H, int lang, bool maker = false, int lenType = 12) {
  SLayoutIn in;
  in.W = W;
  in.H = H;
  in.E = H + 8;
  in.codeLang = lang;
  in.makerMode = maker;
  in.lenTypeName = lenType;
  // W is captured by value because the function is stored in the returned struct and called after
  // Measures has ended.
  in.textWidth = [W](const QString& s) { return int(s.size()) * W; };
  return in;
}

TEST(TuneLayout, NoOverlapsAndEveryControlInsideItsParent) {
  for (int lang : {0, 1})
    for (bool maker : {false, true})
      for (int W : {9, 16}) {
        SCOPED_TRACE(testing::Message() << "lang " << lang << " maker " << maker << " W " << W);
        const SLayoutIn in = Measures(W, W + 4, lang, maker);
        const SLayoutOut out = LayoutTuningForm(in);
        // Reports each fault without stopping, so one run lists them for all eight combinations.
        for (const std::string& f : LayoutFaults(out, maker)) ADD_FAILURE() << f;
      }
}

TEST(TuneLayout, TypePanelWidth) {
  const struct {
    int len, widthW;
  } cases[] = {{0, 21}, {12, 21}, {19, 21}, {20, 21}, {30, 31}, {40, 41}};
  for (const auto& c : cases) {
    const SLayoutOut out = LayoutTuningForm(Measures(8, 12, 0, false, c.len));
    EXPECT_EQ(out.Of("pnlTypeInformation").width(), 8 * c.widthW) << c.len;
  }
}

TEST(TuneLayout, PageFourGapsAndManualPanelsByLanguage) {
  // Language 99 is there to show that an unknown code is laid out like 1, not like 0.
  for (const auto& [lang, gap] : {std::pair{0, 4}, std::pair{1, 2}, std::pair{99, 2}}) {
    const SLayoutOut out = LayoutTuningForm(Measures(8, 12, lang));
    for (const char* n : {"StartPosition", "EndPosition", "Velocity", "Acceleration", "Deceleration"}) {
      const QRect l = out.Of(QStringLiteral("lblTestRun") + n), e = out.Of(QStringLiteral("edtTestRun") + n);
      // QRect::right() is left + width - 1, so the sum is used to get the true number of pixels
      // between label and edit.
      EXPECT_EQ(e.left() - (l.left() + l.width()), gap) << lang << " " << n;
    }
    const QRect d = out.Of("pnlTestRunDirectionality"), lb = out.Of("lblTestRunDirectionality");
    EXPECT_EQ(d.top() - (lb.top() + lb.height()), gap);
    // At W = 8 this is 280 + 30 = 310 for language 0 and 284 for the others.
    EXPECT_EQ(out.Of("pnlManualTuningBaseGain").width(), 8 * 35 + (lang == 0 ? 30 : 4));
    EXPECT_EQ(out.Of("pnlManualTuningDirectionality").width(), 8 * 19 + (lang == 0 ? 30 : 4));
  }
}

TEST(TuneLayout, ToolBarsCloseUpWithoutMakerMode) {
  for (bool maker : {false, true}) {
    const SLayoutOut out = LayoutTuningForm(Measures(8, 12, 0, maker));
    // Gives the first pixel past the control, so the + 1 in the checks below leaves one free
    // pixel.
    const auto right = [&](const char* n) { return out.Of(n).left() + out.Of(n).width(); };
    const int zoom1 = out.Of("spdbtnMassTransportResultRunGraphHorizontalExtension").left();
    const int zoom4 = out.Of("spdbtnZoomInLeftAxisTestRunResult").left();
    if (maker) {
      EXPECT_EQ(zoom1, right("tlbtnMassTransportResultRunGraphSeparatorCenter") + 1);
      EXPECT_EQ(zoom4, right("tlbtnTestRunResultGraphSeparatorCenter") + 1);
    } else {
      EXPECT_EQ(zoom1, right("tlbtnMassTransportResultRunGraphSeparatorCenterLeft") + 1);
      EXPECT_EQ(zoom4, right("tlbtnTestRunResultGraphSeparatorCenterLeft") + 1);
    }
  }
}

TEST(TuneLayout, LargerFontsMakeLargerWindows) {
  for (int lang : {0, 1}) {
    const SLayoutOut small = LayoutTuningForm(Measures(9, 12, lang));
    const SLayoutOut large = LayoutTuningForm(Measures(16, 21, lang));
    EXPECT_GT(large.client.width(), small.client.width());
    EXPECT_GT(large.client.height(), small.client.height());
    // Page panels must follow the client width at both sizes, or a larger font would leave a page
    // narrower than its window.
    for (const char* p : kPagePanel) {
      EXPECT_EQ(small.Of(p).width(), small.client.width()) << p;
      EXPECT_EQ(large.Of(p).width(), large.client.width()) << p;
    }
  }
}

TEST(TuneLayout, ThreePositionDecimalsKeepTheEditWidths) {
  SLayoutIn two = Measures(8, 12, 0), three = Measures(8, 12, 0);
  // The two inputs differ only in this field, so a difference in width could come from nothing
  // else.
  three.digitDecPos = 3;
  EXPECT_EQ(LayoutTuningForm(two).Of("edtMassTransportStartPosition").width(),
            LayoutTuningForm(three).Of("edtMassTransportStartPosition").width());
  // Arguments as far apart as 5 and 23 both give 9, so the length does not grow with the argument
  // here.
  EXPECT_EQ(TuneFrmtLen(5), 9);
  EXPECT_EQ(TuneFrmtLen(23), 9);
}

}  // namespace
}  // namespace tavi::tune
