// SPDX-License-Identifier: GPL-3.0-or-later
#include <core/clipboard/wideclipboard.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace Mq::Core;

namespace {

class Clipboard : public ::testing::Test
{
protected:
    // Clipboard calls need a QGuiApplication, so one is made once for the whole suite, and only
    // when none exists yet, because a process can hold only one.
    static void SetUpTestSuite()
    {
        // These are static because QGuiApplication keeps references to argc and argv for its whole
        // life, which here is the rest of the process.
        static int argc = 1;
        static char name[] = "wideclipboard_test";
        static char *argv[] = {name, nullptr};
        if (!qGuiApp)
            new QGuiApplication(argc, argv); // lives until the process ends
    }
};

} // namespace

TEST_F(Clipboard, NonLatinTextSurvivesSetAndGetWhateverWasThereBefore)
{
    // An image (no text) on the clipboard before the copy must not make the text 8-bit.
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    // Greek, Arabic, CJK, an emoji outside the BMP (a surrogate pair) and CRLF breaks: any 8-bit
    // or line-ending conversion on the way would make the read-back differ.
    const QString text = QString::fromUtf8("Ελληνικά\r\nالعربية\r\n中文字幕 😀");
    WideClipboard().SetAsText(text);
    QString back;
    WideClipboard().GetAsText(back);
    EXPECT_EQ(back, text);
}

TEST_F(Clipboard, EmptyTextLeavesTheClipboardAlone)
{
    WideClipboard().SetAsText("kept");
    // An empty value must be ignored, so "kept" is still read back.
    WideClipboard().SetAsText(QString());
    QString back;
    WideClipboard().GetAsText(back);
    EXPECT_EQ(back, "kept");
    // The clipboard is cleared through Qt directly, to check that GetAsText reports empty when no
    // text is there.
    QGuiApplication::clipboard()->clear();
    WideClipboard().GetAsText(back);
    EXPECT_TRUE(back.isEmpty());
    EXPECT_EQ(&WideClipboard(), &WideClipboard());
}

// The program's own data travels beside the text until other text replaces it.
TEST_F(Clipboard, OwnDataBesideTheTextGoesWhenTextIsSetAgain)
{
    const QString format = QStringLiteral("application/x-test-own");
    WideClipboard().SetAsTextWithData(QStringLiteral("both"), format, QByteArray("data"));
    QString back;
    WideClipboard().GetAsText(back);
    EXPECT_EQ(back, QStringLiteral("both"));
    EXPECT_EQ(WideClipboard().GetData(format), QByteArray("data"));
    // An unknown format yields empty data, not the text.
    EXPECT_TRUE(WideClipboard().GetData(QStringLiteral("application/x-other")).isEmpty());
    WideClipboard().SetAsText(QStringLiteral("plain"));
    EXPECT_TRUE(WideClipboard().GetData(format).isEmpty());
    // Text put there by another writer also drops the private format.
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_TRUE(WideClipboard().GetData(format).isEmpty());
}
