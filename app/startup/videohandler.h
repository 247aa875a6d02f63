// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs of the video handler window, which a later part of the editor
// provides. "No video handler" is a normal state (video cache mode frees it), so every caller
// asks the holder and copes with null. Thread: main thread.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace Mq::App {

class IVideoHandler
{
public:
    virtual ~IVideoHandler() = default;
    // -1 no graph, 0 playing or ready, 1 recording, ... (the engine's state codes).
    virtual int PlayState() const = 0;
    virtual void Stop() = 0;
    virtual void StartPreview() = 0;
    virtual void GenerateTimeCodes() = 0;
    virtual bool HasFrameOfTimeCode(int32_t ms) const = 0;
    virtual void SeekToTimeCode(int32_t ms) = 0;
    virtual void SeekToFirstFrame() = 0;
    // The main window moved or changed size.
    virtual void ResizeVideoWindow() = 0;
};

// Holds the video handler in place of a global that is freed and made again.
class VideoHandlerHolder final : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<IVideoHandler>()>;

    VideoHandlerHolder() = default;
    ~VideoHandlerHolder() override;

    // Null while there is none. Valid until the next create() or destroy().
    IVideoHandler *get() const { return m_handler.get(); }
    // How create() makes one; without a factory create() leaves none.
    void setFactory(Factory factory) { m_factory = std::move(factory); }
    // Frees any handler, then makes a new one; true when one exists afterwards.
    bool create();
    // Stops and frees the handler; nothing happens without one.
    void destroy();

signals:
    void changed();

private:
    Factory m_factory;
    std::unique_ptr<IVideoHandler> m_handler;
};

} // namespace Mq::App
