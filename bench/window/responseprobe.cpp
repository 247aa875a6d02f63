// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a program through LD_PRELOAD by the window bench: once the program's own event loop
// runs with a main window shown (so a click or a key would be handled), it writes its resident
// memory, the CPU time it has used and the window's title to the file named by MQ_RESPONSE_FILE and
// ends the process at once.
// Without that variable it does nothing.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <cstdlib>

#include <sys/resource.h>

namespace {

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

void check()
{
    const QWidget *shown = nullptr;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<const QMainWindow *>(w) && w->isVisible())
            shown = w;
    }
    // Level 0 is a processEvents call inside start-up: the window does not take input yet.
    if (!shown || QThread::currentThread()->loopLevel() < 1) {
        QTimer::singleShot(0, check);
        return;
    }
    QFile out(qEnvironmentVariable("MQ_RESPONSE_FILE"));
    if (out.open(QIODevice::WriteOnly))
        out.write(memoryLine() + shown->windowTitle().toUtf8() + '\n');
    out.close();
    std::_Exit(0);
}

void startProbe()
{
    if (qEnvironmentVariableIsSet("MQ_RESPONSE_FILE"))
        QTimer::singleShot(0, check);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
