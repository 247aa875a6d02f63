// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstdocument.h"

namespace Mq::App {

std::optional<FirstDocument> OpenFirstDocument(const CommandLineOptions &commandLine,
                                               const QStringList &recentFiles, bool reloadOldFile,
                                               const DocumentOpener &open)
{
    // Returns nothing only when there is no command-line file and reload is off or the recent list
    // is empty. A command-line file alone still brings the recent files in as fallbacks.
    if (!commandLine.fileFound && !(reloadOldFile && !recentFiles.isEmpty()))
        return std::nullopt;
    QStringList candidates;
    if (commandLine.fileFound)
        candidates << commandLine.file;
    // Recent files follow in list order. One that is also the command-line file is tried a second
    // time.
    candidates << recentFiles;
    FirstDocument result;
    for (const QString &file : candidates) {
        // Each attempt reads into its own document, which is discarded if open returns false.
        auto attempt = std::make_unique<Core::TMemManager>();
        if (open(file, *attempt)) {
            result.document = std::move(attempt);
            result.fileName = file;
            result.opened = true;
            return result;
        }
    }
    // When every attempt fails, a clean document is returned with opened false and the name
    // "Untitled".
    result.document = std::make_unique<Core::TMemManager>();
    return result;
}

} // namespace Mq::App
