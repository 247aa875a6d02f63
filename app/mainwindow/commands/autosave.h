// SPDX-License-Identifier: GPL-3.0-or-later
// The auto-save timer's rules, free of the clock: a tick first adopts a changed "AutoSave every"
// (0 stops the timer, since a 0 ms timer would fire without pause), and otherwise asks for a
// backup when "Autosave" is on and the number of undo steps changed since the last backup that
// was written (a failed one is asked for again on the next tick). Backup numbers run
// 0..AutoSaveFileCount and start again at 0.
//
// The timer is not owned and must outlive the policy. Main thread only.
#pragma once

#include <QString>

namespace Mq::App {

// The timer the policy drives; QTimer in the window, a fake in tests.
class ITickTimer
{
public:
    virtual ~ITickTimer() = default;
    virtual int interval() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class AutoSavePolicy final
{
public:
    struct Inputs
    {
        int intervalMinutes = 10; // "AutoSave every"
        bool enabled = true;      // "Autosave"
        int undoCount = 0;        // the document's undo steps, counted after the editor is stored
    };

    explicit AutoSavePolicy(ITickTimer &timer) : m_timer(timer) {}

    // One tick: true when a backup is due now.
    bool Tick(const Inputs &in);
    // A backup of the document at undoCount steps was written.
    void BackedUp(int undoCount) { LastUndoCount = undoCount; }
    // After the preferences changed: a new interval is adopted at once (a stopped timer starts
    // again). Adopting an interval never counts as a backup: changes made before it (the first
    // seconds of a session included) are backed up on the next tick.
    void PreferencesChanged(const Inputs &in);
    // The number after nr: 0 when nr > fileCount - 1, else nr + 1.
    static int NextBackupNr(int nr, int fileCount);
    // "<folder>/MarrowquillBackup<nr>.usf".
    static QString BackupName(const QString &folder, int nr);

    int LastUndoCount = 0;

private:
    void adopt(const Inputs &in);

    ITickTimer &m_timer;
};

} // namespace Mq::App
