// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the recording windows without their widgets: the clip folder's clips and the
// names a new clip may have, the recording status lines, and the time-code adjustment of a
// recorded clip (over the video handler). Thread: main thread.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {
class IVideoHandler;
}

namespace Mq::App::Video {

// The clips of a folder: its ".avi" files, then its ".mpg" files (either case), plain visible
// files only, sorted by name.
QStringList ListClips(const QString &folder);
// name with its extension (if any) replaced by extension (with its dot).
QString ReplaceExtension(const QString &name, const QString &extension);
// Empty when name is a plain file name a clip may be recorded to; otherwise why not. A name with
// a folder in it, or an empty one, would record outside the clip folder or to a hidden file.
QString ClipNameProblem(const QString &name);

// The recording status window's lines, from the time since the window showed (a monotonic
// clock, so a late tick never shortens or stretches the recording).
class RecordingProgress
{
public:
    // plannedSeconds: -1 for no limit.
    void Start(int64_t plannedSeconds) { m_planned = plannedSeconds; }
    int64_t PlannedSeconds() const { return m_planned; }
    // "Recording: N minutes".
    QString PlannedText() const;
    // Whole seconds captured after elapsedMs.
    static int64_t ElapsedSeconds(int64_t elapsedMs);
    // The planned length is over: the recording is to stop.
    bool Over(int64_t elapsedMs) const;
    static QString CapturedLine(int64_t elapsedMs);
    static QString DroppedLine(int32_t dropped);
    // freeBytes from the clip folder's file system.
    static QString DiskFreeLine(int64_t freeBytes);

private:
    int64_t m_planned = -1;
};

// "Adjust timecode": From, Change to and To (time codes in ms) over the loaded clip's list.
class TimecodeAdjuster
{
public:
    TimecodeAdjuster(IVideoHandler &video, Platform::Prompts::Prompts &prompts);

    // The window shows: a clip without time codes gets them first.
    void Show();
    // OffsetFrames := frames(Change to) - frames(From).
    void Calculate();
    // Shifts [From, To] by the offset (when not 0) and writes the clip's side file.
    void Save();
    // Shifts [From, To] in the loaded list only; From moves to Change to.
    void Apply();
    void FromUp();
    void FromDown();
    void ToUp();
    void ToDown();
    void ChangeToUp();
    void ChangeToDown();
    void GrabStart();
    void GrabCurrent();
    void GrabLast();
    // Asks, then builds a new list from 00:00:00:00 (drop frame when the subtitler wants it at
    // 29.97 fps) and clears the scene-change marks.
    void Generate();

    int32_t fromMs = 0, changeToMs = 0, toMs = 0;
    int32_t offsetFrames = 0, firstFrames = 0, lastFrames = 0;
    QString framesChanged;

private:
    int32_t lastCode() const;
    void readLimits();

    IVideoHandler &m_video;
    Platform::Prompts::Prompts &m_prompts;
};

} // namespace Mq::App::Video
