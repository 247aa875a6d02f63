// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include <core/taggedtext.h>

#include <QStringList>

namespace Mq::Editing::Control::Test {

// The height is 20 pixels a row. OnChange only counts calls, so tests can see whether an edit
// reported a change; Load sets the count back to zero.
EditorFixture::EditorFixture(int chars, int rows)
    : m_width(chars * Core::FixedTextCanvas::CharWidth)
{
    model.SetMaxLineCount(rows);
    model.SetCanvas(&canvas);
    model.SetAverageCharWidth(Core::FixedTextCanvas::CharWidth);
    model.SetSize(m_width, rows * 20);
    model.OnChange = [this] { ++changes; };
}

void EditorFixture::Load(const QString &rows)
{
    // A width of 100000 pixels keeps long test rows on one row while they are set; the real width
    // comes back at the end of Load.
    model.SetSize(100000, model.Height());
    QStringList lines = Markers(rows).split(QLatin1Char('\n'));
    QPoint caret(-1, -1), selA(-1, -1), selB(-1, -1);
    // Rows fill the bottom of the control: with 12 rows and 3 loaded lines, first is 9 and the
    // lines go to rows 9 to 11.
    const int first = model.MaxLineCount() - int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        // Each marker is removed as it is found, so later columns count without it. In "a[bc]d",
        // '[' is at column 1 and ']' is then found at column 3.
        for (int c = 0; c < line.size();) {
            const QChar ch = line[c];
            if (ch == QLatin1Char('^') || ch == QLatin1Char('[') || ch == QLatin1Char(']')) {
                (ch == QLatin1Char('^')   ? caret
                 : ch == QLatin1Char('[') ? selA
                                          : selB) = QPoint(c, first + i);
                line.remove(c, 1);
            } else {
                ++c;
            }
        }
    }
    // The empty rows above come first, so the joined text has exactly MaxLineCount rows.
    QStringList all(first, QString());
    all += lines;
    model.SetLines(all.join(QStringLiteral("\r\n")));
    // A column of -1 means the marker was absent, and then the model's caret or selection is left
    // as it is.
    if (caret.x() >= 0)
        model.SetCaretXY(caret);
    if (selA.x() >= 0) {
        model.SetSelStart(selA);
        model.SetSelEnd(selB);
    }
    model.SetSize(m_width, model.Height());
    changes = 0;
}

QString EditorFixture::AllRows() const
{
    QStringList rows = model.Lines();
    if (model.CaretY() < rows.size())
        rows[model.CaretY()].insert(std::min<int>(model.CaretX(), rows[model.CaretY()].size()),
                                    QLatin1Char('^'));
    return Unmarkers(rows.join(QLatin1Char('\n')));
}

QString EditorFixture::Shown() const
{
    QStringList rows = AllRows().split(QLatin1Char('\n'));
    // Empty rows are dropped only from the top, and at least one row always stays.
    while (rows.size() > 1 && rows.first().isEmpty())
        rows.removeFirst();
    return rows.join(QLatin1Char('\n'));
}

void EditorFixture::Type(const QString &text)
{
    for (const QChar ch : text) {
        int key = 0;
        // A zero key goes through KeyDown before each character, so the character itself arrives
        // only through KeyPress.
        model.KeyDown(key, Qt::NoModifier, false, 0);
        model.KeyPress(ch);
    }
}

bool EditorFixture::Key(int key, Qt::KeyboardModifiers mods)
{
    return model.KeyDown(key, mods, false, 0);
}

} // namespace Mq::Editing::Control::Test
