#pragma once
// The save-format dialog of waveform recordings: which formats a save
// writes (the binary recording, the CSV export or both) and whether the
// dialog is shown again at the next save. The choice lives in
// EnvSetting.SetFileSav1: bit 0 do not ask, bit 1 binary, bit 2 CSV.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tavi {

enum SetFileSavBits : uint32_t {
  kFileSavDontAsk = 1u << 0,
  kFileSavBinary = 1u << 1,
  kFileSavCsv = 1u << 2,
};

class TSetFileSav_MonitSrvBufForm : public QDialog {
  Q_OBJECT

 public:
  // hideHint: hide the note that the choice can be changed in the
  // application settings (the settings dialog is that place).
  TSetFileSav_MonitSrvBufForm(QWidget* owner, bool hideHint, const QFont& font);

  // Modal results: 1 OK (the choice stored), 2 Cancel (nothing stored).
  void reject() override;

  QLabel* lblNtcSlctFrmt = nullptr;
  QCheckBox* chkSlct_bsmks = nullptr;
  QLabel* lblExplain_bsmks = nullptr;
  QLabel* lblExplain_bsmks2 = nullptr;
  QCheckBox* chkSlct_csv = nullptr;
  QLabel* lblExplain_csv = nullptr;
  QLabel* lblExplain_csv2 = nullptr;
  QCheckBox* chkDontAskNextTime = nullptr;
  QLabel* lblInfoHowToModify = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void btnOKClick();
  void btnCancelClick();
};

// Where a save of a recording goes: the formats of the settings (the
// dialog above first, unless "do not ask" is stored with a format), the
// path chosen in the main window's save dialog, and the engine's overwrite
// question for every file to be written.
struct SMonitSaveTarget {
  bool Binary = false, Csv = false;
  QString Path;  // as chosen
  QString Base;  // without its extension: Base + binExt, Base + ".csv"
};
// title: the filter's caption; binExt: the binary recording's extension;
// confirm: the engine's ConfirmOverwrite (binary, csv, path), 1 to go on.
// False when the user cancelled anywhere.
bool AskMonitSaveTarget(QWidget* owner, const QString& title, const QString& binExt,
                        const std::function<int(int, int, const QString&)>& confirm, SMonitSaveTarget* out);

// Writes what the target names: the binary recording (Base + binExt, through
// saveBin; one written is handed to added when that is set) and the CSV
// (Base + ".csv", through saveCsv). 0, or the writers' failures or-ed.
int WriteMonitSaveTarget(const SMonitSaveTarget& t, const QString& binExt,
                         const std::function<int(const QString&)>& saveBin,
                         const std::function<int(const QString&)>& saveCsv,
                         const std::function<void(const QString&)>& added);

// The CSV beside a recording: its folder and base name with ".csv".
QString CsvBesideFile(const QString& fileName);

}  // namespace tavi
