/*
 * Keeps the recent-files list in memory and moves it to and from its text file. The constructor
 * loads and cuts the list, Add reorders it, and Save writes it back only when called, so changes
 * since the last Save exist in memory alone.
 */
#include "common/FileHistory.h"

#include "common/TextUtil.h"

namespace tavi {

bool IsUnnamedFile(const QString& path) {
  return path.isEmpty() || path.startsWith(QLatin1String("NewFile"));
}

QStringList ParseHistoryText(QStringView text) {
  QStringList list;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    list.append(text.mid(start, i - start).toString());
    // CR LF counts as one ending; otherwise each pair would add an empty entry. "a\r\n\r\nb" gives
    // "a", "" and "b".
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // A last line without an ending still counts, while a final line ending adds no empty entry.
  if (start < text.size()) list.append(text.mid(start).toString());
  return list;
}

CFileHistoryList::CFileHistoryList(int maximum, const QString& file)
    : maximum_(maximum), file_(file) {
  QString text;
  int32_t count = 0;
  if (ReadFileTextAll(file_, &text, &count, nullptr, kHisFileMax) != 0) return;
  list_ = ParseHistoryText(QStringView(text).left(count));  // without the end marker
  Trim();
}

void CFileHistoryList::Add(const QString& path) {
  const bool take = !IsUnnamedFile(path);
  // File names here are case-sensitive: two spellings are two files.
  if (take) list_.removeAll(path);
  current_ = path;
  if (take) list_.prepend(path);
  Trim();
}

void CFileHistoryList::Trim() {
  while (maximum_ >= 0 && list_.size() > maximum_) list_.removeLast();
}

int CFileHistoryList::Save() const {
  QString text;
  for (int i = 0; i < list_.size() && i < maximum_; ++i) text += list_[i] + QStringLiteral("\r\n");
  return WriteFileTextAll(file_, text, nullptr, NewFileMode::kOwnerOnly);
}

}  // namespace tavi
