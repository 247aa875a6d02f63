// SPDX-License-Identifier: GPL-3.0-or-later
#include "audiogain.h"

#include <algorithm>
#include <cmath>

namespace Mq::Media {

int32_t volumeToHundredthsDb(int volume)
{
    volume = std::clamp(volume, 0, 100);
    // For example, 50 gives 50 × 20 − 2000 = −1000, which is −10 dB. 100 gives 0 dB, and 1 gives
    // −1980.
    return volume == 0 ? SilenceHundredthsDb : volume * 20 - 2000;
}

int32_t balanceToHundredthsDb(int balance)
{
    balance = std::clamp(balance, -100, 100);
    // The sign is kept, so −30 gives −900.
    return balance < 0 ? -balance * balance : balance * balance;
}

AudioGains gainsFor(int volume, int balance)
{
    const int32_t v = volumeToHundredthsDb(volume);
    // Silence zeroes both channels whatever the balance.
    if (v <= SilenceHundredthsDb)
        return {0.0, 0.0};
    // Hundredths of a decibel become amplitude as 10^(v/2000): −1000 gives about 0.316.
    const double master = std::pow(10.0, v / 2000.0);
    const int32_t b = balanceToHundredthsDb(balance);
    // A balance of 30 gives b = 900 and side ≈ 0.355, applied to the left channel only.
    const double side = std::pow(10.0, -std::abs(b) / 2000.0);
    AudioGains gains{master, master};
    if (b > 0)
        gains.left *= side;
    else if (b < 0)
        gains.right *= side;
    return gains;
}

} // namespace Mq::Media
