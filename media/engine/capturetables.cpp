// SPDX-License-Identifier: GPL-3.0-or-later
#include "capturetables.h"

#include <linux/videodev2.h>

#include <array>
#include <utility>

namespace Mq::Media {

namespace {

// Pairs a stored setting name with its V4L2 v4l2_std_id bit mask.
struct Standard
{
    const char *name;
    uint64_t id;
};

// The stored names keep the old analog names; four of them differ from V4L2's.
constexpr std::array<Standard, 19> Standards{{
    {"NTSC_M", V4L2_STD_NTSC_M},     {"NTSC_M_J", V4L2_STD_NTSC_M_JP},
    {"NTSC_433", V4L2_STD_NTSC_443}, {"PAL_B", V4L2_STD_PAL_B},
    {"PAL_D", V4L2_STD_PAL_D},       {"PAL_G", V4L2_STD_PAL_G},
    {"PAL_H", V4L2_STD_PAL_H},       {"PAL_I", V4L2_STD_PAL_I},
    {"PAL_M", V4L2_STD_PAL_M},       {"PAL_N", V4L2_STD_PAL_N},
    {"PAL_60", V4L2_STD_PAL_60},     {"SECAM_B", V4L2_STD_SECAM_B},
    {"SECAM_D", V4L2_STD_SECAM_D},   {"SECAM_G", V4L2_STD_SECAM_G},
    {"SECAM_H", V4L2_STD_SECAM_H},   {"SECAM_K", V4L2_STD_SECAM_K},
    {"SECAM_K1", V4L2_STD_SECAM_K1}, {"SECAM_L", V4L2_STD_SECAM_L},
    {"SECAM_L1", V4L2_STD_SECAM_LC},
}};

} // namespace

const QStringList &BroadcastStandardNames()
{
    // Built once on the first call, in table order; later calls return the same list.
    static const QStringList names = [] {
        QStringList list;
        for (const Standard &s : Standards)
            list << QString::fromLatin1(s.name);
        return list;
    }();
    return names;
}

uint64_t BroadcastStandardId(const QString &name)
{
    // Exact, case-sensitive match over the table; the first hit wins.
    for (const Standard &s : Standards)
        if (name == QLatin1String(s.name))
            return s.id;
    return 0;
}

bool ApplyBroadcastStandard(IV4l2Io &card, const QString &name)
{
    const uint64_t id = BroadcastStandardId(name);
    // An unknown name stops at id 0 before the card is asked; otherwise the card must offer at
    // least one bit of the mask before setStandard is tried.
    return id != 0 && (card.supportedStandards() & id) && card.setStandard(id);
}

CaptureAudioFormat CaptureAudioFormatAt(int index)
{
    if (index < 0 || index >= CaptureAudioFormatCount)
        index = 0;
    static constexpr std::array<int, 3> Rates{44100, 22050, 11025};
    CaptureAudioFormat f;
    // Indexes run in groups of four per rate, then bits, then channels: index 7 gives 22050 Hz
    // (7/4 = 1), 8 bits (7%4 = 3), mono (odd), so blockAlign 1 and byteRate 22050.
    f.sampleRate = Rates[size_t(index / 4)];
    f.bits = index % 4 >= 2 ? 8 : 16;
    f.channels = index % 2 == 1 ? 1 : 2;
    f.blockAlign = f.channels * f.bits / 8;
    f.byteRate = f.sampleRate * f.blockAlign;
    return f;
}

} // namespace Mq::Media
