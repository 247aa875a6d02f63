// SPDX-License-Identifier: GPL-3.0-or-later
#include "warningballoon.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace Mq::App {

namespace {
// Room left above the anchor point for the button it sits under.
constexpr int AnchorClearance = 24;
} // namespace

WarningBalloon::WarningBalloon(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BalloonHint1"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    m_hide = new QTimer(this);
    m_hide->setSingleShot(true);
    connect(m_hide, &QTimer::timeout, this, &QWidget::hide);
}

void WarningBalloon::showAt(QPoint globalPos, const QString &title, const QStringList &lines)
{
    m_title->setText(title);
    m_text->setText(lines.join(QLatin1Char('\n')));
    adjustSize();
    // Anchored under a button at the bottom of the screen it would hang off the edge: it is
    // kept on the screen, above the anchor when there is no room below.
    QPoint at = globalPos;
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect room = screen->availableGeometry();
        if (at.y() + height() > room.bottom() + 1)
            at.setY(std::max(room.top(), globalPos.y() - height() - AnchorClearance));
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
    }
    move(at);
    show();
    raise();
    // Long enough to read a few lines.
    m_hide->start(4000 + 1500 * int(std::min<qsizetype>(lines.size(), 10)));
}

QString WarningBalloon::title() const
{
    return m_title->text();
}

QString WarningBalloon::text() const
{
    return m_text->text();
}

} // namespace Mq::App
