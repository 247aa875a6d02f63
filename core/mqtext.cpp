// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtext.h"

namespace Mq::Core {

MQText InitMQText()
{
    MQText t;
    t.Alignment.fill(subLeft);
    t.InCue = -1;
    t.OutCue = -1;
    return t;
}

bool SameRecord(const MQText &a, const MQText &b)
{
    for (int i = 0; i < MaxLines; ++i) {
        if (a.Lines[i] != b.Lines[i])
            return false;
        // The alignment of a row empty in both is ignored, so the zero-filled record and
        // InitMQText() differ only in their cues (0 against -1).
        if ((!a.Lines[i].isEmpty() || !b.Lines[i].isEmpty()) && a.Alignment[i] != b.Alignment[i])
            return false;
    }
    return a.InCue == b.InCue && a.OutCue == b.OutCue && a.Notes == b.Notes && a.Tags == b.Tags;
}

} // namespace Mq::Core
