// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the window itself (its panes, bars and sizes, help, preferences). The window
// binds their handlers.
#pragma once

#include "../commandarea.h"
#include "windowids.h"

#include <span>

namespace Mq::App {

std::span<const CommandDef> WindowCommandDefinitions();

} // namespace Mq::App
