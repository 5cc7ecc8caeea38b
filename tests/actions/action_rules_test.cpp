// The action-state rules of the main window, one table of situations, and
// the small choices of the window-opening actions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/ActionRules.h"

namespace tavi::test {
namespace {

constexpr int kUnset = -1;   // property left as it is
constexpr int kAbsent = -2;  // action not named at all

// One expected entry of the result. With kAbsent in vis, en is not looked at; kUnset means that
// the entry exists but leaves that property alone.
struct Expect {
  const char* name;
  int vis;  // 0, 1, kUnset; kAbsent: no entry
  int en;
};

// One situation. The setup changes a freshly built ActionInputs, and expect names just the actions
// the situation is about; other actions in the result are not compared.
struct Case {
  const char* what;
  std::function<void(ActionInputs&)> setup;
  std::vector<Expect> expect;
};

// The families as the cases use them: 0 for the ASCII protocol, 1 for register controllers, 2 for
// small position controllers. An axis with paraOpen ends the scan for some actions: with the
// editor on axis 0 a press on axis 1 no longer shows MenuPrg, while with the editor on axis 2 it
// still does.
ActionAxisFacts Axis(int n, int family = 1, bool press = false, bool paraOpen = false) {
  ActionAxisFacts f;
  f.axis = n;
  f.family = family;
  f.srvPrss = press;
  f.paraEditOpen = paraOpen;
  return f;
}

// Keeps the connected flag in step with the list, so a case cannot claim a connection without
// axes. The flag has to be set before the list is moved away.
void Connected(ActionInputs& in, std::vector<ActionAxisFacts> axes) {
  in.connected = !axes.empty();
  in.axes = std::move(axes);
}

// Folds an optional into the number scale of Expect: empty gives -1, false 0, true 1.
int Val(const std::optional<bool>& v) { return v ? int(*v) : kUnset; }

// Many rows come in pairs that differ in one input, so the difference in their expectations shows
// what that input does. When a rule changes, look at the neighbouring rows too.
const Case kCases[] = {
    {"nothing connected, no window",
     [](ActionInputs&) {},
     {{"SetRtc", kUnset, 0}, {"ClbLoadCell", kUnset, 0}, {"InitCtl", 0, 0}, {"InitPos", 0, 0},
      {"InitPrgrm", 0, 0}, {"MoniDat", 0, 0}, {"MoniComm", 0, 0}, {"MoniAnalog", 0, 0},
      {"EditInfoProduct", 0, 0}, {"ParaSaveShipArea", 0, 0}, {"PntLoad", kUnset, 0},
      {"ParaPrint", kUnset, 0}, {"SettingAppl", kUnset, 1}, {"ReConnect", kUnset, 1},
      {"WindowCloseAll", kUnset, 0}, {"MoniSrvBuf", kUnset, 0}, {"FileLoadPara", kUnset, 0},
      {"SoftReset", kUnset, 0}, {"PrgEdit", 0, kUnset}, {"MenuPrg", 0, kUnset}, {"SetIO", 0, 1},
      {"DovaIoDsp", 0, 1}, {"MoniMainte", 0, 1}, {"ChangeAct", 0, 0}, {"Discnct", 1, 0},
      {"ParaCf01CnvParaTool", 0, 0}, {"ReplaceFAN", 0, 0}, {"ClrPairingID", 0, 0}, {"InvldLC", 0, 0},
      {"MoniGw", 0, 0}, {"ParaEdit", kUnset, 0}, {"PntEdit", kUnset, 0}, {"ParaRavEriZevi", kUnset, 1},
      {"ParaFrana", kUnset, 1}, {"ParaIoCstm", 1, 0}, {"MonitFb", kUnset, 0}, {"FileSave1", kAbsent, kAbsent}}},
    {"two register axes, maker mode with the initialisation right, Modbus",
     [](ActionInputs& in) {
       // The axis numbers have a gap, so the rules cannot count on consecutive axes. Neither axis
       // is a press, which is why InitPrgrm is shown but disabled and MenuPrg stays hidden.
       Connected(in, {Axis(0), Axis(3)});
       in.modeMaker = in.enbInitFnc = true;
     },
     {{"SetRtc", kUnset, 1}, {"InitCtl", 1, 1}, {"InitPos", 1, 1}, {"InitPrgrm", 1, 0}, {"MoniDat", 1, 1},
      {"MoniComm", 1, 1}, {"MoniAnalog", 1, 1}, {"EditInfoProduct", 1, 1}, {"FileLoadPnt", kUnset, 1},
      {"FileLoadPrg", kUnset, 0}, {"MoniSrvBuf", kUnset, 1}, {"SetIO", 1, 0}, {"ChangeAct", 1, 1},
      {"Discnct", 1, 1}, {"ParaEdit", kUnset, 1}, {"ParaIoCstm", 1, 1}, {"MenuPrg", 0, kUnset}}},
    {"the settings offer the shipping-area save",
     [](ActionInputs& in) {
       // Maker mode is not switched on here: the setting together with a connected axis is enough
       // to show and enable the item.
       Connected(in, {Axis(0)});
       in.enbSaveShipArea = true;
     },
     {{"ParaSaveShipArea", 1, 1}}},
    {"the shipping-area save with a child window open",
     [](ActionInputs& in) {
       Connected(in, {Axis(0)});
       // The open child takes away the enabling but not the visibility, which still follows the
       // setting.
       in.enbSaveShipArea = in.anyChild = true;
       in.activeKind = ChildKind::Other;
     },
     {{"ParaSaveShipArea", 1, 0}}},
    {"the same under the ASCII protocol",
     [](ActionInputs& in) {
       // Both the family and the modbus flag describe the ASCII line. InitPos and InitPrgrm must
       // then have no entry at all, which differs from an entry that says hidden, while
       // EditInfoProduct keeps its entry and is shown disabled.
       Connected(in, {Axis(0, 0), Axis(3, 0)});
       in.modeMaker = in.enbInitFnc = true;
       in.modbus = false;
     },
     {{"InitPos", kAbsent, kAbsent}, {"InitPrgrm", kAbsent, kAbsent}, {"EditInfoProduct", 1, 0},
      {"MoniDat", 1, 1}, {"InitCtl", 1, 1}}},
    {"maker mode with a child window open",
     [](ActionInputs& in) {
       Connected(in, {Axis(0)});
       in.modeMaker = true;
       // The child window disables MoniDat and MoniAnalog but leaves MoniComm usable. The window
       // commands, such as WindowCloseAll, need an open child and so go the other way.
       in.anyChild = true;
       in.activeKind = ChildKind::Other;
     },
     {{"MoniDat", 1, 0}, {"MoniComm", 1, 1}, {"MoniAnalog", 1, 0}, {"SetRtc", kUnset, 0},
      {"SettingAppl", kUnset, 0}, {"ReConnect", kUnset, 0}, {"WindowNormalizeAll", kUnset, 1},
      {"WindowCloseAll", kUnset, 1}, {"ChangeAct", 1, 0}, {"PntLoad", kUnset, 0}, {"ParaLoad", kUnset, 0}}},
    {"a child window open after every axis was lost on the line",
     [](ActionInputs& in) {
       // No axis is connected, yet ReConnect stays enabled because the line was lost; the next row
       // drops lineLost and expects 0. SettingAppl is blocked by the child in spite of the lost
       // line.
       in.anyChild = in.lineLost = true;
       in.activeKind = ChildKind::EditPnt;
     },
     {{"ReConnect", kUnset, 1}, {"SettingAppl", kUnset, 0}, {"Discnct", 1, 0}}},
    {"a child window open, nothing connected, no line lost",
     [](ActionInputs& in) {
       in.anyChild = true;
       in.activeKind = ChildKind::EditPnt;
     },
     {{"ReConnect", kUnset, 0}}},
    {"a servo-press axis while the gauge is hidden",
     [](ActionInputs& in) {
       // A press axis works with programs instead of positions, so the pairs swap: FileLoadPrg and
       // InitPrgrm are enabled, FileLoadPnt and InitPos are not.
       Connected(in, {Axis(2, 1, true)});
       in.enbInitFnc = true;
     },
     {{"PrgEdit", 1, kUnset}, {"PrgMonit", 1, kUnset}, {"MenuPrg", 1, kUnset}, {"FileLoadPrg", kUnset, 1},
      {"FileLoadPnt", kUnset, 0}, {"InitPrgrm", 1, 1}, {"InitPos", 1, 0}}},
    {"a servo-press axis while the gauge is shown",
     [](ActionInputs& in) {
       Connected(in, {Axis(2, 1, true)});
       // The same axis as in the row before; the visible gauge alone hides the program menu and
       // disables loading a program file.
       in.gaugeVisible = true;
     },
     {{"MenuPrg", 0, kUnset}, {"FileLoadPrg", kUnset, 0}}},
    {"parameter editor of axis 0 open, axis 1 press, axis 2 register: the scan stops at axis 0",
     [](ActionInputs& in) { Connected(in, {Axis(0, 1, false, true), Axis(1, 1, true), Axis(2)}); },
     {{"MenuPrg", 0, kUnset}, {"PrgEdit", 0, kUnset}, {"PrgMonit", 0, kUnset}, {"FileLoadPnt", kUnset, 0},
      {"FileLoadPrg", kUnset, 0}, {"MoniSrvBuf", kUnset, 0}}},
    {"the same editor on axis 2 leaves them as the other axes make them",
     [](ActionInputs& in) { Connected(in, {Axis(0), Axis(1, 1, true), Axis(2, 1, false, true)}); },
     {{"MenuPrg", 1, kUnset}, {"FileLoadPnt", kUnset, 1}, {"FileLoadPrg", kUnset, 1},
      {"MoniSrvBuf", kUnset, 0}}},
    {"active position editor that can transfer",
     [](ActionInputs& in) {
       Connected(in, {Axis(0)});
       in.anyChild = true;
       in.activeKind = ChildKind::EditPntDova;
       // Only the transfer flag is set, yet PntPrint is expected as well: for this editor printing
       // does not wait for activeCanPrint.
       in.activeCanSaveCtl = true;
     },
     {{"PntLoad", kUnset, 1}, {"PntPrint", kUnset, 1}, {"ParaLoad", kUnset, 0}, {"ParaPrint", kUnset, 0}}},
    {"active simple screen: its own two answers",
     [](ActionInputs& in) {
       in.anyChild = true;
       in.activeKind = ChildKind::EditPntQV;
       // Here printing and transferring are answered separately by the screen itself, so a set
       // print flag enables PntPrint without enabling PntLoad. No axis is connected, and the print
       // item does not need one.
       in.activeCanPrint = true;
     },
     {{"PntLoad", kUnset, 0}, {"PntPrint", kUnset, 1}}},
    {"active Modbus parameter editor",
     [](ActionInputs& in) {
       // The parameter items follow a parameter editor just as the position items follow a
       // position editor, and PntLoad stays off although the transfer flag is set.
       in.anyChild = true;
       in.activeKind = ChildKind::EditParaModbus;
       in.activeCanSaveCtl = true;
     },
     {{"ParaLoad", kUnset, 1}, {"ParaPrint", kUnset, 1}, {"PntLoad", kUnset, 0}}},
    {"an editor kind named active but no child open",
     [](ActionInputs& in) {
       // Without anyChild the active kind and its transfer flag must count for nothing, even when
       // they still name an editor.
       in.activeKind = ChildKind::EditPara;
       in.activeCanSaveCtl = true;
     },
     {{"ParaLoad", kUnset, 0}, {"PntLoad", kUnset, 0}}},
    {"only small position controllers",
     [](ActionInputs& in) { Connected(in, {Axis(0, 2), Axis(1, 2)}); },
     {{"SetIO", 1, 1}, {"DovaIoDsp", 1, 1}, {"FileLoadPnt", kUnset, 1}}},
    {"a small and a register controller",
     [](ActionInputs& in) { Connected(in, {Axis(0, 2), Axis(1, 1)}); },
     {{"SetIO", 1, 0}, {"DovaIoDsp", 1, 0}}},
    {"servo monitor open: tools and parameter editing stop",
     [](ActionInputs& in) {
       Connected(in, {Axis(0)});
       // ParaIoCstm stays visible and is merely disabled. Position editing is not touched by the
       // servo monitor.
       in.monitSrvBufOpen = true;
     },
     {{"ParaEdit", kUnset, 0}, {"ParaIoCstm", 1, 0}, {"ParaRavEriZevi", kUnset, 0}, {"ParaFrana", kUnset, 0},
      {"MoniSrvBuf", kUnset, 0}, {"PntEdit", kUnset, 1}}},
    {"a Modbus parameter editor open: only the two tools stop",
     [](ActionInputs& in) {
       Connected(in, {Axis(0)});
       // Compare the row before: ParaEdit stays enabled here, so another parameter editor can be
       // opened while the two tools are blocked.
       in.anyParaModbusOpen = true;
     },
     {{"ParaRavEriZevi", kUnset, 0}, {"ParaFrana", kUnset, 0}, {"ParaEdit", kUnset, 1}}},
    {"register monitor open",
     [](ActionInputs& in) {
       Connected(in, {Axis(0)});
       in.infoRegOpen = true;
     },
     {{"MoniSrvBuf", kUnset, 0}, {"ParaEdit", kUnset, 1}}},
    {"maintenance items: fan item, pairing bit with SUP2, load-cell bit",
     [](ActionInputs& in) {
       // The facts are spread over two axes on purpose: one axis with the fan item and another
       // with the SUP2 bits are enough to enable all three actions.
       ActionAxisFacts a = Axis(0), b = Axis(1);
       a.fanItem = true;
       b.sup2Item = true;
       // Bit 19 is the pairing bit and bit 21 the load-cell bit, together 0x280000.
       b.sup2 = (1u << 19) | (1u << 21);
       Connected(in, {a, b});
     },
     {{"ReplaceFAN", 1, 1}, {"ClrPairingID", 1, 1}, {"InvldLC", 1, 1}}},
    {"pairing bit of an axis whose map has no SUP2",
     [](ActionInputs& in) {
       ActionAxisFacts a = Axis(0);
       // The bit is set but sup2Item is not, so the word must not be trusted and the action stays
       // disabled.
       a.sup2 = 1u << 19;
       Connected(in, {a});
     },
     {{"ClrPairingID", 1, 0}, {"ReplaceFAN", 1, 0}, {"InvldLC", 1, 0}}},
    {"maintenance items with a child open",
     [](ActionInputs& in) {
       ActionAxisFacts a = Axis(0);
       // Every condition of the three actions is met on one axis, so the 0 expected for each comes
       // from the open child alone.
       a.fanItem = a.sup2Item = true;
       a.sup2 = (1u << 19) | (1u << 21);
       Connected(in, {a});
       in.anyChild = true;
     },
     {{"ReplaceFAN", 1, 0}, {"ClrPairingID", 1, 0}, {"InvldLC", 1, 0}}},
    {"gateway block present",
     [](ActionInputs& in) {
       Connected(in, {Axis(0)});
       // The word counts together with a connection only; the next row sets the same word with no
       // axis and expects the item hidden.
       in.gwWord = 0xFA00;
     },
     {{"MoniGw", 1, 1}}},
    {"gateway word without a connection",
     [](ActionInputs& in) { in.gwWord = 0xFA00; },
     {{"MoniGw", 0, 0}}},
    {"conversion tool present",
     [](ActionInputs& in) { in.cnvToolPresent = true; },
     {{"ParaCf01CnvParaTool", 1, 1}}},
};

TEST(ActionRulesTest, TableOfSituations) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // New inputs for each case, so no situation inherits anything from the one before.
    ActionInputs in;
    c.setup(in);
    const ActionStates out = ComputeActionStates(in);
    for (const Expect& e : c.expect) {
      SCOPED_TRACE(e.name);
      const auto it = out.find(QString::fromLatin1(e.name));
      // An absent entry is checked on its own and then skipped, because the comparisons below
      // would read through the end iterator.
      if (e.vis == kAbsent) {
        EXPECT_EQ(it, out.end());
        continue;
      }
      // Ends the whole test at a missing entry, since it must not be dereferenced. The comparisons
      // after it let the loop go on, so one run can report several wrong states.
      ASSERT_NE(it, out.end());
      EXPECT_EQ(Val(it->second.visible), e.vis);
      EXPECT_EQ(Val(it->second.enabled), e.en);
    }
  }
}

TEST(ActionRulesTest, ChoosePntEditByConnectedFamilies) {
  int fam[16];
  // -1 marks an axis that is not connected.
  std::fill(std::begin(fam), std::end(fam), -1);
  fam[3] = 1;
  EXPECT_EQ(ChoosePntEdit(fam, 15), PntEditChoice::Standard);
  fam[9] = 2;
  // One small controller is enough: axis 3 still has family 1, but family 2 on axis 9 turns the
  // choice to Dova. With 8 as the highest axis, axis 9 is not looked at and the choice is Standard
  // again.
  EXPECT_EQ(ChoosePntEdit(fam, 15), PntEditChoice::Dova);
  EXPECT_EQ(ChoosePntEdit(fam, 8), PntEditChoice::Standard);  // beyond the highest axis
}

// The simple screen names its buttons with tbtn, the other editors with tb, so the name depends on
// the child as well as on the command. A command that does not suit the active child gives an
// empty name.
TEST(ActionRulesTest, ForwardedButtonsByActiveChild) {
  EXPECT_EQ(ForwardButtonName(ChildKind::EditPnt, ChildCommand::PntLoad), "tbSaveCtl");
  EXPECT_EQ(ForwardButtonName(ChildKind::EditPntDova, ChildCommand::PntPrint), "tbPrint");
  EXPECT_EQ(ForwardButtonName(ChildKind::EditPntQV, ChildCommand::PntLoad), "tbtnSaveCtl");
  EXPECT_EQ(ForwardButtonName(ChildKind::EditPntQV, ChildCommand::PntPrint), "tbtnPrint");
  EXPECT_EQ(ForwardButtonName(ChildKind::EditParaModbus, ChildCommand::ParaLoad), "tbSaveCtl");
  EXPECT_EQ(ForwardButtonName(ChildKind::EditPara, ChildCommand::ParaPrint), "tbPrint");
  EXPECT_TRUE(ForwardButtonName(ChildKind::EditPara, ChildCommand::PntLoad).isEmpty());
  EXPECT_TRUE(ForwardButtonName(ChildKind::EditPnt, ChildCommand::ParaLoad).isEmpty());
  EXPECT_TRUE(ForwardButtonName(ChildKind::Other, ChildCommand::PntPrint).isEmpty());
}

}  // namespace
}  // namespace tavi::test
