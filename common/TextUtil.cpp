/*
 * Measures text in half-width columns, cuts in-memory text into lines and CSV fields, and moves
 * text between UTF-16 and the file code page. ReadFileTextAll closes a text with an end marker, at
 * which GetLineText stops and which TextLastLineEnded skips. The line and field readers report how
 * far they got, so a caller can go on by moving its view forward by that count. The functions keep
 * no state between calls, and file failures come back as return codes.
 */
#include "common/TextUtil.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace tavi {

namespace {

// Columns of one character that is not half of a surrogate pair.
int CharColumns(QChar c) {
  const char16_t u = c.unicode();
  // ASCII is settled without asking the code page, which keeps the common case cheap.
  if (u < 0x80) return 1;
  const int bytes = EncodedLength(QStringView(&c, 1));
  // Under CP932 a kanji encodes to two bytes and takes two columns; a form longer than two bytes
  // still counts as two.
  if (bytes > 0) return bytes > 2 ? 2 : bytes;
  // Not in the file code page: half-width forms and narrow scripts take one
  // column, everything else two.
  if ((u >= 0xFF61 && u <= 0xFFDC) || (u >= 0xFFE8 && u <= 0xFFEE)) return 1;
  // Scripts below U+1100, where Hangul Jamo begin, count as narrow: a Thai letter such as U+0E01
  // takes one column.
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
    // A pair is taken as one step of two units, so a limit never cuts it in half. A lone surrogate
    // also counts two columns but moves only one unit.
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
    // The character that crosses the limit is included. With CP932, "aあb" and limit 2 runs 1, then
    // 3, and gives 2 code units.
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
  // n counts encoded bytes, not characters, and is capped at what the text encodes to.
  const qint64 len = n < 0 ? bytes.size() : std::min<qint64>(n, bytes.size());
  return stream.write(bytes.constData(), len);
}

qint64 ReadTextAnsi(QIODevice& stream, QString* text, qint64 n) {
  if (!stream.isReadable()) return -1;
  QByteArray bytes = stream.read(n);
  const qsizetype nul = bytes.indexOf('\0');
  *text = DecodeText(nul >= 0 ? bytes.left(nul) : bytes);
  // The count covers bytes after the NUL too, since they were taken from the stream: a field of 8
  // bytes holding "AB" and six NULs yields "AB" and 8.
  return bytes.size();
}

int ReadFileTextAll(const QString& path, QString* text, int32_t* count, CodePageError* bad, qint64 maxBytes) {
  text->clear();
  *count = 0;
  if (bad) *bad = CodePageError{};
  std::vector<uint8_t> raw;
  // A negative cap becomes 0 here; cast directly to unsigned it would turn into a huge one.
  switch (ReadRegularFile(QFile::encodeName(path).toStdString(), static_cast<uint64_t>(std::max<qint64>(maxBytes, 0)),
                          &raw)) {
    case FileReadRc::kOk: break;
    case FileReadRc::kOpen:
    case FileReadRc::kLocked: return kErrFileOpenRead;
    case FileReadRc::kTooLarge:
    case FileReadRc::kRead: return kErrFileRead;
  }
  // This wraps the bytes of raw without copying them, so raw must stay alive and unchanged until
  // decoding is done.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(raw.data()),
                                                   static_cast<qsizetype>(raw.size()));
  const qsizetype nul = bytes.indexOf('\0');
  // Room for the end marker, so that appending it does not copy the text.
  QString s = DecodeText(nul >= 0 ? bytes.left(nul) : bytes, bad, {}, 1);
  // A file whose first byte is NUL also ends here, as nothing is left to decode. The count is
  // taken before the marker is appended and so leaves it out.
  if (s.isEmpty()) return kErrFileRead;
  *count = static_cast<int32_t>(s.size());
  s.append(QChar(kTextEnd));
  *text = std::move(s);
  return 0;
}

bool TextLastLineEnded(QStringView text) {
  // With its markers dropped, "a\n" followed by 0x1A counts as ended; an empty text does not.
  qsizetype n = text.size();
  while (n > 0 && text[n - 1] == QChar(kTextEnd)) --n;
  return n > 0 && text[n - 1] == u'\n';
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
    // For "ab\r\ncd" the LF is at index 3: two characters are copied and 4 is returned, the start
    // of "cd". A CR before the 0x1A marker stays in the line.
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
  // Starts at 1 because each LF is checked against the character before it. An unterminated text
  // gives -1 here, even when it is shorter than the limit.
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
      // Only a quote in first place opens a quoted part; a quote met later, outside quotes, is
      // kept as a character.
      if (i == 0) {
        quoted = true;
        continue;
      }
      if (quoted) {
        // Inside the quotes a doubled quote gives one and the quoted part
        // goes on; a single one ends it.
        if (i + 1 < n && text[i + 1] == u'"') {
          field->append(u'"');
          ++i;
        } else {
          quoted = false;
        }
        continue;
      }
      field->append(c);
      continue;
    }
    // A comma inside quotes belongs to the field. From "a,b",c with its quotes, the field is a,b
    // and 6 is returned, the index of c.
    if (c == u',' && !quoted) return static_cast<int>(i + 1);
    field->append(c);
  }
  return static_cast<int>(i);
}

int TrimRightSpaceA(char* buf, int length) {
  if (length <= 0) return 0;
  int i = length;
  // Works on the byte count alone and needs no NUL at the end; a buffer of blanks only returns 0.
  while (i > 0 && buf[i - 1] == ' ') {
    buf[i - 1] = '\0';
    --i;
  }
  return i;
}

bool IsTextTempFileName(const QString& name) { return IsReplacingTempFileName(QFile::encodeName(name).toStdString()); }

int WriteFileTextAll(const QString& path, const QString& text, CodePageError* bad, NewFileMode mode) {
  // The text is converted before the file is touched. Characters that could not be held do not
  // change the return code, so a caller that cares must look at bad.
  const QByteArray bytes = EncodeText(text, bad);
  switch (WriteFileReplacing(QFile::encodeName(path).toStdString(), bytes.constData(),
                             static_cast<size_t>(bytes.size()), mode)) {
    case FileWriteRc::kOk: return 0;
    case FileWriteRc::kCreate: return kErrFileOpenWrite;
    case FileWriteRc::kWrite: return kErrFileWrite;
  }
  return kErrFileWrite;
}

}  // namespace tavi
