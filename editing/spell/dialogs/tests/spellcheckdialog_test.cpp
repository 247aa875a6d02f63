// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/spell/dialogs/spellcheckdialog.h>
#include <editing/spell/hunspellengine.h>
#include <editing/spell/spellwalk.h>
#include <editing/spell/testsupport/testdictionary.h>

#include <core/memmanager.h>
#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

// Readable failures: gtest finds this through the argument's namespace (the global one).
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace Mq::Editing::Spell;
using Mq::Editing::Spell::Dialogs::TSpellCheck;

namespace {

// Builds a subtitle with its rows at the bottom: row i goes to Lines[MaxLines - rows.size() + i],
// so the last row of any subtitle is the one these tests read at Lines[11], and the first of two
// rows sits at Lines[10].
Mq::Core::MQText subtitle(const QStringList &rows)
{
    Mq::Core::MQText t = Mq::Core::InitMQText();
    for (int i = 0; i < rows.size(); ++i)
        t.Lines[Mq::Core::MaxLines - rows.size() + i] = rows[i];
    return t;
}

class SpellCheckDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dictionary files and the user folder live in this temporary directory, so each test
        // starts with a fresh personal word list and Spell.cfg.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(Testing::WriteTestDictionary(dir.filePath("dicts"), userFolder()));
        engine = makeEngine();
        doc.Clear();
    }
    // An empty user name gives an engine without a personal word list, which the Add test relies
    // on.
    std::unique_ptr<HunspellEngine> makeEngine(const QString &user = QStringLiteral("tester"))
    {
        return std::make_unique<HunspellEngine>(userFolder(), QStringList{dir.filePath("dicts")},
                                                user);
    }
    QString userFolder() const { return dir.filePath("Marrowquill/Dictionaries"); }
    // The answered hook is connected before show() because showEvent starts the check and reports
    // the first stop at once; connecting later would miss that first index.
    std::unique_ptr<TSpellCheck> open(SpellEngine &e, int start = 0)
    {
        auto form = std::make_unique<TSpellCheck>(prompts);
        QObject::connect(form.get(), &TSpellCheck::answered,
                         [this](int index) { reported.append(index); });
        form->SetPreDefValues(doc, start, e, false);
        form->show();
        return form;
    }
    QPushButton *button(TSpellCheck &form, const char *name) const
    {
        // Buttons are found by object name; a wrong name yields null and the test crashes on click
        // rather than failing an expectation.
        return form.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // The text of OriginalTxt that is red and bold.
    static QString marked(const TSpellCheck &form)
    {
        QString out;
        for (QTextBlock b = form.OriginalTxt()->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.foreground().color() == Qt::red && f.fontWeight() == QFont::Bold)
                    out += QString::number(b.blockNumber()) + ":" + it.fragment().text();
            }
        }
        return out;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &p : prompts.asked())
            out.append(p.text);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<HunspellEngine> engine;
    Mq::Core::TMemManager doc;
    Mq::Platform::Prompts::TestPrompts prompts;
    QList<int> reported;
};

} // namespace

TEST_F(SpellCheckDialogTest, ShowsTheSubtitleWithTheUnknownWordMarkedAtItsRowAndColumn)
{
    // Subtitle 0 holds an error too, but the check starts at index 1, so only "sta" in subtitle 1
    // is expected to be marked and 1 reported.
    doc.Add(subtitle({"teh cat"}));
    Mq::Core::MQText tagged = subtitle({"the \uE000cat", "a \uE001mat sta on"});
    tagged.Tags = QStringList{"b", "i"};
    doc.Add(tagged);
    auto form = open(*engine, 1);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->OriginalTxt()->toPlainText(), "the \u00BBcat\na \u00BBmat sta on");
    EXPECT_EQ(marked(*form), "1:sta");
    EXPECT_EQ(form->Suggestions()->count(), int(form->Walk()->Suggestions().size()));
    EXPECT_EQ(form->ReplaceWithEdit()->text(), form->Walk()->Suggestions().value(0));
    EXPECT_EQ(reported, QList<int>{1});

    form->Suggestions()->setCurrentRow(0);
    form->ReplaceWithEdit()->setText("sat");
    // After this replacement no unknown word is left, so the finished message is the only prompt
    // and Continue is disabled while Undo stays enabled.
    button(*form, "Replace")->click();
    EXPECT_EQ(doc.At(1).Lines[11], "a \uE001mat sat on");
    EXPECT_EQ(messages(), QStringList{"The spellcheck is finished!"});
    EXPECT_FALSE(button(*form, "Continue")->isEnabled());
    EXPECT_TRUE(button(*form, "UndoButton")->isEnabled());
    // Undo puts "sta" back into the document and marks it again at the same place.
    button(*form, "UndoButton")->click();
    EXPECT_EQ(doc.At(1).Lines[11], "a \uE001mat sta on");
    EXPECT_EQ(marked(*form), "1:sta");
    EXPECT_FALSE(button(*form, "UndoButton")->isEnabled());
    EXPECT_EQ(reported.last(), 1);
}

TEST_F(SpellCheckDialogTest, ReplaceAllReportsTheRealCountAndUndoGoesBackStepByStep)
{
    // Whole lowercase "teh" appears twice on the second row, once on the first row and once in
    // subtitle 1: four in all. "tehran" is a known word and "Teh" differs in case, so neither is
    // replaced.
    doc.Add(subtitle({"teh cat", "teh dog tehran teh"}));
    doc.Add(subtitle({"Teh catalog teh"}));
    auto form = open(*engine);
    form->ReplaceWithEdit()->setText("the");
    button(*form, "ReplaceAll")->click();
    EXPECT_EQ(messages().value(0), "Replaced 4 occurrences of the word teh");
    EXPECT_EQ(doc.At(0).Lines[10], "the cat");
    EXPECT_EQ(doc.At(0).Lines[11], "the dog tehran the");
    EXPECT_EQ(doc.At(1).Lines[11], "Teh catalog the");
    // The walk stops at subtitle 1, where "Teh" is now the first unknown word.
    EXPECT_EQ(form->Walk()->Index(), 1);
    EXPECT_EQ(marked(*form), "0:Teh"); // tehran is known; the capital one was not replaced
    // Undo is expected to revert subtitle 1's replacement first (reporting 1), then subtitle 0's
    // (reporting 0), after which nothing is left to undo.
    button(*form, "UndoButton")->click();
    EXPECT_EQ(doc.At(1).Lines[11], "Teh catalog teh");
    EXPECT_EQ(reported.last(), 1);
    button(*form, "UndoButton")->click();
    EXPECT_EQ(doc.At(0).Lines[11], "teh dog tehran teh");
    EXPECT_EQ(reported.last(), 0);
    EXPECT_FALSE(button(*form, "UndoButton")->isEnabled());
}

TEST_F(SpellCheckDialogTest, APersonalWordAddedHereIsKnownInTheNextSession)
{
    doc.Add(subtitle({"zork the zork"}));
    // With no user name there is no personal word list, so Add must show an error instead of
    // changing anything.
    auto none = makeEngine(QString());
    auto without = open(*none);
    button(*without, "Add")->click();
    EXPECT_EQ(messages(), QStringList{"Error you need to select a custom dictionary!"});
    without->close();
    EXPECT_TRUE(without->Done());

    auto form = open(*engine);
    ASSERT_EQ(marked(*form), "0:zork");
    button(*form, "Add")->click();
    EXPECT_EQ(messages().last(), "The spellcheck is finished!");
    // The window is destroyed before the engine because the engine must outlive the check.
    form.reset();
    engine.reset();

    // A new engine reads the personal word list written by Add, so "zork" is known and the check
    // finishes right away.
    auto next = makeEngine();
    prompts.clear();
    auto again = open(*next);
    EXPECT_EQ(messages(), QStringList{"The spellcheck is finished!"});
    // At the end either nothing is shown or nothing is marked.
    EXPECT_TRUE(again->OriginalTxt()->toPlainText().isEmpty() || marked(*again).isEmpty());
}

TEST_F(SpellCheckDialogTest, IgnoreAllConfigureAndClosing)
{
    doc.Add(subtitle({"zork blah zork blah"}));
    auto form = open(*engine);
    int configured = 0;
    QObject::connect(form.get(), &TSpellCheck::configureRequested, [&] { ++configured; });
    // Ignore All records the word in the document and moves on to the next unknown word, skipping
    // the second "zork".
    button(*form, "IgnoreAll")->click();
    EXPECT_EQ(marked(*form), "0:blah");
    EXPECT_TRUE(doc.IsIgnoredWord("zork"));
    // The item is added by hand so that the click does not depend on what the engine suggests for
    // "blah".
    form->Suggestions()->addItem("blast");
    QTest::mouseClick(
        form->Suggestions()->viewport(), Qt::LeftButton, {},
        form->Suggestions()
            ->visualItemRect(form->Suggestions()->item(form->Suggestions()->count() - 1))
            .center());
    EXPECT_EQ(form->ReplaceWithEdit()->text(), "blast");
    // Button1 is the Configure button: it only emits configureRequested and the window stays open.
    button(*form, "Button1")->click();
    EXPECT_EQ(configured, 1);
    EXPECT_FALSE(form->Done());
    // Escape closes the window through done(), which sets Done().
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->Done());
    EXPECT_FALSE(form->isVisible());
}

// A tool, run by hand: writes the window as it looks to MQ_SCREENSHOT_DIR (default /tmp).
TEST_F(SpellCheckDialogTest, DISABLED_WriteScreenshot)
{
    Mq::Core::MQText t = subtitle({"<Hello> world, this is", "a very nise \uE000place"});
    t.Tags = QStringList{"font color=\"#FF0000\""};
    doc.Add(t);
    auto form = open(*engine);
    QApplication::processEvents();
    // MQ_SCREENSHOT_DIR chooses where the image is written; without it the image goes to /tmp.
    const QString dir = qEnvironmentVariable("MQ_SCREENSHOT_DIR", QStringLiteral("/tmp"));
    ASSERT_TRUE(form->grab().save(dir + "/spellcheck.png"));
}
