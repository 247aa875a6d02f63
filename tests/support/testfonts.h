// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts from Debian packages (fonts-liberation, fonts-dejavu-core) for tests whose pixels and
// widths must not depend on the desktop's font setup. Call after the application object exists.
#pragma once

#include <QFont>

namespace Mq::Core::TestFonts {

// Registers the fonts once; false when one of them is missing.
bool LoadTestFonts();
// "Liberation Sans" (metric stand-in for Arial) at a pixel size, hinting off.
QFont SansFont(int pixelSize = 20);
// "DejaVu Sans", the fallback face.
QFont FallbackFont(int pixelSize = 20);

} // namespace Mq::Core::TestFonts
