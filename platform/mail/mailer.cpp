// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailer.h"

#include <QDir>
#include <QUrl>

namespace Mq::Platform::Mail {

namespace {

// True for a code below 0x20 (tab and newline included), DEL, the range 0x80 to 0x9F, and the line
// and paragraph separators U+2028 and U+2029; an empty text gives false.
bool hasControlCharacter(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

} // namespace

Recipient ParseRecipientEntry(const QString &entry)
{
    const qsizetype open = entry.indexOf(QLatin1Char('<'));
    if (open < 0)
        return {QString(), entry.trimmed()};
    QString address = entry.mid(open + 1);
    const qsizetype close = address.indexOf(QLatin1Char('>'));
    if (close >= 0)
        address.remove(close, 1);
    return {entry.left(open), address};
}

QString RecipientEntry(const Recipient &recipient)
{
    // It adds no space before "<". Parsing the result gives back the same recipient when the name
    // holds no "<" and the address no ">".
    return recipient.name + QLatin1Char('<') + recipient.address + QLatin1Char('>');
}

bool IsSafeRecipientText(const QString &text)
{
    // A leading "-" is refused so the text cannot be read as an option by the program it is passed
    // to.
    return !text.isEmpty() && !text.startsWith(QLatin1Char('-')) && !hasControlCharacter(text);
}

QString MailtoUri(const std::optional<Recipient> &recipient)
{
    QString uri = QStringLiteral("mailto:");
    if (!recipient)
        return uri;
    QString to = recipient->address.trimmed();
    const QString name = recipient->name.trimmed();
    if (!name.isEmpty()) {
        // The name as a quoted display name, so commas or dots in it stay part of the name.
        QString quoted = name;
        // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is
        // not doubled again: Ann "Q" Lee becomes Ann \"Q\" Lee.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
        to = QLatin1Char('"') + quoted + QLatin1String("\" <") + to + QLatin1Char('>');
    }
    // Everything except unreserved characters and "@" is percent-encoded, including quotes,
    // spaces, "<", ">" and commas; non-ASCII text is encoded as UTF-8 bytes.
    uri += QString::fromLatin1(QUrl::toPercentEncoding(to, "@"));
    return uri;
}

QStringList MailArguments(const MailMessage &message)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                     QStringLiteral("--body"), message.body};
    if (!message.attachment.isEmpty())
        args << QStringLiteral("--attach") << message.attachment;
    // The URI goes last, after all options.
    args << MailtoUri(message.recipient);
    return args;
}

MailResult Mailer::send(const MailMessage &message)
{
    if (message.recipient) {
        const Recipient &r = message.recipient.value();
        // The name may be empty, but the address must pass the full check.
        if (!IsSafeRecipientText(r.address) || hasControlCharacter(r.name) ||
            r.name.startsWith(QLatin1Char('-')))
            return MailResult::Refused;
    }
    // The body is not checked, so a body with several lines still passes.
    if (hasControlCharacter(message.subject) || hasControlCharacter(message.attachment))
        return MailResult::Refused;
    // A relative path could be read as an option or resolved against the mail program's folder.
    if (!message.attachment.isEmpty() && !QDir::isAbsolutePath(message.attachment))
        return MailResult::Refused;
    if (m_launcher.start(QStringLiteral("xdg-email"), MailArguments(message)))
        return MailResult::Started;
    // The fallback gets only the URI, so the subject, body and attachment are dropped.
    if (m_launcher.start(QStringLiteral("xdg-open"), {MailtoUri(message.recipient)}))
        return MailResult::StartedWithoutFile;
    return MailResult::Failed;
}

} // namespace Mq::Platform::Mail
