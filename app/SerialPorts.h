#pragma once
// The serial devices the settings dialog offers, found from the device
// folder without opening any of them (opening a port can toggle its control
// lines or disturb the program that holds it).
#include <QString>
#include <QStringList>

namespace tavi {

struct SerialScanDirs {
  QString dev = QStringLiteral("/dev");              // device nodes
  QString sysTty = QStringLiteral("/sys/class/tty");  // kernel's view of them
};

// Device nodes named ttyS<n>, ttyUSB<n> or ttyACM<n>, in that order of
// kinds and by number. Without all, an on-board port ttyS<n> counts only
// when the kernel found a UART behind it (its "type" is not 0); USB ports
// exist only while their adapter is plugged in. With all, every node of
// those names is listed.
QStringList ListSerialDevices(bool all, const SerialScanDirs& dirs = {});

// The devices found and the configured device (kept even when absent, so
// that a link made by the simulator or an adapter unplugged for the moment
// still shows), ordered by kind and number; paths of other names follow in
// their order.
QStringList PortListWith(const QStringList& found, const QString& configured, const SerialScanDirs& dirs = {});

// The device that stands for port number n of the settings file
// ("Port:COM<n>"): ttyS<n-1>. Empty for n outside 1..256.
QString ComPortDevice(int n, const SerialScanDirs& dirs = {});
// The port number of such a device, 0 for any other path.
int ComPortOfDevice(const QString& path, const SerialScanDirs& dirs = {});

}  // namespace tavi
