// SPDX-License-Identifier: GPL-3.0-or-later
// hunspell is loaded when a spell check first needs a dictionary (hunspellforwards.cpp), not
// when the program starts.
#pragma once

#include <core/latelibrary.h>

namespace Mq::Editing::Spell {

// hunspell, with every function of its C interface the engine calls. Ask load() before any.
MQ_LATE_ACCESSOR Core::LateLibrary &HunspellLibrary();

} // namespace Mq::Editing::Spell
