// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include <editing/control/droprules.h>

#include <gtest/gtest.h>

namespace Mq::Editing::Control::Test {

namespace {

// Each row is one drop: with a drop inside the same control, no modifier moves and Ctrl copies;
// from another control, no modifier copies, Shift moves and Shift with Ctrl copies. A failure
// prints the modifier bits and the same-control flag.
TEST(DropRules, CopyOrMoveByModifiers)
{
    const struct
    {
        Qt::KeyboardModifiers mods;
        // Whether the drag started in the control that receives the drop.
        bool same;
        bool move;
    } cases[] = {
        {Qt::NoModifier, true, true},
        {Qt::NoModifier, false, false},
        {Qt::ControlModifier, true, false},
        {Qt::ShiftModifier, false, true},
        {Qt::ShiftModifier | Qt::ControlModifier, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DropIsMove(c.mods, c.same), c.move) << int(c.mods) << c.same;
}

// One drop inside a single control: the loaded row becomes row 11, the bottom row of the 12-row
// fixture, so dropColumn is a column on that row.
struct WithinCase
{
    const char *name;
    const char *before; // one row with '[' ']' the selection
    int dropColumn;
    bool move;
    bool accepted;
    const char *after;
    const char *selected;
};

// Drops at column 3, inside the selection of columns 2 to 4, and at column 4, its end, are both
// refused and leave the row as it was. Worked case: in "a[bc]d ef" a move to column 6 first takes
// out "bc", so the drop point shifts back to column 4 of "ad ef" and the result is "ad e" + "bc" +
// "f".
TEST(DropRules, WithinOneControl)
{
    const WithinCase cases[] = {
        {"MoveOntoSelectionRefused", "ab[cd]ef", 3, true, false, "abcdef", "cd"},
        {"CopyOntoSelectionRefused", "ab[cd]ef", 4, false, false, "abcdef", "cd"},
        {"MoveAfterSelectionShiftsBack", "a[bc]d ef", 6, true, true, "ad ebcf", "bc"},
        {"MoveBeforeSelection", "ab cd[ef]", 0, true, true, "efab cd", "ef"},
        {"CopyAfterSelection", "a[bc]d", 4, false, true, "abcdbc", "bc"},
    };
    for (const WithinCase &c : cases) {
        EditorFixture f(40);
        f.Load(QString::fromUtf8(c.before));
        EXPECT_EQ(DropWithin(f.model, QPoint(c.dropColumn, 11), c.move), c.accepted) << c.name;
        EXPECT_EQ(f.model.Lines().at(11), QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(f.model.GetSelText(), QString::fromUtf8(c.selected)) << c.name;
    }
}

// The selection runs from column 1 of "abc" to column 2 of "def". The expected text shows "bc" and
// "de" landing between "la" and "st", where the drop point was before the selected rows were taken
// out.
TEST(DropRules, MoveOfRowsKeepsTheDropPointOnItsText)
{
    EditorFixture f(40);
    f.Load(QStringLiteral("top\na[bc\nde]f\nlast"));
    EXPECT_TRUE(DropWithin(f.model, QPoint(2, 11), true));
    EXPECT_EQ(f.model.GetSelText(), QStringLiteral("bc\r\nde"));
    EXPECT_EQ(f.model.GetText(), QStringLiteral("topaflabcdest"));
}

// The first drop replaces the target's selected "bc" with "two" and leaves the source as it was.
// After the target's selection is cleared, a move inserts at column 0, takes "two" out of the
// source (both blanks around it stay) and fires the source's change callback. A read-only target
// refuses the drop.
TEST(DropRules, BetweenControls)
{
    EditorFixture source(40);
    EditorFixture target(40);
    source.Load(QStringLiteral("one [two] three"));
    target.Load(QStringLiteral("a[bc]d"));
    EXPECT_TRUE(DropFrom(source.model, target.model, QPoint(2, 11), false));
    EXPECT_EQ(target.model.Lines().at(11), QStringLiteral("atwod"));
    EXPECT_EQ(target.model.GetSelText(), QStringLiteral("two"));
    EXPECT_EQ(source.model.Lines().at(11), QStringLiteral("one two three"));

    target.model.ClearSelection();
    EXPECT_TRUE(DropFrom(source.model, target.model, QPoint(0, 11), true));
    EXPECT_EQ(target.model.Lines().at(11), QStringLiteral("twoatwod"));
    EXPECT_EQ(source.model.Lines().at(11), QStringLiteral("one  three"));
    EXPECT_GT(source.changes, 0);

    target.model.SetOptions(target.model.Options() | eoReadOnly);
    source.Load(QStringLiteral("[x]"));
    EXPECT_FALSE(DropFrom(source.model, target.model, QPoint(0, 11), false));
}

} // namespace

} // namespace Mq::Editing::Control::Test
