// SPDX-License-Identifier: GPL-3.0-or-later
#include "pluginform.h"

#include <platform/help/helptopics.h>

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Mq::Formats::Plugins::Widgets {

// The memo and buttons are parented to the dialog, so Qt deletes them with it. Their object names
// (Memo1, OkButton, CancelButton) are how findChild locates them.
TPluginForm::TPluginForm(QWidget *parent) : QDialog(parent), m_memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("PluginForm"));
    setWindowTitle(QStringLiteral("PluginForm"));
    // Binds F1 in this window to the plug-ins help topic.
    Mq::Platform::Help::setTopic(this, Mq::Platform::Help::TopicPlugins);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setMinimumSize(417, 193);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OkButton"));
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addWidget(buttons);
}

void TPluginForm::SetLog(const QStringList &lines)
{
    // Replaces the whole text. Joining with '\n' means splitting the memo's text on '\n' returns
    // the same list, as long as no line itself contains a newline.
    m_memo->setPlainText(lines.join(QLatin1Char('\n')));
}

} // namespace Mq::Formats::Plugins::Widgets
