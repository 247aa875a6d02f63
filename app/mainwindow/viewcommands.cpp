// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewcommands.h"

#include "commandregistry.h"
#include "commands/windowids.h"
#include "editorbridge.h"
#include "logoform.h"
#include "menulayout.h"
#include "panetoggles.h"
#include "stage.h"
#include "windowsettings.h"
#include "windowshell.h"

#include <app/layout/layoutsettings.h>
#include <app/layout/widgets/layoutform.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/startup/documentholder.h>
#include <core/logging.h>
#include <core/memmanager.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <platform/help/helpwindow.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <tuple>

namespace Mq::App {

namespace {

QString helpFolder()
{
    // The help window is always opened on the data folder's help subfolder.
    return Core::GetDataFolder() + QStringLiteral("/help");
}

} // namespace

// Every argument is kept by reference, the URL opener included, so the caller's objects must
// outlive this one.
ViewCommands::ViewCommands(const ViewCommandParts &parts, DocumentHolder &document,
                           EditorBridge &bridge, LayoutSettings &layout,
                           Core::TRegistryManager &store, Platform::Prompts::Prompts &prompts,
                           const UrlOpener &openUrl)
    : m_p(parts), m_document(document), m_bridge(bridge), m_layout(layout), m_store(store),
      m_prompts(prompts), m_openUrl(openUrl)
{}

void ViewCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    // Binds each handler with the same context object, so all of them are released together with
    // it.
    auto on = [&commands, context](CommandId name, std::function<void()> handler) {
        commands.bind(name, context, std::move(handler));
    };
    IWindowShell &shell = m_p.shell;
    on(Cmd::EditSelectall, [this] { m_p.overviewList.selectAllRows(); });
    on(Cmd::HelpInspectItem, [this] { HelpInspectItemClick(); });
    on(Cmd::HelpOpenLogfile, [this] { m_openUrl(QUrl::fromLocalFile(Core::LogFilePath())); });
    // Both the upper and the lower toggle reapply all four panes, not just their own, and then lay
    // the window out again.
    for (CommandId name : {Cmd::SetupUpperWindow, Cmd::SetupLowerWindow}) {
        on(name, [this, &shell] {
            ApplyPaneToggles();
            shell.Relayout();
        });
    }
    // A list or notes window enabled again comes back docked where it belongs.
    for (Pane pane : {Pane::Overview, Pane::Notes}) {
        // Resetting the windows turns both the list and the notes window on, so enabling either
        // one also brings back the other, docked on the right.
        on(PaneCommandName(pane), [this, &shell, pane] {
            if (!m_p.panes.IsOff(pane)) {
                SetupResetWindowsClick();
                return;
            }
            ApplyPaneToggles();
            shell.Relayout();
        });
    }

    // The check marks are refreshed each time the menu is about to open, so they follow bars that
    // were shown or hidden some other way.
    QObject::connect(commands.menu(Cmd::SetupShowviews1), &QMenu::aboutToShow, context,
                     [this] { SetupShowviewsPopup(); });
    on(Cmd::SetupShowviewsFilebar1, [&commands, &shell] {
        // The item never hides the menu bar.
        commands.action(Cmd::SetupShowviewsFilebar1).setChecked(true);
        commands.menuBar()->setVisible(true);
        shell.Relayout();
    });
    // Each View item is paired with the tool bar it shows or hides.
    const std::pair<CommandId, QToolBar *> bars[] = {
        {Cmd::SetupShowviewsMaintoolbar1, commands.toolBar()},
        {Cmd::SetupShowviewsVideocachebar1, &m_p.videoControlBar},
        {Cmd::SetupShowviewsFormatColorBar, &m_p.colorBar},
    };
    for (const auto &[name, bar] : bars) {
        QAction *item = &commands.action(name);
        // bar = bar copies the structured binding into the lambda, because C++17 lambdas cannot
        // capture structured bindings directly. The item's checked state, already toggled by the
        // trigger, decides whether the bar is shown.
        on(name, [&shell, item, bar = bar] {
            bar->setVisible(item->isChecked());
            shell.Relayout();
        });
    }
    // Toggling formatting tags only needs a new layout; the action is connected directly instead
    // of through on.
    QObject::connect(&commands.action(Cmd::SetupShowFormattingTags), &QAction::triggered, context,
                     [&shell] { shell.Relayout(); });

    on(Cmd::SetupResetWindows, [this] { SetupResetWindowsClick(); });
    on(Cmd::SetupLayoutConfiguration, [this] { SetupLayoutConfigurationClick(); });
    on(Cmd::Index1, [] { Platform::Help::HelpWindow::showShared(helpFolder(), 0); });
    on(Cmd::HelpIndexsearch,
       [] { Platform::Help::HelpWindow::showShared(helpFolder(), 0)->showIndex(); });
    on(Cmd::HelpAbout, [this] {
        // Modal dialog on the stack, destroyed once exec returns.
        TAboutForm about(&m_p.window);
        about.exec();
    });
    on(Cmd::HelpViewChangelog, [this] { HelpViewChangelogClick(); });
    on(Cmd::FileEditFlipBidiMode, [this] { FileEditFlipBidiModeClick(); });
    // Each tuple makes one size command. w = w and h = h copy the sizes into the lambda.
    for (const auto &[name, w, h] : {std::tuple{Cmd::HelpChangeSize1200x1000, 1200, 1000},
                                     std::tuple{Cmd::HelpChangeSize1024x768, 1024, 768},
                                     std::tuple{Cmd::HelpChangeSize800x600, 800, 600},
                                     std::tuple{Cmd::HelpChangeSize640x480, 640, 480}})
        on(name, [this, w = w, h = h] { ChangeSize(w, h); });
}

void ViewCommands::ApplyPaneToggles()
{
    m_p.stage.setUpperBoxesVisible(!m_p.panes.IsOff(Pane::Upper));
    m_p.stage.setLowerBoxesVisible(!m_p.panes.IsOff(Pane::Lower));
    m_p.overviewDock.setVisible(!m_p.panes.IsOff(Pane::Overview));
    m_p.notesDock.setVisible(!m_p.panes.IsOff(Pane::Notes));
}

void ViewCommands::SetupShowviewsPopup()
{
    CommandRegistry &c = m_p.commands;
    // isHidden is true only for a widget that was explicitly hidden, so a bar that has not been
    // shown yet but was never hidden counts as shown.
    const std::pair<CommandId, bool> shown[] = {
        {Cmd::SetupShowviewsFilebar1, !c.menuBar()->isHidden()},
        {Cmd::SetupShowviewsMaintoolbar1, !c.toolBar()->isHidden()},
        {Cmd::SetupShowviewsVideocachebar1, !m_p.videoControlBar.isHidden()},
        {Cmd::SetupShowviewsFormatColorBar, !m_p.colorBar.isHidden()}};
    for (const auto &[name, on] : shown) {
        c.action(name).setChecked(on);
    }
}

void ViewCommands::SetupResetWindowsClick()
{
    QDockWidget &overview = m_p.overviewDock;
    QDockWidget &notes = m_p.notesDock;
    m_p.panes.SetOff(Pane::Overview, false);
    m_p.panes.SetOff(Pane::Notes, false);
    overview.setFloating(false);
    notes.setFloating(false);
    // addDockWidget moves the list back to the right dock from wherever it was; splitDockWidget
    // then places the notes window below it.
    m_p.window.addDockWidget(Qt::RightDockWidgetArea, &overview);
    m_p.window.splitDockWidget(&overview, &notes, Qt::Vertical);
    ApplyPaneToggles();
    // The list takes the right dock's height less the notes window's.
    const int total = overview.height() + notes.height();
    // The notes window gets its size hint, kept between 60 and a third of the total; max(60, …)
    // keeps clamp's upper bound at or above its lower one. Example: total 600 with hint 150 gives
    // notes 150 and list 450. Total 120 gives notes 60 and list 60. Total 0 gives notes 60 and
    // list 1.
    const int notesHeight = std::clamp(notes.sizeHint().height(), 60, std::max(60, total / 3));
    m_p.window.resizeDocks({&overview, &notes}, {std::max(1, total - notesHeight), notesHeight},
                           Qt::Vertical);
    m_p.shell.Relayout();
}

void ViewCommands::SetupLayoutConfigurationClick()
{
    // Any subtitle held in the editor is stored before the dialog can change the layout under it.
    if (m_bridge.HoldsSubtitle())
        m_p.shell.StoreEditor();
    Widgets::TLayoutForm form(m_layout, m_store, m_prompts, &m_p.window);
    // Each checkbox is the Disable box for one pane, so checked means the pane is off.
    const std::pair<Pane, QCheckBox *> boxes[] = {{Pane::Upper, form.DisableUpper},
                                                  {Pane::Lower, form.DisableLower},
                                                  {Pane::Overview, form.DisableOverview},
                                                  {Pane::Notes, form.DisableNotesWindow}};
    for (const auto &[pane, box] : boxes)
        box->setChecked(m_p.panes.IsOff(pane));
    form.DisableTimeBar->setChecked(m_store.TimeBarWindowOff);
    // Every change shows at once.
    QObject::connect(&form, &Widgets::TLayoutForm::settingsChanged, &form, [this] {
        applyFonts();
        m_p.shell.Relayout();
        m_p.shell.RefreshOverview();
    });
    form.exec();

    // The boxes are read back and stored whether the dialog was accepted or closed.
    for (const auto &[pane, box] : boxes)
        m_p.panes.SetOff(pane, box->isChecked());
    m_store.TimeBarWindowOff = form.DisableTimeBar->isChecked();
    StorePanes(m_p.panes, m_store);
    ApplyPaneToggles();
    applyFonts();
    m_p.shell.ForceRedraw();
    m_p.shell.RefreshOverview();
}

void ViewCommands::applyFonts()
{
    // The editor and every preview box get a bold copy of the layout font.
    QFont font(m_layout.Font);
    font.setBold(true);
    m_p.stage.editor()->widget()->setFont(font);
    for (IEditorControl *box : m_p.stage.previewBoxes())
        box->widget()->setFont(font);
}

void ViewCommands::HelpViewChangelogClick()
{
    const QString file = Core::GetDataFolder() + QStringLiteral("/changelog.txt");
    // If the file is missing, the opener is never called. The warning shows either way: when the
    // file is missing or when the opener returns false.
    if (!QFile::exists(file) || !m_openUrl(QUrl::fromLocalFile(file)))
        m_prompts.message(Platform::Prompts::Kind::Warning,
                          QStringLiteral("The change log could not be opened: ") + file,
                          Platform::Prompts::Button::Ok);
}

void ViewCommands::HelpInspectItemClick()
{
    Core::TMemManager &doc = m_document.current();
    // Takes the current item of whichever document is current now.
    const Core::MQText &t = doc.At(doc.GetCurrent());
    // The two bottom rows (10 and 11); there is no row 12.
    m_p.notes.setPlainText(t.Lines[10] + t.Lines[11]);
}

void ViewCommands::FileEditFlipBidiModeClick()
{
    // Any direction other than right-to-left becomes right-to-left, so repeated calls flip between
    // the two.
    const Qt::LayoutDirection next =
        m_p.window.layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    // The direction is set both for the whole application and explicitly on the window.
    QGuiApplication::setLayoutDirection(next);
    m_p.window.setLayoutDirection(next);
    m_p.shell.Relayout();
}

void ViewCommands::ChangeSize(int width, int height)
{
    // The size is the whole window's, frame included.
    QMainWindow &w = m_p.window;
    // Frame size is the outer size less the client size. Example: an outer 1216×1039 around a
    // 1200×1000 client gives a 16×39 frame, so a request for 1024×768 resizes the client to
    // 1008×729.
    const QSize frame = w.frameGeometry().size() - w.size();
    // The window leaves the maximized or full-screen state before being moved and resized.
    w.showNormal();
    w.move(0, 0);
    w.resize(width - frame.width(), height - frame.height());
}

} // namespace Mq::App
