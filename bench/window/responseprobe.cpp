// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a program through LD_PRELOAD by the window bench: once the program's own event loop
// runs with a main window shown and that window's first frame painted (so the subtitler sees it and
// a click or a key would be handled), it writes its resident memory, the CPU time it has used, the
// window's title and the monotonic times of its start-up stages to the file named by
// MQ_RESPONSE_FILE and ends the process at once.
// Without that variable it does nothing.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

namespace {

// Monotonic times in ns (the clock QElapsedTimer reads on Linux) of each stage, 0 until reached.
struct Stages
{
    qint64 loaded = 0;  // this library's constructor: the program and its libraries are mapped
    qint64 app = 0;     // the QApplication is made
    qint64 shown = 0;   // a main window is shown
    qint64 painted = 0; // the shown window's first frame starts being painted
    qint64 loop = 0;    // the program's event loop runs with the window shown
    qint64 done = 0;    // the loop's next turn after the first frame: the frame is on screen
} stages;

qint64 now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

__attribute__((constructor)) void markLoaded()
{
    stages.loaded = now();
}

// "VmRSS" and "RssAnon" of /proc/self/status in kB, and the CPU time of every thread so far in ms.
QByteArray memoryLine()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const QByteArray cpu =
        QByteArray::number((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0,
                           'f', 1);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "0 0 " + cpu + '\n';
    QByteArray rss = "0", anon = "0";
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:")
            rss = parts[1];
        else if (parts[0] == "RssAnon:")
            anon = parts[1];
    }
    return rss + ' ' + anon + ' ' + cpu + '\n';
}

const QMainWindow *shownMainWindow()
{
    const QMainWindow *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (const auto *main = qobject_cast<const QMainWindow *>(w); main && main->isVisible())
            shown = main;
    }
    return shown;
}

// Notes when a main window is shown and when a widget of it is first painted after that. A
// window's widgets are painted and the frame handed to the window system in one go, so the next
// turn of the event loop sees the frame on screen.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (stages.painted || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<const QWidget *>(watched);
        if (event->type() == QEvent::Show && !stages.shown &&
            qobject_cast<const QMainWindow *>(widget))
            stages.shown = now();
        else if (event->type() == QEvent::Paint && stages.shown &&
                 qobject_cast<const QMainWindow *>(widget->window()) &&
                 widget->window()->isVisible())
            stages.painted = now();
        return false;
    }
};

void check()
{
    const QMainWindow *shown = shownMainWindow();
    // Level 0 is a processEvents call inside start-up: the window does not take input yet.
    if (!shown || QThread::currentThread()->loopLevel() < 1) {
        QTimer::singleShot(0, check);
        return;
    }
    // A frame painted inside start-up may be followed by changes the loop's first turn paints:
    // then the report waits for that turn.
    const bool firstTurn = !stages.loop;
    if (firstTurn)
        stages.loop = now();
    if (!stages.painted || (firstTurn && stages.painted < stages.loop)) {
        QTimer::singleShot(0, check);
        return;
    }
    stages.done = now();
    QFile out(qEnvironmentVariable("MQ_RESPONSE_FILE"));
    if (out.open(QIODevice::WriteOnly)) {
        QByteArray times;
        for (const qint64 t :
             {stages.loaded, stages.app, stages.shown, stages.painted, stages.loop, stages.done})
            times += QByteArray::number(t) + ' ';
        out.write(memoryLine() + shown->windowTitle().toUtf8() + '\n' + times.trimmed() + '\n');
    }
    out.close();
    std::_Exit(0);
}

void startProbe()
{
    if (!qEnvironmentVariableIsSet("MQ_RESPONSE_FILE"))
        return;
    stages.app = now();
    qApp->installEventFilter(new PaintWatch);
    QTimer::singleShot(0, check);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
