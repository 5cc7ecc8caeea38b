#pragma once
// Files cut at a line end, as a writer stopped short or a copy broken off
// leaves them.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace tavi::test {

// The first lines of a file's bytes, up to the line end at or after
// `percent` of them (the whole when there is none).
inline QByteArray CutAtLineEnd(const QByteArray& whole, int percent) {
  const qsizetype at = whole.indexOf('\n', whole.size() * percent / 100);
  return at < 0 ? whole : whole.left(at + 1);
}

// Writes the file `from` cut so into `to`; false when either fails.
inline bool WriteCutCopy(const QString& from, const QString& to, int percent) {
  QFile in(from), out(to);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  const QByteArray part = CutAtLineEnd(in.readAll(), percent);
  return out.write(part) == part.size();
}

}  // namespace tavi::test
