// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtinwordprocessor.h"

#include <QEvent>
#include <QPlainTextEdit>

namespace Mq::Platform::WordProc {

BuiltInWordProcessor::BuiltInWordProcessor(QWidget *host) : m_host(host) {}

BuiltInWordProcessor::~BuiltInWordProcessor()
{
    delete m_editor;
}

Result<void> BuiltInWordProcessor::start(const QString &text, const QString &language)
{
    if (!m_host)
        return Error{QStringLiteral("There is no window for the word processor.")};
    delete m_editor;
    m_editor = new QPlainTextEdit(m_host);
    m_editor->setObjectName(QStringLiteral("OleContainer1"));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setTabChangesFocus(false);
    // The editor shows lines, not the paragraph marks of the text given.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (plain.endsWith(QLatin1Char('\n')))
        plain.chop(1);
    m_editor->setPlainText(plain);
    m_editor->setGeometry(m_host->rect());
    m_host->installEventFilter(this);
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_language = language;
    return Success();
}

QString BuiltInWordProcessor::finish()
{
    if (!m_editor)
        return {};
    // toPlainText() has no mark after the last line; the convention wants one, or the last line
    // would be lost on the way back.
    const QString text = ToParagraphText(m_editor->toPlainText());
    if (m_host)
        m_host->removeEventFilter(this);
    m_editor->hide();
    m_editor->deleteLater();
    m_editor = nullptr;
    return text;
}

bool BuiltInWordProcessor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_editor)
        m_editor->setGeometry(m_host->rect());
    return QObject::eventFilter(watched, event);
}

} // namespace Mq::Platform::WordProc
