/*
 * Reads and writes the raw parameters of the older controller models as text, and takes the same
 * parameters out of their backup files. The file extension decides both the model and the line
 * format, and the model in turn decides how many parameters count. Reading fills a local result
 * that replaces the caller's only on success, with a flag for files that name too few parameters.
 * Writing puts one parameter on a line, the form the parser expects when the file is not a backup.
 */
#include "data/files/OldParaFile.h"

#include <algorithm>
#include <iterator>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"
#include "data/files/DataFileHdr.h"

namespace tavi {

namespace {

constexpr int kMsgTitle = 359;   // ";---%ls用ﾊﾟﾗﾒｰﾀ---"
constexpr int kMsgDate = 355;    // ";DATE="
constexpr int kMsgTime = 356;    // ";TIME="
constexpr int kMsgAxis = 357;    // ";AXIS="
constexpr int kLastModelRow = 53;
constexpr int kBkupValStep = 9;  // "%08lX" and one separator
constexpr int kBkupValsPerLine = 4;

// A null or empty table extension matches nothing; letter case is ignored.
bool SameExt(const char16_t* ext, const QString& suffix) {
  return ext && ext[0] && QString::fromUtf16(ext).compare(suffix, Qt::CaseInsensitive) == 0;
}

QString ExtOf(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot inside a folder name does not count: "dir.v1/file" has no extension. The result includes
  // the dot, as in the table.
  return dot > slash ? path.mid(dot) : QString();
}

bool IsSectionStart(const QString& line) {
  return line.contains(QStringLiteral("COMMON DATA")) || line.contains(QStringLiteral("ALLGEMEINE DATEN"));
}

}  // namespace

int OldParaCount(int model) {
  // 0 also stands for "not a model of this format", and WriteOldParaFile relies on that.
  if (model < 0 || model > kLastOldParaModel) return 0;
  return std::clamp(int(CntlrModelTbl[model].QntRawPara), 0, kQntRawPara);
}

int FindOldParaModelByExt(const QString& path, bool* backup) {
  const QString ext = ExtOf(path);
  *backup = false;
  if (ext.isEmpty()) return -1;
  // Parameter extensions are tried for all rows before any backup extension, and the lowest
  // matching row wins. The row can lie outside the range OldParaCount accepts, so ReadOldParaFile
  // checks it again.
  for (int row = 0; row <= kLastModelRow; ++row)
    if (SameExt(CntlrModelTbl[row].ExtPara, ext)) return row;
  for (int row = 0; row <= kLastModelRow; ++row)
    if (SameExt(CntlrModelTbl[row].ExtBkup, ext)) {
      *backup = true;
      return row;
    }
  return -1;
}

QString FormatOldParaFile(int model, const int32_t raw[kQntRawPara], int axis, const QDateTime& when) {
  const SCntlrModel* m = CntlrModelRow(model);
  const QString crlf = QStringLiteral("\r\n");
  QString text = FormatMsg(MsgText(kMsgTitle), {QString::fromUtf16(m && m->Name ? m->Name : u"")}) + crlf;
  const QDate d = when.date();
  const QTime t = when.time();
  text += MsgText(kMsgDate) + QString::asprintf("%04d/%02d/%02d", d.year(), d.month(), d.day()) + crlf;
  text += MsgText(kMsgTime) + QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()) + crlf;
  text += QString::asprintf(";PC%02X%02X%02X%02X", 12, 0, 0, 0) + crlf;
  // A negative axis means that none is named, and the line is left out.
  if (axis >= 0) text += MsgText(kMsgAxis) + QString::asprintf("%02X", unsigned(axis)) + crlf;
  const int n = OldParaCount(model);
  // Parameter 10 with the value -1 is written as "0a:FFFFFFFF".
  for (int i = 0; i < n; ++i) text += QString::asprintf("%02x:%08X", unsigned(i), uint32_t(raw[i])) + crlf;
  return text;
}

int WriteOldParaFile(const QString& path, int model, const int32_t raw[kQntRawPara], int axis,
                     const QDateTime& when) {
  if (OldParaCount(model) == 0) return kErrFileFormat;
  return WriteFileTextAll(path, FormatOldParaFile(model, raw, axis, when));
}

int ParseOldParaText(QStringView text, int model, bool backup, int32_t raw[kQntRawPara], int* named) {
  const int count = OldParaCount(model);
  bool seen[kQntRawPara] = {};
  if (named) *named = 0;
  // Counts each index once, so a repeated line can't hide a missing parameter; the later value
  // wins.
  const auto take = [&](int32_t i, int32_t v) {
    raw[i] = v;
    if (named && !seen[i]) seen[i] = true, ++*named;
  };
  bool inSection = false;
  qsizetype pos = 0;
  QString line;
  for (;;) {
    const int r = NextDatLine(text, &pos, &line);
    if (r == 0) return 0;
    if (r < 0) return kErrFileRead;
    if (line.startsWith(u';')) {
      // Any other line starting with ";" ends the parameter section, so the point data of a backup
      // does not overwrite parameters.
      inSection = IsSectionStart(line);
      continue;
    }
    if (line.isEmpty()) continue;
    int32_t first = 0;
    if (HexAt(line, 0, 2, &first) != 0) return kErrFileRead;
    if (!backup) {
      int32_t v = 0;
      if (HexAt(line, 3, 8, &v) != 0) return kErrFileRead;
      // Indexes from count on are dropped without an error, though their value had to be readable.
      if (first < count) take(first, v);
      continue;
    }
    // A backup line: up to four values; outside the parameter section only
    // the first is looked at.
    for (int j = 0; j < kBkupValsPerLine; ++j) {
      // The values start at 3, 12, 21 and 30; in a line "04:" the second one is parameter 5.
      const qsizetype at = 3 + qsizetype(j) * kBkupValStep;
      if (at >= line.size()) break;
      int32_t v = 0;
      if (HexAt(line, at, 8, &v) != 0) return kErrFileRead;
      if (!inSection) break;
      if (first + j < count) take(first + j, v);
    }
  }
}

int ReadOldParaFile(const QString& path, SOldParaFile* out) {
  bool backup = false;
  const int model = FindOldParaModelByExt(path, &backup);
  if (model < 0 || model > kLastOldParaModel) return kErrFileRead;
  QString text;
  int32_t chars = 0;
  if (const int rc = ReadFileTextAll(path, &text, &chars, nullptr, kOldParaFileMax)) return rc;
  // The parser stores values as it goes and may fail halfway, so it works on this local copy and
  // *out stays untouched on an error.
  SOldParaFile got;
  got.Model = model;
  got.Backup = backup;
  int named = 0;
  if (const int rc = ParseOldParaText(text, model, backup, got.Raw, &named)) return rc;
  // With 48 parameters expected and 47 different ones named, the file still reads with 0 but is
  // marked as cut.
  got.Cut = named < OldParaCount(model);
  *out = got;
  return 0;
}

}  // namespace tavi
