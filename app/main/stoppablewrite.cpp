// SPDX-License-Identifier: GPL-3.0-or-later
#include "stoppablewrite.h"

#include <core/widgets/progressform.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace Mq::App {

namespace {

// Often enough for Stop and repaints, seldom enough to cost nothing beside the work.
constexpr qint64 ProgressEventIntervalMs = 25;
// Between the two progress windows of a batch package.
constexpr int Gap = 8;

} // namespace

bool RunStoppable(const QString &caption, Formats::FormatOperation &op,
                  Formats::FormatPrompter *prompter,
                  const std::function<bool(Formats::FormatOperation &)> &write)
{
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    // A run of many writes (the batch) has its own progress window with Stop: this one must
    // neither block nor cover it. That run already keeps its window from starting another.
    Core::Widgets::TProgressForm *outer = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<Core::Widgets::TProgressForm *>(w);
            form && form->isVisible() && form->Running())
            outer = form;
    Core::Widgets::TProgressForm progress(over);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(outer ? Qt::NonModal : Qt::ApplicationModal);
    progress.SetCaption(caption);
    progress.SetMin(0);
    progress.SetMax(100);
    progress.SetPosition(0);
    progress.SetRunning(true);
    progress.show();
    if (outer) {
        // Just below the run's window, which stays in sight with its Stop. The window manager
        // may not have framed this window yet (move() then places its client area): room for a
        // title bar is kept either way.
        const QRect runs = outer->frameGeometry();
        const QRect screen = outer->screen()->availableGeometry();
        const int framed = progress.geometry().top() - progress.frameGeometry().top();
        const int title = std::max(
            framed, progress.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &progress));
        int top = runs.bottom() + 1 + Gap + title; // of the client area
        if (top + progress.height() > screen.bottom())
            top = runs.top() - Gap - progress.height();
        progress.move(runs.left(), top - framed);
    }
    QCoreApplication::processEvents();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    Formats::FormatOperation stoppable(
        [&](int percent) {
            op.progress(percent);
            progress.SetPosition(percent);
            if (sinceEvents.elapsed() >= ProgressEventIntervalMs) {
                QCoreApplication::processEvents();
                sinceEvents.restart();
            }
        },
        prompter, [&] { return !progress.Running(); });
    const bool ok = write(stoppable);
    for (const QString &warning : stoppable.warnings())
        op.warn(warning);
    // Stop was the subtitler's: the caller tells it as such, not as a failure.
    if (stoppable.cancelled())
        op.setCancelled();
    progress.close();
    return ok;
}

} // namespace Mq::App
