// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturemodels.h"

#include <app/startup/videohandler.h>
#include <core/timecode.h>
#include <core/unicodeutils.h>
#include <platform/prompts/prompts.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace Mq::App::Video {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

// An empty folder gives no clips rather than listing QDir's current directory.
QStringList ListClips(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    // Whatever their case, as the recording system's masks matched; hidden files stay out.
    QStringList matched;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString lower = name.toLower();
        if (lower.endsWith(QStringLiteral(".avi")) || lower.endsWith(QStringLiteral(".mpg")))
            matched << name;
    }
    // One case-insensitive sort by whole file name runs over both extensions together.
    matched.sort(Qt::CaseInsensitive);
    return matched;
}

// For example, "clip.avi" with ".mpg" gives "clip.mpg", and "notes" simply gets the extension
// appended. A dot file such as ".avi" has fileName equal to "." plus its suffix, so it is kept
// whole and becomes ".avi.mpg".
QString ReplaceExtension(const QString &name, const QString &extension)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix
                             ? name
                             : name.left(name.size() - suffix.size() - 1);
    return base + extension;
}

// Checks run on the trimmed name, so " take1.avi " passes. An empty name, ".avi", "a/b.avi" and
// "a\b.avi" all get the same message.
QString ClipNameProblem(const QString &name)
{
    const QString trimmed = name.trimmed();
    const QString stem = ReplaceExtension(trimmed, QString());
    if (trimmed.isEmpty() || stem.isEmpty() || trimmed.startsWith(QLatin1Char('.')) ||
        trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')))
        return QStringLiteral("Enter a file name for the new clip, without a folder.");
    return {};
}

QString RecordingProgress::PlannedText() const
{
    // Whole minutes come from integer division, so 150 planned seconds reads "Recording: 2
    // minutes".
    return QStringLiteral("Recording: ") + QString::number(m_planned / 60) +
           QStringLiteral(" minutes");
}

int64_t RecordingProgress::ElapsedSeconds(int64_t elapsedMs)
{
    // Rounds to the nearest second, with halves rounding up: 1499 ms gives 1 and 1500 ms gives 2.
    return std::llround(double(elapsedMs) / 1000.0);
}

bool RecordingProgress::Over(int64_t elapsedMs) const
{
    // The recording is over only once the rounded seconds exceed the plan. With a plan of 60 s,
    // 60400 ms (60 s) is not over, but 60500 ms (61 s) is.
    return m_planned != -1 && ElapsedSeconds(elapsedMs) > m_planned;
}

QString RecordingProgress::CapturedLine(int64_t elapsedMs)
{
    const int64_t s = ElapsedSeconds(elapsedMs);
    // For example, 125400 ms rounds to 125 s and reads "Captured: 2 Min. 5 Sec.".
    return QStringLiteral("Captured: ") + QString::number(s / 60) + QStringLiteral(" Min. ") +
           QString::number(s % 60) + QStringLiteral(" Sec.");
}

QString RecordingProgress::DroppedLine(int32_t dropped)
{
    return QStringLiteral("Frames dropped: ") + QString::number(dropped);
}

QString RecordingProgress::DiskFreeLine(int64_t freeBytes)
{
    // Divides by 1024 twice and truncates, so 1572864 bytes shows as 1 mb.
    return QStringLiteral("Free disk space: ") + QString::number(freeBytes / 1024 / 1024) +
           QStringLiteral(" mb.");
}

TimecodeAdjuster::TimecodeAdjuster(IVideoHandler &video, Platform::Prompts::Prompts &prompts)
    : m_video(video), m_prompts(prompts)
{}

int32_t TimecodeAdjuster::lastCode() const
{
    // Needs at least one time code. Show generates a list first when the clip has none.
    return m_video.GetTimeCodeOfFrame(m_video.GetTimeCodeCount() - 1);
}

void TimecodeAdjuster::readLimits()
{
    // firstFrames and lastFrames are the outer bounds that FromDown and ToUp stop at.
    firstFrames = Core::MilisecToFrames(m_video.GetTimeCodeOfFrame(0));
    lastFrames = Core::MilisecToFrames(lastCode());
}

void TimecodeAdjuster::Show()
{
    // A clip with no time codes gets a generated list first, so the reads below have codes to
    // return.
    if (m_video.GetTimeCodeCount() == 0)
        m_video.GenerateTimeCodesFrom(Core::FramesToMilisec(8), 0);
    // From and Change to start equal, so the offset stays 0 until Change to moves.
    fromMs = m_video.GetCurrentTimeCode();
    changeToMs = fromMs;
    toMs = lastCode();
    readLimits();
    offsetFrames = 0;
    framesChanged.clear();
}

void TimecodeAdjuster::Calculate()
{
    // Without a time code at From (no clip, or no time codes) there is no offset: counting from
    // the -1 of a missing code would report frames that no code moves by.
    if (fromMs < 0 || changeToMs < 0) {
        offsetFrames = 0;
        framesChanged.clear();
        readLimits();
        return;
    }
    // Both times become frames before subtracting. If From is frame 100 and Change to is frame
    // 103, the offset is 3 and the text reads "Timecode adjusted by 3 Frame(s).".
    offsetFrames = Core::MilisecToFrames(changeToMs) - Core::MilisecToFrames(fromMs);
    framesChanged = QStringLiteral("Timecode adjusted by ") + QString::number(offsetFrames) +
                    QStringLiteral(" Frame(s).");
    readLimits();
}

void TimecodeAdjuster::Save()
{
    Calculate();
    // A zero offset skips the shift, but the side file is still written.
    if (offsetFrames != 0)
        m_video.ShiftTimeCodes(offsetFrames, fromMs, toMs);
    m_video.SaveTimeCodes();
}

void TimecodeAdjuster::Apply()
{
    Calculate();
    // Unlike Save, this shifts even at offset 0 and writes nothing. Because From then equals
    // Change to, the next Calculate gives 0.
    m_video.ShiftTimeCodes(offsetFrames, fromMs, toMs);
    fromMs = changeToMs;
}

void TimecodeAdjuster::FromUp()
{
    const int32_t f = Core::MilisecToFrames(fromMs);
    // From never passes To's frame, and FromDown stops at the clip's first frame.
    if (f < Core::MilisecToFrames(toMs))
        fromMs = Core::FramesToMilisec(f + 1);
    Calculate();
}

void TimecodeAdjuster::FromDown()
{
    const int32_t f = Core::MilisecToFrames(fromMs);
    if (firstFrames < f)
        fromMs = Core::FramesToMilisec(f - 1);
    Calculate();
}

void TimecodeAdjuster::ToUp()
{
    const int32_t t = Core::MilisecToFrames(toMs);
    if (t < lastFrames)
        toMs = Core::FramesToMilisec(t + 1);
}

void TimecodeAdjuster::ToDown()
{
    const int32_t t = Core::MilisecToFrames(toMs);
    // To never drops below From's frame, and ToUp stops at the clip's last frame.
    if (Core::MilisecToFrames(fromMs) < t)
        toMs = Core::FramesToMilisec(t - 1);
}

void TimecodeAdjuster::ChangeToUp()
{
    // Change to has no bounds here. Converting to frames and back leaves it on a frame's exact
    // time.
    changeToMs = Core::FramesToMilisec(Core::MilisecToFrames(changeToMs) + 1);
    Calculate();
}

void TimecodeAdjuster::ChangeToDown()
{
    changeToMs = Core::FramesToMilisec(Core::MilisecToFrames(changeToMs) - 1);
    Calculate();
}

void TimecodeAdjuster::GrabStart()
{
    // Each From grab also resets Change to, so the offset starts again from 0. None of the grabs
    // calls Calculate.
    fromMs = m_video.GetTimeCodeOfFrame(0);
    changeToMs = fromMs;
}

void TimecodeAdjuster::GrabCurrent()
{
    fromMs = m_video.GetCurrentTimeCode();
    changeToMs = fromMs;
}

void TimecodeAdjuster::GrabLast()
{
    toMs = lastCode();
}

void TimecodeAdjuster::Generate()
{
    if (m_prompts.message(Kind::Confirmation,
                          QStringLiteral("Do you want to generate a new timecode?"),
                          Button::Yes | Button::No) != Button::Yes)
        return;
    const QString ntsc = QStringLiteral("29.97");
    uint8_t kind = 0;
    // Drop frame is offered when either the clip's rate or the program's rate formats as "29.97"
    // with two decimals.
    if (Core::FloatToStrFInvariant(m_video.GetClipFrameRate(), 2) == ntsc ||
        Core::FloatToStrFInvariant(Core::GetFrameRate(), 2) == ntsc) {
        if (m_prompts.message(Kind::Confirmation,
                              QStringLiteral("Generate timecodes in SMPTE Drop frame format?"),
                              Button::Yes | Button::No) == Button::Yes)
            kind = 1;
    }
    // The new list starts at 0 ms, and GrabStart then takes that first code as From and Change to.
    m_video.GenerateTimeCodesFrom(0, kind);
    GrabStart();
    m_video.ClearSceneChangeInfo();
    // The new list has no offset yet, and To stays inside it.
    toMs = lastCode();
    readLimits();
    offsetFrames = 0;
    framesChanged.clear();
}

} // namespace Mq::App::Video
