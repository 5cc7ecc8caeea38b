// A stand-in for one of the closed tool libraries, built in variants that
// the library rules are tested against: STUB_RAV or STUB_FRANA picks the
// library, STUB_VERSION its version, STUB_VER_FAIL a failing version query,
// STUB_OMIT_LAST leaves out the last entry point.
#include <cstdint>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))
#define STUB_ENTRY(name) \
  STUB_EXPORT int32_t name() { return 0; }

#if defined(STUB_RAV)
#include "tunelib/RavEriZeviOps.h"

// Every operation of the tuning library's list answers like its version
// query (only that one is called): it writes STUB_VERSION and returns 0,
// or fails with STUB_VER_FAIL. STUB_OMIT_LAST hides the last operation by
// declaring it hidden before its definition.
static int32_t StubVersion(uint32_t* version) {
#if defined(STUB_VER_FAIL)
  (void)version;
  return 7;
#else
  if (version) *version = STUB_VERSION;
  return 0;
#endif
}
#if defined(STUB_OMIT_LAST)
extern "C" __attribute__((visibility("hidden"))) int32_t GetMaxLenStrTypeActuatorRavEriZevi(uint32_t*);
#endif
// Exported by the target's default visibility, not by an attribute, so that
// the hidden declaration above wins.
#define STUB_OP(name, ...) \
  extern "C" int32_t name(uint32_t* version) { return StubVersion(version); }
TAVI_RAV_OPS(STUB_OP, STUB_OP, STUB_OP)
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
