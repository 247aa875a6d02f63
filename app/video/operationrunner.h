// SPDX-License-Identifier: GPL-3.0-or-later
// How the video handler runs long frame work: on a worker thread, while the subtitler sees a
// progress dialog whose Cancel raises the engine's stop flag. The model's runner only waits for
// the worker; the main window's (app/video/widgets) shows the application-modal dialog.
//
// Threads: run() is called on the main thread and returns after work has returned.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

namespace Mq::App::Video {

struct FrameJob
{
    QString caption;
    int maximum = 0;        // the bar's range is 0..maximum
    bool showAtOnce = true; // false: only when the work takes a while
    QWidget *parent = nullptr;
    const std::atomic<int32_t> *progress = nullptr; // the frame the work has reached
    std::atomic<bool> *stop = nullptr;              // raised by Cancel
    std::function<void()> work;                     // runs on the worker thread
};

class OperationRunner
{
public:
    virtual ~OperationRunner() = default;
    virtual void run(const FrameJob &job) = 0;
};

// Runs the work on a worker thread and waits for it without an event loop.
class WaitingRunner final : public OperationRunner
{
public:
    void run(const FrameJob &job) override;
};

} // namespace Mq::App::Video
