// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandregistry.h"

#include "commandicons.h"

#include <core/logging.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

namespace Mq::App {

CommandRegistry::CommandRegistry(QMainWindow *window, std::span<const CommandId> ids)
    : m_window(window), m_menuBar(new QMenuBar(window)), m_toolBar(new QToolBar(window)),
      m_placeholder(new QAction(window))
{
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    window->setMenuBar(m_menuBar);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setWindowTitle(QStringLiteral("Main toolbar"));
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    build();
    m_problems = Check(m_defined, ids);
    for (const QString &problem : std::as_const(m_problems))
        Core::LogLine(QStringLiteral("Command set: ") + problem);
}

QStringList CommandRegistry::Check(const QStringList &defined, std::span<const CommandId> ids)
{
    QStringList problems;
    QHash<QString, int> times;
    for (const QString &name : defined)
        ++times[name];
    QSet<QString> known;
    for (const CommandId &id : ids) {
        const QString name = id.Name();
        if (known.contains(name))
            problems.append(QStringLiteral("id %1 is listed twice").arg(name));
        known.insert(name);
        if (!times.contains(name))
            problems.append(QStringLiteral("id %1 is not defined").arg(name));
    }
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        if (it.value() > 1)
            problems.append(QStringLiteral("%1 is defined %2 times").arg(it.key()).arg(it.value()));
        if (!known.contains(it.key()))
            problems.append(QStringLiteral("%1 is defined without an id").arg(it.key()));
    }
    return problems;
}

QAction *CommandRegistry::action(CommandId id) const
{
    if (QAction *a = m_actions.value(id.Name()))
        return a;
    return m_placeholder;
}

QMenu *CommandRegistry::menu(CommandId id) const
{
    return action(id)->menu();
}

void CommandRegistry::bind(CommandId id, QObject *context, std::function<void()> handler)
{
    QAction *a = m_actions.value(id.Name());
    if (!a)
        return; // reported by Problems
    ++m_handlers[a->objectName()];
    QObject::connect(a, &QAction::triggered, context,
                     [handler = std::move(handler)] { handler(); });
}

QAction *CommandRegistry::enter(QAction *a)
{
    m_defined.append(a->objectName());
    m_actions.insert(a->objectName(), a);
    return a;
}

QAction *CommandRegistry::add(QMenu *menu, const char *name, const QString &caption,
                              const char *shortcut, bool checkable)
{
    auto *a = new QAction(caption, m_window);
    a->setObjectName(QString::fromLatin1(name));
    if (shortcut)
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    a->setCheckable(checkable);
    menu->addAction(a);
    enter(a);
    m_parents.append({a->objectName(), menu->menuAction()->objectName()});
    return a;
}

QMenu *CommandRegistry::addGroup(const char *name, const QString &caption)
{
    return named(m_menuBar->addMenu(caption), name);
}

QMenu *CommandRegistry::named(QMenu *menu, const char *name)
{
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    enter(menu->menuAction());
    auto *owner = qobject_cast<QMenu *>(menu->parentWidget());
    m_parents.append(
        {menu->menuAction()->objectName(), owner ? owner->menuAction()->objectName() : QString()});
    return menu;
}

QAction *CommandRegistry::addButton(const char *name, const QString &caption, const QString &hint)
{
    QAction *a = m_toolBar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    enter(a);
    return a;
}

void CommandRegistry::build()
{
    QMenu *file = addGroup("MenuGroupFile", QStringLiteral("&File"));
    add(file, "FileNew", QStringLiteral("&New"), "Ctrl+N");
    add(file, "FileOpen", QStringLiteral("&Open..."), "Ctrl+O");
    named(file->addMenu(QStringLiteral("&Reopen")), "FileReopen");
    add(file, "FileSave", QStringLiteral("&Save"), "Ctrl+S");
    add(file, "FileSaveAs", QStringLiteral("Save &as..."));
    add(file, "FileProperties", QStringLiteral("P&roperties"));
    add(file, "FileAppendfile", QStringLiteral("A&ppend file..."));
    add(file, "FileReadalternatefile", QStringLiteral("Read a&lternate file..."));
    add(file, "FileAutoSaveRecovery", QStringLiteral("Recover &backup..."));
    add(file, "FileImport", QStringLiteral("&Import..."));
    add(file, "FileExport", QStringLiteral("&Export..."));
    add(file, "FilePrint", QStringLiteral("&Print..."), "Ctrl+P");
    add(file, "FilePrintPreview", QStringLiteral("Print pre&view..."));
    file->addSeparator();
    QMenu *sendTo = named(file->addMenu(QStringLiteral("Send to")), "FileSendTo");
    add(sendTo, "TBItem2", QStringLiteral("No predefined recipient"));
    add(sendTo, "FileSendToNew", QStringLiteral("New recipient.."))
        ->setToolTip(QStringLiteral("Press shift to delete existing recipients"));
    QAction *mru = sendTo->addSeparator();
    mru->setObjectName(QStringLiteral("TBMRUListItem1"));
    enter(mru);
    add(file, "FileEditFlipBidiMode", QStringLiteral("Flip bidi mode"));
    file->addSeparator();
    add(file, "FileExit", QStringLiteral("E&xit"));

    QMenu *edit = addGroup("MenuGroupEdit", QStringLiteral("&Edit"));
    add(edit, "EditUndo", QStringLiteral("&Undo"), "Ctrl+Z");
    add(edit, "EditRedo", QStringLiteral("&Redo"), "Ctrl+Y");
    edit->addSeparator();
    add(edit, "EditCut", QStringLiteral("&Cut"));
    add(edit, "EditCopy", QStringLiteral("&Copy"));
    add(edit, "EditPaste", QStringLiteral("&Paste"));
    add(edit, "EditDeleteRange", QStringLiteral("&Delete"));
    edit->addSeparator();
    add(edit, "EditInsert", QStringLiteral("I&nsert subtitle"));
    add(edit, "EditDelete", QStringLiteral("D&elete current subtitle"));
    add(edit, "EditDeletetext", QStringLiteral("Delete current text"));
    add(edit, "EditDeleteline", QStringLiteral("Delete current line"));
    add(edit, "EditClearLine", QStringLiteral("Clear current line"));
    add(edit, "EditInsertCharacter", QStringLiteral("Insert character from unicode list"));
    add(edit, "EditSelectNotesBox", QStringLiteral("Select notes box"));
    edit->addSeparator();
    // Selects every row of the overview list.
    add(edit, "EditSelectall", QStringLiteral("Select all"));
    add(edit, "EditSelectInCueBox", QStringLiteral("Select in cue box"));
    add(edit, "EditSelectOutCueBox", QStringLiteral("Select out cue box"));

    QMenu *search = addGroup("MenuGroupSearch", QStringLiteral("&Search"));
    add(search, "SearchFind", QStringLiteral("&Find.."));
    add(search, "SearchReplace", QStringLiteral("&Replace"));
    add(search, "SearchSearchagain", QStringLiteral("&Search again"));
    search->addSeparator();
    add(search, "SearchGotoTextnumber", QStringLiteral("&Go to text number"));
    add(search, "SearchGotoNextNote", QStringLiteral("Go to &next note"));
    add(search, "SearchGotoPreviousNote", QStringLiteral("Go to &previous note"));
    search->addSeparator();
    add(search, "SearchFindinfiles", QStringLiteral("Find in files"));
    add(search, "SearchIncrementalsearch", QStringLiteral("Incremental search"));

    QMenu *format = addGroup("MenuGroupFormat", QStringLiteral("F&ormat"));
    add(format, "FormatToggleItalic", QStringLiteral("Toggle &Italic"));
    add(format, "FormatToggleJustification", QStringLiteral("Toggle &Justification"));
    add(format, "FormatToggleLineJustification", QStringLiteral("Toggle line justification"));
    add(format, "FormatLineJustificationLeft", QStringLiteral("Line justification left"));
    add(format, "FormatLineJustificationCenter", QStringLiteral("Line justification center"));
    add(format, "FormatLineJustificationRight", QStringLiteral("Line justification right"));
    add(format, "FormatToggleEmdash", QStringLiteral("Toggle hyphen"));
    QMenu *color = named(format->addMenu(QStringLiteral("Color")), "FormatColorSubmenu");
    const char *colors[][2] = {{"FormatColorWhite", "White"},     {"FormatColorBlue", "Blue"},
                               {"FormatColorCyan", "Cyan"},       {"FormatColorGreen", "Green"},
                               {"FormatColorMagenta", "Magenta"}, {"FormatColorRed", "Red"},
                               {"FormatColorYellow", "Yellow"},   {"FormatColorBlack", "Black"}};
    for (const auto &c : colors)
        add(color, c[0], QString::fromLatin1(c[1]));
    color->addSeparator();
    add(color, "FormatColorApplyToSubtitle",
        QStringLiteral("Apply last used color to whole subtitle"));
    add(color, "FormatColorRemoveColorTag", QStringLiteral("Remove color formatting"));
    add(format, "FormatMoveLineUp", QStringLiteral("Move line up"));
    add(format, "FormatMoveLineDown", QStringLiteral("Move line down"));
    add(format, "FormatMoveLastWordDown", QStringLiteral("Move last word down"));
    add(format, "FormatMoveFirstWordUp", QStringLiteral("Move first word up"));
    add(format, "FormatToggleTextType", QStringLiteral("Toggle between normal and Teletext type"));
    add(format, "FormatSplit", QStringLiteral("&Split"));
    add(format, "FormatMerge", QStringLiteral("&Merge"));
    add(format, "FormatDeletepreviousword", QStringLiteral("Delete previous word"));
    add(format, "FormatDeletenextword1", QStringLiteral("Delete next word"));
    add(format, "FormatSpellcheck", QStringLiteral("Spell check"));
    add(format, "FormatGlobalcheck", QStringLiteral("Global &check"));
    QMenu *range = named(format->addMenu(QStringLiteral("RangeEdit")), "FormatRangeEdit");
    add(range, "FormatRangeRecut", QStringLiteral("&Recut cues"));
    add(range, "FormatRangeTimeCodeInterval", QStringLiteral("Correct Time code &interval"));
    add(range, "FormatRangeSortByIncue", QStringLiteral("&Sort by in cue"));
    add(range, "FormatRangeItalic", QStringLiteral("Set or remove &Italics"));
    add(range, "FormatCorrectItalic", QStringLiteral("&Correct italics"));
    add(range, "FormatRangeUpperLowerCase", QStringLiteral("Convert to upper or lower case"));
    add(range, "FormatRangeJustification", QStringLiteral("Set type of &Justification"));
    add(range, "FormatRangeDelete", QStringLiteral("&Delete a range"));
    add(range, "FormatRangeSetTextColor", QStringLiteral("Set font &color"));
    add(range, "FormatRangeChangeTextType", QStringLiteral("Change text &type"));
    add(range, "FormatRangeDeleteLine", QStringLiteral("Delete line"));
    format->addSeparator();
    add(format, "FormatModeLeft", QStringLiteral("Left"), nullptr, true);
    add(format, "FormatModeCentered", QStringLiteral("Centered"), nullptr, true);
    add(format, "FormatModeRight", QStringLiteral("Right"), nullptr, true);
    format->addSeparator();
    add(format, "FormatDeleteCurrentCues", QStringLiteral("&Delete current cues"));
    add(format, "FormatCaptureincue1", QStringLiteral("Capture in cue"));
    add(format, "FormatCaptureoutcue1", QStringLiteral("Capture out cue"));
    add(format, "FormatCaptureOutIncue", QStringLiteral("Capture out and in cue"));
    QMenu *override = named(format->addMenu(QStringLiteral("Override cue capturing")),
                            "FormatOverrideCueCapturing");
    add(override, "FormatOverrideCaptureInCue", QStringLiteral("Override in cue capture"));
    add(override, "FormatOverrideCaptureOutCue", QStringLiteral("Override out cue capture"));
    add(override, "FormatOverrideCaptureOutInCue",
        QStringLiteral("Override out and in cue capture"));
    add(format, "FormatFitOutToInCue", QStringLiteral("Fit previous out cue to in cue"));
    add(format, "FormatFitNextInToOutCue", QStringLiteral("Fit next in cue to out cue"));

    QMenu *modes = addGroup("MenuGroupEditModes", QStringLiteral("&Modes"));
    add(modes, "EditModesEditmode", QStringLiteral("&Edit mode"), nullptr, true)->setChecked(true);
    add(modes, "EditModesDisplayMode", QStringLiteral("&Display mode"), nullptr, true);
    add(modes, "EditModesWordEdit", QStringLiteral("&WordEdit"), nullptr, true);
    add(modes, "ModesRecordmode", QStringLiteral("&Video cache mode"), nullptr, true);
    add(modes, "EditModesFullScreen", QStringLiteral("&Full screen"), nullptr, true)
        ->setToolTip(QStringLiteral("Fullscreen"));

    QMenu *setup = addGroup("MenuGroupSetup", QStringLiteral("Se&tup"));
    add(setup, "SetupPreferences", QStringLiteral("&Preferences"));
    add(setup, "SetupKeyboardconfiguration", QStringLiteral("&Keyboard configuration"));
    add(setup, "SetupLayoutConfiguration", QStringLiteral("&Layout configuration"));
    QMenu *quick =
        named(setup->addMenu(QStringLiteral("Layout quick change")), "SetupLayoutQuickChange");
    add(quick, "SetupUpperWindow", QStringLiteral("Disable &upper window"), nullptr, true);
    add(quick, "SetupLowerWindow", QStringLiteral("Disable &lower window"), nullptr, true);
    add(quick, "SetupOverViewWindow", QStringLiteral("Disable &context window"), nullptr, true);
    add(quick, "SetupNotesWindow", QStringLiteral("Disable &Notes window"), nullptr, true);
    quick->addSeparator();
    add(quick, "SetupResetWindows", QStringLiteral("Reset windows"));
    QMenu *views = named(setup->addMenu(QStringLiteral("Show views")), "SetupShowviews1");
    add(views, "SetupShowviewsFilebar1", QStringLiteral("File bar"), nullptr, true);
    add(views, "SetupShowviewsMaintoolbar1", QStringLiteral("Main toolbar"), nullptr, true);
    add(views, "SetupShowviewsVideocachebar1", QStringLiteral("Video cache bar"), nullptr, true);
    add(views, "SetupShowviewsFormatColorBar", QStringLiteral("Color format bar"), nullptr, true);
    add(setup, "SetupShowFormattingTags", QStringLiteral("Show formatting tags"), nullptr, true);
    add(setup, "Textindent", QStringLiteral("Text &indent"), nullptr, true);
    QMenu *setupVideo = named(setup->addMenu(QStringLiteral("&Video")), "SetupVideo");
    add(setupVideo, "SetupOnOff", QStringLiteral("On/Off"));
    add(setupVideo, "SetupVideoSource", QStringLiteral("Video Source"));
    add(setupVideo, "SetupVideoFormat", QStringLiteral("Video Format"));
    add(setupVideo, "SetupVideoDisplay", QStringLiteral("Video display"));
    add(setup, "SetupVideoConfiguration", QStringLiteral("Video configuration"));

    QMenu *tools = addGroup("MenuGroupTools", QStringLiteral("Too&ls"));
    add(tools, "ToolsBatchprocessing", QStringLiteral("Batch processing"));
    add(tools, "ToolsAutoTranslate", QStringLiteral("Auto translate"));
    add(tools, "ToolsFileCompare", QStringLiteral("File compare"));

    QMenu *video = addGroup("MenuGroupVideo", QStringLiteral("&Video"));
    add(video, "VideoVideoPlay", QStringLiteral("&Play"));
    add(video, "VideoStop", QStringLiteral("&Stop"));
    add(video, "VideoRecord", QStringLiteral("&Record"));
    add(video, "VideoLiveVideoInput", QStringLiteral("Live video input"));
    add(video, "VideoFastRewind", QStringLiteral("Fast re&wind"));
    add(video, "VideoFastForward", QStringLiteral("&Fast forward"));
    add(video, "VideoFramestepforward1", QStringLiteral("Frame step forward"));
    add(video, "VideoFramestepback1", QStringLiteral("Frame step back"));
    add(video, "VideoGotoNextSceneChange", QStringLiteral("Go to next scene change"));
    add(video, "VideoGotopreviousscenechange", QStringLiteral("Go to previous scene change"));
    add(video, "VideoGotoNextUnchainedOutCue", QStringLiteral("Goto next unchained out cue"));
    add(video, "VideoJumpForward", QStringLiteral("Jump forward x frames"));
    add(video, "VideoJumpBackward", QStringLiteral("Jump backward x frames"));
    add(video, "VideoChangeSpeedForward", QStringLiteral("Increase speed"));
    add(video, "VideoChangeSpeedBackward", QStringLiteral("Decrease speed"));
    add(video, "VideoGotoLastStop", QStringLiteral("Go to last stop position"));
    add(video, "VideoJumpToInCue", QStringLiteral("Jump to in cue"));
    add(video, "VideoJumpToOutCue", QStringLiteral("Jump to out cue"));
    video->addSeparator();
    add(video, "VideoScanVideoContent", QStringLiteral("Scan video content"))
        ->setToolTip(QStringLiteral("Scans for timecode and scene change detections"));
    add(video, "VideoCorrectCuesToScenechanges", QStringLiteral("Fit cues to scene changes"));
    add(video, "VideoAdjustvideotimecode1", QStringLiteral("Adjust video time code"));
    add(video, "VideoVideofilemanager", QStringLiteral("Video clip manager"));
    add(video, "VideoCheckForDroppedFrames", QStringLiteral("Check for added frames"));
    add(video, "VideoCorrectEverything", QStringLiteral("Correct everything"));
    add(video, "VideoScanVideoAndAudioStreams", QStringLiteral("Scan video and audio streams"));
    // The video tool bar's buttons; the main window puts them on that bar.
    for (const auto &[name, caption] :
         {std::pair{"VideoPlayButton", "Play"}, std::pair{"VideoStopButton", "Stop"},
          std::pair{"VideoFastRewindButton", "Fast rewind"},
          std::pair{"VideoFastForwardButton", "Fast forward"},
          std::pair{"VideoRecordButton", "Record"}, std::pair{"VideoLiveButton", "Live video"},
          std::pair{"VideoVideoManagerButton", "Video clip manager"}}) {
        auto *a = new QAction(QString::fromLatin1(caption), m_window);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(a->text());
        enter(a);
    }

    QMenu *help = addGroup("MenuGroupHelp", QStringLiteral("&Help"));
    add(help, "Index1", QStringLiteral("&Index"));
    add(help, "HelpIndexsearch", QStringLiteral("Index &search"));
    help->addSeparator();
    add(help, "HelpViewChangelog", QStringLiteral("View &changelog"));
    add(help, "HelpOpenLogfile", QStringLiteral("View logfile"));
    add(help, "HelpUpdateProgram", QStringLiteral("&Update program"));
    add(help, "HelpInspectItem", QStringLiteral("InspectItem"));
    QMenu *sizes = named(help->addMenu(QStringLiteral("Change size")), "HelpChangeSize");
    for (const char *size : {"1200x1000", "1024x768", "800x600", "640x480"}) {
        const QString caption =
            QString::fromLatin1(size).replace(QLatin1Char('x'), QStringLiteral(" x "));
        add(sizes, (QByteArray("HelpChangeSize") + size).constData(), caption);
    }
    help->addSeparator();
    add(help, "HelpAbout", QStringLiteral("&About"));
    add(help, "Test", QStringLiteral("Test"));

    addButton("ToolbarOpenButton", QStringLiteral("Open"), QStringLiteral("Open a file"));
    addButton("ToolbarSaveButton", QStringLiteral("Save"), QStringLiteral("Save the file"));
    m_toolBar->addSeparator();
    addButton("EditUndoButton", QStringLiteral("Undo"), QString());
    addButton("EditRedoButton", QStringLiteral("Redo"), QString());
    m_toolBar->addSeparator();
    addButton("EditCutButton", QStringLiteral("Cut"), QStringLiteral("Cut"));
    addButton("EditCopyButton", QStringLiteral("Copy"), QStringLiteral("Copy"));
    addButton("EditPasteButton", QStringLiteral("Paste"), QStringLiteral("Paste"));
    addButton("EditDeleteRangeButton", QStringLiteral("Delete"), QStringLiteral("Delete a range"));
    addButton("FormatToggleItalicButton", QStringLiteral("Italic"),
              QStringLiteral("Toggle italic"));
    addButton("FormatToggleJustificationButton", QStringLiteral("Justify"),
              QStringLiteral("Toggle justification"));
    m_toolBar->addSeparator();
    // The colour format bar's buttons; the main window puts them on that bar.
    for (const auto &[name, caption] :
         {std::pair{"ColorSelectionFontButton", "Font color"},
          std::pair{"FormatColorApplyToSubtitleButton", "Apply last used color to whole subtitle"},
          std::pair{"FormatColorRemoveColorTagButton", "Remove color formatting"}}) {
        auto *a = new QAction(QString::fromLatin1(caption), m_window);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(a->text());
        enter(a);
    }
    addButton("FormatSpellcheckButton", QStringLiteral("Spell"),
              QStringLiteral("Perform a spell check"));
    addButton("FormatGlobalcheckButton", QStringLiteral("Check"),
              QStringLiteral("Perform a global check"));
    addButton("DisplayModeButton", QStringLiteral("Display"), QStringLiteral("Display mode"))
        ->setCheckable(true);
    addButton("WordModeButton", QStringLiteral("Word"), QStringLiteral("Word edit mode"))
        ->setEnabled(false);
    for (QAction *a : std::as_const(m_actions)) {
        if (const QIcon icon = CommandIcon(a->objectName()); !icon.isNull())
            a->setIcon(icon);
    }
}

void CommandRegistry::hide(const QString &name)
{
    QAction *a = find(name);
    if (!a || m_hiddenFrom.contains(name))
        return;
    // A whole menu of the menu bar leaves the bar, also where another menu offers it as well.
    const bool menuGroup = a->menu() && m_menuBar->actions().contains(a);
    QMenu *owner = nullptr;
    for (QObject *o : a->associatedObjects()) {
        if (auto *m = qobject_cast<QMenu *>(o); m && !menuGroup)
            owner = m;
    }
    QMenuBar *bar = nullptr;
    if (!owner) {
        for (QObject *o : a->associatedObjects()) {
            if (auto *b = qobject_cast<QMenuBar *>(o))
                bar = b;
        }
    }
    QWidget *container = owner ? static_cast<QWidget *>(owner) : static_cast<QWidget *>(bar);
    if (!container)
        return;
    const QList<QAction *> siblings = container->actions();
    const qsizetype at = siblings.indexOf(a);
    m_hiddenBefore.insert(name, at + 1 < siblings.size() ? siblings[at + 1] : nullptr);
    m_hiddenFrom.insert(name, owner);
    container->removeAction(a);
    // Still on the window, so its shortcut works while it is out of sight.
    m_window->addAction(a);
}

void CommandRegistry::show(const QString &name)
{
    if (!m_hiddenFrom.contains(name))
        return;
    QAction *a = find(name);
    QMenu *owner = m_hiddenFrom.take(name);
    QAction *before = m_hiddenBefore.take(name);
    m_window->removeAction(a);
    QWidget *container = owner ? static_cast<QWidget *>(owner) : static_cast<QWidget *>(m_menuBar);
    if (before && container->actions().contains(before))
        container->insertAction(before, a);
    else
        container->addAction(a);
}

void CommandRegistry::showAll()
{
    const QStringList hidden = m_hiddenFrom.keys();
    for (const QString &name : hidden)
        show(name);
    for (QAction *a : std::as_const(m_actions))
        a->setVisible(true);
}

Hotkeys::MenuTree CommandRegistry::Tree() const
{
    std::function<QList<Hotkeys::MenuNode>(const QString &)> children = [&](const QString &parent) {
        QList<Hotkeys::MenuNode> nodes;
        for (const auto &[name, owner] : m_parents) {
            if (owner != parent)
                continue;
            QAction *a = find(name);
            nodes.append({name, a, a->isVisible() && !isHidden(name), children(name)});
        }
        return nodes;
    };
    return children(QString());
}

} // namespace Mq::App
