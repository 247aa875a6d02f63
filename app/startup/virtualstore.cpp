// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtualstore.h"

#include <core/logging.h>
#include <core/settings/registrymanager.h>
#include <core/settings/registrytree.h>

namespace Mq::App {

// Both VirtualStore sources are copied from the ClassesRoot hive into the same target key under
// LocalMachine.
bool MigrateVirtualStore(Core::TRegistryManager &store)
{
    const QString flag = QStringLiteral("VirtualStoreMigrated");
    // Once the flag is set, the copy is never attempted again.
    if (store.ReadBoolean(flag))
        return false;
    using Platform::Registry::Root;
    const QString target = QStringLiteral("\\software\\marrowquill");
    for (const char *source : {"\\VirtualStore\\MACHINE\\SOFTWARE\\marrowquill",
                               "\\VirtualStore\\MACHINE\\SOFTWARE\\Wow6432Node\\marrowquill"}) {
        // A failed copy is only logged, and the loop goes on to the next source.
        if (const auto copied =
                Core::CopyRegistryTree(store.hive(), Root::ClassesRoot, QString::fromLatin1(source),
                                       Root::LocalMachine, target);
            !copied)
            Core::LogLine(QStringLiteral("VirtualStore migration: a value could not be copied: ") +
                          copied.error());
    }
    // The flag is set even after logged failures, so a partial copy is not retried on later
    // starts.
    store.Writeboolean(flag, true);
    return true;
}

} // namespace Mq::App
