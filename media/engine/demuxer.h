// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one clip file: its streams, what they say about the frame rate, and its packets.
// A clip is outside input: it is opened through the file protocol only and only as one of the
// clip containers we play, so a renamed playlist cannot make us open other files or URLs.
// One thread at a time; the pipeline thread owns the demuxer of a playing clip.
#pragma once

#include "avptr.h"
#include "clipinfo.h"

#include <core/result.h>

#include <QString>

namespace Mq::Media {

// The containers a clip may be (demuxer short names); anything else is refused at open.
extern const char *const ClipFormatWhitelist;

// Whether a stream's frames come at a variable rate: its real base rate (the grid its time stamps
// lie on) is above its average rate, and is not the field rate of interlaced pictures (twice the
// average, unless the stream is known to be progressive).
bool variableFrameRate(AVRational average, AVRational real, bool progressive);
// The frame duration L in 100-ns units from the stream's rates: the real base rate for a variable
// frame rate, else the average rate, else the real base rate, else the codec's rate, else
// defaultDuration. Rates that are zero, negative or implausible (over 1000 fps) are skipped.
int64_t frameDurationFromRates(AVRational average, AVRational real, AVRational codec,
                               int64_t defaultDuration, bool progressive = false);

class Demuxer final
{
public:
    Demuxer() = default;
    Demuxer(const Demuxer &) = delete;
    Demuxer &operator=(const Demuxer &) = delete;

    // Opens the file and reads its stream information. Fails with the reason when the file is
    // missing, refused, unreadable or holds no video. defaultDuration is L when the streams give
    // no rate.
    Core::Result<void> open(const QString &path, int64_t defaultDuration);
    bool isOpen() const { return m_ctx != nullptr; }

    // Filled by open, except frameCount/clipEnd (set by the caller once the first frame is known).
    ClipInfo &info() { return m_info; }
    const ClipInfo &info() const { return m_info; }
    AVStream *videoStream() const;
    AVStream *audioStream() const;
    int videoIndex() const { return m_video; }
    int audioIndex() const { return m_audio; }

    // Next packet of any stream; 0, AVERROR_EOF or another negative error code.
    int read(AVPacket *packet);
    // Positions the reader at or before the video time stamp pts (stream time base).
    bool seekTimestamp(int64_t pts);
    // Positions the reader at a byte offset.
    bool seekByte(int64_t pos);
    // Positions the reader at the packet of a key frame a byte index lists (its offset and
    // stamp): the first video packet read is that key frame's, stamped.
    bool seekKeyFrame(int64_t pos, int64_t pts);
    bool seekStart();
    // The largest video presentation stamp near the end of the file, or AV_NOPTS_VALUE; a packet
    // without one presents `lag` after its decode stamp (the decoder's reordering delay). Leaves
    // the reader at an undefined place (seek afterwards).
    int64_t lastVideoPts(int64_t lag = 0);
    // A bare video stream: no time stamps, one picture per packet, read from its start.
    bool isBareStream() const;
    // The video packets from the start of the file. Leaves the reader at its end.
    int64_t countVideoPackets();
    // Containers whose own seeking lands on the wrong frame, so exact seeks need our byte index.
    bool needsKeyFrameIndex() const;
    // Seeking by bytes is what the index uses (containers without reliable time stamp seeking).
    bool seeksByByte() const;

private:
    AvFormatContextPtr m_ctx;
    ClipInfo m_info;
    int m_video = -1;
    int m_audio = -1;
    // After seekKeyFrame: the key frame's stamp until its packet was read.
    int64_t m_keyFramePts = AV_NOPTS_VALUE;
    int m_packetsBeforeKey = 0;
};

} // namespace Mq::Media
