// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfilename.h"

namespace Mq::Media {

// The dot counts only after the last slash, so "/v1.2/talk" gets ext appended; a lastIndexOf of -1
// on both sides appends too.
QString ReplaceExtension(const QString &clipName, const QString &ext)
{
    const qsizetype slash = clipName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = clipName.lastIndexOf(QLatin1Char('.'));
    // A leading dot also counts: ".talk" becomes ext alone.
    if (dot > slash)
        return clipName.left(dot) + ext;
    return clipName + ext;
}

} // namespace Mq::Media
