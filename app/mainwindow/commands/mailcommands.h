// SPDX-License-Identifier: GPL-3.0-or-later
// "Send to": the current file, saved first, handed to the mail program with a recipient from the
// recipient list (entries name + "<" + address + ">", newest first) or none. Mail goes only after
// a save that succeeded. The list is kept in the settings group "MRUContactList".
//
// References must outlive the object. GUI thread only.
#pragma once

#include "../commandarea.h"
#include "mailids.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace Mq::Platform::Mail {
class Mailer;
}
namespace Mq::Platform::Prompts {
class Prompts;
}
namespace Mq::Platform::Registry {
class Hive;
}

namespace Mq::App {

class FileCommands;
struct FileSession;

constexpr int MaxRecipients = 10;

class MailCommands final : public CommandArea
{
public:
    // The file goes out after the window's Save command (files) succeeded.
    MailCommands(FileSession &session, FileCommands &files, Platform::Mail::Mailer &mailer,
                 Platform::Prompts::Prompts &prompts);

    // TBItem2 "No predefined recipient", FileSendToNew "New recipient..", and one item per
    // recipient in the "Send to" menu, rebuilt whenever the list changes.
    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void SendFileByMail(const QString &recipient);
    void FileSendToClick() { SendFileByMail(QString()); }
    void FileSendToNewClick();
    // An entry of the list: with Shift it is removed, else the file goes to it.
    void TBMRUContactListClick(const QString &entry, bool shift);

    const QStringList &Recipients() const { return m_recipients; }
    void Load(Platform::Registry::Hive &hive);
    void Save(Platform::Registry::Hive &hive) const;

    // The "New recipient" dialog: name and address, none when cancelled. A test may give its own.
    std::function<std::optional<std::pair<QString, QString>>()> AskRecipient = [this] {
        return askInDialog();
    };

private:
    void addRecipient(const QString &entry);
    void rebuildRecipientMenu();
    std::optional<std::pair<QString, QString>> askInDialog();

    CommandRegistry *m_commands = nullptr;
    QObject *m_context = nullptr;
    FileSession &m_session;
    FileCommands &m_files;
    Platform::Mail::Mailer &m_mailer;
    Platform::Prompts::Prompts &m_prompts;
    QStringList m_recipients;
};

} // namespace Mq::App
