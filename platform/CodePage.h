#pragma once
// Conversion between the in-memory UTF-16 texts and the code page of the
// text files (CP932 unless the settings name another).
#include <QByteArray>
#include <QString>

namespace tavi {

// The code page files are read and written in. glibc's iconv name; the
// default is "CP932" (not "SHIFT_JIS", which lacks the NEC and IBM
// extension characters that CP932 has).
QByteArray FileCodePage();
void SetFileCodePage(const QByteArray& name);

struct CodePageError {
  bool ok = true;
  // Offset of the first byte (decode) or character (encode) that could not
  // be converted; -1 when the conversion itself could not be set up.
  qsizetype offset = -1;
};

// Decodes bytes of the file code page. Invalid bytes are reported through
// err (the text up to them is returned; each invalid byte becomes U+FFFD so
// nothing after it is lost). The text has room for spare more characters,
// so that appending them does not copy it.
QString DecodeText(const QByteArray& bytes, CodePageError* err = nullptr,
                   const QByteArray& codePage = {}, qsizetype spare = 0);

// Encodes a text into the file code page. A character the code page cannot
// hold is reported through err and written as '?'.
QByteArray EncodeText(const QString& text, CodePageError* err = nullptr,
                      const QByteArray& codePage = {});

// Number of bytes one character (or surrogate pair) takes in the file code
// page, or 0 when the code page cannot hold it.
int EncodedLength(QStringView ch, const QByteArray& codePage = {});

}  // namespace tavi
