#pragma once
// The lines of a text read whole: a line ends at CR LF, LF or CR; a line
// break at the very end starts no further line; the end marker that
// ReadFileTextAll appends is not part of the text.
#include <QString>
#include <QStringView>

#include <climits>

#include "common/TextUtil.h"

namespace tavi {

class TextLines {
 public:
  explicit TextLines(QStringView text) : text_(text) {
    if (!text_.isEmpty() && text_.back() == QChar(kTextEnd)) text_.chop(1);
  }
  // The next line, false when none is left.
  bool Next(QStringView* line) {
    if (pos_ >= text_.size()) return false;
    qsizetype e = pos_;
    while (e < text_.size() && text_[e] != u'\r' && text_[e] != u'\n') ++e;
    *line = text_.mid(pos_, e - pos_);
    if (e < text_.size()) e += text_[e] == u'\r' && e + 1 < text_.size() && text_[e + 1] == u'\n' ? 2 : 1;
    pos_ = e;
    return true;
  }
  // How many lines Next still gives.
  int LinesLeft() const {
    TextLines rest = *this;
    int n = 0;
    QStringView line;
    while (n < INT_MAX && rest.Next(&line)) ++n;
    return n;
  }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

}  // namespace tavi
