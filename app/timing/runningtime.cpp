// SPDX-License-Identifier: GPL-3.0-or-later
#include "runningtime.h"

#include <app/startup/videohandler.h>
#include <core/timecode.h>

namespace Mq::App {

int32_t BoardTextToMs(const QString &text)
{
    // An ASCII letter anywhere rejects the text before any field is read.
    for (QChar c : text) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return -1;
    }
    if (text == Core::EmptyTimeCode)
        return -1;
    uint8_t fields[4];
    // Two digits are read at offsets 0, 3, 6 and 9, so 00:00:10:05 gives 0, 0, 10, 5. A text too
    // short leaves an empty field, toInt fails on it and -1 is returned.
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = text.mid(i * 3, 2).toInt(&ok);
        if (!ok)
            return -1;
        fields[i] = uint8_t(value);
    }
    return Core::ByteToMilisec(fields[0], fields[1], fields[2], fields[3]);
}

RunningClock::RunningClock(VideoHandlerHolder &video, const bool &clipPlayback)
    : m_video(video), m_clipPlayback(clipPlayback)
{}

void RunningClock::readBoard()
{
    m_board->ReadTimeCode();
    m_text = m_board->TimeCodeText();
    m_runningTime = Core::StringToMilisec(m_text);
}

bool RunningClock::Tick(bool recording)
{
    // A running recording skips everything, the lock included, and reports that nothing was done.
    if (recording)
        return false;
    IVideoHandler *video = m_video.get();
    const bool locked = video && video->IsVideoInitialized();
    // The handler is locked only once it is initialised. A failed TryLock returns false with
    // nothing read and nothing to unlock.
    if (locked && !video->TryLock())
        return false;
    const Media::EngineState state = video ? video->PlayState() : Media::StateNoGraph;
    switch (state) {
    case Media::StateReady:
    case Media::StateSteppingForward:
    case Media::StateSteppingBack:
    case Media::StateStopped:
    case Media::StateScanning:
        if (state != Media::StateScanning) {
            int64_t position = video->GetCurrentPosition();
            const int64_t duration = video->GetFrameDuration();
            // The position is floored to a whole frame: 1050 with a frame duration of 400 becomes
            // 800.
            if (duration > 0)
                position = position / duration * duration;
            const int32_t frame = video->FindFrameByTimeCached(position);
            m_text = Core::MilisecToString(video->GetTimeCodeOfFrame(frame));
        }
        // While scanning, the text is not read again, but the last one is parsed once more and the
        // track bar still updates.
        m_runningTime = Core::StringToMilisec(m_text);
        video->UpdateTrackBar();
        break;
    default:
        // Without a handler the board is still the source: a board left unread would hand the
        // grabs its stale last time code.
        if (state != Media::StateRecording && boardOpen())
            readBoard();
        break;
    }
    if (locked)
        video->UnLock();
    return true;
}

int32_t RunningClock::GetRunningTime()
{
    IVideoHandler *video = m_video.get();
    // Clip playback without a handler falls through to the board. The board's current text is
    // parsed here, not m_text from the last tick.
    if (m_clipPlayback && video)
        return video->GetCurrentTimeCode();
    if (boardOpen())
        return BoardTextToMs(m_board->TimeCodeText());
    return -1;
}

} // namespace Mq::App
