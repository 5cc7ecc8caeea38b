#pragma once
// What the raw command test window sends: one request typed by hand, in the
// protocol in force, to a connected axis; the reply shows only in the
// communication log. Plain functions, no window.
//
// Modbus: the frame from the station address to the last data byte in
// hexadecimal (2..512 characters, whole bytes); the communication thread
// adds the CRC. ASCII: bytes 1..12 of the frame (axis digit, command,
// data); the frame gets STX, its check sum and ETX here.
#include <QString>
#include <QStringList>

namespace tavi {

constexpr int kProtocolHistory = 10;

// The last texts sent, newest first, for the life of the process.
QStringList& ProtocolHistory();

// Whether a typed character is taken into the text: under Modbus only
// hexadecimal digits, Enter and Backspace; under ASCII every key.
bool ProtocolKeyAccepted(QChar ch, int protocol);

// Queues the text on the priority queue: 0 once queued (a full queue is
// not reported: the request is then simply not sent), or 290 (input data
// error) for a text of the wrong length or kind, an address that names no
// axis, or an axis that is not connected.
int SendProtocolText(const QString& text, int protocol);

// The combo list after a text was sent: an equal entry removed, the list
// cut to nine, the text put first. The first ten become the history.
QStringList ProtocolListAfterSend(const QStringList& list, const QString& text);

}  // namespace tavi
