// Runs every file of the given corpus folders through one fuzz target
// (FuzzOne). A crash or a sanitizer report fails the run; an empty or
// missing corpus fails it too, so a moved folder is noticed.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int FuzzOne(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const QDir dir(QString::fromLocal8Bit(argv[i]));
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name)) {
      QFile f(fi.filePath());
      if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fi.filePath()));
        return 1;
      }
      const QByteArray bytes = f.readAll();
      FuzzOne(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
      ++files;
    }
  }
  std::printf("%d corpus files replayed\n", files);
  return files > 0 ? 0 : 1;
}
