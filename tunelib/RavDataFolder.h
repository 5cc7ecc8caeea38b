#pragma once
// The tuning library's data files lie in the folder DB_VOZAZU beside the
// program (and, for adjustment records, in the user's data folder). Paths
// are joined here only, whether or not a folder ends in a separator.
#include <QDir>
#include <QString>

namespace tavi {

// The folder DB_VOZAZU inside folder (no trailing separator).
inline QString DbVozAzuFolder(const QString& folder) { return QDir(folder).filePath(QStringLiteral("DB_VOZAZU")); }

// File name of DB_VOZAZU inside folder.
inline QString DbVozAzuFile(const QString& folder, const QString& name) {
  return QDir(DbVozAzuFolder(folder)).filePath(name);
}

}  // namespace tavi
