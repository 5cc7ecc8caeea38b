#pragma once
// Printing a backup file without a controller: its positions, its
// parameters (the system table in maker mode only) and a servo press's
// programs, each table a print job of its own, after the print settings
// dialog (and, for programs, the range of programs).
namespace tavi {

class IFileHost;

void FileBackupPrintExecute(IFileHost& host);

}  // namespace tavi
