// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include "formatoperation.h"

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

bool failWith(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const int err = Core::WriteFileAtomically(path, data);
    if (err != 0 && error)
        *error = QStringLiteral("The file \"%1\" could not be saved: %2.")
                     .arg(shown(path), Core::ErrnoText(err));
    return err == 0;
}

bool WriteFileAtomically(const QString &path, const QByteArray &data, FormatOperation &op)
{
    QString error;
    if (WriteFileAtomically(path, data, &error))
        return true;
    op.warn(error);
    return false;
}

bool OpenFileForReading(QFile &file, qint64 maxBytes, QString *error)
{
    const QString path = file.fileName();
    if (QFileInfo(path).isDir())
        return failWith(
            error, QStringLiteral("\"%1\" is a folder, not a subtitle file.").arg(shown(path)));
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("The file \"%1\" could not be opened: %2.")
                                   .arg(shown(path), file.errorString()));
    if (file.size() > maxBytes)
        return failWith(error, tooLargeText(path, file.size(), maxBytes));
    return true;
}

bool OpenFileForReading(QFile &file, qint64 maxBytes, FormatOperation &op)
{
    QString error;
    if (OpenFileForReading(file, maxBytes, &error))
        return true;
    op.warn(error);
    return false;
}

namespace {

bool readOpened(QFile &file, QByteArray &data, qint64 maxBytes, QString *error)
{
    // One more byte than expected shows a file that grew while it was read.
    data = file.read(file.isSequential() ? maxBytes + 1 : std::min(maxBytes, file.size()) + 1);
    if (data.size() > maxBytes)
        return failWith(error, tooLargeText(file.fileName(), data.size(), maxBytes));
    if (file.error() != QFileDevice::NoError)
        return failWith(error, QStringLiteral("The file \"%1\" could not be read: %2.")
                                   .arg(shown(file.fileName()), file.errorString()));
    return true;
}

} // namespace

bool ReadWholeFile(const QString &path, QByteArray &data, qint64 maxBytes, QString *error)
{
    QFile file(path);
    return OpenFileForReading(file, maxBytes, error) && readOpened(file, data, maxBytes, error);
}

bool ReadWholeFile(QFile &file, QByteArray &data, qint64 maxBytes, FormatOperation &op)
{
    QString error;
    if (readOpened(file, data, maxBytes, &error))
        return true;
    op.warn(error);
    return false;
}

bool ReadWholeFile(const QString &path, QByteArray &data, qint64 maxBytes, FormatOperation &op)
{
    QString error;
    if (ReadWholeFile(path, data, maxBytes, &error))
        return true;
    op.warn(error);
    return false;
}

} // namespace Mq::Formats
