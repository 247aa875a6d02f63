// SPDX-License-Identifier: GPL-3.0-or-later
// The Format menu's range commands: one change over a range of subtitles chosen in the range
// dialog (recut, correct interval, sort, italics, correct italics, case, justification, delete,
// font colour, text type, delete one line). Each stores the editor before it shows the dialog
// (the colour command after it), takes at most one range undo step before it changes anything,
// and loads the current subtitle again at the end.
//
// The dialogs come in as functions that the main window points at its dialog windows; tests
// answer them. References must outlive the controller. GUI thread only.
#pragma once

#include "../commandregistry.h"

#include <core/mqtext.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace Mq::Core {
class TRegistryManager;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

// The commands this area defines; each id's string is its QAction's object name.
namespace Cmd {
inline constexpr CommandId EditDeleteRange{"EditDeleteRange"};
inline constexpr CommandId FormatRangeRecut{"FormatRangeRecut"};
inline constexpr CommandId FormatRangeTimeCodeInterval{"FormatRangeTimeCodeInterval"};
inline constexpr CommandId FormatRangeSortByIncue{"FormatRangeSortByIncue"};
inline constexpr CommandId FormatRangeItalic{"FormatRangeItalic"};
inline constexpr CommandId FormatCorrectItalic{"FormatCorrectItalic"};
inline constexpr CommandId FormatRangeUpperLowerCase{"FormatRangeUpperLowerCase"};
inline constexpr CommandId FormatRangeJustification{"FormatRangeJustification"};
inline constexpr CommandId FormatRangeDelete{"FormatRangeDelete"};
inline constexpr CommandId FormatRangeSetTextColor{"FormatRangeSetTextColor"};
inline constexpr CommandId FormatRangeChangeTextType{"FormatRangeChangeTextType"};
inline constexpr CommandId FormatRangeDeleteLine{"FormatRangeDeleteLine"};
inline constexpr CommandId EditDeleteRangeButton{"EditDeleteRangeButton"};
} // namespace Cmd

class EditorSession;
class Preferences;

// How a command sets up the range dialog.
struct RangeDialogRequest
{
    RangeDialogRequest() = default;
    RangeDialogRequest(const QString &caption, const QString &groupCaption)
        : caption(caption), groupCaption(groupCaption)
    {}

    QString caption;
    QString groupCaption;
    QString checkBox;    // caption of the check box; empty: none
    QStringList choices; // captions of the radio buttons (three, or four); empty: none
    bool colorButton = false;
    QString editLabel; // the labelled edit box; empty: none
    QString editText;
};

// What the user answered. from and to are clamped to the document by the dialog.
struct RangeDialogAnswer
{
    bool confirmed = false;
    int from = 0;
    int to = -1;
    bool checked = false;
    int choice = 0;           // the checked radio button
    QString colorTag;         // the chosen colour item's tag text
    bool removeColor = false; // "Remove color formatting" was chosen
    QString editText;
};

class RangeFormatCommands final : public CommandArea
{
public:
    RangeFormatCommands(EditorSession &session, const Preferences &preferences,
                        const Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts);

    void RegisterCommands(CommandRegistry &commands, QObject *context) override;
    // The commands this area defines; the menu list places them.
    static std::span<const CommandDef> Definitions();

    void FormatRangeRecutClick();
    void FormatRangeTimeCodeIntervalClick();
    void FormatRangeSortByIncueClick();
    void FormatRangeItalicClick();
    void FormatCorrectItalicClick();
    void FormatRangeUpperLowerCaseClick();
    void FormatRangeJustificationClick();
    void FormatRangeDeleteClick();
    void FormatRangeSetTextColorClick();
    void FormatRangeChangeTextTypeClick();
    void FormatRangeDeleteLineClick();

    // The range dialog, shown modally; none: every answer is a cancel.
    std::function<RangeDialogAnswer(const RangeDialogRequest &)> ShowRangeDialog;
    // The recut dialog with its first and second box filled; it shifts the cues itself.
    std::function<void(int from, int to)> ShowRecutDialog;
    // The check rules' italic correction of one subtitle.
    std::function<void(Core::MQText &)> CorrectItalic;
    // Re-measures and repaints the overview list after a sort.
    std::function<void()> RefreshOverview;

private:
    RangeDialogAnswer ask(const RangeDialogRequest &request);
    // Loads the current subtitle (first limited to the document when clamp).
    void finish(bool clamp);

    EditorSession &m_session;
    const Preferences &m_prefs;
    const Core::TRegistryManager &m_store;
    Platform::Prompts::Prompts &m_prompts;
};

} // namespace Mq::App
