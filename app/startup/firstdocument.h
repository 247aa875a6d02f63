// SPDX-License-Identifier: GPL-3.0-or-later
// The first document of a run: the command-line file, then the remembered files in order until
// one opens. Each attempt reads into a fresh document, so a reader that fails half-way leaves
// nothing behind; when every attempt fails the clean start document stays. Thread: main thread.
#pragma once

#include "commandline.h"

#include <core/memmanager.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Mq::App {

// Reads file into document; false when it does not exist or cannot be read.
using DocumentOpener = std::function<bool(const QString &file, Core::TMemManager &document)>;

struct FirstDocument
{
    std::unique_ptr<Core::TMemManager> document; // unbound; the opened one or a clean one
    QString fileName = QStringLiteral("Untitled");
    bool opened = false;
};

// None when the block does not run: no command-line file, and reload off or no recent files.
// The recent files are tried also when reload is off and the command-line file failed.
std::optional<FirstDocument> OpenFirstDocument(const CommandLineOptions &commandLine,
                                               const QStringList &recentFiles, bool reloadOldFile,
                                               const DocumentOpener &open);

} // namespace Mq::App
