#pragma once
// What the main window's shared open and save dialogs hold between uses,
// and how a filter text ("display|mask|display|mask...") becomes a list
// of file types. Every window prepares the dialogs through the main window;
// what a caller does not give keeps what the previous caller left.
#include <QString>
#include <QStringList>

#include <vector>

namespace tavi {

// The text that marks a value not given.
inline const QString kDlgNotGiven = QStringLiteral("0");

struct FileDlgState {
  QString folder;        // initial folder
  QString defaultExt;    // default extension, with or without the leading dot
  QString filter;        // filter text as given
  int filterIndex = 0;   // 1-based, as the callers count (0 = first)
  QString fileName;
};

// Applies one preparation: a text parameter "0" leaves its setting, except
// the default extension, which "0" clears; an index below 0 leaves it.
void PrepFileDlgState(FileDlgState* s, const QString& folder, const QString& defaultExt, const QString& filter,
                      int filterIndex, const QString& fileName);

struct FileType {
  QString name;  // display text
  QString mask;  // masks joined by ';'
};

// The file types of a filter text in their order: while the rest holds a
// bar, the text before it names a type and the text before the next bar
// (or the whole rest) is its mask. A last name without a mask is dropped.
std::vector<FileType> SplitFilterTypes(const QString& filter);

// Name filters for the file dialog: "display (mask mask ...)".
QStringList NameFiltersOf(const std::vector<FileType>& types);

// The extension of a path: from the last '.' of its file name, the dot
// included; empty when the name has none.
QString FileExtOf(const QString& path);
// The folder of a path: up to and including its last '/'.
QString FolderOfPath(const QString& path);

}  // namespace tavi
