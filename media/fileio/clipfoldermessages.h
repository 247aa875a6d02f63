// SPDX-License-Identifier: GPL-3.0-or-later
// The message shown when a file beside a clip (time codes, audio graph) cannot be written: a
// missing write access names the folders a user can write to; any other error is quoted.
// Thread: any.
#pragma once

#include <QString>

namespace Mq::Media {

// what: the information lost, as the sentences name it ("timecodes", "audio graph information").
QString ClipFolderWriteFailureMessage(int errnoValue, const QString &what);

} // namespace Mq::Media
