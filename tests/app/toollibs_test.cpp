#include <gtest/gtest.h>

#include "app/ToolLibs.h"
#include "common/MsgText.h"

namespace tavi {
namespace {

const QString kStubs = QStringLiteral(TAVI_STUB_DIR);

TEST(ToolLibs, HideRulesOverStubLibraries) {
  struct {
    const ToolLibDesc* desc;
    const char* variant;
    ToolLibState state;
    int loadResult;
  } const cases[] = {
      {&kRavEriZeviDesc, "missing", ToolLibState::Missing, -1},
      {&kRavEriZeviDesc, "incomplete", ToolLibState::Incomplete, -1},  // lacks only its last entry point
      {&kRavEriZeviDesc, "verfail", ToolLibState::NoVersion, 0},
      {&kRavEriZeviDesc, "toonew", ToolLibState::TooNew, 0},           // 0x08000000
      {&kRavEriZeviDesc, "good", ToolLibState::Usable, 0},             // 0x07FFFFFF
      {&kFranaDesc, "missing", ToolLibState::Missing, -1},
      {&kFranaDesc, "incomplete", ToolLibState::Incomplete, -1},       // lacks the never-called message entry
      {&kFranaDesc, "toonew", ToolLibState::TooNew, 0},                // 0x06000000
      {&kFranaDesc, "good", ToolLibState::Usable, 0},                  // 0x05FFFFFF
  };
  for (const auto& c : cases) {
    ToolLib lib(*c.desc);
    EXPECT_EQ(lib.Load(kStubs + '/' + c.variant), c.loadResult) << c.desc->fileName << " " << c.variant;
    EXPECT_EQ(lib.State(), c.state) << c.desc->fileName << " " << c.variant;
    EXPECT_EQ(lib.Usable(), c.state == ToolLibState::Usable);
    // A library that loaded stays loaded until freed, even an incomplete one.
    EXPECT_EQ(lib.IsLoaded(), c.state != ToolLibState::Missing);
    lib.Free();
    EXPECT_FALSE(lib.IsLoaded());
  }
}

TEST(ToolLibs, AboutLines) {
  ToolLib rav(kRavEriZeviDesc), frana(kFranaDesc), none(kFranaDesc);
  ASSERT_EQ(rav.Load(kStubs + "/toonew"), 0);
  EXPECT_EQ(ToolLibAboutText(rav, false), "libRavEriZevi.so:\tV8.0.0.0" + FormatMsg(MsgText(1067), {7}));
  ASSERT_EQ(rav.Load(kStubs + "/good"), 0);
  EXPECT_EQ(ToolLibAboutText(rav, true), "libRavEriZevi.so:\tV7.255.255.255\n");
  // Hidden although not too new: the library is reported as faulty.
  EXPECT_EQ(ToolLibAboutText(rav, false), "libRavEriZevi.so:\tV7.255.255.255" + MsgText(1068));
  ASSERT_EQ(rav.Load(kStubs + "/verfail"), 0);
  EXPECT_EQ(ToolLibAboutText(rav, false), "");
  // Incomplete, but its version entry was found first: shown with the note.
  EXPECT_EQ(frana.Load(kStubs + "/incomplete"), -1);
  EXPECT_EQ(ToolLibAboutText(frana, false), "libFrana.so:\tV5.0.0.0" + MsgText(1068));
  EXPECT_EQ(none.Load(kStubs + "/missing"), -1);
  EXPECT_EQ(ToolLibAboutText(none, false), "");
}

}  // namespace
}  // namespace tavi
