// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

namespace Mq::App {

bool IsStartupFileName(const QString &name)
{
    for (const char *ext : {".pac", ".rac", ".890"}) {
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

CommandLineOptions ParseCommandLine(const QStringList &arguments)
{
    CommandLineOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg.contains(QLatin1String("nologo")))
            options.noLogo = true;
        if (!options.fileFound && IsStartupFileName(arg)) {
            options.file = arg;
            options.fileFound = true;
        }
    }
    return options;
}

} // namespace Mq::App
