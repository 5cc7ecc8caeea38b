#pragma once
// The list of the files most recently opened or saved, with the history
// file that keeps it between runs (one path per line, most recent first).
// The menu that shows it is TFileHistory (common/FileHistoryMenu.h).
#include <QString>
#include <QStringList>

namespace tavi {

inline constexpr char kHisFileName[] = "Tavi.his";
// The largest history file read: a handful of paths of at most 4 kB each.
inline constexpr qint64 kHisFileMax = 256ll << 10;

class CFileHistoryList {
 public:
  // Loads the list from the history file; a missing or unreadable file
  // leaves it empty. Lines may end with CR LF, LF or CR; each line, an empty
  // one included, is an entry.
  CFileHistoryList(int maximum, const QString& file);

  // Records a file as current and most recent: an equal entry moves to the
  // top with the spelling given. The empty path and the names of files not
  // yet saved ("NewFile...") only change current. The list is then cut to
  // the maximum.
  void Add(const QString& path);

  // Writes at most maximum lines (CR LF) in the file code page, replacing
  // the file whole. 0, or the error of WriteFileTextAll.
  int Save() const;

  const QStringList& Entries() const { return list_; }
  QString Entry(int index) const { return list_.value(index); }
  const QString& Current() const { return current_; }
  int Maximum() const { return maximum_; }
  const QString& File() const { return file_; }

  // Cuts the list to the maximum.
  void Trim();

 private:
  QStringList list_;
  QString current_;
  int maximum_;
  QString file_;
};

// The entries of a history text (without the end marker): each line, an
// empty one included, whatever its ending (CR LF, LF or CR).
QStringList ParseHistoryText(QStringView text);

// True for paths the history never takes: empty, or starting with the
// seven characters "NewFile".
bool IsUnnamedFile(const QString& path);

}  // namespace tavi
