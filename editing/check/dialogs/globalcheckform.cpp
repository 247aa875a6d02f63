// SPDX-License-Identifier: GPL-3.0-or-later
#include "globalcheckform.h"

#include <platform/help/helptopics.h>

#include <editing/check/marrowquillcheck.h>

#include <core/memmanager.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mq::Editing::Check::Dialogs {

// The object names set below are the ones the tests and findChild look up ("Button1", "Button2",
// "Settings", "SummarizeErrors", "ErrorFoundBox").
TGlobalCheckFormInstance::TGlobalCheckFormInstance(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GlobalCheckFormInstance"));
    setWindowTitle(QStringLiteral("Global check"));
    // The F1 test resolves this topic from the list widget to the global check page.
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicGlobalCheck);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Modeless: ShowError returns at once, and the answers arrive later through
    // IGlobalCheckAnswers.
    setModal(false);

    auto *report = new QGroupBox(QStringLiteral("Report"), this);
    report->setObjectName(QStringLiteral("GroupBox1"));
    auto *reportLayout = new QVBoxLayout(report);
    m_type = new QLabel(QStringLiteral("--------"), report);
    m_type->setObjectName(QStringLiteral("ErrorType"));
    m_location = new QLabel(QStringLiteral("--------"), report);
    m_location->setObjectName(QStringLiteral("ErrorLocation"));
    for (QLabel *value : {m_type, m_location}) {
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
    }
    reportLayout->addWidget(new QLabel(QStringLiteral("Type of Error found:"), report));
    reportLayout->addWidget(m_type);
    reportLayout->addWidget(new QLabel(QStringLiteral("Found at location:"), report));
    reportLayout->addWidget(m_location);
    reportLayout->addStretch();

    auto *answers = new QGroupBox(QStringLiteral("Continue checking?"), this);
    answers->setObjectName(QStringLiteral("GroupBox2"));
    auto *answerLayout = new QVBoxLayout(answers);
    auto *yes = new QPushButton(QStringLiteral("Yes"), answers);
    yes->setObjectName(QStringLiteral("Button1"));
    yes->setDefault(true);
    auto *no = new QPushButton(QStringLiteral("No"), answers);
    no->setObjectName(QStringLiteral("Button2"));
    answerLayout->addWidget(yes);
    answerLayout->addWidget(no);
    answerLayout->addStretch();
    // Yes answers true and leaves the dialog visible; No goes through reject, which answers false
    // and hides it.
    connect(yes, &QPushButton::clicked, this, [this] { answer(true); });
    connect(no, &QPushButton::clicked, this, [this] { reject(); });

    auto *options = new QGroupBox(QStringLiteral("&Options"), this);
    options->setObjectName(QStringLiteral("GroupBox3"));
    auto *optionLayout = new QVBoxLayout(options);
    m_summarize = new QCheckBox(QStringLiteral("Summarize Errors"), options);
    m_summarize->setObjectName(QStringLiteral("SummarizeErrors"));
    auto *settings = new QPushButton(QStringLiteral("Settings"), options);
    settings->setObjectName(QStringLiteral("Settings"));
    optionLayout->addWidget(m_summarize);
    optionLayout->addWidget(settings);
    optionLayout->addStretch();
    // Settings clears Done, so this stop counts as unanswered. It is forwarded only once ShowError
    // has supplied an answers object.
    connect(settings, &QPushButton::clicked, this, [this] {
        SettingsRequested = true;
        Done = false;
        if (m_answers)
            m_answers->Settings();
    });

    auto *hint = new QLabel(
        QStringLiteral("Single click jumps to error / Double click also closes check box."), this);
    hint->setObjectName(QStringLiteral("Label3"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ErrorFoundBox"));
    m_list->setMinimumHeight(160);
    // The row indexes m_entries directly, because UpdateErrorContents fills the list and the
    // entries in the same order. A single click jumps; a double click also closes through reject.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { entryClicked(m_list->row(item), false); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { entryClicked(m_list->row(item), true); });
    // Hiding the hint and the list and then calling adjustSize shrinks the dialog, as the
    // summarize test checks.
    connect(m_summarize, &QCheckBox::toggled, this, [this, hint](bool on) {
        hint->setVisible(on);
        m_list->setVisible(on);
        adjustSize();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(report, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(answers);
    right->addWidget(options);
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    // Checked after the connection, so the toggled handler runs once during construction.
    m_summarize->setChecked(true);
    resize(468, 370);
}

// Neither pointer is owned; the check and the provider are used again at every showing.
void TGlobalCheckFormInstance::SetReferences(TMarrowquillCheck *check,
                                             CheckSettingsProvider settings)
{
    m_check = check;
    m_settings = std::move(settings);
}

// A hidden dialog refreshes through showEvent when shown. A visible one gets no new showEvent, so
// refresh is called directly. In both cases the flags are reset and the list is rebuilt.
void TGlobalCheckFormInstance::ShowError(const QString &message, int index,
                                         IGlobalCheckAnswers &answers)
{
    m_answers = &answers;
    m_type->setText(message);
    m_location->setText(QStringLiteral("Text number %1").arg(index));
    if (isVisible())
        refresh();
    else
        show();
    raise();
    activateWindow();
}

// hide rather than reject, so Answer is not called.
void TGlobalCheckFormInstance::CloseDialog()
{
    // The walk has ended: no answer is wanted any more.
    QDialog::hide();
}

// Cleared first so stale entries never remain. The provider is asked at every rebuild, so switches
// changed since the last stop take effect now.
void TGlobalCheckFormInstance::UpdateErrorContents()
{
    m_list->clear();
    m_entries.clear();
    if (!m_check || !m_settings)
        return;
    m_entries = SummarizeErrors(*m_check, m_settings());
    for (const CheckError &e : std::as_const(m_entries))
        m_list->addItem(e.text);
}

void TGlobalCheckFormInstance::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

// Selects the first entry of the current subtitle; with entries for subtitles 1, 1 and 2 and
// current 2, row 2 is selected and scrolled into view.
void TGlobalCheckFormInstance::refresh()
{
    Continue = SettingsRequested = Done = false;
    JumpIndex = -1;
    UpdateErrorContents();
    if (!m_check || !m_check->HasDocument())
        return;
    const int current = m_check->Document().GetCurrent();
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].index == current) {
            m_list->setCurrentRow(int(row));
            m_list->scrollToItem(m_list->item(int(row)));
            break;
        }
    }
}

// The flags are set before forwarding, so the receiver sees them already updated.
void TGlobalCheckFormInstance::answer(bool goOn)
{
    Continue = goOn;
    Done = true;
    if (m_answers)
        m_answers->Answer(goOn);
}

// No, Esc, double click and the title-bar close all reach this point, so each sends Answer(false)
// before the dialog hides.
void TGlobalCheckFormInstance::reject()
{
    answer(false);
    QDialog::reject();
}

// Rows outside the entries are ignored. The label shows the entry text whole, but Jump gets it
// without its " ( index )" ending, so "Text is empty ( 1 )" is sent as "Text is empty".
void TGlobalCheckFormInstance::entryClicked(int row, bool close)
{
    if (row < 0 || row >= m_entries.size())
        return;
    const CheckError &entry = m_entries[row];
    JumpIndex = entry.index;
    m_type->setText(entry.text);
    m_location->setText(QStringLiteral("Text number %1").arg(entry.index));
    if (m_answers) {
        const QString location = QStringLiteral(" ( %1 )").arg(entry.index);
        m_answers->Jump(entry.index, entry.text.endsWith(location)
                                         ? entry.text.chopped(location.size())
                                         : entry.text);
    }
    if (close)
        reject();
    else
        Done = false;
}

} // namespace Mq::Editing::Check::Dialogs
