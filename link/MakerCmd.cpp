/*
 * Maps a maker command number to the setters of the per-axis flags its reply raises. A lookup
 * tries the shared range of region 17 items first, then searches the table by number. The rows are
 * constant and live as long as the program, so a returned pointer stays valid.
 */
#include "link/MakerCmd.h"

#include "data/AxisData.h"

namespace tavi {

namespace {

// Several commands share one pair of setters, for example the moves, the homings and the program
// start, so a raised flag does not tell which of them was answered. The first row with a matching
// number wins, so a number should stand here once.
const SMakerCmdFlags kCmdFlags[] = {
    {CmdSetAxisNo, SetAxisNoChgDone, SetAxisNoChgFail, false, false},
    {CmdReset, SetRstCmdDone, SetRstCmdFail, false, true},
    {CmdMovePnt, SetMoveCmdDone, SetMoveCmdFail, true, false},
    {CmdSetGroup, SetGroupCmdDone, SetGroupCmdFail, true, false},
    {CmdServo, SetSrvCmdDone, nullptr, false, false},
    {CmdHomeRtn, SetMoveCmdDone, nullptr, false, false},
    {CmdInitPara, SetParaInitDone, SetParaInitFail, false, false},
    {CmdClbLoadCell, SetClbCmdDone, SetClbCmdFail, false, false},
    {CmdMonitSetCh, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdMonitStart, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdMonitPage, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdSetRtc, SetRtcSetDone, SetRtcSetFail, false, false},
    {CmdInvalidLc, SetRstCmdDone, SetRstCmdFail, false, true},
    {CmdClrPairingId, SetPairIdClrDone, SetPairIdClrFail, false, false},
    {CmdMonitTrgType, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdMonitDatId, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdMonitTrgDat, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdMonitTrgMask, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdMonitPreTrg, SetMonitSrvCmdDone, SetMonitSrvCmdFail, false, false},
    {CmdPrgHomeRtn, SetMoveCmdDone, nullptr, false, false},
    {CmdPrgStart, SetMoveCmdDone, SetMoveCmdFail, true, false},
    {CmdDelPrssPrg, SetPrgDelDone, SetPrgDelFail, false, false},
    {CmdPairServoOff, SetPairServoOffDone, SetPairServoOffFail, false, false},
    {CmdPairStat, SetPairStatDone, SetPairStatFail, false, false},
    {CmdInitUserDat, SetUserDatInitDone, SetUserDatInitFail, false, false},
    {CmdSaveShipPara, SetShipParaSaveDone, SetShipParaSaveFail, false, false},
};

// Commands 32-74 share one pair: each writes one item of region 17.
const SMakerCmdFlags kMainteItemFlags = {CmdSetMainteItem, SetMainteSetDone, SetMainteSetFail, false, false};

}  // namespace

const SMakerCmdFlags* FindMakerCmdFlags(int cmd) {
  // The row's Cmd is the start of the range, not the command asked for: 0x25 gets the row with Cmd
  // 0x20.
  if (cmd >= CmdSetMainteItem && cmd <= CmdSetMainteItemLast) return &kMainteItemFlags;
  for (const auto& r : kCmdFlags)
    if (r.Cmd == cmd) return &r;
  // Reached for instance by CmdSetBaud and CmdTestDo, which have no row, so a caller must test for
  // null.
  return nullptr;
}

}  // namespace tavi
