#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace tavi {

namespace {

std::mutex g_cpMutex;
QByteArray g_codePage = "CP932";

// One converter per direction and code page, kept per thread (iconv handles
// carry shift state and must not be shared between threads).
struct Converter {
  QByteArray from, to;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool Open(const QByteArray& f, const QByteArray& t) {
    if (cd != reinterpret_cast<iconv_t>(-1) && f == from && t == to) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
      return true;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    from = f;
    to = t;
    cd = iconv_open(t.constData(), f.constData());
    return cd != reinterpret_cast<iconv_t>(-1);
  }
};

thread_local Converter t_decoder;
thread_local Converter t_encoder;

QByteArray Resolve(const QByteArray& codePage) {
  return codePage.isEmpty() ? FileCodePage() : codePage;
}

}  // namespace

QByteArray FileCodePage() {
  std::lock_guard<std::mutex> g(g_cpMutex);
  return g_codePage;
}

void SetFileCodePage(const QByteArray& name) {
  std::lock_guard<std::mutex> g(g_cpMutex);
  g_codePage = name.isEmpty() ? QByteArray("CP932") : name;
}

QString DecodeText(const QByteArray& bytes, CodePageError* err, const QByteArray& codePage) {
  if (err) *err = CodePageError{};
  Converter& c = t_decoder;
  if (!c.Open(Resolve(codePage), "UTF-16LE")) {
    if (err) *err = CodePageError{false, -1};
    return QString();
  }
  QString out;
  std::u16string buf(static_cast<size_t>(bytes.size()) * 2 + 16, u'\0');
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  while (inLeft > 0) {
    char* outp = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(char16_t);
    size_t r = iconv(c.cd, &in, &inLeft, &outp, &outLeft);
    const size_t produced = (buf.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
    out.append(QStringView(buf.data(), static_cast<qsizetype>(produced)));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ (invalid byte) or EINVAL (sequence cut at the end).
    if (err && err->ok) *err = CodePageError{false, static_cast<qsizetype>(in - bytes.constData())};
    out.append(QChar(0xFFFD));
    ++in;
    --inLeft;
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

QByteArray EncodeText(const QString& text, CodePageError* err, const QByteArray& codePage) {
  if (err) *err = CodePageError{};
  Converter& c = t_encoder;
  if (!c.Open("UTF-16LE", Resolve(codePage))) {
    if (err) *err = CodePageError{false, -1};
    return QByteArray();
  }
  QByteArray out;
  std::string buf(static_cast<size_t>(text.size()) * 4 + 16, '\0');
  char* const start = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
  char* in = start;
  size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
  while (inLeft > 0) {
    char* outp = buf.data();
    size_t outLeft = buf.size();
    size_t r = iconv(c.cd, &in, &inLeft, &outp, &outLeft);
    out.append(buf.data(), static_cast<qsizetype>(buf.size() - outLeft));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    const qsizetype pos = static_cast<qsizetype>((in - start) / sizeof(char16_t));
    if (err && err->ok) *err = CodePageError{false, pos};
    out.append('?');
    size_t skip = 1;
    if (QChar::isHighSurrogate(text.at(pos).unicode()) && pos + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(pos + 1).unicode()))
      skip = 2;
    skip = std::min(skip * sizeof(char16_t), inLeft);
    in += skip;
    inLeft -= skip;
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

int EncodedLength(QStringView ch, const QByteArray& codePage) {
  Converter& c = t_encoder;
  if (!c.Open("UTF-16LE", Resolve(codePage))) return 0;
  char* in = reinterpret_cast<char*>(const_cast<QChar*>(ch.data()));
  size_t inLeft = static_cast<size_t>(ch.size()) * sizeof(char16_t);
  char buf[16];
  char* outp = buf;
  size_t outLeft = sizeof(buf);
  if (iconv(c.cd, &in, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return 0;
  return static_cast<int>(sizeof(buf) - outLeft);
}

}  // namespace tavi
