// SPDX-License-Identifier: GPL-3.0-or-later
// libtiff is loaded when a DVD export first makes a picture (tiffforwards.cpp), not when the
// program starts: it and the picture codecs it pulls in are a start's cost otherwise.
#pragma once

#include <core/latelibrary.h>

namespace Mq::Formats::Dvd {

// libtiff, with every function the picture writer calls. Ask load() before any libtiff function.
MQ_LATE_ACCESSOR Core::LateLibrary &TiffLibrary();

} // namespace Mq::Formats::Dvd
