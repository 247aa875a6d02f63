// SPDX-License-Identifier: GPL-3.0-or-later
// Time-code labels numbered by libavutil, so tests can check our own numbering against one that
// shares no code with it. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Mq::Media::Testing {

struct AvLabel
{
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
};

class AvTimeCodeNumbering final
{
public:
    // rateNum/rateDen as a rational frame rate (30000/1001); dropFrame only at 29.97 and 59.94.
    AvTimeCodeNumbering(int rateNum, int rateDen, bool dropFrame);
    ~AvTimeCodeNumbering();
    AvTimeCodeNumbering(const AvTimeCodeNumbering &) = delete;
    AvTimeCodeNumbering &operator=(const AvTimeCodeNumbering &) = delete;

    // False when libavutil refuses the rate (or drop frame at that rate).
    bool valid() const { return m_valid; }
    // The label of the frame counted from 00:00:00:00; hours are not wrapped at 24.
    AvLabel label(int frame) const;
    std::string text(int frame) const;

private:
    struct Impl;
    Impl *m_impl = nullptr;
    bool m_valid = false;
};

} // namespace Mq::Media::Testing
