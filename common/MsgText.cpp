/*
 * Turns the numbered UTF-8 message data into a table and formats message texts with runtime
 * arguments. The first lookup parses the data once; the absolute lookups and the slice lookups
 * then read that same table, and an index out of range gives an empty text. Formatting does not
 * touch the table: it walks a printf-style pattern and takes one variant for each conversion it
 * recognises.
 */
#include "common/MsgText.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

extern const unsigned char kMsgTextData[];

namespace tavi {

namespace {

// The message table MsgTextTbl: entry n is message n.
struct SMsgTextTbl {
  std::array<QString, kMsgCount> text;
  std::array<bool, kMsgCount> placeholder{};
};

SMsgTextTbl* BuildMsgTextTbl() {
  auto* t = new SMsgTextTbl;
  std::vector<QString> text;
  std::vector<bool> listed;
  // The parser gets a bare pointer and no length, so the data must end with a zero byte.
  ParseNumberedTexts(reinterpret_cast<const char*>(kMsgTextData), kMsgCount, &text, &listed);
  for (int n = 0; n < kMsgCount; ++n) {
    if (listed[size_t(n)]) {
      t->text[n] = text[size_t(n)];
    } else {
      // A number the data leaves out shows its own index, so message 12 reads [#12]; a number
      // listed with an empty text stays empty.
      t->text[n] = QStringLiteral("[#%1]").arg(n);
      t->placeholder[n] = true;
    }
  }
  return t;
}

const SMsgTextTbl& MsgTextTbl() {
  // Built on first use, with the thread-safe initialisation of a local static, and not deleted, so
  // references into the table stay valid until the process ends.
  static const SMsgTextTbl* t = BuildMsgTextTbl();
  return *t;
}

const QString kEmpty;

QString Slice(int first, int count, int i) {
  // Without the upper bound, an i equal to count would read the first message of the next slice.
  if (i < 0 || i >= count) return QString();
  return MsgTextTbl().text[first + i];
}

}  // namespace

QString UnescapeMsgText(QStringView s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c == u'\\' && i + 1 < s.size()) {
      const QChar e = s[++i];
      if (e == u'n') out += u'\n';
      else if (e == u'r') out += u'\r';
      else if (e == u't') out += u'\t';
      else out += e;
    } else {
      out += c;
    }
  }
  return out;
}

void ParseNumberedTexts(const char* utf8, int count, std::vector<QString>* text, std::vector<bool>* listed) {
  text->assign(size_t(count), QString());
  listed->assign(size_t(count), false);
  const QString all = QString::fromUtf8(utf8);
  // The line views point into the string all, which must outlive the loop.
  for (QStringView line : QStringView(all).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    // Skips a line without a TAB (-1) as well as one with no number before it (0).
    if (tab <= 0) continue;
    bool ok = false;
    const int n = line.left(tab).toInt(&ok);
    // A number out of range is dropped; a number given twice keeps the later text.
    if (!ok || n < 0 || n >= count) continue;
    (*text)[size_t(n)] = UnescapeMsgText(line.mid(tab + 1));
    (*listed)[size_t(n)] = true;
  }
}

QString MsgText(int n) { return MsgTextAbs(n); }

const QString& MsgTextAbs(int n) {
  if (n < 0 || n >= kMsgCount) return kEmpty;
  return MsgTextTbl().text[n];
}

QString MsgTextErr(int i) { return Slice(kMsgSliceErr, kMsgSlicePara - kMsgSliceErr, i); }
QString MsgTextPara(int i) { return Slice(kMsgSlicePara, kMsgSliceSig - kMsgSlicePara, i); }
QString MsgTextSig(int i) { return Slice(kMsgSliceSig, kMsgSliceHelp - kMsgSliceSig, i); }
QString MsgTextHelp(int i) { return Slice(kMsgSliceHelp, kMsgCount - kMsgSliceHelp, i); }

bool MsgTextIsPlaceholder(int n) {
  if (n < 0 || n >= kMsgCount) return false;
  return MsgTextTbl().placeholder[n];
}

QString FormatMsg(const QString& format, std::initializer_list<QVariant> args) {
  QString out;
  auto arg = args.begin();
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (i + 1 < n && format[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // %[flags][width][.precision][length]conversion
    qsizetype j = i + 1;
    std::string spec = "%";
    while (j < n && QStringLiteral("-+ #0").contains(format[j])) spec += char(format[j++].unicode());
    while (j < n && format[j].isDigit()) spec += char(format[j++].unicode());
    if (j < n && format[j] == u'.') {
      spec += '.';
      ++j;
      while (j < n && format[j].isDigit()) spec += char(format[j++].unicode());
    }
    // Length letters are read but not copied to spec, because the argument is always converted to
    // one fixed type below.
    bool wide = false;
    while (j < n && QStringLiteral("hlLqjzt").contains(format[j])) {
      if (format[j] == u'l') wide = true;
      ++j;
    }
    // A pattern that ends inside a conversion is copied from its percent sign onwards.
    if (j >= n) {
      out += format.mid(i);
      break;
    }
    const char conv = char(format[j].unicode());
    // This test comes before the argument is taken, so an unknown conversion does not use up the
    // value meant for the next one.
    if (!QStringLiteral("diuxXocsfFeEgG").contains(format[j]) || arg == args.end()) {
      out += format.mid(i, j - i + 1);  // unknown or no argument left: keep as written
      i = j;
      continue;
    }
    const QVariant& v = *arg++;
    char buf[512];
    switch (conv) {
      case 'd':
      case 'i':
        // The ll length matches the 64-bit value passed, so %d and %ld print alike.
        std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), static_cast<long long>(v.toLongLong()));
        out += QString::fromLatin1(buf);
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        // Values print as their 32-bit pattern, as the controllers' numbers do.
        const unsigned long long u = wide ? static_cast<unsigned long long>(static_cast<uint32_t>(v.toLongLong()))
                                          : static_cast<unsigned long long>(static_cast<uint32_t>(v.toLongLong()));
        // The value was cut to 32 bits above, so -1 under %X prints FFFFFFFF and not sixteen
        // digits.
        std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), u);
        out += QString::fromLatin1(buf);
        break;
      }
      case 'c':
        out += QChar(static_cast<char16_t>(v.toUInt()));
        break;
      case 's': {
        // Width and precision are read back from spec: %-6.3s with ABCDE cuts to ABC and then pads
        // on the right to six characters.
        QString s = v.toString();
        // Width and precision count characters, as the wide-text forms do.
        int width = 0, prec = -1;
        bool left = spec.find('-') != std::string::npos;
        std::string w = spec.substr(1);
        while (!w.empty() && std::string("-+ #0").find(w[0]) != std::string::npos) w.erase(0, 1);
        const auto dot = w.find('.');
        if (!w.empty() && dot != 0) width = std::atoi(w.substr(0, dot).c_str());
        if (dot != std::string::npos) prec = std::atoi(w.substr(dot + 1).c_str());
        if (prec >= 0 && s.size() > prec) s.truncate(prec);
        if (s.size() < width) s = left ? s.leftJustified(width) : s.rightJustified(width);
        out += s;
        break;
      }
      default:
        std::snprintf(buf, sizeof buf, (spec + conv).c_str(), v.toDouble());
        out += QString::fromLatin1(buf);
        break;
    }
    i = j;
  }
  return out;
}

}  // namespace tavi
