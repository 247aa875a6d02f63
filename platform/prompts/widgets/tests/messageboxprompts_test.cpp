// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/prompts/widgets/messageboxprompts.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::Platform::Prompts;

namespace {

// Presses the box's button once it is shown, remembering what the box looked like.
void pressWhenShown(QMessageBox::StandardButton which, QString &text, QString &defaultText,
                    QMessageBox::Icon &icon)
{
    // Zero delay makes the lambda run inside the event loop that the box runs while ask blocks, so
    // the box is already the active modal widget; text, defaultText and icon are captured by
    // reference because the caller reads them after the prompt returns.
    QTimer::singleShot(0, [=, &text, &defaultText, &icon] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        icon = box->icon();
        // A box without a default button records an empty string, which the first test uses to
        // check that a default was set.
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->button(which)->click();
    });
}

} // namespace

// The default is given as Cancel but No is pressed, so the result must be the button that was
// clicked and not the default; Kind::Warning must become the Warning icon.
TEST(MessageBoxPrompts, ShowsTheTextAndReturnsThePressedButton)
{
    MessageBoxPrompts prompts;
    QString text, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    pressWhenShown(QMessageBox::No, text, defaultText, icon);
    EXPECT_EQ(prompts.message(Kind::Warning, "Close Marrowquill before running setup.",
                              Button::Yes | Button::No | Button::Cancel, Button::Cancel),
              Button::No);
    EXPECT_EQ(text, "Close Marrowquill before running setup.");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_FALSE(defaultText.isEmpty());

    // confirm reads a Yes click as true, and its box carries the Question icon.
    pressWhenShown(QMessageBox::Yes, text, defaultText, icon);
    EXPECT_TRUE(prompts.confirm("Do you want to save: a.pac"));
    EXPECT_EQ(icon, QMessageBox::Question);
}

// The prompts are built with mainWindow as parent, but the box must be owned by the active on-top
// dialog so that it opens above it.
TEST(MessageBoxPrompts, OpensAboveTheAlwaysOnTopWindowThatAsks)
{
    QWidget mainWindow;
    mainWindow.show();
    QDialog onTop(&mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint);
    onTop.show();
    onTop.activateWindow();
    // Activation goes through the window manager and is not immediate, so the loop polls up to 200
    // times for 10 ms each, about two seconds, before the precondition is asserted.
    for (int i = 0; i < 200 && QApplication::activeWindow() != &onTop; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), &onTop);
    MessageBoxPrompts prompts(&mainWindow);
    QWidget *owner = nullptr;
    bool staysOnTop = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        owner = box->parentWidget();
        staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::Ok)->click();
    });
    prompts.message(Kind::Information, "Spell check complete", Button::Ok);
    EXPECT_EQ(owner, &onTop);
    EXPECT_TRUE(staysOnTop);
}

// A batch asks from its own modal window while the progress window, not the asker, stays on top.
TEST(MessageBoxPrompts, OpensAboveAnOnTopProgressWindowOfAnotherWindow)
{
    // Here the active window is mainWindow while a separate on-top progress window is shown, so
    // the stays-on-top flag must come from that window being shown and not from the asker.
    QWidget mainWindow;
    mainWindow.show();
    QWidget progress(&mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint);
    progress.show();
    mainWindow.activateWindow();
    MessageBoxPrompts prompts(&mainWindow);
    bool staysOnTop = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(prompts.message(Kind::Confirmation, "Replace the file?", Button::Yes | Button::No),
              Button::Yes);
    EXPECT_TRUE(staysOnTop);

    // With no on-top window up, an ordinary box stays an ordinary box.
    progress.hide();
    // With progress hidden, no on-top window is shown, so the same prompts object must open a box
    // without the flag.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::Ok)->click();
    });
    prompts.message(Kind::Information, "Done", Button::Ok);
    EXPECT_FALSE(staysOnTop);
}

TEST(MessageBoxPrompts, TextFromOutsideIsShownAsItIsNeverAsMarkup)
{
    MessageBoxPrompts prompts;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    // The text looks like HTML with an image link; a box that showed it in plain-text format
    // displays the tags as characters and loads nothing.
    prompts.message(Kind::Error, "Error occurred: <img src=\"http://x/\"><b>quota</b>", Button::Ok);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(MessageBoxPrompts, StaysAboveAnOnTopWindowThatIsNotYetActive)
{
    // A window manager activates a newly shown window later: the main window is still active when
    // the on-top window asks, and a plain box would open beneath it.
    QWidget mainWindow;
    mainWindow.show();
    QDialog onTop(&mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Showing without activation leaves mainWindow active while the on-top dialog is up, which is
    // the state a late window manager produces.
    onTop.setAttribute(Qt::WA_ShowWithoutActivating);
    onTop.show();
    mainWindow.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &mainWindow; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), &mainWindow);
    MessageBoxPrompts prompts(&mainWindow);
    bool staysOnTop = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::No)->click();
    });
    prompts.confirm("Do you want to update your application now?");
    EXPECT_TRUE(staysOnTop);
}

// With keysAnswer false, no key the user was typing may close the box, and Return must have no
// default button to press.
TEST(MessageBoxPrompts, AQuestionNobodyAskedForIsAnsweredOnlyByAClick)
{
    MessageBoxPrompts prompts;
    bool stillOpen = false;
    QWidget *defaultButton = nullptr;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // What a subtitler types into the editor when the box opens.
        const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Y, Qt::NoModifier},      {Qt::Key_N, Qt::NoModifier},
            {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier},
            {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_Escape, Qt::NoModifier},
            {Qt::Key_Y, Qt::AltModifier},     {Qt::Key_N, Qt::AltModifier},
        };
        for (const auto &[key, modifiers] : keys) {
            // Each key goes to the focused widget, as real typing would, and falls back to the box
            // itself when nothing has focus.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::keyClick(target, Qt::Key(key), modifiers);
        }
        // The check runs after the whole list, including Escape and the Alt shortcuts for Yes and
        // No, so the box must have survived every key.
        stillOpen = box->isVisible();
        defaultButton = box->defaultButton();
        box->button(QMessageBox::No)->click();
    });
    // Yes is named as the default, yet the box must still report no default button because keys
    // cannot answer this question.
    Prompt question{Kind::Confirmation,
                    {},
                    "Do you want to update your application now?",
                    Button::Yes | Button::No,
                    Button::Yes};
    question.keysAnswer = false;
    EXPECT_EQ(prompts.ask(question), Button::No);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(defaultButton, nullptr);

    // An ordinary question still takes the keyboard.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The ordinary question has No as its default, so a single Return answers No and closes
        // the box without any click.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                        Qt::Key_Return);
    });
    EXPECT_EQ(
        prompts.ask({Kind::Confirmation, {}, "Replace?", Button::Yes | Button::No, Button::No}),
        Button::No);
}
