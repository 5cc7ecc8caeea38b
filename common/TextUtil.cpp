#include "common/TextUtil.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <ctime>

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

int ReadFileTextAll(const QString& path, QString* text, int32_t* count, CodePageError* bad, qint64 maxBytes) {
  text->clear();
  *count = 0;
  if (bad) *bad = CodePageError{};
  // Opened without waiting: opening a FIFO for reading would otherwise wait
  // for a writer for ever.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kErrFileOpenRead;
  QFile f;
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return kErrFileOpenRead;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return kErrFileOpenRead;
  if (st.st_size > maxBytes) return kErrFileRead;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A file another program is writing (holding its lock) is not read half-way.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return kErrFileOpenRead;
  // What was appended since the size was taken is not read either.
  const QByteArray bytes = f.read(st.st_size);
  ::flock(fd, LOCK_UN);
  if (f.error() != QFileDevice::NoError || bytes.size() != st.st_size) return kErrFileRead;
  const qsizetype nul = bytes.indexOf('\0');
  // Room for the end marker, so that appending it does not copy the text.
  QString s = DecodeText(nul >= 0 ? bytes.left(nul) : bytes, bad, {}, 1);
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

namespace {

constexpr char kTempMark[] = "~tavi.";  // "<name>~tavi.XXXXXX"
constexpr int kTempRandom = 6;
constexpr int kStaleTempAgeS = 60;

// Temporary files a killed run left in the folder: no writer holds their
// lock and they have not been written to for a while.
void RemoveStaleTempFiles(const QString& folder) {
  const QStringList names = QDir(folder).entryList({QStringLiteral("*~tavi.??????")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
  const time_t now = ::time(nullptr);
  for (const QString& name : names) {
    if (!IsTextTempFileName(name)) continue;
    const QByteArray native = QFile::encodeName(QDir(folder).filePath(name));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, again {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        now - st.st_mtime >= kStaleTempAgeS && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(native.constData(), &again) == 0 && again.st_ino == st.st_ino && again.st_dev == st.st_dev)
      ::unlink(native.constData());
    ::close(fd);
  }
}

// A new temporary file beside target, created as open() creates files (the
// umask applies) and locked while it is written; -1 when none can be made.
int CreateTempFile(const QString& target, QByteArray* native) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString name = target + QLatin1String(kTempMark);
    for (int i = 0; i < kTempRandom; ++i)
      name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kChars) - 1)]);
    *native = QFile::encodeName(name);
    const int fd = ::open(native->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

bool IsTextTempFileName(const QString& name) {
  const qsizetype mark = name.size() - kTempRandom - static_cast<qsizetype>(sizeof kTempMark - 1);
  if (mark <= 0 || QStringView(name).mid(mark, sizeof kTempMark - 1) != QLatin1String(kTempMark)) return false;
  for (qsizetype i = name.size() - kTempRandom; i < name.size(); ++i)
    if (name[i].unicode() > 0x7F || !std::isalnum(name[i].unicode())) return false;
  return true;
}

int WriteFileTextAll(const QString& path, const QString& text, CodePageError* bad) {
  const QFileInfo info(path);
  // A link keeps pointing at its file: that file is the one replaced.
  QString target = info.absoluteFilePath();
  if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) target = info.canonicalFilePath();
  const QByteArray targetNative = QFile::encodeName(target);
  struct stat old {};
  const bool exists = ::stat(targetNative.constData(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return kErrFileOpenWrite;
  RemoveStaleTempFiles(QFileInfo(target).absolutePath());

  QByteArray temp;
  const int fd = CreateTempFile(target, &temp);
  if (fd < 0) return kErrFileOpenWrite;
  const QByteArray bytes = EncodeText(text, bad);
  const bool ok = WriteAll(fd, bytes) && (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && ::fsync(fd) == 0 &&
                  ::rename(temp.constData(), targetNative.constData()) == 0;
  if (!ok) ::unlink(temp.constData());
  ::close(fd);
  return ok ? 0 : kErrFileWrite;
}

}  // namespace tavi
