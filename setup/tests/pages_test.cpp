// SPDX-License-Identifier: GPL-3.0-or-later
// The pages over an in-memory hive, with the prompts recorded.
#include <setup/widgets/choosetimecodeboard.h>
#include <setup/widgets/rigwardensession.h>
#include <setup/widgets/setupadriennereader.h>
#include <setup/widgets/setupalpermannreader.h>

#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::Setup;
using Mq::Platform::Prompts::Kind;
using Mq::Platform::Prompts::TestPrompts;
using Mq::Platform::Registry::Hive;
using Mq::Platform::Registry::Root;
using Mq::Platform::Registry::Value;

namespace {

// Member order matters: the session binds to *hive and prompts, which are declared and built
// before it.
struct PageRun
{
    // Keeps only the text of each recorded prompt, in order, so a test can compare the whole
    // sequence of messages at once.
    QStringList texts() const
    {
        QStringList t;
        for (const auto &p : prompts.asked())
            t << p.text;
        return t;
    }

    std::unique_ptr<Hive> hive = Hive::inMemory();
    TestPrompts prompts;
    RigwardenSession session{*hive, prompts};
};

} // namespace

// All three pages share one template with the same title, size, group box and button places; only
// the group title and the Back caption differ, and the chooser's Back reads "Exit".
TEST(RigwardenPages, TemplateSizesAndCaptions)
{
    PageRun run;
    TChooseTimeCodeBoard chooser(run.session, {QStringLiteral("Rigwarden")});
    TSetupAlpermannReader alpermann(run.session);
    TSetupAdrienneReader adrienne(run.session);
    const struct
    {
        THardwareTemplateForm *page;
        const char *group;
        const char *back;
    } pages[] = {{&chooser, "Choose timecode reader", "Exit"},
                 {&alpermann, "Setup I/O Port for Alpermann/Velte card", "Back"},
                 {&adrienne, "Setup memory address for Adrienne card", "Back"}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.group);
        EXPECT_EQ(p.page->windowTitle(), QStringLiteral("Rigwarden"));
        EXPECT_EQ(p.page->size(), QSize(249, 183));
        EXPECT_EQ(p.page->minimumSize(), p.page->maximumSize()) << "a dialog border: fixed size";
        EXPECT_EQ(p.page->GroupBox1->title(), QString::fromLatin1(p.group));
        EXPECT_EQ(p.page->GroupBox1->geometry(), QRect(8, 8, 233, 121));
        EXPECT_EQ(p.page->Back->text(), QString::fromLatin1(p.back));
        EXPECT_EQ(p.page->Back->geometry(), QRect(8, 152, 75, 25));
        EXPECT_EQ(p.page->Next->text(), QStringLiteral("Next"));
        EXPECT_EQ(p.page->Next->geometry(), QRect(168, 152, 75, 25));
    }
    EXPECT_TRUE(chooser.bAlpermann->isChecked());
    // Over an empty hive, the Alpermann list has 20 entries with "$240" current and the Adrienne
    // list has 9 with "$CC000" current, and building the pages asks nothing.
    EXPECT_EQ(alpermann.CardAddress->currentText(), QStringLiteral("$240"));
    EXPECT_EQ(alpermann.CardAddress->count(), 20);
    EXPECT_EQ(alpermann.CardAddress->itemText(16), QStringLiteral("$1001"));
    EXPECT_EQ(adrienne.CardAddress->currentText(), QStringLiteral("$CC000"));
    EXPECT_EQ(adrienne.CardAddress->count(), 9);
    EXPECT_EQ(adrienne.CardAddress->itemText(8), QStringLiteral("$C8000"));
    EXPECT_TRUE(run.prompts.asked().isEmpty());
}

TEST(RigwardenPages, AlpermannPageCreation)
{
    struct Case
    {
        const char *name;
        std::optional<Value> port; // nothing: the driver key is missing
        bool keyExists;
        const char *shown;
        QStringList errors;
    } cases[] = {
        {"port 0x240", Value::dword(0x240), true, "$240", {}},
        {"PCI port", Value::dword(0x1001), true, "$1001", {}},
        {"no driver key", std::nullopt, false, "$240", {}},
        {"key without the value",
         std::nullopt,
         true,
         "$240",
         {QStringLiteral("Invalid data type for 'IoPortAddress'")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh PageRun for each case, so keys and prompts from one case do not reach the next.
        PageRun run;
        if (c.keyExists) {
            ASSERT_TRUE(run.hive->createKey(Root::LocalMachine, PclDriverKey));
        }
        if (c.port) {
            ASSERT_TRUE(
                run.hive->setValue(Root::LocalMachine, PclDriverKey, PclPortValue, *c.port));
        }
        TSetupAlpermannReader page(run.session);
        // A missing key and a read error both leave the default "$240", but only the read error is
        // shown, as an Error prompt.
        EXPECT_EQ(page.CardAddress->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(run.texts(), c.errors);
        for (const auto &p : run.prompts.asked())
            EXPECT_EQ(p.kind, Kind::Error);
    }
}

TEST(RigwardenPages, AlpermannNextStoresTheTextAndEndsTheProgram)
{
    PageRun run;
    TSetupAlpermannReader page(run.session);
    run.session.AddPage(&page);
    page.show();
    // "$10000" is beyond the 16-bit port range, so Next reports an error, writes nothing, and the
    // page stays open.
    page.CardAddress->setEditText(QStringLiteral("$10000"));
    page.Next->click();
    EXPECT_FALSE(run.session.Ended()) << "the page stays";
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(run.hive->value(Root::LocalMachine, EditorKey, TimeCardAddressValue));
    EXPECT_EQ(run.prompts.asked().last().kind, Kind::Error);

    // Cleared so that texts() below holds only the messages from the second Next.
    run.prompts.clear();
    page.CardAddress->setEditText(QStringLiteral("$1001"));
    page.Next->click();
    EXPECT_EQ(run.texts(), QStringList{QStringLiteral(
                               "Finished setting up Alpermann/Velte time code reader(nt).")});
    EXPECT_EQ(run.hive->value(Root::LocalMachine, QStringLiteral("\\SOFTWARE\\Marrowquill"),
                              TimeCardAddressValue),
              Value::string(QStringLiteral("$1001")));
    // A finished store ends the session with status 0 and hides the page.
    EXPECT_TRUE(run.session.Ended());
    EXPECT_EQ(run.session.ExitStatus(), 0);
    EXPECT_FALSE(page.isVisible());
}

TEST(RigwardenPages, AdriennePageCreationAndNext)
{
    struct Case
    {
        const char *name;
        std::optional<uint32_t> nt, older;
        const char *shown;
        const char *typed;
        QString message; // after Next
        bool ends;
    } cases[] = {
        {"both keys", 0xD0000, 0xDC000, "$DC000", "$CD000",
         QStringLiteral("Finished setting up Adrienne time code reader(9x)."), true},
        {"NT key only", 0xCE000, std::nullopt, "$CE000", "$CF000",
         QStringLiteral("Finished setting up Adrienne time code reader(nt)."), true},
        {"neither key", std::nullopt, std::nullopt, "$CC000", "$CC000",
         QStringLiteral("An Adrienne card could not be found in the registry!"), false},
        {"not a number", 0xD0000, std::nullopt, "$D0000", "xyz",
         QStringLiteral("'xyz' is not a valid integer value"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRun run;
        if (c.nt) {
            ASSERT_TRUE(run.hive->setValue(Root::LocalMachine, AdrienneNtKey, MemoryAddressValue,
                                           Value::dword(*c.nt)));
        }
        if (c.older) {
            ASSERT_TRUE(run.hive->setValue(Root::LocalMachine, Adrienne9xKey, MemoryAddressValue,
                                           Value::dword(*c.older)));
        }
        TSetupAdrienneReader page(run.session);
        run.session.AddPage(&page);
        EXPECT_EQ(page.CardAddress->currentText(), QString::fromLatin1(c.shown));
        page.CardAddress->setEditText(QString::fromLatin1(c.typed));
        page.Next->click();
        EXPECT_EQ(run.texts(), QStringList{c.message});
        // A finishing store is an Information prompt; any refusal is an Error.
        EXPECT_EQ(run.prompts.asked().last().kind, c.ends ? Kind::Information : Kind::Error);
        EXPECT_EQ(run.session.Ended(), c.ends);
        // On a refusal, the NT value set up for the case is unchanged.
        if (!c.ends && c.nt) {
            EXPECT_EQ(run.hive->value(Root::LocalMachine, AdrienneNtKey, MemoryAddressValue),
                      Value::dword(*c.nt))
                << "nothing written";
        }
    }
}

TEST(RigwardenPages, ChooserShowsTheChosenPageAndComesBack)
{
    PageRun run;
    // The "Adrienne" argument makes the chooser start with its Adrienne button checked.
    TChooseTimeCodeBoard chooser(run.session,
                                 {QStringLiteral("Rigwarden"), QStringLiteral("Adrienne")});
    TSetupAlpermannReader alpermann(run.session);
    TSetupAdrienneReader adrienne(run.session);
    for (QDialog *page : {static_cast<QDialog *>(&chooser), static_cast<QDialog *>(&alpermann),
                          static_cast<QDialog *>(&adrienne)})
        run.session.AddPage(page);
    // Links the chooser to the pages its Next opens.
    chooser.SetPages(&alpermann, &adrienne);
    EXPECT_TRUE(chooser.bAdrienne->isChecked());
    chooser.show();

    // Back on the chosen page returns to the chooser.
    bool sawAdrienne = false;
    // Next shows the chosen page as the active modal widget and does not return until it closes,
    // so the checks and the Back click are queued as a zero-delay timer before the click.
    QTimer::singleShot(0, [&] {
        sawAdrienne = QApplication::activeModalWidget() == &adrienne && !chooser.isVisible();
        adrienne.Back->click();
    });
    // Returns once the Adrienne page closes through Back; the chooser is visible again and the
    // session goes on.
    chooser.Next->click();
    EXPECT_TRUE(sawAdrienne);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_FALSE(run.session.Ended());

    // A page that finishes ends the program: the chooser does not come back.
    chooser.bAlpermann->setChecked(true);
    QTimer::singleShot(0, [&] {
        // An ASSERT inside the lambda only leaves the lambda; a wrong page still shows in the
        // test's failures.
        ASSERT_EQ(QApplication::activeModalWidget(), &alpermann);
        alpermann.CardAddress->setEditText(QStringLiteral("$300"));
        alpermann.Next->click();
    });
    // Finishing the Alpermann page ends the session, so neither page is visible afterwards and the
    // typed address is stored.
    chooser.Next->click();
    EXPECT_TRUE(run.session.Ended());
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_FALSE(alpermann.isVisible());
    EXPECT_EQ(run.hive->value(Root::LocalMachine, EditorKey, TimeCardAddressValue),
              Value::string(QStringLiteral("$300")));
}

// Checked in the current font: each label's text must fit its width with its bottom-right corner
// inside its page, and each radio button's preferred width must fit the width it was given.
TEST(RigwardenPages, EveryTextFitsItsControl)
{
    PageRun run;
    TChooseTimeCodeBoard chooser(run.session, {QStringLiteral("Rigwarden")});
    TSetupAlpermannReader alpermann(run.session);
    TSetupAdrienneReader adrienne(run.session);
    for (QWidget *page : {static_cast<QWidget *>(&chooser), static_cast<QWidget *>(&alpermann),
                          static_cast<QWidget *>(&adrienne)}) {
        for (QLabel *label : page->findChildren<QLabel *>()) {
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
            EXPECT_TRUE(page->rect().contains(label->mapTo(page, label->rect().bottomRight())));
        }
        for (QRadioButton *button : page->findChildren<QRadioButton *>())
            EXPECT_LE(button->sizeHint().width(), button->width());
    }
}
