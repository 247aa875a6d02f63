// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandregistry.h"

#include <core/logging.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace Mq::App {

CommandRegistry::CommandRegistry(QMainWindow *window)
    : m_window(window), m_menuBar(new QMenuBar(window)), m_toolBar(new QToolBar(window))
{
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    window->setMenuBar(m_menuBar);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setWindowTitle(QStringLiteral("Main toolbar"));
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    build();
}

QMenu *CommandRegistry::menu(const QString &name) const
{
    QAction *a = action(name);
    return a ? a->menu() : nullptr;
}

void CommandRegistry::bind(const char *name, QObject *context, std::function<void()> handler)
{
    QAction *a = action(QString::fromLatin1(name));
    if (!a) {
        Core::LogLine(QStringLiteral("No command named ") + QString::fromLatin1(name));
        return;
    }
    QObject::connect(a, &QAction::triggered, context,
                     [handler = std::move(handler)] { handler(); });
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
    m_actions.insert(a->objectName(), a);
    return a;
}

QMenu *CommandRegistry::addGroup(const char *name, const QString &caption)
{
    QMenu *menu = m_menuBar->addMenu(caption);
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    m_actions.insert(menu->menuAction()->objectName(), menu->menuAction());
    return menu;
}

QAction *CommandRegistry::addButton(const char *name, const QString &caption, const QString &hint)
{
    QAction *a = m_toolBar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    m_actions.insert(a->objectName(), a);
    return a;
}

void CommandRegistry::build()
{
    QMenu *file = addGroup("MenuGroupFile", QStringLiteral("&File"));
    add(file, "FileNew", QStringLiteral("&New"), "Ctrl+N");
    add(file, "FileOpen", QStringLiteral("&Open..."), "Ctrl+O");
    QMenu *reopen = file->addMenu(QStringLiteral("&Reopen"));
    reopen->menuAction()->setObjectName(QStringLiteral("FileReopen"));
    m_actions.insert(QStringLiteral("FileReopen"), reopen->menuAction());
    add(file, "FileSave", QStringLiteral("&Save"), "Ctrl+S");
    add(file, "FileSaveAs", QStringLiteral("Save &as..."));
    file->addSeparator();
    QMenu *sendTo = file->addMenu(QStringLiteral("Send to"));
    sendTo->menuAction()->setObjectName(QStringLiteral("FileSendTo"));
    m_actions.insert(QStringLiteral("FileSendTo"), sendTo->menuAction());
    add(sendTo, "TBItem2", QStringLiteral("No predefined recipient"));
    add(sendTo, "FileSendToNew", QStringLiteral("New recipient.."))
        ->setToolTip(QStringLiteral("Press shift to delete existing recipients"));
    QAction *mru = sendTo->addSeparator();
    mru->setObjectName(QStringLiteral("TBMRUListItem1"));
    m_actions.insert(mru->objectName(), mru);
    add(file, "FileEditFlipBidiMode", QStringLiteral("Flip bidi mode"));
    file->addSeparator();
    add(file, "FileExit", QStringLiteral("E&xit"));

    QMenu *edit = addGroup("MenuGroupEdit", QStringLiteral("&Edit"));
    add(edit, "EditUndo", QStringLiteral("&Undo"), "Ctrl+Z");
    add(edit, "EditRedo", QStringLiteral("&Redo"), "Ctrl+Y");
    edit->addSeparator();
    // Selects the rows of the overview list, which is not there yet.
    add(edit, "EditSelectall", QStringLiteral("Select all"))->setEnabled(false);

    QMenu *search = addGroup("MenuGroupSearch", QStringLiteral("&Search"));
    add(search, "SearchFindinfiles", QStringLiteral("Find in files"));
    add(search, "SearchIncrementalsearch", QStringLiteral("Incremental search"));

    QMenu *format = addGroup("MenuGroupFormat", QStringLiteral("F&ormat"));
    add(format, "FormatModeLeft", QStringLiteral("Left"), nullptr, true);
    add(format, "FormatModeCentered", QStringLiteral("Centered"), nullptr, true);
    add(format, "FormatModeRight", QStringLiteral("Right"), nullptr, true);

    QMenu *modes = addGroup("MenuGroupEditModes", QStringLiteral("&Modes"));
    add(modes, "EditModesDisplayMode", QStringLiteral("Display mode"), nullptr, true)
        ->setEnabled(false);

    QMenu *setup = addGroup("MenuGroupSetup", QStringLiteral("Se&tup"));
    add(setup, "SetupPreferences", QStringLiteral("&Preferences"));
    add(setup, "SetupKeyboardconfiguration", QStringLiteral("&Keyboard configuration"))
        ->setEnabled(false); // no hot-key dialog yet
    QMenu *quick = setup->addMenu(QStringLiteral("Layout quick change"));
    quick->menuAction()->setObjectName(QStringLiteral("SetupLayoutQuickChange"));
    m_actions.insert(quick->menuAction()->objectName(), quick->menuAction());
    add(quick, "SetupUpperWindow", QStringLiteral("Disable &upper window"), nullptr, true);
    add(quick, "SetupLowerWindow", QStringLiteral("Disable &lower window"), nullptr, true);
    add(quick, "SetupOverViewWindow", QStringLiteral("Disable &context window"), nullptr, true);
    add(quick, "SetupNotesWindow", QStringLiteral("Disable &Notes window"), nullptr, true);
    QMenu *views = setup->addMenu(QStringLiteral("Show views"));
    views->menuAction()->setObjectName(QStringLiteral("SetupShowviews1"));
    m_actions.insert(views->menuAction()->objectName(), views->menuAction());
    add(views, "SetupShowviewsFilebar1", QStringLiteral("File bar"), nullptr, true);
    add(views, "SetupShowviewsMaintoolbar1", QStringLiteral("Main toolbar"), nullptr, true);
    add(views, "SetupShowviewsVideocachebar1", QStringLiteral("Video cache bar"), nullptr, true);
    add(views, "SetupShowviewsFormatColorBar", QStringLiteral("Color format bar"), nullptr, true);
    add(setup, "SetupShowFormattingTags", QStringLiteral("Show formatting tags"), nullptr, true);
    add(setup, "SetupVideo", QStringLiteral("Video"));

    QMenu *tools = addGroup("MenuGroupTools", QStringLiteral("T&ools"));
    add(tools, "ToolsAutoTranslate", QStringLiteral("Auto translate"));
    add(tools, "ToolsFileCompare", QStringLiteral("File compare"));

    QMenu *video = addGroup("MenuGroupVideo", QStringLiteral("&Video"));
    add(video, "VideoCheckForDroppedFrames", QStringLiteral("Check for dropped frames"));
    add(video, "VideoCorrectEverything", QStringLiteral("Correct everything"));
    add(video, "VideoScanVideoAndAudioStreams", QStringLiteral("Scan video and audio streams"));

    QMenu *help = addGroup("MenuGroupHelp", QStringLiteral("&Help"));
    add(help, "HelpOpenLogfile", QStringLiteral("View logfile"));
    add(help, "HelpInspectItem", QStringLiteral("InspectItem"));
    add(help, "HelpChangeSize", QStringLiteral("Change size"));
    add(help, "Test", QStringLiteral("Test"));

    addButton("ToolbarOpenButton", QStringLiteral("Open"), QStringLiteral("Open a file"));
    addButton("ToolbarSaveButton", QStringLiteral("Save"), QStringLiteral("Save the file"));
    m_toolBar->addSeparator();
    addButton("EditUndoButton", QStringLiteral("Undo"), QString());
    addButton("EditRedoButton", QStringLiteral("Redo"), QString());
    m_toolBar->addSeparator();
    addButton("FormatSpellcheckButton", QStringLiteral("Spell"),
              QStringLiteral("Perform a spell check"))
        ->setEnabled(false);
    addButton("DisplayModeButton", QStringLiteral("Display"), QStringLiteral("Display mode"))
        ->setEnabled(false);
    addButton("WordModeButton", QStringLiteral("Word"), QStringLiteral("Word edit mode"))
        ->setEnabled(false);
}

void CommandRegistry::hide(const QString &name)
{
    QAction *a = action(name);
    if (!a || m_hiddenFrom.contains(name))
        return;
    QMenu *owner = nullptr;
    for (QObject *o : a->associatedObjects()) {
        if (auto *m = qobject_cast<QMenu *>(o))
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
    QAction *a = action(name);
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

} // namespace Mq::App
