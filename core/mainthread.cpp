// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace Mq::Core {

// The main thread is the thread the application object lives on; with no application object every
// thread counts.
bool IsMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnMainThread(const std::function<void()> &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object there is no event loop to post to, so fn runs on the calling
    // thread, one call at a time under a function-local mutex.
    if (!app) {
        static std::mutex serial;
        const std::lock_guard lock(serial);
        fn();
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    // A blocking queued call posts fn to the application object's thread and waits here until fn
    // has returned there.
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

} // namespace Mq::Core
