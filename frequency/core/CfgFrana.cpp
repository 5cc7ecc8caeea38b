/*
 * Loads, repairs and saves the frequency tool's settings and its lists of recent files. Settings
 * text is parsed on top of the values in CfgFrana, which is replaced only after the whole text has
 * been read and repaired. The history has no global: callers get the lists, change them with
 * AddHisFrana and hand them back for writing.
 */
#include "frequency/core/CfgFrana.h"

#include <QFileInfo>

#include "common/EnvSetting.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "frequency/core/TextLines.h"
#include "frequency/lib/DatAnlyFft.h"

namespace tavi {

SCfgFrana CfgFrana;

namespace {

// An empty folder stays empty; a slash added to it would point at the root directory.
QString WithSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// Keys in the order they claim a line.
enum { kKeyUse, kKeyCut, kKeyWin, kKeyApply, kKeyDat, kKeyCount };
// The order must match the enum, since the enum values index both this table and the value arrays
// of the parser and the writer.
constexpr const char* kKeys[kKeyCount] = {"QntDatUse=", "QntDatCut=", "TypeWinFnc=", "ApplyWinFnc=", "TypeDat="};

constexpr int kQntSmplMax = 30000;

}  // namespace

SFranaFolders FranaFoldersInForce() {
  const SEnvLocation loc = EnvLocation();
  return {loc.folderSetting, loc.folderProgram};
}

// A file in the settings folder hides the one in the program folder. Since writing prefers the
// settings folder, the program folder's copy serves only until the first save there.
QString FranaReadPath(const SFranaFolders& f, const char* name) {
  const QString inProgram = WithSlash(f.program) + QLatin1String(name);
  if (f.setting.isEmpty()) return inProgram;
  const QString inSetting = WithSlash(f.setting) + QLatin1String(name);
  return QFileInfo::exists(inSetting) ? inSetting : inProgram;
}

QString FranaWritePath(const SFranaFolders& f, const char* name) {
  return WithSlash(f.setting.isEmpty() ? f.program : f.setting) + QLatin1String(name);
}

int ParseCfgFrana(const QString& text, SCfgFrana* cfg) {
  // Starting from the current values lets a missing line keep its setting. If a key comes twice,
  // the later line wins.
  int32_t v[kKeyCount] = {cfg->QntDatUse, cfg->QntDatCut, cfg->TypeWinFnc, cfg->ApplyWinFnc, cfg->TypeDat};
  bool applyRead = false;
  TextLines lines(text);
  QStringView line;
  while (lines.Next(&line)) {
    for (int k = 0; k < kKeyCount; ++k) {
      const QLatin1String key(kKeys[k]);
      if (!line.contains(key)) continue;
      const QStringView rest = line.mid(key.size());
      if (DecToInt(rest.data(), int(rest.size()), &v[k]) != 0) return -1;
      if (k == kKeyApply) applyRead = true;
      break;
    }
  }
  SCfgFrana c = *cfg;
  c.QntDatUse = v[kKeyUse];
  c.QntDatCut = v[kKeyCut];
  c.TypeWinFnc = v[kKeyWin];
  c.TypeDat = v[kKeyDat];
  // 8,192 with thinning 3 needs 8,192 × 4 − 3 = 32,765 samples, above 30,000, and falls back to
  // 4,096 without thinning. The 64-bit arithmetic matters because the values are still unchecked
  // here.
  auto tooMany = [&c] { return int64_t(c.QntDatUse) * (int64_t(c.QntDatCut) + 1) - c.QntDatCut > kQntSmplMax; };
  if (tooMany()) {
    c.QntDatUse = 4096;
    c.QntDatCut = 0;
  }
  // Only the N the tool offers: a multiple of 128 that is no power of two
  // (384) would be shown as another N than the one used.
  if (!IsValidQntFft(c.QntDatUse)) c.QntDatUse = 4096;
  if (c.QntDatCut < 0 || c.QntDatCut > 31) c.QntDatCut = 0;
  // The repaired N may need more samples than there are (N 100 with
  // thinning 12 becomes 4,096 × 13 − 12).
  if (tooMany()) {
    c.QntDatUse = 4096;
    c.QntDatCut = 0;
  }
  if (c.TypeWinFnc < 0 || c.TypeWinFnc > 3) c.TypeWinFnc = 1;
  // Only 1 switches it on; any other number read means off, while a missing line changes nothing.
  if (applyRead) c.ApplyWinFnc = v[kKeyApply] == 1 ? 1 : 0;
  if (c.TypeDat < 0 || c.TypeDat > 2) c.TypeDat = 0;
  *cfg = c;
  return 0;
}

QString FormatCfgFrana(const SCfgFrana& cfg) {
  const int32_t v[kKeyCount] = {cfg.QntDatUse, cfg.QntDatCut, cfg.TypeWinFnc, cfg.ApplyWinFnc, cfg.TypeDat};
  QString out;
  for (int k : {kKeyUse, kKeyCut, kKeyWin, kKeyApply, kKeyDat})
    out += QLatin1String(kKeys[k]) + QString::number(v[k]) + QStringLiteral("\r\n");
  return out;
}

int ReadFileCfg_Frana(const SFranaFolders& f) {
  QString text;
  int32_t count = 0;
  if (ReadFileTextAll(FranaReadPath(f, kCfgFranaName), &text, &count, nullptr, kCfgFranaFileMax) != 0) return -1;
  // A text refused by the parser leaves CfgFrana as it was.
  return ParseCfgFrana(text, &CfgFrana);
}

int WrtFileCfg_Frana(const SFranaFolders& f) {
  return WriteFileTextAll(FranaWritePath(f, kCfgFranaName), FormatCfgFrana(CfgFrana), nullptr,
                          NewFileMode::kOwnerOnly) == 0 ? 0 : -1;
}

SHisFrana ParseHisFrana(const QString& text) {
  SHisFrana his;
  TextLines lines(text);
  QStringView line;
  for (QStringList* list : {&his.ext, &his.anly})
    for (int i = 0; i < kQntHisFrana && lines.Next(&line); ++i)
      if (!line.isEmpty()) list->append(line.toString());
  return his;
}

QString FormatHisFrana(const SHisFrana& his) {
  QString out;
  for (const QStringList* list : {&his.ext, &his.anly})
    for (int i = 0; i < kQntHisFrana; ++i) out += list->value(i) + QStringLiteral("\r\n");
  return out;
}

SHisFrana ReadFileHis_Frana(const SFranaFolders& f) {
  QString text;
  int32_t count = 0;
  if (ReadFileTextAll(FranaReadPath(f, kHisFranaName), &text, &count, nullptr, kHisFranaFileMax) != 0) return {};
  return ParseHisFrana(text);
}

int WrtFileHis_Frana(const SFranaFolders& f, const SHisFrana& his) {
  return WriteFileTextAll(FranaWritePath(f, kHisFranaName), FormatHisFrana(his), nullptr,
                          NewFileMode::kOwnerOnly) == 0 ? 0 : -1;
}

void AddHisFrana(QStringList* list, const QString& path) {
  // Removing the old entry first avoids duplicates and keeps a reopened path from pushing out the
  // oldest: A, B, C with C added becomes C, A, B.
  const qsizetype at = list->indexOf(path);
  if (at >= 0) list->removeAt(at);
  list->prepend(path);
  while (list->size() > kQntHisFrana) list->removeLast();
}

}  // namespace tavi
