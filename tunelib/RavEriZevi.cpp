// libRavEriZevi.so: the tuning library, the project's own stand-in for the
// maker's. It exports exactly the operations of RavEriZeviOps.h. Each
// operation checks its pointers, values and buffer lengths before it writes
// anything; a failure leaves every out value and buffer as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "tunelib/AtrDat.h"
#include "tunelib/Gains.h"
#include "tunelib/Ident.h"
#include "tunelib/Manual.h"
#include "tunelib/Profile.h"
#include "tunelib/RavEriZeviOps.h"
#include "tunelib/RavRecords.h"
#include "tunelib/RavStatus.h"
#include "tunelib/RcrdFile.h"

#define RAV_EXPORT extern "C" __attribute__((visibility("default")))

// Every export is declared from the one list, so a definition below that
// differs from its listed signature does not compile.
#define RAV_DECLARE(name, ret, params) RAV_EXPORT ret name params;
#define RAV_NOT_SUPPORTED(name) \
  RAV_EXPORT int32_t name() { return tavi::kRavStsNotSupported; }
TAVI_RAV_OPS(RAV_DECLARE, RAV_NOT_SUPPORTED, RAV_NOT_SUPPORTED)
#undef RAV_DECLARE
#undef RAV_NOT_SUPPORTED

namespace {

using namespace tavi;

constexpr uint32_t kVersion = 0x01000000u;  // 1.0.0.0

// The longest actuator type name the library hands out, in characters.
constexpr int32_t kMaxLenStrType = 31;

// Texts by status, Japanese then English.
const char16_t* const kMsgErr[][2] = {
    {u"正常終了 (RavEriZevi 1.0: 本ﾌﾟﾛｼﾞｪｸﾄ独自の代替ﾗｲﾌﾞﾗﾘです)",
     u"No error (RavEriZevi 1.0: the project's own stand-in tuning library)."},
    {u"引数のﾎﾟｲﾝﾀが指定されていません。", u"A pointer argument is missing."},
    {u"引数の値が範囲外です。", u"An argument lies outside its range."},
    {u"指定された番号のﾃﾞｰﾀがありません。", u"No record has the given number."},
    {u"ﾊﾞｯﾌｧが不足しています。何も書き込んでいません。", u"The buffer is too short; nothing was written."},
    {u"必要なﾃﾞｰﾀが読み込まれていません。", u"The data the operation needs are not loaded."},
    {u"この機能は代替ﾗｲﾌﾞﾗﾘではｻﾎﾟｰﾄされていません。",
     u"This operation is not supported by the stand-in library."},
    {u"ﾃﾞｰﾀから結果を求めることができません。", u"The data cannot determine the result."},
    {u"ﾌｧｲﾙにｱｸｾｽできません。", u"The file could not be opened, read or written."},
    {u"ﾌｧｲﾙの形式が不正です。", u"The file is not of the expected form."},
    {u"必要なﾚｺｰﾄﾞ数が上限を超えます。", u"The result would need more records than allowed."},
};
static_assert(std::size(kMsgErr) == size_t(kRavStsCount));

// Writes text with its terminator when it fits in lenBuf characters.
int32_t PutText(const std::u16string& text, char16_t* buf, int32_t lenBuf) {
  if (!buf) return kRavStsNullPointer;
  if (lenBuf < 1 || size_t(lenBuf) < text.size() + 1) return kRavStsShortBuffer;
  std::memcpy(buf, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return kRavStsOk;
}

// Reads the whole file a UTF-16 path names, at most maxSize bytes.
int32_t ReadPath(const char16_t* path, size_t maxSize, std::vector<uint8_t>* bytes) {
  if (!path) return kRavStsNullPointer;
  std::string p;
  if (!rav::PathFromUtf16(path, &p)) return kRavStsBadValue;
  return rav::ReadFileBytes(p, maxSize, bytes);
}

// Reads a text data file (at most maxSize bytes) into db with its parser.
template <class Db>
int32_t ReadTextDb(const char16_t* path, size_t maxSize, bool (*parse)(std::string_view, Db*), Db* db) {
  std::vector<uint8_t> bytes;
  if (const int32_t s = ReadPath(path, maxSize, &bytes)) return s;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return parse(text, db) ? kRavStsOk : kRavStsFileFormat;
}

// The version of a data file once one was read.
int32_t PutVer(bool loaded, int version, int16_t* ver) {
  if (!ver) return kRavStsNullPointer;
  if (!loaded) return kRavStsNoData;
  *ver = int16_t(version);
  return kRavStsOk;
}

// A run's four values in boundary units, checked: distance, velocity,
// acceleration and deceleration all at least 1.
bool RunValid(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl) {
  return distnc >= 1 && vel >= 1 && acc >= 1 && dcl >= 1;
}

rav::Move ToMove(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, double ratioS = 0) {
  return {distnc * rav::kUnitDist, vel * rav::kUnitVel, acc * rav::kUnitAcc, dcl * rav::kUnitAcc, ratioS};
}

bool RatioValid(int32_t ratio) { return ratio >= 0 && ratio <= 100; }
bool GainPosValid(int32_t gain) { return gain >= 1 && gain <= 10000; }
bool TimeDiscrtValid(double ms) { return std::isfinite(ms) && ms >= 0.001 && ms <= 1e6; }

// The S-motion share in effect: the ratio when the flag asks for S-motion.
double ShareS(int32_t ratio, int32_t flg) { return flg ? ratio / 100.0 : 0.0; }

rav::Follower ToFollower(int32_t gainPos, int32_t gainFeedfrwrd, int32_t widthPos) {
  return {double(gainPos), gainFeedfrwrd / 100.0, widthPos * rav::kUnitDist};
}

// The time (ms) or distance (0.001 mm) of a run in all and of its three
// phases. The actuator's model, lead and stroke numbers, its load and
// friction do not change the plan; they are checked for range only (as
// are attitude and motor, which the caller passes through).
int32_t RunPhases(bool distances, int32_t noModel, int32_t lead, int32_t stroke, int32_t load, double viscs,
                  double dyn, int32_t distnc, int32_t ratioS, int32_t gainFf, int32_t vel, int32_t acc, int32_t dcl,
                  int32_t flgS, std::array<double*, 4> out) {
  for (double* o : out)
    if (!o) return kRavStsNullPointer;
  if (noModel < 0 || lead < 0 || stroke < 0) return kRavStsBadIndex;
  if (load < 0 || !std::isfinite(viscs) || !std::isfinite(dyn) || !RunValid(distnc, vel, acc, dcl) ||
      !RatioValid(ratioS) || gainFf < 0 || gainFf > 100 || (flgS != 0 && flgS != 1))
    return kRavStsBadValue;
  const rav::Plan p = rav::MakePlan(ToMove(distnc, vel, acc, dcl, ShareS(ratioS, flgS)));
  if (distances) {
    const double unit = rav::kUnitDist;
    *out[0] = p.Distnc() / unit, *out[1] = p.distAcc / unit, *out[2] = p.distUni / unit, *out[3] = p.distDcl / unit;
  } else {
    const double unit = rav::kUnitTime;
    *out[0] = p.TimeTotal() / unit, *out[1] = p.timeAcc / unit, *out[2] = p.timeUni / unit, *out[3] = p.timeDcl / unit;
  }
  return kRavStsOk;
}

// Position or velocity records of the plan.
int32_t RcrdsPlan(bool vel, int32_t distnc, int32_t v, int32_t acc, int32_t dcl, int32_t widthPos,
                  double timeDiscrt, int32_t ratioS, int32_t flgS, double* buf, int32_t qntBuf,
                  int32_t* qntRcrd) {
  if (!buf || !qntRcrd) return kRavStsNullPointer;
  if (!RunValid(distnc, v, acc, dcl) || widthPos < 1 || !TimeDiscrtValid(timeDiscrt) || !RatioValid(ratioS) ||
      (flgS != 0 && flgS != 1) || qntBuf < 1)
    return kRavStsBadValue;
  const rav::Plan p = rav::MakePlan(ToMove(distnc, v, acc, dcl, ShareS(ratioS, flgS)));
  const double dt = timeDiscrt * rav::kUnitTime;
  const int64_t m = rav::QntRcrdPlan(p, dt);
  if (m < 0) return kRavStsTooMany;
  if (m > qntBuf) return kRavStsShortBuffer;
  rav::RcrdsPlan(p, dt, vel, buf, qntBuf);
  const double unit = vel ? rav::kUnitVel : rav::kUnitDist;
  for (int32_t i = 0; i < qntBuf; ++i) buf[i] /= unit;
  *qntRcrd = int32_t(m);
  return kRavStsOk;
}

int32_t RcrdsRspnc(bool vel, int32_t distnc, int32_t v, int32_t acc, int32_t dcl, int32_t widthPos,
                   double timeDiscrt, int32_t ratioS, int32_t gainPos, int32_t gainFf, int32_t flgS, double* buf,
                   int32_t qntBuf, int32_t* qntRcrd) {
  if (!buf || !qntRcrd) return kRavStsNullPointer;
  if (!RunValid(distnc, v, acc, dcl) || widthPos < 1 || !TimeDiscrtValid(timeDiscrt) || !RatioValid(ratioS) ||
      !GainPosValid(gainPos) || gainFf < 0 || gainFf > 100 || (flgS != 0 && flgS != 1) || qntBuf < 1)
    return kRavStsBadValue;
  const rav::Plan p = rav::MakePlan(ToMove(distnc, v, acc, dcl, ShareS(ratioS, flgS)));
  const rav::Follower f = ToFollower(gainPos, gainFf, widthPos);
  const double dt = timeDiscrt * rav::kUnitTime;
  const int64_t m = rav::QntRcrdSettled(p, f, dt, qntBuf);
  if (m < 0) return kRavStsShortBuffer;
  rav::RcrdsRspnc(p, f, dt, vel, buf, qntBuf);
  const double unit = vel ? rav::kUnitVel : rav::kUnitDist;
  for (int32_t i = 0; i < qntBuf; ++i) buf[i] /= unit;
  *qntRcrd = int32_t(m);
  return kRavStsOk;
}

}  // namespace

int32_t GetVerDllRavEriZevi(uint32_t* version) {
  if (!version) return kRavStsNullPointer;
  *version = kVersion;
  return kRavStsOk;
}

int32_t GetMsgErrRavEriZevi(int32_t code, int32_t lang, char16_t* buf, int32_t lenBuf) {
  if (!buf) return kRavStsNullPointer;
  if (code < 0 || code >= kRavStsCount || lang < 0) return kRavStsBadValue;
  return PutText(kMsgErr[code][lang == kRavLangJapanese ? 0 : 1], buf, lenBuf);
}

int32_t GetMaxLenStrTypeActuatorRavEriZevi() { return kMaxLenStrType; }

int32_t ChkPtnRun_DrvTrapzoidCoercion(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t* flgTrapzoid) {
  if (!flgTrapzoid) return kRavStsNullPointer;
  if (!RunValid(distnc, vel, acc, dcl)) return kRavStsBadValue;
  *flgTrapzoid = rav::TrapezoidForced(ToMove(distnc, vel, acc, dcl)) ? 1 : 0;
  return kRavStsOk;
}

int32_t CalcMaxVelRunningTriangleTaktTimeCalc(int32_t distnc, int32_t acc, int32_t dcl, int32_t* vel) {
  if (!vel) return kRavStsNullPointer;
  if (!RunValid(distnc, 1, acc, dcl)) return kRavStsBadValue;
  const double v = rav::VelTriangle(distnc * rav::kUnitDist, acc * rav::kUnitAcc, dcl * rav::kUnitAcc);
  // Whole units, rounded down so that the run still fits the distance.
  *vel = int32_t(std::min(std::floor(v / rav::kUnitVel), 2147483647.0));
  return kRavStsOk;
}

int32_t CalcTimeRunAccUniformDclTaktTimeCalc(int32_t noModel, int32_t lead, int32_t stroke, int32_t load,
                                             double cffcntFrctnViscs, double trqFrctnDynamic, int32_t distnc,
                                             int32_t attitude, int32_t kindMotor, int32_t ratioSMotion,
                                             int32_t gainFeedfrwrd, int32_t vel, int32_t acc, int32_t dcl,
                                             int32_t flgSMotion, double* t1, double* t2, double* t3, double* t4) {
  return RunPhases(false, noModel, lead, stroke, load, cffcntFrctnViscs, trqFrctnDynamic, distnc, ratioSMotion,
                   gainFeedfrwrd, vel, acc, dcl, flgSMotion, {t1, t2, t3, t4});
}

int32_t CalcDistncRunAccUniformDclTaktTimeCalc(int32_t noModel, int32_t lead, int32_t stroke, int32_t load,
                                               double cffcntFrctnViscs, double trqFrctnDynamic, int32_t distnc,
                                               int32_t attitude, int32_t kindMotor, int32_t ratioSMotion,
                                               int32_t gainFeedfrwrd, int32_t vel, int32_t acc, int32_t dcl,
                                               int32_t flgSMotion, double* x1, double* x2, double* x3, double* x4) {
  return RunPhases(true, noModel, lead, stroke, load, cffcntFrctnViscs, trqFrctnDynamic, distnc, ratioSMotion,
                   gainFeedfrwrd, vel, acc, dcl, flgSMotion, {x1, x2, x3, x4});
}

// The records counted here and below are enough for every waveform of the
// run, whatever its S-motion share and feed-forward gain. The dwell follows the last record and is
// counted by the caller; it is checked only.
int32_t CalcQntRcrdReqredTgtTimeDiscrtTaktTimeCalc(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl,
                                                   int32_t timeDwell, double timeDiscrt, int32_t gainPos,
                                                   int32_t* qntRcrd) {
  if (!qntRcrd) return kRavStsNullPointer;
  if (!RunValid(distnc, vel, acc, dcl) || timeDwell < 0 || !TimeDiscrtValid(timeDiscrt) || !GainPosValid(gainPos))
    return kRavStsBadValue;
  const int64_t n =
      rav::QntRcrdBound(ToMove(distnc, vel, acc, dcl), ToFollower(gainPos, 0, 1), timeDiscrt * rav::kUnitTime);
  if (n < 0 || n > INT32_MAX) return kRavStsTooMany;
  *qntRcrd = int32_t(n);
  return kRavStsOk;
}

int32_t CalcTimeDiscrtDpndQntRcrdTaktTimeCalc(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl,
                                              int32_t timeDwell, int32_t gainPos, int32_t qntRcrd,
                                              double* timeDiscrt) {
  if (!timeDiscrt) return kRavStsNullPointer;
  if (!RunValid(distnc, vel, acc, dcl) || timeDwell < 0 || !GainPosValid(gainPos) || qntRcrd < 5)
    return kRavStsBadValue;
  const double dt =
      rav::TimeDiscrtForQnt(ToMove(distnc, vel, acc, dcl), ToFollower(gainPos, 0, 1), qntRcrd);
  if (dt <= 0) return kRavStsTooMany;
  *timeDiscrt = dt / rav::kUnitTime;
  return kRavStsOk;
}

int32_t CalcRcrdsPosPlanTaktTimeCalc(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos,
                                     double timeDiscrt, int32_t ratioSMotion, int32_t flgSMotion, double* buf,
                                     int32_t qntBuf, int32_t* qntRcrd) {
  return RcrdsPlan(false, distnc, vel, acc, dcl, widthPos, timeDiscrt, ratioSMotion, flgSMotion, buf, qntBuf,
                   qntRcrd);
}

int32_t CalcRcrdsVelPlanTaktTimeCalc(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos,
                                     double timeDiscrt, int32_t ratioSMotion, int32_t flgSMotion, double* buf,
                                     int32_t qntBuf, int32_t* qntRcrd) {
  return RcrdsPlan(true, distnc, vel, acc, dcl, widthPos, timeDiscrt, ratioSMotion, flgSMotion, buf, qntBuf,
                   qntRcrd);
}

int32_t CalcRcrdsPosRspncTaktTimeCalc(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos,
                                      double timeDiscrt, int32_t ratioSMotion, int32_t gainPos,
                                      int32_t gainFeedfrwrd, int32_t flgSMotion, double* buf, int32_t qntBuf,
                                      int32_t* qntRcrd) {
  return RcrdsRspnc(false, distnc, vel, acc, dcl, widthPos, timeDiscrt, ratioSMotion, gainPos, gainFeedfrwrd,
                    flgSMotion, buf, qntBuf, qntRcrd);
}

int32_t CalcRcrdsVelRspncTaktTimeCalc(int32_t distnc, int32_t vel, int32_t acc, int32_t dcl, int32_t widthPos,
                                      double timeDiscrt, int32_t ratioSMotion, int32_t gainPos,
                                      int32_t gainFeedfrwrd, int32_t flgSMotion, double* buf, int32_t qntBuf,
                                      int32_t* qntRcrd) {
  return RcrdsRspnc(true, distnc, vel, acc, dcl, widthPos, timeDiscrt, ratioSMotion, gainPos, gainFeedfrwrd,
                    flgSMotion, buf, qntBuf, qntRcrd);
}

// The adjustment records: one list per process, read from and written to
// an .oksd file whole.
namespace {

std::vector<SDatRcrdAdjsted>& RcrdsAdjsted() {
  static std::vector<SDatRcrdAdjsted> list;
  return list;
}

bool RcrdNoValid(int32_t no) { return no >= 0 && size_t(no) < RcrdsAdjsted().size(); }

}  // namespace

int32_t ReadFileDatRcrdAdjstedRavEriZevi(const char16_t* path) {
  std::vector<uint8_t> bytes;
  const size_t maxSize = 16 + size_t(rav::kQntRcrdAdjstedMax) * sizeof(SDatRcrdAdjsted);
  if (const int32_t s = ReadPath(path, maxSize, &bytes)) return s;
  return rav::ParseOksd(bytes.data(), bytes.size(), &RcrdsAdjsted());
}

int32_t WrtFileDatRcrdAdjstedRavEriZevi(const char16_t* path, int32_t flgOverwrite) {
  if (!path) return kRavStsNullPointer;
  std::string p;
  if (!rav::PathFromUtf16(path, &p) || (flgOverwrite != 0 && flgOverwrite != 1)) return kRavStsBadValue;
  // Without leave to overwrite, an existing file stays as it is.
  if (!flgOverwrite && access(p.c_str(), F_OK) == 0) return kRavStsFileAccess;
  return rav::WriteFileAtomic(p, rav::FormatOksd(RcrdsAdjsted()));
}

int32_t GetDfltNameFileDatRcrdAdjstedRavEriZevi(char16_t* buf, int32_t lenBuf, int32_t variantDrv,
                                                int32_t kindMotor) {
  if (!buf) return kRavStsNullPointer;
  if (variantDrv < 0 || variantDrv > 99 || kindMotor < 0 || kindMotor > 99) return kRavStsBadValue;
  auto num = [](int32_t v) {
    std::u16string t;
    if (v >= 10) t += char16_t(u'0' + v / 10);
    return t + char16_t(u'0' + v % 10);
  };
  const std::u16string name = u"RcrdAdjsted_D" + num(variantDrv) + u"_M" + num(kindMotor);
  return PutText(name + u".oksd", buf, lenBuf);
}

int32_t GetQntRcrdDatRcrdAdjstedRavEriZevi() { return int32_t(RcrdsAdjsted().size()); }

int32_t GetDatRcrdAjstedRavEriZevi(int32_t no, SDatRcrdAdjsted* rec) {
  if (!rec) return kRavStsNullPointer;
  if (!RcrdNoValid(no)) return kRavStsBadIndex;
  *rec = RcrdsAdjsted()[size_t(no)];
  return kRavStsOk;
}

int32_t UpdateDatRcrdAdjstedRavEriZevi(int32_t no, const SDatRcrdAdjsted* rec) {
  if (!rec) return kRavStsNullPointer;
  if (!RcrdNoValid(no)) return kRavStsBadIndex;
  RcrdsAdjsted()[size_t(no)] = *rec;
  return kRavStsOk;
}

int16_t AddDatRcrdAdjstedRavEriZevi(const SDatRcrdAdjsted* rec) {
  if (!rec || RcrdsAdjsted().size() >= size_t(rav::kQntRcrdAdjstedMax)) return -1;
  RcrdsAdjsted().push_back(*rec);
  return int16_t(RcrdsAdjsted().size() - 1);
}

int32_t GetDatRcrdAdjstedIntlizedRavEriZevi(SDatRcrdAdjsted* rec) {
  if (!rec) return kRavStsNullPointer;
  SDatRcrdAdjsted r{};
  // Names no actuator until the model page fills it (0xFFFF: none, as the
  // gain-set and rule numbers below hold -1).
  r.NoModel = 0xFFFF;
  r.NoGainSetBefore = -1;
  r.NoGainSetTuned = -1;
  r.NoRule = -1;
  r.CodeMethod = -1;
  *rec = r;
  return kRavStsOk;
}

// The actuator attribute data: one set per process, read whole from a file.
namespace {

rav::AtrDb& Db() {
  static rav::AtrDb db;
  return db;
}

// The model, when its number names one; else a status through *sts.
const rav::AtrModel* Model(int32_t no, int32_t* sts) {
  if (Db().models.empty()) {
    *sts = kRavStsNoData;
    return nullptr;
  }
  if (no < 0 || size_t(no) >= Db().models.size()) {
    *sts = kRavStsBadIndex;
    return nullptr;
  }
  return &Db().models[size_t(no)];
}

// The model with a lead (mm, or the gear ratio) that one of its lead
// numbers has.
const rav::AtrModel* ModelLead(int32_t no, double lead, int32_t* sts) {
  const rav::AtrModel* m = Model(no, sts);
  if (!m) return nullptr;
  for (int n : m->leads)
    if (std::abs(Db().leads[size_t(n)] - lead) <= 1e-9 * std::max(1.0, lead)) return m;
  *sts = kRavStsBadValue;
  return nullptr;
}

// One value of a model (or of a model with its lead) through out.
template <class T, class Get>
int32_t ModelValue(int32_t no, T* out, Get get) {
  if (!out) return kRavStsNullPointer;
  int32_t sts = 0;
  const rav::AtrModel* m = Model(no, &sts);
  if (!m) return sts;
  *out = get(*m);
  return kRavStsOk;
}

template <class T, class Get>
int32_t ModelLeadValue(int32_t no, double lead, T* out, Get get) {
  if (!out) return kRavStsNullPointer;
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLead(no, lead, &sts);
  if (!m) return sts;
  *out = get(*m);
  return kRavStsOk;
}

// ModelLead for an operation that writes through out: a null out is
// reported first.
const rav::AtrModel* ModelLeadFor(int32_t no, double lead, const void* out, int32_t* sts) {
  if (!out) {
    *sts = kRavStsNullPointer;
    return nullptr;
  }
  return ModelLead(no, lead, sts);
}

bool StrokeIn(const rav::AtrModel& m, int32_t stroke) { return stroke >= m.strokeMin && stroke <= m.strokeMax; }

// Carrier loads at the boundary: 0.001 kg, rotary 1e-6 kgm².
double LoadUnit(const rav::AtrModel& m) { return m.typeMotion == 0 ? 1e-3 : 1e-6; }
// Carrier motion at the boundary: 0.001 mm, rotary 0.001 degree.
double MotionUnit(const rav::AtrModel& m) { return m.typeMotion == 0 ? 1e-6 : 1e-3 * M_PI / 180; }

int32_t ToInt32(double v) { return int32_t(std::clamp(std::floor(v), -2147483648.0, 2147483647.0)); }

// A data file's default name: <base>_M<kind>_D<variant>.csv, with _C before
// the extension for custom data.
std::u16string DataFileName(std::u16string_view base, int32_t kindMotor, int32_t variantDrv, bool custom = false) {
  std::u16string name(base);
  name += u"_M0_D0";
  name[base.size() + 2] = char16_t(u'0' + kindMotor);
  name[base.size() + 5] = char16_t(u'0' + variantDrv);
  name += custom ? u"_C.csv" : u".csv";
  return name;
}

int32_t LeadByNo(int32_t no, int typeMotion, double* out) {
  if (!out) return kRavStsNullPointer;
  if (Db().leads.empty()) return kRavStsNoData;
  if (no < 0 || size_t(no) >= Db().leads.size()) return kRavStsBadIndex;
  // A lead number names a lead or a gear ratio by the models that use it.
  for (const rav::AtrModel& m : Db().models)
    for (int n : m.leads)
      if (n == no && m.typeMotion != typeMotion) return kRavStsBadValue;
  *out = Db().leads[size_t(no)];
  return kRavStsOk;
}

}  // namespace

int32_t ReadFileAtrDatActuatorRavEriZevi(const char16_t* path) {
  return ReadTextDb(path, 8u << 20, rav::ParseAtrDb, &Db());
}

int32_t GetDfltNameFileAtrDatActuatorRavEriZevi(char16_t* buf, int32_t lenBuf, int32_t kindMotor,
                                                int32_t variantDrv, int32_t kindDat) {
  if (!buf) return kRavStsNullPointer;
  if (variantDrv < 0 || variantDrv > 9 || kindMotor < 0 || kindMotor > 9 || kindDat < 0 || kindDat > 1)
    return kRavStsBadValue;
  return PutText(DataFileName(u"AtrDatActuator", kindMotor, variantDrv, kindDat == 1), buf, lenBuf);
}

int32_t GetQntAtrDatActuatorRavEriZevi() { return int32_t(Db().models.size()); }
int32_t GetQntAtrDatLeadRavEriZevi() { return int32_t(Db().leads.size()); }
int32_t GetSizBuffStrTypeActuatorRavEriZevi() { return int32_t(rav::kLenNameMax + 1); }

int32_t GetStrTypeActuatorRavEriZevi(int32_t noModel, char16_t* buf, int32_t lenBuf) {
  if (!buf) return kRavStsNullPointer;
  int32_t sts = 0;
  const rav::AtrModel* m = Model(noModel, &sts);
  return m ? PutText(m->name, buf, lenBuf) : sts;
}

int32_t GetLeadFromNoAtrDatLeadRavEriZevi(int32_t noLead, double* lead) { return LeadByNo(noLead, 0, lead); }
int32_t GetRatioGearFromNoAtrDatLeadRavEriZevi(int32_t noLead, double* ratioGear) {
  return LeadByNo(noLead, 1, ratioGear);
}

int32_t GetMaxStrokeRavEriZevi(int32_t noModel, int32_t* stroke) {
  return ModelValue(noModel, stroke, [](const rav::AtrModel& m) { return int32_t(m.strokeMax); });
}

int32_t GetMinStrokeRavEriZevi(int32_t noModel, int32_t* stroke) {
  return ModelValue(noModel, stroke, [](const rav::AtrModel& m) { return int32_t(m.strokeMin); });
}

int32_t GetTypeMotionRavEriZevi(int32_t noModel, int32_t* typeMotion) {
  return ModelValue(noModel, typeMotion, [](const rav::AtrModel& m) { return int32_t(m.typeMotion); });
}

int32_t GetMaxMassCrrierRavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t attitude,
                                   int32_t* loadMax) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, loadMax, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || (attitude != 0 && attitude != 1)) return kRavStsBadValue;
  *loadMax = ToInt32(rav::LoadMax(*m, lead, attitude == 1) / LoadUnit(*m));
  return kRavStsOk;
}

// The largest load of the model and lead over its whole stroke.
int32_t GetMaxLoadCrrierEnbCrry_InclsvCtrgSpecOver_RavEriZevi(int32_t noModel, double lead, int32_t attitude,
                                                              int32_t* loadMax) {
  if (!loadMax) return kRavStsNullPointer;
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLead(noModel, lead, &sts);
  return m ? GetMaxMassCrrierRavEriZevi(noModel, lead, m->strokeMin, attitude, loadMax) : sts;
}

int32_t GetCffcntFrctnViscsFromAtrDatLeadRavEriZevi(int32_t noModel, double lead, double* cffcntFrctnViscs) {
  return ModelLeadValue(noModel, lead, cffcntFrctnViscs, [](const rav::AtrModel& m) { return m.viscs; });
}

int32_t GetTrqFrctnDynamicFromAtrDatLeadRavEriZevi(int32_t noModel, double lead, double* trqFrctnDynamic) {
  return ModelLeadValue(noModel, lead, trqFrctnDynamic, [](const rav::AtrModel& m) { return m.frctnDyn; });
}

int32_t GetMaxVelRavEriZevi(int32_t noModel, double lead, int32_t stroke, double* velMax) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, velMax, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke)) return kRavStsBadValue;
  // mm/s (rotary degrees/s).
  *velMax = rav::VelMax(*m, lead, stroke) / (MotionUnit(*m) * 1000);
  return kRavStsOk;
}

int32_t CalcInrtiaEquivalntRavEriZevi(int32_t noModel, double lead, int32_t load, int32_t stroke, double* inrtia) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, inrtia, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || load < 0) return kRavStsBadValue;
  *inrtia = rav::InrtiaEquivalent(*m, lead, load * LoadUnit(*m), stroke);
  return kRavStsOk;
}

int32_t CalcLoadCrrierFromInrtiaEquivalntRavEriZevi(int32_t noModel, double lead, double inrtia, int32_t stroke,
                                                    double* load) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, load, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || !std::isfinite(inrtia) || inrtia <= 0) return kRavStsBadValue;
  *load = rav::LoadFromInrtia(*m, lead, inrtia, stroke) / LoadUnit(*m);
  return kRavStsOk;
}

// The velocity loop's proportional gain at the standard velocity band,
// (Jt·ωc − Bm) / Kt in mA per rad/s; viscous friction gives its own share of
// the damping.
int32_t CalcGainPrprtnlLoopVelRavEriZevi(int32_t noModel, double lead, int32_t loadRef, double cffcntFrctnViscs,
                                         int32_t stroke, int32_t codeMethod, double* gain) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, gain, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || loadRef < 0 || !std::isfinite(cffcntFrctnViscs) || cffcntFrctnViscs < 0 ||
      codeMethod < -1 || codeMethod > 6)
    return kRavStsBadValue;
  const double jt = rav::InrtiaEquivalent(*m, lead, loadRef * LoadUnit(*m), stroke);
  *gain = 1e3 * rav::GainPrprtnl(jt, cffcntFrctnViscs, 2 * M_PI * rav::kBandVelStdHz) / m->cnstTrq;
  return kRavStsOk;
}

int32_t GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t load,
                                                   double cffcntFrctnViscs, double trqFrctnDynamic,
                                                   int32_t attitude, int32_t kindMotor, int32_t ratioSMotion,
                                                   int32_t gainWord, int32_t vel, int32_t flgSMotion,
                                                   int32_t* accMax) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, accMax, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || load < 0 || !std::isfinite(cffcntFrctnViscs) || !std::isfinite(trqFrctnDynamic) ||
      cffcntFrctnViscs < 0 || trqFrctnDynamic < 0 || (attitude != 0 && attitude != 1) || !RatioValid(ratioSMotion) ||
      vel < 0 || (flgSMotion != 0 && flgSMotion != 1))
    return kRavStsBadValue;
  rav::AtrModel given = *m;  // the caller's friction values count
  given.viscs = cffcntFrctnViscs;
  given.frctnDyn = trqFrctnDynamic;
  const double a = rav::AccMax(given, lead, load * LoadUnit(*m), stroke, vel * MotionUnit(*m), attitude == 1);
  // An S-motion phase peaks above its mean acceleration by this factor.
  const double r = ShareS(ratioSMotion, flgSMotion);
  const double a0 = a * (1 + r) / ((1 - r) + r * M_PI / 2);
  // 0.01 G (rotary: degrees/s²).
  *accMax = ToInt32(m->typeMotion == 0 ? a0 / rav::kUnitAcc : a0 * 180 / M_PI);
  return kRavStsOk;
}

// Identification from a recording of carrier velocity (0.001 mm/s, rotary
// 0.001 degree/s) and motor current (percent of the motor's rated current,
// as the servo monitor's chart shows it on the carrier-load page; the
// torque is that share of the actuator's rated current times its torque
// constant) at cycle ms: Jt and Bm in 1e-9 (kgm², Nms), Dm in 1e-6 Nm. A
// constant torque is fitted beside them, so the gravity of a vertical axis
// does not bend the results (a horizontal one gets about 0). The carrier
// load is checked only.
int32_t CalcSysIdentifyTarnRavEriZevi(int32_t noModel, double lead, int32_t stroke, const int32_t* vel,
                                      const int32_t* crrnt, int32_t qnt, int32_t diff, int32_t avg, int32_t cycle,
                                      int32_t load, int32_t* inrtia, int32_t* viscs, int32_t* frctn) {
  if (!vel || !crrnt || !inrtia || !viscs || !frctn) return kRavStsNullPointer;
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLead(noModel, lead, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || qnt < 1 || qnt > 10'000'000 || diff < 1 || diff > 1000 || avg < 1 || avg > 1000 ||
      cycle < 1 || cycle > 1000 || load < 0)
    return kRavStsBadValue;
  const double perRad = rav::Transmission(*m, lead) / MotionUnit(*m);  // carrier units per motor radian
  std::vector<double> w(static_cast<size_t>(qnt)), t(static_cast<size_t>(qnt));
  // The caller cuts the percentages toward zero: each stands for the middle
  // of the step it was cut from (0 for the step -1..1), or every current
  // would count half a percent short, and the inertia with it.
  const double perPct = 1e-2 * m->crrntRated * m->cnstTrq;  // Nm
  for (int32_t i = 0; i < qnt; ++i) {
    w[size_t(i)] = vel[i] / perRad;
    t[size_t(i)] = (crrnt[i] + (crrnt[i] > 0 ? 0.5 : crrnt[i] < 0 ? -0.5 : 0.0)) * perPct;
  }
  rav::IdentResult r;
  switch (rav::Identify(w.data(), t.data(), qnt, cycle * 1e-3, avg, diff, true, &r)) {
    case rav::IdentStatus::Ok:
      break;
    case rav::IdentStatus::TooShort:
      return kRavStsBadValue;
    case rav::IdentStatus::IllConditioned:
      return kRavStsIllConditioned;
  }
  const double out[3] = {r.inrtia * 1e9, r.viscs * 1e9, r.frctn * 1e6};
  for (double v : out)
    if (!(std::abs(v) < 2147483647.0)) return kRavStsIllConditioned;
  *inrtia = int32_t(std::lround(out[0]));
  *viscs = int32_t(std::lround(out[1]));
  *frctn = int32_t(std::lround(out[2]));
  return kRavStsOk;
}

// Motor torque over the response, and what follows from it.
namespace {

struct Drive {
  const rav::AtrModel* model;
  double lead, inrtia, viscs, dyn, trqGravity;
};

// Torque at the motor for each of n response records at step dt (SI).
std::vector<double> TorqueRecords(const Drive& d, const rav::Plan& p, const rav::Follower& f, double dt, int32_t n) {
  std::vector<double> v(static_cast<size_t>(n));
  rav::RcrdsRspnc(p, f, dt, true, v.data(), n);
  const double k = rav::Transmission(*d.model, d.lead);
  std::vector<double> trq(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t lo = std::max(0, i - 1), hi = std::min(n - 1, i + 1);
    const double acc = hi > lo ? (v[size_t(hi)] - v[size_t(lo)]) / ((hi - lo) * dt) / k : 0.0;
    const double w = v[size_t(i)] / k;
    trq[size_t(i)] = d.inrtia * acc + d.viscs * w + (w > 0 ? d.dyn : w < 0 ? -d.dyn : 0.0) + d.trqGravity;
  }
  return trq;
}

double TrqRated(const rav::AtrModel& m) { return m.cnstTrq * m.crrntRated; }

// The checks shared by the rated-current ratio and the load factor; the
// drive on success.
int32_t CheckDrive(int32_t noModel, double lead, int32_t stroke, int32_t distnc, int32_t vel, int32_t acc,
                   int32_t dcl, int32_t loadGravity, int32_t widthPos, double timeDiscrt, int32_t ratioS,
                   int32_t gainPos, int32_t gainFf, double viscs, double dyn, double inrtia, int32_t attitude,
                   int32_t flgS, Drive* d) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLead(noModel, lead, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || !RunValid(distnc, vel, acc, dcl) || loadGravity < 0 || widthPos < 1 ||
      !TimeDiscrtValid(timeDiscrt) || !RatioValid(ratioS) || !GainPosValid(gainPos) || gainFf < 0 || gainFf > 100 ||
      !std::isfinite(viscs) || !std::isfinite(dyn) || viscs < 0 || dyn < 0 || !std::isfinite(inrtia) ||
      inrtia <= 0 || (attitude != 0 && attitude != 1) || (flgS != 0 && flgS != 1))
    return kRavStsBadValue;
  const double gravity = attitude == 1 ? rav::TrqGravity(*m, lead, loadGravity * LoadUnit(*m)) : 0.0;
  *d = {m, lead, inrtia, viscs, dyn, gravity};
  return kRavStsOk;
}

}  // namespace

// Records of the motor torque as a ratio to the rated torque, 0.001 %.
int32_t CalcRatioCrrntRatedTaktTimeCalc(int32_t noModel, double lead, int32_t stroke, int32_t distnc, int32_t vel,
                                        int32_t acc, int32_t dcl, int32_t loadGravity, int32_t widthPos,
                                        double timeDiscrt, int32_t ratioSMotion, int32_t gainPos,
                                        int32_t gainFeedfrwrd, double cffcntFrctnViscs, double trqFrctnDynamic,
                                        double inrtiaTotal, int32_t attitude, int32_t flgSMotion, double* buf,
                                        int32_t qntBuf, int32_t* qntRcrd) {
  if (!buf || !qntRcrd) return kRavStsNullPointer;
  if (qntBuf < 1) return kRavStsBadValue;
  Drive d{};
  if (const int32_t s = CheckDrive(noModel, lead, stroke, distnc, vel, acc, dcl, loadGravity, widthPos, timeDiscrt,
                                   ratioSMotion, gainPos, gainFeedfrwrd, cffcntFrctnViscs, trqFrctnDynamic,
                                   inrtiaTotal, attitude, flgSMotion, &d))
    return s;
  const rav::Plan p = rav::MakePlan(ToMove(distnc, vel, acc, dcl, ShareS(ratioSMotion, flgSMotion)));
  const rav::Follower f = ToFollower(gainPos, gainFeedfrwrd, widthPos);
  const double dt = timeDiscrt * rav::kUnitTime;
  const int64_t m = rav::QntRcrdSettled(p, f, dt, qntBuf);
  if (m < 0) return kRavStsShortBuffer;
  const std::vector<double> trq = TorqueRecords(d, p, f, dt, qntBuf);
  for (int32_t i = 0; i < qntBuf; ++i) buf[i] = trq[size_t(i)] / TrqRated(*d.model) * 100 * 1000;
  *qntRcrd = int32_t(m);
  return kRavStsOk;
}

// The load factor of one run and its dwell: the RMS torque over the tact
// time and the dwell (holding against gravity) to the rated torque,
// 0.001 %.
int32_t CalcFactorLoadAloneRefFileAtrDatActuatorTaktTimeCalc(
    int32_t noModel, double lead, int32_t stroke, int32_t distnc, int32_t vel, int32_t acc, int32_t dcl,
    int32_t loadGravity, int32_t widthPos, int32_t timeDwell, double timeTact, double timeDiscrt,
    int32_t ratioSMotion, int32_t gainPos, int32_t gainFeedfrwrd, double cffcntFrctnViscs, double trqFrctnDynamic,
    double inrtiaTotal, int32_t attitude, int32_t flgSMotion, int32_t qntRcrd, int32_t* factorLoad) {
  if (!factorLoad) return kRavStsNullPointer;
  if (timeDwell < 0 || !std::isfinite(timeTact) || timeTact < 0 || qntRcrd < 1 || qntRcrd > rav::kQntRcrdLimit)
    return kRavStsBadValue;
  Drive d{};
  if (const int32_t s = CheckDrive(noModel, lead, stroke, distnc, vel, acc, dcl, loadGravity, widthPos, timeDiscrt,
                                   ratioSMotion, gainPos, gainFeedfrwrd, cffcntFrctnViscs, trqFrctnDynamic,
                                   inrtiaTotal, attitude, flgSMotion, &d))
    return s;
  const rav::Plan p = rav::MakePlan(ToMove(distnc, vel, acc, dcl, ShareS(ratioSMotion, flgSMotion)));
  const rav::Follower f = ToFollower(gainPos, gainFeedfrwrd, widthPos);
  const double dt = timeDiscrt * rav::kUnitTime, tact = timeTact * rav::kUnitTime, dwell = timeDwell * 1e-3;
  const int32_t n = int32_t(std::min<double>(qntRcrd, std::floor(tact / dt + 1e-9) + 1));
  const std::vector<double> trq = TorqueRecords(d, p, f, dt, std::max(n, 1));
  double sum = 0;
  for (int32_t i = 0; i + 1 < n; ++i) sum += (trq[size_t(i)] * trq[size_t(i)] + trq[size_t(i + 1)] * trq[size_t(i + 1)]) / 2 * dt;
  sum += d.trqGravity * d.trqGravity * dwell;
  const double span = double(n - 1) * dt + dwell;
  const double rms = span > 0 ? std::sqrt(sum / span) : std::abs(d.trqGravity);
  *factorLoad = ToInt32(std::round(rms / TrqRated(*d.model) * 100 * 1000));
  return kRavStsOk;
}

int32_t CalcTimeTotalPlanRunningTaktTimeCalc(int32_t noModel, double lead, int32_t stroke, int32_t load,
                                             double cffcntFrctnViscs, double trqFrctnDynamic, int32_t distnc,
                                             int32_t attitude, int32_t variantDrv, int32_t ratioSMotion,
                                             int32_t gainFeedfrwrd, int32_t vel, int32_t acc, int32_t dcl,
                                             int32_t flgSMotion, double* timeTotal) {
  if (!timeTotal) return kRavStsNullPointer;
  int32_t sts = 0;
  if (!ModelLead(noModel, lead, &sts)) return sts;
  double t[4];
  if (const int32_t s = RunPhases(false, noModel, 0, stroke, load, cffcntFrctnViscs, trqFrctnDynamic, distnc,
                                  ratioSMotion, gainFeedfrwrd, vel, acc, dcl, flgSMotion, {&t[0], &t[1], &t[2], &t[3]}))
    return s;
  *timeTotal = t[0];
  return kRavStsOk;
}

// The top velocity for a load: the model's top velocity, lowered by up to
// 30 % as the load nears its maximum. 0.001 mm/s (rotary 0.001 degree/s).
int32_t GetMaxVelCrrspndLoadCrrier_RavEriZevi(int32_t noModel, double lead, int32_t load, int32_t attitude,
                                              int32_t* velMax) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, velMax, &sts);
  if (!m) return sts;
  if ((attitude != 0 && attitude != 1) || load < 0) return kRavStsBadValue;
  const double loadMax = rav::LoadMax(*m, lead, attitude == 1);
  const double l = load * LoadUnit(*m);
  if (l > loadMax) return kRavStsBadValue;
  const double share = loadMax > 0 ? l / loadMax : 0.0;
  *velMax = ToInt32(rav::VelMax(*m, lead, m->strokeMin) * (1 - 0.3 * share) / MotionUnit(*m));
  return kRavStsOk;
}

// The fastest run over a distance: the top velocity the load allows and the
// acceleration the drive gives at it (used for deceleration too); a distance
// too short to reach that velocity runs as a triangle at the highest velocity
// it reaches. Acceleration 0.01 G (rotary degrees/s²), velocity 0.001 mm/s
// (rotary 0.001 degree/s).
int32_t GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(
    int32_t noModel, double lead, int32_t stroke, int32_t load, double cffcntFrctnViscs, double trqFrctnDynamic,
    int32_t attitude, int32_t kindMotor, int32_t distnc, int32_t ratioSMotion, int32_t gainFeedfrwrd,
    int32_t flgSMotion, int16_t* acc, int32_t* vel) {
  if (!acc || !vel) return kRavStsNullPointer;
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLead(noModel, lead, &sts);
  if (!m) return sts;
  if (distnc <= 0 || gainFeedfrwrd < 0 || gainFeedfrwrd > 100) return kRavStsBadValue;
  int32_t velTop = 0, accMax = 0;
  if (const int32_t s = GetMaxVelCrrspndLoadCrrier_RavEriZevi(noModel, lead, load, attitude, &velTop)) return s;
  if (const int32_t s = GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(noModel, lead, stroke, load, cffcntFrctnViscs,
                                                                   trqFrctnDynamic, attitude, kindMotor,
                                                                   ratioSMotion, 0, velTop, flgSMotion, &accMax))
    return s;
  const int32_t a = std::min(accMax, int32_t(32767));
  if (a <= 0 || velTop <= 0) return kRavStsIllConditioned;
  const double aSi = m->typeMotion == 0 ? a * rav::kUnitAcc : a * M_PI / 180;
  // An S share stretches each ramp by (1 + r): a triangle covers (1 + r) v² / a.
  const double r = ShareS(ratioSMotion, flgSMotion);
  const double velTri = std::sqrt(distnc * MotionUnit(*m) * aSi / (1 + r)) / MotionUnit(*m);
  const int32_t v = std::min(velTop, ToInt32(velTri));
  if (v < 1) return kRavStsIllConditioned;
  *acc = int16_t(a);
  *vel = v;
  return kRavStsOk;
}

// A heuristic judgement: an S-motion run may overshoot when its peak
// acceleration or deceleration is more than the drive can give at the run's
// velocity, or when the feed-forward gain is below 50 %.
int32_t JudgeRiskOvershootDrvSMotionFromPtnRun_RavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t load,
                                                          double cffcntFrctnViscs, double trqFrctnDynamic,
                                                          int32_t gain, int32_t distnc, int32_t attitude,
                                                          int32_t kindMotor, int32_t ratioSMotion,
                                                          int32_t gainFeedfrwrd, int32_t vel, int32_t acc,
                                                          int32_t dcl, int32_t variantDrv, int32_t* risk) {
  if (!risk) return kRavStsNullPointer;
  int32_t accMax = 0;
  if (const int32_t s = GetMaxAccCrrspndVelTingeSMotion_RavEriZevi(noModel, lead, stroke, load, cffcntFrctnViscs,
                                                                   trqFrctnDynamic, attitude, kindMotor,
                                                                   ratioSMotion, 0, vel, 1, &accMax))
    return s;
  if (!RunValid(distnc, vel, acc, dcl) || gainFeedfrwrd < 0 || gainFeedfrwrd > 100) return kRavStsBadValue;
  *risk = std::max(acc, dcl) > accMax || gainFeedfrwrd < 50 ? 1 : 0;
  return kRavStsOk;
}

// ---- servo gains -----------------------------------------------------------

namespace {

bool BandValid(double hz) { return std::isfinite(hz) && hz > 0 && hz <= 1e5; }
bool InrtiaValid(double j) { return std::isfinite(j) && j > 0 && j < 1e3; }
bool ViscsValid(double b) { return std::isfinite(b) && b >= 0 && b < 1e3; }
bool RuleValid(int32_t rule) { return rule >= -1 && rule <= 3; }
bool RateValid(int32_t rate) { return rate >= 1 && rate <= 1000; }
constexpr double kPerHz = 2 * M_PI;  // rad/s per Hz
constexpr double kMilli = 1e3;        // A and Nm at the boundary: mA per Nm/Kt

// The model of an operation on (model, lead, stroke, inertia, viscous
// friction) writing through out, with those arguments checked.
const rav::AtrModel* AxisFor(int32_t noModel, double lead, int32_t stroke, double jt, double bm, const void* out,
                             int32_t* sts) {
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, out, sts);
  if (m && (!StrokeIn(*m, stroke) || !InrtiaValid(jt) || !ViscsValid(bm))) {
    *sts = kRavStsBadValue;
    return nullptr;
  }
  return m;
}

// The reference carrier load of the gains: a quarter of the horizontal
// maximum, in kg (rotary kgm²).
double LoadRef(const rav::AtrModel& m) { return m.loadMaxH / 4; }

// The velocity band (Hz) of a rule for the axis.
double BandVelOf(const rav::AtrModel& m, double lead, int32_t stroke, double jt, int32_t rule) {
  return rav::BandVelRule(rav::InrtiaEquivalent(m, lead, LoadRef(m), stroke), jt, rule);
}

// The model of a velocity-loop operation on (model, inertia, viscous, band).
const rav::AtrModel* LoopFor(int32_t noModel, double jt, double bm, double band, const void* out, int32_t* sts) {
  if (!out) {
    *sts = kRavStsNullPointer;
    return nullptr;
  }
  const rav::AtrModel* m = Model(noModel, sts);
  if (m && (!InrtiaValid(jt) || !ViscsValid(bm) || !BandValid(band))) {
    *sts = kRavStsBadValue;
    return nullptr;
  }
  return m;
}

// A value that follows the velocity band of a rule for the axis.
template <class T, class Follow>
int32_t FromBandVelRule(int32_t noModel, double lead, int32_t stroke, double jt, double bm, int32_t rule, T* out,
                        Follow follow) {
  int32_t sts = 0;
  const rav::AtrModel* m = AxisFor(noModel, lead, stroke, jt, bm, out, &sts);
  if (!m) return sts;
  if (!RuleValid(rule)) return kRavStsBadValue;
  *out = follow(BandVelOf(*m, lead, stroke, jt, rule));
  return kRavStsOk;
}

}  // namespace

int32_t CalcCnstntTimeFilterTrqRavEriZevi(double bandFiltrTrq, int32_t* timeCnst) {
  if (!timeCnst) return kRavStsNullPointer;
  if (!BandValid(bandFiltrTrq)) return kRavStsBadValue;
  *timeCnst = rav::TimeCnstFlt(bandFiltrTrq);
  return kRavStsOk;
}

int32_t CalcBandFiltrTrqFromCnstntTimeFilterTrqRavEriZevi(int32_t timeCnst, double* bandFiltrTrq) {
  if (!bandFiltrTrq) return kRavStsNullPointer;
  if (timeCnst < 0 || timeCnst > 2500) return kRavStsBadValue;
  *bandFiltrTrq = rav::BandFltFromTimeCnst(timeCnst);
  return kRavStsOk;
}

int32_t CalcNoGainSrvRavEriZevi(int32_t gainPos, int32_t* noGainSrv) {
  if (!noGainSrv) return kRavStsNullPointer;
  if (!GainPosValid(gainPos)) return kRavStsBadValue;
  *noGainSrv = rav::NoGainSrv(gainPos);
  return kRavStsOk;
}

int32_t CalcNoBandCntrlCrrntRavEriZevi(double bandCntrlCrrnt, int32_t* noBand) {
  if (!noBand) return kRavStsNullPointer;
  if (!BandValid(bandCntrlCrrnt)) return kRavStsBadValue;
  *noBand = rav::NoBandCrrnt(bandCntrlCrrnt);
  return kRavStsOk;
}

int32_t CalcBandCntrlCrrntFromNoBandCntrlCrrntRavEriZevi(int32_t noBand, double* bandCntrlCrrnt) {
  if (!bandCntrlCrrnt) return kRavStsNullPointer;
  if (noBand < 0 || size_t(noBand) >= rav::kBandCrrntHz.size()) return kRavStsBadValue;
  *bandCntrlCrrnt = rav::kBandCrrntHz[size_t(noBand)];
  return kRavStsOk;
}

int32_t CalcBandCntrlVelWithArgInrtiaRavEriZevi(int32_t noModel, double lead, int32_t stroke, double inrtia,
                                                double cffcntFrctnViscs, int32_t noRule, double* bandCntrlVel) {
  return FromBandVelRule(noModel, lead, stroke, inrtia, cffcntFrctnViscs, noRule, bandCntrlVel,
                         [](double band) { return band; });
}

int32_t CalcGainPosWithArgInrtiaRavEriZevi(int32_t noModel, double lead, int32_t stroke, double inrtia,
                                           double cffcntFrctnViscs, int32_t noRule, int32_t* gainPos) {
  return FromBandVelRule(noModel, lead, stroke, inrtia, cffcntFrctnViscs, noRule, gainPos, rav::GainPosFromBand);
}

int32_t CalcBandCntrlCrrntWithArgInrtiaRavEriZevi(int32_t noModel, double lead, int32_t stroke, double inrtia,
                                                  double cffcntFrctnViscs, int32_t noRule, double* bandCntrlCrrnt) {
  return FromBandVelRule(noModel, lead, stroke, inrtia, cffcntFrctnViscs, noRule, bandCntrlCrrnt,
                         rav::BandCrrntFromBand);
}

int32_t CalcBandFilterTrqWithArgInrtiaRavEriZevi(int32_t noModel, double lead, int32_t stroke, double inrtia,
                                                 double cffcntFrctnViscs, int32_t noRule, double* bandFiltrTrq) {
  return FromBandVelRule(noModel, lead, stroke, inrtia, cffcntFrctnViscs, noRule, bandFiltrTrq, rav::BandFltFromBand);
}

int32_t CalcGainIntgrlLoopVelWithArgInrtiaRavEriZevi(int32_t noModel, double lead, int32_t stroke, double inrtia,
                                                     double cffcntFrctnViscs, int32_t noRule, int32_t rateAttnuatn,
                                                     double* gain) {
  int32_t sts = 0;
  const rav::AtrModel* m = AxisFor(noModel, lead, stroke, inrtia, cffcntFrctnViscs, gain, &sts);
  if (!m) return sts;
  if (!RuleValid(noRule) || !RateValid(rateAttnuatn)) return kRavStsBadValue;
  const double wc = kPerHz * BandVelOf(*m, lead, stroke, inrtia, noRule);
  *gain = kMilli * rav::GainIntgrl(inrtia, wc, rateAttnuatn / 100.0) / m->cnstTrq;
  return kRavStsOk;
}

// The band an integral gain gives; an integral gain of 0 gives band 0.
int32_t CalcBandCntrlVelFromGainIntgrlLoopVelWithArgInrtiaRavEriZevi(int32_t noModel, double lead, int32_t stroke,
                                                                     double inrtia, double gainIntgrl,
                                                                     int32_t rateAttnuatn, double* bandCntrlVel) {
  int32_t sts = 0;
  const rav::AtrModel* m = AxisFor(noModel, lead, stroke, inrtia, 0.0, bandCntrlVel, &sts);
  if (!m) return sts;
  if (!std::isfinite(gainIntgrl) || gainIntgrl < 0 || !RateValid(rateAttnuatn)) return kRavStsBadValue;
  const double ki = gainIntgrl * m->cnstTrq / kMilli;
  *bandCntrlVel = rav::BandFromGainIntgrl(inrtia, ki, rateAttnuatn / 100.0) / kPerHz;
  return kRavStsOk;
}

// The PI break for a band and attenuation rate, the rate first kept within
// the PI break adjuster's ratio limits [limLo, limHi]; 0 when viscous
// friction alone gives the band.
int32_t CalcFreqBreakPIFromBandCntrlVelWithArgInrtiaRavEriZevi(double inrtia, double cffcntFrctnViscs,
                                                               double bandCntrlVel, double rateAttnuatn, double limHi,
                                                               double limLo, double* freqBreakPI) {
  if (!freqBreakPI) return kRavStsNullPointer;
  if (!InrtiaValid(inrtia) || !ViscsValid(cffcntFrctnViscs) || !BandValid(bandCntrlVel) ||
      !std::isfinite(rateAttnuatn) || rateAttnuatn < 0.01 || rateAttnuatn > 10 || !std::isfinite(limHi) ||
      !std::isfinite(limLo) || limLo < 0 || limLo > limHi)
    return kRavStsBadValue;
  const double q = std::clamp(rateAttnuatn, std::max(limLo, 0.01), std::max(limHi, 0.01));
  const double f = rav::FreqBreakPI(inrtia, cffcntFrctnViscs, kPerHz * bandCntrlVel, q) / kPerHz;
  *freqBreakPI = std::max(f, 0.0);
  return kRavStsOk;
}

// The attenuation rate (a plain ratio) a PI break gives the band.
int32_t CalcRateAttnuatnFromBandCntrlVelWithArgInrtiaRavEriZevi(double inrtia, double cffcntFrctnViscs,
                                                                double bandCntrlVel, double freqBreakPI,
                                                                double* rateAttnuatn) {
  if (!rateAttnuatn) return kRavStsNullPointer;
  if (!InrtiaValid(inrtia) || !ViscsValid(cffcntFrctnViscs) || !BandValid(bandCntrlVel) || !BandValid(freqBreakPI))
    return kRavStsBadValue;
  const double r = rav::RateAttnuatn(inrtia, cffcntFrctnViscs, kPerHz * bandCntrlVel, kPerHz * freqBreakPI);
  if (r <= 0) return kRavStsIllConditioned;  // friction alone gives the band: no PI break places it
  *rateAttnuatn = r;
  return kRavStsOk;
}

int32_t CalcGainPrprtnlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(int32_t noModel, double inrtia,
                                                                      double cffcntFrctnViscs, double bandCntrlVel,
                                                                      double* gain) {
  int32_t sts = 0;
  const rav::AtrModel* m = LoopFor(noModel, inrtia, cffcntFrctnViscs, bandCntrlVel, gain, &sts);
  if (!m) return sts;
  *gain = kMilli * rav::GainPrprtnl(inrtia, cffcntFrctnViscs, kPerHz * bandCntrlVel) / m->cnstTrq;
  return kRavStsOk;
}

int32_t CalcGainIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(int32_t noModel, double inrtia,
                                                                     double cffcntFrctnViscs, double bandCntrlVel,
                                                                     int32_t rateAttnuatn, double* gain) {
  int32_t sts = 0;
  const rav::AtrModel* m = LoopFor(noModel, inrtia, cffcntFrctnViscs, bandCntrlVel, gain, &sts);
  if (!m) return sts;
  if (!RateValid(rateAttnuatn)) return kRavStsBadValue;
  const double wc = kPerHz * bandCntrlVel, zeta = rateAttnuatn / 100.0;
  // Kp·ωi, which is 0 with ωi when friction alone gives the band.
  const double wi = rav::FreqBreakPI(inrtia, cffcntFrctnViscs, wc, zeta);
  *gain = kMilli * rav::GainPrprtnl(inrtia, cffcntFrctnViscs, wc) * wi / m->cnstTrq;
  return kRavStsOk;
}

int32_t CalcCnstntTimeIntgrlLoopVelDpndBandCntrlVelWithArgInrtiaRavEriZevi(int32_t noModel, double inrtia,
                                                                           double cffcntFrctnViscs, double bandCntrlVel,
                                                                           int32_t rateAttnuatn, double* timeIntgrl) {
  int32_t sts = 0;
  if (!LoopFor(noModel, inrtia, cffcntFrctnViscs, bandCntrlVel, timeIntgrl, &sts)) return sts;
  if (!RateValid(rateAttnuatn)) return kRavStsBadValue;
  const double wi = rav::FreqBreakPI(inrtia, cffcntFrctnViscs, kPerHz * bandCntrlVel, rateAttnuatn / 100.0);
  if (wi <= 0) return kRavStsIllConditioned;  // no integral action: no time constant
  *timeIntgrl = 1e3 / wi;
  return kRavStsOk;
}

// ---- actuator look-ups -----------------------------------------------------
// The sample data hold no per-stroke rows: every model, lead and stroke gets
// the standard gains, and a stroke number names the model, its lead and one
// of 16 classes of its stroke range.

namespace {

constexpr int32_t kStrokeClasses = 16;

// The lead number of a model's lead, or -1.
int32_t NoLeadOf(const rav::AtrModel& m, double lead) {
  for (int n : m.leads)
    if (std::abs(Db().leads[size_t(n)] - lead) <= 1e-9 * std::max(1.0, lead)) return n;
  return -1;
}

// One standard value of (model, lead, stroke) through out.
template <class T, class Get>
int32_t StrokeValue(int32_t noModel, double lead, int32_t stroke, T* out, Get get) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, out, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke)) return kRavStsBadValue;
  *out = get(*m);
  return kRavStsOk;
}

// A supported lead (0.001 mm) or gear ratio (0.001) of a model by index in
// its list; 0 past its list or for the other motion type.
int32_t LeadSpted(int32_t noModel, int32_t index, int typeMotion, int32_t* out) {
  int32_t sts = 0;
  const rav::AtrModel* m = out ? Model(noModel, &sts) : nullptr;
  if (!out) return kRavStsNullPointer;
  if (!m) return sts;
  if (index < 0 || index >= GetQntDatAryNoAtrDatLeadStrokeRavEriZevi()) return kRavStsBadIndex;
  const bool has = m->typeMotion == typeMotion && size_t(index) < m->leads.size();
  *out = has ? int32_t(std::lround(Db().leads[size_t(m->leads[size_t(index)])] * 1000)) : 0;
  return kRavStsOk;
}

}  // namespace

int32_t GetNoAtrDatActuatorRavEriZevi(const char16_t* strType, int32_t* noModel) {
  if (!strType || !noModel) return kRavStsNullPointer;
  if (Db().models.empty()) return kRavStsNoData;
  // The name is read no further than the longest name allows.
  size_t len = 0;
  while (len <= rav::kLenNameMax && strType[len]) ++len;
  if (len > rav::kLenNameMax) return kRavStsBadValue;
  const std::u16string_view name(strType, len);
  for (size_t i = 0; i < Db().models.size(); ++i)
    if (Db().models[i].name == name) {
      *noModel = int32_t(i);
      return kRavStsOk;
    }
  return kRavStsBadValue;
}

int32_t GetNoAtrDatLeadRavEriZevi(int32_t noModel, double lead, int32_t* noLead) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, noLead, &sts);
  if (!m) return sts;
  *noLead = NoLeadOf(*m, lead);
  return kRavStsOk;
}

int32_t GetQntDatAryNoAtrDatLeadStrokeRavEriZevi() {
  size_t n = 0;
  for (const rav::AtrModel& m : Db().models) n = std::max(n, m.leads.size());
  return int32_t(n);
}

int32_t GetLeadSptedRavEriZevi(int32_t noModel, int32_t index, int32_t* lead) {
  return LeadSpted(noModel, index, 0, lead);
}

int32_t GetRatioGearSptedRavEriZevi(int32_t noModel, int32_t index, int32_t* ratioGear) {
  return LeadSpted(noModel, index, 1, ratioGear);
}

int32_t GetNoAtrDatStrokeRavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t* noStroke) {
  return StrokeValue(noModel, lead, stroke, noStroke, [&](const rav::AtrModel& m) {
    const int32_t span = m.strokeMax - m.strokeMin + 1;
    const int32_t cls = int32_t(int64_t(stroke - m.strokeMin) * kStrokeClasses / span);
    return (noModel * rav::kAtrLeadsMax + NoLeadOf(m, lead)) * kStrokeClasses + cls;
  });
}

int32_t GetBandCntrlVelFromAtrDatStrokeRavEriZevi(int32_t noStroke, double* bandCntrlVel) {
  if (!bandCntrlVel) return kRavStsNullPointer;
  if (Db().models.empty()) return kRavStsNoData;
  if (noStroke < 0) return kRavStsBadIndex;
  const int32_t noModel = noStroke / kStrokeClasses / rav::kAtrLeadsMax;
  const int32_t noLead = noStroke / kStrokeClasses % rav::kAtrLeadsMax;
  if (size_t(noModel) >= Db().models.size()) return kRavStsBadIndex;
  const std::vector<int>& leads = Db().models[size_t(noModel)].leads;
  if (std::find(leads.begin(), leads.end(), noLead) == leads.end()) return kRavStsBadIndex;
  *bandCntrlVel = rav::kBandVelStdHz;
  return kRavStsOk;
}

int32_t GetRateAttnuatnFromAtrDatStrokeRavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t* rateAttnuatn) {
  return StrokeValue(noModel, lead, stroke, rateAttnuatn, [](const rav::AtrModel&) { return 100; });
}

int32_t GetGainPosFeedfrwrdRavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t* gainFeedfrwrd) {
  return StrokeValue(noModel, lead, stroke, gainFeedfrwrd, [](const rav::AtrModel&) { return 70; });
}

int32_t GetLoadCrrierRefrnceGainRavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t* loadRef) {
  return StrokeValue(noModel, lead, stroke, loadRef,
                     [](const rav::AtrModel& m) { return ToInt32(LoadRef(m) / LoadUnit(m)); });
}

int32_t GetGainPosFromAtrDatStrokeRavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t* gainPos) {
  return StrokeValue(noModel, lead, stroke, gainPos,
                     [](const rav::AtrModel&) { return rav::GainPosFromBand(rav::kBandVelStdHz); });
}

int32_t GetCnstntTimeFilterTrqFromAtrDatStrokeRavEriZevi(int32_t noModel, double lead, int32_t stroke,
                                                         int32_t* timeCnst) {
  return StrokeValue(noModel, lead, stroke, timeCnst,
                     [](const rav::AtrModel&) { return rav::TimeCnstFlt(rav::BandFltFromBand(rav::kBandVelStdHz)); });
}

int32_t GetNoBandCntrlCrrntFromAtrDatStrokeRavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t* noBand) {
  return StrokeValue(noModel, lead, stroke, noBand,
                     [](const rav::AtrModel&) { return rav::NoBandCrrnt(rav::BandCrrntFromBand(rav::kBandVelStdHz)); });
}

// The stroke ends of the sample data are the effective ones.
int32_t GetOffsetStrokeEfct_RavEriZevi(int32_t noModel, double lead, int32_t stroke, double* offset) {
  return StrokeValue(noModel, lead, stroke, offset, [](const rav::AtrModel&) { return 0.0; });
}

// The actuator's top acceleration: empty, from standstill.
int32_t GetMaxAccRavEriZevi(int32_t noModel, double lead, int32_t attitude, int32_t* accMax) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, accMax, &sts);
  if (!m) return sts;
  if (attitude != 0 && attitude != 1) return kRavStsBadValue;
  const double a = rav::AccMax(*m, lead, 0.0, m->strokeMin, 0.0, attitude == 1);
  // 0.01 G (rotary: degrees/s²).
  *accMax = ToInt32(m->typeMotion == 0 ? a / rav::kUnitAcc : a * 180 / M_PI);
  return kRavStsOk;
}

int32_t GetMaxLoadCrrierEnbSlctLoadCrrier_RavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t attitude,
                                                     int32_t kindMotor, int32_t* loadMax) {
  if (kindMotor < 0 || kindMotor > 9) return loadMax ? kRavStsBadValue : kRavStsNullPointer;
  return GetMaxMassCrrierRavEriZevi(noModel, lead, stroke, attitude, loadMax);
}

// The pulse-motor drive's velocity loop: the standard band with the
// model's own viscous friction.
int32_t CalcGainPrprtnlLoopVel24V_PM_RavEriZevi(int32_t noModel, double lead, int32_t loadRef, int32_t stroke,
                                                int32_t variantDrv, double* gain) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, gain, &sts);
  if (!m) return sts;
  if (variantDrv < 0 || variantDrv > 9) return kRavStsBadValue;
  return CalcGainPrprtnlLoopVelRavEriZevi(noModel, lead, loadRef, m->viscs, stroke, -1, gain);
}

// The deviation count the controller may allow: half as much again as the
// following error without feed-forward at the top velocity, v / Kp, in
// encoder pulses.
int32_t CalcCntErrFromStatnryErr_RavEriZevi(int32_t noModel, double lead, int32_t stroke, int32_t gainPos,
                                            int32_t pulsesEncoder, int32_t* cntErr) {
  int32_t sts = 0;
  const rav::AtrModel* m = ModelLeadFor(noModel, lead, cntErr, &sts);
  if (!m) return sts;
  if (!StrokeIn(*m, stroke) || !GainPosValid(gainPos) || pulsesEncoder < 1 || pulsesEncoder > (1 << 24))
    return kRavStsBadValue;
  // The error at the motor, in turns, times the pulses of one turn.
  const double turns = rav::VelMax(*m, lead, stroke) / gainPos / rav::Transmission(*m, lead) / (2 * M_PI);
  *cntErr = ToInt32(std::ceil(1.5 * turns * pulsesEncoder));
  return kRavStsOk;
}

int32_t GetVerFileAtrDatActuatorRavEriZevi(int16_t* ver) {
  return PutVer(!Db().models.empty(), Db().version, ver);
}

// ---- band-adjustment limiter data ------------------------------------------

namespace {

rav::LimtrDb& Limtrs() {
  static rav::LimtrDb db;
  return db;
}

}  // namespace

int32_t ReadFileDatLimtrAdjstBandRavEriZevi(const char16_t* path) {
  return ReadTextDb(path, 1u << 20, rav::ParseLimtrDb, &Limtrs());
}

int32_t GetDfltNameFileDatLimtrAdjstBandRavEriZevi(char16_t* buf, int32_t lenBuf, int32_t kindMotor,
                                                   int32_t variantDrv) {
  if (!buf) return kRavStsNullPointer;
  if (variantDrv < 0 || variantDrv > 9 || kindMotor < 0 || kindMotor > 9) return kRavStsBadValue;
  return PutText(DataFileName(u"DatLimtrAdjstBand", kindMotor, variantDrv), buf, lenBuf);
}

int32_t GetVerFileDatLimtrAdjstBandRavEriZevi(int16_t* ver) {
  return PutVer(Limtrs().loaded, Limtrs().version, ver);
}

int32_t GetDatLimtrAdjstBandTgtAdjstrRavEriZevi(int32_t noAdjstr, double* bandMin, double* bandMax, double* limLo,
                                                double* limHi) {
  if (!bandMin || !bandMax || !limLo || !limHi) return kRavStsNullPointer;
  if (!Limtrs().loaded) return kRavStsNoData;
  if (noAdjstr < 0 || noAdjstr >= rav::kAdjstrs) return kRavStsBadIndex;
  const rav::Limtr& l = Limtrs().rows[noAdjstr];
  *bandMin = l.bandMin;
  *bandMax = l.bandMax;
  *limLo = l.limLo;
  *limHi = l.limHi;
  return kRavStsOk;
}

// ---- manual adjustment -----------------------------------------------------
// The model is described in Manual.h. The work table holds, per adjuster
// (kind 0) and per link (kind 1), the band ladder of the adjuster (of the
// link's base adjuster) from the limiter data; sorting merges the bands the
// window names into it. The operations on the window's adjuster records
// read them and, where said, write the gauge data of one record.

namespace {

rav::ManuDb& Manus() {
  static rav::ManuDb db;
  return db;
}

struct WorkTbl {
  bool made = false;
  int dir = 0, content = 0;
  std::vector<int32_t> tbl[rav::kAdjstrs + rav::kLinks];
};

WorkTbl& Work() {
  static WorkTbl w;
  return w;
}

bool QualityValid(int32_t q) { return q >= 0 && q < rav::kQualities; }
bool AdjstrValid(int32_t a) { return a >= 0 && a < rav::kAdjstrs; }
bool WholeBandValid(int32_t b) { return b >= 0 && b <= 1000000; }

// The records the window passes: six adjusters, two links.
bool ArraysValid(const SDatAdjstr* adjstrs, int32_t qntAdjstr, const SDatAdjstrLink* links, int32_t qntLink) {
  return adjstrs && links && qntAdjstr == rav::kAdjstrs && qntLink == rav::kLinks;
}

bool LoadValid(double jt, double bm) { return InrtiaValid(jt) && ViscsValid(bm); }

// An adjuster may stay where it is, or move inside its allowed range.
int32_t ClipChange(const SDatAdjstr& a, int32_t change, int32_t lo, int32_t hi) {
  const int64_t target = std::clamp<int64_t>(int64_t(a.BandNow) + change, lo, hi);
  const int64_t got = target - a.BandNow;
  return (got > 0) == (change > 0) && got != 0 ? int32_t(got) : 0;
}

// The velocity band cannot go so low that the friction alone gives it.
int32_t BandVelFloor(double jt, double bm) { return int32_t(std::floor(bm / (jt * kPerHz))) + 1; }

int32_t AdjstrChange(int32_t k, int32_t change, const SDatAdjstr* adjstrs, double jt, double bm) {
  const SDatAdjstr& a = adjstrs[k];
  int32_t lo = a.BandMinRng;
  if (k == 3) lo = std::max(lo, BandVelFloor(jt, bm));
  return ClipChange(a, change, std::min(lo, a.BandNow), std::max(a.BandMaxRng, a.BandNow));
}

// The band limits a link keeps an adjuster in: its limiter band, widened to
// its base band.
void LinkBounds(const SDatAdjstr& a, double* lo, double* hi) {
  *lo = std::min(a.BandMin, a.BandBase);
  *hi = std::max(a.BandMax, a.BandBase);
}

int32_t LinkChange(int32_t j, int32_t b, int32_t change, const SDatAdjstr* adjstrs, const SDatAdjstrLink* links) {
  const SDatAdjstrLink& l = links[j];
  if ((change < 0 && !l.FlgWidthDown) || (change > 0 && !l.FlgWidthUp)) return 0;
  // The base's band each member allows through its ratio.
  double lo = std::min(adjstrs[b].BandMinRng, adjstrs[b].BandNow);
  double hi = std::max(adjstrs[b].BandMaxRng, adjstrs[b].BandNow);
  for (int k = 0; k < rav::kAdjstrs; ++k) {
    const double r = l.RatioLink[k];
    if (!(l.MaskLink & (1u << k)) || k == b || !(r > 0) || !std::isfinite(r)) continue;
    double klo = 0, khi = 0;
    LinkBounds(adjstrs[k], &klo, &khi);
    lo = std::max(lo, std::ceil(klo / r));
    hi = std::min(hi, std::floor(khi / r));
  }
  if (hi < lo) return 0;
  return ClipChange(adjstrs[b], change, int32_t(lo), int32_t(hi));
}

// The link's base, when the link is one and has a base in its mask.
int32_t LinkBase(const SDatAdjstrLink& l, int32_t j) {
  const rav::ManuLink& ml = Manus().link[Work().dir][Work().content][j];
  return Work().made && l.MaskLink && (l.MaskLink & (1u << ml.base)) ? ml.base : -1;
}

std::vector<int32_t>* TblOf(int32_t index, int32_t kind) {
  if (!Work().made || (kind != 0 && kind != 1)) return nullptr;
  if (kind == 0 ? !AdjstrValid(index) : (index < 0 || index >= rav::kLinks)) return nullptr;
  return &Work().tbl[kind == 0 ? index : rav::kAdjstrs + index];
}

std::vector<int32_t> LadderOf(int32_t adjstr) {
  return rav::BandLadder(Manus().ladder[adjstr], Limtrs().rows[adjstr]);
}

// The overshoot range of an adjuster over the bands it may reach.
void OvershootRange(int32_t k, const SDatAdjstr* adjstrs, int32_t* lo, int32_t* hi) {
  const double v = std::max(1, adjstrs[3].BandNow);
  const SDatAdjstr& a = adjstrs[k];
  const int32_t b0 = std::min(a.BandMinRng, a.BandNow), b1 = std::max(a.BandMaxRng, a.BandNow);
  *lo = *hi = rav::FactorOvershoot(k, v, a.BandNow);
  const int32_t n = std::min<int32_t>(200, b1 - b0);
  for (int32_t i = 0; i <= n; ++i) {
    const int o = rav::FactorOvershoot(k, v, b0 + (n ? double(b1 - b0) * i / n : 0));
    *lo = std::min(*lo, o);
    *hi = std::max(*hi, o);
  }
}

}  // namespace

int32_t ReadFileDatAdjstManuEasilyRavEriZevi(const char16_t* path) {
  return ReadTextDb(path, 1u << 20, rav::ParseManuDb, &Manus());
}

// One file serves every motor kind and driver variant.
int32_t GetDfltNameFileDatAdjstManuEasilyRavEriZevi(char16_t* buf, int32_t lenBuf) {
  return PutText(u"DatAdjstManuEasily.csv", buf, lenBuf);
}

int32_t GetVerFileDatAdjstManuEasilyRavEriZevi(int16_t* ver) {
  return PutVer(Manus().loaded, Manus().version, ver);
}

int32_t GetWidthBandAdjstRavEriZevi(int32_t noDir, int32_t noContents, int32_t noAdjstr, int32_t bandNow,
                                    int32_t bandCntrlVel, int16_t* flgDown, int16_t* flgUp) {
  if (!flgDown || !flgUp) return kRavStsNullPointer;
  if (!Manus().loaded) return kRavStsNoData;
  if (!QualityValid(noDir) || !QualityValid(noContents) || !WholeBandValid(bandNow) || !WholeBandValid(bandCntrlVel))
    return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  const rav::ManuWidth w = Manus().width[noDir][noContents][noAdjstr];
  *flgDown = w.down;
  *flgUp = w.up;
  return kRavStsOk;
}

int32_t CalcFactorImprvmntTgtAdjsterRavEriZevi(int32_t noDir, int32_t noContents, int32_t bandBase, int32_t band,
                                               int32_t span, int32_t noAdjstr, int32_t bandCntrlVel,
                                               int32_t* factor) {
  if (!factor) return kRavStsNullPointer;
  if (!Manus().loaded) return kRavStsNoData;
  if (!QualityValid(noDir) || !QualityValid(noContents) || !WholeBandValid(bandBase) || !WholeBandValid(band) ||
      span < 0 || !WholeBandValid(bandCntrlVel))
    return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  // The way that improves the content is the one its own row allows.
  *factor = rav::FactorImprvmnt(Manus().width[noContents][noContents][noAdjstr], bandBase, band, span);
  return kRavStsOk;
}

int32_t CalcFactorOvershootTgtAdjsterRavEriZevi(int32_t bandCntrlVel, int32_t band, int32_t noAdjstr,
                                                int32_t* factor) {
  if (!factor) return kRavStsNullPointer;
  if (bandCntrlVel < 1 || !WholeBandValid(bandCntrlVel) || !WholeBandValid(band)) return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  *factor = rav::FactorOvershoot(noAdjstr, bandCntrlVel, band);
  return kRavStsOk;
}

int32_t GetPtnBitIntrlckAndWidthBandAdjstRavEriZevi(int32_t noDir, int32_t noContents, int32_t noLink,
                                                    const int32_t* bands, uint16_t* maskLink, int16_t* flgDown,
                                                    int16_t* flgUp) {
  if (!bands || !maskLink || !flgDown || !flgUp) return kRavStsNullPointer;
  if (!Manus().loaded) return kRavStsNoData;
  if (!QualityValid(noDir) || !QualityValid(noContents)) return kRavStsBadValue;
  for (int k = 0; k < rav::kAdjstrs; ++k)
    if (!WholeBandValid(bands[k])) return kRavStsBadValue;
  if (noLink < 0 || noLink >= rav::kLinks) return kRavStsBadIndex;
  const rav::ManuLink& l = Manus().link[noDir][noContents][noLink];
  *maskLink = l.mask;
  *flgDown = l.down;
  *flgUp = l.up;
  return kRavStsOk;
}

// The band against the band the firmest rule gives the load (rule -1), or
// against the given rule's band.
int32_t CalcFactorBandSettingTgtAdjsterWithArgInrtiaRavEriZevi(int32_t noModel, double lead, int32_t stroke,
                                                               double inrtia, double cffcntFrctnViscs, int32_t noRule,
                                                               int32_t band, int32_t noAdjstr, int32_t* factor) {
  int32_t sts = 0;
  const rav::AtrModel* m = AxisFor(noModel, lead, stroke, inrtia, cffcntFrctnViscs, factor, &sts);
  if (!m) return sts;
  if (!RuleValid(noRule) || !WholeBandValid(band)) return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  const double v = BandVelOf(*m, lead, stroke, inrtia, noRule < 0 ? 3 : noRule);
  double ref = v;
  switch (noAdjstr) {
    case 0: ref = rav::GainPosFromBand(v); break;
    case 1: ref = 100; break;
    case 2: ref = rav::FreqBreakPI(inrtia, cffcntFrctnViscs, kPerHz * v, 0.5) / kPerHz; break;
    case 4: ref = rav::BandFltFromBand(v); break;
    case 5: ref = rav::BandCrrntFromBand(v); break;
    default: break;
  }
  *factor = ref > 0 ? int32_t(std::lround(std::clamp(100 * band / ref, 0.0, 100.0))) : 100;
  return kRavStsOk;
}

int32_t GetNoBaseAdjstrRavEriZevi(int32_t noDir, int32_t noContents, int32_t noLink, int32_t* noAdjstr) {
  if (!noAdjstr) return kRavStsNullPointer;
  if (!Manus().loaded) return kRavStsNoData;
  if (!QualityValid(noDir) || !QualityValid(noContents)) return kRavStsBadValue;
  if (noLink < 0 || noLink >= rav::kLinks) return kRavStsBadIndex;
  const rav::ManuLink& l = Manus().link[noDir][noContents][noLink];
  if (!l.mask) return kRavStsNoData;  // no such link for this content
  *noAdjstr = l.base;
  return kRavStsOk;
}

int32_t CalcFactorRspncTmprWithFeedfrwrdRavEriZevi(int32_t gainPos, int32_t gainFeedfrwrd, int32_t* factor) {
  if (!factor) return kRavStsNullPointer;
  if (gainPos < 1 || gainPos > 10000 || gainFeedfrwrd < 0 || gainFeedfrwrd > 100) return kRavStsBadValue;
  *factor = rav::FactorRspnc(gainPos, gainFeedfrwrd);
  return kRavStsOk;
}

// Band B relative to band A.
int32_t CalcRatioBandToAofBRavEriZevi(double bandA, double bandB, double* ratio) {
  if (!ratio) return kRavStsNullPointer;
  if (!BandValid(bandA) || !std::isfinite(bandB) || bandB < 0 || bandB > 1e5) return kRavStsBadValue;
  *ratio = bandB / bandA;
  return kRavStsOk;
}

// An adjuster's band against the velocity band: its share of the velocity
// band (the position gain against ωc); for the PI break the attenuation
// rate it gives the band, which falls as the break rises.
int32_t CalcRatioBandToBandCntrlVelofBRavEriZevi(int32_t noAdjstr, double bandCntrlVel, double band, double inrtia,
                                                 double cffcntFrctnViscs, double* ratio) {
  if (!ratio) return kRavStsNullPointer;
  if (!BandValid(bandCntrlVel) || !std::isfinite(band) || band < 0 || band > 1e5 || !LoadValid(inrtia, cffcntFrctnViscs))
    return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  if (noAdjstr == 2) {
    if (!(band > 0)) return kRavStsBadValue;
    const double r = rav::RateAttnuatn(inrtia, cffcntFrctnViscs, kPerHz * bandCntrlVel, kPerHz * band);
    if (r <= 0) return kRavStsIllConditioned;
    *ratio = r;
  } else {
    *ratio = band / (noAdjstr == 0 ? kPerHz * bandCntrlVel : bandCntrlVel);
  }
  return kRavStsOk;
}

// The inverse: the band of a ratio, the ratio first kept in [limLo, limHi].
int32_t CalcBandTgtAdjstrFromBandCntrlVelRavEriZevi(int32_t noAdjstr, double bandCntrlVel, double ratio,
                                                    double inrtia, double cffcntFrctnViscs, double limHi, double limLo,
                                                    double* band) {
  if (!band) return kRavStsNullPointer;
  if (!BandValid(bandCntrlVel) || !LoadValid(inrtia, cffcntFrctnViscs) || !std::isfinite(ratio) || ratio < 0 ||
      !std::isfinite(limHi) || !std::isfinite(limLo) || limLo < 0 || limLo > limHi)
    return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  const double r = std::clamp(ratio, limLo, limHi);
  if (noAdjstr == 2) {
    if (r < 0.01) return kRavStsBadValue;
    *band = rav::FreqBreakPI(inrtia, cffcntFrctnViscs, kPerHz * bandCntrlVel, r) / kPerHz;
  } else {
    *band = r * (noAdjstr == 0 ? kPerHz * bandCntrlVel : bandCntrlVel);
  }
  return kRavStsOk;
}

int32_t CalcMaxChangeOfPlanChangeTgtAdjstrIntrlckRavEriZevi(int32_t noLink, int32_t noAdjstrBase, int32_t change,
                                                            const SDatAdjstr* adjstrs, int32_t qntAdjstr,
                                                            const SDatAdjstrLink* links, int32_t qntLink,
                                                            double inrtia, double cffcntFrctnViscs,
                                                            int32_t* changeAllowed) {
  if (!changeAllowed || !adjstrs || !links) return kRavStsNullPointer;
  if (!ArraysValid(adjstrs, qntAdjstr, links, qntLink) || !LoadValid(inrtia, cffcntFrctnViscs)) return kRavStsBadValue;
  if (noLink < 0 || noLink >= rav::kLinks || !AdjstrValid(noAdjstrBase) ||
      !(links[noLink].MaskLink & (1u << noAdjstrBase)))
    return kRavStsBadIndex;
  *changeAllowed = LinkChange(noLink, noAdjstrBase, change, adjstrs, links);
  return kRavStsOk;
}

int32_t CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi(int32_t noAdjstr, int32_t change, const SDatAdjstr* adjstrs,
                                                     int32_t qntAdjstr, const SDatAdjstrLink* links, int32_t qntLink,
                                                     double inrtia, double cffcntFrctnViscs, int32_t* changeAllowed) {
  if (!changeAllowed || !adjstrs || !links) return kRavStsNullPointer;
  if (!ArraysValid(adjstrs, qntAdjstr, links, qntLink) || !LoadValid(inrtia, cffcntFrctnViscs)) return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  *changeAllowed = AdjstrChange(noAdjstr, change, adjstrs, inrtia, cffcntFrctnViscs);
  return kRavStsOk;
}

// The widest move the adjuster can make now, through its own scroll bar
// when enabled and through every enabled link it belongs to.
int32_t CalcMaxChangeNowTgtAdjstrRavEriZevi(int32_t noAdjstr, const SDatAdjstr* adjstrs, int32_t qntAdjstr,
                                            const SDatAdjstrLink* links, int32_t qntLink, double inrtia,
                                            double cffcntFrctnViscs, int32_t noDir, int32_t noContents,
                                            int32_t* changeDown, int32_t* changeUp, int32_t enbScroll,
                                            int32_t enbLink1, int32_t enbLink2, int32_t reserved) {
  if (!changeDown || !changeUp || !adjstrs || !links) return kRavStsNullPointer;
  if (!ArraysValid(adjstrs, qntAdjstr, links, qntLink) || !LoadValid(inrtia, cffcntFrctnViscs) ||
      !QualityValid(noDir) || !QualityValid(noContents) || reserved != 0)
    return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  const SDatAdjstr& a = adjstrs[noAdjstr];
  int32_t down = 0, up = 0;
  if (enbScroll) {
    down = AdjstrChange(noAdjstr, a.BandMinRng - a.BandNow, adjstrs, inrtia, cffcntFrctnViscs);
    up = AdjstrChange(noAdjstr, a.BandMaxRng - a.BandNow, adjstrs, inrtia, cffcntFrctnViscs);
  }
  const int32_t enb[rav::kLinks] = {enbLink1, enbLink2};
  for (int32_t j = 0; j < rav::kLinks; ++j) {
    const SDatAdjstrLink& l = links[j];
    const int32_t b = LinkBase(l, j);
    if (!enb[j] || b < 0 || !(l.MaskLink & (1u << noAdjstr))) continue;
    const SDatAdjstr& base = adjstrs[b];
    const double r = l.RatioLink[noAdjstr];
    if (!(r > 0) || !std::isfinite(r)) continue;
    for (const int32_t want : {base.BandMinRng - base.BandNow, base.BandMaxRng - base.BandNow}) {
      const int32_t got = LinkChange(j, b, want, adjstrs, links);
      const int32_t moved = int32_t(std::lround(r * (base.BandNow + got))) - a.BandNow;
      down = std::min(down, moved);
      up = std::max(up, moved);
    }
  }
  *changeDown = down;
  *changeUp = up;
  return kRavStsOk;
}

// The gauge geometry of one adjuster: each side's gauges share half the
// grid's width in proportion to their range; a non-empty gauge is at least
// widthMinShown wide. An adjuster that is not active shows only the gauges
// of a band that has moved from its base.
int32_t GetPrptyDspCggDgrAdjstRavEriZevi(int32_t noAdjstr, const SDatAdjstr* adjstrs, int32_t qntAdjstr,
                                         const SDatAdjstrLink* links, int32_t qntLink, double inrtia,
                                         double cffcntFrctnViscs, int32_t noDir, int32_t noContents,
                                         int32_t flgActive, int32_t enbLink1, int32_t enbLink2, int32_t widthHalf,
                                         int32_t widthMinShown, int32_t* widthGood, int32_t* widthBad,
                                         int32_t* visGood, int32_t* visBad, int32_t qntRow, int32_t* widthOvGood,
                                         int32_t* widthOvBad, int32_t* visOvGood, int32_t* visOvBad) {
  if (!adjstrs || !links || !widthGood || !widthBad || !visGood || !visBad || !widthOvGood || !widthOvBad ||
      !visOvGood || !visOvBad)
    return kRavStsNullPointer;
  if (!ArraysValid(adjstrs, qntAdjstr, links, qntLink) || !LoadValid(inrtia, cffcntFrctnViscs) ||
      !QualityValid(noDir) || !QualityValid(noContents) || qntRow != rav::kQualities || widthHalf < 0 ||
      widthHalf > 100000 || widthMinShown < 0 || (enbLink1 | enbLink2 | flgActive) < 0)
    return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  const SDatAdjstr& a = adjstrs[noAdjstr];
  const bool shown = flgActive || a.BandNow != a.BandBase;
  const auto width = [&](double part, double whole) {
    if (!(part > 0) || !(whole > 0)) return 0;
    const int32_t w = int32_t(std::lround(widthHalf * std::min(1.0, part / whole)));
    return std::min(widthHalf, std::max(w, widthMinShown));
  };
  for (int r = 0; r < rav::kQualities; ++r) {
    const bool row = noAdjstr != 1 || r == 2;
    widthGood[r] = row ? width(a.DgrDspGoodMax[r], 100) : 0;
    widthBad[r] = row ? width(a.DgrDspBadMax[r] - a.DgrDspBadMin[r], 100) : 0;
    visGood[r] = shown && widthGood[r] > 0;
    visBad[r] = shown && widthBad[r] > 0;
  }
  const double k = a.FactorOvershoot, whole = a.DgrDspOvBadMax - a.DgrDspOvGoodMin;
  const bool ov = noAdjstr != 3 && whole > 0;
  *widthOvGood = ov ? width(k - a.DgrDspOvGoodMin, whole) : 0;
  *widthOvBad = ov ? std::max(0, widthHalf - *widthOvGood) : 0;
  if (ov && k <= a.DgrDspOvGoodMin) *widthOvBad = widthHalf;
  *visOvGood = shown && *widthOvGood > 0;
  *visOvBad = shown && *widthOvBad > 0;
  return kRavStsOk;
}

// The gauge data of one adjuster over the span it may reach: the good side
// up to its best improvement, the bad side down to its worst, the overshoot
// gauges from the least to the most overshoot reachable, all starting from
// the starting band. The feed-forward adjuster shows responsiveness only.
int32_t SetPrptyMinMaxCggDgrAdjstRavEriZevi(int32_t noAdjstr, SDatAdjstr* adjstrs, int32_t qntAdjstr,
                                            const SDatAdjstrLink* links, int32_t qntLink, double inrtia,
                                            double cffcntFrctnViscs, int32_t noDir, int32_t noContents,
                                            int32_t flgStore, int32_t enbLink1, int32_t enbLink2, int32_t* goodMax,
                                            int32_t* goodMin, int32_t* goodVal, int32_t* badMax, int32_t* badMin,
                                            int32_t* badVal, int32_t qntRow, int32_t* ovGoodMax, int32_t* ovGoodMin,
                                            int32_t* ovGoodVal, int32_t* ovBadMax, int32_t* ovBadMin,
                                            int32_t* ovBadVal) {
  if (!adjstrs || !links || !goodMax || !goodMin || !goodVal || !badMax || !badMin || !badVal || !ovGoodMax ||
      !ovGoodMin || !ovGoodVal || !ovBadMax || !ovBadMin || !ovBadVal)
    return kRavStsNullPointer;
  if (!ArraysValid(adjstrs, qntAdjstr, links, qntLink) || !LoadValid(inrtia, cffcntFrctnViscs) ||
      !QualityValid(noDir) || !QualityValid(noContents) || qntRow != rav::kQualities || (flgStore != 0 && flgStore != 1) ||
      (enbLink1 | enbLink2) < 0)
    return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  SDatAdjstr g = adjstrs[noAdjstr];
  if (noAdjstr == 1) {
    const int32_t p = std::clamp(adjstrs[0].BandNow, 1, 10000);
    const auto rsp = [&](int32_t pos, int32_t ff) { return rav::FactorRspnc(std::clamp(pos, 1, 10000), std::clamp(ff, 0, 100)); };
    for (int r = 0; r < rav::kQualities; ++r) g.DgrDspGoodMax[r] = g.DgrDspBadMax[r] = g.DgrDspBadMin[r] = 0;
    g.DgrDspGoodMax[2] = rsp(p, std::max(g.BandMaxRng, g.BandNow));
    g.DgrDspBadMin[2] = rsp(p, std::min(g.BandMinRng, g.BandNow));
    g.DgrDspBadMax[2] = rsp(adjstrs[0].BandBase, g.BandBase);
  } else {
    for (int r = 0; r < rav::kQualities; ++r) {
      g.DgrDspGoodMax[r] = std::clamp(g.DgrMax[r], 0, 100);
      g.DgrDspBadMin[r] = 0;
      g.DgrDspBadMax[r] = std::clamp(-g.DgrMin[r], 0, 100);
    }
  }
  int32_t oLo = 0, oHi = 0;
  if (noAdjstr != 3) OvershootRange(noAdjstr, adjstrs, &oLo, &oHi);
  const int32_t k = noAdjstr == 3 ? 0 : g.FactorOvershoot;
  g.DgrDspOvGoodMin = noAdjstr == 3 ? 0 : std::min(oLo, k);
  g.DgrDspOvBadMax = noAdjstr == 3 ? 0 : std::max(oHi, k);
  g.DgrDspOvGoodVal = g.DgrDspOvBadVal = k;
  for (int r = 0; r < rav::kQualities; ++r) {
    goodMax[r] = g.DgrDspGoodMax[r];
    goodMin[r] = goodVal[r] = 0;
    badMax[r] = badVal[r] = g.DgrDspBadMax[r];
    badMin[r] = g.DgrDspBadMin[r];
  }
  *ovGoodMax = *ovGoodVal = k;
  *ovGoodMin = g.DgrDspOvGoodMin;
  *ovBadMax = g.DgrDspOvBadMax;
  *ovBadMin = *ovBadVal = k;
  if (flgStore) adjstrs[noAdjstr] = g;
  return kRavStsOk;
}

// The band limits of an adjuster: the limiter band for the directionality's
// own content; for another content the band may move at most to half or
// twice its base inside that, so it is never wider.
int32_t GetDatMinMaxBandTgtAdjstrRavEriZevi(int32_t noAdjstr, int32_t noDir, int32_t noContents, int32_t bandBase,
                                            int32_t* bandMax, int32_t* bandMin) {
  if (!bandMax || !bandMin) return kRavStsNullPointer;
  if (!Limtrs().loaded) return kRavStsNoData;
  if (!QualityValid(noDir) || !QualityValid(noContents) || !WholeBandValid(bandBase)) return kRavStsBadValue;
  if (!AdjstrValid(noAdjstr)) return kRavStsBadIndex;
  const rav::Limtr& l = Limtrs().rows[noAdjstr];
  int32_t lo = int32_t(std::max(0.0, std::ceil(l.bandMin))), hi = int32_t(std::floor(l.bandMax));
  if (noDir != noContents) {
    lo = std::max(lo, bandBase / 2);
    hi = std::max(lo, std::min<int32_t>(hi, bandBase * 2));
  }
  *bandMax = hi;
  *bandMin = lo;
  return kRavStsOk;
}

int32_t CreateMemoryTblDatCntrlAdjstManuRavEriZevi(int32_t noDir, int32_t noContents) {
  if (!Manus().loaded || !Limtrs().loaded) return kRavStsNoData;
  if (!QualityValid(noDir) || !QualityValid(noContents)) return kRavStsBadValue;
  WorkTbl w;
  w.made = true;
  w.dir = noDir;
  w.content = noContents;
  for (int k = 0; k < rav::kAdjstrs; ++k) w.tbl[k] = LadderOf(k);
  for (int j = 0; j < rav::kLinks; ++j) w.tbl[rav::kAdjstrs + j] = LadderOf(Manus().link[noDir][noContents][j].base);
  Work() = std::move(w);
  return kRavStsOk;
}

// Deleting a table that is not there is no error: the window deletes before
// it creates and on every way out.
int32_t DeleteMemoryTblDatCntrlAdjstManuRavEriZevi() {
  Work() = WorkTbl{};
  return kRavStsOk;
}

int32_t InitDatRelateTblDatCntrlAdjstManuRavEriZevi() { return DeleteMemoryTblDatCntrlAdjstManuRavEriZevi(); }

int32_t GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi(int32_t index, int32_t pos, int32_t kind) {
  const std::vector<int32_t>* t = TblOf(index, kind);
  if (!t || pos < 0 || size_t(pos) >= t->size()) return -1;
  return (*t)[size_t(pos)];
}

// The position of the band, or of the highest band below it.
int32_t GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi(int32_t index, int32_t band, int32_t kind) {
  const std::vector<int32_t>* t = TblOf(index, kind);
  if (!t || t->empty() || band < t->front()) return -1;
  return int32_t(std::upper_bound(t->begin(), t->end(), band) - t->begin()) - 1;
}

int32_t SortTblDatCntrlAdjstManuRavEriZevi(int32_t index, int32_t noDir, int32_t noContents, int32_t bandUpper,
                                           int32_t bandLower, int32_t bandBase, int32_t bandNow, int32_t kind) {
  std::vector<int32_t>* t = TblOf(index, kind);
  if (!t) return Work().made ? kRavStsBadIndex : kRavStsNoData;
  if (!QualityValid(noDir) || !QualityValid(noContents)) return kRavStsBadValue;
  for (const int32_t b : {bandUpper, bandLower, bandBase, bandNow})
    if (!WholeBandValid(b)) return kRavStsBadValue;
  std::vector<int32_t> v =
      LadderOf(kind == 0 ? index : Manus().link[Work().dir][Work().content][index].base);
  v.insert(v.end(), {bandUpper, bandLower, bandBase, bandNow});
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  *t = std::move(v);
  return kRavStsOk;
}
