#pragma once
// The report printer: the table print engine with the data of one report
// and the layout of each kind of report (position tables, parameter lists,
// the alarm list). A caller shows the print settings dialog, loads the data
// and calls one report; a report returns 0, or -1 when its job could not
// start or failed (the failure is told once, see CPrint::SetErrorHandler).
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/AxisData.h"
#include "data/PntDat.h"
#include "data/PrssPrg.h"
#include "data/files/ParaSet.h"
#include "print/DRPrintFrana.h"
#include "print/Print.h"

namespace tavi {

// One column of a position table as the reports read it from the position
// editors' column tables: title and unit message numbers (-1 none), data
// alignment, smallest value, digits and decimals.
struct SRptPntCol {
  int32_t Title = -1;
  int32_t Unit = -1;
  uint8_t Align = kAlignRight;
  int32_t Min = 0;
  uint8_t Digits = 0;
  uint8_t Decimals = 0;
};
constexpr int kQntRptPntColExt = 17;
constexpr int kQntRptPntColDova = 11;

// The alarm list as its window shows it: the grid's cells and column
// widths (screen pixels) with the width of "W" on the grid's canvas, the
// alarm history words (word 9: the address of the data of a run-time data
// error), the controller ID and the manufacturing information words.
struct SAlarmListPrint {
  int ColCount = 0;
  int RowCount = 0;         // header row included
  int FixedColCount = 0;
  std::vector<QStringList> Cells;  // [row][column]
  std::vector<int> ColWidthPx;
  int GridWidthW = 1;       // width of "W" on the grid's canvas
  int32_t AlmHist[kQntAlmHist] = {};
  uint32_t SoftVersion = 0;
  int32_t MfgInfo[kQntMfgInfo] = {};
};

// The press program items as the press program report reads them (the
// press editors' item table): label text number, item group (0..6) and
// decimals, the comment's width, and the value of a number item in a
// record.
constexpr int kQntRptPrssItem = 51;
struct SRptPrssItem {
  int16_t LabelMsg = 0;
  int8_t Group = 0;
  uint8_t Decimals = 0;
  uint8_t Digits = 0;
};
struct SRptPrssTbl {
  std::array<SRptPrssItem, kQntRptPrssItem> Items{};
  int32_t (*Value)(const SPrssPrg& rec, int item) = nullptr;
};

class CDRPrint : public CPrint {
 public:
  CDRPrint();
  ~CDRPrint() override;

  // The column tables of the position reports (extended set and small
  // controllers), given once by the program.
  void SetPntColTables(const std::array<SRptPntCol, kQntRptPntColExt>& ext,
                       const std::array<SRptPntCol, kQntRptPntColDova>& dova);
  // The link protocol for the alarm list (0 ASCII, 1 Modbus) and the maker
  // option for the information-area title; read from the settings unless
  // set.
  void SetProtocol(int prt) { prt_ = prt; }
  void SetMakerTitle(int on) { maker_ = on; }

  // ---- Positions --------------------------------------------------------------------------------------
  void SetPositionDataDec(int axis, int modelIdx, int count, const SPntDat* recs, const QString& fileName,
                          int decimals);
  void SetPositionData(int axis, int modelIdx, int count, const SPntDat* recs, const QString& fileName);
  int PrintPositionTable();
  int PrintPositionTableExt();
  int PrintPositionTableDova(int pattern);

  // ---- Parameters -------------------------------------------------------------------------------------
  void SetSysParams(int axis, int modelIdx, int count, const int32_t* values, const QString& fileName);
  void SetUserParams(int axis, int modelIdx, int count, const int32_t* values, const QString& fileName);
  int PrintSysParams(int format);
  int PrintUserParams();
  int PrintSysParamsModbus(int axis, int modelIdx, int format, const SParaDataSet& set, const QString& fileName);
  int PrintUserParamsModbus(int axis, int modelIdx, int paraSet, const SParaDataSet& set, const QString& fileName);

  // ---- Press programs ---------------------------------------------------------------------------------
  // One page per defined program of the range. Before any job: -1 (told
  // through the error handler) when a page holds fewer than its 32 rows,
  // or when no program of the range is defined.
  void SetPrssItemTable(const SRptPrssTbl& tbl) { prssTbl_ = tbl; }
  void SetPressPrograms(int axis, int first, int last, const SPrssPrg* recs, const QString& fileName);
  int PrintPressProgram();
  std::array<SPrssPrg, kQntPrssPrgMax> PrssPrg{};
  int NoPrgStart = 0;
  int NoPrgEnd = 0;

  // ---- Frequency tool ---------------------------------------------------------------------------------
  // A list or graph of the frequency tool. The font, margins, row spacing
  // and orientation of the printer are its own during the job and come
  // back afterwards. -1 (told through the error handler) when a page holds
  // no data row of the list, the chart cannot be drawn or a step fails.
  int PrintFrana(const SFranaPrtJob& job);

  // ---- Alarm list -------------------------------------------------------------------------------------
  int PrintAlarmList(int axis, int modelIdx, const SAlarmListPrint& list);

  // The loaded fields.
  int Axis = -1;
  int ModelIdx = 0;
  int QntDat = 0;
  std::array<int32_t, 48> SysParaVal{};
  std::array<int32_t, kQntParaRow> UserParaVal{};
  std::vector<SPntDat> PntDat;
  QString FileName;
  int DecPos = 2;

 private:
  // Title line 1 from a format with the model's name; title line 2 for an
  // axis or a file.
  QString Title1(int msg, int modelIdx) const;
  QString Title2(int axis, const QString& fileName) const;
  // Begins the job, prints rows 1..n through row(i) and ends the job; any
  // failure drops the job. row returns 0 or -1.
  template <class RowFn>
  int RunReport(int rows, RowFn row);
  // A report of these rows, its columns widened to their widest texts.
  int RunRows(const std::vector<QStringList>& rows);
  int PrintPntRuns(int cols, int framedCol, const std::vector<int>& firstOfRow, const std::vector<int>& lastOfRow,
                   const std::function<QStringList(int pnt)>& used, const std::function<QString(int pnt)>& unusedFirst);
  void SetPntColLayout(const std::vector<const SRptPntCol*>& cols, int extraLenDigit);
  int Protocol() const;

  std::array<SRptPntCol, kQntRptPntColExt> colExt_{};
  std::array<SRptPntCol, kQntRptPntColDova> colDova_{};
  int prt_ = -1;
  int maker_ = -1;
  SRptPrssTbl prssTbl_;
  int PrintPrssPage(const SPrssPrg& rec, int prg);
  int PrintGraphFrana(const SFranaPrtJob& job, bool frameOk);
  int PrintListFrana(const SFranaPrtJob& job, int groups, int w0, int w1, const std::function<bool()>& pageFrame);
};

// The program's one report printer (null until the main window creates it).
extern CDRPrint* pDRPrint;

// Parameter value texts of the reports.
QString ParaValueText(int32_t value, int format);  // 0 "%d", 1 "%u", else "%08X"
QString UserParaText(int32_t value, uint8_t radix, uint8_t decimals, uint8_t digits, int width);
// "[%-4ls] %ls" and, for a record of a repeated table, "[%ls%d] %ls(%d)".
QString ParaNameMnem(const QString& mnem, const QString& name, int record);

}  // namespace tavi
