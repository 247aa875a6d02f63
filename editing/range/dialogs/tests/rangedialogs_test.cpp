// SPDX-License-Identifier: GPL-3.0-or-later
#include <editing/range/dialogs/rangemodifierform.h>
#include <editing/range/dialogs/recutform.h>

#include <core/memmanager.h>
#include <core/timecode.h>
#include <core/widgets/tcedit.h>
#include <platform/help/helpcontexts.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace Mq::Editing::Range::Dialogs {
namespace {

// Stands in for the list view bound to the document, so each test sets the selection itself
// through the selected set; every update notification is ignored.
struct FakeView final : Core::IDocumentView
{
    void beginUpdate() override {}
    void endUpdate() override {}
    void rowsReset(int) override {}
    void rowInserted(int) override {}
    void rowRemoved(int) override {}
    void rowChanged(int) override {}
    bool isVisible() const override { return true; }
    int selectedCount() const override { return int(selected.size()); }
    // The set is ordered, so begin() is the lowest selected row; an empty selection answers -1.
    int firstSelected() const override { return selected.empty() ? -1 : *selected.begin(); }
    int lastSelected() const override
    {
        // Walks up from the first selected row while the next row is also selected, so {4, 5, 6,
        // 9} gives 6, the end of the first run; empty gives -1 and the loop is skipped.
        int last = firstSelected();
        while (last >= 0 && selected.count(last + 1))
            ++last;
        return last;
    }
    // Selecting a row replaces the whole selection with that one row.
    void selectRow(int index, bool) override { selected = {index}; }
    std::set<int> selected;
};

// Finds a named child of the form; a missing name is recorded as a test failure carrying that
// name, and the null pointer is still returned to the caller.
template <typename W> W *child(QWidget &form, const char *name)
{
    W *w = form.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(RangeModifierForm, InitialRangeAndLinkedBounds)
{
    FakeView view;
    Core::TMemManager doc(&view);
    doc.SetCount(12);
    doc.SetCurrent(2);
    TRangeModifierForm form;
    // Four selected rows with a gap after 6: the offered range is the first run, 4 to 6, not the
    // current subtitle 2.
    view.selected = {4, 5, 6, 9};
    form.SetupForm(QStringLiteral("Delete a range"), QStringLiteral("Select what will be deleted"),
                   doc);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Delete a range"));
    EXPECT_EQ(child<QLabel>(form, "Label1")->text(), QStringLiteral("Number of subtitles:12"));
    EXPECT_EQ(form.From(), 4);
    EXPECT_EQ(form.To(), 6);
    auto *from = child<QSpinBox>(form, "FromSubtitle");
    auto *to = child<QSpinBox>(form, "ToSubtitle");
    EXPECT_EQ(from->minimum(), 0);
    EXPECT_EQ(to->maximum(), 11);
    // The two boxes bound each other: From can go no higher than To's value and To no lower than
    // From's.
    EXPECT_EQ(from->maximum(), 6); // To's value
    EXPECT_EQ(to->minimum(), 4);   // From's value
    // Setting To to 2 is held at its minimum of 4, From's value, so the range can never be
    // reversed.
    to->setValue(2);               // below From: held at From
    EXPECT_EQ(form.To(), 4);
    // A single selected row is no range, so the second setup falls back to the current subtitle 2
    // up to the last row, 11.
    view.selected = {7};
    form.SetupForm(QStringLiteral("x"), QStringLiteral("y"), doc);
    EXPECT_EQ(form.From(), 2);
    EXPECT_EQ(form.To(), 11);
}

TEST(RangeModifierForm, ExtrasShowPerConfigurationAndHideWithTheDialog)
{
    Core::TMemManager doc;
    doc.SetCount(3);
    TRangeModifierForm form;
    form.SetupForm(QStringLiteral("Change text type"), QStringLiteral("Select textrange type"),
                   doc);
    // Without any choice buttons enabled, Choice reads -1.
    EXPECT_EQ(form.Choice(), -1);
    // Two texts and an empty third: only the first two align buttons are shown, and the first is
    // checked, so Choice becomes 0.
    form.EnableAlignButtons(QStringLiteral("Normal"), QStringLiteral("Teletext"), QString());
    auto visible = [&](const char *name) {
        return form.findChild<QWidget *>(QString::fromLatin1(name))->isVisibleTo(&form);
    };
    EXPECT_TRUE(visible("LeftAlign"));
    EXPECT_TRUE(visible("CenterAlign"));
    EXPECT_FALSE(visible("RightAlign"));
    EXPECT_FALSE(visible("FourthRadiobutton"));
    EXPECT_FALSE(visible("CheckBox"));
    EXPECT_EQ(form.Choice(), 0);
    child<QRadioButton>(form, "CenterAlign")->setChecked(true);
    form.EnableEditBox(QStringLiteral("Select line:"), QStringLiteral("0"));
    form.EnableCheckBox(QStringLiteral("Change to upper case"));
    form.EnableSpinEdit(QStringLiteral("Interval Makeover upper limit:"), 17);
    for (const char *name : {"Editbox", "EditboxLabel", "CheckBox", "SpinEdit", "SpinLabel"})
        EXPECT_TRUE(visible(name)) << name;
    form.show();
    // The OK button both records OK and closes the dialog.
    QTest::mouseClick(child<QWidget>(form, "OKButton"), Qt::LeftButton);
    EXPECT_TRUE(form.OK());
    // Closed: every extra is hidden again, the answers stay readable.
    for (const char *name : {"LeftAlign", "CenterAlign", "Editbox", "CheckBox", "SpinEdit"})
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_EQ(form.Choice(), 1);
    EXPECT_EQ(form.SpinValue(), 17);
    EXPECT_EQ(form.EditText(), QStringLiteral("0"));
    form.show(); // the OK flag is cleared on every show
    EXPECT_FALSE(form.OK());
    form.reject();
}

TEST(RangeModifierForm, FourChoicesInTwoColumns)
{
    Core::TMemManager doc;
    TRangeModifierForm form;
    form.SetupForm(QStringLiteral("Delete a range"), QString(), doc);
    // Four texts turn on the fourth radio button as well.
    form.EnableFourChoiceButtons(QStringLiteral("Subtitle"), QStringLiteral("Text"),
                                 QStringLiteral("Notes"), QStringLiteral("Timecodes"));
    form.show();
    auto *fourth = child<QRadioButton>(form, "FourthRadiobutton");
    EXPECT_TRUE(fourth->isVisible());
    EXPECT_EQ(fourth->text(), QStringLiteral("Timecodes"));
    // Two columns: the third choice sits below the first.
    EXPECT_EQ(child<QWidget>(form, "RightAlign")->x(), child<QWidget>(form, "LeftAlign")->x());
    // The fourth button is choice number 3, counting from 0.
    fourth->setChecked(true);
    EXPECT_EQ(form.Choice(), 3);
    form.reject();
}

TEST(RangeModifierForm, ColourButtonCopiesTheMainWindowItems)
{
    Core::TMemManager doc;
    TRangeModifierForm form;
    // Five main-window actions: an apply item, two colours, a separator and a remove item, with a
    // red swatch icon on Red.
    QAction apply(QStringLiteral("Apply to subtitle")), red(QStringLiteral("Red")),
        blue(QStringLiteral("Blue")), separator, remove(QStringLiteral("Remove color formatting"));
    apply.setObjectName(QStringLiteral("FormatColorApplyToSubtitle"));
    separator.setSeparator(true);
    QPixmap swatch(16, 16);
    swatch.fill(Qt::red);
    red.setIcon(QIcon(swatch));
    form.SetupForm(QStringLiteral("Color format a range of subtitles"),
                   QStringLiteral("Select what will be colored"), doc);
    form.EnableColorButton(QStringLiteral("Font color"), {&apply, &red, &blue, &separator, &remove},
                           &red);
    // The form's menu holds four copies: the apply item, named FormatColorApplyToSubtitle, is left
    // out, and the separator and remove item keep their places after the colours.
    const QList<QAction *> items = form.ColorMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Red"));
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Remove color formatting"));
    auto *button = child<QToolButton>(form, "ColorButton");
    // The button starts with the text of the action given as current, Red, while ChosenColour
    // stays null until a menu item is triggered.
    EXPECT_EQ(button->text(), QStringLiteral("Red"));
    EXPECT_EQ(form.ChosenColour(), nullptr);
    // Triggering the copy of Blue reports the main window's own Blue action and puts its text on
    // the button.
    items[1]->trigger();
    EXPECT_EQ(form.ChosenColour(), &blue);
    EXPECT_EQ(button->text(), QStringLiteral("Blue"));
    // A new setup clears the chosen colour again.
    form.SetupForm(QStringLiteral("again"), QString(), doc);
    EXPECT_EQ(form.ChosenColour(), nullptr);
}

struct RecutFixture
{
    // Three subtitles with in cues 10, 15 and 20 seconds and out cues two seconds after each.
    RecutFixture()
    {
        doc.SetCount(3);
        for (int i = 0; i < 3; ++i) {
            doc.InsertTime(i, 10000 + 5000 * i, false, 1); // 00:00:10:00, 15, 20
            doc.InsertTime(i, 12000 + 5000 * i, false, 0);
        }
        form.SetDocument(&doc);
    }
    // Sets the value and then sends a key release, as typing would, so the form's key handling
    // updates the linked boxes.
    void type(Core::Widgets::TTCEdit *edit, int32_t ms)
    {
        edit->SetMilisecs(ms);
        QTest::keyRelease(edit, Qt::Key_0);
    }
    Core::TMemManager doc;
    Platform::Prompts::TestPrompts prompts;
    TRecutForm form{prompts};
};

TEST(RecutForm, TheThreeTimesFollowEachOther)
{
    RecutFixture f;
    f.form.SetRange(QStringLiteral("2"), QStringLiteral("2"));
    f.form.show();
    // The last subtitle is a valid From: its in cue is shown.
    EXPECT_EQ(f.form.OldTime()->GetMilisecs(), 20000);
    EXPECT_EQ(f.form.NewTime()->GetMilisecs(), 20000);
    // New 18 s against old 20 s: sign "-" and offset 2000 ms.
    f.type(f.form.NewTime(), 18000);
    EXPECT_EQ(f.form.Sign(), QStringLiteral("-"));
    EXPECT_EQ(f.form.Offset()->GetMilisecs(), 2000);
    // Offset 1000 with sign "-": new time is 20000 - 1000 = 19000.
    f.type(f.form.Offset(), 1000);
    EXPECT_EQ(f.form.NewTime()->GetMilisecs(), 19000);
    // The keypad plus in the offset box flips the sign, and the new time becomes 20000 + 1000 =
    // 21000.
    QTest::keyClick(f.form.Offset(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(f.form.Sign(), QStringLiteral("+"));
    EXPECT_EQ(f.form.NewTime()->GetMilisecs(), 21000);
    // Another From: old and new take its in cue, the offset is kept.
    f.form.FromEdit()->setText(QStringLiteral("1"));
    // The key release on the From box reloads the old time from subtitle 1's in cue, 15000, and
    // the new time is 15000 + 1000 with the kept "+".
    QTest::keyRelease(f.form.FromEdit(), Qt::Key_1);
    EXPECT_EQ(f.form.OldTime()->GetMilisecs(), 15000);
    EXPECT_EQ(f.form.NewTime()->GetMilisecs(), 16000);
    f.form.reject();
}

TEST(RecutForm, RecutRunsOnceAndResetsTheOffset)
{
    RecutFixture f;
    f.form.SetRange(QStringLiteral("0"), QStringLiteral("1"));
    f.form.show();
    // The sign starts as "+", so subtitles 0 and 1 move one second later: 10000 to 11000 and 17000
    // to 18000, while subtitle 2, outside the range, stays at 20000.
    f.type(f.form.Offset(), 1000);
    QTest::mouseClick(f.form.findChild<QWidget *>(QStringLiteral("RecutButton")), Qt::LeftButton);
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
    EXPECT_EQ(f.doc.At(0).InCue, 11000);
    EXPECT_EQ(f.doc.At(1).OutCue, 18000);
    EXPECT_EQ(f.doc.At(2).InCue, 20000);
    // One undo step for the whole range, the offset box back at zero, and no message shown.
    EXPECT_EQ(f.doc.UndoCount(), 1);
    EXPECT_EQ(f.form.Offset()->GetMilisecs(), 0);
    EXPECT_TRUE(f.prompts.asked().isEmpty());
}

TEST(RecutForm, RefusedRangesStayAndNegativeResultsClose)
{
    RecutFixture f;
    // From 1 to 0 is reversed: RecutClick refuses it with one range error message and the dialog
    // stays open.
    f.form.SetRange(QStringLiteral("1"), QStringLiteral("0"));
    f.form.show();
    EXPECT_FALSE(f.form.RecutClick());
    EXPECT_TRUE(f.form.isVisible());
    ASSERT_EQ(f.prompts.asked().size(), 1);
    EXPECT_EQ(f.prompts.asked()[0].text, QStringLiteral("Error in Recut range!"));
    f.form.SetRange(QStringLiteral("0"), QStringLiteral("2"));
    // A minus and an offset of 11000 would take subtitle 0's in cue from 10000 to -1000.
    QTest::keyClick(f.form.Offset(), Qt::Key_Minus);
    f.type(f.form.Offset(), 11000);
    const Core::MQTexts before = f.doc.Texts();
    // The negative result still counts as handled: the dialog closes after the cancel message,
    // with the document and undo list untouched.
    EXPECT_TRUE(f.form.RecutClick());
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(f.prompts.asked().last().text,
              QStringLiteral("Recut cancelled due to negative timecode result!"));
    EXPECT_EQ(f.doc.Texts(), before);
    EXPECT_EQ(f.doc.UndoCount(), 0);
}

// Recut and the one window every other range command asks in.
TEST(RecutForm, F1InEitherRangeWindowOpensTheRangeEditPage)
{
    Platform::Prompts::TestPrompts prompts;
    TRecutForm recut{prompts};
    TRangeModifierForm range;
    // Loads the help context table from the source tree's help data.
    const auto table =
        Platform::Help::HelpContexts::load(QStringLiteral(MQ_SOURCE_DIR "/data/help"));
    // For each dialog, the help context of its first child widget must map to the range edit page;
    // the form's object name labels any failure.
    for (const QDialog *form : {static_cast<QDialog *>(&recut), static_cast<QDialog *>(&range)})
        EXPECT_EQ(
            table.page(Platform::Help::HelpKeyFilter::contextFor(form->findChild<QWidget *>())),
            "rangeedit.html")
            << form->objectName().toStdString();
}

} // namespace
} // namespace Mq::Editing::Range::Dialogs
