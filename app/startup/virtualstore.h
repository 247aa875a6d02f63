// SPDX-License-Identifier: GPL-3.0-or-later
// The one-time settings migration: while "VirtualStoreMigrated" is false or missing, the per-user
// virtual copies of the editor's key are copied back into it and the flag is set. Runs after the
// settings store exists and before anything else reads settings. Thread: main thread.
#pragma once

namespace Mq::Core {
class TRegistryManager;
}

namespace Mq::App {

// True when the migration ran now (false when the flag was already set).
bool MigrateVirtualStore(Core::TRegistryManager &store);

} // namespace Mq::App
