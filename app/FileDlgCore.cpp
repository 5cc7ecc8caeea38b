/*
 * Turns what callers pass to the shared file dialogs into the form a Qt dialog takes. A filter
 * text is first split into name and mask pairs, and these become Qt name filters. The path helpers
 * expect '/' as the separator.
 */
#include "app/FileDlgCore.h"

#include <QRegularExpression>

namespace tavi {

void PrepFileDlgState(FileDlgState* s, const QString& folder, const QString& defaultExt, const QString& filter,
                      int filterIndex, const QString& fileName) {
  if (folder != kDlgNotGiven) s->folder = folder;
  s->defaultExt = defaultExt == kDlgNotGiven ? QString() : defaultExt;
  if (filter != kDlgNotGiven) s->filter = filter;
  if (filterIndex >= 0) s->filterIndex = filterIndex;
  if (fileName != kDlgNotGiven) s->fileName = fileName;
}

// Example: "A|*.a|B|*.b" gives A with *.a and B with *.b, while "A|*.a|B" gives A alone, since the
// rest "B" holds no bar.
std::vector<FileType> SplitFilterTypes(const QString& filter) {
  std::vector<FileType> types;
  QString rest = filter;
  while (rest.contains(u'|')) {
    const qsizetype bar = rest.indexOf(u'|');
    FileType t;
    t.name = rest.left(bar);
    rest.remove(0, bar + 1);
    const qsizetype bar2 = rest.indexOf(u'|');
    if (bar2 >= 0) {
      t.mask = rest.left(bar2);
      rest.remove(0, bar2 + 1);
      types.push_back(t);
    } else {
      t.mask = rest;
      types.push_back(t);
      break;
    }
  }
  return types;
}

QStringList NameFiltersOf(const std::vector<FileType>& types) {
  QStringList out;
  for (const FileType& t : types) {
    QStringList masks = t.mask.split(u';', Qt::SkipEmptyParts);
    for (QString& m : masks) m = m.trimmed();
    // The file dialog reads the masks from the last parentheses of an entry.
    // A name that ends in its own masks, as "...(*.csv)" or "...(*.a, *.b)",
    // keeps them there (space-separated for the dialog) and gets them only
    // once.
    const qsizetype open = t.name.lastIndexOf(u'(');
    if (open >= 0 && t.name.endsWith(u')')) {
      static const QRegularExpression kMaskSep(QStringLiteral("[;,]"));
      QStringList shown = t.name.mid(open + 1, t.name.size() - open - 2).split(kMaskSep, Qt::SkipEmptyParts);
      for (QString& m : shown) m = m.trimmed();
      // The order and the letter case must match too: "Data (*.a, *.b)" with the mask "*.a;*.b"
      // becomes "Data (*.a *.b)", while other parentheses stay in the name and the masks follow in
      // a second pair.
      if (shown == masks) {
        out << t.name.left(open) + u'(' + masks.join(u' ') + u')';
        continue;
      }
    }
    out << QStringLiteral("%1 (%2)").arg(t.name, masks.join(u' '));
  }
  return out;
}

QString FileExtOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot in a folder name does not count: "/a.b/file" has its dot at 2 and its slash at 4, so the
  // result is empty.
  return dot > slash ? path.mid(dot) : QString();
}

// Without a slash the index is -1, so left(0) gives an empty folder.
QString FolderOfPath(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

}  // namespace tavi
