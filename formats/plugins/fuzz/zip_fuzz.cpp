// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the archive a plug-in extracts: every entry name is checked before anything is
// written, and what is written stays inside the target folder (here with a cap on the bytes).
#include <formats/plugins/ziputility.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Mq::Formats::Plugins;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("fuzz.zip"));
    const QString target = dir.filePath(QStringLiteral("out"));
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    ExtractLimits limits;
    limits.maxBytes = 1 << 20;
    try {
        ExtractArchive(archive, target, true, limits);
    } catch (const std::exception &) {
    }
    QDir(target).removeRecursively();
    return 0;
}
