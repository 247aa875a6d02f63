// SPDX-License-Identifier: GPL-3.0-or-later
#include "editingdialogs.h"

#include "../commandregistry.h"
#include "../editorcontrol.h"
#include "../menulayout.h"
#include "editids.h"
#include "formatids.h"
#include "rangeformatids.h"
#include "spellcommands.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <core/clipboard/wideclipboard.h>
#include <editing/check/correctitalic.h>
#include <editing/check/linelength.h>
#include <editing/range/dialogs/rangemodifierform.h>
#include <editing/range/dialogs/recutform.h>
#include <editing/rangetext/dialogs/copyform.h>
#include <editing/rangetext/pastetext.h>
#include <editing/rangetext/rangecopy.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

namespace Mq::App {

namespace {

using Editing::Range::Dialogs::TRangeModifierForm;

// The colour item the "Font color" button remembers.
QAction *currentColour(CommandRegistry &commands)
{
    // The colour button keeps its chosen colour in its data string. The submenu item with the same
    // data string is that colour, and separators are skipped.
    const QAction &button = commands.action(Cmd::ColorSelectionFontButton);
    QMenu *menu = commands.menu(Cmd::FormatColorSubmenu);
    // Without a colour submenu there is no item to return, and the range dialog's colour button is
    // then given an empty list.
    if (!menu)
        return nullptr;
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && item->data().toString() == button.data().toString())
            return item;
    return nullptr;
}

RangeDialogAnswer showRangeDialog(const RangeDialogRequest &r, DocumentHolder &document,
                                  CommandRegistry &commands, QWidget *parent)
{
    TRangeModifierForm dialog(parent);
    dialog.SetupForm(r.caption, r.groupCaption, document.current());
    if (!r.checkBox.isEmpty())
        dialog.EnableCheckBox(r.checkBox);
    // Four or more captions give the four-choice buttons, taken from the first four. One to three
    // captions give the align buttons, and value() fills any missing caption with an empty string.
    if (r.choices.size() >= 4)
        dialog.EnableFourChoiceButtons(r.choices[0], r.choices[1], r.choices[2], r.choices[3]);
    else if (!r.choices.isEmpty())
        dialog.EnableAlignButtons(r.choices.value(0), r.choices.value(1), r.choices.value(2));
    QAction *current = nullptr;
    // The remembered colour item is handed in as the preselected colour.
    if (r.colorButton) {
        current = currentColour(commands);
        QMenu *menu = commands.menu(Cmd::FormatColorSubmenu);
        dialog.EnableColorButton(QStringLiteral("Font color"),
                                 menu ? menu->actions() : QList<QAction *>(), current);
    }
    if (!r.editLabel.isEmpty())
        dialog.EnableEditBox(r.editLabel, r.editText);
    dialog.exec();
    RangeDialogAnswer a;
    // The answer is filled whether or not the subtitler confirmed, so callers check confirmed
    // before using the other fields.
    a.confirmed = dialog.OK();
    a.from = dialog.From();
    a.to = dialog.To();
    a.checked = dialog.Checked();
    // A dialog with no radio button checked reports a negative choice, which becomes 0.
    a.choice = std::max(0, dialog.Choice());
    a.editText = dialog.EditText();
    // When no colour was picked in the dialog, the remembered colour item stands. removeColor is
    // set only when that item is the remove-colour command.
    QAction *colour = dialog.ChosenColour() ? dialog.ChosenColour() : current;
    a.colorTag = colour ? colour->data().toString() : QString();
    a.removeColor = colour && Cmd::FormatColorRemoveColorTag.Names(colour->objectName());
    return a;
}

// Whether a pasted line fits one row: the check rules without a reference control.
bool pastedLineFits(const QString &line)
{
    // Uses a default-constructed CheckSettings rather than any settings kept elsewhere.
    return Editing::Check::LineFits(line, false, true, Editing::Check::CheckSettings{});
}

} // namespace

void WindowEditingDialogs::ShowCopyDialog(int from, int to)
{
    // Both boxes are filled from the caller's range, and including time codes starts unchecked.
    // The dialog itself writes to the clipboard.
    Editing::RangeText::TCopyForm dialog(m_p.prompts, m_p.parent);
    dialog.SetDocument(&m_p.document.current());
    dialog.sCopyFrom->setText(QString::number(from));
    dialog.sCopyTo->setText(QString::number(to));
    dialog.m_bIncludeTimeCode->setChecked(false);
    dialog.exec();
}

void WindowEditingDialogs::ShowCutDialog(int from, int to)
{
    Editing::RangeText::TCutForm dialog(m_p.prompts, m_p.parent);
    dialog.SetDocument(&m_p.document.current());
    dialog.CutFrom->setText(QString::number(from));
    dialog.CutTo->setText(QString::number(to));
    dialog.exec();
}

int WindowEditingDialogs::PasteText(int index, int row, int column)
{
    QString text;
    // The text and the range tags are read separately from the same clipboard. A missing tag block
    // reaches PasteText as an empty list.
    Core::WideClipboard().GetAsText(text);
    Editing::RangeText::PasteRules rules;
    rules.lineFits = pastedLineFits;
    rules.splitLargeTextAtLine = m_p.preferences.SplitLargeTextAtLine;
    // A range copied or cut here brings its subtitles' tags along; text from elsewhere has none.
    const auto tags = Editing::RangeText::ReadRangeTags(
        Core::WideClipboard().GetData(Editing::RangeText::RangeTagsFormat), text);
    return Editing::RangeText::PasteText(m_p.document.current(), index, row, column, text, rules,
                                         tags.value_or(QList<QStringList>()));
}

void WindowEditingDialogs::ShowCharacterMap()
{
    // The character map takes the editor widget's font family, so its glyphs look as they will in
    // the editor, and it types through insertText.
    m_p.spell.EditInsertCharacterClick(m_p.editor.widget()->font().family(), m_p.insertText);
}

RangeDialogAnswer WindowEditingDialogs::ShowRangeDialog(const RangeDialogRequest &request)
{
    return showRangeDialog(request, m_p.document, m_p.commands, m_p.parent);
}

void WindowEditingDialogs::ShowRecutDialog(int from, int to)
{
    Editing::Range::Dialogs::TRecutForm dialog(m_p.prompts, m_p.parent);
    dialog.SetDocument(&m_p.document.current());
    dialog.SetRange(QString::number(from), QString::number(to));
    dialog.exec();
}

void WindowEditingDialogs::CorrectItalic(Core::MQText &text)
{
    // Changes text in place; nothing else in the document is touched here.
    Editing::Check::CorrectItalic(text);
}

} // namespace Mq::App
