// Every caption number the tuning tool's code can ask the text table for
// has a text in the Japanese and the English block: the numbers are taken
// from the sources' lookups (their literals, the named constants and the
// local variables they use) and from the window's control and combo tables,
// so that a new lookup is checked without a list to keep.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <set>
#include <vector>

#include "tuning/window/RavError.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"

namespace tavi {
namespace {

struct SSource {
  QString path, text;
};

std::vector<SSource> ToolSources() {
  std::vector<SSource> out;
  for (const char* dir : {"tuning", "app"}) {
    QDirIterator it(QStringLiteral(TAVI_SOURCE_DIR "/") + QLatin1String(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (!f.open(QIODevice::ReadOnly)) continue;
      out.push_back({f.fileName(), QString::fromUtf8(f.readAll())});
    }
  }
  return out;
}

// The text from an opening bracket at `open` to its match (both included).
QString Balanced(const QString& s, qsizetype open) {
  const QChar o = s[open], c = o == u'(' ? u')' : o == u'{' ? u'}' : u']';
  int depth = 0;
  for (qsizetype i = open; i < s.size(); ++i) {
    if (s[i] == o) ++depth;
    else if (s[i] == c && --depth == 0) return s.mid(open, i - open + 1);
  }
  return s.mid(open);
}

// The integer literals of an expression, but for shift counts and masks.
void Literals(QString expr, std::set<int>* out) {
  static const QRegularExpression bits(QStringLiteral("(>>|<<|&|\\|)\\s*\\d+u?"));
  static const QRegularExpression num(QStringLiteral("(?<![\\w.])(\\d+)u?\\b"));
  expr.remove(bits);
  for (auto m = num.globalMatch(expr); m.hasNext();) out->insert(m.next().captured(1).toInt());
}

// The initialiser of constant `name` in the text (a braced list or one
// value), empty when it is not defined there.
QString ConstValue(const QString& text, const QString& name) {
  const QRegularExpression def(QStringLiteral("\\b%1\\s*(\\[[^\\]]*\\]\\s*)*=\\s*").arg(name));
  const auto m = def.match(text);
  if (!m.hasMatch()) return {};
  const qsizetype at = m.capturedEnd();
  if (text[at] == u'{') return Balanced(text, at);
  const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[,;]")), at);
  return text.mid(at, end - at);
}

// Caption numbers of one lookup's argument (following the constants and
// local variables it names, depth levels deep); false when the argument
// names nothing this scan can follow.
bool ArgNumbers(const QString& arg, const SSource& src, const std::vector<SSource>& all, std::set<int>* out,
                int depth = 2) {
  std::set<int> found;
  Literals(QString(arg).remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]"))), &found);
  static const QRegularExpression ident(QStringLiteral("\\b([A-Za-z_]\\w*)\\b(?!\\s*\\()"));
  bool named = false;
  for (auto m = ident.globalMatch(arg); m.hasNext();) {
    const QString id = m.next().captured(1);
    QString value;
    if (id.startsWith(u'k') && id.size() > 1 && id[1].isUpper()) {
      value = ConstValue(src.text, id);
      for (size_t i = 0; value.isEmpty() && i < all.size(); ++i) value = ConstValue(all[i].text, id);
    } else {
      // A local variable: its initialisation or the range it runs over, in
      // the same file.
      const QRegularExpression init(QStringLiteral("\\bint\\s+%1\\s*(=|:)\\s*([^;)]*)").arg(id));
      if (const auto im = init.match(src.text); im.hasMatch()) value = im.captured(2);
    }
    if (value.isEmpty()) continue;
    named = true;
    if (value.trimmed().startsWith(u'{') || depth == 0) Literals(value, &found);
    else ArgNumbers(value, src, all, &found, depth - 1);
  }
  out->insert(found.begin(), found.end());
  return !found.empty() || named;
}

// The lookups that hand on a number the tables below give: the text
// table's own functions, the control table, the combo items, the message
// boxes' captions.
bool HandedOn(const QString& arg, const QString& line) {
  static const QRegularExpression forms(
      QStringLiteral("^(int n|n|int block, int n|block_?, n|d\\.Caption|d\\.Hint|RavMsgBoxCaptionNo\\(flags\\))$"));
  if (forms.match(arg.trimmed()).hasMatch()) return true;
  return arg.trimmed() == QStringLiteral("i") && line.contains(QStringLiteral("ComboItemCaptions"));
}

TEST(RavCaptions, EveryNumberTheCodeAsksForHasItsText) {
  const std::vector<SSource> all = ToolSources();
  ASSERT_GT(all.size(), 20u);
  std::set<int> numbers;
  std::vector<QString> unfollowed;
  static const QRegularExpression call(QStringLiteral("\\bRavCaption(Of)?\\s*\\("));
  int calls = 0;
  for (const SSource& s : all) {
    for (auto m = call.globalMatch(s.text); m.hasNext();) {
      const auto c = m.next();
      QString arg = Balanced(s.text, c.capturedEnd() - 1);
      arg = arg.mid(1, arg.size() - 2);
      if (!c.captured(1).isEmpty()) arg = arg.mid(arg.indexOf(u',') + 1);  // after the block
      const qsizetype lineStart = s.text.lastIndexOf(u'\n', c.capturedStart()) + 1;
      const QString line = s.text.mid(lineStart, s.text.indexOf(u'\n', c.capturedStart()) - lineStart);
      ++calls;
      if (HandedOn(arg, line)) continue;
      if (!ArgNumbers(arg, s, all, &numbers))
        unfollowed.push_back(s.path + QStringLiteral(": ") + line.trimmed());
    }
  }
  EXPECT_GT(calls, 50);
  for (const QString& u : unfollowed) ADD_FAILURE() << "a caption lookup the scan cannot follow: " << u.toStdString();
  // The control table, the combos' items and the message boxes' captions.
  for (const tune::SCtrlDef& d : tune::TuneCtrlDefs()) {
    if (d.Caption >= 0) numbers.insert(d.Caption);
    if (d.Hint >= 0) numbers.insert(d.Hint);
    for (int cap = 0; cap < 2; ++cap)
      for (int smotion = 0; smotion < 2; ++smotion)
        for (int n : tune::ComboItemCaptions(d.Name, cap, smotion)) numbers.insert(n);
  }
  for (unsigned flags : {0x00u, 0x10u, 0x20u, 0x30u, 0x40u}) numbers.insert(RavMsgBoxCaptionNo(flags));
  // The base-gain list's texts were once missing: the scan must see them.
  for (int n : {220, 221, 222, 223, 224}) EXPECT_TRUE(numbers.count(n)) << n;
  for (int n : numbers) {
    ASSERT_GE(n, 0);
    ASSERT_LT(n, kQntRavCaption);
    for (int b = 0; b < 2; ++b) EXPECT_FALSE(RavCaptionOf(b, n).startsWith(u"[#")) << "block " << b << " caption " << n;
  }
}

}  // namespace
}  // namespace tavi
