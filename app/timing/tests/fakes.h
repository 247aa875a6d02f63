// SPDX-License-Identifier: GPL-3.0-or-later
// Fakes for the timing tests: a clip whose frame n starts at n × duration and carries the time
// code start + n frames, a reader board with a scripted text, a settable running time, a view that
// records what it was asked to show.
#pragma once

#include <app/startup/videohandler.h>
#include <app/timing/displaymode.h>
#include <app/timing/runningtime.h>
#include <core/framerate.h>
#include <core/timecode.h>

#include <QStringList>

#include <cstdlib>

namespace Mq::App::Testing {

// Sets the global frame rate for one test scope and puts it back to 25 on destruction. It does not
// restore whatever rate was set before, so every test that leaves such a scope sees 25 fps
// afterwards.
struct FrameRateScope
{
    explicit FrameRateScope(double rate)
    {
        Core::FrameRate::Instance().Set(rate, Core::FrameRate::Source::Preferences);
    }
    ~FrameRateScope()
    {
        Core::FrameRate::Instance().Set(25.0, Core::FrameRate::Source::Preferences);
    }
};

// Frame n covers media positions from n × duration up to the next frame. Its time code is start
// plus FramesToMs(n), so the time codes follow the frame rate that is globally set when they are
// asked for.
struct ClipFake final : IVideoHandler
{
    Mq::Media::EngineState PlayState() const override { return Mq::Media::EngineState(state); }
    void Stop() override { ++stops; }
    void StartPreview() override {}
    void GenerateTimeCodes() override {}
    bool HasFrameOfTimeCode(int32_t) const override { return true; }
    void SeekToTimeCode(int32_t) override {}
    void SeekToFirstFrame() override {}
    void ResizeVideoWindow() override {}
    bool IsVideoInitialized() const override { return initialized; }
    // A busy lock fails without counting. `locks` is the net number of held locks, so 0 after a
    // tick means each successful TryLock was matched by an UnLock.
    bool TryLock() override
    {
        if (lockBusy)
            return false;
        ++locks;
        return true;
    }
    void UnLock() override { --locks; }
    int64_t GetCurrentPosition() const override { return position; }
    int64_t GetFrameDuration() const override { return duration; }
    // Keeps the asked time for the tests and truncates it. With duration 400000, time 100200000
    // gives frame 250, and so does 100000000.
    int32_t FindFrameByTimeCached(int64_t time) override
    {
        lookedUp = time;
        return int32_t(time / duration);
    }
    int32_t GetTimeCodeOfFrame(int32_t frame) const override
    {
        // Frames outside 0 to frames − 1 have no time code and give -1, as do time codes that map
        // outside that range below.
        return frame < 0 || frame >= frames ? -1 : start + Core::FramesToMs(frame);
    }
    int32_t FindFrameOfTimeCode(int32_t ms) const override
    {
        const int32_t f = Core::MsToFrames(ms - start);
        return f < 0 || f >= frames ? -1 : f;
    }
    // Gives -1 while detection is off. Otherwise it gives the first listed cut within 10 frames of
    // a non-negative frame, and else the frame itself.
    int32_t FindSceneChangeNearDefault(int32_t frame) const override
    {
        if (!sceneDetection)
            return -1;
        for (int32_t cut : cuts) {
            if (frame >= 0 && std::abs(cut - frame) <= 10)
                return cut;
        }
        return frame;
    }
    int32_t GetCurrentTimeCode() const override { return currentTimeCode; }
    void UpdateTrackBar() override { ++trackBarUpdates; }

    int state = 0;
    bool initialized = true;
    bool lockBusy = false;
    bool sceneDetection = true;
    int locks = 0, stops = 0, trackBarUpdates = 0;
    int64_t position = 0, duration = 400000, lookedUp = -1;
    int32_t frames = 100000, start = 0, currentTimeCode = -1;
    QList<int32_t> cuts;
};

struct BoardFake final : IReaderBoard
{
    int ReaderKind() const override { return kind; }
    QString TimeCodeText() const override { return shown; }
    // The scripted text only becomes visible through TimeCodeText after a read. Tests that set
    // `shown` directly get a board that has not been read.
    void ReadTimeCode() override
    {
        ++reads;
        shown = text;
    }
    void Resync() override {}
    // Tests set kind to 0 for a closed board.
    int kind = 1, reads = 0;
    QString text = QStringLiteral("10:00:00:00"); // what the next read gives
    QString shown = QStringLiteral("00:00:00:00");
};

struct FakeRunningTime final : IRunningTime
{
    int32_t GetRunningTime() override { return time; }
    int32_t time = -1;
};

struct ViewFake final : IDisplayModeView
{
    // Each call is logged as a line of text in call order, so tests can compare the whole
    // sequence.
    void ShowSubtitle(int index) override { calls << QStringLiteral("show %1").arg(index); }
    void LoadSubtitle(int index) override { calls << QStringLiteral("load %1").arg(index); }
    void ShowGap(int number, int above) override
    {
        calls << QStringLiteral("gap %1 above %2").arg(number).arg(above);
    }
    void UpdateCounters() override { ++counters; }
    int FormatMode() const override { return formatMode; }
    bool TeletextEditor() const override { return teletext; }
    QStringList calls;
    int counters = 0;
    int formatMode = 2;
    bool teletext = false;
};

} // namespace Mq::App::Testing
