// SPDX-License-Identifier: GPL-3.0-or-later
// What opening a clip learns about it. A plain value: copy it freely between threads.
#pragma once

#include <QString>

#include <cstdint>

namespace Mq::Media {

struct ClipInfo
{
    QString formatName; // the demuxer's short name ("mov,mp4,m4a,3gp,3g2,mj2", "mpegts", ...)
    QString videoCodec; // decoder name
    QString fourCC;     // four-character code from the container, else the codec name
    int width = -1;
    int height = -1;
    // Width over height as the picture is shown: the stored size times the sample aspect ratio
    // (square samples when the clip states none); 0 when the size is unknown.
    double displayAspect = 0;
    int64_t frameDuration = 0; // L, 100-ns units
    int64_t frameCount = 0;    // N
    int64_t clipEnd = -1;      // N x L: the media time just after the last frame
    bool hasAudio = false;
    int audioSampleRate = 0;
    int audioChannels = 0;
    QString timeCode; // embedded start time code ("10:00:00:00"), empty when none
    int timeCodeStream = -1;
    // Frames come at a variable rate: L is their time stamps' grid, where some places are empty.
    bool variableFrameRate = false;
};

} // namespace Mq::Media
