// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the files that sit beside a clip ("talk.avi" -> "talk.txt", "talk.peak", ...).
#pragma once

#include <QString>

namespace Mq::Media {

// The clip's path with the extension of its file name replaced, or added when it has none; ext
// includes the dot. "talk.mpg" and "talk.avi" share one side file, as stored files expect.
QString ReplaceExtension(const QString &clipName, const QString &ext);

} // namespace Mq::Media
