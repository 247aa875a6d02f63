// SPDX-License-Identifier: GPL-3.0-or-later
// A bare EditorSession for the command tests and the benchmark: a document, a 12-row editor
// model on the fixed-width canvas (wide enough never to wrap), plain cue and note values, and
// load and store as the main window's bridge does them. Subtitles are written as text: rows
// separated by "\n", filled in from the bottom row up; '@', '#' and '$' stand for tag markers
// 0, 1 and 2. Needs no display.
#pragma once

#include <app/mainwindow/commands/editorsession.h>
#include <core/memmanager.h>
#include <core/textdraw/fixedtextcanvas.h>
#include <editing/control/subtitlecontrolmodel.h>
#include <tests/support/markers.h>

#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << QString(s).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString() << '"';
}

namespace Mq::App::Testing {

using Mq::Testing::Markers;
using Mq::Testing::Unmarkers;
// A subtitle from rows (see above); every row left-justified unless justs says otherwise.
Core::MQText Sub(const QString &rows, int32_t in = -1, int32_t out = -1,
                 const QStringList &tags = {});
// The non-empty rows from the top, joined with "\n", markers readable.
QString Shown(const Core::MQText &text);

class ModelSession final : public EditorSession
{
public:
    ModelSession();

    Core::TMemManager &Document() override { return *document; }
    Editing::Control::SubtitleControlModel &Editor() override { return editor; }
    void GemTekst(int index) override;
    Core::MQText GenerateMQText() const override;
    void HentTekst(int index, bool stopInThumbnailMode) override;
    void HentPreviewTekst(int index) override { previewIndex = index; }
    void SetOutCueBox(int32_t ms) override { outCue = ms; }
    bool NotesHasFocus() const override { return notesFocus; }
    void ReplaceNotesSelection(const QString &text) override { notesPasted += text; }
    bool EditorVisible() const override { return editorVisible; }
    void FocusNotes() override { notesFocus = true; }
    void FocusEditor() override { notesFocus = false; }

    // Replaces the document with these subtitles and loads current.
    void Load(const QList<Core::MQText> &subtitles, int current = 0);
    // The editor's rows as Shown() writes them.
    QString EditorShown() const;

    std::unique_ptr<Core::TMemManager> document;
    Core::FixedTextCanvas canvas;
    Editing::Control::SubtitleControlModel editor;
    int32_t inCue = -1;
    int32_t outCue = -1;
    QString notes;
    QString notesPasted;
    bool notesFocus = false;
    bool editorVisible = true;
    int lastLoaded = -1;
    int previewIndex = -1;
    int stores = 0;
};

} // namespace Mq::App::Testing

namespace Mq::Core {
// Readable records in test failures.
void PrintTo(const MQText &text, std::ostream *os);
} // namespace Mq::Core
