// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and writes for the formats. Writes go through the core's atomic writer (a
// temporary file in the same folder, then a rename; a symbolic link is written through): a failed
// write leaves the old file intact and returns false with the reason. Reasons are whole sentences
// that name the file, ready to show.
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace Mq::Formats {

class FormatOperation;

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
// The same, with the reason of a failure added to the operation's warnings.
bool WriteFileAtomically(const QString &path, const QByteArray &data, FormatOperation &op);

// Opens the file (named in it) for reading: false with the reason when it is a folder, cannot be
// opened or is larger than maxBytes. For readers that stream the file instead of holding it whole.
bool OpenFileForReading(QFile &file, qint64 maxBytes, QString *error);
bool OpenFileForReading(QFile &file, qint64 maxBytes, FormatOperation &op);

// Reads a whole file of at most maxBytes; false (with the reason) when it cannot, or is larger.
bool ReadWholeFile(const QString &path, QByteArray &data, qint64 maxBytes,
                   QString *error = nullptr);
bool ReadWholeFile(const QString &path, QByteArray &data, qint64 maxBytes, FormatOperation &op);
// The rest of a file opened by OpenFileForReading (a pipe, whose size was not known).
bool ReadWholeFile(QFile &file, QByteArray &data, qint64 maxBytes, FormatOperation &op);

} // namespace Mq::Formats
