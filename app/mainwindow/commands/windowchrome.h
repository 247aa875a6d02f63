// SPDX-License-Identifier: GPL-3.0-or-later
// What full screen does to the main window, behind an interface so that the save and restore
// rules are tested without a window manager: placement, state, colour, the docks, the preview
// boxes and the time bar. QtWindowChrome works on the real window. GUI thread only.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace Mq::App {

class Stage;

class IWindowChrome
{
public:
    virtual ~IWindowChrome() = default;
    virtual QByteArray savePlacement() const = 0;
    virtual void restorePlacement(const QByteArray &placement) = 0;
    virtual Qt::WindowStates windowState() const = 0;
    virtual void setWindowState(Qt::WindowStates state) = 0;
    virtual QColor color() const = 0;
    virtual void setColor(const QColor &color) = 0;
    virtual void setDocksVisible(bool on) = 0;
    virtual void setPreviewBoxesVisible(bool upper, bool lower) = 0;
    virtual void setTimeBarVisible(bool on) = 0;
    // The screen the window is on (DesktopRect).
    virtual QRect screenGeometry() const = 0;
};

class QtWindowChrome final : public IWindowChrome
{
public:
    // Neither is owned; both must outlive the chrome.
    QtWindowChrome(QMainWindow &window, Stage &stage) : m_window(window), m_stage(stage) {}
    QByteArray savePlacement() const override;
    void restorePlacement(const QByteArray &placement) override;
    Qt::WindowStates windowState() const override;
    void setWindowState(Qt::WindowStates state) override;
    QColor color() const override;
    void setColor(const QColor &color) override;
    void setDocksVisible(bool on) override;
    void setPreviewBoxesVisible(bool upper, bool lower) override;
    void setTimeBarVisible(bool on) override;
    QRect screenGeometry() const override;

private:
    struct DockSize
    {
        QPointer<QDockWidget> dock;
        QSize size;
    };
    void restoreDockSizes();

    QMainWindow &m_window;
    Stage &m_stage;
    QList<QWidget *> m_hidden;
    // The docked tool windows' sizes when they were hidden: the split between them comes back.
    QList<DockSize> m_dockSizes;
    QMetaObject::Connection m_settle;
    QObject m_context; // the context of the settle connection and its timer: they end with us
};

} // namespace Mq::App
