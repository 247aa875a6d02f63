// SPDX-License-Identifier: GPL-3.0-or-later
// A plain editor control: a transparent text box of a fixed number of rows, white bold text,
// painted over the video area. The main window uses it where the full subtitle editor control
// is not wired in; it keeps justifications, tags and the Teletext flag beside the text and shows
// each row's justification. GUI thread only.
#pragma once

#include "editorcontrol.h"

#include <QPlainTextEdit>

#include <vector>

namespace Mq::App {

class PlainEditor final : public QPlainTextEdit, public IEditorControl
{
public:
    PlainEditor(int rows, bool readOnly, QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    int RowCount() const override { return m_rows; }
    QStringList Lines() const override;
    void SetLines(const QStringList &lines) override;
    int LineAlignment(int row) const override;
    void SetLineAlignment(int row, int alignment) override;
    QStringList Tags() const override { return m_tags; }
    void SetTags(const QStringList &tags) override { m_tags = tags; }
    bool Teletext() const override { return m_teletext; }
    void SetTeletext(bool on) override { m_teletext = on; }
    void SetModified(bool modified) override;
    QPoint CaretXY() const override;
    void SetCaretXY(const QPoint &pos) override;
    void EnsureCaretVisible() override { ensureCursorVisible(); }
    void InsertAtCaret(const QString &text) override;
    bool ReadOnly() const override { return isReadOnly(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyAlignment(int row);
    void fitFont();

    int m_rows;
    std::vector<int> m_alignment;
    QStringList m_tags;
    bool m_teletext = false;
};

} // namespace Mq::App
