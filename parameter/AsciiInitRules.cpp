/*
 * Checks the physical values for initialising a controller and converts them to raw parameter
 * writes. The check must pass first: the conversion repeats none of its tests and relies on a
 * known lead and a non-zero encoder resolution. Both share the helpers for lead, resolution and
 * acceleration code, so the acceleration checked on model row 0 is computed much as it is written.
 * The functions keep no state.
 */
#include "parameter/AsciiInitRules.h"

#include "common/NumUtil.h"
#include "data/CntlrModel.h"

namespace tavi {

namespace {
constexpr int32_t kEncoderRow0 = 800;  // the first model's fixed resolution
constexpr int32_t kStrokeMax = 9999;
constexpr int32_t kAccMaxG100 = 500;   // 5.00 G
constexpr int32_t kAccMaxRow0 = 2047;

double LeadMm(const SAsciiInitInput& in) { return in.v[1] * 0.1; }
// Model row 0 ignores the encoder value entered; the other rows use its low 16 bits.
int32_t Encoder(const SAsciiInitInput& in) { return in.model == 0 ? kEncoderRow0 : (in.v[7] & 0xFFFF); }
int32_t AccCode(const SAsciiInitInput& in, double accG) { return RoundToInt(AccGToRpm(accG, LeadMm(in)) / 0.1); }
}  // namespace

int AsciiInitHomeMethod(int homeCode) {
  switch (homeCode) {
    case 1: return 7;
    case 2: return 8;
    case 3: return 9;
    default: return 10;
  }
}

int AsciiInitCheck(const SAsciiInitInput& in) {
  // The lead comes first because the acceleration test below converts with it.
  const int leadCode = GetCodeByLead(in.v[1]);
  if (leadCode < 0 || (in.model == 0 && leadCode >= 16)) return -2;
  if (in.model == 0 && ChkMaxRpmInTbl(in.v[2]) != 0) return -3;
  if (in.v[0] <= 0 || in.v[0] > kStrokeMax) return -1;
  if (in.model == 0) {
    const int32_t k = AccCode(in, in.v[4] / 100.0);
    if (k < 1 || k > kAccMaxRow0) return -5;
  } else {
    if (in.v[4] > kAccMaxG100) return -5;
    if ((in.v[7] & 0xFFFF) == 0) return -7;
  }
  if (in.v[3] < 1 || in.v[3] > 100) return -4;
  if (in.v[5] < 1 || in.v[5] > 100) return -6;
  return 0;
}

int AsciiInitRowOf(int check) {
  if (check >= 0) return -1;
  // Results -1 to -6 name rows 0 to 5. Row 6, the motor kind, is not checked, so -7 has to skip to
  // row 7.
  return check == -7 ? 7 : -check - 1;
}

std::vector<SRawParaWrite> AsciiInitWrites(const SAsciiInitInput& in) {
  const double lead = LeadMm(in);
  const int32_t e = Encoder(in);
  const SCntlrModel* m = CntlrModelRow(in.model);
  std::vector<SRawParaWrite> w;
  auto put = [&w](int32_t addr, int32_t value) { w.push_back({addr, value}); };

  put(8, in.model == 3 ? 0x42 : (m && m->InitVariant != 0) ? 2 : 0x62);
  put(12, 5);
  put(9, 6);
  put(26, 7500);
  put(21, 255);
  put(6, AsciiInitHomeMethod(in.homeCode));

  const int32_t s = RoundToInt(LenToPls(in.v[0], lead, e));
  const int32_t mg = TruncToInt(LenToPls(0.3, lead, e));
  const bool forward = in.homeCode == 1 || in.homeCode == 3;
  // The soft range is the stroke widened by the margin mg at both ends, on the side of zero the
  // home direction calls for. With s = 8000 and mg = 24, codes 1 and 3 give 24 and -8024, the
  // others 8024 and -24.
  const int32_t upper = forward ? mg : s + mg;
  const int32_t lower = forward ? -s - mg : -mg;
  put(2, upper);
  put(4, upper);
  put(3, lower);
  put(5, lower);
  if (in.model == 3 || in.model == 4) {
    put(27, upper);
    put(28, lower);
  }
  put(10, RoundToInt(VelToRpm(20, lead) / 0.2));
  // From 25 % on, the home current limit stands in for the moving one.
  const int32_t t = in.v[3] <= 24 ? in.v[3] : in.v[5];
  // Percent becomes a 0 to 255 scale, cut off rather than rounded: 70 % gives 178.5, written as
  // 178.
  put(25, TruncToInt(t * 255 * 0.01));
  const int32_t cur = TruncToInt(in.v[3] * 255 * 0.01);
  put(17, cur);
  put(1031, cur);
  // Reached up to 23 %, which gives 58; 24 % already gives 61.
  if (cur < 60) {
    put(16, cur);
    put(1030, cur);
  }
  const int leadCode = GetCodeByLead(in.v[1]);
  // Row 0 packs two codes into one value, lead in bits 0..3 and speed in bits 4..6: lead code 5
  // and speed code 2 give 0x25. The other rows hold the lead code alone, in six bits.
  put(23, in.model == 0 ? ((leadCode & 0x0F) | ((GetCodeByMaxRpm(in.v[2]) & 0x07) << 4)) : (leadCode & 0x3F));
  // In steps of 0.2 rpm: 3000 rpm is written as 15000.
  put(14, RoundToInt(in.v[2] / 0.2));
  const int32_t acc = AccCode(in, RoundToDigits(in.v[4] * 0.01, 2));
  for (int32_t a : {15, 1029, 11, 34}) put(a, acc);
  const int32_t pls = RoundToInt(LenToPls(0.1, lead, e));
  put(13, pls);
  put(1027, pls);
  put(1024, 0);
  put(1028, 0);
  put(1025, 64);
  if (in.model != 0) {
    put(43, RoundToInt(in.v[2] / 0.2));
    put(41, in.v[6]);
    put(42, in.v[7]);
    put(32, TruncToInt(LenToPls(5.0, lead, e)));
    put(33, e / 2);
  }
  return w;
}

}  // namespace tavi
