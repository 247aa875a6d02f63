// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailcommands.h"

#include "../commandregistry.h"
#include "../menulayout.h"
#include "../session.h"
#include "filecommands.h"

#include <core/logging.h>
#include <platform/mail/mailer.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <core/widgets/multiinputform.h>

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

namespace Mq::App {

using Platform::Mail::MailResult;
using Platform::Prompts::Button;
using Platform::Prompts::Kind;
using Platform::Registry::Root;

namespace {

// The key under the current user's root that Load and Save share; its values are named MRU1 up to
// MRU10 (MaxRecipients).
const QString ListKey = QStringLiteral("\\SOFTWARE\\Marrowquill\\MRUContactList");
// The one error text shown for a refused or failed send and for a recipient that cannot be passed
// on.
const QString MailError = QStringLiteral("Error ocurred while trying to send mail");

} // namespace

// m_commands and m_context stay null until RegisterCommands, so menu rebuilds before then do
// nothing.
MailCommands::MailCommands(FileSession &session, FileCommands &files,
                           Platform::Mail::Mailer &mailer, Platform::Prompts::Prompts &prompts)
    : m_session(session), m_files(files), m_mailer(mailer), m_prompts(prompts)
{}

std::span<const CommandDef> MailCommands::Definitions()
{
    // Static, so the span returned keeps pointing at live data.
    static constexpr CommandDef commands[] = {
        {Cmd::TBItem2, "No predefined recipient"},
        {Cmd::FileSendToNew, "New recipient..", nullptr,
         "Press shift to delete existing recipients"},
    };
    return commands;
}

void MailCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // Kept so that Load and every list change can rebuild the menu later without being handed the
    // registry.
    m_commands = &commands;
    m_context = context;
    commands.bind(Cmd::TBItem2, context, [this] { FileSendToClick(); });
    commands.bind(Cmd::FileSendToNew, context, [this] { FileSendToNewClick(); });
    // Builds the menu from what Load has read so far; a later Load rebuilds it again.
    rebuildRecipientMenu();
}

std::optional<std::pair<QString, QString>> MailCommands::askInDialog()
{
    // The dialog's parent is the context when that is a widget; otherwise qobject_cast gives null
    // and the form has no parent.
    Core::Widgets::TMultiInputForm form(qobject_cast<QWidget *>(m_context));
    form.setObjectName(QStringLiteral("NewRecipientForm"));
    form.ClearInputs();
    form.SetCaptions(QStringLiteral("New recipient"),
                     QStringLiteral("Please enter recipients name and email address"));
    form.AddInput(QStringLiteral("Name"), QStringLiteral("Name: "), QString(),
                  QStringLiteral("Name"));
    form.AddInput(QStringLiteral("Email"), QStringLiteral("Email: "), QString(),
                  QStringLiteral("Email address"));
    form.SetSize(280, 200);
    // Cancel gives nullopt; an accepted form returns both inputs as typed, empty ones included.
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    QString name, address;
    form.GetInput(QStringLiteral("Name"), name);
    form.GetInput(QStringLiteral("Email"), address);
    return std::make_pair(name, address);
}

void MailCommands::rebuildRecipientMenu()
{
    // Before RegisterCommands, or when the registry has no Send To menu, there is nothing to
    // rebuild.
    QMenu *menu = m_commands ? m_commands->menu(Cmd::FileSendTo) : nullptr;
    if (!menu)
        return;
    for (QAction *a : menu->actions()) {
        // The clicked entry may be among them: it goes once its signal returned.
        if (a->property("recipient").isValid()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    for (const QString &entry : std::as_const(m_recipients)) {
        auto *a = new QAction(entry, menu);
        a->setProperty("recipient", entry);
        menu->addAction(a);
        // The entry is captured by value, so the item sends what it shows even after the list
        // changes; Shift is read when the item is clicked.
        QObject::connect(a, &QAction::triggered, m_context, [this, entry] {
            const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
            TBMRUContactListClick(entry, shift);
        });
    }
    // This item is shown only while the list has at least one entry.
    m_commands->action(Cmd::TBMRUListItem1).setVisible(!m_recipients.isEmpty());
}

// The recipient entry is parsed only when given; with an empty one message.recipient keeps its
// default. The subject uses the file's base name and the attachment its absolute path.
void MailCommands::SendFileByMail(const QString &recipient)
{
    // Only a file that was really written goes out: a failed or cancelled save stops here.
    if (!m_files.FileSaveClick() || m_session.Modified || m_session.FileName == Untitled)
        return;
    Platform::Mail::MailMessage message;
    if (!recipient.isEmpty())
        message.recipient = Platform::Mail::ParseRecipientEntry(recipient);
    const QFileInfo file(m_session.FileName);
    message.subject = QStringLiteral("Sending ") + file.completeBaseName();
    message.body = QStringLiteral("A mail from Marrowquill");
    message.attachment = file.absoluteFilePath();
    // Started needs no prompt; when the mail program started without the file, the user is given
    // the path to attach by hand; Refused and Failed share one error.
    switch (m_mailer.send(message)) {
    case MailResult::Started:
        break;
    case MailResult::StartedWithoutFile:
        m_prompts.message(Kind::Information,
                          QStringLiteral("The mail program could not attach the file. Please "
                                         "attach it by hand: ") +
                              message.attachment,
                          Button::Ok);
        break;
    case MailResult::Refused:
    case MailResult::Failed:
        m_prompts.message(Kind::Error, MailError, Button::Ok);
        break;
    }
}

void MailCommands::FileSendToNewClick()
{
    // The dialog, unless a test replaced AskRecipient.
    const auto answer = AskRecipient();
    if (!answer)
        return;
    const auto &[name, address] = *answer;
    // Angle brackets would break the name + "<" + address + ">" entry, so either text holding one
    // is refused before the entry is built.
    const auto bad = [](const QString &s) {
        return s.contains(QLatin1Char('<')) || s.contains(QLatin1Char('>'));
    };
    if (bad(name) || bad(address)) {
        m_prompts.message(Kind::Error,
                          QStringLiteral("Error the following characters are invalid: <>"),
                          Button::Ok);
        return;
    }
    const QString entry = Platform::Mail::RecipientEntry({name, address});
    // Text that could never be handed to the mail program is not kept either.
    if (!Platform::Mail::IsSafeRecipientText(address.trimmed()) ||
        name.startsWith(QLatin1Char('-'))) {
        m_prompts.message(Kind::Error, MailError, Button::Ok);
        return;
    }
    // Added before sending, so the entry moves to the front of the list even when the save or the
    // send then fails.
    addRecipient(entry);
    SendFileByMail(entry);
}

void MailCommands::TBMRUContactListClick(const QString &entry, bool shift)
{
    // Shift removes every copy of the entry and sends nothing.
    if (shift) {
        m_recipients.removeAll(entry);
        rebuildRecipientMenu();
        return;
    }
    addRecipient(entry);
    SendFileByMail(entry);
}

void MailCommands::addRecipient(const QString &entry)
{
    // Removing before prepending keeps a single copy: A,B,C with B chosen becomes B,A,C; an
    // eleventh distinct entry drops the oldest.
    m_recipients.removeAll(entry);
    m_recipients.prepend(entry);
    while (m_recipients.size() > MaxRecipients)
        m_recipients.removeLast();
    rebuildRecipientMenu();
}

void MailCommands::Load(Platform::Registry::Hive &hive)
{
    m_recipients.clear();
    // Reads from MRU1 upward and stops at the first missing, non-text or empty value: with MRU3
    // missing, MRU4 and later are not read.
    for (int i = 1; i <= MaxRecipients; ++i) {
        const auto v = hive.value(Root::CurrentUser, ListKey, QStringLiteral("MRU%1").arg(i));
        if (!v || !v->isText() || v->text.isEmpty())
            break;
        m_recipients.append(v->text);
    }
    rebuildRecipientMenu();
}

// The whole key is deleted and written again, so values left from an earlier, longer list do not
// remain.
void MailCommands::Save(Platform::Registry::Hive &hive) const
{
    (void)hive.deleteKey(Root::CurrentUser, ListKey); // a first save finds no list to remove
    if (const auto made = hive.createKey(Root::CurrentUser, ListKey); !made) {
        Core::LogLine(QStringLiteral("Mail recipients not stored: ") + made.error());
        return;
    }
    // Numbered from 1 to match Load; the first failure is logged and ends the save, leaving the
    // values written before it.
    for (qsizetype i = 0; i < m_recipients.size(); ++i) {
        if (const auto stored =
                hive.setValue(Root::CurrentUser, ListKey, QStringLiteral("MRU%1").arg(i + 1),
                              Platform::Registry::Value::string(m_recipients[i]));
            !stored) {
            Core::LogLine(QStringLiteral("Mail recipients not stored: ") + stored.error());
            return;
        }
    }
}

} // namespace Mq::App
