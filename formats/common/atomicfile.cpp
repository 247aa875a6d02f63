// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include <core/atomicfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Mq::Formats {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One decimal below 10 MB and none above: 1,572,864 bytes gives "1.5", and 20 MB gives "20".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f',
                           bytes < 10 * 1024 * 1024 ? 1 : 0);
}

QString tooLargeText(const QString &path, qint64 size, qint64 maxBytes)
{
    return QStringLiteral("The file \"%1\" is too large to be a subtitle file of this kind (%2 MB; "
                          "at most %3 MB).")
        .arg(shown(path), megabytes(size), megabytes(maxBytes));
}

Core::Error failure(const QString &reason)
{
    return Core::Error{reason};
}

Core::Result<void> savedOrWhy(const QString &path, const Core::Result<void> &written)
{
    // Success passes through unchanged. A failure has its reason wrapped in a sentence that names
    // the file.
    if (written)
        return written;
    return failure(QStringLiteral("The file \"%1\" could not be saved: %2.")
                       .arg(shown(path), written.error()));
}

} // namespace

Core::Result<void> WriteFileAtomically(const QString &path, const QByteArray &data)
{
    return savedOrWhy(path, Core::WriteFileAtomically(path, data));
}

Core::Result<void> CommitFile(Core::AtomicFileWriter &writer, const QString &path)
{
    return savedOrWhy(path, writer.commit());
}

Core::Result<void> OpenFileForReading(QFile &file, qint64 maxBytes)
{
    const QString path = file.fileName();
    // Checked before open so that a folder gets its own message rather than a generic open error.
    if (QFileInfo(path).isDir())
        return failure(QStringLiteral("\"%1\" is a folder, not a subtitle file.").arg(shown(path)));
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("The file \"%1\" could not be opened: %2.")
                           .arg(shown(path), file.errorString()));
    // Checked after open so that a file that cannot be opened reports that failure, not its size.
    if (file.size() > maxBytes)
        return failure(tooLargeText(path, file.size(), maxBytes));
    return Core::Success();
}

Core::Result<QByteArray> ReadWholeFile(QFile &file, qint64 maxBytes)
{
    // One more byte than expected shows a file that grew while it was read.
    QByteArray data =
        file.read(file.isSequential() ? maxBytes + 1 : std::min(maxBytes, file.size()) + 1);
    // The message reports the bytes actually read, not the size found at open.
    if (data.size() > maxBytes)
        return failure(tooLargeText(file.fileName(), data.size(), maxBytes));
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("The file \"%1\" could not be read: %2.")
                           .arg(shown(file.fileName()), file.errorString()));
    return data;
}

Core::Result<QByteArray> ReadWholeFile(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    // An open failure already names the file, so it is returned unchanged.
    if (const Core::Result<void> opened = OpenFileForReading(file, maxBytes); !opened)
        return opened.failure();
    return ReadWholeFile(file, maxBytes);
}

} // namespace Mq::Formats
