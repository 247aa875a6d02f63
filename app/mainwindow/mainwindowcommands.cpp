// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's window, help and tool commands: the pane toggles' reset, the layout dialog,
// the help viewer, About, the change log, the window sizes and the text direction.
#include "commandregistry.h"
#include "commands/filecommands.h"
#include "editorbridge.h"
#include "logoform.h"
#include "mainwindow.h"
#include "stage.h"

#include <app/layout/layoutsettings.h>
#include <app/layout/widgets/layoutform.h>
#include <app/overview/widgets/overviewlist.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <platform/help/helpwindow.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFile>
#include <QUrl>

#include <utility>

namespace Mq::App {

namespace {

// The folder the help viewer reads, under the data folder; both help commands open the shared
// viewer on it.
QString helpFolder()
{
    return Core::GetDataFolder() + QStringLiteral("/help");
}

} // namespace

void TForm1::wireWindowCommands()
{
    // The changelog command opens its file through this member, and its boolean result decides
    // whether the warning is shown.
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // Each binding ties a command id to this window and a handler.
    auto on = [this](CommandId name, std::function<void()> handler) {
        m_commands->bind(name, this, std::move(handler));
    };
    on(Cmd::SetupResetWindows, [this] { SetupResetWindowsClick(); });
    on(Cmd::SetupLayoutConfiguration, [this] { SetupLayoutConfigurationClick(); });
    on(Cmd::Index1, [] { Platform::Help::HelpWindow::showShared(helpFolder(), 0); });
    on(Cmd::HelpIndexsearch,
       [] { Platform::Help::HelpWindow::showShared(helpFolder(), 0)->showIndex(); });
    // The About dialog is modal and lives on the stack, so it is gone once exec returns.
    on(Cmd::HelpAbout, [this] {
        TAboutForm about(this);
        about.exec();
    });
    on(Cmd::HelpViewChangelog, [this] { HelpViewChangelogClick(); });
    on(Cmd::FileEditFlipBidiMode, [this] { FileEditFlipBidiModeClick(); });
    // One binding per size; the init-captures copy each pair into its own handler, so
    // HelpChangeSize800x600 calls ChangeSize(800, 600).
    for (const auto &[name, w, h] : {std::tuple{Cmd::HelpChangeSize1200x1000, 1200, 1000},
                                     std::tuple{Cmd::HelpChangeSize1024x768, 1024, 768},
                                     std::tuple{Cmd::HelpChangeSize800x600, 800, 600},
                                     std::tuple{Cmd::HelpChangeSize640x480, 640, 480}})
        on(name, [this, w = w, h = h] { ChangeSize(w, h); });
}

// Both dock panes are switched back on and taken out of floating before docking.
void TForm1::SetupResetWindowsClick()
{
    m_panes.SetOff(Pane::Overview, false);
    m_panes.SetOff(Pane::Notes, false);
    m_overviewDock->setFloating(false);
    m_notesDock->setFloating(false);
    // The overview dock goes to the right area first; the split then places the notes dock below
    // it.
    addDockWidget(Qt::RightDockWidgetArea, m_overviewDock);
    splitDockWidget(m_overviewDock, m_notesDock, Qt::Vertical);
    // The pane state is applied before the dock heights are read below.
    applyWindowToggles();
    // The list takes the right dock's height less the notes window's.
    const int total = m_overviewDock->height() + m_notesDock->height();
    // The notes window gets its size hint, but at least 60 and at most a third of the total. Total
    // 600 with hint 250 gives clamp(250, 60, 200) = 200, and the list gets 400. Total 120 gives an
    // upper bound of max(60, 40) = 60.
    const int notes = std::clamp(m_notesDock->sizeHint().height(), 60, std::max(60, total / 3));
    // max(1, …) keeps the list at least one pixel tall when the notes height takes all of the
    // total.
    resizeDocks({m_overviewDock, m_notesDock}, {std::max(1, total - notes), notes}, Qt::Vertical);
    SetupForm();
}

void TForm1::SetupLayoutConfigurationClick()
{
    // The editor is stored before the dialog opens, only when the bridge holds a subtitle.
    if (m_c->bridge.HoldsSubtitle())
        m_c->files.StoreEditor();
    Core::TRegistryManager &store = m_services.store;
    Widgets::TLayoutForm form(m_services.layout, store, m_services.prompts, this);
    // The same pairs fill the boxes before the dialog and read them back after it.
    const std::pair<Pane, QCheckBox *> boxes[] = {{Pane::Upper, form.DisableUpper},
                                                  {Pane::Lower, form.DisableLower},
                                                  {Pane::Overview, form.DisableOverview},
                                                  {Pane::Notes, form.DisableNotesWindow}};
    for (const auto &[pane, box] : boxes)
        box->setChecked(m_panes.IsOff(pane));
    // The time bar is not a Pane; its switch lives only in the store.
    form.DisableTimeBar->setChecked(store.TimeBarWindowOff);
    // Every change shows at once.
    form.Changed = [this] {
        applyFonts();
        SetupForm();
        ForceUpdateOnOverviewWindow();
    };
    form.exec();

    // Read back whatever way the dialog closed; the result of exec is not checked.
    for (const auto &[pane, box] : boxes)
        m_panes.SetOff(pane, box->isChecked());
    store.TimeBarWindowOff = form.DisableTimeBar->isChecked();
    // The store mirrors three of the pane flags; the notes pane's state is kept only in m_panes
    // here.
    store.UpperPreviewWindowOff = form.DisableUpper->isChecked();
    store.LowerPreviewWindowOff = form.DisableLower->isChecked();
    store.OverViewWindowOff = form.DisableOverview->isChecked();
    applyWindowToggles();
    applyFonts();
    ForceRedraw();
    ForceUpdateOnOverviewWindow();
}

void TForm1::applyFonts()
{
    // A bold copy of the layout font goes to the editor and to each preview box.
    QFont font(m_services.layout.Font);
    font.setBold(true);
    m_stage->editor()->widget()->setFont(font);
    for (IEditorControl *box : m_stage->previewBoxes())
        box->widget()->setFont(font);
}

void TForm1::HelpViewChangelogClick()
{
    const QString file = Core::GetDataFolder() + QStringLiteral("/changelog.txt");
    // A missing file and a refused open both end in the same warning, which names the path.
    if (!QFile::exists(file) || !OpenUrl(QUrl::fromLocalFile(file)))
        m_services.prompts.message(Platform::Prompts::Kind::Warning,
                                   QStringLiteral("The change log could not be opened: ") + file,
                                   Platform::Prompts::Button::Ok);
}

void TForm1::FileEditFlipBidiModeClick()
{
    // Any direction other than right-to-left flips to right-to-left. It is set app-wide and on
    // this window, then the form is laid out again.
    const Qt::LayoutDirection next =
        layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    QGuiApplication::setLayoutDirection(next);
    setLayoutDirection(next);
    SetupForm();
}

// The frame is the difference between the frame geometry and the client size. With a frame of
// 1216x1039 around 1200x1000, the frame is 16x39, and 1024x768 becomes resize(1008, 729).
void TForm1::ChangeSize(int width, int height)
{
    // The size is the whole window's, frame included.
    const QSize frame = frameGeometry().size() - size();
    // Restored to normal first, so a maximized or full-screen window takes the new position and
    // size.
    showNormal();
    move(0, 0);
    resize(width - frame.width(), height - frame.height());
}

} // namespace Mq::App
