/*
 * Finds the user's data and documents folders and the program's own folder from the environment,
 * Qt and /proc, and handles owner-only permissions. The lookups create nothing; MakePrivateFolder
 * does that.
 */
#include "platform/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavi {

QString DataHomeFolder() {
  const QByteArray xdg = qgetenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and HOME is used instead.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
    return QDir::cleanPath(QString::fromLocal8Bit(xdg));
  const QByteArray home = qgetenv("HOME");
  if (home.isEmpty()) return QString();
  return QDir::cleanPath(QDir(QString::fromLocal8Bit(home)).filePath(QStringLiteral(".local/share")));
}

QString UserDocumentsFolder() {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!docs.isEmpty() && QFileInfo(docs).isDir()) return docs;
  return QDir::homePath();
}

QString ProgramFolder() {
  char buf[4096];
  // readlink does not terminate the text, so one byte of the buffer is kept for the '\0'.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return QDir::currentPath();
  buf[n] = '\0';
  return QFileInfo(QString::fromLocal8Bit(buf)).absolutePath();
}

bool MakePrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  if (QFileInfo(clean).isDir()) return true;
  const QString parent = QFileInfo(clean).absolutePath();
  // Parents are made first, since mkdir creates one level only; the root is its own parent and
  // ends the recursion.
  if (parent != clean && !MakePrivateFolder(parent)) return false;
  const QByteArray native = QFile::encodeName(clean);
  // Another process may create the folder after the check above, so EEXIST passes; the last check
  // then rejects a plain file of that name.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
  return QFileInfo(clean).isDir();
}

bool NarrowToOwner(const QString& path, unsigned* oldMode) {
  const QByteArray native = QFile::encodeName(path);
  // A symbolic link is left alone (chmod would change what it points to).
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || st.st_uid != ::geteuid() ||
      !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) || (st.st_mode & 077) == 0)
    return false;
  if (oldMode) *oldMode = st.st_mode & 07777;
  // Clears the group and other bits only: 0755 becomes 0700, 0644 becomes 0600.
  return ::chmod(native.constData(), st.st_mode & 07700) == 0;
}

}  // namespace tavi
