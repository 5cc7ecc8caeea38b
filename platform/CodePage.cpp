#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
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

namespace {

// Whether a code page keeps ASCII as it is: every byte 0x00-0x7F alone
// decodes to that character and every such character encodes to that byte.
// Shift states (ISO-2022, UTF-7, HZ) fail the test, as their shift bytes do
// not stand alone. Asked once per code page and thread.
bool KeepsAscii(const QByteArray& codePage) {
  thread_local QByteArray known;
  thread_local bool keeps = false;
  if (!known.isEmpty() && known == codePage) return keeps;
  keeps = false;
  Converter dec, enc;
  if (dec.Open(codePage, "UTF-16LE") && enc.Open("UTF-16LE", codePage)) {
    keeps = true;
    for (int b = 0; b < 0x80 && keeps; ++b) {
      char in = static_cast<char>(b);
      char16_t u = 0;
      char* ip = &in;
      size_t inLeft = 1;
      char* op = reinterpret_cast<char*>(&u);
      size_t outLeft = sizeof u;
      iconv(dec.cd, nullptr, nullptr, nullptr, nullptr);
      keeps = iconv(dec.cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
              outLeft == 0 && u == static_cast<char16_t>(b);
      char16_t c = static_cast<char16_t>(b);
      char outByte[8];
      ip = reinterpret_cast<char*>(&c);
      inLeft = sizeof c;
      op = outByte;
      outLeft = sizeof outByte;
      iconv(enc.cd, nullptr, nullptr, nullptr, nullptr);
      keeps = keeps && iconv(enc.cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
              sizeof outByte - outLeft == 1 && outByte[0] == static_cast<char>(b);
    }
  }
  known = codePage;
  return keeps;
}

// Decodes n bytes through the converter, appending to out; invalid bytes
// become U+FFFD, the first reported at its offset plus base.
void DecodeRun(Converter& c, const char* p, size_t n, qsizetype base, QString* out, CodePageError* err) {
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  std::u16string buf(n * 2 + 16, u'\0');
  char* in = const_cast<char*>(p);
  size_t inLeft = n;
  while (inLeft > 0) {
    char* outp = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(char16_t);
    size_t r = iconv(c.cd, &in, &inLeft, &outp, &outLeft);
    const size_t produced = (buf.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
    out->append(QStringView(buf.data(), static_cast<qsizetype>(produced)));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ (invalid byte) or EINVAL (sequence cut at the end).
    if (err && err->ok) *err = CodePageError{false, base + static_cast<qsizetype>(in - p)};
    out->append(QChar(0xFFFD));
    ++in;
    --inLeft;
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  }
}

// Encodes n UTF-16 units through the converter, appending to out; a
// character the code page cannot hold becomes '?', the first reported at
// its offset plus base.
void EncodeRun(Converter& c, const QChar* p, qsizetype n, qsizetype base, QByteArray* out, CodePageError* err) {
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  std::string buf(static_cast<size_t>(n) * 4 + 16, '\0');
  char* const start = reinterpret_cast<char*>(const_cast<QChar*>(p));
  char* in = start;
  size_t inLeft = static_cast<size_t>(n) * sizeof(char16_t);
  while (inLeft > 0) {
    char* outp = buf.data();
    size_t outLeft = buf.size();
    size_t r = iconv(c.cd, &in, &inLeft, &outp, &outLeft);
    out->append(buf.data(), static_cast<qsizetype>(buf.size() - outLeft));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    const qsizetype pos = static_cast<qsizetype>((in - start) / sizeof(char16_t));
    if (err && err->ok) *err = CodePageError{false, base + pos};
    out->append('?');
    size_t skip = 1;
    if (p[pos].isHighSurrogate() && pos + 1 < n && p[pos + 1].isLowSurrogate()) skip = 2;
    skip = std::min(skip * sizeof(char16_t), inLeft);
    in += skip;
    inLeft -= skip;
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  }
}

inline uint32_t Unit(char c) { return static_cast<unsigned char>(c); }
inline uint32_t Unit(QChar c) { return c.unicode(); }

// Walks a text of n units line by line (lines end after LF): copy(from,
// count) gets each run of lines of ASCII alone, convert(from, count) each
// line that holds a unit above 0x7F.
template <class Ch, class Copy, class Convert>
void ByLines(const Ch* p, qsizetype n, Copy copy, Convert convert) {
  auto high = [](Ch c) { return Unit(c) >= 0x80; };
  qsizetype pos = 0;
  while (pos < n) {
    const qsizetype i = std::find_if(p + pos, p + n, high) - p;
    if (i == n) {
      copy(pos, n - pos);
      return;
    }
    qsizetype b = i;
    while (b > pos && Unit(p[b - 1]) != '\n') --b;
    qsizetype e = i;
    while (e < n && Unit(p[e]) != '\n') ++e;
    if (e < n) ++e;
    copy(pos, b - pos);
    convert(b, e - b);
    pos = e;
  }
}

}  // namespace

// Where the code page keeps ASCII as it is, lines of ASCII alone are copied
// as they are and only the lines that hold other bytes go through iconv.
QString DecodeText(const QByteArray& bytes, CodePageError* err, const QByteArray& codePage, qsizetype spare) {
  if (err) *err = CodePageError{};
  const QByteArray cp = Resolve(codePage);
  Converter& c = t_decoder;
  if (!c.Open(cp, "UTF-16LE")) {
    if (err) *err = CodePageError{false, -1};
    return QString();
  }
  const char* p = bytes.constData();
  const qsizetype n = bytes.size();
  if (!KeepsAscii(cp)) {
    QString out;
    DecodeRun(c, p, static_cast<size_t>(n), 0, &out, err);
    return out;
  }
  QString out;
  out.reserve(n + std::max<qsizetype>(spare, 0));
  if (std::all_of(p, p + n, [](char b) { return Unit(b) < 0x80; })) {
    out.append(QLatin1StringView(p, n));
    return out;
  }
  ByLines(
      p, n, [&](qsizetype from, qsizetype count) { out.append(QLatin1StringView(p + from, count)); },
      [&](qsizetype from, qsizetype count) { DecodeRun(c, p + from, static_cast<size_t>(count), from, &out, err); });
  return out;
}

QByteArray EncodeText(const QString& text, CodePageError* err, const QByteArray& codePage) {
  if (err) *err = CodePageError{};
  const QByteArray cp = Resolve(codePage);
  Converter& c = t_encoder;
  if (!c.Open("UTF-16LE", cp)) {
    if (err) *err = CodePageError{false, -1};
    return QByteArray();
  }
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  if (!KeepsAscii(cp)) {
    QByteArray out;
    EncodeRun(c, p, n, 0, &out, err);
    return out;
  }
  if (std::all_of(p, p + n, [](QChar ch) { return Unit(ch) < 0x80; })) return text.toLatin1();
  QByteArray out;
  out.reserve(n + n / 8);
  ByLines(
      p, n, [&](qsizetype from, qsizetype count) { out.append(QStringView(p + from, count).toLatin1()); },
      [&](qsizetype from, qsizetype count) { EncodeRun(c, p + from, count, from, &out, err); });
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
