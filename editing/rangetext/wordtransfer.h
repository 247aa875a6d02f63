// SPDX-License-Identifier: GPL-3.0-or-later
// The word edit mode's transfer: the whole document goes to the word processor as range text
// without time codes and comes back into the subtitles it came from. The session says whether the
// mode is on (it is active between the two calls). The separate-application and the embedded pair
// use the same session. Main thread only.
#pragma once

#include "rangetext.h"
#include <core/result.h>

#include <QString>

namespace Mq::Core {
class TMemManager;
}
namespace Mq::Platform::WordProc {
class IWordProcessorSession;
}

namespace Mq::Editing::RangeText {

// InitWindowWord: starts the session with the document's range text in its language; fails with
// the word processor's reason when it could not start.
Core::Result<void> InitWindowWord(Platform::WordProc::IWordProcessorSession &session,
                                  const Core::TMemManager &document);
// CloseWindowWord: reads the text back (SaveTextToWordFormat from 0, each block matched back to
// its subtitle) and ends the session. Nothing changes when the session is not active.
SaveResult CloseWindowWord(Platform::WordProc::IWordProcessorSession &session,
                           Core::TMemManager &document);

// The word processor's text (a CR after every paragraph) as range text: every CR followed by an
// LF, text after the last CR dropped, the final CR LF removed.
QString WordTextToRangeText(const QString &wordText);

} // namespace Mq::Editing::RangeText
