#pragma once
// Reading and writing whole text files: CP932 without BOM, line ends as
// they stand. Failures come back as the fault numbers the reports use
// (52 bad name, 53 not found, 75 access, 76 path not found, 62 not a
// complete text, 61 disk full, 57 device error) with the system's reason.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace morva::textfile {

struct ReadResult {
    QString text;
    qint64 bytes = 0;   // length of the file in bytes
    int fault = 0;      // 0: read and decoded
    QString why;        // the system's or the decoder's reason
};
ReadResult read(const QString& path);

struct WriteResult {
    int fault = 0;
    QString why;   // the reason, with the file or folder it concerns
    qsizetype badIndex = -1;   // >= 0: this character has no CP932 code; nothing written
};
// Writes the encoded text through the safe save (text/safe_write.h): a
// failure at any point leaves the old file as it was. An existing target
// keeps its permission bits; `perms`, when given, is applied instead (a
// settings file that holds a key).
WriteResult write(const QString& path, const QString& text,
                  QFileDevice::Permissions perms = {});

// Writes all bytes through the safe save (base/safe_write.h): a failure
// leaves the old file as it was. An existing target keeps its permission
// bits. 0 or the fault number (52, 61, 75, 76, 57) with the reason.
int writeBytes(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// Whether a fault number is one of the "file not found" family.
inline bool isFileFault(int n) { return n == 52 || n == 53 || n == 75 || n == 76; }

// The fault number of a failed safe save (its errno value).
int writeFault(int err);

// The label text of the "file not found" family, with the reason after it.
QString notFoundText(const QString& why);

// The fault number for a path that cannot be opened (read or write).
int openFault(const QString& path, bool forWriting);

} // namespace morva::textfile
