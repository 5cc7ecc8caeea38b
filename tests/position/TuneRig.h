#pragma once
// The simple tuning against the built tuning library and a simulated
// register controller that keeps the actuator setting (axis 0, station 1).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "tests/tuning/RavFixture.h"
#include "common/MsgUi.h"
#include "position/tune/ActSet.h"
#include "tests/restart/SimLinkFixture.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi::test {

// The table of the built library, or nullptr.
inline const RavEriZeviFnTbl* TuneTbl() { return Rav(); }

inline QString SampleDbFolder() { return QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/"); }

// Message boxes shown, by text; every question answered with `answer`.
struct TuneMsgUi final : IMsgUi {
  std::vector<QString> shown;
  int answer = kIdYes;
  int ShowMsgBox(const QString& text, int flags) override {
    (void)flags;
    shown.push_back(text);
    return answer;
  }
};

// The sample database's first linear model (SL28-S: leads 2.5, 5, 10;
// stroke 25..300) as the controller's words.
constexpr uint32_t kStn1Sl28Lead5 = 0x00010000u;  // model 0, lead No. 1
inline uint32_t Stn2(int stroke, bool vertical = false, bool custom = false, uint8_t loadSet = 0) {
  return uint32_t(uint16_t(stroke)) | (uint32_t(loadSet) << 16) | (vertical ? 1u << 20 : 0u) | (custom ? 1u << 21 : 0u);
}

class TuneRig : public SimLinkFixture {
 protected:
  void SetUp() override {
    SimLinkFixture::SetUp();
    ASSERT_NE(TuneTbl(), nullptr);
    SmplTuneLib().fn = TuneTbl();
    SmplTuneLib().dataFolder = SampleDbFolder();
    SetMsgUi(&msg);
    ASSERT_EQ(LoadFileAtrDatActuator(0, 3, 0), 0);
  }
  void TearDown() override {
    SetMsgUi(nullptr);
    SmplTuneLib() = STuneLib{};
    SimLinkFixture::TearDown();
  }
  // A controller model that offers the actuator-database helpers.
  sim::CSimAxis& AddTuneAxis(sim::SAxisConfig c = {}) {
    c.Station = 1;
    c.TypeCode = 0xAA02;
    sim::CSimAxis& a = bus.AddAxis(c);
    InstallSimMap(0, a);
    return a;
  }
  TuneMsgUi msg;
};

}  // namespace tavi::test
