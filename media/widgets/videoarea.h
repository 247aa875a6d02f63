// SPDX-License-Identifier: GPL-3.0-or-later
// The video area: the widget the engine draws into, and over which the subtitle editor is laid.
// It holds a reference to the newest frame, so a resize re-scales the picture without a seek.
// Threads: present() comes from the engine's pipeline thread and only touches the buffers under
// the area's lock, then asks for a repaint through the event queue; everything else is GUI-thread.
#pragma once

#include <media/engine/framesink.h>
#include <media/engine/scaler.h>

#include <QImage>
#include <QWidget>

#include <mutex>

namespace Mq::Media {

class VideoArea final : public QWidget, public FrameSink
{
    Q_OBJECT

public:
    explicit VideoArea(QWidget *parent = nullptr);
    ~VideoArea() override;

    void present(const VideoFrame &frame) override;
    // Shows a still picture as a clip's frame would be shown (window pictures, without a clip).
    void presentPicture(const QImage &picture);
    bool setRenderMode(RenderMode mode) override;
    void setBufferDrawing(bool on) override;
    void clear() override;

    RenderMode renderMode() const;
    // The buffer-drawing switch: while it is off, painting leaves the screen as it is.
    bool bufferDrawing() const;
    // What the area shows, at the widget's size (a copy; any thread).
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // With m_mutex held: scales the held frame into the buffer.
    void renderHeld();
    void requestRepaint();

    mutable std::mutex m_mutex;
    AVFrame *m_held = nullptr; // own reference to the newest frame
    QImage m_buffer;           // software: widget size; fast: the frame's own size
    QSize m_size;              // the widget's size, as the pipeline thread may read it
    Scaler m_scaler;
    RenderMode m_mode = RenderMode::Software;
    bool m_bufferDrawing = true;
};

} // namespace Mq::Media
