// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/prompts/widgets/messageboxprompts.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Mq::Platform::Prompts;

namespace {

// Presses the box's button once it is shown, remembering what the box looked like.
void pressWhenShown(QMessageBox::StandardButton which, QString &text, QString &defaultText,
                    QMessageBox::Icon &icon)
{
    QTimer::singleShot(0, [=, &text, &defaultText, &icon] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        icon = box->icon();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->button(which)->click();
    });
}

} // namespace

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

    pressWhenShown(QMessageBox::Yes, text, defaultText, icon);
    EXPECT_TRUE(prompts.confirm("Do you want to save: a.pac"));
    EXPECT_EQ(icon, QMessageBox::Question);
}

TEST(MessageBoxPrompts, OpensAboveTheAlwaysOnTopWindowThatAsks)
{
    QWidget mainWindow;
    mainWindow.show();
    QDialog onTop(&mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint);
    onTop.show();
    onTop.activateWindow();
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
    prompts.message(Kind::Error, "Error occurred: <img src=\"http://x/\"><b>quota</b>", Button::Ok);
    EXPECT_EQ(format, Qt::PlainText);
}
