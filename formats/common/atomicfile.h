// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and writes for the formats. Writes go through the core's atomic writer (a
// temporary file in the same folder, then a rename; a symbolic link is written through): a failed
// write leaves the old file intact. Each returns a Result whose error is a whole sentence that
// names the file, ready to show; a reader or writer passes it to FormatOperation::succeeded, which
// adds a failure to the operation's warnings.
#pragma once

#include <core/result.h>

#include <QByteArray>
#include <QString>

class QFile;

namespace Mq::Core {
class AtomicFileWriter;
}

namespace Mq::Formats {

Core::Result<void> WriteFileAtomically(const QString &path, const QByteArray &data);

// The commit of a file written piece by piece to path, its failure worded as above.
Core::Result<void> CommitFile(Core::AtomicFileWriter &writer, const QString &path);

// Opens the file (named in it) for reading: fails when it is a folder, cannot be opened or is
// larger than maxBytes. For readers that stream the file instead of holding it whole.
Core::Result<void> OpenFileForReading(QFile &file, qint64 maxBytes);

// Reads a whole file of at most maxBytes; fails when it cannot, or it is larger.
Core::Result<QByteArray> ReadWholeFile(const QString &path, qint64 maxBytes);
// The rest of a file opened by OpenFileForReading (a pipe, whose size was not known).
Core::Result<QByteArray> ReadWholeFile(QFile &file, qint64 maxBytes);

} // namespace Mq::Formats
