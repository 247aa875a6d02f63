// SPDX-License-Identifier: GPL-3.0-or-later
// Writes small ASF files byte by byte for the time-code reader's tests and fuzz corpus: a header
// (file properties, a video stream 1 and an audio stream 2, the header extension with the video
// stream's payload extension systems) and a data object of fixed-size packets, one video frame per
// packet. The frames' data are filler bytes: no decoder can show them.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace Mq::Media::AsfFixture {

struct Options
{
    int frames = 10;
    int frameMs = 40;          // presentation time step
    uint32_t prerollMs = 3000; // added to every presentation time, as muxers do
    int firstFrameCode = 0;    // the first frame's time code, counted in frames at 25 fps
    uint32_t packetSize = 200;
    bool errorCorrection = true;
    // Each packet holds the frame in two fragments and an audio payload (multiple payloads);
    // otherwise one payload per packet.
    bool multiplePayloads = false;
    // The time-code extension's size given as "variable" (a length before the data).
    bool variableSize = false;
    // A second payload extension system, of 2 bytes, comes before the time code.
    bool extraSystemFirst = true;
    // The time-code system is declared at all.
    bool timecodes = true;
    // The data object's size field left 0 (unknown, as live streams write it).
    bool unknownDataSize = false;
};

QByteArray MakeAsf(const Options &options);
// The BCD time code of frame n at 25 fps.
uint32_t BcdTimeCode(int frame);

} // namespace Mq::Media::AsfFixture
