// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a row fits the line-length setting, and how many of its characters are past the limit.
// The editor's line wrap asks both on every keystroke; paste and the readers ask LineFits without a
// reference. Pure functions over the settings given; the OEM page is the code-page layer's
// process-wide one. Any thread, as long as the reference may be called there.
#pragma once

#include "checksettings.h"

#include <QString>

#include <cstdint>

namespace Mq::Editing::Check {

// Width units of the characters 32..165 (OEM codes above 127); 0 outside that range.
int CharacterWidth(int code);
// The width a row may reach: LineBreakFineTuneEdit percent of 7490 units.
double WidthLimit(const CheckSettings &settings);

// False when the row breaks one of the line-break tests in force: the character count (the
// max-value box or teletext), the width table (PU2000; a sum equal to the limit fails; skipped
// when forceWidthTable is false and the safe-area warning is on) or the best fit on the reference.
bool LineFits(const QString &line, bool teletext, bool forceWidthTable,
              const CheckSettings &settings, const ReferenceMeasure &reference = {});
// The characters past the limit (only sums above it count); 0 for teletext, the max-value box
// and an empty row.
int CharactersOverLimit(const QString &line, bool teletext, const CheckSettings &settings,
                        const ReferenceMeasure &reference = {});

} // namespace Mq::Editing::Check
