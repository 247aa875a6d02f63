// SPDX-License-Identifier: GPL-3.0-or-later
// Volume and balance as the video settings give them, turned into per-channel gains.
// Volume 0..100 becomes V x 20 - 2000 hundredths of a decibel (0 is silence); balance -100..100
// attenuates one channel by B squared hundredths of a decibel: positive values the left channel,
// negative values the right. Out-of-range values are clamped. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace Mq::Media {

inline constexpr int32_t SilenceHundredthsDb = -10000;

int32_t volumeToHundredthsDb(int volume);
int32_t balanceToHundredthsDb(int balance);

struct AudioGains
{
    double left = 1.0;
    double right = 1.0;
};
AudioGains gainsFor(int volume, int balance);

} // namespace Mq::Media
