#include "common/TextUtil.h"

#include <sys/file.h>

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace tavi {

namespace {

// Columns of one character that is not half of a surrogate pair.
int CharColumns(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return 1;
  const int bytes = EncodedLength(QStringView(&c, 1));
  if (bytes > 0) return bytes > 2 ? 2 : bytes;
  // Not in the file code page: half-width forms and narrow scripts take one
  // column, everything else two.
  if ((u >= 0xFF61 && u <= 0xFFDC) || (u >= 0xFFE8 && u <= 0xFFEE)) return 1;
  if (u < 0x1100) return 1;
  return 2;
}

}  // namespace

int GetWidthTextHalf(QStringView text, int32_t limit, int32_t* result) {
  *result = 0;
  if (limit < 0) return -1;
  int32_t width = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    int cols;
    qsizetype units = 1;
    if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      cols = 2;
      units = 2;
    } else if (text[i].isSurrogate()) {
      cols = 2;
    } else {
      cols = CharColumns(text[i]);
    }
    width += cols;
    i += units;
    if (limit > 0 && width >= limit) {
      *result = static_cast<int32_t>(i);
      return 0;
    }
  }
  *result = limit > 0 ? static_cast<int32_t>(n) : width;
  return 0;
}

int32_t WidthTextHalf(QStringView text) {
  int32_t w = 0;
  GetWidthTextHalf(text, 0, &w);
  return w;
}

qint64 WrtTextAnsi(QIODevice& stream, const QString& text, qint64 n) {
  const QByteArray bytes = EncodeText(text);
  const qint64 len = n < 0 ? bytes.size() : std::min<qint64>(n, bytes.size());
  return stream.write(bytes.constData(), len);
}

qint64 ReadTextAnsi(QIODevice& stream, QString* text, qint64 n) {
  if (!stream.isReadable()) return -1;
  QByteArray bytes = stream.read(n);
  const qsizetype nul = bytes.indexOf('\0');
  *text = DecodeText(nul >= 0 ? bytes.left(nul) : bytes);
  return bytes.size();
}

int ReadFileTextAll(const QString& path, QString* text, int32_t* count, CodePageError* bad) {
  text->clear();
  *count = 0;
  if (bad) *bad = CodePageError{};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return kErrFileOpenRead;
  // A file another program is writing (holding its lock) is not read half-way.
  if (::flock(f.handle(), LOCK_SH | LOCK_NB) != 0) return kErrFileOpenRead;
  const QByteArray bytes = f.readAll();
  ::flock(f.handle(), LOCK_UN);
  if (f.error() != QFileDevice::NoError) return kErrFileRead;
  const qsizetype nul = bytes.indexOf('\0');
  QString s = DecodeText(nul >= 0 ? bytes.left(nul) : bytes, bad);
  if (s.isEmpty()) return kErrFileRead;
  *count = static_cast<int32_t>(s.size());
  s.append(QChar(kTextEnd));
  *text = std::move(s);
  return 0;
}

// Both readers find the line's end first and copy the line in one piece;
// the line keeps its buffer from call to call.
int GetLineText(QStringView text, QString* line, int limit) {
  line->resize(0);
  const qsizetype n = text.size();
  const qsizetype scan = std::min<qsizetype>(n, std::max(limit, 0));
  const QChar* p = text.data();
  const QChar* end = std::find_if(p, p + scan, [](QChar c) { return c == u'\n' || c == QChar(kTextEnd); });
  const qsizetype i = end - p;
  if (i < scan) {
    const bool crLf = p[i] == u'\n' && i > 0 && p[i - 1] == u'\r';
    line->append(p, crLf ? i - 1 : i);
    return static_cast<int>(i + 1);
  }
  line->append(p, scan);
  // An unterminated view ends like the marker; a line too long fails.
  return scan == n && n < limit ? static_cast<int>(n) : -1;
}

int GetLineTextCrLf(QStringView text, QString* line, int limit) {
  line->resize(0);
  const qsizetype scan = std::min<qsizetype>(text.size(), std::max(limit, 0));
  const QChar* p = text.data();
  for (qsizetype i = 1; i < scan; ++i) {
    if (p[i] == u'\n' && p[i - 1] == u'\r') {
      line->append(p, i - 1);
      return static_cast<int>(i + 1);
    }
  }
  line->append(p, scan);
  return -1;
}

void AppendCsvField(QString* line, const QString& field) {
  if (field.contains(u',')) {
    line->append(u'"');
    line->append(field);
    line->append(u'"');
  } else {
    line->append(field);
  }
  line->append(u',');
}

void AppendCsvFieldEnd(QString* line, const QString& field) {
  if (field.contains(u',')) {
    line->append(u'"');
    line->append(field);
    line->append(u'"');
  } else {
    line->append(field);
  }
  line->append(QStringLiteral("\r\n"));
}

int GetCsvField(QStringView text, QString* field) {
  field->clear();
  const qsizetype n = text.size();
  bool quoted = false;
  qsizetype i = 0;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c == QChar(0)) break;
    if (c == u'"') {
      if (i == 0) {
        quoted = true;
        continue;
      }
      if (quoted) {
        if (i + 1 < n && text[i + 1] == u'"') {
          field->append(u'"');
          ++i;
        }
        // A doubled quote gives one quote; either way the quoted part ends.
        quoted = false;
        continue;
      }
      field->append(c);
      continue;
    }
    if (c == u',' && !quoted) return static_cast<int>(i + 1);
    field->append(c);
  }
  return static_cast<int>(i);
}

int TrimRightSpaceA(char* buf, int length) {
  if (length <= 0) return 0;
  int i = length;
  while (i > 0 && buf[i - 1] == ' ') {
    buf[i - 1] = '\0';
    --i;
  }
  return i;
}

int WriteFileTextAll(const QString& path, const QString& text, CodePageError* bad) {
  QSaveFile f(path);
  // Unbuffered, so that a short write (a full disk, a file size limit) shows
  // in write()'s count; a buffered write would only fail in commit's flush,
  // which lets the shortened file replace the old one.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return kErrFileOpenWrite;
  const QByteArray bytes = EncodeText(text, bad);
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return kErrFileWrite;
  }
  if (!f.commit()) return kErrFileWrite;
  return 0;
}

}  // namespace tavi
