/*
 * Handles adjustment records as plain values: their comment and before-tuning gains, the filtering
 * into candidate lists, and the choice of file or folder. ParseRcrdFilter turns the filter texts
 * into the values FilterRcrds compares, and BrowseIndex moves within a list of candidates. Both
 * list functions ask for model names through a cache that lasts for one call. Creating a folder
 * and looking for a record file are left to the caller's callbacks.
 */
#include "tuning/wizard/WizardRcrd.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <QFileInfo>

#include "platform/CodePage.h"
#include "tunelib/RavDataFolder.h"

namespace tavi::wiz {

bool IsEmptyGainBefore(const SDatRcrdAdjsted& r) {
  // No gain set is -1, because 0 is a real set number.
  return r.NoGainSetBefore == -1 && r.GainPosBefore == 0 && r.GainFfBefore == 0 && r.GainVelPBefore == 0 &&
         r.SpareBefore == 0 && r.GainVelIBefore == 0 && r.FilterTrqBefore == 0 && r.NoBandCrrntBefore == 0;
}

bool IsEmptyIdent(const SDatRcrdAdjsted& r) {
  return r.InrtiaIdent == 0 && r.TrqFrctnIdent == 0 && r.ViscsIdent == 0 && r.ValIdentSpare == 0;
}

int SetCommentRcrd(const QString& text, SDatRcrdAdjsted* r) {
  std::memset(r->Comment, 0, sizeof r->Comment);
  QByteArray bytes;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is encoded as one unit, so a character that needs two UTF-16 units is not
    // split.
    const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray ch = EncodeText(text.mid(i, len));
    // Stops at the first character that does not fit, even if a later one would: with 31 bytes
    // used, a two-byte character ends the comment at 31.
    if (bytes.size() + ch.size() > qsizetype(sizeof r->Comment)) break;
    bytes += ch;
    i += len;
  }
  std::memcpy(r->Comment, bytes.constData(), size_t(bytes.size()));
  return int(bytes.size());
}

QString CommentRcrd(const SDatRcrdAdjsted& r) {
  const char* end = static_cast<const char*>(std::memchr(r.Comment, 0, sizeof r.Comment));
  return DecodeText(QByteArray(r.Comment, end ? end - r.Comment : qsizetype(sizeof r.Comment)));
}

QString LeadText(int32_t lead) {
  QString t;
  QString out;
  if (lead < kFrmtLead.Min || lead > kFrmtLead.Max || CnvValToTextFrmt(lead, kFrmtLead, &t) != 0 ||
      CutZeroDecimal(t, &out) != 0)
    return {};
  return out;
}

bool ParseRcrdFilter(const QString& leadText, const QString& strokeText, SRcrdFilter* f) {
  // Parsed into locals first, so *f stays unchanged when either text is refused.
  std::optional<int32_t> lead, stroke;
  int32_t v = 0;
  if (!leadText.isEmpty()) {
    if (CnvTextToValFrmt(leadText, kFrmtLead, &v) != 0 || v < 0) return false;
    lead = v;
  }
  if (!strokeText.isEmpty()) {
    if (CnvTextToValFrmt(strokeText, kFrmtStroke, &v) != 0 || v < 0) return false;
    stroke = v;
  }
  f->Lead = lead;
  f->Stroke = stroke;
  return true;
}

namespace {

// Names and leads asked once each.
class NameCache {
 public:
  explicit NameCache(const SRcrdNames& n) : names_(n) {}
  // A failed lookup is cached too, as nullopt. The returned reference stays valid while the cache
  // lives, since unordered_map does not move its elements when it grows.
  const std::optional<QString>& Name(int model) {
    auto it = model_.find(model);
    if (it == model_.end()) it = model_.emplace(model, names_.nameOf(model)).first;
    return it->second;
  }
  const std::optional<int32_t>& Lead(int noLead) {
    auto it = lead_.find(noLead);
    if (it == lead_.end()) it = lead_.emplace(noLead, names_.leadOf(noLead)).first;
    return it->second;
  }

 private:
  const SRcrdNames& names_;
  std::unordered_map<int, std::optional<QString>> model_;
  std::unordered_map<int, std::optional<int32_t>> lead_;
};

}  // namespace

std::vector<int> FilterRcrds(const std::vector<SDatRcrdAdjsted>& recs, const SRcrdFilter& f, const SRcrdNames& names) {
  NameCache cache(names);
  std::vector<int> out;
  for (size_t i = 0; i < recs.size(); ++i) {
    const SDatRcrdAdjsted& r = recs[i];
    if (r.KindDat != f.KindDat) continue;
    const std::optional<QString>& name = cache.Name(r.NoModel);
    // A record whose model has no name is dropped even without a model filter. The lead is looked
    // up only when filtered on, so otherwise a record with an unknown lead passes.
    if (!name || (!f.Model.isEmpty() && *name != f.Model)) continue;
    if (f.Lead) {
      const std::optional<int32_t>& lead = cache.Lead(r.NoLead);
      if (!lead || *lead != *f.Lead) continue;
    }
    if (f.Stroke && r.Stroke != *f.Stroke) continue;
    out.push_back(int(i));
  }
  return out;
}

QStringList RcrdModelNames(const std::vector<SDatRcrdAdjsted>& recs, int16_t kindDat, const SRcrdNames& names,
                           bool* leftOut) {
  NameCache cache(names);
  QStringList out{QString()};
  *leftOut = false;
  for (const SDatRcrdAdjsted& r : recs) {
    if (r.KindDat != kindDat) continue;
    const std::optional<QString>& name = cache.Name(r.NoModel);
    if (!name) {
      *leftOut = true;
      continue;
    }
    if (!name->isEmpty() && !out.contains(*name)) out.append(*name);
  }
  return out;
}

int BrowseIndex(EBrowse op, int32_t n, int count) {
  if (count <= 0) return -1;
  switch (op) {
    // The 1-based number of the shown candidate is already the 0-based index of the next: n 3 of 5
    // gives index 3, the fourth. Prev takes n - 2, so 3 gives 1, and 9 of 5 is cut to 4.
    case EBrowse::Next: return n < count ? (n < 0 ? 0 : n) : count - 1;
    case EBrowse::Prev: return n < 2 ? 0 : std::min(n - 2, count - 1);
    case EBrowse::First: return 0;
    case EBrowse::Last: return count - 1;
    case EBrowse::Select: break;
  }
  return std::clamp(n - 1, 0, count - 1);
}

QString RcrdSavePath(const QString& nameFile, const QString& programFolder, const QString& dataFolder,
                     const QString& dfltName, const std::function<bool(const QString& folder)>& makeFolder) {
  const QString progDflt = DbVozAzuFile(programFolder, dfltName);
  // Paths are cleaned before comparing, so doubled separators or "." parts do not hide that this
  // is the default file.
  if (!nameFile.isEmpty() && QDir::cleanPath(nameFile) != QDir::cleanPath(progDflt)) return nameFile;
  if (dataFolder.isEmpty()) return progDflt;
  return makeFolder(DbVozAzuFolder(dataFolder)) ? DbVozAzuFile(dataFolder, dfltName) : progDflt;
}

void SetGainBefore(int16_t set, const int32_t* six, SDatRcrdAdjsted* r) {
  r->NoGainSetBefore = set;
  // Servo gain No. 0 becomes 5 and No. 31 becomes 160.
  r->GainPosBefore = int16_t(six[0] * 5 + 5);
  r->GainFfBefore = int16_t(six[1]);
  r->GainVelPBefore = int16_t(six[2]);
  r->GainVelIBefore = six[3];
  r->FilterTrqBefore = int16_t(six[4]);
  r->NoBandCrrntBefore = int16_t(six[5]);
}

bool ChooseGainBefore(const QString& text, const QString& star, const int32_t* vals, size_t count,
                      const SDatRcrdAdjsted& org, SDatRcrdAdjsted* r) {
  if (text == star) {
    r->NoGainSetBefore = org.NoGainSetBefore;
    r->GainPosBefore = org.GainPosBefore;
    r->GainFfBefore = org.GainFfBefore;
    r->GainVelPBefore = org.GainVelPBefore;
    r->GainVelIBefore = org.GainVelIBefore;
    r->FilterTrqBefore = org.FilterTrqBefore;
    r->NoBandCrrntBefore = org.NoBandCrrntBefore;
    return true;
  }
  int32_t g = 0;
  // The size test comes before anything is written: set 3 needs 24 values, and with only 6 values
  // just set 0 can be chosen.
  if (text.isEmpty() || CnvTextToValFrmt(text, SFrmtVal{0, 3, 1, 0, kFrmtDec, 0}, &g) != 0 || g < 0 || g > 3 ||
      size_t(6 * g + 6) > count)
    return false;
  SetGainBefore(int16_t(g), vals + 6 * g, r);
  return true;
}

QString RcrdOpenFolder(const QString& nameFile, const QString& programFolder, const QString& dataFolder,
                       const std::function<bool(const QString& folder)>& holdsRcrd) {
  // A name without a slash has no folder to offer and gives an empty text.
  if (!nameFile.isEmpty()) return nameFile.contains(u'/') ? QFileInfo(nameFile).path() : QString();
  if (!dataFolder.isEmpty() && holdsRcrd(DbVozAzuFolder(dataFolder))) return DbVozAzuFolder(dataFolder);
  return DbVozAzuFolder(programFolder);
}

}  // namespace tavi::wiz
