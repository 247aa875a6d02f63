// SPDX-License-Identifier: GPL-3.0-or-later
// The word processor's text read back over the subtitles it was written from. Each block is
// matched to the subtitle it came from, so that a subtitle keeps its own cues, tags and notes
// whatever happened to the blocks around it: a deleted block deletes its subtitle, an added one
// adds a subtitle, a moved one moves with its cues. Internal to editing/rangetext.
#pragma once

#include "rangetext.h"

namespace Mq::Editing::RangeText::Internal {

// The subtitles from firstIndex on become the blocks, in block order.
SaveResult ReadBackWordText(Core::TMemManager &document, int firstIndex,
                            const QList<Block> &blocks);

// The block of one subtitle as the writer gives it (HentTekst).
QString BlockText(const Core::MQText &text, bool withTimeCodes);

} // namespace Mq::Editing::RangeText::Internal
