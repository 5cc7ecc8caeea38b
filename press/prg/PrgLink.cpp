/*
 * Reduces program records or controller words to link data and follows the links into rows of text
 * cells. Build walks from each start program and leaves the chains that Search marks and Rows
 * filters, so it comes before both. The marks and the first match hold from one Search to the
 * next, so a new Build calls for a new Search.
 */
#include "press/prg/PrgLink.h"

#include <algorithm>

namespace tavi {

SPrgLinkDat PrgLinkOfRec(const SPrssPrg& rec) {
  SPrgLinkDat d;
  d.ModePrss = rec.ModePrss;
  if (rec.ModePrss > 0) {
    d.NoPrgLink = rec.NoPrgLink;
    d.TimeWait = static_cast<uint16_t>(rec.TimeWait);
  }
  return d;
}

SPrgLinkDat PrgLinkOfWords(uint32_t pmcp, uint32_t prtm) {
  SPrgLinkDat d;
  // The signed cast turns a high half of 0xFFFF into -1. The word 0x00010005 gives mode 1 and link
  // 5.
  d.ModePrss = static_cast<int16_t>(pmcp >> 16);
  if (d.ModePrss != 0 && d.ModePrss != -1) {
    d.NoPrgLink = static_cast<int16_t>(pmcp & 0xFFFFu);
    d.TimeWait = static_cast<uint16_t>(prtm & 0xFFFFu);
  }
  return d;
}

void CPrgLinkTbl::Build(const SPrgLinkDat* dat, int count) {
  count_ = std::clamp(count, 0, kQntPrssPrgMax);
  QString text[kQntPrssPrgMax];
  for (int i = 0; i < count_; ++i) {
    const unsigned t = dat[i].TimeWait;
    // TimeWait counts tenths: program 3 with 15 reads " P03 (T1.5) ".
    text[i] = QStringLiteral(" P%1 (T%2.%3) ").arg(i, 2, 10, QChar(u'0')).arg(t / 10).arg(t % 10);
  }
  for (int s = 0; s < kQntPrssPrgMax; ++s) chain_[s].clear();
  for (int s = 0; s < count_; ++s) {
    bool visited[kQntPrssPrgMax] = {};
    std::vector<SPrgLinkCell>& ch = chain_[s];
    int cur = s;
    // With links 0 to 1 and 1 to 0, chain 0 gets P00, P01 and " R -> P00 ". At most count_
    // programs are new, so step count_ + 1 at the latest meets a visited one.
    for (int k = 0; k <= count_; ++k) {
      const SPrgLinkDat& d = dat[cur];
      const bool invalid = d.ModePrss == -1 || d.ModePrss == 0;
      if (visited[cur]) {
        ch.push_back({QStringLiteral(" R -> P%1 ").arg(cur, 2, 10, QChar(u'0')), invalid});
        break;
      }
      visited[cur] = true;
      const int link = d.NoPrgLink;
      // A link past the programs (data from a controller) ends the chain
      // there, in grey.
      const bool bad = link < -1 || link >= count_;
      ch.push_back({text[cur], invalid || bad});
      if (link < 0 || bad) break;
      cur = link;
    }
  }
}

QString CPrgLinkTbl::Key(int item) {
  return item <= 0 ? QStringLiteral("--") : QStringLiteral("P%1").arg(item - 1, 2, 10, QChar(u'0'));
}

// Return cells hold the key too, while the "--" of item 0 occurs in no cell text.
bool CPrgLinkTbl::HasKey(const QString& text) const { return text.contains(Key(item_)); }

void CPrgLinkTbl::Search(int item) {
  item_ = std::clamp(item, 0, count_);
  bool first = true;
  for (int s = 0; s < kQntPrssPrgMax; ++s) {
    match_[s] = s < count_ &&
                std::any_of(chain_[s].begin(), chain_[s].end(), [&](const SPrgLinkCell& c) { return HasKey(c.Text); });
    // Without a match firstMatch_ keeps its former value.
    if (match_[s] && first) {
      firstMatch_ = s;
      first = false;
    }
  }
}

std::vector<SPrgLinkRow> CPrgLinkTbl::Rows(bool filter, int* top, int* cols) const {
  std::vector<SPrgLinkRow> rows;
  int t = -1, c = 1;
  for (int s = 0; s < count_; ++s) {
    if (filter && item_ != 0 && !match_[s]) continue;
    if (s == firstMatch_) t = static_cast<int>(rows.size());
    rows.push_back({s, chain_[s]});
    c = std::max(c, static_cast<int>(chain_[s].size()));
  }
  if (top) *top = std::max(t, 0);
  if (cols) *cols = c;
  return rows;
}

int CPrgLinkTbl::RowOf(int start, bool filter) const {
  const std::vector<SPrgLinkRow> rows = Rows(filter);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].Start == start) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tavi
