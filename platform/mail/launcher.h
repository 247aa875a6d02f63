// SPDX-License-Identifier: GPL-3.0-or-later
// Starts an outside program with an argument list (never through a shell). The mailer uses it;
// tests replace it with a recorder. Thread: any, one call at a time per object.
#pragma once

#include <QString>
#include <QStringList>

namespace Mq::Platform::Mail {

class Launcher
{
public:
    virtual ~Launcher() = default;
    // Starts program with arguments, detached; false when it could not be started.
    virtual bool start(const QString &program, const QStringList &arguments) = 0;
};

// The real launcher: QProcess::startDetached with the program looked up on PATH.
class ProcessLauncher final : public Launcher
{
public:
    bool start(const QString &program, const QStringList &arguments) override;
};

} // namespace Mq::Platform::Mail
