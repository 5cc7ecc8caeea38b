/*
 * Finds the program's special folders and keeps its settings folder private to the owner.
 * GetFolderSetting takes kind 0 of GetFolderSpecial and adds two levels below it;
 * NarrowSettingFolder starts from that result. An empty path is how failure travels, and each step
 * stops on it.
 */
#include "common/Folders.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Folders.h"

namespace tavi {

QString GetFolderSpecial(int kind) {
  QString path;
  if (kind == 0) {
    path = DataHomeFolder();
    if (!path.isEmpty() && !MakePrivateFolder(path)) return QString();
  } else if (kind == 1) {
    path = UserDocumentsFolder();
  }
  if (path.isEmpty() || !QFileInfo(path).isDir()) return QString();
  return path;
}

QString GetFolderSetting() {
  const QString base = GetFolderSpecial(0);
  if (base.isEmpty()) return QString();
  // Created level by level so that each new folder is the user's alone.
  const QString maker = QDir(base).filePath(QStringLiteral("Morvek"));
  if (!MakePrivateFolder(maker)) return QString();
  const QString folder = QDir(maker).filePath(QStringLiteral("Kestrum"));
  if (!MakePrivateFolder(folder)) return QString();
  // Callers take the folder with its separator.
  return folder + u'/';
}

QStringList NarrowSettingFolder(const QStringList& fileNames) {
  QStringList lines;
  const QString folder = GetFolderSetting();
  if (folder.isEmpty()) return lines;
  // Cleaning drops the trailing '/' first; with it, absolutePath would give the folder itself and
  // not the maker level above it.
  QStringList paths{QFileInfo(QDir::cleanPath(folder)).absolutePath(), QDir::cleanPath(folder)};
  for (const QString& name : fileNames) paths << QDir(folder).filePath(name);
  for (const QString& path : paths) {
    unsigned old = 0;
    // The mask 07700 clears the group's and others' bits, so a mode of 0644 is reported as 0644 ->
    // 0600.
    if (NarrowToOwner(path, &old))
      lines << QStringLiteral("%1: %2 -> %3").arg(path).arg(old, 4, 8, QChar(u'0')).arg(old & 07700, 4, 8, QChar(u'0'));
  }
  return lines;
}

bool IsOsVistaOrLater() { return true; }

}  // namespace tavi
