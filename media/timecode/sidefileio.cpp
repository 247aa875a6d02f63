// SPDX-License-Identifier: GPL-3.0-or-later
// The list's file operations: the ".txt" side file (locked, written atomically) and the ".edlv"
// edit list.
#include "timecodesynclist.h"

#include "editlist.h"
#include "sidefile.h"

#include <core/atomicfile.h>

#include <core/logging.h>
#include <core/timecode.h>
#include <media/fileio/clipfoldermessages.h>

#include <QFileInfo>
#include <QStandardPaths>

namespace Mq::Media {

using Core::ErrnoText;
using Core::IsAccessError;
using Core::WriteFileAtomically;

namespace {

// Lock waits are polled every RetryIntervalMs. A load gives up after one second and a save after
// five; with a stepping clock, the waits end at exactly 1000 and 5000.
constexpr int ReadTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 5000;
constexpr int RetryIntervalMs = 10;

} // namespace

// Every save failure that has an errno goes through this: locking, reading the old file, and the
// atomic write. The shared clip-folder message then names "timecodes" as what is lost.
QString SideFileWriteFailureMessage(int err)
{
    return ClipFolderWriteFailureMessage(err, QStringLiteral("timecodes"));
}

bool TTimeCodeSyncList::LoadFromFile(const QString &clipName, double &fps, SideFileReport &report)
{
    // The list is emptied first, so even a missing file leaves no stale entries. The retry clock
    // is copied under the mutex so the lock waits below run without holding it.
    IRetryClock *clock = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        clock = m_clock;
    }
    const QString name = ReplaceExtension(clipName, QStringLiteral(".txt"));
    // A missing side file sets no message and protects no path, so a later save may create it.
    if (!QFileInfo::exists(name))
        return false;

    // Whatever stops the load from here on keeps the list from being written over the file.
    auto fail = [&](const QString &message) {
        report.message = message;
        Core::LogLine(message);
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        // Stored absolute because SaveToFile compares it with QFileInfo(name).absoluteFilePath(),
        // so a relative and an absolute spelling of the clip path still match.
        m_protectedSideFile = QFileInfo(name).absoluteFilePath();
        return false;
    };

    FileLock file;
    QByteArray text;
    // A lock that succeeds but whose read fails falls through to the unreadable message with the
    // read's errno. Missing here means the file went away after the exists() check, and it is
    // reported the same way.
    switch (file.Acquire(name, FileLock::Mode::Read, {ReadTimeoutMs, RetryIntervalMs, clock})) {
    case FileLock::Status::Ok:
        if (file.ReadAll(text))
            break;
        [[fallthrough]];
    case FileLock::Status::Error:
    case FileLock::Status::Missing:
    case FileLock::Status::None:
        return fail(QStringLiteral("Timecode file ") + name +
                    QStringLiteral(" cannot be read, cannot load video timecodes. Message was: ") +
                    ErrnoText(file.Errno()));
    case FileLock::Status::Busy:
        return fail(QStringLiteral("Timecode file ") + name +
                    QStringLiteral(" is locked by another program, cannot load video timecodes."));
    }
    file.Release();

    std::vector<TimeCodeSync> entries;
    int badLine = 0;
    const bool ok = ParseSideFile(text, entries, fps, report.warnings, badLine);
    for (const QString &warning : std::as_const(report.warnings))
        Core::LogLine(QStringLiteral("Timecode file ") + name + QStringLiteral(": ") + warning);
    if (!ok)
        return fail(QStringLiteral("Timecode file %1 is damaged at line %2, cannot load video "
                                   "timecodes.")
                        .arg(name)
                        .arg(badLine));

    // Entries are swapped in only after the whole file parsed. Any protection left by an earlier
    // failed load is lifted.
    std::lock_guard lock(m_mutex);
    m_entries.swap(entries);
    m_protectedSideFile.clear();
    return true;
}

bool TTimeCodeSyncList::SaveToFile(const QString &clipName, SideFileReport &report)
{
    const QString name = ReplaceExtension(clipName, QStringLiteral(".txt"));
    std::vector<TimeCodeSync> entries;
    IRetryClock *clock = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // An empty list never creates or replaces a file and sets no message.
        if (m_entries.empty())
            return false;
        if (!m_protectedSideFile.isEmpty() &&
            m_protectedSideFile == QFileInfo(name).absoluteFilePath()) {
            Core::LogLine(QStringLiteral("Timecode file ") + name +
                          QStringLiteral(" not saved: it could not be loaded."));
            return false;
        }
        entries = m_entries;
        clock = m_clock;
    }

    // The lock on the old file keeps a second editor from writing between our check and rename.
    FileLock old;
    // `old` lives to the end of the method, so its write lock is held across WriteFileAtomically.
    // Missing and None both mean there is no file to check, and a new one is written.
    switch (old.Acquire(name, FileLock::Mode::Write, {WriteTimeoutMs, RetryIntervalMs, clock})) {
    case FileLock::Status::Ok: {
        QByteArray head;
        if (!old.ReadAll(head)) {
            report.message = SideFileWriteFailureMessage(old.Errno());
            return false;
        }
        // An existing file with the clip's name, such as subtitles, is left alone unless it is
        // recognised as a side file.
        if (!LooksLikeSideFile(head)) {
            report.message = QStringLiteral("File ") + name +
                             QStringLiteral(" is not a timecode file, video timecodes will not be "
                                            "saved.");
            return false;
        }
        break;
    }
    case FileLock::Status::Missing:
    case FileLock::Status::None:
        break;
    case FileLock::Status::Busy:
        report.message = QStringLiteral("Timecode file ") + name +
                         QStringLiteral(" is locked by another program, video timecodes will not "
                                        "be saved.");
        return false;
    case FileLock::Status::Error:
        report.message = SideFileWriteFailureMessage(old.Errno());
        return false;
    }

    // The rate line comes from the program's current frame rate, not from a rate read earlier from
    // a side file.
    const Core::Result<void> written =
        WriteFileAtomically(name, FormatSideFile(entries, Core::GetFrameRate()));
    if (!written) {
        report.message = SideFileWriteFailureMessage(written.failure().code);
        return false;
    }
    return true;
}

bool TTimeCodeSyncList::LoadInfoFile(const QString &clipName, int32_t count, int64_t firstTime,
                                     int64_t step)
{
    Core::LogLine(QStringLiteral("TTimeCodeSyncList.LoadInfoFile() - started"));
    // Only the start time code comes from the edit list; count, firstTime and step go straight to
    // Generate as plain frames. At 25 fps a start of 10:00:00:00 is 36000000 ms, and the fourth
    // entry is 36000120.
    const QString name = ReplaceExtension(clipName, QStringLiteral(".edlv"));
    if (!QFileInfo::exists(name))
        return false;
    QString start, stop;
    bool ok = ReadEDLVFile(name, start, stop);
    // A list generated from an unset start would be numbered from nowhere.
    const int32_t startMs = Core::StringToMilisec(start);
    ok = ok && startMs >= 0;
    // On any failure the list keeps what it held.
    if (ok)
        Generate(startMs, count, firstTime, step, Plain);
    Core::LogLine(QStringLiteral("TTimeCodeSyncList.LoadInfoFile() - finished"));
    return ok;
}

} // namespace Mq::Media
