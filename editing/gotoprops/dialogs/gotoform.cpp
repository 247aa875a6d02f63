// SPDX-License-Identifier: GPL-3.0-or-later
#include "gotoform.h"

#include "../gotoprops.h"

#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mq::Editing::GotoProps {

// The entry's key presses pass through eventFilter first, so Up, Down, Return and Enter are
// handled by the dialog before the line edit sees them.
TGotoForm::TGotoForm(Platform::Prompts::Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("GotoForm"));
    setWindowTitle(QStringLiteral("Goto"));
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicGoto);
    m_range = new QLabel(QStringLiteral("Range is:"), this);
    m_range->setObjectName(QStringLiteral("LabelRange"));
    auto *hint = new QLabel(QStringLiteral("Arrow up/down goes to min/max."), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->installEventFilter(this);
    auto *button = new QPushButton(QStringLiteral("Goto"), this);
    button->setObjectName(QStringLiteral("GotoButton"));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this] { gotoClicked(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_range);
    layout->addWidget(hint);
    layout->addWidget(m_edit);
    layout->addWidget(button);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Only the limit is stored here; the range label is updated in showEvent. So SetRange must be
// called before the dialog is shown.
void TGotoForm::SetRange(int current, int highest)
{
    m_edit->setText(QString::number(current));
    m_highest = highest;
}

void TGotoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // These are reset on each show, so a reused dialog never reports the previous outcome.
    m_goToEnd = false;
    m_result = -1;
    // With no limit (-1), the label keeps its last text.
    if (m_highest >= 0)
        m_range->setText(QStringLiteral("Range is: 0..") + QString::number(m_highest));
    m_edit->setFocus();
    m_edit->selectAll();
}

void TGotoForm::gotoClicked()
{
    // ValidateGoto decides the index, the error message and whether to close. The message is shown
    // first, and the dialog closes only when close is set.
    const GotoOutcome outcome = ValidateGoto(m_edit->text(), m_highest);
    m_result = outcome.result;
    if (!outcome.message.isEmpty())
        m_prompts.message(Platform::Prompts::Kind::Error, outcome.message,
                          Platform::Prompts::Button::Ok);
    if (outcome.close)
        accept();
}

bool TGotoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down) {
            // Down leaves m_result as it is; callers tell this exit apart through GoToEnd.
            m_goToEnd = true;
            accept();
            return true;
        }
        if (key == Qt::Key_Up) {
            // Up chooses the first index, 0.
            m_result = 0;
            accept();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return is consumed here so it reaches neither the line edit nor the default button,
            // which would run gotoClicked a second time.
            gotoClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGotoForm::reject()
{
    // Escape or closing the window always yields -1.
    m_result = -1;
    QDialog::reject();
}

} // namespace Mq::Editing::GotoProps
