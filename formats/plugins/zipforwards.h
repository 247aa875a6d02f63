// SPDX-License-Identifier: GPL-3.0-or-later
// libzip is loaded when a plug-in first opens an archive (zipforwards.cpp), not when the program
// starts: it and the crypto library it pulls in cost a megabyte and a half of every start.
#pragma once

#include <core/latelibrary.h>

namespace Mq::Formats::Plugins {

// libzip, with every function the zip utility calls. Ask load() before any libzip function.
MQ_LATE_ACCESSOR Core::LateLibrary &ZipLibrary();

} // namespace Mq::Formats::Plugins
