// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/check/dialogs/globalcheckform.h>
#include <editing/check/marrowquillcheck.h>

#include <editing/check/tests/checkfixture.h>
#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace Mq::Editing::Check::Dialogs {
namespace {

using Testing::Fill;
using Testing::Record;

// The fixture is both the test data and the answers receiver, recording every callback the dialog
// makes.
struct DialogFixture final : IGlobalCheckAnswers
{
    // What the dialog sent.
    void Answer(bool goOn) override { answers.append(goOn ? 1 : 0); }
    void Jump(int index, const QString &message) override
    {
        jumps.append(index);
        jumpMessages.append(message);
    }
    void Settings() override { ++settingsAsked; }

    // Runs after all members exist, so Fill and SetReferences act on the constructed doc and
    // dialog.
    DialogFixture()
    {
        // 1: empty and too short an interval; 2: twin spaces; 3: no errors.
        Fill(doc, {Record(0, 50, {{11, "One"}}), Record(51, 100, {}),
                   Record(150, 200, {{11, "Two  words"}}), Record(250, 300, {{11, "Three"}})});
        settings.MinimumInterval = QStringLiteral("00:00:00:04");
        // With this rule off, the summary holds only the three errors the first test expects.
        settings.IntervalUpperLimitViolation = false;
        // The provider returns the settings by value at each call, so later changes to settings
        // show on the next refresh.
        dialog.SetReferences(&check, [this] { return settings; });
    }
    QWidget *button(const char *name)
    {
        return dialog.findChild<QWidget *>(QString::fromLatin1(name));
    }
    void click(int row, bool twice)
    {
        QListWidget *list = dialog.ErrorFoundBox();
        // Clicks the centre of the row's rectangle inside the viewport, where the list receives
        // mouse events.
        const QRect r = list->visualItemRect(list->item(row));
        // A double click arrives as a press and release, then the double-click event.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // doc and settings are declared before check and dialog, so they are built before and
    // destroyed after the objects whose lambdas capture them.
    Core::TMemManager doc;
    CheckSettings settings;
    TMarrowquillCheck check{[this]() -> const Core::TMemManager & { return doc; },
                            [this] { return settings; }};
    TGlobalCheckFormInstance dialog;
    QList<int> answers, jumps;
    QStringList jumpMessages; // the rule's message, without the entry's location
    int settingsAsked = 0;
};

// Record 1 yields its interval error before its empty-text error, following the rule order;
// current subtitle 2 selects row 2.
TEST(GlobalCheckForm, SummaryListsEveryErrorAndSelectsTheCurrentSubtitle)
{
    DialogFixture f;
    f.doc.SetCurrent(2);
    f.dialog.ShowError(QStringLiteral("Line 11 has two or more spaces next to each other"), 2, f);
    const QStringList expected = {
        QStringLiteral("Interval is too short! ( 1 )"), QStringLiteral("Text is empty ( 1 )"),
        QStringLiteral("Line 11 has two or more spaces next to each other ( 2 )")};
    QStringList shown;
    for (int i = 0; i < f.dialog.ErrorFoundBox()->count(); ++i)
        shown.append(f.dialog.ErrorFoundBox()->item(i)->text());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(f.dialog.ErrorFoundBox()->currentRow(), 2);
    EXPECT_EQ(f.dialog.ErrorLocation()->text(), QStringLiteral("Text number 2"));
    // Settings the user switched off leave the list at once on the next stop.
    f.settings.EmptyTexts = false;
    // The dialog is already visible, so ShowError refreshes directly and the list drops the
    // empty-text entry.
    f.dialog.ShowError(QStringLiteral("x"), 1, f);
    EXPECT_EQ(f.dialog.ErrorFoundBox()->count(), 2);
    // Without a settings provider there is nothing to list.
    f.dialog.SetReferences(&f.check, {});
    f.dialog.UpdateErrorContents();
    EXPECT_EQ(f.dialog.ErrorFoundBox()->count(), 0);
}

TEST(GlobalCheckForm, AnswerFlags)
{
    DialogFixture f;
    f.dialog.ShowError(QStringLiteral("Text is empty"), 1, f);
    // Yes answers 1 and keeps the dialog open; Settings then clears Done and asks for settings
    // once.
    QTest::mouseClick(f.button("Button1"), Qt::LeftButton); // Yes
    EXPECT_TRUE(f.dialog.Continue);
    EXPECT_TRUE(f.dialog.Done);
    EXPECT_TRUE(f.dialog.isVisible());
    QTest::mouseClick(f.button("Settings"), Qt::LeftButton);
    EXPECT_TRUE(f.dialog.SettingsRequested);
    EXPECT_FALSE(f.dialog.Done);
    EXPECT_EQ(f.settingsAsked, 1);
    // Row 2 is the twin-spaces entry of subtitle 2; the jump receives the message without its " (
    // 2 )".
    f.click(2, false); // a single click jumps and keeps waiting
    EXPECT_EQ(f.dialog.JumpIndex, 2);
    EXPECT_FALSE(f.dialog.Done);
    EXPECT_EQ(f.dialog.ErrorLocation()->text(), QStringLiteral("Text number 2"));
    EXPECT_EQ(f.dialog.ErrorType()->text(),
              QStringLiteral("Line 11 has two or more spaces next to each other ( 2 )"));
    // No answers 0 and hides the dialog, giving the answers {1, 0}.
    QTest::mouseClick(f.button("Button2"), Qt::LeftButton); // No
    EXPECT_FALSE(f.dialog.Continue);
    EXPECT_TRUE(f.dialog.Done);
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.answers, (QList<int>{1, 0}));
    EXPECT_EQ(f.jumps, QList<int>{2});
    EXPECT_EQ(f.jumpMessages,
              QStringList{QStringLiteral("Line 11 has two or more spaces next to each other")});
}

TEST(GlobalCheckForm, DoubleClickAndTitleBarCloseAnswerNo)
{
    DialogFixture f;
    f.dialog.ShowError(QStringLiteral("Text is empty"), 1, f);
    // Row 0 is subtitle 1's interval entry. The clicks before the double click may also record
    // jumps, so only the last jump is checked.
    f.click(0, true);
    EXPECT_EQ(f.dialog.JumpIndex, 1);
    EXPECT_FALSE(f.dialog.Continue);
    EXPECT_TRUE(f.dialog.Done);
    EXPECT_FALSE(f.dialog.isVisible());
    ASSERT_FALSE(f.jumps.isEmpty());
    EXPECT_EQ(f.jumps.last(), 1);
    EXPECT_EQ(f.answers, QList<int>{0});
    // A new showing clears the flags.
    f.dialog.ShowError(QStringLiteral("Text is empty"), 1, f);
    EXPECT_EQ(f.dialog.JumpIndex, -1);
    EXPECT_FALSE(f.dialog.Done);
    // close goes through reject, so it also answers No.
    f.dialog.close();
    EXPECT_FALSE(f.dialog.Continue);
    EXPECT_TRUE(f.dialog.Done);
    EXPECT_EQ(f.answers, (QList<int>{0, 0}));
    // Closed by the walk's end: no answer.
    f.dialog.ShowError(QStringLiteral("Text is empty"), 1, f);
    // CloseDialog hides without answering, so the count stays at two.
    f.dialog.CloseDialog();
    EXPECT_EQ(f.answers.size(), 2);
}

TEST(GlobalCheckForm, SummarizeErrorsShowsAndHidesTheList)
{
    DialogFixture f;
    f.dialog.ShowError(QStringLiteral("Text is empty"), 1, f);
    // The height with the list shown, for comparison once the box is unchecked.
    const int tall = f.dialog.height();
    auto *box = f.dialog.findChild<QCheckBox *>(QStringLiteral("SummarizeErrors"));
    ASSERT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(f.dialog.ErrorFoundBox()->isVisible());
    EXPECT_LT(f.dialog.height(), tall);
    box->click();
    EXPECT_TRUE(f.dialog.ErrorFoundBox()->isVisible());
    // Hides the dialog without sending an answer.
    f.dialog.CloseDialog();
}

} // namespace
} // namespace Mq::Editing::Check::Dialogs

// Outside the anonymous namespace. Loads the help table from the source tree's data/help and
// resolves the list widget's context to its page.
TEST(GlobalCheckForm, F1OpensTheGlobalCheckPage)
{
    Mq::Editing::Check::Dialogs::TGlobalCheckFormInstance dialog;
    const auto table =
        Mq::Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
    EXPECT_EQ(table.page(
                  Mq::Platform::Help::HelpKeyFilter::contextFor(dialog.findChild<QListWidget *>())),
              "globalcheck.html");
}
