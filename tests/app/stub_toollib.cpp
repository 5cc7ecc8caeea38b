// A stand-in for one of the closed tool libraries, built in variants that
// the library rules are tested against: STUB_RAV or STUB_FRANA picks the
// library, STUB_VERSION its version, STUB_VER_FAIL a failing version query,
// STUB_OMIT_LAST leaves out the last entry point.
#include <cstdint>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))
#define STUB_ENTRY(name) \
  STUB_EXPORT int32_t name() { return 0; }

#if defined(STUB_RAV)
STUB_EXPORT int32_t GetVerDllRavEriZevi(uint32_t* version) {
#if defined(STUB_VER_FAIL)
  (void)version;
  return 7;
#else
  *version = STUB_VERSION;
  return 0;
#endif
}
STUB_ENTRY(GetDfltNameFileAtrDatActuatorRavEriZevi)
STUB_ENTRY(ReadFileAtrDatActuatorRavEriZevi)
STUB_ENTRY(GetQntAtrDatActuatorRavEriZevi)
STUB_ENTRY(GetQntAtrDatLeadRavEriZevi)
STUB_ENTRY(GetMaxStrokeRavEriZevi)
STUB_ENTRY(GetMinStrokeRavEriZevi)
STUB_ENTRY(GetLeadFromNoAtrDatLeadRavEriZevi)
STUB_ENTRY(GetRatioGearFromNoAtrDatLeadRavEriZevi)
STUB_ENTRY(GetMaxMassCrrierRavEriZevi)
STUB_ENTRY(GetTypeMotionRavEriZevi)
STUB_ENTRY(GetSizBuffStrTypeActuatorRavEriZevi)
STUB_ENTRY(GetStrTypeActuatorRavEriZevi)
STUB_ENTRY(GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi)
STUB_ENTRY(GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi)
STUB_ENTRY(GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi)
#if !defined(STUB_OMIT_LAST)
STUB_ENTRY(GetMaxAccCrrspndVelTingeSMotion_RavEriZevi)
#endif
#elif defined(STUB_FRANA)
STUB_EXPORT uint32_t GetVerDll_Frana() { return STUB_VERSION; }
STUB_ENTRY(GenerateFftTable_Frana)
STUB_ENTRY(ExctFftOprt_Frana)
STUB_ENTRY(CalcFftResultFreq_Frana)
STUB_ENTRY(NormalizeDatRsltFft_Frana)
#if !defined(STUB_OMIT_LAST)
STUB_ENTRY(GetMsgErr_Frana)
#endif
#endif
