// SPDX-License-Identifier: GPL-3.0-or-later
#include "modalprogressrunner.h"

#include <core/logging.h>
#include <core/widgets/progressform.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace Mq::App::Video {

namespace {
// How often the poll below runs: each tick may show a late window, moves the bar and looks for a
// Stop.
constexpr int PollMs = 50;
} // namespace

void ModalProgressRunner::run(const FrameJob &job)
{
    Core::Widgets::TProgressForm form(job.parent);
    form.setObjectName(QStringLiteral("VideoProgressForm"));
    form.setWindowModality(Qt::ApplicationModal);
    form.SetMin(0);
    // A maximum of at least 1 keeps the range non-empty when the job reports 0.
    form.SetMax(std::max(job.maximum, 1));
    form.SetSmooth(true);
    form.SetCaption(job.caption);

    QEventLoop loop;
    // The worker holds job and loop by reference; both stay alive because join comes before they
    // go out of scope. The quit is queued, so the GUI thread runs it inside loop.exec after the
    // work has returned.
    std::thread worker([&job, &loop] {
        job.work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QElapsedTimer elapsed;
    elapsed.start();
    bool cancelled = false;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        // A window not shown at once appears only once the job has taken LateShowMs, and never
        // after a cancel.
        if (!form.isVisible() && !job.showAtOnce && elapsed.elapsed() >= LateShowMs && !cancelled) {
            form.SetRunning(true);
            form.show();
        }
        if (job.progress)
            form.SetPosition(job.progress->load());
        // A shown window whose running state has been cleared is taken as the Stop; cancelled
        // makes the stop flag and the log line happen once.
        if (form.isVisible() && !form.Running() && !cancelled) {
            cancelled = true;
            if (job.stop)
                *job.stop = true;
            Core::LogLine(
                QStringLiteral("TVideoHandlerForm.BMDThread1Update() - Thread.Terminate()"));
        }
    });
    if (job.showAtOnce) {
        form.SetRunning(true);
        form.show();
    }
    poll.start();
    // Returns when the worker's queued quit arrives; the poll timer keeps ticking in this loop
    // meanwhile.
    loop.exec();
    poll.stop();
    worker.join();
    form.hide();
}

} // namespace Mq::App::Video
