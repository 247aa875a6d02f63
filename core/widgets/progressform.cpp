// SPDX-License-Identifier: GPL-3.0-or-later
#include "progressform.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace Mq::Core::Widgets {

namespace {
// The bar's gaps to the window edges: at the designed width, 341 − 33 − 34 = 274, which is the
// bar's own width, and resizeEvent keeps both gaps as the window changes.
constexpr int BarLeft = 33, BarRightMargin = 34;
}

// CustomizeWindowHint with only the title hint gives a title bar without the usual system buttons,
// and the window stays above the others.
TProgressForm::TProgressForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress"));
    // Long operations show it over the window the subtitler works in without taking the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(341, 86);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("dfsExtProgressBar1"));
    m_bar->setTextVisible(false);
    m_bar->setGeometry(BarLeft, 33, 274, 16);

    m_abortButton = new QPushButton(QStringLiteral("Stop"), this);
    m_abortButton->setObjectName(QStringLiteral("AbortButton"));
    m_abortButton->setGeometry(131, 56, 74, 25);
    m_abortButton->setAutoDefault(false);
    // Stop only clears Running; the working loop that polls Running ends the operation, and the
    // window stays until it is hidden.
    connect(m_abortButton, &QPushButton::clicked, this, [this] { SetRunning(false); });
}

void TProgressForm::SetMin(int value)
{
    m_bar->setMinimum(value);
}

void TProgressForm::SetMax(int value)
{
    m_bar->setMaximum(value);
}

void TProgressForm::SetPosition(int value)
{
    // QProgressBar ignores a value outside its range, so without the clamp, 25 in 10..20 would
    // leave the old position showing instead of 20.
    m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
}

int TProgressForm::GetPosition() const
{
    return m_bar->value();
}

int TProgressForm::Min() const
{
    return m_bar->minimum();
}

int TProgressForm::Max() const
{
    return m_bar->maximum();
}

void TProgressForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TProgressForm::showEvent(QShowEvent *event)
{
    // Visibility follows Running at the moment of showing, so SetRunning(true) must come before
    // show().
    m_abortButton->setVisible(Running());
    QDialog::showEvent(event);
}

void TProgressForm::hideEvent(QHideEvent *event)
{
    // Minimising the main window hides it spontaneously; that stops nothing.
    if (!event->spontaneous())
        SetRunning(false);
    QDialog::hideEvent(event);
}

void TProgressForm::closeEvent(QCloseEvent *event)
{
    SetRunning(false);
    QDialog::closeEvent(event);
}

void TProgressForm::resizeEvent(QResizeEvent *event)
{
    // Never negative, even for a window narrower than 67 pixels.
    m_bar->resize(std::max(0, width() - BarLeft - BarRightMargin), m_bar->height());
    QDialog::resizeEvent(event);
}

} // namespace Mq::Core::Widgets
