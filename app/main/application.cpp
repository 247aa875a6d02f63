// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "boardservices.h"
#include "builtinformats.h"
#include "plugintools.h"
#include "printing.h"

#include <app/hotkeys/hotkeys.h>
#include <app/hotkeys/widgets/hotkeysform.h>
#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/filecommands.h>
#include <app/mainwindow/commands/modecommands.h>
#include <app/mainwindow/commands/spellcommands.h>
#include <app/mainwindow/commands/timingcommands.h>
#include <app/mainwindow/commands/videocommands.h>
#include <app/mainwindow/commands/webcommands.h>
#include <app/mainwindow/logoform.h>
#include <app/mainwindow/mainwindow.h>
#include <app/mainwindow/stage.h>
#include <app/preferences/preferencesio.h>
#include <app/preferences/widgets/preferencesform.h>
#include <app/startup/firstdocument.h>
#include <app/startup/runmarker.h>
#include <app/startup/virtualstore.h>
#include <app/timing/cardformboard.h>
#include <app/update/widgets/updatewindow.h>
#include <app/video/dialogs/capturedialogs.h>
#include <app/video/dialogs/devicepropertiesdialog.h>
#include <app/video/dialogs/videosettingsdialog.h>
#include <app/video/videohandler.h>
#include <app/video/widgets/modalprogressrunner.h>
#include <core/logging.h>
#include <core/settings/folders.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <core/widgets/progressform.h>
#include <core/widgets/tcedit.h>
#include <editing/compare/comparelines.h>
#include <editing/compare/widgets/compareform.h>
#include <formats/common/formatoperation.h>
#include <formats/dialogs/autosaverecoveryform.h>
#include <formats/dialogs/batchfileconvertform.h>
#include <formats/dialogs/exportform.h>
#include <formats/dialogs/importform.h>
#include <formats/dvd/philipsdvd.h>
#include <formats/plugins/pluginhost.h>
#include <formats/plugins/widgets/pluginform.h>
#include <formats/recovery/backuplist.h>
#include <formats/registry/exportfile.h>
#include <formats/registry/filefactory.h>
#include <media/widgets/videoarea.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/help/helpwindow.h>
#include <platform/instance/instancelock.h>
#include <platform/mail/mailer.h>
#include <platform/prompts/widgets/messageboxprompts.h>
#include <platform/registry/hive.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

namespace Mq::App {

// The formats' questions through the prompt service.
class PromptingFormatPrompter final : public Formats::FormatPrompter
{
public:
    explicit PromptingFormatPrompter(Platform::Prompts::Prompts &prompts) : m_prompts(prompts) {}
    bool askYesNo(const QString &question, bool defaultAnswer) override
    {
        using Platform::Prompts::Button;
        return m_prompts.message(Platform::Prompts::Kind::Confirmation, question,
                                 Button::Yes | Button::No,
                                 defaultAnswer ? Button::Yes : Button::No) == Button::Yes;
    }
    void inform(const QString &message) override { m_prompts.showMessage(message); }

private:
    Platform::Prompts::Prompts &m_prompts;
};

namespace {

// The help pages of the program's data folder (the source tree's when run from a build).
QString helpFolder()
{
    return Core::GetDataFolder() + QStringLiteral("/help");
}

// Often enough for Stop and repaints, seldom enough to cost nothing beside the work.
constexpr qint64 ProgressEventIntervalMs = 25;

// Runs a write that can stop without leaving a broken file (it replaces its file only at its end)
// under the shared progress window with Stop, above every other window and the only one taking
// input meanwhile (a second Ok of the window underneath would start another write). The write
// reports to its own operation, whose progress also moves the main window's bar; its warnings are
// handed on to op.
bool runStoppable(const QString &caption, Formats::FormatOperation &op,
                  Formats::FormatPrompter *prompter,
                  const std::function<bool(Formats::FormatOperation &)> &write)
{
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    Core::Widgets::TProgressForm progress(over);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.SetCaption(caption);
    progress.SetMin(0);
    progress.SetMax(100);
    progress.SetPosition(0);
    progress.SetRunning(true);
    progress.show();
    QCoreApplication::processEvents();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    Formats::FormatOperation stoppable(
        [&](int percent) {
            op.progress(percent);
            progress.SetPosition(percent);
            if (sinceEvents.elapsed() >= ProgressEventIntervalMs) {
                QCoreApplication::processEvents();
                sinceEvents.restart();
            }
        },
        prompter, [&] { return !progress.Running(); });
    const bool ok = write(stoppable);
    for (const QString &warning : stoppable.warnings())
        op.warn(warning);
    progress.close();
    return ok;
}

} // namespace

Application::Application(const QStringList &arguments) : m_arguments(arguments) {}

Application::Application(const QStringList &arguments, Platform::Prompts::Prompts &prompts)
    : m_arguments(arguments), m_prompts(&prompts)
{}

Application::Application(const QStringList &arguments, Platform::Prompts::Prompts &prompts,
                         const QString &pluginFolder)
    : m_arguments(arguments), m_pluginFolder(pluginFolder), m_prompts(&prompts)
{}

Application::~Application()
{
    // Whatever stop() did not free goes in the same order.
    if (m_window || m_store)
        stop();
}

void Application::start()
{
    RunSteps(StartupSteps(*this));
}

bool Application::refused() const
{
    return m_window && !m_window->Commands().Problems().isEmpty();
}

void Application::stop()
{
    RunSteps(ShutdownSteps(*this));
    // A clean end: the next start offers no recovery.
    m_runMarker.reset();
}

void Application::InitApplication()
{
    QApplication::setApplicationName(Core::ApplicationTitle);
    auto *help = new Platform::Help::HelpKeyFilter(
        [](int context) { Platform::Help::HelpWindow::showShared(helpFolder(), context); }, qApp);
    qApp->installEventFilter(help);
}

void Application::CreateInstanceLock()
{
    if (auto lock = Platform::Instance::EditorInstanceLock::acquire(); lock)
        m_lock = std::move(lock.value());
    else
        Core::LogLine(QStringLiteral("Mutex not assigned at startup, GetLastError returned: ") +
                      lock.error());
    // Per settings folder, so that runs with other settings never count.
    m_runMarker = std::make_unique<RunMarker>(Platform::Registry::Hive::defaultFolder() +
                                              QStringLiteral("/runs"));
}

void Application::CreateMainWindow()
{
    m_hive = std::make_unique<Platform::Registry::Hive>(Platform::Registry::Hive::defaultFolder());
    m_document = std::make_unique<DocumentHolder>();
    m_store = std::make_unique<Core::TRegistryManager>(
        *m_hive, QStringLiteral("\\SOFTWARE\\Marrowquill"), true);
    QString documents;
    Core::GetDocumentsFolder(documents);
    m_preferences = std::make_unique<Preferences>(documents);
    if (!m_prompts) {
        m_boxPrompts = std::make_unique<Platform::Prompts::MessageBoxPrompts>();
        m_prompts = m_boxPrompts.get();
    }
    Core::Widgets::TTCEdit::SetPrompts(m_prompts);
    m_formatPrompter = std::make_unique<PromptingFormatPrompter>(*m_prompts);
    m_formats = std::make_unique<BuiltInFormats>(*m_preferences, *m_store, m_formatPrompter.get());
    m_launcher = std::make_unique<Platform::Mail::ProcessLauncher>();
    m_mailer = std::make_unique<Platform::Mail::Mailer>(*m_launcher);
    auto *videoArea = new Media::VideoArea;
    MainWindowServices services{*m_document,
                                *m_store,
                                *m_preferences,
                                m_layout,
                                *m_prompts,
                                m_video,
                                *m_formats,
                                *m_mailer,
                                static_cast<FileDialogs &>(*this),
                                static_cast<VideoDialogs &>(*this),
                                videoArea};
    m_window = std::make_unique<TForm1>(services);
    // A command placed but not defined, or defined twice, would leave a dead or doubled menu
    // item: the registry has logged each problem; main refuses to run the editor with them.
    if (!m_window->Commands().Problems().isEmpty())
        Core::LogLine(QStringLiteral("The command set is broken; the editor does not start."));
    // Video cache mode and the video commands make the handler through the holder; the window
    // gives each new one its video area and track bar, which builds its engine once.
    m_video.setFactory([this]() -> std::unique_ptr<IVideoHandler> {
        static Video::ModalProgressRunner runner;
        Video::TVideoHandler::Options options;
        options.runner = &runner;
        return std::make_unique<Video::TVideoHandler>(*m_store, *m_prompts, options);
    });
    if (m_boxPrompts)
        m_boxPrompts->setParent(m_window.get());
    // Every read and write moves the window's progress bar; a long read shows its dialog.
    m_formats->factory().SetFileStatusCallBackProc([this](int value) { fileStatus(value); });
    m_formats->factory().SetCancelQuery(
        [this] { return m_window && m_window->Files().ReadCancelRequested(); });
}

void Application::fileStatus(int value)
{
    if (m_window)
        m_window->Files().FileStatusCallBackProc(value);
}

void Application::MigrateVirtualStore()
{
    App::MigrateVirtualStore(*m_store);
}

void Application::CreateDialogs()
{
    m_logo = std::make_unique<TLogoForm>();
    // A Qt child of the main window, which owns it; DestroyDialogs frees it early, while the
    // settings store it writes to still exists.
    m_preferencesForm =
        new Widgets::TPreferencesForm(*m_preferences, Core::GetDataFolder(), m_window.get());
    m_preferencesForm->SetPrompts(m_prompts);
    m_preferencesForm->SetHelpHandler([this] {
        Platform::Help::HelpWindow::showShared(
            helpFolder(), Platform::Help::HelpKeyFilter::contextFor(m_preferencesForm.data()));
    });
    m_preferencesForm->SetFrameRateMessage(m_window->FrameRateChangedMsg());
    m_window->ShowPreferences = [this](const QString &page) {
        if (!m_preferencesForm)
            return;
        if (!page.isEmpty())
            m_preferencesForm->SetStartPage(page);
        // The spell pages edit the engine the spell check uses (made on first use).
        m_preferencesForm->SetSpellEngine(&m_window->Spell().Engine());
        m_preferencesForm->exec();
    };
    // Owned by the main window as its Qt child.
    m_autoSaveForm = new Formats::Dialogs::TAutoSaveForm(m_window.get());
    // The export window adds its DVD format now, so it stands first in the registry; the plug-in
    // formats join these windows while the plug-ins load.
    Formats::Registry::TFileFactory &registry = m_formats->factory();
    // The pictures are drawn in the editor's font as it is at the export, whether File > Export
    // or the batch converter runs it (the batch never opens the export window). A package takes
    // seconds: it shows its progress, and Stop leaves no package (an earlier one stays).
    const auto exportDvd = [this](const QString &fileName, Core::TMemManager &document,
                                  Formats::FormatOperation &op) {
        Formats::Dvd::PhilipsDvdOptions options;
        options.fontFamily = m_window->StageArea().editor()->widget()->font().family();
        PromptingFormatPrompter prompter(*m_prompts);
        return runStoppable(QStringLiteral("Please wait while exporting..."), op, &prompter,
                            [&](Formats::FormatOperation &stoppable) {
                                return Formats::Dvd::ExportPhilipsDVD(fileName, document, options,
                                                                      stoppable);
                            });
    };
    m_exportForm =
        new Formats::Dialogs::TExportForm(registry, *m_prompts, exportDvd, m_window.get());
    m_importForm = new Formats::Dialogs::TImportForm(registry, *m_prompts, m_window.get());
    m_batchForm = new Formats::Dialogs::TBatchFileConvertForm(registry, *m_prompts, m_window.get());
    m_printing = std::make_unique<Printing>(*m_window, *m_document, *m_store, *m_prompts);
    m_boards = std::make_unique<BoardServices>(*m_store, *m_prompts);
    // The main timer reads the board on every tick while no clip gives the time.
    m_boardReader = std::make_unique<CardFormBoard>(m_boards->form());
    m_window->Timing().SetReaderBoard(m_boardReader.get());
    m_window->PreferencesApplied = [this] { m_boards->reapply(m_preferences->TimeCardAddressLB); };
    // The weekly update check starts with the store.
    m_window->Web().UpdateWindow().SetPreferences(m_store.get());
    wireVideoDialogs();
}

void Application::wireVideoDialogs()
{
    TForm1 &window = *m_window;
    m_clipManager = new Video::TVideoFileManagerForm(*m_prompts, &window);
    m_recordingStatus = new Video::TRecordingStatus(&window);
    m_postCapture = new Video::TPostCaptureConfig(*m_prompts, &window);
    VideoCommands &video = window.Video();
    video.ShowRecordingStatus = [this] {
        if (!m_recordingStatus)
            return false;
        m_recordingStatus->SetPreferences(&m_video, &m_window->Message(WindowMessage::StopVideo));
        m_recordingStatus->show();
        return true;
    };
    video.CloseRecordingStatus = [this] {
        if (m_recordingStatus)
            m_recordingStatus->Finish();
    };
}

void Application::PutHotkeys()
{
    QString userFolder;
    Core::GetUserDataFolder(userFolder);
    m_hotkeys =
        std::make_unique<Hotkeys::HotkeyConfig>(Core::GetDataFolder() + QStringLiteral("/default"),
                                                userFolder + QStringLiteral("/default"));
    m_hotkeys->Menu = [this] { return m_window->Commands().Tree(); };
    // Before the second stage hides items, so every group is listed in the dialog.
    if (auto put = m_hotkeys->PutMenuItems(); !put)
        Core::LogLine(QStringLiteral("Hot keys: ") + put.error());
    m_window->Commands().bind(Cmd::SetupKeyboardconfiguration, m_window.get(), [this] {
        Hotkeys::THotkeys dialog(*m_hotkeys, *m_prompts, m_window.get());
        dialog.execute();
    });
}

void Application::LoadPreferences()
{
    m_preferencesForm->LoadSettings(*m_store);
}

void Application::LoadLayout()
{
    LoadLayoutSettings(m_layout, *m_store);
}

void Application::OpenReader()
{
    m_boards->open();
}

void Application::InitializeSecondStage()
{
    m_window->InitializeAfterProjectFormsAreCreated();
}

void Application::LoadPlugins()
{
    // Only the program's own plug-in folder: nothing from the working folder or the user's.
    m_plugins = std::make_unique<Formats::Plugins::PluginHost>();
    m_plugins->ShowMessage = [this](const QString &message) { m_prompts->showMessage(message); };
    m_plugins->SetPreferences(
        m_window.get(), [this] { return &m_document->current(); }, m_store.get());
    m_plugins->SetFileFactory(&m_formats->factory());
    m_plugins->Factory().DoAddExport = [form = m_exportForm](auto entry) {
        form->AddFormat(std::move(entry));
    };
    m_plugins->Factory().DoAddImport = [form = m_importForm](auto entry) {
        form->AddFormat(std::move(entry));
    };
    m_plugins->Factory().FileStatusCallBackProc = [this](int value) { fileStatus(value); };
    // Every run is bounded; runs from the window can be cancelled after half a second.
    m_pluginDialog = std::make_unique<PluginRunDialog>(m_window.get());
    m_plugins->SetWatcher(m_pluginDialog.get());
    const QString folder = m_pluginFolder.isEmpty()
                               ? Formats::Plugins::PluginHost::DefaultPluginFolder()
                               : m_pluginFolder;
    const bool loaded = m_plugins->LoadPlugins(folder).ok();
    // The tools of the plug-ins that did load go into the Tools menu either way.
    m_pluginTools = std::make_unique<PluginTools>(*m_window, *m_document, *m_plugins,
                                                  m_formats->factory(), *m_prompts);
    m_pluginTools->RegisterCommands(m_window->Commands(), m_window.get());
    if (loaded)
        return;
    if (!m_boxPrompts) {
        // Prompts of a test run: the log as a message, never a window that waits.
        m_prompts->showMessage(m_plugins->Log().join(QLatin1Char('\n')));
        return;
    }
    Formats::Plugins::Widgets::TPluginForm form(m_window.get());
    form.SetLog(m_plugins->Log());
    form.exec();
}

void Application::RegisterBuiltInFormats()
{
    m_formats->RegisterBuiltInFormats(m_plugins.get());
    m_window->Commands().bind(Cmd::ToolsBatchprocessing, m_window.get(),
                              [this] { batchConvert(); });
    // ToolsFileCompareClick: the current document (the editor stored first), then file 2 at once.
    m_window->Commands().bind(Cmd::ToolsFileCompare, m_window.get(), [this] {
        m_window->Files().StoreEditor();
        Editing::CompareWidgets::TCompareForm &form = compareForm();
        form.LoadCurrentDocument(m_document->current(),
                                 m_window->StageArea().editor()->widget()->font());
        form.show();
        form.raise();
        form.OpenSecondFile();
    });
}

Formats::Dialogs::FolderPreferences Application::folders() const
{
    return {m_preferences->UseLastSelectedFolder, m_preferences->SubtitleDirectory};
}

QString Application::ChooseBackup()
{
    // The backups of the auto-save folder as it is set now.
    Formats::Dialogs::TAutoSaveRecoveryForm form(*m_prompts, m_window.get());
    form.SetPreferences(m_preferences->AutoSaveDirectory);
    form.exec();
    return form.Recover() ? form.SelectedPath() : QString();
}

void Application::Print()
{
    m_printing->Print();
}

void Application::PrintPreview()
{
    m_printing->Preview();
}

bool Application::ShowVideoConfiguration()
{
    auto *h = dynamic_cast<Video::TVideoHandler *>(m_video.get());
    if (!h || !h->IsVideoInitialized()) {
        m_prompts->message(Platform::Prompts::Kind::Error,
                           QStringLiteral("The video could not be set up, so its settings "
                                          "cannot be shown."),
                           Platform::Prompts::Button::Ok);
        return false;
    }
    Video::VideoSettingsDialog dialog(*h, *m_store, *m_prompts, m_window.get());
    return dialog.exec() == QDialog::Accepted;
}

void Application::ShowClipManager()
{
    if (!m_clipManager)
        return;
    m_clipManager->SetPreferences(&m_video, m_store.get(),
                                  &m_window->Message(WindowMessage::RecordVideo));
    m_clipManager->exec();
}

void Application::ShowPostCaptureDialog()
{
    if (!m_postCapture)
        return;
    m_postCapture->SetPreferences(&m_video);
    // A third down the main window, centred across it.
    const QRect frame = m_window->geometry();
    m_postCapture->move(frame.x() + (frame.width() - m_postCapture->width()) / 2,
                        frame.y() + frame.height() / 3);
    m_postCapture->exec();
}

void Application::ShowDriverDialog(const QString &title)
{
    auto *h = dynamic_cast<Video::TVideoHandler *>(m_video.get());
    Video::ShowDeviceProperties(h ? h->captureControls() : nullptr, title, *m_prompts,
                                m_window.get());
}

void Application::Export()
{
    m_window->Files().StoreEditor();
    m_exportForm->SetPreferences(m_plugins.get(), &m_document->current(), folders());
    // A written file can still have warnings (a picture wider than the frame, lost characters):
    // they reach the subtitler like those of a save. A failed export has said its own.
    if (m_exportForm->exec() == QDialog::Accepted)
        m_window->Files().HandleFileRoutineWarnings(m_exportForm->Warnings(), 0);
}

void Application::Import()
{
    if (m_importForm->FormatCount() == 0) {
        m_prompts->message(Platform::Prompts::Kind::Information,
                           QStringLiteral("There are no import formats: plug-ins add them."),
                           Platform::Prompts::Button::Ok);
        return;
    }
    // The import replaces the document: what was not saved is asked about first.
    if (!m_window->Files().SaveQuestion())
        return;
    auto fresh = DocumentHolder::fresh();
    m_importForm->SetPreferences(m_plugins.get(), fresh.get(), folders());
    if (m_importForm->exec() != QDialog::Accepted)
        return;
    m_window->Files().AdoptImported(std::move(fresh), m_importForm->FilePath()->text().trimmed(),
                                    m_importForm->Warnings());
}

void Application::batchConvert()
{
    m_batchForm->SetPreferences(folders());
    m_batchForm->exec();
}

Editing::CompareWidgets::TCompareForm &Application::compareForm()
{
    // Made on first use: most runs never compare, and start-up stays short.
    if (m_compareForm)
        return *m_compareForm;

    auto read = [this](const QString &file, Core::TMemManager &doc) -> Core::Result<void> {
        QStringList warnings;
        if (m_formats->Open(file, doc, warnings))
            return Core::Success();
        return Core::Error{warnings.join(QLatin1Char('\n'))};
    };
    auto imports = [this] {
        QList<Editing::Compare::ImportFormat> list;
        const Formats::Registry::TFileFactory &factory = m_formats->factory();
        for (int i = 0; i < factory.Count(); ++i) {
            const Formats::Registry::TExportFile *entry = factory.Items(i);
            if (entry && entry->PluginType == Formats::Registry::ptImportFile)
                list.append({entry->Caption, entry->FileType});
        }
        return list;
    };
    m_compareForm =
        std::make_unique<Editing::CompareWidgets::TCompareForm>(read, imports, *m_prompts);
    return *m_compareForm;
}

void Application::FinishSecondStage()
{
    Core::LogLine(QStringLiteral("Form1.InitializeAfterProjectFormsAreCreated() - Finished"));
}

void Application::ReadCommandLine()
{
    m_commandLine = ParseCommandLine(m_arguments);
}

void Application::ShowSplash()
{
    // Never longer than the splash time counted from the window's creation; with "nologo" its
    // timer runs out unseen.
    if (!m_commandLine.noLogo)
        m_logo->showAndWait();
}

void Application::ShowMainWindow()
{
    if (m_store->WinWidth < 0 || m_store->WinHeight < 0) {
        // Without a window manager (or once un-maximised) the window still covers the screen,
        // never the widgets' hint size.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_window->setGeometry(screen->availableGeometry());
        m_window->showMaximized();
    } else
        m_window->show();
    m_window->SetupForm();
}

void Application::SetupVideoHandler()
{
    // The video handler is created by video commands later; "no video handler" is a valid state.
    if (m_video.create() && m_preferences->VideoONOFF)
        m_video.get()->StartPreview();
    m_window->update();
}

void Application::OpenFirstDocument()
{
    // The file the subtitler named when starting is the one they expect: say why it did not
    // open. Remembered files that fail are passed over quietly.
    QString commandLineError;
    auto first = App::OpenFirstDocument(
        m_commandLine, m_store->RecentFiles, m_preferences->ReloadOldFile,
        [this, &commandLineError](const QString &file, Core::TMemManager &doc) {
            QString reason;
            const bool opened = m_window->Files().FileDoOpen(file, doc, reason);
            if (!opened && m_commandLine.fileFound && commandLineError.isEmpty() &&
                file == m_commandLine.file)
                commandLineError = reason.isEmpty() ? file : reason;
            return opened;
        });
    if (!commandLineError.isEmpty())
        m_window->Files().ShowLoadError(commandLineError);
    const QString ignored = IgnoredFilesMessage(m_commandLine);
    if (!ignored.isEmpty())
        m_prompts->message(Platform::Prompts::Kind::Warning, ignored,
                           Platform::Prompts::Button::Ok);
    if (!first)
        return;
    const int32_t firstOut = m_preferences->DefaultFirstOutCueMs();
    if (!first->opened && firstOut >= 0)
        first->document->InsertTime(0, firstOut, false, 0);
    m_document->replace(std::move(first->document));
    m_window->Session().FileName = first->fileName;
    m_window->Session().Modified = false;
    m_window->ShowFirstDocument();
}

void Application::FinishStartup()
{
    m_window->FinishStartup();
    // The run before this one was killed or crashed: what it had not saved is in its backups,
    // offered at once.
    if (m_runMarker && m_runMarker->EarlierRunEndedUncleanly() &&
        !Formats::Recovery::ListBackupFiles(m_preferences->AutoSaveDirectory).isEmpty())
        m_window->Files().FileAutoSaveRecoveryClick();
}

void Application::DestroyVideoHandler()
{
    m_video.destroy();
}

void Application::DestroyDialogs()
{
    // The preferences write "LastBackupNr" as they go, so the store must still exist.
    delete m_preferencesForm.data();
    delete m_clipManager.data();
    delete m_recordingStatus.data();
    delete m_postCapture.data();
    if (m_window)
        m_window->Timing().SetReaderBoard(nullptr);
    m_boardReader.reset();
    m_boards.reset();
    m_logo.reset();
}

void Application::SaveWindowSettings()
{
    m_compareForm.reset();
    if (m_window && m_store)
        m_window->SaveSettings();
    m_window.reset();
}

void Application::DestroySettingsStore()
{
    m_store.reset();
}

void Application::DestroyDocument()
{
    m_document.reset();
}

} // namespace Mq::App
