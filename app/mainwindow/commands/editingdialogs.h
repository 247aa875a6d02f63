// SPDX-License-Identifier: GPL-3.0-or-later
// The windows the edit and range commands show: the copy and cut dialogs, the clipboard paste, the
// character map, the range dialog, the recut dialog and the check rules' italic correction. The
// commands receive an EditingDialogs in their constructors, so none can be missing: the window
// builds WindowEditingDialogs, tests pass a scripted implementation. GUI thread only.
#pragma once

#include <core/mqtext.h>

#include <QString>
#include <QStringList>

class QWidget;

namespace Mq::Core {
class TSimpleMsgObj;
}
namespace Mq::Platform::Prompts {
class Prompts;
}

namespace Mq::App {

class CommandRegistry;
class DocumentHolder;
class IEditorControl;
class Preferences;
class SpellCommands;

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

class EditingDialogs
{
public:
    virtual ~EditingDialogs() = default;

    // The copy and cut dialogs for a range of subtitles (they fill the clipboard themselves).
    virtual void ShowCopyDialog(int from, int to) = 0;
    virtual void ShowCutDialog(int from, int to) = 0;
    // Pastes the clipboard at (subtitle, row, 1-based column): the characters inserted into the
    // row, or -1 when the text became subtitles.
    virtual int PasteText(int index, int row, int column) = 0;
    // Shows the insert-character window (not modal).
    virtual void ShowCharacterMap() = 0;
    // The range dialog, shown modally.
    virtual RangeDialogAnswer ShowRangeDialog(const RangeDialogRequest &request) = 0;
    // The recut dialog with its first and second box filled; it shifts the cues itself.
    virtual void ShowRecutDialog(int from, int to) = 0;
    // The check rules' italic correction of one subtitle.
    virtual void CorrectItalic(Core::MQText &text) = 0;
};

// What the window's dialogs are made from; all must outlive the dialogs.
struct EditingDialogParts
{
    DocumentHolder &document;
    Platform::Prompts::Prompts &prompts;
    const Preferences &preferences;
    // The range dialog's colour button is fed from the colour submenu.
    CommandRegistry &commands;
    // The character map lives with the spell commands; it types into the editor's font through
    // insertText.
    SpellCommands &spell;
    IEditorControl &editor;
    Core::TSimpleMsgObj &insertText;
    // Every modal dialog is made for one use with parent as its owner.
    QWidget *parent;
};

class WindowEditingDialogs final : public EditingDialogs
{
public:
    explicit WindowEditingDialogs(const EditingDialogParts &parts) : m_p(parts) {}

    void ShowCopyDialog(int from, int to) override;
    void ShowCutDialog(int from, int to) override;
    int PasteText(int index, int row, int column) override;
    void ShowCharacterMap() override;
    RangeDialogAnswer ShowRangeDialog(const RangeDialogRequest &request) override;
    void ShowRecutDialog(int from, int to) override;
    void CorrectItalic(Core::MQText &text) override;

private:
    EditingDialogParts m_p;
};

} // namespace Mq::App
