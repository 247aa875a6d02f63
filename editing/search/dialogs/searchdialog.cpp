// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchdialog.h"

#include <platform/help/helptopics.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Mq::Editing::Search {

// One class builds both dialogs. The replace dialog gets the replace field and the Replace and
// Replace All buttons but no Direction group, so m_up and m_down stay null there. In the find
// dialog m_replace stays null. The accessors below test these pointers before use.
SearchDialog::SearchDialog(Kind kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    const bool replace = kind == Kind::Replace;
    setObjectName(replace ? QStringLiteral("ReplaceDialog1") : QStringLiteral("FindDialog1"));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    Mq::Platform::Help::setTopic(this, replace ? Mq::Platform::Help::TopicReplace
                                               : Mq::Platform::Help::TopicFind);
    // The dialog is modeless, so the main window stays usable while it is open.
    setModal(false);

    auto *fields = new QFormLayout;
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindText"));
    fields->addRow(QStringLiteral("Fi&nd what:"), m_find);
    if (replace) {
        m_replace = new QLineEdit(this);
        m_replace->setObjectName(QStringLiteral("ReplaceText"));
        fields->addRow(QStringLiteral("Re&place with:"), m_replace);
    }
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_wholeWord);
    checks->addWidget(m_matchCase);
    auto *options = new QHBoxLayout;
    options->addLayout(checks);
    if (!replace) {
        auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
        m_up = new QRadioButton(QStringLiteral("&Up"), direction);
        m_down = new QRadioButton(QStringLiteral("&Down"), direction);
        m_up->setObjectName(QStringLiteral("DirectionUp"));
        m_down->setObjectName(QStringLiteral("DirectionDown"));
        // Down starts checked, so options() reports a downward search on a fresh find dialog.
        m_down->setChecked(true);
        auto *box = new QHBoxLayout(direction);
        box->addWidget(m_up);
        box->addWidget(m_down);
        options->addWidget(direction);
    }
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addStretch();

    auto *buttons = new QVBoxLayout;
    // Every button is made non-auto-default, so Enter only ever presses Find Next, the one default
    // button.
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_findNext = button("FindNext", QStringLiteral("&Find Next"));
    m_findNext->setDefault(true);
    connect(m_findNext, &QPushButton::clicked, this, &SearchDialog::findNext);
    if (replace) {
        connect(button("Replace", QStringLiteral("&Replace")), &QPushButton::clicked, this,
                &SearchDialog::replaceOne);
        connect(button("ReplaceAll", QStringLiteral("Replace &All")), &QPushButton::clicked, this,
                &SearchDialog::replaceAll);
    }
    // Cancel only rejects. Rejecting hides the dialog, and hideEvent turns that hide into the
    // closed() signal.
    connect(button("Close", QStringLiteral("Cancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // Find Next only with something to find.
    auto enable = [this] { m_findNext->setEnabled(!m_find->text().isEmpty()); };
    connect(m_find, &QLineEdit::textChanged, this, enable);
    // Called once here because textChanged does not fire for the empty starting text, so Find Next
    // starts disabled. A later setFindText does fire textChanged and re-enables it.
    enable();
}

QString SearchDialog::findText() const
{
    return m_find->text();
}

void SearchDialog::setFindText(const QString &text)
{
    m_find->setText(text);
}

QString SearchDialog::replaceText() const
{
    // The find dialog has no replace field and reports an empty replacement.
    return m_replace ? m_replace->text() : QString();
}

void SearchDialog::setReplaceText(const QString &text)
{
    if (m_replace)
        m_replace->setText(text);
}

SearchOptions SearchDialog::options() const
{
    SearchOptions o;
    // The result is down when there is no Up button (the replace dialog) or when Up is not
    // checked.
    o.down = !m_up || !m_up->isChecked();
    o.matchCase = m_matchCase->isChecked();
    o.wholeWord = m_wholeWord->isChecked();
    return o;
}

void SearchDialog::setOptions(const SearchOptions &options)
{
    // The replace dialog has no direction buttons, so options.down is ignored there.
    if (m_up) {
        m_up->setChecked(!options.down);
        m_down->setChecked(options.down);
    }
    m_matchCase->setChecked(options.matchCase);
    m_wholeWord->setChecked(options.wholeWord);
}

// closed() is emitted after the base handling on every hide event, so listeners hear of Cancel,
// the close box or a hide() call alike.
void SearchDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit closed();
}

} // namespace Mq::Editing::Search
