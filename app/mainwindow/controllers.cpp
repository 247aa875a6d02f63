// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers.h"

#include "commandregistry.h"
#include "commands/editingdialogs.h"
#include "commands/modecommands.h"
#include "commands/searchids.h"
#include "commands/videoids.h"
#include "commands/windowids.h"
#include "editmodes.h"
#include "mainwindow.h"
#include "stage.h"
#include "subtitleeditor.h"
#include "windowshell.h"

#include <app/overview/widgets/notespanel.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/update/widgets/updatewindow.h>
#include <core/settings/registrymanager.h>
#include <editing/check/marrowquillcheck.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace Mq::App {

namespace {

// Gathers the stage's editor widgets and the window's notes editor into the EditorControls bundle
// that EditorBridge loads subtitles into and reads them back from. The notes editor goes in by
// address, so it must outlive whatever keeps the bundle.
EditorControls editorControls(Stage &stage, QPlainTextEdit &notes)
{
    EditorControls controls;
    controls.editor = stage.editor();
    controls.previewBoxes = stage.previewBoxes();
    controls.cueBoxes = stage.cueBoxes();
    controls.textIndex = stage.textIndex();
    controls.textCounter = stage.textCounter();
    controls.textType = stage.textType();
    controls.characterCounter = stage.characterCounter();
    controls.notes = &notes;
    return controls;
}

// static_cast does no runtime check, so this holds only while the stage's editor really is a
// SubtitleEditor. The constructor depends on that for the editor's model, its signals and the
// check rules' line measure.
SubtitleEditor &subtitleEditor(Stage &stage)
{
    return *static_cast<SubtitleEditor *>(stage.editor());
}

// The context list loads the row clicked and keeps the notes window's width; its pop-up menu
// holds its own Cut and Copy and the range commands; the notes window's arrows step the notes.
void wireOverview(Controllers &c, const MainWindowServices &s, const WindowParts &p)
{
    Overview::OverviewList &list = p.overviewList;
    DocumentHolder &document = s.document;
    IWindowShell &shell = p.shell;
    QObject::connect(&list, &Overview::OverviewList::storeEditorRequested, &p.window,
                     [&shell] { shell.StoreEditor(); });
    // The chosen row becomes the document's current subtitle before it is loaded, so later stores
    // through GoToSubtitle or GemTekst(GetCurrent()) go to it. The true reaches followVideo as
    // stopInThumbnailMode, and the neighbours fill the preview boxes.
    QObject::connect(&list, &Overview::OverviewList::rowChosen, &p.window,
                     [&c, &document](int index) {
                         document.current().SetCurrent(index);
                         c.bridge.HentTekst(index, true);
                         c.bridge.HentPreviewTekst(index);
                     });
    Core::TRegistryManager &store = s.store;
    // The width is clamped to at least 30 before it is stored and applied, so a settled width of
    // 12 gives 30 and 250 stays 250. resizeDocks reads the stored value, so the dock and the store
    // always agree.
    QObject::connect(&list, &Overview::OverviewList::widthSettled, &p.window,
                     [&store, &window = p.window, &notes = p.notesDock](int width) {
                         // The notes window keeps the overview's width; the store writes it on
                         // close.
                         store.MylistboxWidth = std::max(width, 30);
                         window.resizeDocks({&notes}, {store.MylistboxWidth}, Qt::Horizontal);
                     });
    // Its own Cut and Copy act at once on the rows; the Edit menu's would ask through dialogs.
    QMenu *popup = list.popupMenu();
    // Member-function pointers let one loop build both items; each item's object name is the
    // prefix plus the caption, for example OverViewMenuCut.
    const std::pair<const char *, void (OverviewPopupCommands::*)()> own[] = {
        {"Cut", &OverviewPopupCommands::OverViewMenuCutClick},
        {"Copy", &OverviewPopupCommands::OverViewMenuCopyClick}};
    for (const auto &[caption, handler] : own) {
        QAction *item = popup->addAction(QString::fromLatin1(caption));
        item->setObjectName(QStringLiteral("OverViewMenu") + QString::fromLatin1(caption));
        QObject::connect(item, &QAction::triggered, &p.window,
                         [&c, handler = handler] { (c.overviewPopup.*handler)(); });
    }
    // An id without a name stands for a separator.
    for (CommandId id :
         {Cmd::EditPaste, Cmd::EditDeleteRange, Cmd::EditSelectall, CommandId{nullptr},
          Cmd::FormatRangeRecut, Cmd::FormatRangeTimeCodeInterval, Cmd::FormatRangeSortByIncue,
          Cmd::FormatRangeItalic, Cmd::FormatCorrectItalic, Cmd::FormatRangeUpperLowerCase,
          Cmd::FormatRangeJustification, Cmd::FormatRangeSetTextColor,
          Cmd::FormatRangeChangeTextType, Cmd::FormatRangeDeleteLine,
          Cmd::VideoCorrectCuesToScenechanges}) {
        // The other items are the registry's own QAction objects, so their enabled state and their
        // handlers are the same as in the menus.
        if (!id.name)
            popup->addSeparator();
        else
            popup->addAction(&p.commands.action(id));
    }
    CommandRegistry &commands = p.commands;
    // The arrows trigger the registry's go-to-note actions rather than stepping the notes
    // directly, so they run the same handler as the Search menu items. name is copied into the
    // capture for the same structured-binding reason as above.
    for (const auto &[signal, name] :
         {std::pair{&Overview::NotesPanel::previousNote, Cmd::SearchGotoPreviousNote},
          std::pair{&Overview::NotesPanel::nextNote, Cmd::SearchGotoNextNote}}) {
        QObject::connect(&p.notesPanel, signal, &p.window,
                         [&commands, name = name] { commands.action(name).trigger(); });
    }
}

} // namespace

// Members are initialised in declaration order, whatever the order written here. cueBoxes()[2] is
// the out-cue box that EditorBridge reads as OutCue. editingDialogs binds to the services' dialogs
// when they are given, otherwise to ownEditingDialogs. ownEditingDialogs is built just above it
// and is constructed in both cases.
Controllers::Controllers(const MainWindowServices &s, const WindowParts &p)
    : bridge(s.document, editorControls(p.stage, p.notes), s.preferences, p.shell),
      undo(s.document, bridge, p.commands, p.session, p.modes.Flags(), p.shell),
      editorSession(s.document, bridge, subtitleEditor(p.stage), *p.stage.cueBoxes()[2], p.notes),
      spell(s.document, editorSession, s.preferences, s.prompts, &p.window, p.shell, s.toolDialogs),
      ownEditingDialogs(EditingDialogParts{s.document, s.prompts, s.preferences, p.commands, spell,
                                           *p.stage.editor(), p.insertText, &p.window}),
      editingDialogs(s.editingDialogs ? *s.editingDialogs : ownEditingDialogs),
      edit(editorSession, s.store, editingDialogs),
      overviewPopup(editorSession, s.prompts, &p.window),
      format(editorSession, s.preferences, s.store, s.prompts),
      rangeFormat(editorSession, s.preferences, s.store, s.prompts, editingDialogs, p.shell),
      files(s.document, bridge, p.session, p.modes.Flags(), s.formats, s.prompts, s.preferences,
            s.store, s.fileDialogs, format),
      mail(p.session, files, s.mailer, s.prompts),
      search(s.document, bridge, *p.stage.editor(), s.prompts, s.preferences, &p.window, p.shell,
             p.session),
      // The check rules: the global check measures lines as the editor wraps them.
      checks(CheckContext{s.document, bridge, p.commands, p.menus, s.preferences, s.prompts,
                          &p.window, s.toolDialogs, spell},
             [&editor = subtitleEditor(p.stage)](const QString &line, int percent) {
                 // The editor is captured by reference, so the check always measures against the
                 // live editor model's wrapping. The editor must outlive checks.
                 return editor.Model().FakeCharactersTooLong(line, percent);
             }),
      web(s.document, bridge, s.store, s.preferences, s.prompts, &p.window, p.shell),
      transport(TransportContext{s.document, bridge, p.stage, p.commands, p.modes.Flags(),
                                 s.preferences, s.prompts, s.video, s.videoDialogs, files}),
      // The word processor lies over the video area, as the editor does.
      wordProcessor(&p.videoArea), chrome(p.window, p.stage),
      modeCommands(s.document, bridge, p.modes, p.commands, p.menus, p.panes, s.video, s.store,
                   s.layout, s.prompts, wordProcessor, chrome, s.videoDialogs, transport, p.shell),
      timing(TimingContext{s.document, bridge, p.stage, p.commands, p.menus, p.modes, s.preferences,
                           s.layout, s.prompts, s.video, transport, &p.window, &p.statusText}),
      cues(CueContext{s.document, bridge, p.stage, p.commands, p.modes.Flags(), s.preferences,
                      s.video, transport, &p.notes, p.shell},
           timing.Clock(), timing.Engine()),
      videoKeys(s.document, bridge, p.stage, p.commands, p.modes.Flags(), s.video, timing,
                transport),
      keys(s.document, bridge, p.stage, p.modes.Flags(), timing, cues, format, videoKeys,
           p.commands, &p.insertMode),
      viewCommands(ViewCommandParts{p.window, p.shell, p.commands, p.panes, p.stage, p.overviewDock,
                                    p.notesDock, p.videoControlBar, p.colorBar, p.notes,
                                    p.overviewList},
                   s.document, bridge, s.layout, s.store, s.prompts, s.openUrl),
      tools(s.toolDialogs, bridge, p.shell, p.session),
      video(VideoAssemblyParts{s, bridge, p.stage, p.commands, p.modes, transport, timing,
                               modeCommands, files, videoKeys, p.shell, &p.window,
                               &p.videoControlBar, &p.speedPanel})
{
    // The document reports undoable changes by text through this callback, and undo turns them
    // into undo steps.
    DocumentHolder &doc = s.document;
    doc.setUndoCallBack([this](const QString &text) { undo.UndoCallBack(text); });
    QObject *context = &p.window;
    // Each subtitle load refreshes the character counter from the newly loaded text.
    QObject::connect(&bridge, &EditorBridge::textLoaded, context,
                     [this] { cues.UpdateCharacterCounter(); });
    // A timing tick asks for both counters at once, so the character and duration boxes never
    // disagree.
    QObject::connect(&timing, &TimingCommands::countersDue, context, [this] {
        cues.UpdateCharacterCounter();
        cues.UpdateDurationBox();
    });
    // The timing commands can make undo available, so they ask undo to re-evaluate its enabled
    // state.
    QObject::connect(&timing, &TimingCommands::undoStateDue, context,
                     [this] { undo.RefreshEnabled(); });

    files.SetProgressBar(&p.progress);
    // The main timer reads the board on every tick while no clip gives the time; the weekly
    // update check runs over its store. Both are the application's.
    timing.SetReaderBoard(s.readerBoard);
    web.UpdateWindow().SetPreferences(s.updateStore);
    QObject::connect(&files, &FileCommands::wordModeLeaveNeeded, context,
                     [&modes = p.modes] { modes.Leave(WindowMode::WordEdit); });
    // The word processor's text came back: Undo and Redo follow what it changed.
    QObject::connect(&p.modes, &EditModes::Changed, context, [this](WindowMode mode, bool on) {
        // Only leaving word edit mode refreshes undo, since that is when the word processor's
        // changes come back into the document.
        if (mode == WindowMode::WordEdit && !on)
            undo.RefreshEnabled();
    });
    QObject::connect(&files, &FileCommands::readerResyncDue, context,
                     [this] { timing.ResyncReader(); });

    SubtitleEditor &editor = subtitleEditor(p.stage);
    // Editing offers an undo step only while the bridge holds a subtitle. Clearing or emptying the
    // editor therefore records nothing.
    QObject::connect(&editor, &SubtitleEditor::edited, context, [this] {
        if (bridge.HoldsSubtitle())
            undo.OfferUndo();
    });
    const ModeFlags &modes = p.modes.Flags();
    // modes is captured by reference to the live flags, so each wrap check uses the display mode
    // in force at that moment.
    editor.Model().SetLineWrapCallBack(
        [this, &modes](const QString &line, bool &tooLong, bool closedCaption, int &overCount) {
            checks.CueChecker().LineWrapCallBack(line, tooLong, closedCaption, overCount,
                                                 modes.DisplayMode);
        });
    // Every typed character goes to the key commands, which update what depends on the keystroke.
    QObject::connect(&editor, &SubtitleEditor::characterTyped, context,
                     [this] { keys.KeyPress(); });

    // The thumbnails lie on the stage, whose coordinates the layout gives.
    modeCommands.ThumbnailParent = &p.stage;

    // Run after every member is constructed, because the overview's lambdas call into bridge,
    // overviewPopup and the registry.
    wireOverview(*this, s, p);

    // While a recording runs, the commands that would disturb it wait for its end.
    p.commands.setGate([&modes = p.modes](const QString &name) { return modes.Refuses(name); });
    // The gate is installed before the areas register. Each listed area then registers its
    // commands on the shared registry, with the window as the context object.
    for (CommandArea *area : std::initializer_list<CommandArea *>{
             &search, &checks, &spell, &files, &undo, &mail, &edit, &format, &rangeFormat, &web,
             &modeCommands, &timing, &cues, &viewCommands, &tools})
        area->RegisterCommands(p.commands, context);
    // After every handler: the check items show what the commands made of the modes.
    p.modes.BindItems(p.commands);
}

// Defaulted here, where the member types are complete. Members are destroyed in reverse
// declaration order, so video goes first and bridge last.
Controllers::~Controllers() = default;

} // namespace Mq::App
