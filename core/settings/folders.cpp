// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders.h"

#include <QDir>
#include <QStandardPaths>

namespace Mq::Core {

void GetDocumentsFolder(QString &folder)
{
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location means the platform names no documents folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    // Removes a trailing separator and resolves "." and ".." parts.
    folder = QDir::cleanPath(folder);
}

} // namespace Mq::Core
