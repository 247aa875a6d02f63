// SPDX-License-Identifier: GPL-3.0-or-later
// Work that must happen on the application's main thread (the settings, the widgets, questions to
// the subtitler), asked for from a worker thread: the caller waits until it has run. The main
// thread must be processing events meanwhile (a batch waiting for its workers does).
#pragma once

#include <functional>

namespace Mq::Core {

// True on the thread of the application object, and on any thread when there is none.
bool IsMainThread();

// Runs fn on the main thread and returns when it has run; on the main thread itself, or without
// an application object, at once (then one call at a time).
void RunOnMainThread(const std::function<void()> &fn);

} // namespace Mq::Core
