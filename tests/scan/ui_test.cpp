// The scan window and the raw command window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "link/ModbusReq.h"
#include "link/ui/ConnectCheckForm.h"
#include "link/ui/ProtocolCmd.h"
#include "link/ui/ProtocolForm.h"
#include "tests/scan/ScanRig.h"

namespace tavi {
namespace {

using test::SimLine;

// Runs both windows without a user, with keys, clicks and message-box answers supplied by the
// tests. The scan window works against a simulated line and closes by itself or on Esc. The raw
// command window has no line behind it: what it sends stays in the communication unit's queue,
// where Drain takes it out for comparison, keeping control characters because the length is passed
// along. Settings, connection flags and the history are shared by the whole process, so they are
// set afresh before use.
std::vector<std::string> Drain() {
  std::vector<std::string> out;
  char buf[kQueGetBuf];
  size_t n = 0;
  while (CommUnit().PopRequest(buf, &n) == 0) out.emplace_back(buf, n);
  return out;
}

// ---- Scan window ----------------------------------------------------------------------------------

TEST(ConnectCheckFormTest, ShowsTheScanAndClosesWithItsFinalChecks) {
  test::ResetForScan();
  EnvSetting.Axis = 2;
  EnvSetting.Flg0 |= kFlg0NoBreak;
  SimLine line(115200);
  sim::SAxisConfig c;
  c.Station = 1;
  line.Bus().AddAxis(c);
  c.Station = 2;
  // This axis answers on the line but has a type that the scan does not support.
  c.TypeCode = 0xBEEF;
  line.Bus().AddAxis(c);
  line.Start();

  std::vector<MsgBoxRequest> boxes;
  // Without an answer from the hook the final check would wait for a click. It refers to a local
  // list, so it is removed before the test ends.
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    boxes.push_back(r);
    return kIdOk;
  });
  bool destroyed = false;
  {
    TConnectCheckForm::Services s;
    // The flag is declared outside the block because the callback runs while the dialog is being
    // destroyed.
    s.onDestroyed = [&] { destroyed = true; };
    TConnectCheckForm dlg(nullptr, test::ScanConfig(), s);
    EXPECT_EQ(dlg.windowTitle(), MsgTextAbs(90) + QStringLiteral("(Break)"));
    auto* grid = dlg.findChild<QTableWidget*>(QStringLiteral("Grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(0, 0)->text(), MsgTextAbs(91));
    // The global pointer follows the dialog's life: it names it while it exists and is null after
    // the block.
    EXPECT_EQ(ConnectCheckForm.data(), &dlg);
    // Returns without any key or click once the scan is over. One unsupported axis does not turn
    // the result into a rejection.
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.StateText(0), MsgTextAbs(94));
    EXPECT_EQ(dlg.StateText(1), QString());
    EXPECT_TRUE(IsAxisCnct(0));
  }
  SetMsgBoxHook(nullptr);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(ConnectCheckForm.data(), nullptr);
  ASSERT_EQ(boxes.size(), 1u);  // the unsupported axis named
  // The message names the axis by its index, so station 2 appears as 1.
  EXPECT_EQ(boxes[0].text, FormatMsg(MsgTextAbs(1869), {QStringLiteral("1")}));
}

TEST(ConnectCheckFormTest, EscCancelsAndLeavesNoAxisConnected) {
  test::ResetForScan();
  SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  line.Bus().AddAxis(c);
  line.Start();
  SCnctChkConfig cfg = test::ScanConfig();
  cfg.Timing.ClosedMs = 3000;  // Esc comes during the closed-port pause
  TConnectCheckForm dlg(nullptr, cfg);
  // exec() blocks, so the key has to be scheduled beforehand. With the dialog as context the timer
  // cannot fire after it is gone.
  QTimer::singleShot(100, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
  QElapsedTimer t;
  t.start();
  dlg.exec();
  // Ending within 2 s, with a pause of 3 s set, shows that Esc cuts the pause short instead of
  // waiting it out.
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_TRUE(dlg.Scan().IsCancelled());
  // Station 1 was there to be found, so the zero comes from the cancel and not from an empty line.
  EXPECT_EQ(QntAxisCnct.load(), 0);
}

// ---- Raw command window ------------------------------------------------------------------------------

class ProtocolFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    ProtocolHistory().clear();
    // Axes 0 and 3 are addressed as stations 1 and 4 under Modbus, and by the first character 0 or
    // 3 under ASCII. The other axes count as not connected.
    SetAxisCnct(0, 1);
    SetAxisCnct(3, 1);
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return kIdOk;
    });
  }
  void TearDown() override {
    SetMsgBoxHook(nullptr);
    // Nothing takes requests off the queue here, so leftovers would show up in the next test.
    CommUnit().ClearQueues();
  }
  // The window shown and active: where the user types, its focused combo box.
  static QWidget* ShowForTyping(TProtocolForm& form) {
    form.show();
    // Qt reports a focus widget only for an active window, so activation comes before setFocus().
    QApplication::setActiveWindow(&form);
    form.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setFocus();
    return QApplication::focusWidget();
  }
  std::vector<MsgBoxRequest> boxes;
};

TEST_F(ProtocolFormTest, SendsATypedModbusAndAnAsciiText) {
  EnvSetting.Prt = 1;
  EXPECT_EQ(SendProtocolText(QStringLiteral("0103000A0002"), 1), 0);
  // A Modbus text is queued as typed with only an ETX added; no checksum is in the queued text.
  EXPECT_EQ(Drain(), (std::vector<std::string>{"0103000A0002\x03"}));
  EnvSetting.Prt = 0;
  EXPECT_EQ(SendProtocolText(QStringLiteral("3n0000000000"), 0), 0);
  const auto q = Drain();
  ASSERT_EQ(q.size(), 1u);
  // STX, the 12 characters, the negated 8-bit sum of them, ETX.
  const std::string body = "3n0000000000";
  unsigned sum = 0;
  for (char ch : body) sum += static_cast<uint8_t>(ch);
  char cs[3];
  // The characters add up to 0x33 + 0x6E + 10 x 0x30 = 0x281; the low byte is 0x81, and 0x100 -
  // 0x81 gives "7F". The outer mask matters when the low byte is 0: 0x100 would otherwise print
  // three digits.
  std::snprintf(cs, sizeof cs, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  EXPECT_EQ(q[0], "\x02" + body + cs + "\x03");
}

TEST_F(ProtocolFormTest, BadTextsAreRefusedWithError290) {
  struct Case {
    const char* what;
    QString text;
    int protocol;
  };
  // The station is read as hexadecimal, so 11 means 17, one past the last station 16. The literals
  // with \x03 are split because a hexadecimal escape would otherwise take in the digits after it.
  const Case cases[] = {
      {"odd length", QStringLiteral("0103000A000"), 1},
      {"not hexadecimal", QStringLiteral("0103000G0002"), 1},
      {"pasted control character", QStringLiteral("0103\x03" "000A0002"), 1},
      {"too short", QStringLiteral("0"), 1},
      {"too long", QString(514, u'0'), 1},
      {"axis not connected", QStringLiteral("0203000A0002"), 1},
      {"station 0 names no axis", QStringLiteral("0003000A0002"), 1},
      {"station 17 names no axis", QStringLiteral("1103000A0002"), 1},
      {"ASCII 11 characters", QStringLiteral("0n000000000"), 0},
      {"ASCII control character", QStringLiteral("0n00000\x03" "0000"), 0},
      {"ASCII axis not connected", QStringLiteral("1n0000000000"), 0},
      {"ASCII first character not an axis digit", QStringLiteral("Gn0000000000"), 0},
      {"ASCII non-ASCII character", QStringLiteral("0n00000000\u30A20"), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendProtocolText(c.text, c.protocol), 290) << c.what;
    // Looked at after each case, so a text that slips through is reported under its own name.
    EXPECT_TRUE(Drain().empty()) << c.what;
  }

  // Through the window: the box with code 290, nothing sent, no history.
  EnvSetting.Prt = 1;
  std::vector<std::pair<int, int>> errs;
  TProtocolForm form(nullptr, [&](int code, int axis) { errs.emplace_back(code, axis); });
  auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  // Setting the text directly goes past the key filter, as a paste does, so the check on sending
  // has to catch it.
  combo->setEditText(QStringLiteral("0103000A000"));
  form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  // The error carries -1 for the axis, since a malformed text belongs to none.
  EXPECT_EQ(errs, (std::vector<std::pair<int, int>>{{290, -1}}));
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(ProtocolHistory().isEmpty());
}

TEST_F(ProtocolFormTest, KeysUnderModbusAreLimitedToHexadecimal) {
  EnvSetting.Prt = 1;
  TProtocolForm form(nullptr);
  auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  // Keys go where the user types: the focused combo box.
  QWidget* typed = ShowForTyping(form);
  ASSERT_EQ(typed, combo);
  QTest::keyClicks(typed, QStringLiteral("01x03G;a"));
  // x, G and ; are dropped one by one while the keys around them go in. Lower-case hexadecimal
  // digits are accepted as typed.
  EXPECT_EQ(combo->currentText(), QStringLiteral("0103a"));
  // Editing keys must pass the filter too, although they are not hexadecimal digits.
  QTest::keyClick(typed, Qt::Key_Backspace);
  EXPECT_EQ(combo->currentText(), QStringLiteral("0103"));
  // The protocol is looked up at each key, so the window already open takes any character from
  // here on.
  EnvSetting.Prt = 0;
  QTest::keyClicks(typed, QStringLiteral("x;"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("0103x;"));
}

// The text sent last stays in the box; Ctrl+A selects it, so that the next
// request typed replaces it, under either protocol. The keys come as a
// keyboard gives them: Ctrl+A with its control character, Esc with its own.
TEST_F(ProtocolFormTest, SelectAllLetsTheNextRequestReplaceTheLast) {
  for (const int prt : {1, 0}) {
    SCOPED_TRACE(prt);
    EnvSetting.Prt = prt;
    TProtocolForm form(nullptr);
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    QWidget* typed = ShowForTyping(form);
    ASSERT_EQ(typed, combo);
    QTest::keyClicks(typed, QStringLiteral("0103000A0002"));
    // The event carries character 1 as its text, which is no hexadecimal digit; a filter that
    // judged by the text alone would swallow the shortcut under Modbus.
    QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    QTest::keyClicks(typed, QStringLiteral("0103000B0001"));
    // Had the selection failed, the second request would stand behind the first in one long text.
    EXPECT_EQ(combo->currentText(), QStringLiteral("0103000B0001"));
    // Esc closes the window as it does every dialog.
    QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_Escape, QString(QChar(27)), Qt::NoModifier);
    EXPECT_FALSE(form.isVisible()) << "Esc";
  }
}

TEST_F(ProtocolFormTest, HistoryKeepsOneEntryPerTextAndTheTenNewest) {
  EnvSetting.Prt = 1;
  {
    TProtocolForm form(nullptr);
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* send = form.findChild<QPushButton*>(QStringLiteral("Button1"));
    auto sendText = [&](const QString& t) {
      combo->setEditText(t);
      send->click();
    };
    sendText(QStringLiteral("0103000A0002"));
    sendText(QStringLiteral("0103000A0002"));
    // Sending the same text again does not add a second entry.
    EXPECT_EQ(ProtocolHistory(), QStringList{QStringLiteral("0103000A0002")});
    // Builds 010300000001 to 010300090001. With the text sent before, that makes eleven different
    // ones, so the oldest has to go.
    for (int i = 0; i < 10; ++i) sendText(QStringLiteral("010300%1").arg(i, 2, 10, QLatin1Char('0')) + "0001");
    ASSERT_EQ(ProtocolHistory().size(), 10);
    // The newest text stands first.
    EXPECT_EQ(ProtocolHistory().first(), QStringLiteral("01030009") + "0001");
    EXPECT_FALSE(ProtocolHistory().contains(QStringLiteral("0103000A0002")));
    EXPECT_EQ(combo->count(), 10);
  }
  // Takes the sent requests out of the queue; the history is kept apart from it and outlives the
  // closed window.
  Drain();
  // A new window offers the history, its edit text empty.
  TProtocolForm again(nullptr);
  auto* combo = again.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
  EXPECT_EQ(combo->count(), 10);
  EXPECT_TRUE(combo->currentText().isEmpty());
}

}  // namespace
}  // namespace tavi
