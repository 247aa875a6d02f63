// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandsfixture.h"

namespace Mq::App::Testing {

// The dash settings are fixed here because FormatCommands and RangeFormatCommands take these
// prefs, so the table rows do not depend on the defaults of Preferences.
CommandsFixture::CommandsFixture()
{
    prefs.DashWithSpace = true;
    prefs.DashCharSelector = 0;
    prefs.DashCharacterAtSplit = true;
}

void CommandsFixture::Load(const QStringList &subtitles, int current)
{
    QList<Core::MQText> subs;
    // Without any mark, the caret sits at column 0 of the bottom row. A selection point whose x is
    // -1 means that no selection was marked.
    QPoint caret(0, Core::MaxLines - 1), selA(-1, -1), selB(-1, -1);
    for (int s = 0; s < subtitles.size(); ++s) {
        QStringList rows = subtitles[s].split(QLatin1Char('\n'));
        // Rows are aligned to the bottom: with 12 rows, "a\nb^" gives first = 10, so "a" goes to
        // row 10 and "b" to row 11, and the caret lands at (1, 11).
        const int first = Core::MaxLines - int(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QString &row = rows[r];
            // c advances only when no mark is removed, because removing one shifts the next
            // character into column c. In "he[ll]o", '[' is at 2 and ']' ends up at 4, so the
            // selection runs from (2, row) to (4, row).
            for (int c = 0; c < row.size();) {
                const QChar ch = row[c];
                if (ch == QLatin1Char('^') || ch == QLatin1Char('[') || ch == QLatin1Char(']')) {
                    // Any mark overrides the current argument. If several subtitles carry marks,
                    // the last one wins.
                    current = s;
                    (ch == QLatin1Char('^')   ? caret
                     : ch == QLatin1Char('[') ? selA
                                              : selB) = QPoint(c, first + r);
                    row.remove(c, 1);
                } else {
                    ++c;
                }
            }
        }
        // Every marker names a tag that exists.
        QStringList tags;
        const QString text = rows.join(QLatin1Char('\n'));
        // The tag list grows up to the highest marker present. A text holding only '#' (index 1)
        // gets two Red tags, and one holding '$' gets three.
        for (const char marker : {'@', '#', '$'})
            if (text.contains(QLatin1Char(marker)))
                while (tags.size() <= QByteArrayView("@#$").indexOf(marker))
                    tags << FontColorTag(QStringLiteral("Red"));
        // Subtitle s is given the numbers 1000*s and 1000*s + 800. For s = 2 these are 2000 and
        // 2800.
        subs << Sub(text, 1000 * s, 1000 * s + 800, tags);
    }
    session.Load(subs, current);
    // The selection is set before the caret move and again after it. The caret ends at the
    // selection's end and the marked selection is still in place.
    if (selA.x() >= 0) {
        session.editor.SetSelStart(selA);
        session.editor.SetSelEnd(selB);
        caret = selB;
    }
    session.editor.SetCaretXY(caret);
    if (selA.x() >= 0) {
        session.editor.SetSelStart(selA);
        session.editor.SetSelEnd(selB);
    }
}

// The text comes from the session's own GenerateMQText, not from the stored document, so it
// includes anything still only in the editor.
QString CommandsFixture::EditorWithCaret() const
{
    Core::MQText t = session.GenerateMQText();
    const QPoint c = session.editor.CaretXY();
    t.Lines[size_t(c.y())].insert(c.x(), QLatin1Char('^'));
    return Shown(t);
}

void CommandsFixture::RunAndRoundTrip(const std::function<void()> &command, int stepKind, int steps)
{
    Core::TMemManager &doc = *session.document;
    before = doc.Texts();
    const int undoBefore = doc.UndoCount();
    command();
    // What the editor holds reaches the document at the next store.
    session.GemTekst(session.document->GetCurrent());
    after = session.document->Texts();
    Core::TMemManager &now = *session.document;
    // With NoStep, the only check is that the undo count is unchanged. No Undo or Redo is tried.
    if (stepKind == NoStep) {
        EXPECT_EQ(now.UndoCount(), undoBefore) << "no undo step expected";
        return;
    }
    // ASSERT rather than EXPECT, so UndoTop is not read when the count is wrong.
    ASSERT_EQ(now.UndoCount(), undoBefore + steps);
    EXPECT_EQ(now.UndoTop()->Kind, stepKind);
    now.Undo(); // a merge's two steps go together
    EXPECT_EQ(now.Texts(), before) << "Undo gives back the document before the command";
    now.Redo();
    EXPECT_EQ(now.Texts(), after) << "Redo gives back the document after the command";
}

} // namespace Mq::App::Testing
