// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstrun.h"

#include <core/logging.h>

#include <QDir>
#include <QFile>

namespace Mq::App {

void PrepareSubtitleFolder(const QString &subtitleFolder, const QString &dataFolder)
{
    if (!QDir().mkpath(subtitleFolder)) {
        Core::LogLine(QStringLiteral("Preferences: subtitle folder not created: ") +
                      subtitleFolder);
        return;
    }
    for (const char *file : {"welcome.pac", "dummy.pac"}) {
        const QString source = QDir(dataFolder).filePath(QLatin1String(file));
        const QString target = QDir(subtitleFolder).filePath(QLatin1String(file));
        // The samples are optional: a build without them simply has none to copy.
        if (!QFile::exists(source) || QFile::exists(target))
            continue;
        if (!QFile::copy(source, target))
            Core::LogLine(QStringLiteral("Preferences: not copied: ") + source);
    }
}

} // namespace Mq::App
