// SPDX-License-Identifier: GPL-3.0-or-later
// What the preferences do once when the program starts: the subtitle folder below the documents
// folder, with the program's sample files copied into it.
#pragma once

#include <QString>

namespace Mq::App {

// Creates subtitleFolder (with missing parents) and copies "welcome.pac" and "dummy.pac" from
// dataFolder into it when they are there and not yet present. A folder that cannot be made or a
// file that cannot be copied is passed over (and logged). Thread: any.
void PrepareSubtitleFolder(const QString &subtitleFolder, const QString &dataFolder);

} // namespace Mq::App
