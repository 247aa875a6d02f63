// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include <QFile>
#include <QSaveFile>

namespace Mq::Formats {

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool ReadWholeFile(const QString &path, QByteArray &data, qint64 maxBytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("File is too large");
        return false;
    }
    data = file.read(maxBytes + 1);
    if (data.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("File is too large");
        return false;
    }
    return true;
}

} // namespace Mq::Formats
