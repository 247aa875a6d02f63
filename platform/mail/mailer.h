// SPDX-License-Identifier: GPL-3.0-or-later
// A message for the desktop's mail program: recipient, subject, plain-text body and one attached
// file. The mail program shows the message so the user can edit and send it there.
//
// Outside text (the recipient's name and address, the file name) reaches another program, so it
// goes only as separate arguments: the address inside a percent-encoded "mailto:" URI, the file as
// the value after "--attach". Texts with control characters, and names or addresses starting with
// "-", are refused before anything starts.
//
// The launcher is not owned and must outlive the mailer. Thread: any, one call at a time.
#pragma once

#include "launcher.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Mq::Platform::Mail {

struct Recipient
{
    QString name; // display name, may be empty
    QString address;
};

// An entry of the recipient list, name + "<" + address + ">": the name is the text before the
// first "<", the address the text after it with the first ">" removed. An entry without "<" is
// an address alone.
Recipient ParseRecipientEntry(const QString &entry);
// name + "<" + address + ">".
QString RecipientEntry(const Recipient &recipient);
// False for an empty text, one with a control character, or one starting with "-".
bool IsSafeRecipientText(const QString &text);

struct MailMessage
{
    std::optional<Recipient> recipient; // none: the user fills it in
    QString subject;
    QString body;
    QString attachment; // absolute path of the file to attach
};

enum class MailResult {
    Started,            // the mail program shows the message with the attachment
    StartedWithoutFile, // only the fallback worked: the user must attach the file by hand
    Refused,            // a text was unsafe; nothing started
    Failed,             // no mail program could be started
};

// The "mailto:" URI of the recipient, percent-encoded: the address, after the name as a quoted
// display name when there is one; "mailto:" without a recipient.
QString MailtoUri(const std::optional<Recipient> &recipient);
// The argument list for "xdg-email".
QStringList MailArguments(const MailMessage &message);

class Mailer final
{
public:
    explicit Mailer(Launcher &launcher) : m_launcher(launcher) {}
    MailResult send(const MailMessage &message);

private:
    Launcher &m_launcher;
};

} // namespace Mq::Platform::Mail
