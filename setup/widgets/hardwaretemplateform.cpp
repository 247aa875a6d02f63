// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardwaretemplateform.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace Mq::Setup {

// Every page gets the same title, font, fixed size and controls at absolute pixel positions. Both
// buttons call virtual handlers, so each subclass answers them.
THardwareTemplateForm::THardwareTemplateForm(const QString &groupCaption, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rigwarden"));
    // The pages' texts were laid out for a small, narrow dialog font; a wider one cuts them off.
    QFont small = font();
    small.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    // An 11-pixel size keeps the text the same size whatever the screen's resolution.
    small.setPixelSize(11);
    setFont(small);
    // All child geometries below assume exactly this 249 x 183 client area.
    setFixedSize(249, 183);

    GroupBox1 = new QGroupBox(groupCaption, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 233, 121);

    Back = new QPushButton(QStringLiteral("Back"), this);
    Back->setObjectName(QStringLiteral("Back"));
    Back->setGeometry(8, 152, 75, 25);
    // Next is the default button, so Enter presses Next. Back is kept from taking that role when
    // it has focus.
    Back->setAutoDefault(false);
    Next = new QPushButton(QStringLiteral("Next"), this);
    Next->setObjectName(QStringLiteral("Next"));
    Next->setGeometry(168, 152, 75, 25);
    Next->setDefault(true);

    // The lambdas call the overridden handlers. With this as context, the connections go away with
    // the page.
    connect(Back, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
}

// Recentres on every show. The frame's centre moves to the centre of the primary screen's
// available area; for an area of 0,0 to 1920 x 1040, that centre is 959,519. Without a primary
// screen, the position is left as it is.
void THardwareTemplateForm::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace Mq::Setup
