// SPDX-License-Identifier: GPL-3.0-or-later
#include "recentfiles.h"

#include <core/settings/registrymanager.h>

namespace Mq::App {

void AddRecentFile(QStringList &list, const QString &fileName)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The match ignores case and only the first match is removed. The name is then prepended
        // as given, so its newest spelling is kept.
        if (list[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(fileName);
    // A full list of 10 plus a new name has 11 entries after prepend, so the oldest is dropped.
    while (list.size() > MaxRecentFiles)
        list.removeLast();
}

void WriteRecentFiles(const QStringList &list, Core::TRegistryManager &store)
{
    // The list is copied into the store's RecentFiles first, because SaveRecentFiles writes from
    // there.
    store.RecentFiles = list;
    store.SaveRecentFiles();
}

} // namespace Mq::App
