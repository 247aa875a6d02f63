// SPDX-License-Identifier: GPL-3.0-or-later
#include "videoarea.h"

#include <media/ffmpeg/ffmpegloader.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <QPainter>
#include <QResizeEvent>

#include <cstring>

namespace Mq::Media {

VideoArea::VideoArea(QWidget *parent) : QWidget(parent)
{
    // Painting covers the whole area; with the switch off the old picture must stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // m_size is read on the pipeline thread by renderHeld, which returns early on an empty target,
    // so it is seeded here and a frame presented before the first resize is still scaled.
    m_size = size();
}

VideoArea::~VideoArea()
{
    // Taking the lock means a present() still running on the pipeline thread is done with m_held
    // before it is freed.
    std::lock_guard lock(m_mutex);
    // An area that never showed a picture leaves FFmpeg alone: it may not be loaded.
    if (m_held)
        av_frame_free(&m_held);
}

void VideoArea::present(const VideoFrame &frame)
{
    // A frame without an AVFrame is ignored, and the previous picture stays held.
    if (!frame.frame)
        return;
    {
        std::lock_guard lock(m_mutex);
        // The held AVFrame is allocated once and then reused; unref drops the previous frame's
        // buffers so the new reference does not pile up on top of them.
        if (!m_held)
            m_held = av_frame_alloc();
        else
            av_frame_unref(m_held);
        // On failure nothing is rendered or repainted; m_held stays allocated but empty (width 0
        // after unref), so renderHeld returns early until a good frame arrives.
        if (!m_held || av_frame_ref(m_held, frame.frame) < 0)
            return;
        renderHeld();
    }
    // Called after the lock is released; the repaint is only queued, so the pipeline thread never
    // paints.
    requestRepaint();
}

void VideoArea::presentPicture(const QImage &picture)
{
    // A still picture is shown as a frame is: the one way here that does not come from a clip.
    if (!Ffmpeg::load())
        return;
    // RGB32 has four bytes per pixel, which is what the row copy below assumes.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    AVFrame *frame = av_frame_alloc();
    if (!frame)
        return;
    frame->format = AV_PIX_FMT_BGR0; // Format_RGB32's byte order on little-endian machines
    frame->width = rgb.width();
    frame->height = rgb.height();
    // With alignment 0 the library chooses the row padding, so linesize may exceed width*4 and
    // rows are copied one at a time.
    if (av_frame_get_buffer(frame, 0) == 0) {
        for (int y = 0; y < frame->height; ++y)
            std::memcpy(frame->data[0] + y * frame->linesize[0], rgb.constScanLine(y),
                        size_t(frame->width) * 4);
        // present() takes its own reference, which is why the local frame can be freed right
        // after.
        present({frame, 0, 0});
    }
    av_frame_free(&frame);
}

void VideoArea::renderHeld()
{
    if (!m_held || m_held->width <= 0 || m_held->height <= 0)
        return;
    const bool software = m_mode == RenderMode::Software;
    // Software scales to the widget size with bilinear filtering; fast converts at the frame's own
    // size and leaves the stretch to paintEvent. Example: a 1920x1080 frame in a 640x360 widget
    // gives a 640x360 buffer in software mode and a 1920x1080 buffer in fast mode.
    const QSize target = software ? m_size : QSize(m_held->width, m_held->height);
    if (target.isEmpty())
        return;
    // The buffer is reallocated only when the target size changes.
    if (m_buffer.size() != target)
        m_buffer = QImage(target, QImage::Format_RGB32);
    // When the conversion fails, the buffer is blacked out rather than left showing stale pixels.
    if (!m_scaler.convert(*m_held, PixelLayout::Rgb32, target.width(), target.height(),
                          software ? ScaleQuality::Bilinear : ScaleQuality::Fast, m_buffer.bits(),
                          int(m_buffer.bytesPerLine())))
        m_buffer.fill(Qt::black);
}

void VideoArea::requestRepaint()
{
    // A queued call runs update() on the widget's own thread, even when the request comes from the
    // pipeline thread.
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

bool VideoArea::setRenderMode(RenderMode mode)
{
    {
        std::lock_guard lock(m_mutex);
        m_mode = mode;
        // Changing the mode also resets the drawing switch: it is on for software and off
        // otherwise.
        m_bufferDrawing = mode == RenderMode::Software;
        // Re-rendering at the new mode's target size shows the change without waiting for a new
        // frame.
        renderHeld();
    }
    requestRepaint();
    return true;
}

void VideoArea::setBufferDrawing(bool on)
{
    std::lock_guard lock(m_mutex);
    m_bufferDrawing = on;
}

void VideoArea::clear()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_held)
            av_frame_free(&m_held);
        // The buffer keeps its size; a null buffer stays null, and paintEvent then fills black.
        m_buffer.fill(Qt::black);
    }
    requestRepaint();
}

RenderMode VideoArea::renderMode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

bool VideoArea::bufferDrawing() const
{
    std::lock_guard lock(m_mutex);
    return m_bufferDrawing;
}

QImage VideoArea::picture() const
{
    std::lock_guard lock(m_mutex);
    // The software buffer is already at widget size; the fast buffer is stretched the same way
    // paintEvent draws it.
    if (m_mode == RenderMode::Software || m_buffer.isNull())
        return m_buffer.copy();
    return m_buffer.scaled(m_size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void VideoArea::paintEvent(QPaintEvent *)
{
    std::lock_guard lock(m_mutex);
    QPainter painter(this);
    if (m_mode == RenderMode::Software) {
        // Returning without painting leaves the old screen content in place, because of
        // WA_OpaquePaintEvent.
        if (!m_bufferDrawing)
            return;
        if (m_buffer.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(QPoint(0, 0), m_buffer);
        return;
    }
    // Fast mode: the newest frame, stretched without smoothing.
    if (m_buffer.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_buffer);
}

void VideoArea::resizeEvent(QResizeEvent *event)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the software buffer depends on the widget size, so fast mode does not re-render.
        m_size = event->size();
        if (m_mode == RenderMode::Software)
            renderHeld();
    }
    QWidget::resizeEvent(event);
}

} // namespace Mq::Media
