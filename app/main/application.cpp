// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "applicationdialogs.h"
#include "boardservices.h"
#include "builtinformats.h"
#include "pluginformats.h"
#include "plugintools.h"
#include "promptingformatprompter.h"

#include <app/hotkeys/hotkeys.h>
#include <app/mainwindow/commandregistry.h>
#include <app/mainwindow/commands/fileids.h>
#include <app/mainwindow/commands/timingids.h>
#include <app/mainwindow/commands/webids.h>
#include <app/mainwindow/logoform.h>
#include <app/mainwindow/mainwindow.h>
#include <app/preferences/firstrun.h>
#include <app/preferences/preferencesio.h>
#include <app/startup/firstdocument.h>
#include <app/startup/runmarker.h>
#include <app/startup/virtualstore.h>
#include <app/timing/cardformboard.h>
#include <app/video/videohandler.h>
#include <app/video/widgets/modalprogressrunner.h>
#include <core/logging.h>
#include <core/settings/folders.h>
#include <core/settings/registrymanager.h>
#include <core/utils.h>
#include <core/widgets/tcedit.h>
#include <editing/compare/widgets/compareform.h>
#include <formats/plugins/pluginhost.h>
#include <formats/plugins/widgets/pluginform.h>
#include <formats/recovery/backuplist.h>
#include <formats/registry/filefactory.h>
#include <media/widgets/videoarea.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/help/helpwindow.h>
#include <platform/instance/instancelock.h>
#include <platform/mail/mailer.h>
#include <platform/prompts/widgets/messageboxprompts.h>
#include <platform/registry/hive.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace Mq::App {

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
    // The destructor stops too: a second run would close dialogs again into a store already gone.
    if (m_stopped)
        return;
    m_stopped = true;
    // A start cut short stores what it held before the window closes.
    m_startSettings.reset();
    {
        // What the window and its dialogs store as they close goes in one rewrite.
        const auto closing = m_hive ? std::make_unique<Core::TSettingsBatch>(*m_hive) : nullptr;
        RunSteps(ShutdownSteps(*this));
    }
    // A clean end: the next start offers no recovery.
    m_runMarker.reset();
}

void Application::InitApplication()
{
    QApplication::setApplicationName(Core::ApplicationTitle);
    auto *help = new Platform::Help::HelpKeyFilter(
        [](int context) {
            Platform::Help::HelpWindow::showShared(ApplicationDialogs::HelpFolder(), context);
        },
        qApp);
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
    m_startSettings = std::make_unique<Core::TSettingsBatch>(*m_hive);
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
    m_dialogs = std::make_unique<ApplicationDialogs>(
        DialogServices{*m_document, *m_preferences, *m_store, *m_prompts, m_video, *m_formats,
                       m_plugins, m_boards, m_hotkeys});
    // The board itself is made with the dialogs; the main timer reads it through this view.
    m_boardReader = std::make_unique<CardFormBoard>();
    auto *videoArea = new Media::VideoArea;
    MainWindowServices services{*m_document, *m_store,   *m_preferences, m_layout,
                                *m_prompts,  m_video,    *m_formats,     *m_mailer,
                                *m_dialogs,  *m_dialogs, *m_dialogs,     videoArea};
    services.readerBoard = m_boardReader.get();
    // The weekly update check starts with the window.
    services.updateStore = m_store.get();
    m_window = std::make_unique<TForm1>(services);
    KeepAdoptedFrameRates(*m_preferences, *m_store, m_window.get());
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
        return std::make_unique<Video::TVideoHandler>(*m_store, *m_prompts, m_video, options);
    });
    if (m_boxPrompts)
        m_boxPrompts->setParent(m_window.get());
}

void Application::MigrateVirtualStore()
{
    App::MigrateVirtualStore(*m_store);
}

void Application::CreateDialogs()
{
    m_logo = std::make_unique<TLogoForm>();
    // The documents' subtitle folder, with the sample files, from the first run on: File > Open
    // starts there.
    PrepareSubtitleFolder(m_preferences->DefaultSubtitleDirectory(), Core::GetDataFolder());
    m_dialogs->Create(*m_window);
    m_boards = std::make_unique<BoardServices>(*m_store, *m_prompts);
    // The main timer reads the board on every tick while no clip gives the time.
    m_boardReader->Attach(&m_boards->form());
}

void Application::PutHotkeys()
{
    QString userFolder;
    Core::GetUserDataFolder(userFolder);
    m_hotkeys = std::make_unique<Hotkeys::HotkeyConfig>(
        Core::GetDataFolder() + QStringLiteral("/default"), userFolder + QStringLiteral("/default"),
        [this] { return m_window->Commands().Tree(); });
    // Before the second stage hides items, so every group is listed in the dialog.
    if (auto put = m_hotkeys->PutMenuItems(); !put)
        Core::LogLine(QStringLiteral("Hot keys: ") + put.error());
}

void Application::LoadPreferences()
{
    const QStringList warnings = App::LoadPreferences(*m_preferences, *m_store);
    if (warnings.isEmpty())
        return;
    // Once the start-up is through, as the preferences window shows them.
    QTimer::singleShot(0, m_window.get(), [prompts = m_prompts, warnings] {
        for (const QString &warning : warnings)
            prompts->message(Platform::Prompts::Kind::Warning, warning,
                             Platform::Prompts::Button::Ok);
    });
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
    m_plugins = std::make_unique<Formats::Plugins::PluginHost>(m_formatPrompter.get());
    m_plugins->SetPreferences(
        m_window.get(), [this] { return &m_document->current(); }, m_store.get());
    m_pluginFormats = std::make_unique<PluginFormats>(*m_formats, m_dialogs->ExportForm(),
                                                      m_dialogs->ImportForm());
    m_plugins->SetFileFactory(&m_formats->factory(), m_pluginFormats.get());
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
}

Editing::CompareWidgets::TCompareForm &Application::compareForm()
{
    return m_dialogs->CompareForm();
}

Formats::Dialogs::TBatchFileConvertForm &Application::batchForm()
{
    return m_dialogs->BatchForm();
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
    if (m_window->OpenFirstDocument(m_commandLine))
        m_window->ShowFirstDocument();
}

void Application::FinishStartup()
{
    m_window->FinishStartup();
    // Stored before anything waits on the subtitler.
    m_startSettings.reset();
    // The run before this one was killed or crashed: what it had not saved is in its backups,
    // offered at once.
    if (m_runMarker && m_runMarker->EarlierRunEndedUncleanly() &&
        !Formats::Recovery::ListBackupFiles(m_preferences->AutoSaveDirectory).isEmpty())
        m_window->Commands().action(Cmd::FileAutoSaveRecovery).trigger();
}

void Application::DestroyVideoHandler()
{
    m_video.destroy();
}

void Application::DestroyDialogs()
{
    if (m_dialogs)
        m_dialogs->Destroy();
    if (m_boardReader)
        m_boardReader->Attach(nullptr);
    m_boards.reset();
    m_logo.reset();
}

void Application::SaveWindowSettings()
{
    if (m_dialogs)
        m_dialogs->CloseCompareForm();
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
