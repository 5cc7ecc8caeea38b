#pragma once
// Golden pictures of the press program editor's widgets: pixels whose
// channels differ by more than 48 may make up 0.3 % (text is drawn a shade
// differently from machine to machine). TAVI_UPDATE_GOLDEN rewrites them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>

namespace tavi::test {

inline void ExpectGoldenImage(const QImage& image, const QString& dir, const QString& name) {
  const QString path = dir + u'/' + name + QStringLiteral(".png");
  if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
  }
  const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
  ASSERT_EQ(golden.size(), image.size());
  const QImage got = image.convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x) {
      const QRgb a = got.pixel(x, y), b = golden.pixel(x, y);
      differing += std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 ||
                   std::abs(qBlue(a) - qBlue(b)) > 48;
    }
  }
  EXPECT_LE(differing, got.width() * got.height() * 3 / 1000) << name.toStdString();
}

// Pixels of one colour within an area.
inline int CountColour(const QImage& image, QRgb colour) {
  const QImage im = image.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < im.height(); ++y) {
    for (int x = 0; x < im.width(); ++x) n += (im.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

}  // namespace tavi::test
