// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowchrome.h"

#include "../stage.h"

#include <core/widgets/progressframe.h>

#include <QDataStream>
#include <QDockWidget>
#include <QIODevice>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace Mq::App {

QByteArray QtWindowChrome::savePlacement() const
{
    QByteArray placement;
    QDataStream out(&placement, QIODevice::WriteOnly);
    out << m_window.normalGeometry();
    return placement;
}

void QtWindowChrome::restorePlacement(const QByteArray &placement)
{
    // A maximised window is placed by its state, which the window keeps its normal geometry
    // for. A normal one goes back exactly where it was: the system's geometry record would move
    // a window without a title bar down by one, guessing where the bar would be.
    if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QDataStream in(placement);
    QRect normal;
    in >> normal;
    if (normal.isValid())
        m_window.setGeometry(normal);
}

Qt::WindowStates QtWindowChrome::windowState() const
{
    return m_window.windowState();
}

void QtWindowChrome::setWindowState(Qt::WindowStates state)
{
    m_window.setWindowState(state);
}

QColor QtWindowChrome::color() const
{
    return m_stage.palette().color(QPalette::Window);
}

void QtWindowChrome::setColor(const QColor &color)
{
    QPalette pal = m_stage.palette();
    pal.setColor(QPalette::Window, color);
    m_stage.setPalette(pal);
    m_stage.setAutoFillBackground(true);
}

void QtWindowChrome::setDocksVisible(bool on)
{
    // Only what full screen hid comes back: a dock the subtitler had closed stays closed.
    if (!on) {
        m_hidden.clear();
        m_dockSizes.clear();
        for (QDockWidget *d : m_window.findChildren<QDockWidget *>()) {
            if (!d->isVisible())
                continue;
            m_hidden << d;
            if (!d->isFloating())
                m_dockSizes.append({d, d->size()});
        }
        for (QToolBar *t : m_window.findChildren<QToolBar *>())
            if (t->isVisible())
                m_hidden << t;
        for (QWidget *w : m_hidden)
            w->hide();
        return;
    }
    for (QWidget *w : std::as_const(m_hidden))
        w->show();
    m_hidden.clear();
    // Shown again into a window that still has the screen's size, the docks share out its space
    // anew. Their old sizes are set now and once more when the window has its own size back,
    // which a window manager gives it a moment later.
    restoreDockSizes();
    QObject::disconnect(m_settle);
    if (QWindow *handle = m_window.windowHandle()) {
        m_settle = QObject::connect(handle, &QWindow::heightChanged, &m_context,
                                    [this] { restoreDockSizes(); });
        QTimer::singleShot(1000, &m_context, [this] { QObject::disconnect(m_settle); });
    }
}

void QtWindowChrome::restoreDockSizes()
{
    QList<QDockWidget *> docks;
    QList<int> widths, heights;
    for (const DockSize &d : std::as_const(m_dockSizes)) {
        if (!d.dock || !d.dock->isVisible() || d.dock->isFloating())
            continue;
        docks << d.dock;
        widths << d.size.width();
        heights << d.size.height();
    }
    if (docks.isEmpty())
        return;
    m_window.resizeDocks(docks, heights, Qt::Vertical);
    m_window.resizeDocks(docks, widths, Qt::Horizontal);
}

void QtWindowChrome::setPreviewBoxesVisible(bool upper, bool lower)
{
    m_stage.setUpperBoxesVisible(upper);
    m_stage.setLowerBoxesVisible(lower);
}

void QtWindowChrome::setTimeBarVisible(bool on)
{
    m_stage.runningbar()->setVisible(on);
}

QRect QtWindowChrome::screenGeometry() const
{
    const QScreen *screen = m_window.screen();
    return screen ? screen->geometry() : QRect();
}

} // namespace Mq::App
