/*
 * Lists serial device nodes by name and translates between port numbers and ttyS paths. One name
 * parser serves the listing, the sorting and the translation, so they agree on which names count
 * as ports. The folders come in as a parameter.
 */
#include "app/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tavi {
namespace {

// The position in this table is the first sort key in PortListWith, whose loop runs over exactly
// three kinds.
const char* const kKinds[] = {"ttyS", "ttyUSB", "ttyACM"};

// Number after the kind's prefix, -1 when the name is not of that kind.
int NumberOf(const QString& name, const QString& prefix) {
  if (!name.startsWith(prefix)) return -1;
  const QString digits = name.mid(prefix.size());
  // Four digits at most keep toInt within range; a bare "ttyS" is refused.
  if (digits.isEmpty() || digits.size() > 4) return -1;
  for (QChar c : digits)
    if (!c.isDigit()) return -1;
  return digits.toInt();
}

bool UartPresent(const QString& name, const SerialScanDirs& dirs) {
  QFile type(QDir(QDir(dirs.sysTty).filePath(name)).filePath(QStringLiteral("type")));
  // Without the kernel's view the node itself must do.
  if (!type.open(QIODevice::ReadOnly)) return true;
  return type.readAll().trimmed() != "0";
}

}  // namespace

QStringList ListSerialDevices(bool all, const SerialScanDirs& dirs) {
  QStringList out;
  // Device nodes are listed only with QDir::System.
  const QStringList names = QDir(dirs.dev).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
  for (const char* kind : kKinds) {
    const QString prefix = QString::fromLatin1(kind);
    std::vector<std::pair<int, QString>> found;
    for (const QString& name : names) {
      const int n = NumberOf(name, prefix);
      if (n < 0) continue;
      if (!all && prefix == QLatin1String("ttyS") && !UartPresent(name, dirs)) continue;
      found.emplace_back(n, name);
    }
    // Sorts by number, not by text: ttyS2 comes before ttyS10.
    std::sort(found.begin(), found.end());
    for (const auto& f : found) out << QDir(dirs.dev).filePath(f.second);
  }
  return out;
}

QStringList PortListWith(const QStringList& found, const QString& configured, const SerialScanDirs& dirs) {
  QStringList all = found;
  if (!configured.isEmpty() && !all.contains(configured)) all << configured;
  // Sort key: kind 0..2 and number for the device folder's ports, 3 for others.
  auto key = [&dirs](const QString& path) {
    const QFileInfo fi(path);
    if (QDir::cleanPath(fi.absolutePath()) == QDir::cleanPath(dirs.dev)) {
      for (int k = 0; k < 3; ++k) {
        const int n = NumberOf(fi.fileName(), QString::fromLatin1(kKinds[k]));
        if (n >= 0) return std::pair<int, int>(k, n);
      }
    }
    return std::pair<int, int>(3, 0);
  };
  // Stable, because all other paths share the key (3, 0) and must keep their order.
  std::stable_sort(all.begin(), all.end(), [&](const QString& a, const QString& b) { return key(a) < key(b); });
  return all;
}

QString ComPortDevice(int n, const SerialScanDirs& dirs) {
  if (n < 1 || n > 256) return QString();
  // Port 1 is ttyS0, port 256 is ttyS255.
  return QDir(dirs.dev).filePath(QStringLiteral("ttyS") + QString::number(n - 1));
}

int ComPortOfDevice(const QString& path, const SerialScanDirs& dirs) {
  const QFileInfo fi(path);
  if (QDir::cleanPath(fi.absolutePath()) != QDir::cleanPath(dirs.dev)) return 0;
  const int k = NumberOf(fi.fileName(), QStringLiteral("ttyS"));
  // ttyS0 gives 1 and ttyS255 gives 256; ttyS256 and ttyUSB0 give 0.
  return k >= 0 && k < 256 ? k + 1 : 0;
}

}  // namespace tavi
