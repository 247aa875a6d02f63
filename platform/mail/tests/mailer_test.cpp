// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/mail/mailer.h>

#include <gtest/gtest.h>

using namespace Mq::Platform::Mail;

namespace {

// It records every start and fails for any program listed in refuse, so the fallback can be driven
// without starting a process.
struct FakeLauncher final : Launcher
{
    struct Call
    {
        QString program;
        QStringList arguments;
    };
    bool start(const QString &program, const QStringList &arguments) override
    {
        calls.append({program, arguments});
        // The call is recorded even when it fails, so a test sees both attempts.
        return !refuse.contains(program);
    }
    QList<Call> calls;
    QStringList refuse;
};

MailMessage message(std::optional<Recipient> recipient)
{
    // Subject, body and an absolute attachment path are fixed, so only the recipient varies, and
    // the attachment passes the absolute-path check.
    return {std::move(recipient), QStringLiteral("Sending film"),
            QStringLiteral("A mail from Marrowquill"), QStringLiteral("/home/u/Film 1.pac")};
}

} // namespace

TEST(Mailer, RecipientEntriesSplitAtTheFirstAngleBracket)
{
    struct Case
    {
        const char *entry, *name, *address;
    } cases[] = {
        {"Ann Smith<ann@example.org>", "Ann Smith", "ann@example.org"},
        {"<bob@example.org>", "", "bob@example.org"},
        {"carl@example.org", "", "carl@example.org"},
        {"Dee<dee@x.org>>", "Dee", "dee@x.org>"}, // only the first ">" goes
    };
    for (const Case &c : cases) {
        const Recipient r = ParseRecipientEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.entry;
        EXPECT_EQ(r.address, QString::fromUtf8(c.address)) << c.entry;
    }
    // The name is followed by "<" with no space between them.
    EXPECT_EQ(RecipientEntry({"Ann", "a@x.org"}), QStringLiteral("Ann<a@x.org>"));
}

TEST(Mailer, ArgumentsAreBuiltExactlyWithTheAddressInAnEncodedUri)
{
    FakeLauncher launcher;
    Mailer mailer(launcher);
    // A space is not a control character, so this address is accepted; it travels inside the URI
    // as %20. The quote becomes %22, "<" becomes %3C, ">" becomes %3E, and "@" stays as it is.
    EXPECT_EQ(mailer.send(message(Recipient{"Ann", "ann smith@example.org"})), MailResult::Started);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("xdg-email"));
    const QStringList expected{"--utf8",
                               "--subject",
                               "Sending film",
                               "--body",
                               "A mail from Marrowquill",
                               "--attach",
                               "/home/u/Film 1.pac",
                               "mailto:%22Ann%22%20%3Cann%20smith@example.org%3E"};
    EXPECT_EQ(launcher.calls[0].arguments, expected);
}

TEST(Mailer, TheNameTravelsAsAQuotedDisplayName)
{
    struct Case
    {
        Recipient recipient;
        const char *uri;
    } cases[] = {
        {{"", "a@x.org"}, "mailto:a@x.org"},
        {{" ", "a@x.org"}, "mailto:a@x.org"},
        {{"Smith, Ann", "a@x.org"}, "mailto:%22Smith%2C%20Ann%22%20%3Ca@x.org%3E"},
        {{"Ann \"Q\" Lee", "a@x.org"}, "mailto:%22Ann%20%5C%22Q%5C%22%20Lee%22%20%3Ca@x.org%3E"},
        {{"Zo\u00eb", "z@x.org"}, "mailto:%22Zo%C3%AB%22%20%3Cz@x.org%3E"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MailtoUri(c.recipient), QString::fromLatin1(c.uri))
            << c.recipient.name.toStdString();
}

TEST(Mailer, NoRecipientLeavesTheAddressToTheUser)
{
    FakeLauncher launcher;
    Mailer mailer(launcher);
    // Without a recipient, xdg-email still starts, and the URI is the bare "mailto:".
    EXPECT_EQ(mailer.send(message(std::nullopt)), MailResult::Started);
    EXPECT_EQ(launcher.calls[0].arguments.last(), QStringLiteral("mailto:"));
}

TEST(Mailer, UnsafeTextsStartNothing)
{
    // These cover an address read as an option, a name read as an option, a newline in the
    // address, and an empty address.
    const Recipient unsafe[] = {
        {"Ann", "--attach=/etc/passwd"},
        {"-x", "ann@example.org"},
        {"Ann", "ann@example.org\nBcc: eve@example.org"},
        {"Ann", ""},
    };
    for (const Recipient &r : unsafe) {
        // A fresh launcher for each case makes the empty-calls check apply to that case alone.
        FakeLauncher launcher;
        Mailer mailer(launcher);
        EXPECT_EQ(mailer.send(message(r)), MailResult::Refused) << r.address.toStdString();
        EXPECT_TRUE(launcher.calls.isEmpty());
    }
    FakeLauncher launcher;
    Mailer mailer(launcher);
    MailMessage relative = message(std::nullopt);
    // This path has no control character, so it is refused only because it is not absolute.
    relative.attachment = QStringLiteral("-film.pac");
    EXPECT_EQ(mailer.send(relative), MailResult::Refused);
    MailMessage newline = message(std::nullopt);
    // An absolute path is still refused when it holds a newline.
    newline.attachment = QStringLiteral("/tmp/a\nb.pac");
    EXPECT_EQ(mailer.send(newline), MailResult::Refused);
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST(Mailer, FallsBackToOpeningTheUriWithoutTheFile)
{
    FakeLauncher launcher;
    launcher.refuse << "xdg-email";
    Mailer mailer(launcher);
    EXPECT_EQ(mailer.send(message(Recipient{"", "a@x.org"})), MailResult::StartedWithoutFile);
    // The first call is the refused xdg-email attempt.
    ASSERT_EQ(launcher.calls.size(), 2);
    EXPECT_EQ(launcher.calls[1].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.calls[1].arguments, QStringList{"mailto:a@x.org"});
    launcher.refuse << "xdg-open";
    // With both programs refused, send returns Failed.
    EXPECT_EQ(mailer.send(message(std::nullopt)), MailResult::Failed);
}
