// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher.h"

#include <QProcess>
#include <QStandardPaths>

namespace Mq::Platform::Mail {

bool ProcessLauncher::start(const QString &program, const QStringList &arguments)
{
    // Only a program found on PATH: never one from the working folder.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments);
}

} // namespace Mq::Platform::Mail
