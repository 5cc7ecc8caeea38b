#pragma once
// The recent-files menu: the history list mirrored into a sub-menu whose
// numbered items open their file through the owner's routine. The list is
// read from the history file on construction and written on destruction.
#include <QObject>
#include <QString>

#include <functional>

#include "common/FileHistory.h"

class QMenu;

namespace tavi {

class TFileHistory : public QObject {
  Q_OBJECT
 public:
  // Opens a chosen file; 0 on success or an alarm-table code.
  using OpenFile = std::function<int(const QString& path)>;
  // Shows a failure code of OpenFile (the alarm box, no axis, no position).
  using ShowError = std::function<void(int code)>;

  TFileHistory(int maximum, const QString& file, QMenu* menu, OpenFile open,
               ShowError showError = {}, QObject* parent = nullptr);
  // Clears current and writes the list to the history file (failures are
  // ignored).
  ~TFileHistory() override;

  void Add(const QString& path);
  const QString& Current() const { return list_.Current(); }
  const CFileHistoryList& List() const { return list_; }

  // Caption of entry i: "&" + i + " " + the path ('&' in the path doubled,
  // so that it shows as written).
  static QString ItemCaption(int index, const QString& path);

 private:
  void RebuildMenu();
  void OnClickItem(QObject* item);

  CFileHistoryList list_;
  QMenu* menu_;
  OpenFile open_;
  ShowError showError_;
};

}  // namespace tavi
