/*
 * Saves the raw parameters and point memory of an axis as lines of hexadecimal text and reads such
 * text back. Writing collects the values from the axis record, formats them as one string and
 * hands that to the file. Reading works on a copy: the record's present values are taken out, the
 * parser overwrites those the text names, and the copy goes back only after the whole parse
 * succeeded. The parser carries the current section and point number from line to line, so the
 * meaning of a value line depends on the marker before it.
 */
#include "data/files/BkupAscii.h"

#include <algorithm>
#include <vector>

#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/CntlrModel.h"
#include "data/files/DataFileHdr.h"

namespace tavi {

namespace {

constexpr int kValsPerLine = 4;
// Two index digits and a colon put the first value at 3; eight digits and a comma make each
// further step 9. AppendValueLines must keep to these columns, because the parser goes by position
// and does not look at the separators.
constexpr int kValPos[kValsPerLine] = {3, 12, 21, 30};  // first digit of each value (0-based)

// Each line is prefixed with the index of its first value: n = 6 gives the prefixes 00 and 04, the
// second line holding two values.
void AppendValueLines(QString* s, const int32_t* v, int n) {
  for (int i = 0; i < n; i += kValsPerLine) {
    *s += QString::asprintf("%02X:", static_cast<unsigned>(i));
    const int end = std::min(n, i + kValsPerLine);
    for (int k = i; k < end; ++k) {
      if (k > i) *s += u',';
      *s += Hex8(static_cast<uint32_t>(v[k]));
    }
    *s += QStringLiteral("\r\n");
  }
}

// Keeps a model row's count within the kQntRawPara slots of the raw buffers; a negative count
// becomes 0.
int ClampRawParaCount(int n) { return std::clamp(n, 0, kQntRawPara); }

// Point number after a section marker: all hexadecimal digits that follow
// it (at least two; "%02X" writes three for points from 256 on).
bool PointNo(const QString& line, qsizetype from, int32_t* no) {
  // Stops at the first other character or after eight digits, so "100 DATA" gives 0x100, point
  // 256. Eight digits can give a negative number, which is why the caller checks both ends of the
  // range.
  qsizetype end = from;
  while (end < line.size() && end - from < 8 && QStringView(u"0123456789ABCDEFabcdef").contains(line[end])) ++end;
  if (end - from < 2) return false;
  return HexAt(line, from, static_cast<int>(end - from), no) == 0;
}

}  // namespace

QString FormatBkupAscii(int axis, const QDateTime& when, const int32_t* rawPara, int qntRawPara,
                        const int32_t (*pntWords)[kQntPntRawWord], int qntPnt) {
  const QDate d = when.date();
  const QTime t = when.time();
  QString s = QString::asprintf(";AXIS:%02X;DATE:%04d/%02d/%02d;TIME:%02d:%02d:%02d\r\n", static_cast<unsigned>(axis),
                                d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
  s += QString::asprintf(";PC%02X%02X%02X%02X\r\n", (kDatFileVer >> 24) & 0xFF, (kDatFileVer >> 16) & 0xFF,
                         (kDatFileVer >> 8) & 0xFF, kDatFileVer & 0xFF);
  s += MsgText(390) + QStringLiteral("\r\n");
  AppendValueLines(&s, rawPara, ClampRawParaCount(qntRawPara));
  // pntWords must hold as many rows as remain after this clamp.
  qntPnt = std::clamp(qntPnt, 0, kQntPntMax);
  for (int p = 0; p < qntPnt; ++p) {
    s += FormatMsg(MsgText(391), {p}) + QStringLiteral("\r\n");
    AppendValueLines(&s, pntWords[p], kQntPntRawWord);
  }
  return s;
}

int WrtFileBkupAscii(int axis, const QString& path, const QDateTime* when) {
  // Without a model row no parameter values are written; the header, the section marker and the
  // points still are.
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis));
  const int qntRaw = ClampRawParaCount(row ? row->QntRawPara : 0);
  int32_t raw[kQntRawPara] = {};
  for (int i = 0; i < qntRaw; ++i) raw[i] = GetRawPara(axis, i);
  const int qntPnt = std::clamp<int>(GetAxisPntCount(axis), 0, kQntPntMax);
  // One flat block with word w of point p at p * kQntPntRawWord + w, the layout that the cast
  // below presents as rows.
  std::vector<int32_t> words(static_cast<size_t>(qntPnt) * kQntPntRawWord);
  for (int p = 0; p < qntPnt; ++p)
    for (int w = 0; w < kQntPntRawWord; ++w) words[p * kQntPntRawWord + w] = GetPntRawWord(axis, p, w);
  const QString text =
      FormatBkupAscii(axis, when ? *when : QDateTime::currentDateTime(), raw, qntRaw,
                      reinterpret_cast<const int32_t(*)[kQntPntRawWord]>(words.data()), qntPnt);
  return WriteFileTextAll(path, text);
}

int ParseBkupAsciiText(QStringView text, int qntRawPara, int32_t* rawPara, int32_t (*pntWords)[kQntPntRawWord],
                       int32_t* qntPnt, std::vector<uint8_t>* named) {
  // Both the English and the German markers are recognised, whichever wording MsgText supplies for
  // writing.
  static const QString kCommon = QStringLiteral("COMMON DATA");
  static const QString kCommonDe = QStringLiteral("ALLGEMEINE DATEN");
  static const QString kPoint = QStringLiteral("POINT ");
  static const QString kPointDe = QStringLiteral("DATEN PUNKT ");
  qntRawPara = ClampRawParaCount(qntRawPara);
  *qntPnt = 0;
  if (named) named->assign(BkupAsciiNamedSize(), 0);
  // Every line is written with CR LF: a last line without it is a file cut
  // short.
  if (!TextLastLineEnded(text)) return kErrFileRead;
  bool paraSection = false;
  int32_t point = 0;
  return ForEachDatLine(text, [&](const QString& line) -> int {
    // ForEachDatLine passes on non-empty lines only, so line[0] exists.
    if (line[0] == u';') {
      if (line.contains(kCommon) || line.contains(kCommonDe)) {
        paraSection = true;
        return 0;
      }
      qsizetype at = line.indexOf(kPoint);
      qsizetype from = at >= 0 ? at + kPoint.size() : -1;
      if (at < 0) {
        at = line.indexOf(kPointDe);
        from = at >= 0 ? at + kPointDe.size() : -1;
      }
      // Other lines starting with ";", such as the header, leave the current section unchanged.
      if (from < 0) return 0;
      int32_t no = 0;
      // Point numbers index the 768 records of the point memory.
      if (!PointNo(line, from, &no) || no < 0 || no >= kQntPntMax) return kErrFileRead;
      paraSection = false;
      // Points may come in any order and with gaps: point 5 followed by point 2 leaves *qntPnt at
      // 6.
      point = no;
      *qntPnt = std::max(*qntPnt, no + 1);
      return 0;
    }
    int32_t first = 0;
    if (HexAt(line, 0, 2, &first) != 0) return kErrFileRead;
    for (int k = 0; k < kValsPerLine; ++k) {
      // A line may end after a whole value, but one broken off inside a value fails in HexAt,
      // which needs all eight digits.
      if (line.size() <= kValPos[k]) break;
      int32_t v = 0;
      if (HexAt(line, kValPos[k], 8, &v) != 0) return kErrFileRead;
      // The prefix can be as high as FF, so indexes up to 258 occur; those past the end of the
      // section's data are dropped without an error.
      const int idx = first + k;
      if (paraSection) {
        if (idx < qntRawPara) rawPara[idx] = v;
        if (named && idx < qntRawPara) (*named)[static_cast<size_t>(idx)] = 1;
      } else if (idx < kQntPntRawWord) {
        pntWords[point][idx] = v;
        if (named) (*named)[static_cast<size_t>(kQntRawPara + point * kQntPntRawWord + idx)] = 1;
      }
    }
    return 0;
  });
}

int ReadFileBkupAscii(int axis, int modelIdx, const QString& path, int32_t* qntPnt, int32_t qntPntWanted,
                      int32_t* missing) {
  *qntPnt = 0;
  if (missing) *missing = 0;
  QString text;
  int32_t count = 0;
  const int rc = ReadFileTextAll(path, &text, &count, nullptr, kBkupAsciiFileMax);
  if (rc != 0) return rc;
  const SCntlrModel* row = CntlrModelRow(modelIdx);
  const int qntRaw = ClampRawParaCount(row ? row->QntRawPara : 0);
  int32_t raw[kQntRawPara] = {};
  // The buffers start from the record, so values the text does not name are stored back unchanged.
  for (int i = 0; i < qntRaw; ++i) raw[i] = GetRawPara(axis, i);
  std::vector<int32_t> words(static_cast<size_t>(kQntPntMax) * kQntPntRawWord);
  auto* pw = reinterpret_cast<int32_t(*)[kQntPntRawWord]>(words.data());
  for (int p = 0; p < kQntPntMax; ++p)
    for (int w = 0; w < kQntPntRawWord; ++w) pw[p][w] = GetPntRawWord(axis, p, w);
  int32_t n = 0;
  std::vector<uint8_t> named;
  const int prc = ParseBkupAsciiText(text, qntRaw, raw, pw, &n, &named);
  if (prc != 0) return prc;
  if (missing) {
    // With 3 points wanted and a complete file of 2, the 32 words of the third point count as
    // missing.
    const int32_t pnts = std::clamp<int32_t>(qntPntWanted < 0 ? n : qntPntWanted, 0, kQntPntMax);
    for (int i = 0; i < qntRaw; ++i) *missing += !named[static_cast<size_t>(i)];
    for (int i = 0; i < pnts * kQntPntRawWord; ++i) *missing += !named[static_cast<size_t>(kQntRawPara + i)];
  }
  // Storing starts only after the last possible error return. All kQntPntMax points are written
  // back, not just the n the file reaches.
  for (int i = 0; i < qntRaw; ++i) SetRawPara(axis, i, raw[i]);
  for (int p = 0; p < kQntPntMax; ++p)
    for (int w = 0; w < kQntPntRawWord; ++w) SetPntRawWord(axis, p, w, pw[p][w]);
  *qntPnt = n;
  return 0;
}

}  // namespace tavi
