// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed tables of capture: the broadcast standards by their stored names and the recording
// sound formats by their stored index. Plain functions over constant data; any thread (a card
// is used from one thread at a time).
#pragma once

#include "iv4l2io.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::Media {

// The 19 names of the "BroadcastStandard" setting, in list order.
const QStringList &BroadcastStandardNames();
// The v4l2_std_id of a stored name; 0 for a name not in the list.
uint64_t BroadcastStandardId(const QString &name);
// Sets the standard of a stored name on the card. False for a name not in the list, a standard
// the card does not offer, or one it refused.
bool ApplyBroadcastStandard(IV4l2Io &card, const QString &name);

struct CaptureAudioFormat
{
    int sampleRate = 44100;
    int bits = 16;
    int channels = 2;
    int blockAlign = 4; // channels x bits div 8
    int byteRate = 176400;
};

// The 12 formats of the "AudioFormat" index; an index outside 0..11 gives format 0.
inline constexpr int CaptureAudioFormatCount = 12;
CaptureAudioFormat CaptureAudioFormatAt(int index);

} // namespace Mq::Media
