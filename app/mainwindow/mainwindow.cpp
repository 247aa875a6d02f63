// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "commandregistry.h"
#include "commands/filecommands.h"
#include "commands/formatids.h"
#include "commands/modeids.h"
#include "commands/videocommands.h"
#include "commands/windowids.h"
#include "menulayout.h"
#include "menustate.h"
#include "stage.h"
#include "subtitleeditor.h"
#include "videoassembly.h"
#include "windowsettings.h"

#include <app/layout/layoutengine.h>
#include <app/layout/layoutsettings.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/framerate.h>
#include <core/logging.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/widgets/progressframe.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace Mq::App {

TForm1::TForm1(const MainWindowServices &services) : m_services(services)
{
    Core::LogLine(QStringLiteral("TForm1.FormCreate() - started"));
    setObjectName(QStringLiteral("Form1"));
    SetCaption();

    m_commands = std::make_unique<CommandRegistry>(this);
    m_menuState = std::make_unique<MenuState>(m_commands->menuBar(), m_commands->toolBar());
    m_w = BuildWindowWidgets(*this, *m_commands, m_services.document, m_modes.Flags().DisplayMode,
                             m_services.videoArea);
    m_messages = std::make_unique<WindowMessages>(m_services.video, m_services.prompts,
                                                  m_modes.Flags(), *m_w.stage->editor());

    m_c = std::make_unique<Controllers>(m_services,
                                        WindowParts{*this,
                                                    *this,
                                                    m_session,
                                                    m_modes,
                                                    *m_commands,
                                                    *m_menuState,
                                                    *m_w.stage,
                                                    *m_w.videoArea,
                                                    *m_w.notes,
                                                    *m_w.progress,
                                                    *m_w.panels[0],
                                                    *m_w.panels[1],
                                                    *m_w.panels[3],
                                                    *m_w.diagnostics[0],
                                                    m_messages->Message(WindowMessage::InsertText),
                                                    m_panes,
                                                    *m_w.overviewDock,
                                                    *m_w.notesDock,
                                                    *m_w.videoControlBar,
                                                    *m_w.colorBar,
                                                    *m_w.overviewList,
                                                    *m_w.notesPanel});
    connect(&m_c->files, &FileCommands::documentLoaded, this, [this] { documentLoaded(); });
    connect(&m_c->files, &FileCommands::captionChanged, this, [this] { SetCaption(); });
    connect(m_messages.get(), &WindowMessages::recordingStopRequested, this,
            [this] { m_c->transport.Stop(); });
    connect(m_messages.get(), &WindowMessages::recordRequested, this,
            [this] { Video().VideoRecordClick(false); });
    connect(&m_c->bridge, &EditorBridge::followVideo, this, &TForm1::followVideo);
    connect(&m_c->checks, &CheckCommands::preferencesShown, this, &TForm1::ApplyPreferences);
    m_services.document.setView(m_w.overviewModel.get());
    // Their close buttons are "Disable context window" and "Disable notes window"; only a close
    // event means the subtitler closed one: exit, full screen and tabbing hide them as well.
    m_w.overviewDock->installEventFilter(this);
    m_w.notesDock->installEventFilter(this);
    m_w.panels[3]->installEventFilter(this);
    wireCommands();

    Core::TRegistryManager &store = m_services.store;
    m_resetWindowsPending = RestoreWindowPlacement(*this, store);
    m_commands->showAll();
    m_c->mail.Load(store.hive());
    m_panes.BindItems(*m_commands);
    RestorePanes(m_panes, *m_w.notesDock, store);
    m_c->viewCommands.ApplyPaneToggles();
    m_w.stage->leftIndent()->setValue(store.ListboxLeftIndent);
    m_w.stage->rightIndent()->setValue(store.ListboxRightIndent);
    m_c->viewCommands.SetupShowviewsPopup();

    connect(m_w.stage, &Stage::resized, this, &TForm1::stageResized);
    m_w.stage->editor()->widget()->installEventFilter(this);
    // The least size the layout rules allow (WMWindowPosChanging).
    setMinimumSize(store.MylistboxWidth + 300,
                   style()->pixelMetric(QStyle::PM_TitleBarHeight) + 220);
    Core::LogLine(QStringLiteral("TForm1.FormCreate() - Finished"));
}

TForm1::~TForm1()
{
    // The holder outlives the window: it must not call back into the destroyed controllers.
    m_services.document.setUndoCallBack({});
    m_services.document.setView(nullptr);
    // The list refers to the overview model, a member that goes before the child widgets do.
    delete m_w.overviewDock;
}

double TForm1::clipAspect() const
{
    const IVideoHandler *v = m_services.video.get();
    return v ? v->ClipDisplayAspect() : 0;
}

void TForm1::stageResized()
{
    if (m_closing || !m_initialized)
        return;
    if (IVideoHandler *v = m_services.video.get())
        v->ResizeVideoWindow();
    ForceRedraw();
    if (m_resetWindowsPending) {
        m_resetWindowsPending = false;
        m_w.overviewDock->setFloating(false);
        m_w.notesDock->setFloating(false);
    }
}

void TForm1::RelayoutForClip()
{
    if (!m_closing && m_initialized && clipAspect() != m_layoutClipAspect)
        SetupForm();
}

QStringList &TForm1::RecentFiles()
{
    return m_services.store.RecentFiles;
}

void TForm1::wireCommands()
{
    m_commands->bind(Cmd::SetupPreferences, this, [this] { showPreferences(QString()); });
    connect(&m_services.document, &DocumentHolder::documentReplaced, this, [this] {
        // A new document brings its own (empty) undo lists.
        m_c->undo.RefreshEnabled();
        if (m_initialized)
            m_c->bridge.HentTekst(m_services.document.current().GetCurrent(), true);
    });
}

void TForm1::InitializeAfterProjectFormsAreCreated()
{
    Core::LogLine(QStringLiteral("TForm1.InitializeAfterProjectFormsAreCreated() - started"));
    const LayoutSettings &layout = m_services.layout;
    applyDashSettings();
    QFont font(m_services.store.FontName);
    font.setBold(true);
    m_w.stage->editor()->widget()->setFont(font);
    for (IEditorControl *box : m_w.stage->previewBoxes())
        box->widget()->setFont(font);
    m_w.notes->setFont(QFont(m_services.store.FontName, layout.OverViewFontSize));
    m_commands->hideListed();
    m_c->undo.RefreshEnabled();
    // The first out cue without an undo step, so a fresh start has nothing to undo.
    Core::TMemManager &doc = m_services.document.current();
    const int32_t firstOut = m_services.preferences.DefaultFirstOutCueMs();
    if (firstOut >= 0)
        doc.InsertTime(0, firstOut, false, 0);
    m_c->bridge.ClearEdit();
    m_modes.Flags() = ModeFlags{};
    m_w.videoControlBar->hide();
    m_c->bridge.HentTekst(0, true);
    m_session.Modified = false;
    m_w.panels[3]->setText(FrameRateText());
    m_c->bridge.SetEditPos(11, 0);
    QAction *tags = &m_commands->action(Cmd::SetupShowFormattingTags);
    tags->setChecked(true); // set and applied, not toggled
    ForceRedraw();
    m_c->timing.resume(); // Timer1 runs from here to the end
    Core::LogLine(QStringLiteral("InitializeAfterProjectFormsAreCreated() - Finished"));
}

void TForm1::ShowFirstDocument()
{
    SetCaption();
    m_c->bridge.ShowStored(0);
}

void TForm1::ShowChangedDocument()
{
    m_c->bridge.ShowStored(m_services.document.current().GetCurrent());
    RefreshOverview();
}

void TForm1::FinishStartup()
{
    // Set in every case, so that a start without a file still re-lays out on resize.
    m_initialized = true;
    resizeDocks({m_w.overviewDock, m_w.notesDock},
                {m_services.store.MylistboxWidth, m_services.store.MylistboxWidth}, Qt::Horizontal);
    SetupForm();
    activateWindow();
    m_w.stage->editor()->widget()->setFocus();
    m_c->bridge.DisplayCursor();
}

void TForm1::documentLoaded()
{
    SetCaption();
    RefreshOverview();
    m_c->bridge.HentTekst(0, true);
    m_c->bridge.HentPreviewTekst(0);
    SetupForm();
}

void TForm1::SetCaption()
{
    setWindowTitle(m_session.FileName);
}

void TForm1::SetupForm()
{
    const LayoutSettings &layout = m_services.layout;
    LayoutInput in;
    m_w.stage->fillInput(in);
    in.variant = layout.ViewPortLayout;
    in.ratioText = layout.VideoWindowScaling;
    in.fullScreen = m_modes.Flags().FullScreen;
    in.clipAspect = m_layoutClipAspect = clipAspect();
    if (in.fullScreen) {
        // Kept in screen coordinates when full screen was entered; the layout works in the
        // stage's, so the picture is centred on the screen wherever the stage starts.
        const QPoint origin = m_w.stage->mapToGlobal(QPoint(0, 0));
        in.desktopRect = m_c->modeCommands.DesktopRect().translated(-origin);
        in.fullScreenRect = m_c->modeCommands.FullScreenRect().translated(-origin);
    }
    // Full screen hides the preview boxes: their rows would push the picture down.
    in.upperOff = in.fullScreen || m_panes.IsOff(Pane::Upper);
    in.lowerOff = in.fullScreen || m_panes.IsOff(Pane::Lower);
    in.timeBarShown = !m_services.store.TimeBarWindowOff;
    const QList<QLabel *> &thumbnails = m_c->modeCommands.Thumbnails();
    in.thumbnails = int(thumbnails.size());
    m_w.stage->runningbar()->setVisible(in.timeBarShown);
    const LayoutResult r = ComputeLayout(in);
    m_w.stage->apply(r, layout);
    for (qsizetype i = 0; i < thumbnails.size() && i < r.thumbnails.size(); ++i) {
        if (r.thumbnails[i].isEmpty())
            thumbnails[i]->hide();
        else
            thumbnails[i]->setGeometry(r.thumbnails[i]);
    }
    QAction *tags = &m_commands->action(Cmd::SetupShowFormattingTags);
    m_w.stage->setTagsShown(tags->isChecked());
    m_services.document.current().SetCentreRow(layout.OverviewCenterFocusedSubtitle);
    m_w.overviewList->setColors(Overview::ColorsFromLayout(layout));
    m_w.overviewList->setListFont(QFont(layout.Font, layout.OverViewFontSize));
    m_w.panels[3]->setText(FrameRateText());
}

void TForm1::ForceRedraw()
{
    // The reload below reads the document: what was typed since the last store goes in first,
    // or a resize would throw it away. A cleared editor (a mode switch in progress) holds no
    // subtitle, and storing it would wipe the current one.
    if (!m_modes.Flags().DisplayMode && m_initialized && m_c->bridge.HoldsSubtitle())
        m_c->files.StoreEditor();
    SetupForm();
    const int current = m_services.document.current().GetCurrent();
    const QScopedValueRollback<bool> redrawing(m_redrawing, true);
    m_c->bridge.HentTekst(current, true);
    m_c->bridge.HentPreviewTekst(current);
    m_w.stage->editor()->widget()->update();
}

void TForm1::ApplyPreferences()
{
    // The dialog has set the frame rate already (or refused it).
    m_w.panels[3]->setText(FrameRateText());
    applyDashSettings();
    m_c->files.AutoSavePreferencesChanged();
    m_services.toolDialogs.PreferencesApplied();
    SetupForm();
}

void TForm1::showPreferences(const QString &startPage)
{
    m_c->bridge.GemTekst(m_services.document.current().GetCurrent());
    m_services.toolDialogs.ShowPreferences(startPage, m_c->spell.Engine());
    ApplyPreferences();
}

void TForm1::applyDashSettings()
{
    const Preferences &p = m_services.preferences;
    m_dashSpacing = p.DashWithSpace ? QStringLiteral(" ") : QString();
    m_dashCharacter = p.GetDashCharacter();
}

void TForm1::StoreEditor()
{
    m_c->files.StoreEditor();
}

void TForm1::Relayout()
{
    SetupForm();
}

void TForm1::ShowStatus(const QString &text)
{
    m_w.panels[0]->setText(text);
}

QPoint TForm1::DialogPlace() const
{
    return m_w.stage->mapToGlobal(QPoint(0, 0));
}

void TForm1::RefreshOverview()
{
    m_w.overviewModel->forceUpdate();
}

void TForm1::SetOverviewEnabled(bool on)
{
    m_w.overviewDock->setEnabled(on);
}

void TForm1::SetVideoControlsVisible(bool on)
{
    m_w.videoControlBar->setVisible(on);
    // The menu was taken out of the menu bar at start-up; it goes back while the mode is on.
    on ? m_commands->show(Cmd::MenuGroupVideo.Name())
       : m_commands->hide(Cmd::MenuGroupVideo.Name());
    m_commands->action(Cmd::MenuGroupVideo).setVisible(on);
}

void TForm1::SetEditorVisible(bool on)
{
    QWidget *editor = m_w.stage->editor()->widget();
    editor->setVisible(on);
    if (on)
        editor->setFocus();
}

void TForm1::followVideo(int index, bool stopInThumbnailMode)
{
    IVideoHandler *video = m_services.video.get();
    if (m_redrawing || !m_modes.Flags().ClipPlayback || !video || m_c->transport.FollowSuppressed())
        return;
    const bool thumbnails = video->EnableStillImages();
    if (!thumbnails)
        m_c->transport.UpdateVideoAndPreviewControls();
    const int32_t in = m_services.document.current().GetTime(index, 1);
    if (index > 0 || video->HasFrameOfTimeCode(in))
        video->SeekToTimeCode(in);
    else
        video->SeekToFirstFrame();
    video = m_services.video.get();
    if (stopInThumbnailMode && thumbnails && video && video->PlayState() != Media::StateReady)
        m_c->transport.Stop();
}

void TForm1::SaveSettings()
{
    Core::TRegistryManager &store = m_services.store;
    SaveWindowPlacement(*this, store);
    m_c->mail.Save(store.hive());
    auto checked = [this](CommandId name) { return m_commands->action(name).isChecked(); };
    StorePanes(m_panes, store);
    store.ListboxLeftIndent = m_w.stage->leftIndent()->value();
    store.ListboxRightIndent = m_w.stage->rightIndent()->value();
    store.FormatMode = checked(Cmd::FormatModeLeft) ? 1 : checked(Cmd::FormatModeCentered) ? 2 : 3;
    store.SaveWindowSettings();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_c->checks.AbortWalk()) {
        // The global check waits in a loop of its own: let it unwind, then close again.
        event->ignore();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    if (m_modes.Flags().Recording) {
        // Closing would cut the take; the subtitler decides, and a stopped recording is whole.
        if (!m_services.prompts.confirm(
                QStringLiteral("A recording is running. Stop the recording and close?")) ||
            !Video().StopRecording()) {
            event->ignore();
            return;
        }
    }
    if (!m_c->files.CloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_services.video.destroy();
    event->accept();
}

void TForm1::contextMenuEvent(QContextMenuEvent *event)
{
    // FormContextPopup: the main menu at the pointer, except while the pointer is locked.
    m_c->timing.FormContextPopup(event->globalPos());
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_w.panels[3] && event->type() == QEvent::MouseButtonPress) {
        // StatusBar1Panel3Click: the preferences at their time-code page.
        showPreferences(QStringLiteral("Time code"));
        return true;
    }
    if (watched == m_w.stage->editor()->widget() && m_c->keys.EditorEvent(event))
        return true;
    if ((watched == m_w.overviewDock || watched == m_w.notesDock) &&
        event->type() == QEvent::Close && !m_closing) {
        // The item's own handler, whether or not a mode has disabled the menu.
        m_panes.SetOff(watched == m_w.overviewDock ? Pane::Overview : Pane::Notes, true);
        m_c->viewCommands.ApplyPaneToggles();
        SetupForm();
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace Mq::App
