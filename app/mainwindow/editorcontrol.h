// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs of a subtitle editor control (the 12-row editor and the one-row
// preview boxes): rows with justifications, tag texts, the Teletext flag, the caret. The main
// window talks to its editors only through this, so the editor widget can be exchanged.
// Rows are bottom-aligned like the subtitle record: the last row is the bottom line.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QStringList>

class QWidget;

namespace Mq::App {

class IEditorControl
{
public:
    virtual ~IEditorControl() = default;
    virtual QWidget *widget() = 0;
    virtual int RowCount() const = 0;
    virtual QStringList Lines() const = 0;
    // Cut or padded to RowCount rows; an edit (word wrap and tag clean-up follow).
    virtual void SetLines(const QStringList &lines) = 0;
    // Shows a stored subtitle's rows and tag texts as they are, without word wrap or tag
    // clean-up until the subtitler edits them: storing them back unedited changes nothing.
    virtual void LoadRows(const QStringList &lines, const QStringList &tags) = 0;
    virtual int LineAlignment(int row) const = 0;
    virtual void SetLineAlignment(int row, int alignment) = 0;
    virtual QStringList Tags() const = 0;
    virtual void SetTags(const QStringList &tags) = 0;
    virtual bool Teletext() const = 0;
    virtual void SetTeletext(bool on) = 0;
    // Marks the control changed (rebuilds its painting).
    virtual void SetModified(bool modified) = 0;
    // Column x, row y.
    virtual QPoint CaretXY() const = 0;
    virtual void SetCaretXY(const QPoint &pos) = 0;
    virtual void EnsureCaretVisible() = 0;
    // Inserts text at the caret (a no-op for read-only controls).
    virtual void InsertAtCaret(const QString &text) = 0;
    virtual bool ReadOnly() const = 0;
};

} // namespace Mq::App
