/*
 * Holds the decisions of the maintenance actions as plain data and functions. WalkChosenAxes takes
 * a definition from MaintActDef and reaches the user and the controller only through its
 * callbacks, while the command builders return values and send nothing themselves.
 */
#include "app/maintact/MaintActRules.h"

#include "axis/SlctAxis.h"
#include "link/MakerCmd.h"

namespace tavi {

namespace {

constexpr int kMsgAskChangeAct = 1186;  // "ｱｸﾁｭｴｰﾀ交換により関連するｺﾝﾄﾛｰﾗ内ﾃﾞｰﾀを更新します。..."
constexpr int kMsgAskFanReset = 1140;   // "交換によりFAN通算駆動時間をﾘｾｯﾄします。..."
constexpr int kMsgAskClrPairing = 1241; // "ｱｸﾁｭｴｰﾀを交換するため、ﾍﾟｱﾘﾝｸﾞしたｴﾝｺｰﾀﾞのIDをｸﾘｱしますか？..."
constexpr int kMsgItemFailed = 1962;    // "項目の更新に失敗しました。"
constexpr int kMsgAbsInitError = 2011;  // "ｱﾌﾞｿ関連初期化ｴﾗｰ"
constexpr int kMainteItems = 43;        // items 0..42 of region 17
constexpr uint32_t kSup2PairingId = 1u << 19;

constexpr SMaintActDef kDefs[] = {
    {MaintAct::ChangeAct, kSlctChangeAct, kMsgAskChangeAct, true, kMsgItemFailed},
    {MaintAct::ReplaceFan, kSlctFanReplace, kMsgAskFanReset, true, kMsgItemFailed},
    {MaintAct::ClrPairingId, kSlctClrPairing, kMsgAskClrPairing, false, kMsgAbsInitError},
};

}  // namespace

const SMaintActDef& MaintActDef(MaintAct act) {
  for (const SMaintActDef& d : kDefs)
    if (d.Act == act) return d;
  // An act without a row falls back to the actuator change, so a new act needs its own entry in
  // kDefs.
  return kDefs[0];
}

SAxisWalk WalkChosenAxes(const SMaintActDef& def, int32_t mask, int axisMax, const std::function<bool(int)>& teach,
                         const std::function<bool(int)>& askYes, const std::function<bool(int)>& act) {
  SAxisWalk w;
  // With axisMax -1 the loop does not run and the result stays None.
  const int last = axisMax < 15 ? axisMax : 15;
  for (int axis = 0; axis <= last; ++axis) {
    if (!((uint32_t(mask) >> axis) & 1u)) continue;
    w.Axis = axis;
    if (!teach(axis)) return {WalkEnd::NotTeach, axis};
    if (!askYes(axis)) return {WalkEnd::Declined, axis};
    if (!act(axis)) return {WalkEnd::Failed, axis};
    w.End = WalkEnd::Done;
    // Mask 0x06 makes the pairing action stop after axis 1, while the fan replacement goes on to
    // axis 2.
    if (!def.EveryAxis) break;
  }
  if (w.End == WalkEnd::Done) w.Axis = -1;
  return w;
}

SMaintCmd MainteItemCmd(int item, uint32_t value) {
  if (item < 0 || item >= kMainteItems) return {0, 0, 0};
  // Item 5 with value 0x00012345 gives command CmdSetMainteItem + 5 with arguments 0x0001 and
  // 0x2345.
  return {CmdSetMainteItem + item, uint16_t(value >> 16), uint16_t(value & 0xFFFFu)};
}

SMaintCmd FanResetCmd() { return MainteItemCmd(mi::TFAN.Item, 0); }

SMaintCmd ClrPairingIdCmd() { return {CmdClrPairingId, 1, 0}; }

// Both counters must be copied before they are zeroed: each source is read just before its write,
// so the reverse order would store 0 in TLM3 and ODO3.
const std::array<SChgActWrite, 5> kChgActWrites = {{
    {mi::TLM3, mi::TLMC},
    {mi::ODO3, mi::ODOM},
    {mi::TLMC, kValueZero},
    {mi::ODOM, kValueZero},
    {mi::ACHT, mi::TIMN_17},
}};

bool KeepsPairingId(uint32_t sup2) { return (sup2 & kSup2PairingId) != 0; }

}  // namespace tavi
