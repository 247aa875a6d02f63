// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's command line: any argument containing "nologo" (case-sensitive) suppresses the
// splash; the first argument whose extension is ".pac", ".rac" or ".890" is the file to open.
// Names are kept as given (file systems are case-sensitive); only extensions ignore case. Every
// other name (an argument that is no option) is not opened, and the subtitler is told why.
// Thread: any.
#pragma once

#include <QString>
#include <QStringList>

namespace Mq::App {

struct CommandLineOptions
{
    bool noLogo = false;
    bool fileFound = false;
    QString file;
    // The names given that are not opened, in order: other kinds of file, and every startup file
    // after the first.
    QStringList ignored;
};

// arguments[0] is the program and is never taken as the file.
CommandLineOptions ParseCommandLine(const QStringList &arguments);

// True for a name ending in ".pac", ".rac" or ".890" in any case.
bool IsStartupFileName(const QString &name);

// What the subtitler is told about the names not opened, one line each; empty when none.
QString IgnoredFilesMessage(const CommandLineOptions &options);

} // namespace Mq::App
