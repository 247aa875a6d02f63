// SPDX-License-Identifier: GPL-3.0-or-later
#include "choosetimecodeboard.h"

#include "rigwardensession.h"

#include <setup/commandline.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace Mq::Setup {

// Back becomes Exit. The radio buttons sit at fixed positions inside the group box, and the
// arguments decide which one starts checked.
TChooseTimeCodeBoard::TChooseTimeCodeBoard(RigwardenSession &session, const QStringList &arguments,
                                           QWidget *parent)
    : THardwareTemplateForm(QStringLiteral("Choose timecode reader"), parent), m_session(session)
{
    Back->setText(QStringLiteral("Exit"));
    bAlpermann = new QRadioButton(QStringLiteral("Alpermann/Velte"), GroupBox1);
    bAlpermann->setObjectName(QStringLiteral("bAlpermann"));
    bAlpermann->setGeometry(24, 34, 185, 17);
    bAdrienne = new QRadioButton(QStringLiteral("Adrienne"), GroupBox1);
    bAdrienne->setObjectName(QStringLiteral("bAdrienne"));
    bAdrienne->setGeometry(24, 70, 185, 17);
    (ChooserStartsOnAdrienne(arguments) ? bAdrienne : bAlpermann)->setChecked(true);
}

// The pages are not owned, and either may be null.
void TChooseTimeCodeBoard::SetPages(QDialog *alpermann, QDialog *adrienne)
{
    m_alpermann = alpermann;
    m_adrienne = adrienne;
}

// The checked radio picks the page, and a null page makes Next do nothing.
void TChooseTimeCodeBoard::NextClick()
{
    QDialog *page = bAdrienne->isChecked() ? m_adrienne : m_alpermann;
    if (!page)
        return;
    // Hidden while the page runs its own modal loop. Once exec returns, the chooser comes back
    // only if that page did not end the session, since End has already closed everything.
    hide();
    page->exec();
    if (!m_session.Ended())
        show();
}

} // namespace Mq::Setup
