// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingsink.h"

#include "clipfixtures.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QCoreApplication>

namespace Mq::Media::Fixture {

// Converts to BGR24 at the picture's own size and reads the frame number from those pixels; if
// conversion fails, m_shown keeps its last value while the checksum, index and count still update.
void ReadingSink::present(const VideoFrame &frame)
{
    std::lock_guard lock(m_mutex);
    const AVFrame &f = *frame.frame;
    const int stride = f.width * 3;
    m_pixels.resize(size_t(stride) * f.height);
    if (m_scaler.convert(f, PixelLayout::Bgr24, f.width, f.height, ScaleQuality::Fast,
                         m_pixels.data(), stride))
        m_shown = readFrameNumber(m_pixels.data(), stride, 3, f.width, f.height);
    m_md5 = pictureMd5(f);
    m_index = frame.index;
    ++m_count;
}

QByteArray ReadingSink::shownMd5() const
{
    std::lock_guard lock(m_mutex);
    return m_md5;
}

// The statics outlive the call because QCoreApplication keeps argc and argv; an existing instance
// is reused.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "media_engine_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace Mq::Media::Fixture
