// SPDX-License-Identifier: GPL-3.0-or-later
#include "sessionfixture.h"

#include <core/taggedtext.h>

namespace Mq::App::Testing {

using Core::MaxLines;
using Core::MQText;

// Rows fill from the bottom: with MaxLines 12, "a\nb" puts a on row 10 and b on row 11, so first
// is 12 - 2 = 10.
MQText Sub(const QString &rows, int32_t in, int32_t out, const QStringList &tags)
{
    MQText t = Core::InitMQText();
    const QStringList lines = Markers(rows).split(QLatin1Char('\n'));
    const int first = MaxLines - int(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        t.Lines[size_t(first + i)] = lines[i];
    t.InCue = in;
    t.OutCue = out;
    t.Tags = tags;
    return t;
}

// Only leading empty rows are dropped; once a row has text, any empty rows below it still appear
// as blank lines.
QString Shown(const MQText &text)
{
    QStringList rows;
    bool started = false;
    for (const QString &row : text.Lines) {
        started = started || !row.isEmpty();
        if (started)
            rows << Unmarkers(row);
    }
    return rows.join(QLatin1Char('\n'));
}

// The canvas width is far beyond any test text, so rows never wrap; the height gives 20 pixels per
// row.
ModelSession::ModelSession() : document(std::make_unique<Core::TMemManager>())
{
    editor.SetMaxLineCount(MaxLines);
    editor.SetCanvas(&canvas);
    editor.SetAverageCharWidth(Core::FixedTextCanvas::CharWidth);
    editor.SetSize(100000, MaxLines * 20);
}

// Rows past the editor's current line count come out empty, so the record always holds MaxLines
// rows.
MQText ModelSession::GenerateMQText() const
{
    MQText text = Core::InitMQText();
    for (int i = 0; i < MaxLines; ++i) {
        text.Lines[size_t(i)] = i < editor.LineCount() ? editor.Lines()[i] : QString();
        text.Alignment[size_t(i)] = uint8_t(editor.LineAlignment(i));
    }
    text.InCue = inCue;
    text.OutCue = outCue;
    text.Tags = editor.Tags();
    text.Notes = notes;
    text.TextType = editor.ClosedCaption() ? Core::MQTextType::Teletext : Core::MQTextType::Normal;
    return text;
}

// The undo step is pushed on every store. The record is rewritten only when EqualsAt finds a
// difference or the text type changed.
void ModelSession::GemTekst(int index)
{
    ++stores;
    const MQText text = GenerateMQText();
    document->PushUndo(text, index, Core::ukGeneral);
    if (!document->EqualsAt(text, index) || document->At(index).TextType != text.TextType)
        document->Put(index, text);
}

void ModelSession::HentTekst(int index, bool)
{
    const MQText &t = document->At(index);
    int firstFilled = -1;
    for (int i = 0; i < MaxLines && firstFilled < 0; ++i)
        if (!t.Lines[size_t(i)].isEmpty())
            firstFilled = i;
    // Empty rows take the alignment of the first filled row, or of the bottom row when every row
    // is empty.
    const int source = firstFilled < 0 ? MaxLines - 1 : firstFilled;
    editor.SetTags(t.Tags);
    editor.SetClosedCaption(t.TextType == Core::MQTextType::Teletext);
    const QPoint caret = editor.CaretXY();
    QString text;
    for (const QString &row : t.Lines)
        text += row + QStringLiteral("\r\n");
    editor.SetLines(text);
    for (int i = 0; i < MaxLines; ++i) {
        const int just =
            t.Lines[size_t(i)].isEmpty() ? t.Alignment[size_t(source)] : t.Alignment[size_t(i)];
        // A stored alignment outside 1..4 is compared as 1, so such a row is rewritten only when
        // the editor does not already hold 1.
        if (editor.LineAlignment(i) != (just >= 1 && just <= 4 ? just : 1))
            editor.SetLineAlignment(i, just);
    }
    // Loading a different subtitle puts the caret at the start of the bottom row. Reloading the
    // same one keeps the caret's row and clamps its column to that row's new length.
    if (index != lastLoaded)
        editor.SetCaretXY(QPoint(0, MaxLines - 1));
    else
        editor.SetCaretXY(
            QPoint(std::min(caret.x(), int(editor.Lines()[caret.y()].size())), caret.y()));
    inCue = t.InCue;
    outCue = t.OutCue;
    notes = t.Notes;
    lastLoaded = index;
}

void ModelSession::Load(const QList<MQText> &subtitles, int current)
{
    document = std::make_unique<Core::TMemManager>();
    document->Clear();
    for (const MQText &t : subtitles)
        document->Add(t);
    document->SetCurrent(current);
    // Resetting lastLoaded makes the load below move the caret to the bottom row.
    lastLoaded = -1;
    HentTekst(current, true);
}

QString ModelSession::EditorShown() const
{
    return Shown(GenerateMQText());
}

} // namespace Mq::App::Testing

namespace Mq::Core {

// Rows are joined with "|" so a failure prints the record on one line.
void PrintTo(const MQText &text, std::ostream *os)
{
    *os << '"' << Mq::App::Testing::Shown(text).replace(QLatin1Char('\n'), "|").toStdString()
        << "\" cues " << text.InCue << ".." << text.OutCue << " tags " << text.Tags.size()
        << " notes \"" << text.Notes.toStdString() << '"';
}

} // namespace Mq::Core
