// SPDX-License-Identifier: GPL-3.0-or-later
// The copy and cut dialogs put Unicode range text on the clipboard and refuse bad indexes.
#include <editing/rangetext/dialogs/copyform.h>
#include <editing/rangetext/rangetext.h>

#include <core/memmanager.h>
#include <platform/prompts/prompts.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Mq::Editing::RangeText;
using Mq::Platform::Prompts::TestPrompts;

namespace {

// The document is reset to zero subtitles, then given three whose text sits in row 11 only. That
// gives non-Latin text in three different scripts.
void fill(Mq::Core::TMemManager &doc)
{
    doc.SetCount(0);
    for (const char *text : {"Καλημέρα", "Привет", "مرحبا"}) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[11] = QString::fromUtf8(text);
        doc.Add(t);
    }
}

} // namespace

TEST(CopyForm, PutsNonLatinSubtitlesOnTheClipboardAsUnicode)
{
    // Clearing first means text left over from an earlier test cannot make the comparison pass.
    QApplication::clipboard()->clear();
    Mq::Core::TMemManager doc;
    fill(doc);
    TestPrompts prompts;
    TCopyForm form(prompts);
    form.SetDocument(&doc);
    form.sCopyFrom->setText(QStringLiteral("0"));
    form.sCopyTo->setText(QStringLiteral("2"));
    form.m_bIncludeTimeCode->setChecked(false);
    // Clicking the named Ok button exercises the connect path in the constructor, not just CopyOk.
    // On success it calls accept() on a dialog that was never shown.
    form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // BuildRangeText with the same indexes and timecode flag is the text CopyRange produces, so
    // the two must match exactly.
    EXPECT_EQ(QApplication::clipboard()->text(), BuildRangeText(doc, 0, 2, false));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QString::fromUtf8("Привет")));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST(CopyForm, BadIndexesShowErrorInCopyrangeAndChangeNothing)
{
    // The three inputs cover each rejection in CheckCopyRange: "x" is not a number, "2" is past
    // the To index of 1, and "-1" is negative.
    for (const char *from : {"x", "2", "-1"}) {
        // This marker text shows that a refused cut never writes to the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Mq::Core::TMemManager doc;
        fill(doc);
        TestPrompts prompts;
        TCutForm cut(prompts);
        cut.SetDocument(&doc);
        cut.CutFrom->setText(QString::fromLatin1(from));
        cut.CutTo->setText(QStringLiteral("1"));
        EXPECT_FALSE(cut.CutOk()) << from;
        // Exactly one prompt must be shown per refused input. ASSERT stops the loop before
        // asked()[0] is read when there is none.
        ASSERT_EQ(prompts.asked().size(), 1) << from;
        EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Error in copyrange"));
        // The document still holds all three subtitles, so nothing was removed before the check
        // failed.
        EXPECT_EQ(doc.Count(), 3);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    }
}

TEST(CopyForm, CutTakesTheSubtitlesOutAndOntoTheClipboard)
{
    Mq::Core::TMemManager doc;
    fill(doc);
    // The expected text has to be built before the cut, because the cut removes subtitles 1 and 2
    // from doc.
    const QString expected = BuildRangeText(doc, 1, 2, true);
    TestPrompts prompts;
    TCutForm cut(prompts);
    cut.SetDocument(&doc);
    cut.CutFrom->setText(QStringLiteral("1"));
    cut.CutTo->setText(QStringLiteral("2"));
    cut.m_bIncludeTimeCode->setChecked(true);
    EXPECT_TRUE(cut.CutOk());
    // Three subtitles minus the two cut leaves one. This is not the whole document, so no empty
    // subtitle is added.
    EXPECT_EQ(doc.Count(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}
