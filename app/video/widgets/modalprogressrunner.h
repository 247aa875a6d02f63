// SPDX-License-Identifier: GPL-3.0-or-later
// The video handler's frame work with the application-modal progress window: the work runs on a
// worker thread, the bar follows its progress, "Stop" raises the job's stop flag. Modality keeps
// menus and keys out while the window's event loop runs; timers still tick.
//
// Thread: run() on the GUI thread.
#pragma once

#include <app/video/operationrunner.h>

namespace Mq::App::Video {

class ModalProgressRunner final : public OperationRunner
{
public:
    void run(const FrameJob &job) override;
    // Jobs shown only when they take a while appear after this long.
    static constexpr int LateShowMs = 400;
};

} // namespace Mq::App::Video
