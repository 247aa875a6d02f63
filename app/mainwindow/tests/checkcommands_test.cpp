// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/mainwindow/commands/checkcommands.h>

#include "mainwindowfixture.h"

#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/editorbridge.h>
#include <app/mainwindow/editorcontrol.h>
#include <app/mainwindow/menulayout.h>
#include <app/mainwindow/menustate.h>
#include <app/mainwindow/stage.h>
#include <editing/check/dialogs/globalcheckform.h>
#include <editing/check/globalcheckdialog.h>
#include <editing/check/marrowquillcheck.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace Mq::App {
namespace {

using Platform::Prompts::Button;

// Answers each stop with the next step of its script (run from the wait loop); "No" when the
// script has run out.
struct ScriptedDialog final : Editing::Check::IGlobalCheckDialog
{
    // Keeps the answer sink so the later OnAnswer, OnJump and OnSettings calls reach the same
    // walk, and logs each stop as "index: message", e.g. "3: Duration is too short!". The reply is
    // queued with a zero timer rather than given inside ShowError, so the check first reaches its
    // wait loop and the script step runs from there.
    void ShowError(const QString &message, int index,
                   Editing::Check::IGlobalCheckAnswers &to) override
    {
        answers = &to;
        shown.append(QStringLiteral("%1: %2").arg(index).arg(message));
        QTimer::singleShot(0, [this] {
            if (script.isEmpty())
                answers->Answer(false);
            else
                script.takeFirst()();
        });
    }
    // Counts closes only, so a test can check that a walk which ends closes the dialog exactly
    // once.
    void CloseDialog() override { ++closed; }
    // The subtitler's answers, as the dialog would send them.
    void OnAnswer(bool goOn) { answers->Answer(goOn); }
    void OnJump(int index, const QString &message) { answers->Jump(index, message); }
    void OnSettings() { answers->Settings(); }
    // Left null until the first ShowError; the On* helpers assume a stop has already been shown.
    Editing::Check::IGlobalCheckAnswers *answers = nullptr;
    QList<std::function<void()>> script;
    QStringList shown;
    int closed = 0;
};

// Subtitle i: in cue 2 s apart, 1.5 s long, one row of text.
Core::MQText clean(int i, const QString &row = QString())
{
    // Subtitle i runs from 2000·i to 2000·i + 1500 ms: i = 3 gives 6000 to 7500. Neighbours are
    // then 500 ms apart and each lasts 1.5 s. The text sits on row 11, the last of the twelve.
    Core::MQText t = Core::InitMQText();
    t.Lines[11] = row.isEmpty() ? QStringLiteral("Line %1").arg(i) : row;
    t.InCue = 2000 * i;
    t.OutCue = 2000 * i + 1500;
    return t;
}

// Builds a twelve-subtitle document of clean rows and a CheckCommands wired to the fixture's
// window but talking to the scripted dialog. Each test then plants errors with Put and starts a
// walk.
struct WalkFixture
{
    WalkFixture()
    {
        f.loadDocument(1);
        Core::TMemManager &doc = f.document.current();
        doc.SetCount(0);
        for (int i = 0; i < 12; ++i)
            doc.Add(clean(i));
        // Both exposure rules start off, so only the rules a test switches on can report on the
        // plain rows.
        f.preferences.ExposureTooShort = f.preferences.ExposureTooLong = false;
        f.prompts.clear();
        TForm1 &w = *f.window;
        checks = std::make_unique<CheckCommands>(CheckContext{f.document, w.Bridge(), w.Commands(),
                                                              w.Menus(), f.preferences, f.prompts,
                                                              f.window.get(), f.dialogs, w.Spell()},
                                                 Editing::Check::ReferenceMeasure{}, &dialog);
        // Opening preferences records the page asked for and switches DurationTooShort off, so a
        // test can tell that the settings answer reached the preferences dialog.
        f.dialogs.onPreferences = [this](const QString &page) {
            pages.append(page);
            f.preferences.DurationTooShort = false;
        };
    }
    Core::TMemManager &doc() { return f.document.current(); }
    // Makes the start subtitle current and passes it through the bridge's HentTekst before the
    // walk, as the window does when the subtitler moves to a subtitle.
    void start(int current)
    {
        doc().SetCurrent(current);
        f.window->Bridge().HentTekst(current, true);
        checks->FormatGlobalcheckClick();
    }
    // Looks the command up by object name in the window's registry; a name that is not registered
    // dereferences null.
    bool enabled(const char *name)
    {
        return f.window->Commands().find(QString::fromLatin1(name))->isEnabled();
    }
    QStringList messages()
    {
        QStringList texts;
        for (const auto &p : f.prompts.asked())
            texts.append(p.text);
        return texts;
    }

    Testing::WindowFixture f;
    ScriptedDialog dialog;
    std::unique_ptr<CheckCommands> checks;
    QStringList pages;
};

TEST(GlobalCheck, StartsAtTheCurrentSubtitleAndReportsTheEnd)
{
    WalkFixture w;
    for (int i = 0; i < 10; ++i)
        w.doc().Put(i, clean(i, QStringLiteral("two  spaces")));
    // Subtitles 0..9 carry double spaces, but the walk starts at 10, so none of them is reported.
    w.start(10);
    EXPECT_TRUE(w.dialog.shown.isEmpty());
    EXPECT_EQ(w.messages(), QStringList{"No errors found after text #10"});
    EXPECT_EQ(w.dialog.closed, 1);
    EXPECT_TRUE(w.enabled("MenuGroupFile"));
    EXPECT_TRUE(w.enabled("FormatGlobalcheck"));
}

// Subtitle 3 breaks four rules at once. The order of the shown messages pins the order in which
// the rules run on one subtitle: duration, interval, spaces, italic.
TEST(GlobalCheck, RuleOrderAndNoEndsTheWalkAtOnce)
{
    WalkFixture w;
    Core::MQText bad = clean(3, QStringLiteral("<two  spaces"));
    bad.InCue = 2 * 2000 + 1560;  // 60 ms after subtitle 2 ends: one frame of interval
    bad.OutCue = bad.InCue + 400; // ten frames: too short
    w.doc().Put(3, bad);
    // One Yes for each of the four stops; a fifth stop would find the script empty and end the
    // walk with No.
    w.dialog.script = {[&] { w.dialog.OnAnswer(true); }, [&] { w.dialog.OnAnswer(true); },
                       [&] { w.dialog.OnAnswer(true); }, [&] { w.dialog.OnAnswer(true); }};
    w.start(0);
    // Loading and storing the subtitle on each answer leaves its text as it was: the open italic
    // is reported, not quietly closed.
    EXPECT_EQ(w.dialog.shown, (QStringList{"3: Duration is too short!", "3: Interval is too short!",
                                           "3: Line 11 has two or more spaces next to each other",
                                           "3: Line 11 has an unfinished italic marker."}));
    EXPECT_EQ(w.doc().At(3).Lines[11], QStringLiteral("<two  spaces"));
    EXPECT_EQ(w.messages(), QStringList{"No errors found after text #3"});
    w.dialog.shown.clear();
    w.f.prompts.clear();
    w.start(3); // "No" at once: the interval of the same subtitle is never looked at
    EXPECT_EQ(w.dialog.shown, QStringList{"3: Duration is too short!"});
    EXPECT_TRUE(w.messages().isEmpty());
    // A walk ended by No leaves the subtitle where it stopped current.
    EXPECT_EQ(w.doc().GetCurrent(), 3);
}

TEST(GlobalCheck, ExposureCountsOnlyThroughItsOwnSwitch)
{
    WalkFixture w;
    Core::MQText quick = clean(4, QStringLiteral("A fairly long line of text to read"));
    quick.OutCue = quick.InCue + 1000; // 25 frames for 29 characters: too short
    w.doc().Put(4, quick);
    // Duration is switched off so that the 1 s subtitle can only be caught by the exposure rule.
    w.f.preferences.DurationTooShort = false;
    w.f.preferences.ExposureTooLong = true;
    // ExposureTooLong alone is on, and subtitle 4 is too short, not too long: nothing is shown.
    w.start(0);
    EXPECT_TRUE(w.dialog.shown.isEmpty());
    w.f.preferences.ExposureTooShort = true;
    w.start(0);
    EXPECT_EQ(w.dialog.shown, QStringList{"4: Exposure is too short."});
}

TEST(GlobalCheck, EditsMadeWhileWaitingAreStoredAndChecked)
{
    WalkFixture w;
    w.doc().Put(1, clean(1, QStringLiteral("a  b *")));
    // The twelve strings fill the editor's rows 0..11; only the last row, the one holding the
    // error, gets text. The answer that follows must store it before the next rule runs.
    w.dialog.script = {[&] {
        // The subtitler fixes the row in the editor and goes on.
        w.f.window->StageArea().editor()->SetLines(
            {QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
             QString(), QString(), QString(), QStringLiteral("a b")});
        w.dialog.OnAnswer(true);
    }};
    w.start(0);
    // The marker on the same row was gone before its rule ran.
    EXPECT_EQ(w.dialog.shown, QStringList{"1: Line 11 has two or more spaces next to each other"});
    // The edit made in the editor during the wait reached the document.
    EXPECT_EQ(w.doc().At(1).Lines[11], QStringLiteral("a b"));
    EXPECT_EQ(w.messages(), QStringList{"No errors found after text #1"});
}

TEST(GlobalCheck, JumpSettingsMenusAndReentry)
{
    WalkFixture w;
    for (int i : {2, 5, 8, 9})
        w.doc().Put(i, clean(i, QStringLiteral("Text  %1").arg(i)));
    bool menusOff = false, helpOn = false;
    // The first step runs at subtitle 2. It samples the command states during the wait, tries to
    // start a second walk, jumps to 8 and goes on. The second step runs at 9, opening the settings
    // before going on.
    w.dialog.script = {
        [&] {
            menusOff = !w.enabled("MenuGroupFile") && !w.enabled("MenuGroupFormat") &&
                       !w.enabled("FormatGlobalcheck");
            helpOn = w.enabled("MenuGroupHelp") && w.enabled("ToolbarSaveButton");
            // If this second start were not refused, it would add stops of its own to shown and
            // upset the list checked below.
            w.checks->FormatGlobalcheckClick(); // refused while waiting
            w.dialog.OnJump(8, QStringLiteral("Line 11 has two or more spaces next to each other"));
            EXPECT_EQ(w.doc().GetCurrent(), 8);
            w.dialog.OnAnswer(true);
        },
        [&] {
            w.dialog.OnSettings();
            w.dialog.OnAnswer(true);
        },
        [&] { w.dialog.OnAnswer(true); },
    };
    w.start(0);
    EXPECT_TRUE(menusOff);
    EXPECT_TRUE(helpOn);
    // On after the error chosen at 8: the skipped 5 is never shown, nor 8 a second time.
    EXPECT_EQ(w.dialog.shown,
              (QStringList{"2: Line 11 has two or more spaces next to each other",
                           "9: Line 11 has two or more spaces next to each other"}));
    // The settings answer opens the preferences on the global check's own page.
    EXPECT_EQ(w.pages, QStringList{"Global check settings"});
    EXPECT_EQ(w.messages(), QStringList{"No errors found after text #9"});
    for (const char *name : {"MenuGroupFile", "MenuGroupFormat", "FormatGlobalcheck",
                             "FormatGlobalcheckButton", "ToolbarOpenButton"})
        EXPECT_TRUE(w.enabled(name)) << name;
}

TEST(GlobalCheck, WalkThroughTheWindowAndCloseWhileWaiting)
{
    Testing::WindowFixture f;
    f.loadDocument(4); // every subtitle is 0.8 s: too short for the 1 s minimum
    f.window->show();
    Editing::Check::Dialogs::TGlobalCheckFormInstance *form = nullptr;
    QString shownType;
    QTimer::singleShot(0, [&] {
        form = f.window->findChild<Editing::Check::Dialogs::TGlobalCheckFormInstance *>(
            QStringLiteral("GlobalCheckFormInstance"));
        ASSERT_NE(form, nullptr);
        shownType = form->ErrorType()->text();
        EXPECT_EQ(form->ErrorFoundBox()->count(), 7); // four durations, three upper limits
        // Button1 answers the first stop. The window close is queued behind it, so it arrives
        // while the walk is still in progress.
        QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("Button1")), Qt::LeftButton);
        QTimer::singleShot(0, [&] { f.window->close(); });
    });
    // Trigger returns only once the walk has ended, so the zero-timer lambda above has run by the
    // next check.
    f.window->Commands().action(Cmd::FormatGlobalcheck).trigger();
    EXPECT_EQ(shownType, QStringLiteral("Duration is too short!"));
    EXPECT_FALSE(f.window->Checks().Running());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(f.window->Commands().action(Cmd::MenuGroupFile).isEnabled());
    // The close that ended the walk is made again once the walk has unwound.
    QTest::qWait(20);
    EXPECT_FALSE(f.window->isVisible());
}

TEST(GlobalCheck, TheWaitLeavesOnlyHelpAndSaveAndYesAfterAJumpGoesOn)
{
    Testing::WindowFixture f;
    f.loadDocument(4); // every subtitle is 0.8 s: too short for the 1 s minimum
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    // The menus and every button of every tool bar (the colour bar included).
    auto live = [&] {
        QStringList names;
        for (QAction *a : f.window->Commands().menuBar()->actions())
            if (a->isEnabled())
                names << a->objectName();
        for (QToolBar *bar : f.window->findChildren<QToolBar *>())
            for (QAction *a : bar->actions())
                if (!a->isSeparator() && a->isEnabled())
                    names << a->objectName();
        return names;
    };
    const QStringList before = live();
    ASSERT_TRUE(before.contains("MenuGroupTools"));
    ASSERT_TRUE(before.contains("ColorSelectionFontButton"));
    QStringList waiting, shownAfterJump;
    Editing::Check::Dialogs::TGlobalCheckFormInstance *form = nullptr;
    // Runs inside the wait loop, after the first stop is shown.
    QTimer::singleShot(0, [&] {
        waiting = live();
        form = f.window->findChild<Editing::Check::Dialogs::TGlobalCheckFormInstance *>(
            QStringLiteral("GlobalCheckFormInstance"));
        ASSERT_NE(form, nullptr);
        // The subtitler picks the error of subtitle 2 in the summary list, then answers Yes.
        QListWidget *list = form->ErrorFoundBox();
        const auto found =
            list->findItems(QStringLiteral("Duration is too short! ( 2 )"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
        // A click on a summary line moves the document to that subtitle before any answer.
        EXPECT_EQ(f.document.current().GetCurrent(), 2);
        // Queued, so it reads the form only after the jump and the Yes below have been handled.
        // The location for index 2 reads "Text number 3", counted from one.
        QTimer::singleShot(0, [&] {
            shownAfterJump << form->ErrorType()->text() << form->ErrorLocation()->text();
            QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("Button2")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    f.window->Commands().action(Cmd::FormatGlobalcheck).trigger();
    // During the wait every command is off except the Help menu and the Save button.
    EXPECT_EQ(waiting, (QStringList{"MenuGroupHelp", "ToolbarSaveButton"}));
    EXPECT_EQ(shownAfterJump, (QStringList{"Duration is too short!", "Text number 3"}));
    EXPECT_FALSE(f.window->Checks().Running());
    // Once the walk ends, exactly the commands that were on before are on again.
    EXPECT_EQ(live(), before);
}

TEST(GlobalCheck, AReferenceThatCannotMeasureYetCountsAsFitting)
{
    Testing::WindowFixture f;
    f.preferences.LineBreakMethod = LineBreakRadio::AtBestFit;
    // The measure passed in throws on every call, as a reference canvas that is not ready to
    // measure yet would.
    CheckCommands checks(
        CheckContext{f.document, f.window->Bridge(), f.window->Commands(), f.window->Menus(),
                     f.preferences, f.prompts, f.window.get(), f.dialogs, f.window->Spell()},
        [](const QString &, int) -> int { throw std::runtime_error("no reference canvas"); });
    bool tooLong = true;
    int over = -1;
    // The editor asks this on every key: a failure to measure must not escape into the key event.
    EXPECT_NO_THROW(checks.CueChecker().LineWrapCallBack(QStringLiteral("Some row"), tooLong, false,
                                                         over, false));
    // A row that cannot be measured counts as fitting: not too long and zero over.
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(over, 0);
}

} // namespace
} // namespace Mq::App
