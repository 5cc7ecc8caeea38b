#pragma once
// The frequency tool's prints on the report printer: one list or graph job
// fed a plain record the caller fills (titles, conditions, the rows'
// texts, the chart's drawing), and the page arithmetic of the lists.
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace tavi {

// Column groups of 37 characters (15 + 15 + a 4-character gap, the last
// gap left off) across a page: the most G with leftPx + widthW x (37 G - 5)
// within pageWidthPx, and at least one even when none fits whole.
int CalcQntGroupPrtFrana(int leftPx, int widthW, int pageWidthPx);

// Conditions rows taken by each list's table (c: its heading and rows).
constexpr int kQntRowCondSmpl = 2, kQntRowCondTrgt = 7, kQntRowCondRslt = 5;

// Pages of a list of rows first..end-1 in `groups` groups, the first page
// also holding c condition rows and three more, later pages two heading
// rows of rowsPerPage: 1 when everything fits the first page, else
// 1 + ceil(rest / (groups x (rowsPerPage - 2))). -1 when a page holds no
// data row (rowsPerPage - c - 3 or rowsPerPage - 2 below 1) or groups < 1.
int CalcQntPagePrtFrana(int end, int first, int c, int groups, int rowsPerPage);

// One print of the frequency tool.
struct SFranaPrtJob {
  bool Graph = false;  // a graph (landscape) or a list (portrait)
  QString JobName;     // the document's name
  QString Title1, Title2;
  QFont Font;          // the tool window's font
  // The condition table: its heading, the value column's heading and the
  // (label, value) rows.
  QString CondHead, CondValHead;
  std::vector<std::pair<QString, QString>> Cond;
  // Lists: the two column headings and the texts of rows First..End-1.
  QString HeadX, HeadY;
  int First = 0;
  int End = 0;
  std::function<QString(int k)> TextX, TextY;
  // Graphs: draws the chart into the rectangle; 0 or -1.
  std::function<int(QPainter* painter, const QRect& rect)> Draw;
};

}  // namespace tavi
