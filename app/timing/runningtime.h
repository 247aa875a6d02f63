// SPDX-License-Identifier: GPL-3.0-or-later
// The running time: what the main timer reads every 40 ms (the time code of the picture on screen
// through the clip's time-code list, or the reader board's last time code) and what every cue grab
// asks for (GetRunningTime).
//
// RunningClock keeps references to the video-handler holder, the "Clip playback" mode flag and,
// when set, a reader board; all must outlive it. Main thread only.
#pragma once

#include <QString>

#include <cstdint>

namespace Mq::App {

class VideoHandlerHolder;

// A time-code reader board as the timer sees it.
class IReaderBoard
{
public:
    virtual ~IReaderBoard() = default;
    // 0 none, 1 and 2 the board kinds.
    virtual int ReaderKind() const = 0;
    // The last time code read, "HH:MM:SS:FF" (letters when the board sent bad digits).
    virtual QString TimeCodeText() const = 0;
    virtual void ReadTimeCode() = 0;
    // Opens the board again (or reads it): after the file dialogs, which may have held the
    // program long enough for the board to lose its place.
    virtual void Resync() = 0;
};

// Where a grab asks for the time; -1 when there is none.
class IRunningTime
{
public:
    virtual ~IRunningTime() = default;
    virtual int32_t GetRunningTime() = 0;
};

// A board's text as milliseconds at the current frame rate: -1 for any letter, for the empty time
// code and for a field that is not a number.
int32_t BoardTextToMs(const QString &text);

class RunningClock final : public IRunningTime
{
public:
    // clipPlayback: "Clip playback" as the mode flags say, read at each tick.
    RunningClock(VideoHandlerHolder &video, const bool &clipPlayback);

    // Not owned; null: no board.
    void SetReaderBoard(IReaderBoard *board) { m_board = board; }
    IReaderBoard *ReaderBoard() const { return m_board; }
    bool ClipPlayback() const { return m_clipPlayback; }

    // The tick's reading steps. False when it did nothing at all (a recording runs, or the graph
    // lock is held elsewhere): then the display-mode step must not run either.
    bool Tick(bool recording);
    // TCEdit5's text and RunningTime after the last tick.
    const QString &Text() const { return m_text; }
    int32_t RunningTime() const { return m_runningTime; }

    int32_t GetRunningTime() override;

private:
    bool boardOpen() const { return m_board && m_board->ReaderKind() != 0; }
    void readBoard();

    VideoHandlerHolder &m_video;
    const bool &m_clipPlayback;
    IReaderBoard *m_board = nullptr;
    QString m_text = QStringLiteral("__:__:__:__");
    int32_t m_runningTime = -1;
};

} // namespace Mq::App
