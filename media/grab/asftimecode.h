// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the time codes that Windows Media files (ASF: ".wmv", ".wmf", ".asf") carry in the
// replicated data of their data packets, as the time-code payload extension of a stream. FFmpeg
// skips those extensions, so this small reader walks the file itself: the header object (file
// properties, stream properties, and in the header extension the extended stream properties with
// their payload extension systems), then the data packets and their payloads.
//
// The file is outside input: every length is checked against what is left of its object, packet
// or payload, and a file that breaks the structure is refused with a reason; codes read before the
// damage are kept.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace Mq::Media {

struct AsfTimeCode
{
    int stream = 0;               // stream number (1..127)
    int64_t presentationTime = 0; // 100-ns units, the file's preroll taken off
    uint32_t timeCode = 0;        // hours, minutes, seconds, frames as BCD bytes, hours highest
    uint16_t range = 0;
    uint32_t userBits = 0;
    uint32_t flags = 0;
};

struct AsfTimeCodes
{
    bool ok = false; // false: error says why (codes holds those read before it)
    QString error;
    std::vector<AsfTimeCode> codes; // in file order, one per media object that carries one
    std::vector<int> videoStreams;  // stream numbers of the video streams
    // The earliest presentation time (preroll taken off) of a video media object read: the zero
    // of the player's media time. Valid when hasVideoStart.
    bool hasVideoStart = false;
    int64_t videoStart = 0;
};

// maxObjects > 0: stop once that many media objects of a video stream were seen.
AsfTimeCodes ReadAsfTimeCodes(QIODevice &file, int32_t maxObjects = 0);
AsfTimeCodes ReadAsfTimeCodes(const QString &fileName, int32_t maxObjects = 0);

// The BCD time code as milliseconds at the global frame rate; -1 when a digit is not decimal.
int32_t AsfTimeCodeToMs(uint32_t timeCode);

} // namespace Mq::Media
