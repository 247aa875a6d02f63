// SPDX-License-Identifier: GPL-3.0-or-later
#include "stoppablewrite.h"

#include <core/widgets/progressform.h>

#include <QApplication>
#include <QElapsedTimer>

namespace Mq::App {

namespace {

// Often enough for Stop and repaints, seldom enough to cost nothing beside the work.
constexpr qint64 ProgressEventIntervalMs = 25;

} // namespace

bool RunStoppable(const QString &caption, Formats::FormatOperation &op,
                  Formats::FormatPrompter *prompter,
                  const std::function<bool(Formats::FormatOperation &)> &write)
{
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    Core::Widgets::TProgressForm progress(over);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.SetCaption(caption);
    progress.SetMin(0);
    progress.SetMax(100);
    progress.SetPosition(0);
    progress.SetRunning(true);
    progress.show();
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
    progress.close();
    return ok;
}

} // namespace Mq::App
