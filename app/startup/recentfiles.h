// SPDX-License-Identifier: GPL-3.0-or-later
// The recent-file list: at most 10 entries, newest first, kept in the settings store's
// RecentFiles and written as "LastFilesOpen" 0, 1, ... whenever it changes and at exit.
// Thread: main thread.
#pragma once

#include <QStringList>

namespace Mq::Core {
class TRegistryManager;
}

namespace Mq::App {

constexpr int MaxRecentFiles = 10;

// Moves (or inserts) fileName to the top; an equal entry in another case counts as the same.
void AddRecentFile(QStringList &list, const QString &fileName);

// Writes "LastFilesOpen" 0..n-1 in list order, and an empty "LastFilesOpen" n so that entries
// of a longer earlier list are not read back.
void WriteRecentFiles(const QStringList &list, Core::TRegistryManager &store);

} // namespace Mq::App
