// SPDX-License-Identifier: GPL-3.0-or-later
#include "avtimecode.h"

extern "C" {
#include <libavutil/timecode.h>
}

namespace Mq::Media::Testing {

struct AvTimeCodeNumbering::Impl
{
    AVTimecode tc{};
};

AvTimeCodeNumbering::AvTimeCodeNumbering(int rateNum, int rateDen, bool dropFrame)
    : m_impl(new Impl)
{
    const int flags = dropFrame ? AV_TIMECODE_FLAG_DROPFRAME : 0;
    m_valid = av_timecode_init(&m_impl->tc, AVRational{rateNum, rateDen}, flags, 0, nullptr) == 0;
}

AvTimeCodeNumbering::~AvTimeCodeNumbering()
{
    delete m_impl;
}

std::string AvTimeCodeNumbering::text(int frame) const
{
    char buffer[AV_TIMECODE_STR_SIZE];
    std::string s = av_timecode_make_string(&m_impl->tc, buffer, frame);
    for (char &c : s)
        if (c == ';') // drop-frame labels are written with ';' before the frames
            c = ':';
    return s;
}

AvLabel AvTimeCodeNumbering::label(int frame) const
{
    // "HH:MM:SS:FF" while hours stay below 100; read by hand, a day of frames is millions of calls.
    const std::string s = text(frame);
    auto two = [&](size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); };
    return {two(0), two(3), two(6), two(9)};
}

} // namespace Mq::Media::Testing
