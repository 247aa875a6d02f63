// SPDX-License-Identifier: GPL-3.0-or-later
// A decoding position in one clip: its demuxer and video decoder, and the frame numbers of the
// pictures the decoder gives since the last reposition. The pipeline reads the clip with one; the
// background decoder reads it with a second, opened like the first so both number every frame
// alike. One thread at a time per reader.
#pragma once

#include "demuxer.h"
#include "keyframeindex.h"
#include "videodecoder.h"

#include <functional>
#include <memory>

namespace Mq::Media {

class FrameReader final
{
public:
    // A frame the reader numbered and kept: its number and unsnapped media time.
    using FrameFunction = std::function<void(AvFramePtr frame, int64_t index, int64_t mediaTime)>;
    // Packets of the other streams while decoding (sound); may be empty.
    using PacketFunction = std::function<void(const AVPacket &packet)>;
    using IndexFunction = std::function<std::shared_ptr<const KeyFrameIndex>()>;

    // What a second reader needs to number frames as this one does; a plain value.
    struct Numbering
    {
        QString path;
        int64_t defaultDuration = 400000;
        int64_t L = 400000;
        int64_t firstPts = 0;
        int64_t firstTs = AV_NOPTS_VALUE;
        int64_t firstPacketDts = AV_NOPTS_VALUE;
        bool packetsTimed = true;
        // Picture buffers, shared by both readers.
        std::shared_ptr<FramePool> pool;
    };

    FrameReader();
    FrameReader(const FrameReader &) = delete;
    FrameReader &operator=(const FrameReader &) = delete;

    // Opens the clip and decodes its first frame, the zero of media time, then counts the
    // frames. False with a reason on any failure.
    Core::Result<void> open(const QString &path, int64_t defaultDuration);
    Numbering numbering() const;
    // Opens the clip another reader has open, numbering frames as that reader does.
    Core::Result<void> openLike(const Numbering &other);
    // Where seeks find key frames when the container's own seeking is not exact, and what to do
    // the first time a seek lands after its target in a clip without such an index.
    void setIndexFunctions(IndexFunction index, std::function<void()> inexact);

    Demuxer &demuxer() { return m_demuxer; }
    const Demuxer &demuxer() const { return m_demuxer; }
    int64_t frameDuration() const { return m_L; }
    // Where this reader's pictures come from (shared with readers opened like it).
    const std::shared_ptr<FramePool> &framePool() const { return m_pool; }
    // The first frame's time stamp (stream time base): media time zero.
    int64_t firstPts() const { return m_firstPts; }
    // The frame count from the clip's last time stamp (at least 1).
    int64_t countFrames();

    // The next picture (not yet numbered): 0 or AVERROR_EOF once the decoder has given all.
    int decodeNext(AvFramePtr &out, const PacketFunction &others = {});
    // Numbers a decoded picture. False when it repeats the number before it (the picture before
    // keeps it) or lies before the frames kept; `index` and `mediaTime` are set either way.
    bool number(const AVFrame &frame, int64_t &index, int64_t &mediaTime);

    // Places the decoder so that decoding on reaches frame `index`, keeping (handing to `keep`)
    // frames from `keepFrom` on; pictures nothing refers to well before keepFrom are not decoded.
    void locate(int64_t index, int64_t keepFrom, const FrameFunction &keep);
    // Decodes on until frame `index` was given or the decoder ran out; kept frames go to `keep`.
    // Stops early when `stop` says so (checked per frame).
    void decodeTo(int64_t index, const FrameFunction &keep, const std::function<bool()> &stop = {},
                  const PacketFunction &others = {});
    // Decoding on from where the decoder is toward a frame far ahead: frames before `keepFrom`
    // are not kept and pictures nothing refers to well before it are not decoded, as in a locate.
    void skipAhead(int64_t keepFrom);
    // Ends a locate: every frame is decoded and kept again.
    void endLocate();
    // The number of the last key frame at or before frame `index` as the clip's index tells it
    // (the key-frame index, or the container's own where it lists every key frame); -1 when
    // unknown.
    int64_t keyFrameBefore(int64_t index);
    // Back to the first frame (nothing kept, nothing decoded yet).
    void rewind();

    // The last frame the decoder gave since the reposition (-1: none yet), the first frame kept
    // from this run, and whether the decoder has given all it has.
    int64_t decoded() const { return m_decoded; }
    int64_t runFrom() const { return m_runFrom; }
    bool decoderEof() const { return m_decoderEof; }
    // The first picture the decoder gave since the reposition, kept or not (-1: none yet).
    int64_t runStart() const { return m_runStart; }
    // Pictures decoded since the reader was opened.
    int64_t pictures() const { return m_pictures; }
    // Whether video packets carry presentation stamps (numbering never guesses when they do).
    bool packetsTimed() const { return m_packetsTimed; }
    int64_t indexOf(int64_t mediaTime) const;
    int64_t frameTime(int64_t index) const;

private:
    void sendVideo(const AVPacket &packet);
    int64_t mediaTimeOf(const AVFrame &frame);
    void reposition(int64_t targetPts, int64_t backoff);

    std::shared_ptr<FramePool> m_pool = std::make_shared<FramePool>();
    Demuxer m_demuxer;
    VideoDecoder m_video;
    AvPacketPtr m_packet;
    QString m_path;
    int64_t m_defaultDuration = 400000;
    IndexFunction m_index;
    std::function<void()> m_inexact;
    int64_t m_firstPts = 0;
    int64_t m_lastTs = AV_NOPTS_VALUE;
    int64_t m_L = 400000;
    int64_t m_decoded = -1;
    int64_t m_runFrom = 0;
    int64_t m_runStart = -1;
    bool m_decoderEof = false;
    bool m_demuxEof = false;
    // Frames below m_keepFrom are not kept (so the cache has no gaps); packets stamped before
    // m_skipBefore (stream time base) that nothing refers to are not decoded at all.
    int64_t m_keepFrom = 0;
    int64_t m_skipBefore = AV_NOPTS_VALUE;
    // Whether video packets carry presentation stamps; when they do not (AVI with B-frames), the
    // decoder's stamps run ahead of the packets' by its delay, which the frame count allows for.
    bool m_packetsTimed = true;
    bool m_firstPacketSeen = false;
    int64_t m_firstPacketDts = AV_NOPTS_VALUE;
    int64_t m_firstTs = AV_NOPTS_VALUE;
    int64_t m_pictures = 0;
};

} // namespace Mq::Media
