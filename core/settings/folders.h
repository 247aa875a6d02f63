// SPDX-License-Identifier: GPL-3.0-or-later
// The user's documents folder, where the editor keeps its default subtitle, video, backup and
// dictionary folders. Thread: any.
#pragma once

#include <QString>

namespace Mq::Core {

// The documents folder without a trailing separator; the home folder when the desktop names none.
void GetDocumentsFolder(QString &folder);

} // namespace Mq::Core
