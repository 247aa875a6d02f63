// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's time-code list: the clip's per-frame list (media/timecode) with the clip facts it
// is generated from, and the operations the engine offers on it: generate, shift, load and save
// the ".txt" side file, and take the start from the ".edlv" edit list. It is the engine's
// TimeCodeSource, so seeking to a time code and the running time code read this list.
//
// Threads: these operations run on the main thread; the list underneath locks every access, so a
// scan may stamp entries from the decode thread meanwhile. Messages for the subtitler go to the
// function given at construction, which must stay callable for the object's life.
#pragma once

#include "timecodesource.h"

#include <media/timecode/timecodesynclist.h>

#include <QString>

#include <cstdint>
#include <functional>

namespace Mq::Media {

class TimeCodeList final : public TimeCodeSource
{
public:
    using MessageFunction = std::function<void(const QString &text)>;

    explicit TimeCodeList(MessageFunction message);

    TTimeCodeSyncList &list() { return m_list; }
    // The clip the list belongs to, set when the engine opens it. Kept after the clip is closed,
    // so the list can still be generated and saved (the engine saves it when it is destroyed).
    void setClip(int32_t frameCount, int64_t frameDuration);
    int32_t clipFrameCount() const { return m_frameCount; }

    // -1 outside the list.
    int32_t GetTimeCodeOfFrame(int32_t index) const;
    int32_t GetTimeCodeCount() const { return m_list.Count(); }
    int32_t FindFrameOfTimeCode(int32_t ms) const { return m_list.FindByTimecode(ms); }
    int32_t FindFrameByTime(int64_t mediaTime) { return m_list.FindFrameByTimeCached(mediaTime); }
    void ShiftTimeCodes(int32_t offsetFrames, int32_t fromMs, int32_t toMs);
    // One entry per frame of the clip, from startMs; kind as TTimeCodeSyncList::Kind.
    void GenerateTimeCodes(int32_t startMs, uint8_t kind);
    // Generates plain time codes from the start in the clip's ".edlv" edit list; false when the
    // clip has none or it gives no start (a damaged one is reported).
    bool LoadInfoFile(const QString &clipFile);
    // Reads the clip's ".txt" side file; fps receives the rate it holds (the program's rate is
    // not changed). False when there is none or it cannot be read (reported).
    bool LoadTimeCodes(const QString &clipFile, double &fps);
    // Writes the side file. An empty list gives false; a list without any time code is first
    // generated from 0 (the subtitler is told). Failures are reported.
    bool SaveTimeCodes(const QString &clipFile);

    // TimeCodeSource
    int32_t count() const override { return m_list.Count(); }
    int32_t findFrameByTime(int64_t mediaTime) const override;
    int32_t findByTimecode(int32_t ms) const override { return m_list.FindByTimecode(ms); }
    int32_t timeCodeOf(int32_t index) const override { return GetTimeCodeOfFrame(index); }
    int64_t mediaTimeOf(int32_t index) const override { return m_list.Entry(index).mediaTime; }

private:
    void message(const QString &text) const;

    // The cached search moves the list's last hit, which is no change a reader could see.
    mutable TTimeCodeSyncList m_list;
    MessageFunction m_message;
    int32_t m_frameCount = 0;
    int64_t m_frameDuration = 0;
};

} // namespace Mq::Media
