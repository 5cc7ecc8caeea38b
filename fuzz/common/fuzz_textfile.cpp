// The shared file-reading and code-page layer: a file of these bytes read
// whole, its lines cut both ways, its CSV fields, its widths, and the text
// encoded again, in the file code page and in another one.
//
// Input: byte 0 picks the code page (bit 0) and the line limit; the rest
// is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/TextUtil.h"
#include "platform/CodePage.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The file: one memory file, rewritten for every input.
QString FilePath() {
  static const int fd = ::memfd_create("fuzz_textfile", MFD_CLOEXEC);
  return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

bool WriteFile(const uint8_t* data, size_t size) {
  const int fd = FilePath().section(u'/', -1).toInt();
  if (::ftruncate(fd, 0) != 0) return false;
  return ::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  if (size < 1) return 0;
  const bool western = data[0] & 1;
  const int limit = 1 + (data[0] >> 1);
  if (!WriteFile(data + 1, size - 1)) return 0;
  static bool westernNow = false;
  if (western != westernNow) SetFileCodePage(western ? QByteArrayLiteral("CP1252") : QByteArrayLiteral("CP932"));
  westernNow = western;
  QString text;
  int32_t count = 0;
  CodePageError bad;
  const int rc = ReadFileTextAll(FilePath(), &text, &count, &bad, 1 << 16);
  Check(rc == 0 || rc == kErrFileRead);
  if (rc != 0) {
    Check(text.isEmpty() && count == 0);
    return 0;
  }
  Check(count > 0 && text.size() == count + 1 && text.back() == QChar(kTextEnd));
  QString line;
  for (qsizetype pos = 0; pos < text.size();) {
    const int used = GetLineText(QStringView(text).mid(pos), &line, limit);
    Check(line.size() <= limit);
    if (used <= 0) break;
    pos += used;
  }
  for (qsizetype pos = 0; pos < count;) {
    const int used = GetLineTextCrLf(QStringView(text).first(count).mid(pos), &line, limit);
    if (used <= 0) break;
    pos += used;
  }
  QString field;
  for (qsizetype pos = 0; pos < count;) {
    const int used = GetCsvField(QStringView(text).first(count).mid(pos), &field);
    Check(used > 0 || pos == count);
    if (used <= 0) break;
    pos += used;
  }
  int32_t width = 0, cut = 0;
  Check(GetWidthTextHalf(QStringView(text).first(count), 0, &width) == 0 && width >= 0);
  Check(GetWidthTextHalf(QStringView(text).first(count), limit, &cut) == 0 && cut >= 0 && cut <= count);
  CodePageError encBad;
  const QByteArray again = EncodeText(text.first(count), &encBad);
  if (bad.ok && encBad.ok) Check(!again.isEmpty());
  return 0;
}
