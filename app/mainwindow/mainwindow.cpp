// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "commandregistry.h"
#include "commands/filecommands.h"
#include "commands/modecommands.h"
#include "commands/videocommands.h"
#include "menustate.h"
#include "stage.h"
#include "subtitleeditor.h"
#include "videoassembly.h"
#include "windowsettings.h"

#include <app/layout/layoutengine.h>
#include <app/layout/layoutsettings.h>
#include <app/overview/widgets/notespanel.h>
#include <app/overview/widgets/overviewlist.h>
#include <app/preferences/preferences.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <core/framerate.h>
#include <core/logging.h>
#include <core/settings/registrymanager.h>
#include <core/timecode.h>
#include <core/widgets/progressframe.h>
#include <core/widgets/tcedit.h>
#include <platform/help/helptopics.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace Mq::App {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;

namespace {

QString fpsText()
{
    return QStringLiteral("FPS: ") + QString::number(Core::GetFrameRate(), 'f', 3);
}

} // namespace

TForm1::TForm1(const MainWindowServices &services) : m_services(services)
{
    Core::LogLine(QStringLiteral("TForm1.FormCreate() - started"));
    setObjectName(QStringLiteral("Form1"));
    SetCaption();

    m_commands = std::make_unique<CommandRegistry>(this);
    m_menuState = std::make_unique<MenuState>(m_commands->menuBar(), m_commands->toolBar());
    QWidget *video = m_services.videoArea ? m_services.videoArea : new QWidget;
    if (!m_services.videoArea) {
        video->setAutoFillBackground(true);
        QPalette pal = video->palette();
        pal.setColor(QPalette::Window, Qt::black);
        video->setPalette(pal);
    }
    m_stage = new Stage(video, this);
    setCentralWidget(m_stage);
    buildDocks();
    buildStatusBar();

    const auto make = [](WindowMessage id) {
        return std::make_unique<Core::TSimpleMsgObj>(int32_t(id));
    };
    m_stopVideoMsg = make(WindowMessage::StopVideo);
    m_recordVideoMsg = make(WindowMessage::RecordVideo);
    m_resetVideoHandlerMsg = make(WindowMessage::ResetVideoHandler);
    m_insertTextMsg = make(WindowMessage::InsertText);
    m_frameRateChangedMsg = make(WindowMessage::FrameRateChanged);

    m_c = std::make_unique<Controllers>(m_services, WindowParts{*this,
                                                                *this,
                                                                m_session,
                                                                m_modes,
                                                                *m_commands,
                                                                *m_menuState,
                                                                *m_stage,
                                                                *video,
                                                                *m_notes,
                                                                *m_progress,
                                                                *m_panels[0],
                                                                *m_panels[1],
                                                                *m_panels[3],
                                                                *m_diagnostics[0],
                                                                *m_insertTextMsg,
                                                                m_panes,
                                                                *m_overviewDock,
                                                                *m_notesDock,
                                                                *m_videoControlBar,
                                                                *m_colorBar,
                                                                *m_overviewList,
                                                                *m_notesPanel});
    connect(&m_c->files, &FileCommands::documentLoaded, this, [this] { documentLoaded(); });
    connect(&m_c->files, &FileCommands::captionChanged, this, [this] { SetCaption(); });
    connect(&m_c->bridge, &EditorBridge::followVideo, this, &TForm1::followVideo);
    connect(&m_c->checks, &CheckCommands::preferencesShown, this, &TForm1::ApplyPreferences);
    m_overviewDock->setWindowTitle(QStringLiteral("Context window"));
    m_services.document.setView(m_overviewModel.get());
    // Their close buttons are "Disable context window" and "Disable notes window"; only a close
    // event means the subtitler closed one: exit, full screen and tabbing hide them as well.
    m_overviewDock->installEventFilter(this);
    m_notesDock->installEventFilter(this);
    wireCommands();

    Core::TRegistryManager &store = m_services.store;
    m_resetWindowsPending = RestoreWindowPlacement(*this, store);
    m_commands->showAll();
    m_c->mail.Load(store.hive());
    for (Pane pane : AllPanes)
        m_panes.BindItem(pane, m_commands->action(PaneCommandName(pane)));
    m_panes.SetOff(Pane::Notes, m_notesDock->isHidden());
    m_panes.SetOff(Pane::Overview, store.OverViewWindowOff);
    m_panes.SetOff(Pane::Lower, store.LowerPreviewWindowOff);
    m_panes.SetOff(Pane::Upper, store.UpperPreviewWindowOff);
    m_c->windowCommands.ApplyPaneToggles();
    m_stage->leftIndent()->setValue(store.ListboxLeftIndent);
    m_stage->rightIndent()->setValue(store.ListboxRightIndent);
    m_c->windowCommands.SetupShowviewsPopup();

    for (auto *msg : {m_stopVideoMsg.get(), m_recordVideoMsg.get(), m_resetVideoHandlerMsg.get(),
                      m_insertTextMsg.get(), m_frameRateChangedMsg.get()})
        msg->Subscribe(this);
    m_stage->Resized = [this] {
        if (m_closing || !m_initialized)
            return;
        if (IVideoHandler *v = m_services.video.get())
            v->ResizeVideoWindow();
        ForceRedraw();
        if (m_resetWindowsPending) {
            m_resetWindowsPending = false;
            m_overviewDock->setFloating(false);
            m_notesDock->setFloating(false);
        }
    };
    m_stage->editor()->widget()->installEventFilter(this);
    wireCueBoxes();
    // Help topics by area (the help folder's context table); F1 finds the nearest one.
    namespace Help = Platform::Help;
    Help::setTopic(this, Help::TopicEditor);
    Help::setTopic(m_overviewDock, Help::TopicOverview);
    Help::setTopic(m_notesDock, Help::TopicNotes);
    for (IEditorControl *box : m_stage->previewBoxes())
        Help::setTopic(box->widget(), Help::TopicPreview);
    Help::setTopic(video, Help::TopicVideo);
    Help::setTopic(m_stage->runningbar(), Help::TopicTimeBar);
    // The cue boxes, the running time and the duration box.
    for (Core::Widgets::TTCEdit *box : m_stage->cueBoxes())
        Help::setTopic(box, Help::TopicCueBoxes);
    Help::setTopic(m_stage->durationBox(), Help::TopicCueBoxes);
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
    delete m_overviewDock;
}

VideoCommands &TForm1::Video() const
{
    return m_c->video.Commands();
}

double TForm1::clipAspect() const
{
    const IVideoHandler *v = m_services.video.get();
    return v ? v->ClipDisplayAspect() : 0;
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

QLabel *TForm1::StatusPanel(int index) const
{
    return index >= 0 && index < 4 ? m_panels[index] : nullptr;
}

Core::TSimpleMsgObj &TForm1::Message(WindowMessage id)
{
    switch (id) {
    case WindowMessage::StopVideo:
        return *m_stopVideoMsg;
    case WindowMessage::RecordVideo:
        return *m_recordVideoMsg;
    case WindowMessage::ResetVideoHandler:
        return *m_resetVideoHandlerMsg;
    case WindowMessage::FrameRateChanged:
        return *m_frameRateChangedMsg;
    case WindowMessage::InsertText:
        break;
    }
    return *m_insertTextMsg;
}

void TForm1::buildDocks()
{
    m_overviewDock = new QDockWidget(QStringLiteral("Context"), this);
    m_overviewDock->setObjectName(QStringLiteral("OverViewToolWindow"));
    DocumentHolder &holder = m_services.document;
    m_overviewModel = std::make_unique<Overview::OverviewModel>(
        [&holder]() -> const Core::TMemManager & { return holder.current(); });
    m_overviewList =
        new Overview::OverviewList(*m_overviewModel, m_modes.DisplayMode, m_overviewDock);
    m_overviewDock->setWidget(m_overviewList);
    addDockWidget(Qt::RightDockWidgetArea, m_overviewDock);
    m_notesDock = new QDockWidget(QStringLiteral("Notes"), this);
    m_notesDock->setObjectName(QStringLiteral("NotesToolWindow"));
    m_notesPanel = new Overview::NotesPanel(m_notesDock);
    m_notes = m_notesPanel->memo();
    m_notesDock->setWidget(m_notesPanel);
    addDockWidget(Qt::RightDockWidgetArea, m_notesDock);
    m_videoControlBar = new QToolBar(QStringLiteral("Video cache bar"), this);
    m_videoControlBar->setObjectName(QStringLiteral("ToolBarVideoControl"));
    addToolBar(Qt::BottomToolBarArea, m_videoControlBar);
    m_colorBar = new QToolBar(QStringLiteral("Color format bar"), this);
    m_colorBar->setObjectName(QStringLiteral("TBColorSelection"));
    addToolBar(Qt::TopToolBarArea, m_colorBar);
    // The "Font color" button drops down the colour items and applies the last one chosen.
    auto *colors = new QMenu(m_colorBar);
    for (const FontColor &c : FontColors())
        colors->addAction(m_commands->action(c.name));
    QAction *fontButton = m_commands->action(Cmd::ColorSelectionFontButton);
    fontButton->setMenu(colors);
    m_colorBar->addAction(fontButton);
    if (auto *tb = qobject_cast<QToolButton *>(m_colorBar->widgetForAction(fontButton)))
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    m_colorBar->addAction(m_commands->action(Cmd::FormatColorApplyToSubtitleButton));
    m_colorBar->addAction(m_commands->action(Cmd::FormatColorRemoveColorTagButton));
}

void TForm1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 2) {
            m_progress = new QProgressBar(bar);
            m_progress->setObjectName(QStringLiteral("ProgressBar1"));
            m_progress->setRange(0, 100);
            m_progress->setValue(0);
            m_progress->setMaximumWidth(200);
            bar->addPermanentWidget(m_progress);
            continue;
        }
        bar->addPermanentWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    m_panels[1]->setText(QStringLiteral("Insert"));
    m_panels[3]->installEventFilter(this);
    m_panels[3]->setCursor(Qt::PointingHandCursor);
    // The rate shown follows its owner, whoever changed it (preferences, a clip, a script).
    connect(&Core::FrameRate::Instance(), &Core::FrameRate::Changed, this,
            [this] { m_panels[3]->setText(fpsText()); });
    for (int i = 0; i < 3; ++i) {
        // Diagnostic labels the video handler writes to; never on screen.
        m_diagnostics[i] = new QLabel(this);
        m_diagnostics[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_diagnostics[i]->hide();
    }
}

void TForm1::wireCommands()
{
    m_commands->bind(Cmd::SetupPreferences, this, [this] {
        m_c->bridge.GemTekst(m_services.document.current().GetCurrent());
        m_services.toolDialogs.ShowPreferences(QString());
        ApplyPreferences();
    });
    connect(&m_services.document, &DocumentHolder::documentReplaced, this, [this] {
        // A new document brings its own (empty) undo lists.
        m_c->undo.RefreshEnabled();
        if (m_initialized)
            m_c->bridge.HentTekst(m_services.document.current().GetCurrent(), true);
    });
}

void TForm1::wireCueBoxes()
{
    const char *roles[5] = {"Out cue of the previous subtitle", "In cue", "Out cue",
                            "In cue of the next subtitle", "Running time"};
    const auto boxes = m_stage->cueBoxes();
    for (int i = 0; i < 5; ++i) {
        Core::Widgets::TTCEdit *box = boxes[size_t(i)];
        box->setToolTip(QString::fromLatin1(roles[i]));
        // Return ends the entry: typing and paging go on in the editor, never in the box, where
        // Page Down would step the cue.
        connect(box, &QLineEdit::returnPressed, this,
                [this] { m_stage->editor()->widget()->setFocus(Qt::OtherFocusReason); });
    }
}

void TForm1::InitializeAfterProjectFormsAreCreated()
{
    Core::LogLine(QStringLiteral("TForm1.InitializeAfterProjectFormsAreCreated() - started"));
    const LayoutSettings &layout = m_services.layout;
    applyDashSettings();
    QFont font(m_services.store.FontName);
    font.setBold(true);
    m_stage->editor()->widget()->setFont(font);
    for (IEditorControl *box : m_stage->previewBoxes())
        box->widget()->setFont(font);
    m_notes->setFont(QFont(m_services.store.FontName, layout.OverViewFontSize));
    m_commands->hideListed();
    m_c->undo.RefreshEnabled();
    // The first out cue without an undo step, so a fresh start has nothing to undo.
    Core::TMemManager &doc = m_services.document.current();
    const int32_t firstOut = m_services.preferences.DefaultFirstOutCueMs();
    if (firstOut >= 0)
        doc.InsertTime(0, firstOut, false, 0);
    m_c->bridge.ClearEdit();
    m_modes = ModeFlags{};
    m_videoControlBar->hide();
    m_c->bridge.HentTekst(0, true);
    m_session.Modified = false;
    m_panels[3]->setText(fpsText());
    m_c->bridge.SetEditPos(11, 0);
    QAction *tags = m_commands->action(Cmd::SetupShowFormattingTags);
    tags->setChecked(true); // set and applied, not toggled
    ForceRedraw();
    m_c->timing.resume(); // Timer1 runs from here to the end
    Core::LogLine(QStringLiteral("InitializeAfterProjectFormsAreCreated() - Finished"));
}

void TForm1::ShowFirstDocument()
{
    SetCaption();
    m_c->bridge.HentTekst(0, true);
    m_c->bridge.HentPreviewTekst(0);
}

void TForm1::FinishStartup()
{
    // Set in every case, so that a start without a file still re-lays out on resize.
    m_initialized = true;
    resizeDocks({m_overviewDock, m_notesDock},
                {m_services.store.MylistboxWidth, m_services.store.MylistboxWidth}, Qt::Horizontal);
    SetupForm();
    activateWindow();
    m_stage->editor()->widget()->setFocus();
    m_c->bridge.DisplayCursor();
}

void TForm1::documentLoaded()
{
    SetCaption();
    ForceUpdateOnOverviewWindow();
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
    m_stage->fillInput(in);
    in.variant = layout.ViewPortLayout;
    in.ratioText = layout.VideoWindowScaling;
    in.fullScreen = m_modes.FullScreen;
    in.clipAspect = m_layoutClipAspect = clipAspect();
    if (in.fullScreen) {
        // Kept in screen coordinates when full screen was entered; the layout works in the
        // stage's, so the picture is centred on the screen wherever the stage starts.
        const QPoint origin = m_stage->mapToGlobal(QPoint(0, 0));
        in.desktopRect = m_c->modeCommands.DesktopRect().translated(-origin);
        in.fullScreenRect = m_c->modeCommands.FullScreenRect().translated(-origin);
    }
    // Full screen hides the preview boxes: their rows would push the picture down.
    in.upperOff = in.fullScreen || m_panes.IsOff(Pane::Upper);
    in.lowerOff = in.fullScreen || m_panes.IsOff(Pane::Lower);
    in.timeBarShown = !m_services.store.TimeBarWindowOff;
    const QList<QLabel *> &thumbnails = m_c->modeCommands.Thumbnails();
    in.thumbnails = int(thumbnails.size());
    m_stage->runningbar()->setVisible(in.timeBarShown);
    const LayoutResult r = ComputeLayout(in);
    m_stage->apply(r, layout);
    for (qsizetype i = 0; i < thumbnails.size() && i < r.thumbnails.size(); ++i) {
        if (r.thumbnails[i].isEmpty())
            thumbnails[i]->hide();
        else
            thumbnails[i]->setGeometry(r.thumbnails[i]);
    }
    QAction *tags = m_commands->action(Cmd::SetupShowFormattingTags);
    m_stage->setTagsShown(tags->isChecked());
    m_services.document.current().SetCentreRow(layout.OverviewCenterFocusedSubtitle);
    m_overviewList->setColors(Overview::ColorsFromLayout(layout));
    m_overviewList->setListFont(QFont(layout.Font, layout.OverViewFontSize));
    m_panels[3]->setText(fpsText());
}

void TForm1::ForceRedraw()
{
    // The reload below reads the document: what was typed since the last store goes in first,
    // or a resize would throw it away. A cleared editor (a mode switch in progress) holds no
    // subtitle, and storing it would wipe the current one.
    if (!m_modes.DisplayMode && m_initialized && m_c->bridge.HoldsSubtitle())
        m_c->files.StoreEditor();
    SetupForm();
    const int current = m_services.document.current().GetCurrent();
    const QScopedValueRollback<bool> redrawing(m_redrawing, true);
    m_c->bridge.HentTekst(current, true);
    m_c->bridge.HentPreviewTekst(current);
    m_stage->editor()->widget()->update();
}

void TForm1::ApplyPreferences()
{
    double rate = Core::GetFrameRate();
    if (ParseFrameRate(m_services.preferences.FPS, rate))
        Core::FrameRate::Instance().Set(rate, Core::FrameRate::Source::Preferences);
    m_panels[3]->setText(fpsText());
    applyDashSettings();
    m_c->files.AutoSavePreferencesChanged();
    m_services.toolDialogs.PreferencesApplied();
    SetupForm();
}

void TForm1::applyDashSettings()
{
    const Preferences &p = m_services.preferences;
    m_dashSpacing = p.DashWithSpace ? QStringLiteral(" ") : QString();
    m_dashCharacter = p.GetDashCharacter();
}

void TForm1::GoToSubtitle(int index)
{
    Core::TMemManager &doc = m_services.document.current();
    if (index < 0 || index >= doc.Count())
        return;
    m_c->bridge.GemTekst(doc.GetCurrent());
    doc.SetCurrent(index);
    m_c->bridge.HentTekst(index, true);
    m_c->bridge.HentPreviewTekst(index);
}

void TForm1::ForceUpdateOnOverviewWindow()
{
    m_overviewModel->forceUpdate();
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
    m_panels[0]->setText(text);
}

QPoint TForm1::DialogPlace() const
{
    return m_stage->mapToGlobal(QPoint(0, 0));
}

void TForm1::RefreshOverview()
{
    ForceUpdateOnOverviewWindow();
}

void TForm1::SetOverviewEnabled(bool on)
{
    m_overviewDock->setEnabled(on);
}

void TForm1::SetVideoControlsVisible(bool on)
{
    m_videoControlBar->setVisible(on);
    // The menu was taken out of the menu bar at start-up; it goes back while the mode is on.
    if (on)
        m_commands->show(QStringLiteral("MenuGroupVideo"));
    else
        m_commands->hide(QStringLiteral("MenuGroupVideo"));
    if (QAction *menu = m_commands->action(Cmd::MenuGroupVideo))
        menu->setVisible(on);
}

void TForm1::SetEditorVisible(bool on)
{
    QWidget *editor = m_stage->editor()->widget();
    editor->setVisible(on);
    if (on)
        editor->setFocus();
}

void TForm1::followVideo(int index, bool stopInThumbnailMode)
{
    IVideoHandler *video = m_services.video.get();
    if (m_redrawing || !m_modes.ClipPlayback || !video || m_c->transport.FollowSuppressed())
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
    auto checked = [this](CommandId name) { return m_commands->action(name)->isChecked(); };
    store.OverViewWindowOff = m_panes.IsOff(Pane::Overview);
    store.LowerPreviewWindowOff = m_panes.IsOff(Pane::Lower);
    store.UpperPreviewWindowOff = m_panes.IsOff(Pane::Upper);
    store.ListboxLeftIndent = m_stage->leftIndent()->value();
    store.ListboxRightIndent = m_stage->rightIndent()->value();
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
    if (m_modes.Recording) {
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
    if (watched == m_panels[3] && event->type() == QEvent::MouseButtonPress) {
        // StatusBar1Panel3Click: the preferences at their time-code page.
        m_c->bridge.GemTekst(m_services.document.current().GetCurrent());
        m_services.toolDialogs.ShowPreferences(QStringLiteral("Time code"));
        ApplyPreferences();
        return true;
    }
    if (watched == m_stage->editor()->widget() && m_c->keys.EditorEvent(event))
        return true;
    if ((watched == m_overviewDock || watched == m_notesDock) && event->type() == QEvent::Close &&
        !m_closing) {
        // The item's own handler, whether or not a mode has disabled the menu.
        m_panes.SetOff(watched == m_overviewDock ? Pane::Overview : Pane::Notes, true);
        m_c->windowCommands.ApplyPaneToggles();
        SetupForm();
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::onMessage(int id, Core::TSimpleMsgObj &message)
{
    switch (WindowMessage(id)) {
    case WindowMessage::StopVideo:
        WMStopVideo();
        break;
    case WindowMessage::RecordVideo:
        WMRecordVideo();
        break;
    case WindowMessage::ResetVideoHandler:
        WMResetVideoHandler();
        break;
    case WindowMessage::FrameRateChanged:
        WMFrameRateChanged();
        break;
    case WindowMessage::InsertText:
        WMInsertText(message.Text());
        break;
    }
}

void TForm1::WMStopVideo()
{
    // A recording ends through the stop command, which closes the status window and opens the
    // recorded clip.
    if (m_modes.Recording) {
        m_c->transport.Stop();
        return;
    }
    if (IVideoHandler *v = m_services.video.get())
        v->Stop();
}

void TForm1::WMRecordVideo()
{
    Video().VideoRecordClick(false);
}

void TForm1::WMResetVideoHandler()
{
    m_services.video.destroy();
    if (m_services.video.create())
        m_services.video.get()->StartPreview();
}

void TForm1::WMFrameRateChanged()
{
    IVideoHandler *v = m_services.video.get();
    if (!v || v->PlayState() == Media::StateNoGraph)
        return;
    m_services.prompts.message(
        Kind::Information, QStringLiteral("Framerate changed, timecodes have been regenerated."),
        Button::Ok);
    v->GenerateTimeCodes();
}

void TForm1::WMInsertText(const QString &text)
{
    IEditorControl *editor = m_stage->editor();
    // Nothing goes into an editor that shows display mode or cannot be typed into.
    if (text.isEmpty() || m_modes.DisplayMode || editor->ReadOnly() ||
        !editor->widget()->isEnabled())
        return;
    editor->InsertAtCaret(text);
}

} // namespace Mq::App
