// The direct register monitor window against a simulated old-protocol
// controller: what it sends for an address, one read at a time, the value
// shown, the address field's rules and the close on a communication error.
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "data/AxisData.h"
#include "monitor/ui/DirectForm.h"
#include "tests/valuemonit/ValueMonitRig.h"

namespace tavi::test {
namespace {

class DirectWindowTest : public ValueMonitRig<AsciiSimLinkFixture> {
 protected:
  void SetUp() override {
    ValueMonitRig::SetUp();
    ax = &AddAxis(1);
    AddAxis(2);
    SetPntEditOpen(2, 1);  // an axis with an open position editor is not offered
    StartLink();
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      std::lock_guard<std::mutex> g(m);
      order.push_back(rx ? 'q' : 'a');
      if (!rx || n < 12) return;
      // Axis digit, command and data characters of the request.
      sent.emplace_back(reinterpret_cast<const char*>(p) + 1, 11);
    });
  }
  void TearDown() override {
    server->SetTrace(nullptr);
    ValueMonitRig::TearDown();
  }
  std::vector<std::string> Sent() {
    std::lock_guard<std::mutex> g(m);
    return sent;
  }
  void ClearSent() {
    std::lock_guard<std::mutex> g(m);
    sent.clear();
    order.clear();
  }
  // Requests ('q') and answers ('a') on the line in their order.
  std::string Order() {
    std::lock_guard<std::mutex> g(m);
    return order;
  }
  // Chooses the axis and enters the address as the user types it.
  void Enter(TDirectForm& f, const char* addr) {
    f.AddrEdit()->clear();
    QTest::keyClicks(f.AddrEdit(), QString::fromLatin1(addr));
    QTest::keyClick(f.AddrEdit(), Qt::Key_Return);
  }
  // The requests sent behind the first `last` since the log was cleared,
  // once there are kReadsLooked of them (the reads of one cycle are queued
  // together, and the next cycle starts after the reply to its last: those
  // behind it were all chosen after the clearing). Fewer when they do not
  // come within the program's reply time-out for each.
  static constexpr size_t kReadsLooked = 3;
  std::vector<std::string> ReadsAfter(const std::string& last) {
    auto behind = [&] {
      const std::vector<std::string> s = Sent();
      const auto at = std::find(s.begin(), s.end(), last);
      return at == s.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, s.end());
    };
    const auto ms = static_cast<uint32_t>((kReadsLooked + 2) * kProgramReplyMs);
    PumpUntil([&] { return behind().size() >= kReadsLooked; }, ms);
    return behind();
  }
  bool Shows(TDirectForm& f, const char* text) {
    return PumpUntil([&] { return f.DataPanel()->text() == QString::fromLatin1(text); }, 3000);
  }

  sim::CSimAsciiAxis* ax = nullptr;
  std::mutex m;
  std::vector<std::string> sent;
  std::string order;
};

// Address 0x150600 on an axis without PC motion: "Q1" of element 5, then
// "R4" of 0x0600; during a PC motion only the "R4"; 0x200400 only "R4" of
// 0x0400. The value shows as eight hexadecimal digits.
TEST_F(DirectWindowTest, WhatAnAddressSends) {
  TDirectForm form(nullptr);
  form.show();
  EXPECT_EQ(DirectForm.data(), &form);
  ASSERT_EQ(form.AxisBox()->count(), 1);
  form.AxisBox()->setCurrentIndex(0);
  Enter(form, "150600");
  EXPECT_TRUE(Shows(form, "00050600"));
  std::vector<std::string> s = Sent();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0], "1Q101050000");
  EXPECT_EQ(s[1], "1R400000600");

  ax->SetMem(0x0600, 0x1234);
  EXPECT_TRUE(Shows(form, "00001234"));

  SetPcMotionActive(1, 1);
  ClearSent();
  s = ReadsAfter("1R400000600");
  ASSERT_GE(s.size(), kReadsLooked) << ::testing::PrintToString(Sent());
  for (const std::string& r : s) EXPECT_EQ(r, "1R400000600") << "only R4 during a PC motion";
  SetPcMotionActive(1, 0);

  ClearSent();
  Enter(form, "200400");
  s = ReadsAfter("1R400000400");
  ASSERT_GE(s.size(), kReadsLooked) << ::testing::PrintToString(Sent());
  for (const std::string& r : s) EXPECT_EQ(r, "1R400000400");
}

// One read outstanding: while a reply is late nothing more is sent and
// the last value stays.
TEST_F(DirectWindowTest, OneReadAtATime) {
  TDirectForm form(nullptr);
  form.show();
  form.AxisBox()->setCurrentIndex(0);
  ax->SetMem(0x2000, 0x00ABCDEF);
  Enter(form, "2000");
  EXPECT_TRUE(Shows(form, "00ABCDEF"));
  sim::SFault late;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("late station=2 fc=0x52 ms=250 count=1", &late, &why)) << why;  // "R4" of axis 1
  ClearSent();
  line.AddFault(late);
  ax->SetMem(0x2000, 0x00123456);
  ASSERT_TRUE(PumpUntil([this] { return line.PendingFaults() == 0; }, 3000));
  Run(100);
  // Until the late reply has come the last value stays.
  const QString shown = form.DataPanel()->text();
  const std::string before = Order();
  if (before.back() == 'q') {
    EXPECT_EQ(shown, QStringLiteral("00ABCDEF")) << before;
  }
  EXPECT_TRUE(Shows(form, "00123456"));
  EXPECT_TRUE(PumpUntil([this] { return Sent().size() >= 4; }, 2000)) << "reading goes on after the reply";
  // Nothing more is sent while a reply is awaited, late or not: each
  // request is answered before the next one goes.
  const std::string all = Order();
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_FALSE(all[i] == 'q' && all[i - 1] == 'q') << "a request went before the answer at " << i << ": " << all;
}

// The address field takes hexadecimal digits only, up to six; a pasted
// text keeps only its digits; Enter with no axis chosen does nothing.
TEST_F(DirectWindowTest, AddressField) {
  TDirectForm form(nullptr);
  form.show();
  QTest::keyClicks(form.AddrEdit(), QStringLiteral("1a04g007"));
  EXPECT_EQ(form.AddrEdit()->text(), QStringLiteral("1A0400"));
  QTest::keyClick(form.AddrEdit(), Qt::Key_Return);
  Run(200);
  EXPECT_TRUE(Sent().empty()) << "no axis chosen";

  form.AddrEdit()->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("12 g3-4\r\n"));
  form.AddrEdit()->paste();
  EXPECT_EQ(form.AddrEdit()->text(), QStringLiteral("1234"));
}

// A communication error on the axis closes the window.
TEST_F(DirectWindowTest, CommunicationErrorCloses) {
  TDirectForm form(nullptr);
  form.show();
  form.AxisBox()->setCurrentIndex(0);
  Enter(form, "0");
  ASSERT_TRUE(PumpUntil([&] { return !form.DataPanel()->text().isEmpty(); }, 3000));
  SetAxisCommErr(1, 1);
  EXPECT_TRUE(PumpUntil([&] { return !form.isVisible(); }, 2000));
}

}  // namespace
}  // namespace tavi::test
