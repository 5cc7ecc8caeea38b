#pragma once
// The file actions of the main window that open data files in windows:
// new and open (any file by its extension, also for the recent-files list),
// loading a position or parameter file into a controller through an
// offline editor, and opening the parameters or positions of a backup.
// What to open is decided by plain functions over the model table; the
// runners then ask the window openers (WindowOpeners.h) for the windows.
#include <QString>

#include <cstdint>

#include "app/WindowOpeners.h"

namespace tavi {

// ---- Model row of a file --------------------------------------------------------

enum class ModelExt { Pnt, Para, Bkup };

// The first model row 0..53 whose position, parameter or backup extension
// equals ext (case ignored); -1 when none. Backup files without a match
// take the undefined row 54.
int FindModelRowByExt(ModelExt kind, const QString& ext);

// ---- Opening any file by its extension ----------------------------------------

struct FileOpenPlan {
  enum Step {
    NoMatch,  // no rule names the extension
    Monitor,  // a servo or press monitor recording
    Para,     // a parameter file (the parameter-kind choice first)
    PrssPrg,  // a press program file (the program choice first)
    Pnt,      // a position file
  };
  Step step = NoMatch;
  WinKind kind = WinKind::EditPnt;  // window to open (PrssPrg: the table; one program opens ProgramSrvPrss)
  int row = -1;                     // model row, -1 for the recordings
  int colSet = 0;                   // column argument of the position reader
  int32_t model = 0;                // model argument of a position editor (row << 16 | column flag)
};

// What OpenFileAuto opens for a path.
FileOpenPlan PlanOpenFileAuto(const QString& path);

// The position editor of a model row for a file: kind, model argument and
// reader column argument (the simple screen always takes column flag 1).
FileOpenPlan PntEditorPlan(int row);

// ---- Runners ---------------------------------------------------------------------

// What the file actions need of the main window besides IWindowHost; the
// methods are those of the main window of the same names.
class IFileHost : public IWindowHost {
 public:
  // save 0 the open dialog; a text "0" leaves a setting, an index below 0
  // leaves the index.
  virtual void PrepFileDlg(int save, const QString& folder, const QString& defaultExt, const QString& filter,
                           int filterIndex, const QString& fileName) = 0;
  // 0 and the chosen path, or -1 when cancelled.
  virtual int ExecFileDlg(int save, QString* path) = 0;
  virtual QString GetFolderDat() const = 0;
  virtual void SetFolderDat(const QString& folder) = 0;
  virtual void AddFileHis(const QString& path) = 0;
  // Counter of the captions of new position tables (a byte).
  virtual uint8_t GetCntNewFile() const = 0;
  virtual void SetCntNewFile(uint8_t n) = 0;
};

// Opens the file in the window its extension names: 0, or -1 / an error
// code. 0 adds the path to the recent files.
int OpenFileAuto(IFileHost& host, const QString& path);

// Caption of the next new position table ("NewFile%02d" of the counter).
QString NewFileCaption(uint8_t counter);

// The filter of the open action: every data file the program opens.
QString FileOpenFilter();

void FileNew1Execute(IFileHost& host);
void FileOpen1Execute(IFileHost& host);
void FileLoadPntExecute(IFileHost& host);
void FileLoadParaExecute(IFileHost& host);
void FileBackupOpenParaExecute(IFileHost& host);
void FileBackupOpenPntExecute(IFileHost& host);
// Press programs: a ".prg" file into the program table, written to a
// controller at once when all programs are chosen; the programs of a
// press backup (".bkx35") into the table.
void FileLoadPrgExecute(IFileHost& host);
void FileBackupOpenPrgExecute(IFileHost& host);

}  // namespace tavi
