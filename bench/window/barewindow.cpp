// SPDX-License-Identifier: GPL-3.0-or-later
// The window bench's peer: an empty Qt main window, shown over the screen's free area as the
// editor shows itself on a first run.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return QApplication::exec();
}
