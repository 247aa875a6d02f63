// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

namespace Mq::App {

// Only the end of the name is compared, ignoring case, so "a.PAC" counts, and so does a bare
// ".pac".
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
    // Starting at 1 skips arguments[0], the program.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Checked apart from the file test, so "x-nologo.pac" sets noLogo and can also be taken as
        // the file.
        if (arg.contains(QLatin1String("nologo")))
            options.noLogo = true;
        // Only the first startup name is taken. Later ones fall to the else branch and are ignored
        // like any other name.
        if (!options.fileFound && IsStartupFileName(arg)) {
            options.file = arg;
            options.fileFound = true;
        } else if (!arg.startsWith(QLatin1Char('-')) && !arg.contains(QLatin1String("nologo")) &&
                   !arg.isEmpty()) {
            options.ignored.append(arg);
        }
    }
    return options;
}

QString IgnoredFilesMessage(const CommandLineOptions &options)
{
    QStringList lines;
    for (const QString &name : options.ignored) {
        // A startup name here can only be a later one, so its message says only the first is
        // opened.
        lines.append(
            IsStartupFileName(name)
                ? QStringLiteral("Not opened: %1\nOnly the first file named is opened.").arg(name)
                : QStringLiteral("Not opened: %1\nOnly PAC, RAC and Scantitling (.890) "
                                 "files are opened when the editor starts; use "
                                 "File > Open for other files.")
                      .arg(name));
    }
    // Joined with newlines; an empty ignored list gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace Mq::App
