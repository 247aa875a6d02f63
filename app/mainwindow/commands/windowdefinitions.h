// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the window itself (its panes, bars and sizes, help, preferences) and of the
// tools the application opens on it (keyboard configuration, batch processing, file compare).
// The window and the application bind their handlers.
#pragma once

#include "../commandregistry.h"

#include <span>

namespace Mq::App {

std::span<const CommandDef> WindowCommandDefinitions();

} // namespace Mq::App
