/*
 * Escapes the characters that Qt gives a meaning in menu texts and window titles, and works out
 * how such a title is displayed.
 */
#include "app/TextSafe.h"

namespace tavi {

QString MenuTextPlain(const QString& text) {
  QString out = text;
  out.replace(u'&', QStringLiteral("&&"));
  return out;
}

QString TitleTextPlain(const QString& text) {
  QString out = text;
  out.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return out;
}

QString TitleTextShown(const QString& title) {
  QString out;
  const QString mark = QStringLiteral("[*]");
  for (qsizetype i = 0; i < title.size();) {
    // The doubled marker is tested first, or both halves would be dropped as single ones.
    if (title.mid(i, 6) == QLatin1String("[*][*]")) {
      out += mark;
      i += 6;
    } else if (title.mid(i, 3) == mark) {
      i += 3;
    } else {
      out += title[i++];
    }
  }
  return out;
}

}  // namespace tavi
