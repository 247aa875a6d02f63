// SPDX-License-Identifier: GPL-3.0-or-later
#include "notespanel.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace Mq::App::Overview {

// Builds the notes box with a column of two arrow buttons to its right. Each button is made from
// one row of a table giving its object name, tooltip, arrow and the NotesPanel signal its click
// emits, and the box takes all spare width.
NotesPanel::NotesPanel(QWidget *parent) : QWidget(parent), m_memo(new QPlainTextEdit(this))
{
    m_memo->setObjectName(QStringLiteral("NotesMemo"));
    auto *upDown = new QWidget(this);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    auto *arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    const struct
    {
        const char *name, *hint;
        Qt::ArrowType arrow;
        // A pointer to the signal, so one loop can connect either button.
        void (NotesPanel::*signal)();
    } buttons[] = {{"UpDown1Up", "Previous note", Qt::UpArrow, &NotesPanel::previousNote},
                   {"UpDown1Down", "Next note", Qt::DownArrow, &NotesPanel::nextNote}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(upDown);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setArrowType(b.arrow);
        button->setToolTip(QString::fromLatin1(b.hint));
        button->setFocusPolicy(Qt::NoFocus); // the focus stays in the notes box or the editor
        // Fixed width, but the buttons stretch in height and share the panel's height between
        // them.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // The click is forwarded straight to the panel's signal; no slot runs in between.
        connect(button, &QToolButton::clicked, this, b.signal);
        arrows->addWidget(button);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_memo, 1);
    layout->addWidget(upDown);
}

} // namespace Mq::App::Overview
