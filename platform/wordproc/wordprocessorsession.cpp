// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordprocessorsession.h"

namespace Mq::Platform::WordProc {

const QString WordProcessorError = QStringLiteral("An error occurred using the word processor!");

QString ToParagraphText(const QString &plainText)
{
    QString s = plainText;
    // CR LF must become one CR before lone LFs are turned, or each pair would give two CRs;
    // "a\nb\n" gives "a\rb\r\r", the empty last line keeping its own end.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return s + QLatin1Char('\r');
}

Result<void> MemorySession::start(const QString &newText, const QString &language)
{
    if (!failWith.isEmpty())
        return Error{failWith};
    text = newText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Dropping one line end lets the CR that finish appends restore it, instead of adding an empty
    // paragraph.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_language = language;
    m_active = true;
    return Success();
}

QString MemorySession::finish()
{
    if (!m_active)
        return {};
    m_active = false;
    return ToParagraphText(text);
}

} // namespace Mq::Platform::WordProc
