// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"

#include <core/atomicfile.h>

#include <QFile>

namespace Mq::Formats {

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const int err = Core::WriteFileAtomically(path, data);
    if (err != 0 && error)
        *error = Core::ErrnoText(err);
    return err == 0;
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
