// The window openers and the window-opening operations of the main window:
// the axis choice, the password before the first editor, one window per
// kind and axis, and the message for a window that is not there yet.
#include <QAction>
#include <QWidget>

#include <memory>

#include "app/ActionRules.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "axis/SlctAxis.h"
#include "tests/actions/ActionsTestUtil.h"

namespace tavi::test {
namespace {

// Both passwords differ from the default so that the password question really comes up; tests that
// are about something else set kPassDefault to keep it away. The spy stands in for the window
// factories and records each open request instead of building a window.
class WindowOpsTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    EnvSetting.PosPass = QStringLiteral("1234");
    EnvSetting.SysPass = QStringLiteral("4321");
    spy.InstallAll();
  }
};

// Builds the axis choice that the fake host returns, one bit per axis: {1, 3} gives 2 + 8 = 10.
constexpr int32_t Mask(std::initializer_list<int> axes) {
  int32_t m = 0;
  for (int a : axes) m |= int32_t(1) << a;
  return m;
}

// One question covers the whole selection: three editors open after a single entry in passAsks.
TEST_F(WindowOpsTest, PasswordIsAskedOnceBeforeTheFirstOfSeveralEditors) {
  Connect({1, 3, 5});
  host.selectMask = Mask({1, 3, 5});
  ShowEditPnt(host, -1);
  EXPECT_EQ(host.selectTypes, std::vector<int>{kSlctEditPnt});
  EXPECT_EQ(host.passAsks, std::vector<int>{kPassPos});
  ASSERT_EQ(spy.Axes(WinKind::EditPnt), (std::vector<int>{1, 3, 5}));
  // Index 1 is the second editor opened, the one for axis 3. Its model word holds row 8 and column
  // set 0.
  const WinOpenArgs a = spy.Of(WinKind::EditPnt)[1];
  EXPECT_EQ(a.online, 1);
  EXPECT_EQ(a.model, 8 << 16);
}

// Each row changes one condition that decides whether the position password is asked. Where no
// question is expected passOk is false, so a question asked by mistake would also show up as
// missing editors.
TEST_F(WindowOpsTest, PasswordRuleCases) {
  struct Row {
    const char* what;
    const char* posPass;
    bool maker;
    int openAxis;  // a position editor already open there, -1 none
    int axisMax;
    bool passOk;
    int asks;
    std::vector<int> opened;
  };
  const Row rows[] = {
      {"wrong entry opens no editor", "1234", false, -1, 15, false, 1, {}},
      {"default password opens without asking", kPassDefault, false, -1, 15, false, 0, {1, 3}},
      {"maker mode skips the question", "1234", true, -1, 15, false, 0, {1, 3}},
      {"an editor open on another axis", "1234", false, 0, 15, false, 0, {1, 3}},
      {"an editor open only beyond the highest axis", "1234", false, 9, 5, true, 1, {1, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one fixture, so connections, recorded calls and questions are reset here;
    // otherwise an earlier row would decide the result of the next.
    ClearAllAxisData();
    Connect({1, 3});
    if (r.openAxis >= 0) OpenWin(AxisWinKind::EditPnt, r.openAxis);
    EnvSetting.PosPass = QString::fromLatin1(r.posPass);
    EnvSetting.ModeMaker = r.maker ? 1 : 0;
    // The search for an open editor stops at the highest axis. With Axis 5 the editor on axis 9
    // does not count and the password is asked.
    EnvSetting.Axis = r.axisMax;
    host.passOk = r.passOk;
    host.passAsks.clear();
    spy.calls.clear();
    host.selectMask = Mask({1, 3});
    ShowEditPnt(host, -1);
    EXPECT_EQ(int(host.passAsks.size()), r.asks);
    EXPECT_EQ(spy.Axes(WinKind::EditPnt), r.opened);
    // An editor left registered would spare the next row its password question.
    for (int id : winIds) AxisWins().Remove(id);
    winIds.clear();
  }
}

// Naming axis 3 directly skips the axis choice, and its open editor is brought forward before any
// password question, even though the password is not the default.
TEST_F(WindowOpsTest, AnOpenEditorIsRaisedWithoutPassword) {
  Connect({3});
  OpenWin(AxisWinKind::EditPnt, 3);
  ShowEditPnt(host, 3);
  EXPECT_EQ(raises, 1);
  EXPECT_TRUE(host.passAsks.empty());
  EXPECT_TRUE(spy.calls.empty());
  EXPECT_TRUE(host.selectTypes.empty());
}

TEST_F(WindowOpsTest, AnAxisGoneWhileThePasswordWasAskedIsSkipped) {
  Connect({1, 3});
  host.selectMask = Mask({1, 3});
  // Axis 1 disconnects while the question is up. The connection therefore has to be checked again
  // after the answer, not just when the axes are chosen.
  host.onAsk = [] { SetAxisCnct(1, 0); };
  ShowEditPnt(host, -1);
  EXPECT_EQ(host.passAsks.size(), 1u);
  EXPECT_EQ(spy.Axes(WinKind::EditPnt), std::vector<int>{3});
}

TEST_F(WindowOpsTest, PositionEditorArgumentsBySetting) {
  // The simple screen of the other family, always column flag 1.
  Connect({2}, 53);
  Connect({4}, 8);
  // The extended layout is what turns the column flag to 1 for axis 4; row 8 without this map
  // gives 0 in the first test.
  ASSERT_EQ(InstallMap(4, TypicalMap()), 0);  // positions region in the extended layout
  EnvSetting.PosPass = QString::fromLatin1(kPassDefault);
  // Blocks tuning for both editors opened below, yet the notice is expected from axis 4 alone.
  host.tuneBlocked = true;
  ShowEditPnt(host, 2);
  ShowEditPnt(host, 4);
  ASSERT_EQ(spy.Of(WinKind::EditPntQV).size(), 1u);
  EXPECT_EQ(spy.Of(WinKind::EditPntQV)[0].model, (53 << 16) | 1);
  ASSERT_EQ(spy.Of(WinKind::EditPnt).size(), 1u);
  EXPECT_EQ(spy.Of(WinKind::EditPnt)[0].model, (8 << 16) | 1);
  // The tuning notice, once, for the register-controller editor only.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MsgText(1981));

  // Under the ASCII protocol the short column set, no tuning notice.
  spy.calls.clear();
  boxes.clear();
  // Prt 0 selects the ASCII protocol. tuneBlocked is still set, so the empty box list shows that
  // the protocol suppresses the notice.
  EnvSetting.Prt = 0;
  Connect({5}, 3);
  ShowEditPnt(host, 5);
  ASSERT_EQ(spy.Of(WinKind::EditPnt).size(), 1u);
  EXPECT_EQ(spy.Of(WinKind::EditPnt)[0].model, 3 << 16);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowOpsTest, ParameterEditorKindChoiceAndPassword) {
  Connect({0, 1});
  // Maker mode brings up the parameter-kind choice and removes the password question.
  EnvSetting.ModeMaker = 1;
  // Cancelling the parameter-kind choice ends before the axis choice.
  spy.Answer(WinKind::SelectPara, 2, 1);
  ShowEditPara(host, -1);
  EXPECT_TRUE(host.selectTypes.empty());
  EXPECT_TRUE(spy.Of(WinKind::EditParaModbus).empty());

  // An answer of 0 lets the operation go on to the axis choice, and the editors open with modePara
  // 1.
  spy.Answer(WinKind::SelectPara, 0, 1);
  host.selectMask = Mask({0, 1});
  ShowEditPara(host, -1);
  EXPECT_EQ(host.selectTypes, std::vector<int>{kSlctEditPara});
  EXPECT_TRUE(host.passAsks.empty());  // maker mode
  ASSERT_EQ(spy.Axes(WinKind::EditParaModbus), (std::vector<int>{0, 1}));
  EXPECT_EQ(spy.Of(WinKind::EditParaModbus)[0].modePara, 1);

  // Outside maker mode: user parameters, the system password once.
  spy.calls.clear();
  EnvSetting.ModeMaker = 0;
  // The protocol also decides the editor: with Prt 0 the same axes get EditPara instead of
  // EditParaModbus.
  EnvSetting.Prt = 0;
  ShowEditPara(host, -1);
  EXPECT_EQ(host.modePara, 0);
  EXPECT_EQ(host.passAsks, std::vector<int>{kPassSys});
  EXPECT_EQ(spy.Axes(WinKind::EditPara), (std::vector<int>{0, 1}));
  EXPECT_TRUE(spy.Of(WinKind::SelectPara).empty());
}

// The failed check holds back just the axis that needs it: axis 0 gets no window, while axis 1
// opens in both operations.
TEST_F(WindowOpsTest, SmallControllerWindowsWaitForTheIoCheck) {
  Connect({0}, 12);  // small position controller
  Connect({1}, 38);  // small controller that needs no check
  EnvSetting.SysPass = QString::fromLatin1(kPassDefault);
  host.ioOk = false;
  host.selectMask = Mask({0, 1});
  ShowEditPara(host, -1);
  ShowMonitAxis(host, -1);
  // Axis 0 appears twice because each of the two operations runs its own check, and axis 1 is not
  // checked at all.
  EXPECT_EQ(host.ioChecks, (std::vector<int>{0, 0}));
  EXPECT_EQ(spy.Axes(WinKind::EditParaModbus), std::vector<int>{1});
  EXPECT_EQ(spy.Axes(WinKind::MonitAxis), std::vector<int>{1});
}

// An axis argument of -1 means that the operation asks for the selection, and the type it passes
// tells the host which operation is asking.
TEST_F(WindowOpsTest, EachOperationAsksItsSelectionTypeAndOpensTheChosenAxes) {
  struct Row {
    void (*op)(IWindowHost&, int);
    int type;
    WinKind kind;
  };
  const Row rows[] = {
      {&ShowEditPnt, kSlctEditPnt, WinKind::EditPnt},
      {&ShowEditPara, kSlctEditPara, WinKind::EditParaModbus},
      {&ShowMonitAxis, kSlctMonitAxis, WinKind::MonitAxis},
      {&ShowErrorList, kSlctErrorList, WinKind::Error},
      {&ShowMonitVelCur, kSlctMonitVelCur, WinKind::MonitVelCur},
  };
  EnvSetting.PosPass = EnvSetting.SysPass = QString::fromLatin1(kPassDefault);
  Connect({2, 4});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    host.selectTypes.clear();
    spy.calls.clear();
    // An empty selection must still have asked, but opens nothing.
    host.selectMask = 0;  // nothing chosen
    r.op(host, -1);
    EXPECT_EQ(host.selectTypes, std::vector<int>{r.type});
    EXPECT_TRUE(spy.calls.empty());
    // The axes are given as 4, 2 and open as 2, 4, since a bit mask has no order of its own.
    host.selectMask = Mask({4, 2});
    r.op(host, -1);
    EXPECT_EQ(spy.Axes(r.kind), (std::vector<int>{2, 4}));
    for (const WinOpenArgs& a : spy.Of(r.kind)) EXPECT_EQ(a.online, 1);
  }
}

TEST_F(WindowOpsTest, AWindowWithoutFactoryShowsOneMessage) {
  // Removes the factories that the fixture installed, so each open request fails for want of one.
  Openers().Clear();
  Connect({2, 4});
  host.selectMask = Mask({2, 4});
  // Two axes are chosen, but the message comes up once for the operation and not once per axis.
  ShowErrorList(host, -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, WinNotAvailableText());
  // The mask leaves just the bits that select the icon.
  EXPECT_EQ(boxes[0].flags & 0x70u, unsigned(kMbIconInformation));

  WinOpenArgs a;
  a.kind = WinKind::InfoReg;
  const WinOpenResult r = Openers().Open(a);
  EXPECT_EQ(r.rc, -1);
  EXPECT_TRUE(r.noFactory);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(WindowOpsTest, AFactoryThatThrowsReportsFailure) {
  // Open has to catch the exception itself and turn it into rc -1. Unlike a kind without a
  // factory, this failure shows no message box.
  Openers().Register(WinKind::MonitAD, [](const WinOpenArgs&) -> WinOpenResult { throw std::bad_alloc(); });
  WinOpenArgs a;
  a.kind = WinKind::MonitAD;
  EXPECT_EQ(Openers().Open(a).rc, -1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowOpsTest, TheUsersAxisChoice) {
  // Switches the fake host from the preset mask to the real axis choice.
  host.realSelect = true;
  // No axis offered: information 1211 and nothing opens.
  ShowErrorList(host, -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MsgText(1211));
  EXPECT_TRUE(spy.calls.empty());
  // A single offered axis is taken without the dialog.
  boxes.clear();
  Connect({6});
  ShowErrorList(host, -1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(spy.Axes(WinKind::Error), std::vector<int>{6});
}

TEST_F(WindowOpsTest, PositionEditActionPicksTheSmallControllerEditor) {
  Connect({1}, 8);
  EnvSetting.PosPass = QString::fromLatin1(kPassDefault);
  host.selectMask = Mask({1});
  PntEditExecute(host);
  EXPECT_TRUE(host.dovaCalls.empty());
  EXPECT_EQ(spy.Axes(WinKind::EditPnt), std::vector<int>{1});
  // One connected axis of row 12 is enough to switch the action to the small-controller editor,
  // although axis 1 is still connected and is the one in the mask. The -1 passes the axis choice
  // on to that operation.
  Connect({3}, 12);
  PntEditExecute(host);
  EXPECT_EQ(host.dovaCalls, std::vector<int>{-1});
}

// The small-controller editor of an axis waits for the axis's information
// regions: the axis is handed on; one that is open is raised; an axis of
// another model gets the standard editor.
TEST_F(WindowOpsTest, SmallControllerEditorIsDeferredUntilItsRegionsArrive) {
  Connect({1, 3}, 12);
  Connect({2}, 8);
  EnvSetting.PosPass = QString::fromLatin1(kPassDefault);
  host.selectMask = Mask({1, 2, 3});
  OpenWin(AxisWinKind::EditPntDova, 3);
  std::vector<int> deferred;
  // The three axes take the three paths: axis 1 goes to the callback, axis 2 gets the standard
  // editor and axis 3 is raised.
  ShowEditPntDova(host, -1, [&deferred](int a) { deferred.push_back(a); });
  EXPECT_EQ(deferred, std::vector<int>{1});
  EXPECT_EQ(raises, 1);
  EXPECT_EQ(spy.Axes(WinKind::EditPnt), std::vector<int>{2});
  EXPECT_TRUE(spy.Of(WinKind::EditPntDova).empty()) << "opened by the poll, not here";
}

// The first two requests must do nothing, one for lack of a connection and one because a child
// window is open. After that the protocol picks the window: InfoReg normally, Direct with Prt 0.
TEST_F(WindowOpsTest, RegisterMonitorOrRawCommandsWithoutChildWindows) {
  MoniDatExecute(host);  // nothing connected
  Connect({0});
  host.anyChild = true;
  MoniDatExecute(host);
  EXPECT_TRUE(spy.calls.empty());
  host.anyChild = false;
  MoniDatExecute(host);
  EnvSetting.Prt = 0;
  MoniDatExecute(host);
  ASSERT_EQ(spy.calls.size(), 2u);
  EXPECT_EQ(spy.calls[0].kind, WinKind::InfoReg);
  EXPECT_EQ(spy.calls[1].kind, WinKind::Direct);
}

TEST_F(WindowOpsTest, InitialisationClearsTheRawParameterFlagUnderAscii) {
  Connect({0, 2});
  SetAxisDatFlg(0, kDatFlgRawParaAll, 1);
  SetAxisDatFlg(2, kDatFlgRawParaAll, 1);
  // With Prt still 1 the flag must survive; the same call under ASCII clears it on both connected
  // axes.
  InitCtlExecute(host);
  EXPECT_EQ(GetAxisDatFlg(0, kDatFlgRawParaAll), 1);
  EnvSetting.Prt = 0;
  InitCtlExecute(host);
  EXPECT_EQ(GetAxisDatFlg(0, kDatFlgRawParaAll), 0);
  EXPECT_EQ(GetAxisDatFlg(2, kDatFlgRawParaAll), 0);
  ASSERT_EQ(spy.calls.size(), 2u);
  EXPECT_EQ(spy.calls[0].kind, WinKind::InitPara);
  EXPECT_EQ(spy.calls[1].kind, WinKind::Init);
}

TEST_F(WindowOpsTest, TheAnalogMonitorIsOneWindow) {
  // The test owns the widget and the factory hands out a bare pointer, so the reset below plays
  // the part of the window being closed and destroyed.
  auto w = std::make_unique<QWidget>();
  int made = 0;
  Openers().Register(WinKind::MonitAD, [&](const WinOpenArgs&) {
    ++made;
    WinOpenResult r;
    r.rc = 0;
    r.window = w.get();
    return r;
  });
  MoniAnalogExecute(host);
  MoniAnalogExecute(host);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(w->isVisible());
  // The opener must notice the destruction rather than show a dangling pointer. From here w.get()
  // is null, so just the factory count is checked.
  w.reset();  // closed: the next request makes a new one
  MoniAnalogExecute(host);
  EXPECT_EQ(made, 2);
}

TEST_F(WindowOpsTest, ActionInputsFromTheDataStoreAndTheRegistry) {
  Connect({0, 2});
  ASSERT_EQ(InstallMap(2, TypicalMap()), 0);  // maintenance region with TFAN
  // Sets bits 19 and 20, which must come back unchanged in the sup2 word of axis 2.
  SetItemLong(2, mi::SUP2, int32_t((1u << 19) | (1u << 20)));
  SetParaEditOpen(0, 1);
  // Axis 7 counts for anyParaModbusOpen, which looks at open windows, but gets no entry in axes,
  // which lists connected axes.
  OpenWin(AxisWinKind::EditParaModbus, 7);  // an axis that is not connected
  SetGwId(0xFA00);
  EnvSetting.ModeMaker = 1;
  EnvSetting.Prt = 0;
  ActionWinFacts w;
  w.anyChild = true;
  w.activeKind = ChildKind::EditPntQV;
  w.tuningOpen = true;
  const ActionInputs in = GatherActionInputs(w);
  EXPECT_TRUE(in.connected);
  EXPECT_TRUE(in.anyChild);
  EXPECT_EQ(in.activeKind, ChildKind::EditPntQV);
  EXPECT_TRUE(in.tuningOpen);
  EXPECT_TRUE(in.anyParaModbusOpen);
  EXPECT_EQ(in.gwWord, 0xFA00u);
  EXPECT_TRUE(in.modeMaker);
  EXPECT_FALSE(in.modbus);
  ASSERT_EQ(in.axes.size(), 2u);
  EXPECT_TRUE(in.axes[0].paraEditOpen);
  // Axis 0 has no map installed, so the items that depend on one are reported as absent.
  EXPECT_FALSE(in.axes[0].fanItem);
  EXPECT_FALSE(in.axes[0].sup2Item);
  // The list is indexed by position among the connected axes and not by axis number, so entry 1 is
  // axis 2.
  EXPECT_EQ(in.axes[1].axis, 2);
  EXPECT_EQ(in.axes[1].family, 1);
  EXPECT_TRUE(in.axes[1].srvPrss);
  EXPECT_TRUE(in.axes[1].fanItem);
  EXPECT_TRUE(in.axes[1].sup2Item);
  EXPECT_EQ(in.axes[1].sup2, (1u << 19) | (1u << 20));
}

// Each state field is optional: an unset one leaves the action's property alone, so A is disabled
// but stays hidden.
TEST_F(WindowOpsTest, StatesAreAppliedOnlyWhereSet) {
  QAction a(nullptr), b(nullptr);
  a.setVisible(false);
  ActionStates st;
  st[QStringLiteral("A")].enabled = false;
  st[QStringLiteral("B")].visible = false;
  // No action has this name, so the lookup returns null and the entry has to be skipped.
  st[QStringLiteral("Gone")].visible = true;
  ApplyActionStates(st, [&](const QString& n) -> QAction* { return n == "A" ? &a : n == "B" ? &b : nullptr; });
  EXPECT_FALSE(a.isEnabled());
  EXPECT_FALSE(a.isVisible());  // left as it was
  EXPECT_FALSE(b.isVisible());
}

}  // namespace
}  // namespace tavi::test
