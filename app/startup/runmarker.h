// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an earlier run of the editor ended without its shut-down (killed, crashed, power lost):
// every running editor keeps a marker file in a folder of its settings, locked for the life of
// the process and removed at a clean end. A marker that nobody holds any more is left by such a
// run. Editors running side by side hold their own markers and never count as ended.
//
// Main thread. Linux (flock): the lock goes with the process, however it ends.
#pragma once

#include <QString>

namespace Mq::App {

class RunMarker final
{
public:
    // Looks at the markers left in folder (created when missing), removes those of ended runs,
    // then sets this run's own.
    explicit RunMarker(const QString &folder);
    // A clean end: this run's marker goes.
    ~RunMarker();
    RunMarker(const RunMarker &) = delete;
    RunMarker &operator=(const RunMarker &) = delete;

    // True when a marker of an ended run was found.
    bool EarlierRunEndedUncleanly() const { return m_unclean; }
    // This run's marker; empty when it could not be made (then nothing is known next time).
    const QString &path() const { return m_path; }

private:
    bool m_unclean = false;
    int m_fd = -1;
    QString m_path;
};

} // namespace Mq::App
