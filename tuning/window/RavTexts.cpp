/*
 * Parses the built-in text tables once, at the first lookup, and serves single texts by language
 * block, kind and number. RavToolTextIndex flattens those three into a position, and ToolText adds
 * the range check and the English fallback. The RavErrText group reads the selected language at
 * each call, while the dialog functions take their block as an argument.
 */
#include "tuning/window/RavTexts.h"

#include <atomic>
#include <vector>

#include "common/MsgText.h"

extern const unsigned char kRavToolTextData[];
extern const unsigned char kRavAxisTextData[];
extern const unsigned char kRavMonitTextData[];

namespace tavi {

namespace {

struct TextTbl {
  std::vector<QString> text;
  std::vector<bool> listed;
  TextTbl(const unsigned char* data, int count) {
    ParseNumberedTexts(reinterpret_cast<const char*>(data), count, &text, &listed);
  }
  // Both vectors must have the same length, as the size of one guards the index into the other.
  bool Has(int i) const { return i >= 0 && i < int(text.size()) && listed[size_t(i)]; }
  QString At(int i) const { return Has(i) ? text[size_t(i)] : QStringLiteral("[#%1]").arg(i); }
};

const TextTbl& ToolTbl() {
  static const TextTbl t(kRavToolTextData, kQntRavToolText);
  return t;
}

// Holds the raw language code; the lookups map it to a block.
std::atomic<int> g_lang{0};

constexpr int kQntKind[3] = {kQntRavErrText, kQntRavConfText, kQntRavCaption};

QString ToolText(int block, int kind, int n) {
  // Without this check error 94 of block 0 would give English error 0, which lies at index 94.
  if (n < 0 || n >= kQntKind[kind]) return QString();
  const int i = RavToolTextIndex(block, kind, n);
  // Chinese and German texts not translated yet fall back to English.
  if (block >= 2 && !ToolTbl().Has(i)) return ToolText(1, kind, n);
  return ToolTbl().At(i);
}

QString AxisDlgText(int i) {
  static const TextTbl t(kRavAxisTextData, 64);
  return t.Has(i) ? t.text[size_t(i)] : QString();
}

QString MonitDlgText(int i) {
  static const TextTbl t(kRavMonitTextData, 32);
  return t.Has(i) ? t.text[size_t(i)] : QString();
}

}  // namespace

int RavLangBlock(int codeLang) {
  switch (codeLang) {
    case 0: return 0;
    case 3: return 2;
    case 4: return 3;
    default: return 1;
  }
}

void SetRavLang(int codeLang) { g_lang = codeLang; }
int RavLang() { return g_lang; }

int RavToolTextIndex(int block, int kind, int n) {
  // Japanese and English are stored kind by kind (errors of both, then
  // confirmations of both, then captions of both); Chinese and German
  // each hold their three kinds one after the other.
  const int per = kQntRavErrText + kQntRavConfText + kQntRavCaption;
  if (block < 2) {
    int base = 0;
    // Caption 5 of block 1 lies at 2 * 94 + 2 * 48 + 227 + 5 = 516.
    for (int k = 0; k < kind; ++k) base += 2 * kQntKind[k];
    return base + block * kQntKind[kind] + n;
  }
  // German caption 0 lies at 738 + 369 + 94 + 48 = 1249.
  int base = 2 * per + (block - 2) * per;
  for (int k = 0; k < kind; ++k) base += kQntKind[k];
  return base + n;
}

QString RavErrTextOf(int block, int n) { return ToolText(block, 0, n); }
QString RavCaptionOf(int block, int n) { return ToolText(block, 2, n); }
QString RavErrText(int n) { return ToolText(RavLangBlock(g_lang), 0, n); }
QString RavConfText(int n) { return ToolText(RavLangBlock(g_lang), 1, n); }
QString RavCaption(int n) { return ToolText(RavLangBlock(g_lang), 2, n); }

QString SlctAxisText(int lang, int n) {
  if (n < 0 || n >= 10 || lang < 0 || lang > 3) return QString();
  return AxisDlgText(lang * 10 + n);
}
QString SlctAxisCategoryName(int lang, int n) {
  if (n < 0 || n >= 6 || lang < 0 || lang > 3) return QString();
  // Categories follow the 4 * 10 captions, so the last is 40 + 18 + 5 = 63.
  return AxisDlgText(40 + lang * 6 + n);
}
QString SlctModeMonitText(int lang, int n) {
  if (n < 0 || n >= 8 || lang < 0 || lang > 3) return QString();
  return MonitDlgText(lang * 8 + n);
}

}  // namespace tavi
