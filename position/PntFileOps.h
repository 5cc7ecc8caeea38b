#pragma once
// What the position editor does with files and reports: the model rows a
// position table may take as its format, opening a position file or the
// positions of a backup into a table, saving a table under any model's
// format, and printing it through the report printer.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "data/PntDat.h"
#include "position/PntAsk.h"

namespace tavi {

class CPntTableBase;

class CPntTable;

// ---- Paths and filters ---------------------------------------------------------------------

// A model table text (null: empty).
QString PntStr(const char16_t* s);
// ext equals the table's extension, case ignored (never when empty).
bool PntSameExt(const char16_t* tableExt, const QString& ext);
// The extension of a path's file name from its last '.', the dot included.
QString PntExtOfPath(const QString& path);
// The folder of a path with its trailing '/'.
QString PntFolderOfPath(const QString& path);
// The path with its extension replaced.
QString PntWithExt(const QString& path, const QString& ext);
// The save dialog's filter entry of a model row's position files.
QString PntFilterEntry(int row);

// ---- Formats --------------------------------------------------------------------------------

// Model rows 0..53 that have positions, in table order, without row 17 and
// with row 14 right after row 8; withSmall false also leaves out the small
// position controllers.
std::vector<int> PntFormatRows(bool withSmall);
// The first model row whose position-file extension is ext (case ignored),
// -1 when none.
int PntModelOfExt(const QString& ext);
// The model row of a file to open from its path's extension: the first row
// whose position or backup extension matches (*backup tells which); none:
// a position file of row 3.
int PntModelOfFile(const QString& path, bool* backup);

// ---- Opening ----------------------------------------------------------------------------------

// Reads a position file, a register dump or an old-protocol backup into a
// table of a file (the kind and model row from the extension: the first row
// whose position or backup extension matches; none: a position file of row
// 3). 0, or the reader's error code (the table is then not to be shown).
int ReadPntFileIntoTable(CPntTable& table, const QString& path, bool extended);

// ---- Saving -----------------------------------------------------------------------------------

// The file dialogs and folders of the main window.
class IPntFileUi {
 public:
  virtual ~IPntFileUi() = default;
  // The save dialog: 0 with the chosen path and filter entry (1-based), or
  // -1 when cancelled.
  virtual int SaveDialog(const QString& filter, int index, const QString& folder, const QString& name,
                         const QString& defaultExt, QString* path, int* chosenIndex) = 0;
  // The open dialog: 0 with the chosen path, or -1 when cancelled (or
  // when there is none).
  virtual int OpenDialog(const QString& filter, int index, const QString& folder, QString* path) {
    (void)filter, (void)index, (void)folder, (void)path;
    return -1;
  }
  virtual QString FolderDat() const = 0;
  virtual void SetFolderDat(const QString& folder) = 0;
  virtual void AddFileHis(const QString& path) = 0;
  // The time that dates the file's header.
  virtual QDateTime Now() const { return QDateTime::currentDateTime(); }
};

struct SPntSaveResult {
  int rc = -1;         // 0 written; -1 nothing written (cancelled, declined or reported)
  QString path;        // the file written
  int badPnt = -1;     // a row that does not convert: the cell to show
  int badCol = -1;
};

// The save command of a position editor. name: the name the dialog
// proposes (without folder). A table of a file is offered every model's
// format; a table of an axis its own. Checks every row before anything is
// written (290 at the first refused cell); an extension that names no
// model gives message 1206; a format without the extended columns asks
// 1870; fewer positions ask 353. On success the folder is remembered, the
// file joins the history, ModelIdxFile takes the file's model and a table
// of a file loses its change marks.
SPntSaveResult SavePntTable(CPntTable& table, IPntFileUi& ui, IPntAsk& ask, const QString& name);

// The steps of a save both editors share, over what differs between them:
// the model rows offered (a table of an axis its own), the rows a target
// model takes, the check of the rows going out (it reports a refusal
// itself and names the cell) and the writing of the file.
struct SPntSaveSteps {
  std::vector<int> rows;
  std::function<int(int maxPnt)> limit;
  std::function<int(int n, int* badPnt, int* badCol)> check;
  std::function<int(const QString& path, int n, int model)> write;
};
SPntSaveResult SaveTableFile(CPntTableBase& table, IPntFileUi& ui, IPntAsk& ask, const QString& name,
                             const SPntSaveSteps& steps);

// Writes positions 0..n-1 that have a position into a file of the model
// row in its layout: 0, 268 or 259.
int WritePntTableFile(const CPntTable& table, const QString& path, int n, int fileModel, const QDateTime& when);

// ---- Printing -----------------------------------------------------------------------------------

// The report printer as the position editor uses it.
class IPntReport {
 public:
  virtual ~IPntReport() = default;
  // The print settings dialog: true on OK.
  virtual bool SettingsDialog() = 0;
  virtual void SetFontSize(int points) = 0;
  virtual void SetPositionDataDec(int axis, int model, int count, const SPntDat* recs, const QString& title,
                                  int decimals) = 0;
  virtual void PrintPositionTable() = 0;
  virtual void PrintPositionTableExt() = 0;
};

// The print command: 0 printed; -1 nothing printed (cancelled, no defined
// position, or a row that does not convert: 290 reported, *badPnt and
// *badCol name the cell).
int PrintPntTable(CPntTable& table, IPntReport& report, IPntAsk& ask, const QString& title, int* badPnt,
                  int* badCol);

}  // namespace tavi
