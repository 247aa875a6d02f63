// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakedocumentview.h"

#include <core/memmanager.h>

#include <gtest/gtest.h>

#include <random>

using namespace Mq::Core;

namespace {

MQText row11(const QString &s, int32_t in = -1)
{
    MQText t = InitMQText();
    t.Lines[11] = s;
    t.InCue = in;
    return t;
}

struct Doc
{
    // in += 1000 runs before each row is made, so in cues are 2000, 3000 and so on. The callback
    // is set after the rows are added, so calls holds only texts from later steps.
    Doc(std::initializer_list<const char *> rows)
    {
        doc.Clear();
        int32_t in = 1000;
        for (const char *r : rows)
            doc.Add(row11(r, in += 1000));
        doc.SetUndoCallBack([this](const QString &s) { calls << s; });
    }
    QStringList rows() const
    {
        QStringList out;
        for (const MQText &t : doc.Texts())
            out << t.Lines[11];
        return out;
    }
    void edit(int i, const QString &s, int kind = ukGeneral)
    {
        MQText t = doc.Get(i);
        t.Lines[11] = s;
        // The old record is pushed before Put, so the step keeps the state before the change; an
        // unchanged record adds no step.
        doc.PushUndo(t, i, kind);
        doc.Put(i, t);
    }
    void split(int i)
    {
        const MQText whole = doc.Get(i);
        // One push saves the whole record; row i then becomes the first half, and a new row i+1
        // becomes the second, both without an in cue.
        doc.PushUndo(whole, i, ukSplit);
        doc.Put(i, row11(whole.Lines[11] + "1"));
        doc.Insert(i + 1, row11(whole.Lines[11] + "2"));
    }
    void merge(int i)
    {
        // A single push covers both the Put on i and the deletion of i+1; the merge test sees this
        // as an UndoCount of 2.
        doc.PushUndo(doc.Get(i), i, ukMerge);
        doc.Put(i, row11(doc.Get(i).Lines[11] + doc.Get(i + 1).Lines[11]));
        doc.Delete(i + 1);
    }
    void remove(int i)
    {
        doc.PushUndo(doc.Get(i), i, ukDelete);
        doc.Delete(i);
    }
    TMemManager doc;
    QStringList calls;
};

} // namespace

TEST(Undo, GroupingRules)
{
    Doc d{"a", "b"};
    d.edit(0, "a"); // unchanged: nothing
    EXPECT_EQ(d.doc.UndoCount(), 0);
    d.edit(0, "x");
    EXPECT_EQ(d.doc.UndoCount(), 1);
    EXPECT_EQ(d.doc.UndoTop()->Text.Lines[11], "a"); // the old state is saved
    d.split(1);
    // The callback gets the saved line of each new step, "a" and then "b"; the ukGeneral edit on
    // the split row joins that step and adds nothing.
    d.edit(1, "changed after split"); // joins the split step
    EXPECT_EQ(d.doc.UndoCount(), 2);
    EXPECT_EQ(d.calls, (QStringList{"a", "b"}));
}

TEST(Undo, EmptyListsReturnMinusOneAndChangeNothing)
{
    Doc d{"a"};
    EXPECT_EQ(d.doc.Undo(), -1);
    EXPECT_EQ(d.doc.Redo(), -1);
    EXPECT_EQ(d.rows(), QStringList{"a"});
    int index = 0;
    QString s = "x";
    // With nothing to undo, index becomes -1 and the text is cleared, overwriting the "x" passed
    // in.
    d.doc.GetUndoDescription(index, s);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(s.isEmpty());
}

TEST(Undo, DeleteIsUndoneAndRedone)
{
    Doc d{"a", "b", "c"};
    d.remove(1);
    // Undo and Redo both return the row index of the step, here 1.
    EXPECT_EQ(d.doc.Undo(), 1);
    EXPECT_EQ(d.rows(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(d.doc.Redo(), 1);
    EXPECT_EQ(d.rows(), (QStringList{"a", "c"}));
}

TEST(Undo, MergeUndoneThenRedoneKeepsBothStepsOnTheList)
{
    Doc d{"a", "b", "c"};
    d.merge(0);
    EXPECT_EQ(d.doc.UndoCount(), 2);
    // One Undo takes back both merge entries, so the count drops from 2 to 0; one Redo brings both
    // back.
    EXPECT_EQ(d.doc.Undo(), 0);
    EXPECT_EQ(d.rows(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(d.doc.UndoCount(), 0);
    int index;
    QString s;
    d.doc.GetRedoDescription(index, s);
    EXPECT_EQ(s, "Merge subtitle\ra");
    EXPECT_EQ(d.doc.Redo(), 0);
    EXPECT_EQ(d.rows(), (QStringList{"ab", "c"}));
    EXPECT_EQ(d.doc.UndoCount(), 2);
    EXPECT_EQ(d.doc.UndoTop()->Kind, ukMerge);
}

TEST(Undo, Descriptions)
{
    Doc d{"a", "b", "c", "d", "e", "f", "g", "h"};
    d.doc.PushRangeUndo(3, 7, urModified);
    int index;
    QString s;
    d.doc.GetUndoDescription(index, s);
    EXPECT_EQ(index, 3);
    // The range push sends "Range undo" to the callback, and its description gives the span.
    EXPECT_EQ(s, "Modified range\rFrom subtitle: 3 to subtitle: 7");
    EXPECT_EQ(d.calls.back(), "Range undo");

    MQText two = d.doc.Get(1);
    two.Lines[10] = "upper";
    d.doc.PushUndo(two, 1, ukGeneral);
    d.doc.Put(1, two);
    d.doc.GetUndoDescription(index, s);
    EXPECT_EQ(s, "General undo\rAt subtitle: 1\rb");
    d.doc.Undo();
    d.doc.GetRedoDescription(index, s);
    EXPECT_EQ(index, 1);
    // The undo text has an "At subtitle" part, and the redo text of the same step has none.
    EXPECT_EQ(s, "General undo\rb");

    UndoMQText odd;
    odd.Kind = 9;
    // Kind 9 is not a known kind; a range step with sub-kind 5 gives an empty text rather than
    // "Unknown".
    EXPECT_EQ(GetUndoKindText(odd), "Unknown");
    odd.Kind = ukRange;
    odd.SubKind = 5;
    EXPECT_EQ(GetUndoKindText(odd), "");
}

// Redo after an undo that ran while another subtitle was current.
TEST(Undo, RedoAppliesToTheStepsSubtitleNotTheCurrentOne)
{
    Doc d{"a", "b", "c"};
    d.edit(0, "x");
    // The current row moves to 2 before Undo, yet Redo must still rewrite row 0.
    d.doc.SetCurrent(2);
    d.doc.Undo();
    d.doc.Redo();
    EXPECT_EQ(d.rows(), (QStringList{"x", "b", "c"}));
}

// Joined steps are one action both ways, and a join never reaches past the step before it: an
// earlier step stays for an Undo of its own.
TEST(Undo, JoinedStepsAreUndoneAndRedoneTogether)
{
    Doc d{"a", "b", "c", "d"};
    d.edit(3, "x");
    d.doc.PushRangeUndo(1, 2, urDeleted);
    d.doc.Delete(2);
    d.doc.Delete(1);
    d.edit(0, "e");
    // The edit of row 0 is joined to the range delete before it but not to the earlier edit of row
    // 3. So one Undo restores a, b and c, a second Undo returns 3, and a third finds nothing.
    d.doc.JoinLastUndoSteps();
    ASSERT_EQ(d.rows(), (QStringList{"e", "x"}));
    EXPECT_EQ(d.doc.Undo(), 0);
    EXPECT_EQ(d.rows(), (QStringList{"a", "b", "c", "x"}));
    EXPECT_EQ(d.doc.Redo(), 0);
    EXPECT_EQ(d.rows(), (QStringList{"e", "x"}));
    EXPECT_FALSE(d.doc.CanRedo());
    d.doc.Undo();
    EXPECT_EQ(d.doc.Undo(), 3);
    EXPECT_EQ(d.rows(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(d.doc.Undo(), -1);
}

// Undoing the deletion of the last subtitle, redoing and undoing again.
TEST(Undo, DeletingTheLastSubtitleNeverDuplicatesIt)
{
    Doc d{"a", "b"};
    d.remove(1);
    d.doc.Undo();
    // Redo removes the last row again, and the next Undo puts b back once, not twice.
    EXPECT_EQ(d.doc.Redo(), 1);
    EXPECT_EQ(d.rows(), QStringList{"a"});
    d.doc.Undo();
    EXPECT_EQ(d.rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(d.doc.Undo(), -1);
}

// Undoing an italic toggle (a Typing step) restores the old record.
TEST(Undo, TypingStepRestoresTheOldRecord)
{
    Doc d{"a", "b"};
    d.edit(1, "x");
    // The ukTyping step on row 0 is undone alone; row 1 keeps its earlier edit x.
    d.edit(0, "<a>", ukTyping);
    d.doc.Undo();
    EXPECT_EQ(d.rows(), (QStringList{"a", "x"}));
}

// A range step stays redoable after a later undo that records a forced snapshot.
TEST(Undo, RedoKeepsRangeCopiesOfEarlierUndoneSteps)
{
    Doc d{"c", "a", "b"};
    // In cues become 3000, 2000 and 1000, so the sort reverses the rows.
    for (int i = 0; i < 3; ++i)
        d.doc.SetTime(i, 3000 - i * 1000, 1);
    d.doc.SortByInCue();
    const QStringList sorted = d.rows();
    d.doc.Undo();
    d.doc.Undo();
    d.doc.Redo();
    d.doc.Redo();
    EXPECT_EQ(d.rows(), sorted);
}

TEST(Undo, BadIndexIsRefusedBeforeAnythingChanges)
{
    Doc d{"a", "b", "c"};
    d.remove(2);
    // The rows move without a step. After Undo, Delete(0) empties the document, so the redo step
    // for row 0 has no row: Redo throws and leaves both the rows and the step in place.
    d.doc.Delete(1); // a command that changed the document without an undo step
    d.edit(0, "x");
    d.doc.Undo();
    d.doc.Delete(0);
    const QStringList before = d.rows();
    EXPECT_THROW(d.doc.Redo(), ERangeError);
    EXPECT_EQ(d.rows(), before);
    EXPECT_TRUE(d.doc.CanRedo());
}

// Random edits of every kind with undo and redo, against whole-document snapshots.
class UndoModel
{
public:
    // The initial four rows are snapshot 0 and count as saved; the callback is silenced.
    explicit UndoModel(uint32_t seed) : m_rng(seed)
    {
        m_doc.SetUndoCallBack([](const QString &) {});
        m_doc.Clear();
        for (int i = 0; i < 4; ++i)
            m_doc.Add(fresh());
        m_states.push_back(m_doc.Texts());
        m_doc.MarkSaved();
        m_savedTexts = m_doc.Texts();
    }

    void run(int steps)
    {
        for (int n = 0; n < steps; ++n) {
            step();
            // The document must equal the snapshot at m_pos, and UndoCount must equal the steps
            // counted up to it.
            ASSERT_EQ(m_doc.Texts(), m_states[m_pos]) << "seed step " << n << ": " << m_last;
            ASSERT_EQ(m_doc.UndoCount(), undoSteps()) << m_last;
            // Unmodified exactly at the place saved, while that place is still in the lists.
            ASSERT_EQ(m_doc.AtSavedMark(), m_saved >= 0 && m_pos == m_saved)
                << "seed step " << n << ": " << m_last;
            if (m_doc.AtSavedMark())
                ASSERT_EQ(m_doc.Texts(), m_savedTexts) << m_last;
        }
        // Undoing everything at the end must return exactly to snapshot 0.
        while (m_doc.Undo() >= 0) {
        }
        ASSERT_EQ(m_doc.Texts(), m_states.front());
    }

private:
    // steps is the number of UndoCount entries the action adds, which is 2 for a merge.
    struct Action
    {
        int kind;
        int index;
        int steps;
    };

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    MQText fresh()
    {
        MQText t = InitMQText();
        t.Lines[11] = QString("t%1").arg(m_serial++);
        // Cues run from -100 to 5000 in steps of 100, so ties and a negative cue occur.
        t.InCue = pick(-1, 50) * 100;
        return t;
    }

    // The count starts at 1 because entry 0 is the placeholder for the initial state.
    int undoSteps() const
    {
        int total = 0;
        for (int i = 1; i <= m_pos; ++i)
            total += m_actions[size_t(i)].steps;
        return total;
    }

    // A new step drops the redo branch by cutting states and actions past m_pos; a save mark
    // inside that branch is lost.
    void recorded(int kind, int index, int steps = 1)
    {
        if (m_saved > m_pos)
            m_saved = -1; // saved in the redo branch this step drops
        m_states.resize(size_t(m_pos) + 1);
        m_actions.resize(size_t(m_pos) + 1);
        m_states.push_back(m_doc.Texts());
        m_actions.push_back({kind, index, steps});
        ++m_pos;
    }

    void step()
    {
        const int n = m_doc.Count();
        // 0–2 undo, 3–4 redo, 5 insert (also taken when the document is empty), 6, 7 and 12 edit,
        // 8 split, 9 merge, 10 delete, 11 range, 13 sort.
        const int choice = pick(0, 13);
        if (pick(0, 3) == 0)
            m_doc.SetCurrent(n > 0 ? pick(0, n - 1) : 0);
        if (pick(0, 9) == 0) {
            m_doc.MarkSaved();
            m_saved = m_pos;
            m_savedTexts = m_doc.Texts();
        }
        if (choice <= 2) {
            m_last = "undo";
            if (m_doc.Undo() >= 0)
                --m_pos;
            return;
        }
        if (choice <= 4) {
            m_last = "redo";
            if (m_doc.Redo() >= 0)
                ++m_pos;
            return;
        }
        if (n == 0 || choice == 5) {
            const int i = pick(0, n);
            const MQText t = fresh();
            m_last = "insert";
            m_doc.Insert(i, t);
            // An insert is pushed after the change and saves the new record.
            m_doc.PushUndo(t, i, ukInsert);
            recorded(ukInsert, i);
            return;
        }
        const int i = pick(0, n - 1);
        switch (choice) {
        case 6:
        case 7:
        case 12: {
            // General edits, italic toggles (Typing) and cue captures through SetTime.
            const int kind = choice == 7 ? ukTyping : ukGeneral;
            MQText t = m_doc.Get(i);
            t.Lines[11] = QString("e%1").arg(m_serial++);
            m_last = choice == 12 ? "cue" : "edit";
            const Action &top = m_actions[size_t(m_pos)];
            const bool atEnd = size_t(m_pos) + 1 == m_states.size();
            // This matches the grouping rule: a general edit on the row of a split or merge at the
            // top of the undo list joins that step.
            const bool joins = kind == ukGeneral && m_pos > 0 && top.index == i &&
                               (top.kind == ukSplit || top.kind == ukMerge);
            if (joins && !atEnd)
                return; // a joining edit with redo steps waiting is left out of the model
            if (choice == 12) {
                m_doc.SetTime(i, 100000 + m_serial++, uint8_t(pick(1, 2)));
            } else {
                m_doc.PushUndo(t, i, kind);
                m_doc.Put(i, t);
            }
            if (joins && m_saved == m_pos)
                m_saved = -1; // changed on top of the saved place without a step of its own
            // A joining edit replaces the current snapshot instead of adding a step.
            if (joins)
                m_states[size_t(m_pos)] = m_doc.Texts();
            else
                recorded(kind, i);
            return;
        }
        case 8: {
            const MQText whole = m_doc.Get(i);
            m_last = "split";
            m_doc.PushUndo(whole, i, ukSplit);
            m_doc.Put(i, fresh());
            m_doc.Insert(i + 1, fresh());
            recorded(ukSplit, i);
            return;
        }
        case 9: {
            if (i + 1 >= n)
                return;
            m_last = "merge";
            m_doc.PushUndo(m_doc.Get(i), i, ukMerge);
            m_doc.Put(i, fresh());
            m_doc.Delete(i + 1);
            recorded(ukMerge, i, 2);
            return;
        }
        case 10: {
            // Deleting the last row is favoured because undoing it must not duplicate the row.
            const int at = pick(0, 1) ? n - 1 : i; // the last subtitle often
            m_last = "delete";
            m_doc.PushUndo(m_doc.Get(at), at, ukDelete);
            m_doc.Delete(at);
            recorded(ukDelete, at);
            return;
        }
        case 11: {
            const int last = pick(i, n - 1);
            const int sub = pick(0, 2);
            m_last = "range";
            if (sub == urDeleted) {
                m_doc.PushRangeUndo(i, last, urDeleted);
                // Deleting from the top index down keeps the lower indexes valid.
                for (int k = last; k >= i; --k)
                    m_doc.Delete(k);
            } else if (sub == urModified) {
                m_doc.PushRangeUndo(i, last, urModified);
                for (int k = i; k <= last; ++k)
                    m_doc.Put(k, fresh());
            } else {
                const int count = pick(1, 3);
                for (int k = 0; k < count; ++k)
                    m_doc.Insert(i + k, fresh());
                // An inserted range is pushed after the rows exist, covering exactly the new ones.
                m_doc.PushRangeUndo(i, i + count - 1, urInserted);
            }
            recorded(ukRange, i);
            return;
        }
        default:
            m_last = "sort";
            m_doc.SortByInCue();
            // The sort is modelled as one range step at index 0.
            recorded(ukRange, 0);
            return;
        }
    }

    std::mt19937 m_rng;
    TMemManager m_doc;
    std::vector<MQTexts> m_states;
    // The placeholder action pairs with snapshot 0 and adds no steps.
    std::vector<Action> m_actions{{-1, -1, 0}};
    int m_pos = 0;
    int m_saved = 0; // the place last saved (a new document is saved); -1: none
    MQTexts m_savedTexts;
    int m_serial = 0;
    std::string m_last;
};

TEST(Undo, RandomEditsMatchWholeDocumentSnapshots)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        UndoModel model(seed);
        // Forty seeds of 400 steps each; the loop stops at the first fatal failure.
        model.run(400);
        if (HasFatalFailure())
            return;
    }
}
