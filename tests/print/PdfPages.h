#pragma once
// PDF pages as pictures (pdftoppm) compared with golden pictures. With
// TAVI_UPDATE_GOLDEN=1 in the environment the goldens are written instead.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tavi {

inline bool HavePdftoppm() { return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(); }

// The pages of a PDF file as grey pictures at 72 dpi.
inline std::vector<QImage> PdfPages(const QString& pdf) {
  QTemporaryDir dir;
  QProcess::execute(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"), QStringLiteral("-png"), pdf,
                     dir.filePath(QStringLiteral("p"))});
  std::vector<QImage> pages;
  QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
  for (const QString& f : files) pages.push_back(QImage(dir.filePath(f)).convertToFormat(QImage::Format_Grayscale8));
  return pages;
}

// Share of pixels that differ by more than 64 grey levels.
inline double PageDiff(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1.0;
  int64_t bad = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* pa = a.constScanLine(y);
    const uchar* pb = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x) bad += std::abs(int(pa[x]) - int(pb[x])) > 64;
  }
  return double(bad) / (double(a.width()) * a.height());
}

// Compares pages first..first+count-1 (all pages for count < 0) of the PDF
// with golden/<name>-<page>.png, and the page count with `pages` when it
// is not negative.
inline void ExpectGoldenPages(const QString& goldenDir, const QString& name, const QString& pdf, int pages,
                              int count = -1) {
  const std::vector<QImage> got = PdfPages(pdf);
  ASSERT_FALSE(got.empty()) << "no pages in " << pdf.toStdString();
  if (pages >= 0) {
    EXPECT_EQ(int(got.size()), pages) << name.toStdString();
  }
  const int n = count < 0 ? int(got.size()) : std::min<int>(count, int(got.size()));
  const bool update = qEnvironmentVariableIntValue("TAVI_UPDATE_GOLDEN") == 1;
  for (int i = 0; i < n; ++i) {
    const QString file = QStringLiteral("%1/%2-%3.png").arg(goldenDir, name).arg(i + 1);
    if (update) {
      QDir().mkpath(goldenDir);
      got[i].save(file);
      continue;
    }
    const QImage want = QImage(file).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(want.isNull()) << "missing golden " << file.toStdString();
    EXPECT_LT(PageDiff(got[i], want), 0.002) << file.toStdString();
  }
}

}  // namespace tavi
