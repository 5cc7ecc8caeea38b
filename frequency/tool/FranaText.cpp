/*
 * Parses tab-separated UTF-8 lines (number, Japanese, English) into a table on the first lookup
 * and serves texts from it by number. A leading * in the English column sets the own flag and is
 * cut off.
 */
#include "frequency/tool/FranaText.h"

#include <array>

#include "common/MsgText.h"

// Has to end with a zero byte: fromUtf8 gets no length and reads up to it.
extern const unsigned char kFranaTextData[];

namespace tavi {

namespace {

struct STextTblFrana {
  std::array<std::array<QString, kQntTextFrana>, 2> text;  // Japanese, English
  std::array<bool, kQntTextFrana> own{};
};

const STextTblFrana& TextTbl() {
  // Built once, even with several threads calling, and not deleted, so lookups still work during
  // program exit.
  static const STextTblFrana* t = [] {
    auto* tbl = new STextTblFrana;
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(kFranaTextData));
    for (QStringView line : QStringView(all).split(u'\n')) {
      if (line.endsWith(u'\r')) line.chop(1);
      if (line.isEmpty() || line.startsWith(u'#')) continue;
      const auto cols = line.split(u'\t');
      bool ok = false;
      const int n = cols[0].toInt(&ok);
      // Lines without a usable number or a first text are skipped.
      if (!ok || n < 0 || n >= kQntTextFrana || cols.size() < 2) continue;
      tbl->text[0][size_t(n)] = UnescapeMsgText(cols[1]);
      QStringView en = cols.size() > 2 ? cols[2] : QStringView();
      if (en.startsWith(u'*')) {
        tbl->own[size_t(n)] = true;
        en = en.mid(1);
      }
      tbl->text[1][size_t(n)] = UnescapeMsgText(en);
    }
    return tbl;
  }();
  return *t;
}

}  // namespace

QString TextFrana(int n) { return TextFranaBlk(0, n); }

QString TextFranaBlk(int blk, int n) {
  if (n < 0 || n >= kQntTextFrana || blk < 0 || blk >= kQntBlkFrana) return QString();
  return TextTbl().text[blk == 0 ? 0 : 1][size_t(n)];
}

bool TextFranaIsOwn(int n) { return n >= 0 && n < kQntTextFrana && TextTbl().own[size_t(n)]; }

}  // namespace tavi
