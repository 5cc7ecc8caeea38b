/*
 * Describes an exported C-style interface as an X-macro: including it emits no code, and an
 * includer gets declarations, table fields or name strings by passing in three handler macros of
 * its own and expanding the list. Each entry carries the exact function name, and a callable entry
 * also carries its result type and parameter list, so a signature changed here changes in every
 * expansion. Results come back through caller-supplied pointers in most entries, with buffer or
 * array lengths passed beside many of the arrays. The record header comes first because several
 * parameter lists name its tavi types.
 */
#pragma once
// The tuning library's exports, in the order the program resolves them.
// This one list makes both the library's exports and the program's typed
// table of entry points, so the two cannot drift apart.
//
//   OP(name, result, (parameters))  an operation the library carries out;
//   PD(name)  an operation the tuning and cycle-time windows will call,
//             whose parameters are fixed when its caller is built; until
//             then it takes nothing and returns kRavStsNotSupported;
//   NS(name)  an operation nobody calls: it must exist to be resolved, takes
//             nothing and returns kRavStsNotSupported.
//
// Units at the boundary: distances 0.001 mm, velocities 0.001 mm/s,
// accelerations 0.01 G, times ms, gains as the controller holds them
// (position gain 1/s, feed-forward gain %), S-motion ratio %; carrier loads
// 0.001 kg (rotary 1e-6 kgm²), strokes mm (rotary degrees), leads mm
// (rotary: the gear ratio), inertia kgm², friction Nms and Nm at the motor.
// Servo gains: bands and PI break frequencies Hz; velocity loop gains in mA
// per rad/s (proportional) and mA per rad (integral) at the motor; the
// integral time constant ms; attenuation rates % as integers, as a plain
// ratio where the value is a double; torque filter time constant 0.01 ms;
// simple-tuning rule 0..3, -1 the standard band.
// Supported leads and gear ratios listed by model: 0.001 mm and 0.001.
// Manual adjustment: adjusters 0 position gain (1/s), 1 feed-forward gain
// (%), 2 PI break (Hz), 3 velocity band (Hz), 4 torque filter band (Hz),
// 5 current band (Hz), all as whole bands; directionality and contents 0..3;
// links 0..1; factors as whole numbers (improvement -100..100, overshoot
// 100..400 or 0, band setting and responsiveness 0..100). The work table's
// two look-ups return the band or position directly, -1 on failure; kind 0
// an adjuster's table, 1 a link's.
#include <cstdint>

#include "tunelib/RavRecords.h"

// Entries are joined without separators, so each handler must supply its own semicolon or comma.
// The parameter list stays in its own parentheses so that its commas do not split the macro
// argument: a handler written as "result name params;" turns the GetVerDllRavEriZevi entry into
// "int32_t GetVerDllRavEriZevi(uint32_t* version);". Handlers must use the result argument, since
// AddDatRcrdAdjstedRavEriZevi returns int16_t, not int32_t. Every line but the last needs its
// trailing backslash, and headings inside must be block comments: lines are spliced before
// comments are removed, so a line comment would swallow all later entries.
#define TAVI_RAV_OPS(OP, PD, NS) \
  /* data files */ \
  OP(ReadFileAtrDatActuatorRavEriZevi, int32_t, (const char16_t* path)) \
  OP(ReadFileDatLimtrAdjstBandRavEriZevi, int32_t, (const char16_t* path)) \
  OP(ReadFileDatAdjstManuEasilyRavEriZevi, int32_t, (const char16_t* path)) \
  OP(ReadFileDatRcrdAdjstedRavEriZevi, int32_t, (const char16_t* path)) \
  OP(WrtFileDatRcrdAdjstedRavEriZevi, int32_t, (const char16_t* path, int32_t flgOverwrite)) \
  OP(GetDfltNameFileAtrDatActuatorRavEriZevi, int32_t, (char16_t* buf, int32_t lenBuf, int32_t kindMotor, int32_t variantDrv, int32_t kindDat)) \
  OP(GetDfltNameFileDatLimtrAdjstBandRavEriZevi, int32_t, (char16_t* buf, int32_t lenBuf, int32_t kindMotor, int32_t variantDrv)) \
  OP(GetDfltNameFileDatAdjstManuEasilyRavEriZevi, int32_t, (char16_t* buf, int32_t lenBuf)) \
  OP(GetDfltNameFileDatRcrdAdjstedRavEriZevi, int32_t, (char16_t* buf, int32_t lenBuf, int32_t variantDrv, int32_t kindMotor)) \
  OP(GetVerDllRavEriZevi, int32_t, (uint32_t* version)) \
  OP(GetVerFileAtrDatActuatorRavEriZevi, int32_t, (int16_t* ver)) \
  OP(GetVerFileDatLimtrAdjstBandRavEriZevi, int32_t, (int16_t* ver)) \
  OP(GetVerFileDatAdjstManuEasilyRavEriZevi, int32_t, (int16_t* ver)) \
  NS(WrtFileAtrDatActuatorRavEriZevi) \
  NS(WrtFileDatLimtrAdjstBandRavEriZevi) \
  NS(WrtFileDatAdjstManuEasilyRavEriZevi) \
  NS(GetVerFileDatRcrdAdjstedRavEriZevi) \
  NS(GetTypeOrdredFileAtrDatActuatorRavEriZevi) \
  /* whole records of the loaded data */ \
  OP(GetDatRcrdAjstedRavEriZevi, int32_t, (int32_t no, tavi::SDatRcrdAdjsted* rec)) \
  NS(GetAtrDatActuatorRavEriZevi) \
  NS(GetAtrDatLeadRavEriZevi) \
  NS(GetAtrDatStrokeRavEriZevi) \
  NS(GetAtrDatMotorRavEriZevi) \
  NS(GetDatLimtrAdjstBandRavEriZevi) \
  NS(GetTblDatAdjstManuEasilyRavEriZevi) \
  /* adjustment-record list */ \
  OP(UpdateDatRcrdAdjstedRavEriZevi, int32_t, (int32_t no, const tavi::SDatRcrdAdjsted* rec)) \
  OP(AddDatRcrdAdjstedRavEriZevi, int16_t, (const tavi::SDatRcrdAdjsted* rec)) \
  NS(DelDatRcrdAdjstedRavEriZevi) \
  NS(ClearListDatRcrdAdjstedRavEriZevi) \
  /* actuator database look-ups */ \
  OP(GetStrTypeActuatorRavEriZevi, int32_t, (int32_t noModel, char16_t* buf, int32_t lenBuf)) \
  OP(GetNoAtrDatActuatorRavEriZevi, int32_t, (const char16_t* strType, int32_t* noModel)) \
  OP(GetNoAtrDatLeadRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t* noLead)) \
  OP(GetNoAtrDatStrokeRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t* noStroke)) \
  OP(GetQntDatAryNoAtrDatLeadStrokeRavEriZevi, int32_t, ()) \
  OP(GetLeadSptedRavEriZevi, int32_t, (int32_t noModel, int32_t index, int32_t* lead)) \
  OP(GetRatioGearSptedRavEriZevi, int32_t, (int32_t noModel, int32_t index, int32_t* ratioGear)) \
  OP(GetRatioGearFromNoAtrDatLeadRavEriZevi, int32_t, (int32_t noLead, double* ratioGear)) \
  OP(GetLeadFromNoAtrDatLeadRavEriZevi, int32_t, (int32_t noLead, double* lead)) \
  OP(GetMaxStrokeRavEriZevi, int32_t, (int32_t noModel, int32_t* stroke)) \
  OP(GetMinStrokeRavEriZevi, int32_t, (int32_t noModel, int32_t* stroke)) \
  OP(GetMaxAccRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t attitude, int32_t* accMax)) \
  OP(GetMaxVelRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double* velMax)) \
  OP(GetBandCntrlVelFromAtrDatStrokeRavEriZevi, int32_t, (int32_t noStroke, double* bandCntrlVel)) \
  OP(GetRateAttnuatnFromAtrDatStrokeRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t* rateAttnuatn)) \
  OP(GetDatRcrdAdjstedIntlizedRavEriZevi, int32_t, (tavi::SDatRcrdAdjsted* rec)) \
  OP(GetTypeMotionRavEriZevi, int32_t, (int32_t noModel, int32_t* typeMotion)) \
  OP(GetMaxMassCrrierRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t attitude, int32_t* loadMax)) \
  OP(GetGainPosFeedfrwrdRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t* gainFeedfrwrd)) \
  OP(GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi, int32_t, (int32_t noModel, double lead, double* cffcntFrctnViscs)) \
  OP(GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi, int32_t, (int32_t noModel, double lead, double* trqFrctnDynamic)) \
  OP(GetDatLimtrAdjstBandTgtAdjstrRavEriZevi, int32_t, (int32_t noAdjstr, double* bandMin, double* bandMax, double* limLo, double* limHi)) \
  OP(GetWidthBandAdjstRavEriZevi, int32_t, (int32_t noDir, int32_t noContents, int32_t noAdjstr, int32_t bandNow, int32_t bandCntrlVel, int16_t* flgDown, int16_t* flgUp)) \
  OP(GetLoadCrrierRefrnceGainRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t* loadRef)) \
  OP(GetNoBandCntrlCrrntFromAtrDatStrokeRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t* noBand)) \
  OP(GetGainPosFromAtrDatStrokeRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t* gainPos)) \
  OP(GetCnstntTimeFilterTrqFromAtrDatStrokeRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t* timeCnst)) \
  OP(GetOffsetStrokeEfct_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double* offset)) \
  OP(GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t attitude, int32_t kindMotor, int32_t* loadMax)) \
  NS(GetAtrDatActuatorIntlizedRavEriZevi) \
  NS(GetAtrDatLeadIntlizedRavEriZevi) \
  NS(GetAtrDatStrokeIntlizedRavEriZevi) \
  NS(GetAtrDatMotorIntlizedRavEriZevi) \
  /* actuator database editing and counts */ \
  OP(GetQntAtrDatActuatorRavEriZevi, int32_t, ()) \
  OP(GetQntAtrDatLeadRavEriZevi, int32_t, ()) \
  OP(GetQntRcrdDatRcrdAdjstedRavEriZevi, int32_t, ()) \
  OP(GetSizBuffStrTypeActuatorRavEriZevi, int32_t, ()) \
  NS(UpdateAtrDatActuatorRavEriZevi) \
  NS(AddAtrDatActuatorRavEriZevi) \
  NS(DelAtrDatActuatorRavEriZevi) \
  NS(ClearListAtrDatActuatorRavEriZevi) \
  NS(UpdateAtrDatLeadRavEriZevi) \
  NS(AddAtrDatLeadRavEriZevi) \
  NS(DelAtrDatLeadRavEriZevi) \
  NS(ClearListAtrDatLeadRavEriZevi) \
  NS(UpdateAtrDatStrokeRavEriZevi) \
  NS(AddAtrDatStrokeRavEriZevi) \
  NS(DelAtrDatStrokeRavEriZevi) \
  NS(ClearListAtrDatStrokeRavEriZevi) \
  NS(UpdateAtrDatMotorRavEriZevi) \
  NS(AddAtrDatMotorRavEriZevi) \
  NS(DelAtrDatMotorRavEriZevi) \
  NS(ClearListAtrDatMotorRavEriZevi) \
  NS(GetQntAtrDatStrokeRavEriZevi) \
  NS(GetQntAtrDatMotorRavEriZevi) \
  /* servo gains */ \
  OP(CalcInrtiaEquivalntRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t load, int32_t stroke, double* inrtia)) \
  OP(CalcLoadCrrierFromInrtiaEquivalntRavEriZevi, int32_t, (int32_t noModel, double lead, double inrtia, int32_t stroke, double* load)) \
  OP(CalcGainPrprtnlLoopVelRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t loadRef, double cffcntFrctnViscs, int32_t stroke, int32_t codeMethod, double* gain)) \
  OP(CalcGainPrprtnlLoopVel24V_PM_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t loadRef, int32_t stroke, int32_t variantDrv, double* gain)) \
  OP(CalcCnstntTimeFilterTrqRavEriZevi, int32_t, (double bandFiltrTrq, int32_t* timeCnst)) \
  OP(CalcNoGainSrvRavEriZevi, int32_t, (int32_t gainPos, int32_t* noGainSrv)) \
  OP(CalcNoBandCntrlCrrntRavEriZevi, int32_t, (double bandCntrlCrrnt, int32_t* noBand)) \
  OP(CalcBandFiltrTrqFromCnstntTimeFilterTrqRavEriZevi, int32_t, (int32_t timeCnst, double* bandFiltrTrq)) \
  OP(CalcBandCntrlCrrntFromNoBandCntrlCrrntRavEriZevi, int32_t, (int32_t noBand, double* bandCntrlCrrnt)) \
  OP(CalcBandCntrlVelWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double inrtia, double cffcntFrctnViscs, int32_t noRule, double* bandCntrlVel)) \
  OP(CalcGainPosWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double inrtia, double cffcntFrctnViscs, int32_t noRule, int32_t* gainPos)) \
  OP(CalcGainIntgrlLoopVelWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double inrtia, double cffcntFrctnViscs, int32_t noRule, int32_t rateAttnuatn, double* gain)) \
  OP(CalcBandCntrlCrrntWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double inrtia, double cffcntFrctnViscs, int32_t noRule, double* bandCntrlCrrnt)) \
  OP(CalcBandFilterTrqWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double inrtia, double cffcntFrctnViscs, int32_t noRule, double* bandFiltrTrq)) \
  OP(CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double inrtia, double gainIntgrl, int32_t rateAttnuatn, double* bandCntrlVel)) \
  OP(CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi, int32_t, (double inrtia, double cffcntFrctnViscs, double bandCntrlVel, double rateAttnuatn, double limHi, double limLo, double* freqBreakPI)) \
  OP(CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double inrtia, double cffcntFrctnViscs, double bandCntrlVel, double* gain)) \
  OP(CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double inrtia, double cffcntFrctnViscs, double bandCntrlVel, int32_t rateAttnuatn, double* gain)) \
  OP(CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double inrtia, double cffcntFrctnViscs, double bandCntrlVel, int32_t rateAttnuatn, double* timeIntgrl)) \
  OP(CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi, int32_t, (double inrtia, double cffcntFrctnViscs, double bandCntrlVel, double freqBreakPI, double* rateAttnuatn)) \
  NS(CalcBandCntrlVelRavEriZevi) \
  NS(CalcGainPosRavEriZevi) \
  NS(CalcRateAttnuatnRavEriZevi) \
  NS(CalcGainIntgrlLoopVelRavEriZevi) \
  NS(CalcCnstntTimeIntgrlLoopVelRavEriZevi) \
  NS(CalcBandCntrlCrrntRavEriZevi) \
  NS(CalcBandFilterTrqRavEriZevi) \
  NS(CalcBandCntrlVelFromGainPrptnlLoopVelRavEriZevi) \
  NS(CalcFreqBreakPIFromBandCntrlVelRavEriZevi) \
  NS(CalcGainPrprtnlLoopVelDpndBandCntrlVelRavEriZevi) \
  NS(CalcGainIntgrlLoopVelDpndBandCntrlVelRavEriZevi) \
  NS(CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelRavEriZevi) \
  NS(CalcBandCntrlVelFromFreqBreakPIRavEriZevi) \
  NS(CalcRateAttnuatnFromBandCntrlVelRavEriZevi) \
  NS(CalcRateAttnuatnWithArgInrtiaRavEriZevi) \
  NS(CalcGainPrprtnlLoopVelWithArgInrtiaRavEriZevi) \
  NS(CalcCnstntTimeIntgrlLoopVelWithArgInrtiaRavEriZevi) \
  NS(CalcBandCntrlVelFromGainPrptnlLoopVelWithArgInrtiaRavEriZevi) \
  NS(CalcBandCntrlVelFromGainPrptnlLoopVelGS_RavEriZevi) \
  NS(CalcBandCntrlVelFromFreqBreakPIWithArgInrtiaRavEriZevi) \
  NS(CalcGainPosFeedfrwrdPercentFromRspCntrlPosFeedfrwrdRavEriZevi) \
  NS(CalcRspCntrlPosFeedfrwrdFromGainPosFeedfrwrdPercentRavEriZevi) \
  /* manual adjustment */ \
  OP(CalcCntErrFromStatnryErr_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t gainPos, int32_t pulsesEncoder, int32_t* cntErr)) \
  OP(CalcFactorImprvmntTgtAdjsterRavEriZevi, int32_t, (int32_t noDir, int32_t noContents, int32_t bandBase, int32_t band, int32_t span, int32_t noAdjstr, int32_t bandCntrlVel, int32_t* factor)) \
  OP(CalcFactorOvershootTgtAdjsterRavEriZevi, int32_t, (int32_t bandCntrlVel, int32_t band, int32_t noAdjstr, int32_t* factor)) \
  OP(GetPtnBitIntrlckAndWidthBandAdjstRavEriZevi, int32_t, (int32_t noDir, int32_t noContents, int32_t noLink, const int32_t* bands, uint16_t* maskLink, int16_t* flgDown, int16_t* flgUp)) \
  OP(CalcFactorBandSettingTgtAdjsterWithArgInrtiaRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, double inrtia, double cffcntFrctnViscs, int32_t noRule, int32_t band, int32_t noAdjstr, int32_t* factor)) \
  OP(GetNoBaseAdjstrRavEriZevi, int32_t, (int32_t noDir, int32_t noContents, int32_t noLink, int32_t* noAdjstr)) \
  OP(CalcFactorRspncTmprWithFeedfrwrdRavEriZevi, int32_t, (int32_t gainPos, int32_t gainFeedfrwrd, int32_t* factor)) \
  OP(CalcRatioBandToAofBRavEriZevi, int32_t, (double bandA, double bandB, double* ratio)) \
  OP(CalcBandTgtAdjstrFromBandCntrlVelRavEriZevi, int32_t, (int32_t noAdjstr, double bandCntrlVel, double ratio, double inrtia, double cffcntFrctnViscs, double limHi, double limLo, double* band)) \
  OP(CalcRatioBandToBandCntrlVelofBRavEriZevi, int32_t, (int32_t noAdjstr, double bandCntrlVel, double band, double inrtia, double cffcntFrctnViscs, double* ratio)) \
  OP(CalcMaxChangeOfPlanChangeTgtAdjstrIntrlckRavEriZevi, int32_t, (int32_t noLink, int32_t noAdjstrBase, int32_t change, const tavi::SDatAdjstr* adjstrs, int32_t qntAdjstr, const tavi::SDatAdjstrLink* links, int32_t qntLink, double inrtia, double cffcntFrctnViscs, int32_t* changeAllowed)) \
  OP(CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi, int32_t, (int32_t noAdjstr, int32_t change, const tavi::SDatAdjstr* adjstrs, int32_t qntAdjstr, const tavi::SDatAdjstrLink* links, int32_t qntLink, double inrtia, double cffcntFrctnViscs, int32_t* changeAllowed)) \
  OP(CalcMaxChangeNowTgtAdjstrRavEriZevi, int32_t, (int32_t noAdjstr, const tavi::SDatAdjstr* adjstrs, int32_t qntAdjstr, const tavi::SDatAdjstrLink* links, int32_t qntLink, double inrtia, double cffcntFrctnViscs, int32_t noDir, int32_t noContents, int32_t* changeDown, int32_t* changeUp, int32_t enbScroll, int32_t enbLink1, int32_t enbLink2, int32_t reserved)) \
  OP(GetPrptyDspCggDgrAdjstRavEriZevi, int32_t, (int32_t noAdjstr, const tavi::SDatAdjstr* adjstrs, int32_t qntAdjstr, const tavi::SDatAdjstrLink* links, int32_t qntLink, double inrtia, double cffcntFrctnViscs, int32_t noDir, int32_t noContents, int32_t flgActive, int32_t enbLink1, int32_t enbLink2, int32_t widthHalf, int32_t widthMinShown, int32_t* widthGood, int32_t* widthBad, int32_t* visGood, int32_t* visBad, int32_t qntRow, int32_t* widthOvGood, int32_t* widthOvBad, int32_t* visOvGood, int32_t* visOvBad)) \
  OP(SetPrptyMinMaxCggDgrAdjstRavEriZevi, int32_t, (int32_t noAdjstr, tavi::SDatAdjstr* adjstrs, int32_t qntAdjstr, const tavi::SDatAdjstrLink* links, int32_t qntLink, double inrtia, double cffcntFrctnViscs, int32_t noDir, int32_t noContents, int32_t flgStore, int32_t enbLink1, int32_t enbLink2, int32_t* goodMax, int32_t* goodMin, int32_t* goodVal, int32_t* badMax, int32_t* badMin, int32_t* badVal, int32_t qntRow, int32_t* ovGoodMax, int32_t* ovGoodMin, int32_t* ovGoodVal, int32_t* ovBadMax, int32_t* ovBadMin, int32_t* ovBadVal)) \
  OP(GetDatMinMaxBandTgtAdjstrRavEriZevi, int32_t, (int32_t noAdjstr, int32_t noDir, int32_t noContents, int32_t bandBase, int32_t* bandMax, int32_t* bandMin)) \
  OP(CreateMemoryTblDatCntrlAdjstManuRavEriZevi, int32_t, (int32_t noDir, int32_t noContents)) \
  OP(DeleteMemoryTblDatCntrlAdjstManuRavEriZevi, int32_t, ()) \
  OP(InitDatRelateTblDatCntrlAdjstManuRavEriZevi, int32_t, ()) \
  OP(GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi, int32_t, (int32_t index, int32_t pos, int32_t kind)) \
  OP(GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi, int32_t, (int32_t index, int32_t band, int32_t kind)) \
  OP(SortTblDatCntrlAdjstManuRavEriZevi, int32_t, (int32_t index, int32_t noDir, int32_t noContents, int32_t bandUpper, int32_t bandLower, int32_t bandBase, int32_t bandNow, int32_t kind)) \
  NS(CalcFactorBandSettingTgtAdjsterRavEriZevi) \
  NS(CalcBandCntrlVelFromBandTgtAdjstrRavEriZevi) \
  NS(CalcQntDatAryCntrlAdjstManuTgtAdjstrRavEriZevi) \
  NS(GetQntDatEfctDatAryCntrlAdjstManuTgtAdjstrRavEriZevi) \
  /* messages */ \
  OP(GetMsgErrRavEriZevi, int32_t, (int32_t code, int32_t lang, char16_t* buf, int32_t lenBuf)) \
  /* cycle-time calculation */ \
  OP(CalcRcrdsPosPlanTaktTimeCalc, int32_t, (int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos, double timeDiscrt, int32_t ratioSMotion, int32_t flgSMotion, double* buf, int32_t qntBuf, int32_t* qntRcrd)) \
  OP(CalcRcrdsVelPlanTaktTimeCalc, int32_t, (int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos, double timeDiscrt, int32_t ratioSMotion, int32_t flgSMotion, double* buf, int32_t qntBuf, int32_t* qntRcrd)) \
  OP(CalcRcrdsPosRspncTaktTimeCalc, int32_t, (int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos, double timeDiscrt, int32_t ratioSMotion, int32_t gainPos, int32_t gainFeedfrwrd, int32_t flgSMotion, double* buf, int32_t qntBuf, int32_t* qntRcrd)) \
  OP(CalcRcrdsVelRspncTaktTimeCalc, int32_t, (int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos, double timeDiscrt, int32_t ratioSMotion, int32_t gainPos, int32_t gainFeedfrwrd, int32_t flgSMotion, double* buf, int32_t qntBuf, int32_t* qntRcrd)) \
  OP(CalcTimeDiscrtDpndQntRcrdTaktTimeCalc, int32_t, (int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t timeDwell, int32_t gainPos, int32_t qntRcrd, double* timeDiscrt)) \
  OP(CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc, int32_t, (int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t timeDwell, double timeDiscrt, int32_t gainPos, int32_t* qntRcrd)) \
  OP(CalcMaxVelRunningTriangleTaktTimeCalc, int32_t, (int32_t distnc, int32_t acc, int32_t dcl, int32_t* vel)) \
  OP(CalcTimeRunAccUniformDclTaktTimeCalc, int32_t, (int32_t noModel, int32_t lead, int32_t stroke, int32_t load, double cffcntFrctnViscs, double trqFrctnDynamic, int32_t distnc, int32_t attitude, int32_t kindMotor, int32_t ratioSMotion, int32_t gainFeedfrwrd, int32_t vel, int32_t acc, int32_t dcl, int32_t flgSMotion, double* t1, double* t2, double* t3, double* t4)) \
  OP(CalcDistncRunAccUniformDclTaktTimeCalc, int32_t, (int32_t noModel, int32_t lead, int32_t stroke, int32_t load, double cffcntFrctnViscs, double trqFrctnDynamic, int32_t distnc, int32_t attitude, int32_t kindMotor, int32_t ratioSMotion, int32_t gainFeedfrwrd, int32_t vel, int32_t acc, int32_t dcl, int32_t flgSMotion, double* x1, double* x2, double* x3, double* x4)) \
  OP(CalcTimeTotalPlanRunningTaktTimeCalc, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t load, double cffcntFrctnViscs, double trqFrctnDynamic, int32_t distnc, int32_t attitude, int32_t variantDrv, int32_t ratioSMotion, int32_t gainFeedfrwrd, int32_t vel, int32_t acc, int32_t dcl, int32_t flgSMotion, double* timeTotal)) \
  OP(CalcFactorLoadAloneRefFileAtrDatActuatorTaktTimeCalc, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t loadGravity, int32_t widthPos, int32_t timeDwell, double timeTact, double timeDiscrt, int32_t ratioSMotion, int32_t gainPos, int32_t gainFeedfrwrd, double cffcntFrctnViscs, double trqFrctnDynamic, double inrtiaTotal, int32_t attitude, int32_t flgSMotion, int32_t qntRcrd, int32_t* factorLoad)) \
  OP(CalcRatioCrrntRatedTaktTimeCalc, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t loadGravity, int32_t widthPos, double timeDiscrt, int32_t ratioSMotion, int32_t gainPos, int32_t gainFeedfrwrd, double cffcntFrctnViscs, double trqFrctnDynamic, double inrtiaTotal, int32_t attitude, int32_t flgSMotion, double* buf, int32_t qntBuf, int32_t* qntRcrd)) \
  NS(CalcMaxTrqAccTaktTimeCalc) \
  NS(CalcMaxTrqAccRefFileAtrDatActuatorTaktTimeCalc) \
  NS(CalcTimeRunAccOrDclTaktTimeCalc) \
  NS(CalcDistncRunAccOrDclTaktTimeCalc) \
  NS(CalcTimeRunUniformTaktTimeCalc) \
  NS(CalcDistncRunUniformTaktTimeCalc) \
  NS(CalcVelForPtnRunFastestFromDistncAndAccTaktTimeCalc) \
  NS(CalcAccForPtnRunFastestFromDistncAndVelTaktTimeCalc) \
  NS(CalcVelForPtnRunFastestFromDistncAndMassCrrierTaktTimeCalc) \
  NS(CalcMassCrrierForPtnRunFastestFromAccTaktTimeCalc) \
  NS(CalcAccForPtnRunFastestFromMassCrrierTaktTimeCalc) \
  NS(CalcAccForPtnRunFastestFromLoadCrrierTaktTimeCalc) \
  NS(CalcDstnceOptmForPtnRunFastestUseMaxVelAndMaxAccTaktTimeCalc) \
  NS(CalcMaxVelForPtnRunFastestFromMaxAccAndDistncTaktTimeCalc) \
  NS(CalcMaxAccForPtnRunFastestFromMaxVelAndDistncTaktTimeCalc) \
  NS(CalcRcrdsTrqInstntTaktTimeCalc) \
  NS(CalcRcrdsTrqInstntRefFileAtrDatActuatorTaktTimeCalc) \
  NS(CalcFactorLoadTaktTimeCalc) \
  NS(CalcFactorLoadRefFileAtrDatActuatorTaktTimeCalc) \
  /* system identification */ \
  OP(CalcSysIdentifyTarnRavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, const int32_t* vel, const int32_t* crrnt, int32_t qnt, int32_t diff, int32_t avg, int32_t cycle, int32_t load, int32_t* inrtia, int32_t* viscs, int32_t* frctn)) \
  NS(CalcSysIdentifyDruxRavEriZevi) \
  /* carrier-load to acceleration and velocity link data */ \
  OP(GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t attitude, int32_t* loadMax)) \
  NS(GetDatLinkLoadCrrierToAccVelInitialized_RavEriZevi) \
  NS(GetDatInterrlationAccVelInitialized_RavEriZevi) \
  NS(AddDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(UpdateDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(DelDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(AddDatInterrlationAccVel_RavEriZevi) \
  NS(UpdateDatInterrlationAccVel_RavEriZevi) \
  NS(DelDatInterrlationAccVel_RavEriZevi) \
  NS(ClearListDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(ClearListDatInterrlationAccVel_RavEriZevi) \
  NS(GetDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(GetDatInterrlationAccVel_RavEriZevi) \
  NS(GetQntDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(GetQntDatInterrlationAccVel_RavEriZevi) \
  NS(GetNoDatLinkLoadCrrierToAccVelTop_RavEriZevi) \
  NS(GetNoDatLinkLoadCrrierToAccVelFromLoadCrrierAndTypeDir_RavEriZevi) \
  NS(GetNoDatInterrlationAccVelTop_RavEriZevi) \
  NS(GetAccAndMaxVelFromNoDatInterrlationAccVel_RavEriZevi) \
  NS(GetNoDatInterrlationAccVelNext_RavEriZevi) \
  NS(GetNoDatInterrlationAccVelPrev_RavEriZevi) \
  NS(GetTypeDirInstallFromNoDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(GetLoadCrrierFromNoDatLinkLoadCrrierToAccVel_RavEriZevi) \
  NS(GetNoDatInterrlationAccVelEnbCrrspndTgtAcc_RavEriZevi) \
  NS(GetNoDatInterrlationAccVelEnbCrrspndTgtVel_RavEriZevi) \
  NS(GetNoDatLinkLoadCrrierToAccVelNext_RavEriZevi) \
  NS(GetNoDatLinkLoadCrrierToAccVelPrev_RavEriZevi) \
  NS(GetNoDatInterrlationAccVelShortestTimeRun_RavEriZevi) \
  /* S-motion and velocity-profile judgements */ \
  OP(JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t load, double cffcntFrctnViscs, double trqFrctnDynamic, int32_t gain, int32_t distnc, int32_t attitude, int32_t kindMotor, int32_t ratioSMotion, int32_t gainFeedfrwrd, int32_t vel, int32_t acc, int32_t dcl, int32_t variantDrv, int32_t* risk)) \
  OP(GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t load, double cffcntFrctnViscs, double trqFrctnDynamic, int32_t attitude, int32_t kindMotor, int32_t distnc, int32_t ratioSMotion, int32_t gainFeedfrwrd, int32_t flgSMotion, int16_t* acc, int32_t* vel)) \
  OP(GetMaxAccCrrspndVelTingeSMotion_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t stroke, int32_t load, double cffcntFrctnViscs, double trqFrctnDynamic, int32_t attitude, int32_t kindMotor, int32_t ratioSMotion, int32_t gainWord, int32_t vel, int32_t flgSMotion, int32_t* accMax)) \
  OP(GetMaxVelCrrspndLoadCrrier_RavEriZevi, int32_t, (int32_t noModel, double lead, int32_t load, int32_t attitude, int32_t* velMax)) \
  OP(ChkPtnRun_DrvTrapzoidCoercion, int32_t, (int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t* flgTrapzoid)) \
  NS(JudgeRiskOvershootDrvSMotion_RavEriZevi) \
  NS(CalcMaxAccDrvSMotionFromTgtVel_RavEriZevi) \
  NS(CalcMaxAccDrvSMotionFromTgtVelQV_RavEriZevi) \
  NS(GetAccVelShortestTimeRunFromDistncTingeWithSMotionQV_RavEriZevi) \
  NS(CalcAccDrvSMotion_RavEriZevi) \
  /* type-name length */ \
  OP(GetMaxLenStrTypeActuatorRavEriZevi, int32_t, ())
