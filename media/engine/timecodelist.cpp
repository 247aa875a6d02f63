// SPDX-License-Identifier: GPL-3.0-or-later
#include "timecodelist.h"

#include "graphlog.h"

#include <media/fileio/clipfilename.h>

#include <QFileInfo>

#include <algorithm>

namespace Mq::Media {

namespace {

// Media time counts from the clip's first frame, so generated lists start there.
constexpr int64_t FirstFrameTime = 0;

} // namespace

TimeCodeList::TimeCodeList(MessageFunction message) : m_message(std::move(message)) {}

// Every text goes to the engine log first; it reaches the subtitler only when a message function
// was given, so an empty function leaves the text logged and nothing else.
void TimeCodeList::message(const QString &text) const
{
    EngineLog(text);
    if (m_message)
        m_message(text);
}

void TimeCodeList::setClip(int32_t frameCount, int64_t frameDuration)
{
    // A negative frame count is clamped to 0, so generating from it makes no entries.
    m_frameCount = std::max(frameCount, 0);
    m_frameDuration = frameDuration;
    // Only a positive duration replaces the list's average frame duration; zero or a negative
    // value leaves the previous average in place.
    if (frameDuration > 0)
        m_list.SetAverageFrameDuration(frameDuration);
}

int32_t TimeCodeList::GetTimeCodeOfFrame(int32_t index) const
{
    return m_list.Entry(index).timeCode; // an unset entry (-1) outside the list
}

void TimeCodeList::ShiftTimeCodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs)
{
    m_list.ShiftTimecodes(offsetFrames, fromMs, toMs);
}

void TimeCodeList::GenerateTimeCodes(int32_t startMs, uint8_t kind)
{
    // Uses the frame count and duration kept by setClip, with media times counted from the clip's
    // first frame; before any setClip the count is 0.
    m_list.Generate(startMs, m_frameCount, FirstFrameTime, m_frameDuration, kind);
}

bool TimeCodeList::LoadInfoFile(const QString &clipFile)
{
    EngineLog(QStringLiteral("TDirectShowBase.LoadInfoFile() - started"));
    const QString name = ReplaceExtension(clipFile, QStringLiteral(".edlv"));
    bool ok = false;
    // A clip without an ".edlv" file gives false with no message; only an existing file that fails
    // is reported.
    if (QFileInfo::exists(name)) {
        ok = m_list.LoadInfoFile(clipFile, m_frameCount, FirstFrameTime, m_frameDuration);
        if (!ok)
            message(QStringLiteral("Edit list file ") + name +
                    QStringLiteral(" could not be read or holds no start time code, so its time "
                                   "codes are not used."));
    }
    EngineLog(QStringLiteral("TDirectShowBase.LoadInfoFile() - finished"));
    return ok;
}

bool TimeCodeList::LoadTimeCodes(const QString &clipFile, double &fps)
{
    SideFileReport report;
    const bool ok = m_list.LoadFromFile(clipFile, fps, report);
    // The side file's warnings become one message, one per line under a header naming the ".txt"
    // file; the report's own message follows separately.
    if (!report.warnings.isEmpty())
        message(QStringLiteral("Timecode file ") +
                ReplaceExtension(clipFile, QStringLiteral(".txt")) + QStringLiteral(":\n") +
                report.warnings.join(QLatin1Char('\n')));
    if (!report.message.isEmpty())
        message(report.message);
    return ok;
}

bool TimeCodeList::SaveTimeCodes(const QString &clipFile)
{
    const std::vector<TimeCodeSync> entries = m_list.Entries();
    if (entries.empty())
        return false;
    // -1 marks an unset entry; only a list where every entry is unset is regenerated as plain
    // codes from 0 before writing.
    const bool anySet = std::any_of(entries.begin(), entries.end(),
                                    [](const TimeCodeSync &e) { return e.timeCode != -1; });
    if (!anySet)
        GenerateTimeCodes(0, TTimeCodeSyncList::Plain);
    // Written before anything is said: a message left open must not hold the file back.
    SideFileReport report;
    const bool ok = m_list.SaveToFile(clipFile, report);
    if (!anySet)
        message(QStringLiteral("No time code was loaded so a new one is generated from scratch"));
    if (!report.message.isEmpty())
        message(report.message);
    return ok;
}

int32_t TimeCodeList::findFrameByTime(int64_t mediaTime) const
{
    // This const lookup can still use the cached search because the list is mutable.
    return m_list.FindFrameByTimeCached(mediaTime);
}

} // namespace Mq::Media
