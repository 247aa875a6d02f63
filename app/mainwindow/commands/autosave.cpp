// SPDX-License-Identifier: GPL-3.0-or-later
#include "autosave.h"

#include <QDir>

namespace Mq::App {

namespace {

// Minutes become milliseconds; zero or negative minutes give 0, for example -5 gives 0 and 10
// gives 600000.
int intervalMs(const AutoSavePolicy::Inputs &in)
{
    return std::max(0, in.intervalMinutes) * 60000;
}

} // namespace

void AutoSavePolicy::adopt(const Inputs &in)
{
    const int ms = intervalMs(in);
    m_timer.setInterval(ms);
    if (ms == 0)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

// A tick that finds a new interval only reschedules the timer and asks for no backup. Pending
// changes are then backed up on the following tick.
bool AutoSavePolicy::Tick(const Inputs &in)
{
    if (intervalMs(in) != m_timer.interval()) {
        adopt(in);
        return false;
    }
    return in.enabled && in.undoCount != LastUndoCount;
}

void AutoSavePolicy::PreferencesChanged(const Inputs &in)
{
    if (intervalMs(in) != m_timer.interval() || (intervalMs(in) > 0 && !m_timer.isActive()))
        adopt(in);
}

// With fileCount 3, numbers run 0, 1, 2, 3 and then back to 0.
int AutoSavePolicy::NextBackupNr(int nr, int fileCount)
{
    return nr > fileCount - 1 ? 0 : nr + 1;
}

QString AutoSavePolicy::BackupName(const QString &folder, int nr)
{
    return QDir(folder).filePath(QStringLiteral("MarrowquillBackup%1.usf").arg(nr));
}

} // namespace Mq::App
