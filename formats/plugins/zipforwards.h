// SPDX-License-Identifier: GPL-3.0-or-later
// libzip is loaded when a plug-in first opens an archive (zipforwards.cpp), not when the program
// starts: it and the crypto library it pulls in cost a megabyte and a half of every start.
#pragma once

#include <QString>

namespace Mq::Formats::Plugins::ZipLibrary {

// Loads libzip and looks up every function the zip utility calls; true once they all are. On
// failure *why says what is missing, nothing is kept, and the next call tries again (the library
// may have been installed meanwhile). Call before any libzip function. Any thread.
bool load(QString *why);

// The library's file name, normally the one the program was built against; a test names one
// that does not exist to see the failure. Takes effect at the next load that has not succeeded.
// Returns the name it replaces.
QString setFileName(const QString &fileName);

} // namespace Mq::Formats::Plugins::ZipLibrary
