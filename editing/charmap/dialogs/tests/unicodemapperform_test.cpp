// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/charmap/characternames.h>
#include <editing/charmap/dialogs/charactergrid.h>
#include <editing/charmap/dialogs/unicodemapperform.h>

#include <core/clipboard/wideclipboard.h>
#include <core/messagecenter.h>
#include <tests/support/testfonts.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Mq::Editing::Charmap;
using namespace Mq::Editing::Charmap::Dialogs;

namespace {

// Keeps each message the subscribed object delivers as "id:text", so a test can check both what
// was sent and how often.
struct Recorder final : Mq::Core::IMessageSubscriber
{
    void onMessage(int id, Mq::Core::TSimpleMsgObj &message) override
    {
        received.append(QString::number(id) + ":" + message.Text());
    }
    QStringList received;
};

class UnicodeMapperFormTest : public ::testing::Test
{
protected:
    // The form is a member and is already built here; SetNames swaps in the two-entry fixture, and
    // the recorder subscribes to the object handed over by SetPreferences.
    void SetUp() override
    {
        Mq::Core::TestFonts::LoadTestFonts();
        form.SetNames(names);
        form.SetPreferences(QStringLiteral("DejaVu Sans"), &message);
        message.Subscribe(&recorder);
    }
    // Finds a child by the object name that the form's constructor gives it.
    template <class T> T *child(const char *name) const
    {
        return form.findChild<T *>(QString::fromLatin1(name));
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    // Types text key by key, as the keyboard would (also letters QTest has no key code for).
    void type(const QString &text)
    {
        // One key press per character, with that character as the event text, makes the line edit
        // emit textEdited, the signal the form listens to; setText would not emit it.
        auto *find = child<QLineEdit>("FindCharacterEdit");
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(find, &press);
        }
    }

    // Only these two codes have names, so any other code shows an empty name before its code.
    CharacterNames names = CharacterNames::Parse("00E9;LATIN SMALL LETTER E WITH ACUTE;Ll\n"
                                                 "4E00;FIRST IDEOGRAPH\n");
    Mq::Core::TSimpleMsgObj message{10100};
    Recorder recorder;
    TUnicodeMapperForm form;
};

} // namespace

TEST_F(UnicodeMapperFormTest, TypingACharacterSelectsItsBlockCellAndName)
{
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.windowTitle(), "Unicode selector");
    auto *find = child<QLineEdit>("FindCharacterEdit");
    // The find box keeps only the last character, so "é" alone selects 0xE9 and switches the block
    // combo.
    type("xé");
    EXPECT_EQ(find->text(), "é");
    EXPECT_EQ(child<QComboBox>("CharacterBlockCombo")->currentText(), "Latin-1 Supplement");
    EXPECT_EQ(form.Map().Selected(), 0xE9);
    EXPECT_EQ(form.InfoPanel()->text(), "LATIN SMALL LETTER E WITH ACUTE ($00E9)");
    // 0xE8 has no fixture name, so only the code shows.
    form.SelectCell(0x00E8);
    EXPECT_EQ(form.InfoPanel()->text(), " ($00E8)");
}

TEST_F(UnicodeMapperFormTest, InsertSendsOneCharacterPerClickAndRefusesMarkersAndSurrogates)
{
    form.SelectCell(0x00E9);
    button("InsertCharButton")->click();
    button("InsertCharButton")->click();
    EXPECT_EQ(recorder.received, (QStringList{"10100:é", "10100:é"}));
    // Each of these codes is refused with a reason and sends nothing, so the count stays at 2.
    for (int code : {0xD800, 0xDC00, 0xE000, 0xE0FF}) {
        form.SelectCell(code);
        button("InsertCharButton")->click();
        EXPECT_FALSE(form.RefusalLabel()->text().isEmpty()) << std::hex << code;
    }
    EXPECT_EQ(recorder.received.size(), 2);
    // 0xE100 is sent, and a successful insert clears the previous refusal.
    form.SelectCell(0xE100);
    button("InsertCharButton")->click();
    EXPECT_TRUE(form.RefusalLabel()->text().isEmpty());
    EXPECT_EQ(recorder.received.value(2), QStringLiteral("10100:") + QChar(0xE100));
}

TEST_F(UnicodeMapperFormTest, CopyPutsTheCharacterOnTheClipboardButNoLoneSurrogate)
{
    form.SelectCell(0x0416);
    button("CopyCharButton")->click();
    QString text;
    Mq::Core::WideClipboard().GetAsText(text);
    EXPECT_EQ(text, "\u0416");
    // A lone surrogate is refused: the clipboard keeps the earlier character and the label names
    // why.
    form.SelectCell(0xDB80);
    button("CopyCharButton")->click();
    Mq::Core::WideClipboard().GetAsText(text);
    EXPECT_EQ(text, "\u0416");
    EXPECT_TRUE(form.RefusalLabel()->text().contains("surrogate"));
}

TEST_F(UnicodeMapperFormTest, ClicksOnTheScrolledGridPickTheCellUnderThePointerWithinTheBlock)
{
    form.resize(600, 520);
    form.show();
    // 0x4E00 + 16003 is column 3, row 1000 of the ideograph grid; selecting it scrolls that cell
    // into view.
    form.SelectCell(0x4E00 + 1000 * 16 + 3); // scrolls far down the ideographs
    CharacterGrid *grid = form.Grid();
    auto *scroll = child<QScrollArea>("GridScrollArea");
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    // CellRect is in grid coordinates, so the click hits cell (5, 1001) whatever the scroll offset
    // is.
    const QRect cell = grid->CellRect(5, 1001);
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(form.Map().Selected(), 0x4E00 + 1001 * 16 + 5);

    form.SelectCell(0x0100); // Latin Extended-A: 8 rows
    // The last pixel column clamps to column 15, so row 0 gives 0x0100 + 15 = 0x010F.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() - 1, 2));
    EXPECT_EQ(form.Map().Selected(), 0x010F);
    // The bottom pixel line lies below row 7, the last row, and clamps to it, giving 0x017F.
    QTest::mouseClick(grid, Qt::LeftButton, {},
                      QPoint(grid->CellRect(15, 7).center().x(), grid->height() - 1));
    EXPECT_EQ(form.Map().Selected(), 0x017F);
}

// A tool, run by hand: writes the window as it looks to MQ_SCREENSHOT_DIR (default /tmp).
TEST_F(UnicodeMapperFormTest, DISABLED_WriteScreenshot)
{
    form.show();
    type("é");
    form.SetNames(CharacterNames::Shared());
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("MQ_SCREENSHOT_DIR", QStringLiteral("/tmp"));
    ASSERT_TRUE(form.grab().save(dir + "/charmap.png"));
    // 0xE000 is refused, so the second image shows the refusal text.
    form.SelectCell(0xE000);
    button("InsertCharButton")->click();
    QApplication::processEvents();
    ASSERT_TRUE(form.grab().save(dir + "/charmap-refused.png"));
}
