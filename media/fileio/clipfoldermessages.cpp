// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfoldermessages.h"

#include <core/atomicfile.h>

#include <QStandardPaths>

namespace Mq::Media {

QString ClipFolderWriteFailureMessage(int errnoValue, const QString &what)
{
    // Errors that Core::IsAccessError accepts get the advice to move the clips; any other errno is
    // quoted through Core::ErrnoText after the generic sentence.
    if (!Core::IsAccessError(errnoValue))
        return QStringLiteral("There was an error writing %1 to the videoclip folder, message "
                              "was: ")
                   .arg(what) +
               Core::ErrnoText(errnoValue);
    // The two folder names come from QStandardPaths::displayName, so they read as the system shows
    // them rather than as paths.
    return QStringLiteral("Error program needs write access to the videoclip folder, %1 will not "
                          "be saved to disk.\nAlternately try storing videoclips in a folder "
                          "created in the \"%2\" or \"%3\" folders.")
        .arg(what, QStandardPaths::displayName(QStandardPaths::DocumentsLocation),
             QStandardPaths::displayName(QStandardPaths::DesktopLocation));
}

} // namespace Mq::Media
