// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitle editor control as the main window uses it: a TSubtitleControl that answers
// IEditorControl. Two kinds: the 12-row editor laid over the video area (editable, tags shown,
// safe-zone marks, only its row boxes cover the video) and the read-only one-row preview boxes
// (italic markers drawn as italics). The layout (gutter, spacing, indents) is the owner's to set
// through Model(). Owned by its Qt parent; GUI thread only.
#pragma once

#include "editorcontrol.h"

#include <editing/widgets/metricscanvas.h>
#include <editing/widgets/subtitlecontrol.h>

namespace Mq::App {

class SubtitleEditor final : public Editing::Widgets::TSubtitleControl, public IEditorControl
{
    Q_OBJECT

public:
    enum class Kind { Editor, PreviewBox };

    SubtitleEditor(Kind kind, QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    int RowCount() const override { return Model().MaxLineCount(); }
    QStringList Lines() const override { return Model().Lines(); }
    void SetLines(const QStringList &lines) override;
    void LoadRows(const QStringList &lines, const QStringList &tags) override;
    int LineAlignment(int row) const override { return Model().LineAlignment(row); }
    void SetLineAlignment(int row, int alignment) override;
    QStringList Tags() const override { return Model().Tags(); }
    void SetTags(const QStringList &tags) override { Model().SetTags(tags); }
    bool Teletext() const override { return Model().ClosedCaption(); }
    void SetTeletext(bool on) override { Model().SetClosedCaption(on); }
    void SetModified(bool modified) override { Model().SetModified(modified); }
    QPoint CaretXY() const override { return Model().CaretXY(); }
    void SetCaretXY(const QPoint &pos) override;
    // The rows never scroll: the caret is always in view.
    void EnsureCaretVisible() override {}
    void InsertAtCaret(const QString &text) override;
    bool ReadOnly() const override;

    // Switches one option on or off, keeping the others.
    void SetOption(Editing::Control::TSubtitleEditOption option, bool on);
    // The picture the line-length rules measure rows on: the editor's font, bold, 35 pixels
    // high, over a width of ratio x 396 and a height of 480.
    void SetReferenceFrame(double ratio);

signals:
    // Emitted at once after each edit of the editor's rows (never for LoadRows), before the
    // queued changed() signal.
    void edited();

protected:
    void modelChanged() override;

private:
    const Kind m_kind;
    Editing::Widgets::MetricsCanvas m_reference;
};

} // namespace Mq::App
