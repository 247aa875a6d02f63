// SPDX-License-Identifier: GPL-3.0-or-later
// Test clips made with the ffmpeg command-line tool: every frame carries its own number in a band
// of ten black or white blocks across the top (bit b of the number is block b, lowest first).
// Clips are made once per test run into a temporary folder (or into MQ_ENGINE_FIXTURES_DIR, where
// they are kept).
#pragma once

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QList>
#include <QString>

#include <cstdint>

struct AVFrame;

namespace Mq::Media::Fixture {

struct ClipSpec
{
    const char *name;   // file name in the fixture folder, e.g. "h264.mp4"
    const char *rate;   // ffmpeg frame rate, e.g. "25" or "30000/1001"
    const char *encode; // ffmpeg codec options
    bool audio = true;
    int seconds = 10;
    int width = 320;
    int height = 240;
    // Filters after the numbered band (frames keep the numbers they had before, e.g. a select).
    const char *filter = nullptr;
};

// The containers the engine must play exactly.
const ClipSpec &clipSpec(const char *name);
// Path of the named clip, made on first use; empty (and a failed test) when ffmpeg fails.
QString clipPath(const char *name);
// What ffmpeg's own sequential decode of a clip gives: per frame, in presentation order, the
// checksum of the decoded picture (as pictureMd5 computes it) and whether it is a key frame. Made
// once per clip; a failed test when ffmpeg or ffprobe fails.
struct Reference
{
    QByteArrayList md5;
    QList<bool> key;
};
const Reference &reference(const char *name);
// Hex MD5 of a decoded picture's planes packed without padding (ffmpeg's framemd5 checksum).
QByteArray pictureMd5(const AVFrame &frame);

// A file in the fixture folder with the given bytes.
QString writeFile(const char *name, const QByteArray &bytes);

// The number in the band of a packed picture (bytesPerPixel 3 or 4, blue-green-red order), read
// at the block centres at any scale; -1 when a block is neither dark nor light.
int readFrameNumber(const uint8_t *pixels, int stride, int bytesPerPixel, int width, int height);

// FFmpeg loaded, as opening a clip or a device loads it, for tests that make FFmpeg's objects
// themselves; a test program doing so from its first test registers FfmpegLoaded. Ends the
// program when FFmpeg cannot be loaded.
void loadFfmpeg();
class FfmpegLoaded final : public testing::Environment
{
public:
    void SetUp() override { loadFfmpeg(); }
};

} // namespace Mq::Media::Fixture
