// SPDX-License-Identifier: GPL-3.0-or-later
// Every range command over a document of 10,000 subtitles (the whole document as the range),
// and the Undo of what it did: one figure each. Goal: under 50 ms a command, under 20 ms its
// Undo. Runs on the bare session (no window), as the commands do their work on the model.
#include <app/mainwindow/commands/formatcommands.h>
#include <app/mainwindow/commands/rangeformatcommands.h>
#include <app/mainwindow/tests/sessionfixture.h>
#include <app/mainwindow/windowshell.h>
#include <app/preferences/preferences.h>
#include <core/settings/registrymanager.h>
#include <platform/prompts/prompts.h>
#include <platform/registry/hive.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

using namespace Mq;
using App::RangeDialogAnswer;
using App::RangeFormatCommands;

// Every range runs from 0 to Count - 1, the whole document.
constexpr int Count = 10000;

// The seeded generator builds the same document on each run. In cues are random and unsorted, so
// sorting and interval correction have work to do. Each subtitle carries a red colour tag, a note,
// and text with a line break between its '<' and '>'.
QList<Core::MQText> makeDocument()
{
    QRandomGenerator rng(7);
    QList<Core::MQText> subs;
    for (int i = 0; i < Count; ++i) {
        Core::MQText t = App::Testing::Sub(
            QStringLiteral("@Subtitle number %1 with <some\nwords> on two rows").arg(i));
        t.Tags = {App::FontColorTag(QStringLiteral("Red"))};
        // bounded(Count * 2000) gives in cues below 20,000,000, well inside int32_t.
        t.InCue = int32_t(rng.bounded(Count * 2000));
        t.OutCue = t.InCue + 1500;
        t.Notes = QStringLiteral("note");
        subs << t;
    }
    return subs;
}

// The range dialog answers what the case sets; italics are closed by a closing mark.
struct BenchDialogs final : App::EditingDialogs
{
    // Every dialog is answered at once: copy, cut and recut do nothing, paste returns -1, and the
    // range dialog returns whatever run put in answer.
    void ShowCopyDialog(int, int) override {}
    void ShowCutDialog(int, int) override {}
    int PasteText(int, int, int) override { return -1; }
    void ShowCharacterMap() override {}
    RangeDialogAnswer ShowRangeDialog(const App::RangeDialogRequest &) override { return answer; }
    void ShowRecutDialog(int, int) override {}
    // Any row with more '<' than '>' gets a single '>' appended. For example, "<some" becomes
    // "<some>", but a row with two unclosed '<' still gets only one.
    void CorrectItalic(Core::MQText &t) override
    {
        for (QString &row : t.Lines)
            if (row.count(QLatin1Char('<')) > row.count(QLatin1Char('>')))
                row += QLatin1Char('>');
    }
    RangeDialogAnswer answer;
};

// The members are built in declaration order. The range commands take references to the hive,
// store, prompts, session, dialogs and shell declared above them, so that order must stay.
struct Setup
{
    std::unique_ptr<Platform::Registry::Hive> hive = Platform::Registry::Hive::inMemory();
    Core::TRegistryManager store{*hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), false};
    App::Preferences prefs{QStringLiteral("/tmp")};
    Platform::Prompts::TestPrompts prompts;
    App::Testing::ModelSession session;
    BenchDialogs dialogs;
    App::RecordingWindowShell shell;
    RangeFormatCommands range{session, prefs, store, prompts, dialogs, shell};
    RangeDialogAnswer &answer = dialogs.answer;

    // The minimum interval is set before any command runs, because correct_interval reads it.
    Setup() { prefs.MinimumInterval = QStringLiteral("00:00:00:02"); }
};

using Command = void (RangeFormatCommands::*)();

// undo: time the Undo of the command instead of the command.
void run(benchmark::State &state, Command command, int choice, bool checked, QString edit,
         bool undo)
{
    // Static, so the 10,000 subtitles are built once and shared by every benchmark in the process.
    static const QList<Core::MQText> document = makeDocument();
    Setup s;
    // A confirmed dialog over the whole document, with the case's choice, check, edit text and a
    // green colour tag.
    s.answer.confirmed = true;
    s.answer.from = 0;
    s.answer.to = Count - 1;
    s.answer.choice = choice;
    s.answer.checked = checked;
    s.answer.editText = edit;
    s.answer.colorTag = App::FontColorTag(QStringLiteral("Green"));
    for (auto _ : state) {
        // Loading, and for the undo case the command itself, happen untimed, so each iteration
        // starts from the same document and only the command or its Undo is measured.
        state.PauseTiming();
        s.session.Load(document, 0);
        if (undo)
            (s.range.*command)();
        state.ResumeTiming();
        if (undo)
            s.session.document->Undo();
        else
            (s.range.*command)();
    }
}

// Registers two benchmarks per command, name and name_undo. Both use milliseconds and exactly 5
// iterations.
#define RANGE_BENCH(name, command, choice, checked, edit)                                          \
    BENCHMARK_CAPTURE(run, name, &RangeFormatCommands::command, choice, checked,                   \
                      QStringLiteral(edit), false)                                                 \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(5);                                                                           \
    BENCHMARK_CAPTURE(run, name##_undo, &RangeFormatCommands::command, choice, checked,            \
                      QStringLiteral(edit), true)                                                  \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(5)

RANGE_BENCH(correct_interval, FormatRangeTimeCodeIntervalClick, 0, false, "");
RANGE_BENCH(sort_by_in_cue, FormatRangeSortByIncueClick, 0, false, "");
RANGE_BENCH(set_italics, FormatRangeItalicClick, 0, true, "");
RANGE_BENCH(correct_italics, FormatCorrectItalicClick, 0, false, "");
RANGE_BENCH(upper_case, FormatRangeUpperLowerCaseClick, 0, true, "");
RANGE_BENCH(justification, FormatRangeJustificationClick, 2, false, "");
// FormatRangeDeleteClick picks what to delete from answer.choice: 0 to 3 are the subtitles, texts,
// notes and timecodes cases named here.
RANGE_BENCH(delete_subtitles, FormatRangeDeleteClick, 0, false, "");
RANGE_BENCH(delete_texts, FormatRangeDeleteClick, 1, false, "");
RANGE_BENCH(delete_notes, FormatRangeDeleteClick, 2, false, "");
RANGE_BENCH(delete_timecodes, FormatRangeDeleteClick, 3, false, "");
RANGE_BENCH(font_colour, FormatRangeSetTextColorClick, 0, false, "");
RANGE_BENCH(text_type, FormatRangeChangeTextTypeClick, 1, false, "");
// The delete-line command also reads the dialog's edit text, here "0".
RANGE_BENCH(delete_line, FormatRangeDeleteLineClick, 0, false, "0");

} // namespace
