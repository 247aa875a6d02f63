// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkcommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../menustate.h"
#include "fileids.h"
#include "spellcommands.h"

#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <core/logging.h>
#include <editing/check/checkrules.h>
#include <editing/check/dialogs/globalcheckform.h>
#include <editing/check/marrowquillcheck.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QEventLoop>
#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include <algorithm>
#include <exception>

namespace Mq::App {

using Editing::Check::CheckSettings;

// Copies the preferences field by field. A LineBreakMethod outside the three cases leaves Method
// at CheckSettings' default.
CheckSettings CheckSettingsFrom(const Preferences &p)
{
    CheckSettings s;
    s.InconsistentCues = p.InconsistentCues;
    s.LineTooLong = p.LineTooLong;
    s.CuesNotSet = p.CuesNotSet;
    s.LinesWithTooManyCharacters = p.LinesWithTooManyCharacters;
    s.ExposureTooShort = p.ExposureTooShort;
    s.ExposureTooLong = p.ExposureTooLong;
    s.DurationTooShort = p.DurationTooShort;
    s.DurationTooLong = p.DurationTooLong;
    s.IntervalTooShort = p.IntervalTooShort;
    s.IntervalUpperLimitViolation = p.IntervalUpperLimitViolation;
    s.EmptyTexts = p.EmptyTexts;
    s.TextsMoreThan2Lines = p.TextsMoreThan2Lines;
    s.TwinSpaces = p.TwinSpaces;
    s.UserDefinedMarker = p.UserDefinedMarker;
    s.CheckItalics = p.CheckItalics;
    s.MaxCharPrLine = p.MaxCharPrLine;
    s.ReadingSpeed = p.ReadingSpeed;
    s.MinimumDuration = p.MinimumDuration;
    s.MaximumDuration = p.MaximumDuration;
    s.MinimumInterval = p.MinimumInterval;
    s.IntervalUpperLimit = p.IntervalUpperLimit;
    s.UserDefMarkerStr = p.UserDefMarkerStr;
    switch (p.LineBreakMethod) {
    case LineBreakRadio::As2020:
        s.Method = Editing::Check::LineBreakMethod::As2020;
        break;
    case LineBreakRadio::AtMaxValue:
        s.Method = Editing::Check::LineBreakMethod::AtMaxValue;
        break;
    case LineBreakRadio::AtBestFit:
        s.Method = Editing::Check::LineBreakMethod::AtBestFit;
        break;
    }
    s.BreakLineAtMaxValueButton = p.BreakLineAtMaxValueButton;
    s.CountItalicCharsInLinebreak = p.CountItalicCharsInLinebreak;
    s.cbSafeArea = p.cbSafeArea;
    s.LineBreakFineTuneEdit = p.LineBreakFineTuneEdit;
    s.LineBreakFineTuneBestFitEdit = p.LineBreakFineTuneBestFitEdit;
    return s;
}

// Disables every menu but Help, every button of the window's tool bars but Save (the colour bar
// too), and the command itself; the destructor gives back what it took, also when the walk ends
// by an exception. An item whose owner changes it meanwhile (the undo buttons after a store) is
// left to that owner.
class CheckCommands::MenuLock final
{
public:
    // First records the enabled state of every registry action, menu-bar menu and button of each
    // top-level tool bar. The main tool bar is added if it is not among them, and the hash counts
    // an action listed twice only once. Only actions that were enabled and are now disabled are
    // taken back later. If anything else changes such an action during the walk, it is dropped
    // from the list.
    explicit MenuLock(CheckCommands &c) : m_commands(c.m_c.commands)
    {
        // The six groups of the menu-state routines are not all: Tools, Video and the tool bars
        // beside the main one would stay live.
        QList<QAction *> menus;
        if (QMenuBar *bar = m_commands.menuBar())
            menus = bar->actions();
        QList<QAction *> buttons;
        QList<QToolBar *> bars;
        if (c.m_c.window)
            bars = c.m_c.window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
        if (QToolBar *bar = m_commands.toolBar(); bar && !bars.contains(bar))
            bars.append(bar);
        for (QToolBar *bar : std::as_const(bars))
            buttons += bar->actions();
        for (const QList<QAction *> &list : {m_commands.all().values(), menus, buttons}) {
            for (QAction *a : list)
                m_before.insert(a, a->isEnabled());
        }
        c.m_c.menus.DisableAllMenuItemsExcept({Cmd::MenuGroupHelp});
        c.m_c.menus.DisableAllButtonsExcept({Cmd::ToolbarSaveButton});
        for (QAction *a : std::as_const(menus)) {
            if (!Cmd::MenuGroupHelp.Names(a->objectName()))
                a->setEnabled(false);
        }
        for (QAction *a : std::as_const(buttons)) {
            // Separators are skipped; they are not commands.
            if (!a->isSeparator() && !Cmd::ToolbarSaveButton.Names(a->objectName()))
                a->setEnabled(false);
        }
        for (CommandId id : {Cmd::FormatGlobalcheck, Cmd::FormatGlobalcheckButton})
            m_commands.action(id).setEnabled(false);
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it) {
            QAction *a = it.key();
            if (it.value() && !a->isEnabled()) {
                m_taken.append(a);
                // m_guard is the context, so these watches end when the lock is destroyed.
                QObject::connect(a, &QAction::enabledChanged, &m_guard, [this, a] {
                    if (!m_restoring)
                        m_taken.removeAll(a);
                });
            }
        }
    }
    ~MenuLock()
    {
        // Set first, so the enabledChanged signals from the restore below do not remove entries
        // while the list is being walked.
        m_restoring = true;
        for (const QPointer<QAction> &a : std::as_const(m_taken)) {
            // The QPointer skips actions deleted during the walk.
            if (a)
                a->setEnabled(true);
        }
    }
    MenuLock(const MenuLock &) = delete;
    MenuLock &operator=(const MenuLock &) = delete;

private:
    CommandRegistry &m_commands;
    QHash<QAction *, bool> m_before;
    QList<QPointer<QAction>> m_taken;
    bool m_restoring = false;
    QObject m_guard; // ends the change watch with the lock
};

// The check reads the document and the preferences through references on every use. It therefore
// always sees the current document and settings, and both must outlive it.
CheckCommands::CheckCommands(const CheckContext &context,
                             Editing::Check::ReferenceMeasure reference,
                             Editing::Check::IGlobalCheckDialog *dialog)
    : m_c(context), m_dialog(dialog)
{
    // A reference that cannot measure yet (no layout so far) must not take the editor down.
    Editing::Check::ReferenceMeasure guarded;
    if (reference) {
        // A measure that throws is logged and counts as 0 instead of ending the walk.
        guarded = [reference](const QString &line, int percent) {
            try {
                return reference(line, percent);
            } catch (const std::exception &e) {
                Core::LogLine(QString::fromUtf8(e.what()));
                return 0;
            }
        };
    }
    DocumentHolder &holder = m_c.document;
    const Preferences &prefs = m_c.preferences;
    m_check = std::make_unique<Editing::Check::TMarrowquillCheck>(
        [&holder]() -> const Core::TMemManager & { return holder.current(); },
        [&prefs] { return CheckSettingsFrom(prefs); }, std::move(guarded));
    // Without an injected dialog, builds and owns its own form. The form reads m_settings through
    // a lambda, so it sees each refresh made by walk and Settings.
    if (!m_dialog) {
        auto form = std::make_unique<Editing::Check::Dialogs::TGlobalCheckFormInstance>(m_c.window);
        form->SetReferences(m_check.get(), [this] { return m_settings; });
        m_dialog = form.get();
        m_ownDialog = std::move(form);
    }
}

CheckCommands::~CheckCommands()
{
    // A destroyed CheckCommands ends a running walk, quitting its waiting loop and closing the
    // dialog.
    AbortWalk();
}

std::span<const CommandDef> CheckCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::FormatGlobalcheck, "Global &check"},
        {Cmd::FormatGlobalcheckButton,
         "Check",
         nullptr,
         "Perform a global check",
         0,
         {"dialog-information", "\xe2\x9c\x93", 0x7d5a2f}},
    };
    return commands;
}

void CheckCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // The menu item and the tool-bar button run the same walk.
    commands.bind(Cmd::FormatGlobalcheck, context, [this] { FormatGlobalcheckClick(); });
    commands.bind(Cmd::FormatGlobalcheckButton, context, [this] { FormatGlobalcheckClick(); });
}

Core::TMemManager &CheckCommands::document() const
{
    return m_c.document.current();
}

// Writes the editor's text into the current subtitle. It is called before the document is read or
// the current subtitle changes, so typed text is not lost.
void CheckCommands::storeEditor()
{
    m_c.editor.GemTekst(document().GetCurrent());
}

void CheckCommands::FormatGlobalcheckClick()
{
    // Hot keys stay live during the wait: a second walk inside the first is refused.
    if (m_running)
        return;
    m_running = true;
    m_aborted = false;
    {
        // The lock lives in its own scope, so menus and buttons come back, even after an
        // exception, before m_running is cleared.
        MenuLock lock(*this);
        try {
            walk();
        } catch (const std::exception &e) {
            m_dialog->CloseDialog();
            m_c.prompts.message(Platform::Prompts::Kind::Error,
                                QStringLiteral("The global check stopped: ") +
                                    QString::fromUtf8(e.what()),
                                Platform::Prompts::Button::Ok);
        }
    }
    m_running = false;
}

// Walks from the current subtitle to the end. Each reported error waits for the subtitler.
// Stopping ends the walk, and a jump restarts the loop at the jumped-to subtitle.
void CheckCommands::walk()
{
    storeEditor();
    m_settings = CheckSettingsFrom(m_c.preferences);
    int i = document().GetCurrent();
    // A document with nothing in it yet (the one empty subtitle a new document starts with, its
    // cues the defaults) holds no subtitle to find fault with.
    if (document().Count() == 1 && !document().HasText(0) && document().At(0).Notes.isEmpty())
        i = document().Count();
    bool stopped = false;
    // After a jump from the summary list: the error chosen there, which the subtitler has seen.
    QString chosen;
    // The count is read on every round: the editor's keys can add or cut subtitles meanwhile.
    while (!stopped && !m_aborted && i < document().Count()) {
        int jump = -1;
        QString jumpedTo;
        // After a jump to subtitle 7 whose chosen message is the second error reported there, seen
        // is 2. The first two errors are passed over, and the walk shows the third one next.
        int seen = chosen.isEmpty() ? 0 : errorsUpTo(i, chosen);
        Editing::Check::RunRules(*m_check, m_settings, i, Editing::Check::RuleSet::Walk, [&] {
            if (seen > 0) {
                --seen;
                return true;
            }
            int jumped = -1;
            if (!ShowCheckError(i, &jumped, &jumpedTo)) {
                stopped = true;
                return false;
            }
            if (jumped >= 0) {
                jump = jumped;
                return false;
            }
            return true;
        });
        chosen = jump >= 0 ? jumpedTo : QString();
        i = jump >= 0 ? jump : i + 1;
    }
    // An aborted walk neither stores the editor nor reports; AbortWalk has already closed the
    // dialog.
    if (m_aborted)
        return;
    storeEditor();
    // A walk that reaches the end without being stopped reports where it ended.
    if (!stopped)
        m_c.prompts.showMessage(QStringLiteral("No errors found after text #") +
                                QString::number(document().GetCurrent()));
    m_dialog->CloseDialog();
}

// Returns the 1-based position of the first error at index whose message matches, or 0 when none
// does. For example, messages [X, M, M] with M give 2.
int CheckCommands::errorsUpTo(int index, const QString &message)
{
    int count = 0, upTo = 0;
    Editing::Check::RunRules(*m_check, m_settings, index, Editing::Check::RuleSet::Walk, [&] {
        ++count;
        if (upTo == 0 && m_check->Message == message)
            upTo = count;
        return true;
    });
    return upTo;
}

// What the subtitler answered while one error waits.
struct CheckCommands::Wait
{
    QEventLoop &loop;
    bool answered = false;
    bool goOn = false;
    int jumped = -1;
    QString chosen;
};

void CheckCommands::Answer(bool goOn)
{
    // Only an error that is waiting can be answered.
    if (!m_waiting)
        return;
    m_waiting->answered = true;
    m_waiting->goOn = goOn;
    m_waiting->loop.quit();
}

// Does not end the wait; the subtitler still answers through Answer. The recorded index is the one
// after clamping, so asking for 50 in a 40-subtitle document records 39.
void CheckCommands::Jump(int index, const QString &message)
{
    if (!m_waiting)
        return;
    GlobalCheckJump(index);
    m_waiting->jumped = document().GetCurrent();
    m_waiting->chosen = message;
}

void CheckCommands::Settings()
{
    if (!m_waiting)
        return;
    // The editor is stored before the preferences open. The settings are read again afterwards, so
    // the rules that follow use the new ones.
    storeEditor();
    m_c.tools.ShowPreferences(QStringLiteral("Global check settings"), m_c.spell.Engine());
    emit preferencesShown();
    m_settings = CheckSettingsFrom(m_c.preferences);
}

bool CheckCommands::ShowCheckError(int index, int *jumpedTo, QString *jumpedMessage)
{
    GlobalCheckJump(index);
    QEventLoop loop;
    Wait wait{loop, false, false, -1, QString()};
    // m_waiting is set before ShowError because the dialog may answer inside that call. The loop
    // is then skipped, as it is when the walk was aborted meanwhile.
    m_waiting = &wait;
    m_dialog->ShowError(m_check->Message, index, *this);
    m_wait = &loop;
    if (!wait.answered && !m_aborted)
        loop.exec();
    m_wait = nullptr;
    m_waiting = nullptr;
    // The answers are copied out before wait goes out of scope.
    const bool goOn = wait.goOn;
    const int jumped = wait.jumped;
    const QString chosen = wait.chosen;
    if (m_aborted)
        return false;
    // What was typed while the walk waited is checked by the rules that follow.
    storeEditor();
    if (jumpedTo)
        *jumpedTo = jumped;
    if (jumpedMessage)
        *jumpedMessage = chosen;
    return goOn;
}

void CheckCommands::GlobalCheckJump(int index)
{
    Core::TMemManager &doc = document();
    if (doc.Count() == 0)
        return;
    // Clamps the index to the document, for example -3 to 0. An empty document is left alone.
    index = std::clamp(index, 0, doc.Count() - 1);
    storeEditor();
    doc.SetCurrent(index);
    m_c.editor.HentTekst(index, true);
    m_c.editor.HentPreviewTekst(index);
}

// Returns whether a walk was running. It sets the flag the walk loop and ShowCheckError read, and
// it quits the wait. m_running is cleared only when FormatGlobalcheckClick unwinds.
bool CheckCommands::AbortWalk()
{
    if (!m_running)
        return false;
    m_aborted = true;
    if (m_wait)
        m_wait->quit();
    m_dialog->CloseDialog();
    return true;
}

} // namespace Mq::App
