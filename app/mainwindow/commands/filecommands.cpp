// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecommands.h"

#include "../commandregistry.h"
#include "../editorbridge.h"
#include "../menulayout.h"
#include "../session.h"
#include "filenaming.h"
#include "formatcommands.h"
#include "warningballoon.h"

#include <app/preferences/languages.h>
#include <app/preferences/preferences.h>
#include <app/preferences/preferencesio.h>
#include <app/startup/commandline.h>
#include <app/startup/documentholder.h>
#include <app/startup/fileformats.h>
#include <app/startup/firstdocument.h>
#include <app/startup/recentfiles.h>
#include <core/metadata.h>
#include <core/settings/registrymanager.h>
#include <editing/rangetext/rangetext.h>
#include <platform/prompts/prompts.h>

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <future>
#include <stdexcept>

namespace Mq::App {

using Platform::Prompts::Button;
using Platform::Prompts::Kind;
using namespace FileNaming;

namespace {

class QtTickTimer final : public ITickTimer
{
public:
    explicit QtTickTimer(QTimer &timer) : m_timer(timer) {}
    int interval() const override { return m_timer.interval(); }
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer &m_timer;
};

// The save filter of a typed name whose kind the chosen filter does not write: its kind's. A
// text name keeps its cues, since nothing tells which text form was meant.
int saveFilterOfName(const QString &fileName)
{
    switch (KindOfName(fileName)) {
    case FileKind::Rac:
        return 2;
    case FileKind::Scantitling:
        return 3;
    case FileKind::Text:
        return TextWithCuesFilter;
    case FileKind::SpruceStl:
        return 6;
    case FileKind::Usf:
        return 7;
    default:
        return 1;
    }
}

bool isSubtitleFile(const QString &fileName)
{
    static const QStringList extensions{QStringLiteral("pac"), QStringLiteral("rac"),
                                        QStringLiteral("890"), QStringLiteral("txt"),
                                        QStringLiteral("stl"), QStringLiteral("usf")};
    return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

} // namespace

FileCommands::FileCommands(DocumentHolder &document, EditorBridge &editor, FileSession &session,
                           const ModeFlags &modes, IFileFormats &formats,
                           Platform::Prompts::Prompts &prompts, Preferences &preferences,
                           Core::TRegistryManager &store, FileDialogs &dialogs,
                           FormatCommands &format)
    : m_document(document), m_editor(editor), m_session(session), m_modes(modes),
      m_formats(formats), m_prompts(prompts), m_prefs(preferences), m_store(store),
      m_dialogs(dialogs), m_format(format)
{
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
    m_autoSaveTimer->setInterval(10000);
    m_tickTimer = std::make_unique<QtTickTimer>(*m_autoSaveTimer);
    m_autoSave = std::make_unique<AutoSavePolicy>(*m_tickTimer);
    connect(m_autoSaveTimer, &QTimer::timeout, this, [this] { AutoSaveTimerTimer(); });
    m_autoSaveTimer->start();
    // Every read and write moves the window's progress bar; a long read shows its dialog.
    m_formats.ReportProgressTo([this](int value) { FileStatusCallBackProc(value); },
                               [this] { return ReadCancelRequested(); });
}

FileCommands::~FileCommands()
{
    m_formats.ReportProgressTo({}, {});
}

QWidget *FileCommands::window() const
{
    return qobject_cast<QWidget *>(m_context);
}

std::span<const CommandDef> FileCommands::Definitions()
{
    static constexpr CommandDef commands[] = {
        {Cmd::FileNew, "&New", "Ctrl+N"},
        {Cmd::FileOpen, "&Open...", "Ctrl+O"},
        {Cmd::FileSave, "&Save", "Ctrl+S"},
        {Cmd::FileSaveAs, "Save &as..."},
        {Cmd::FileAppendfile, "A&ppend file..."},
        {Cmd::FileReadalternatefile, "Read a&lternate file..."},
        {Cmd::FileAutoSaveRecovery, "Recover &backup..."},
        {Cmd::FileImport, "&Import..."},
        {Cmd::FileExport, "&Export..."},
        {Cmd::FilePrint, "&Print...", "Ctrl+P"},
        {Cmd::FilePrintPreview, "Print pre&view..."},
        {Cmd::FileExit, "E&xit"},
        {Cmd::ToolbarOpenButton,
         "Open",
         nullptr,
         "Open a file",
         0,
         {"document-open", "\xe2\x96\xad", 0x3b6eb4}},
        {Cmd::ToolbarSaveButton,
         "Save",
         nullptr,
         "Save the file",
         0,
         {"document-save", "\xe2\x96\xa3", 0x3b6eb4}},
    };
    return commands;
}

void FileCommands::RegisterCommands(CommandRegistry &commands, QObject *context)
{
    m_commands = &commands;
    m_context = context;
    commands.bind(Cmd::FileNew, context, [this] { FileNewClick(); });
    commands.bind(Cmd::FileOpen, context, [this] { FileOpenClick(); });
    commands.bind(Cmd::ToolbarOpenButton, context, [this] { FileOpenClick(); });
    commands.bind(Cmd::FileSave, context, [this] { FileSaveClick(); });
    commands.bind(Cmd::ToolbarSaveButton, context, [this] { FileSaveClick(); });
    commands.bind(Cmd::FileSaveAs, context, [this] { FileSaveAsClick(); });
    commands.bind(Cmd::FileAppendfile, context, [this] { FileAppendfileClick(); });
    commands.bind(Cmd::FileReadalternatefile, context, [this] { FileReadalternatefileClick(); });
    commands.bind(Cmd::FileAutoSaveRecovery, context, [this] { FileAutoSaveRecoveryClick(); });
    // (Properties is the search commands' dialog.)
    commands.bind(Cmd::FileImport, context, [this] { FileImportClick(); });
    commands.bind(Cmd::FileExport, context, [this] { FileExportClick(); });
    commands.bind(Cmd::FilePrint, context, [this] { m_dialogs.Print(printJob()); });
    commands.bind(Cmd::FilePrintPreview, context, [this] { m_dialogs.PrintPreview(printJob()); });
    if (QWidget *w = window()) {
        commands.bind(Cmd::FileExit, context, [w] { w->close(); });
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
    CreateSubMenus();
}

bool FileCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_context && event->type() == QEvent::DragEnter) {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    }
    if (watched == m_context && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        QStringList files;
        for (const QUrl &url : drop->mimeData()->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        drop->acceptProposedAction();
        // After the drop returns: a modal question inside the drag's own loop confuses it.
        QTimer::singleShot(0, this, [this, files] { DropFiles(files); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FileCommands::CreateSubMenus()
{
    QMenu *menu = m_commands ? m_commands->menu(Cmd::FileReopen) : nullptr;
    if (!menu)
        return;
    // The clicked item may be among them (Reopen of a file): it goes once its signal returned.
    for (QAction *a : menu->actions()) {
        menu->removeAction(a);
        a->deleteLater();
    }
    const QStringList &recent = m_store.RecentFiles;
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString file = recent[i];
        QAction *a =
            menu->addAction(QStringLiteral("&%1 %2").arg(i).arg(QFileInfo(file).fileName()));
        a->setToolTip(file);
        a->setStatusTip(file);
        QObject::connect(a, &QAction::triggered, m_context, [this, file] {
            if (SaveQuestion())
                OpenFile(file);
        });
    }
    // Nothing to reopen: greyed out. A submenu once popped up empty never pops up again on X11,
    // not even after items were added to it.
    menu->menuAction()->setEnabled(!recent.isEmpty());
}

void FileCommands::rememberFile(const QString &fileName)
{
    AddRecentFile(m_store.RecentFiles, fileName);
    // Stored at once: after a crash the next start still finds the last file.
    m_store.SaveRecentFiles();
    CreateSubMenus();
}

Core::Result<void> FileCommands::FileDoOpen(const QString &fileName, Core::TMemManager &document)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return Core::Error{QStringLiteral("The file does not exist: ") + fileName};
    if (!info.isFile())
        return Core::Error{QStringLiteral("Not a file: ") + fileName};
    const FileKind kind = KindOfName(fileName);
    // Names no built-in reader takes may still be a plug-in's format.
    if (kind == FileKind::None && !m_formats.CanOpen(fileName))
        return Core::Error{QStringLiteral("No reader takes this kind of file: ") + info.fileName()};
    // The check for another program's changes reads the file's bytes too: beside the reader, on
    // another core, so a large file's open does not wait for a second pass over it. Stopped and
    // dropped when the read fails.
    std::atomic<bool> stopHash{false};
    std::future<DiskState> disk = std::async(
        std::launch::async, [fileName, &stopHash] { return diskState(fileName, &stopHash); });
    auto stopUnread = qScopeGuard([&] {
        if (disk.valid()) {
            stopHash = true;
            disk.wait();
        }
    });
    QStringList warnings;
    if (!readWithProgress(fileName, document, warnings))
        return Core::Error{m_readCancelled ? QStringLiteral("Reading was cancelled: ") + fileName
                                           : warnings.join(QLatin1Char('\n'))};
    if (kind != FileKind::None)
        OpenFilterIndex = OpenFilterOfKind(kind);
    // The editor always shows a subtitle of the document: a file without any gets the one empty
    // subtitle a new document has.
    if (document.Count() == 0)
        document.AddEmpty();
    document.GetMetaData().FileName = fileName;
    document.AlignTimesToFrames(&warnings);
    m_lastRead = disk.get();
    HandleFileRoutineWarnings(warnings, 1);
    return {};
}

FileCommands::DiskState FileCommands::diskState(const QString &fileName,
                                                const std::atomic<bool> *stop)
{
    DiskState state;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return state;
    // A 64-bit hash of the bytes, chunk by chunk: it tells another program's save from ours at a
    // small part of the cost of a cryptographic digest, which made opening a large file slow.
    // (It guards against accidents, not forgery.)
    size_t hash = 0;
    for (;;) {
        if (stop && *stop)
            return {};
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        hash = qHashBits(chunk.constData(), size_t(chunk.size()), hash ^ 0x9e3779b97f4a7c15U);
    }
    if (file.error() != QFileDevice::NoError)
        return state;
    state.path = fileName;
    state.size = file.size();
    state.hash = QByteArray::number(quint64(hash), 16);
    return state;
}

bool FileCommands::mayReplaceOnDisk()
{
    const QString &file = m_session.FileName;
    // The document of the start-up was read here and named by the application.
    if (m_disk.path != file && m_lastRead.path == file)
        m_disk = m_lastRead;
    // Nothing known to compare, or nothing there to lose.
    if (m_disk.path != file || !QFileInfo::exists(file))
        return true;
    const DiskState now = diskState(file);
    if (now == m_disk)
        return true;
    Platform::Prompts::Prompt question;
    question.kind = Kind::Confirmation;
    question.text = QStringLiteral("The file %1 has changed on disk since it was opened or last "
                                   "saved here, perhaps in another editor.\n\nReplace it with "
                                   "this document? No leaves the file as it is.")
                        .arg(file);
    question.buttons = Button::Yes | Button::No;
    question.defaultButton = Button::No;
    return m_prompts.ask(question) == Button::Yes;
}

bool FileCommands::readWithProgress(const QString &fileName, Core::TMemManager &document,
                                    QStringList &warnings)
{
    m_reading = true;
    m_readCancelled = false;
    bool ok = false;
    try {
        ok = m_formats.Open(fileName, document, warnings);
    } catch (const std::exception &e) {
        // The registry catches its formats' exceptions; another implementation might not.
        warnings << QString::fromLocal8Bit(e.what());
    }
    m_reading = false;
    // A format that never reported the end must not leave the progress up.
    FileStatusCallBackProc(0);
    return ok && !m_readCancelled;
}

void FileCommands::ShowLoadError(const QString &reason)
{
    QString text = QStringLiteral("Error loading file!");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    m_prompts.message(Kind::Error, text, Button::Ok);
}

void FileCommands::StoreEditor()
{
    if (!m_modes.DisplayMode && !m_modes.WordMode)
        m_editor.GemTekst(m_document.current().GetCurrent());
}

void FileCommands::adoptFresh(std::unique_ptr<Core::TMemManager> fresh, const QString &fileName)
{
    m_document.replace(std::move(fresh));
    m_session.FileName = fileName;
    m_session.Modified = false;
    m_textFilter = 0;
    m_recoveredSource.clear();
    m_disk = m_lastRead.path == fileName ? m_lastRead : DiskState{};
    emit documentLoaded();
}

void FileCommands::AdoptImported(std::unique_ptr<Core::TMemManager> document,
                                 const QString &fileName, QStringList warnings)
{
    if (document->Count() == 0)
        document->AddEmpty();
    document->GetMetaData().FileName = fileName;
    document->AlignTimesToFrames(&warnings);
    HandleFileRoutineWarnings(warnings, 1);
    adoptFresh(std::move(document), fileName);
}

void FileCommands::FileImportClick()
{
    if (!m_dialogs.CanImport()) {
        m_prompts.message(Kind::Information,
                          QStringLiteral("There are no import formats: plug-ins add them."),
                          Button::Ok);
        return;
    }
    // The import replaces the document: what was not saved is asked about first.
    if (!SaveQuestion())
        return;
    ImportedDocument imported = m_dialogs.Import();
    if (imported.document)
        AdoptImported(std::move(imported.document), imported.fileName,
                      std::move(imported.warnings));
}

void FileCommands::FileExportClick()
{
    StoreEditor();
    // A written file can still have warnings (a picture wider than the frame, lost characters):
    // they reach the subtitler like those of a save. A failed export has said its own.
    if (const std::optional<QStringList> warnings =
            m_dialogs.Export(m_document.current(), m_editor.EditorFont()))
        HandleFileRoutineWarnings(*warnings, 0);
}

PrintJob FileCommands::printJob()
{
    StoreEditor();
    const Core::TMemManager &doc = m_document.current();
    QFont font = m_editor.EditorFont();
    font.setPointSize(16);
    return {doc, font, m_session.FileName, doc.FirstSelected(), doc.LastSelected()};
}

void FileCommands::FileNewClick()
{
    if (!SaveQuestion())
        return;
    auto fresh = DocumentHolder::fresh();
    // A fresh document starts with the preferences' first out cue ("DefaultFirstOutCue").
    if (const int32_t out = m_prefs.DefaultFirstOutCueMs(); out >= 0)
        fresh->InsertTime(0, out, false, 0);
    Core::MetaData &meta = fresh->GetMetaData();
    // The subtitle language of the preferences: its English name and three-letter abbreviation.
    static const QList<LanguageChoice> languages = SupportedLanguages();
    const LanguageChoice language = GetSelectedLocale(languages, m_prefs.LanguageSetComboBox);
    if (language.info) {
        meta.Language = QString::fromLatin1(language.info->englishLanguage);
        meta.LanguageCode = language.info->abbreviation();
    }
    meta.EditorName = m_prefs.tbEditor;
    meta.EditorContactDetails = m_prefs.tbEditorContactDetails;
    meta.TranslatorName = m_prefs.tbTranslator;
    meta.TranslatorContactDetails = m_prefs.tbTranslatorContactDetails;
    meta.PublisherName = m_prefs.tbPublisher;
    m_document.replace(std::move(fresh));
    m_session.FileName = Untitled;
    m_session.Modified = false;
    m_textFilter = 0;
    m_recoveredSource.clear();
    m_disk = {};
    // The first subtitle is written in the checked format mode from its first keystroke.
    m_format.SetFormat(0);
    emit documentLoaded();
    m_editor.SetEditPos(11, 0);
    m_editor.GemTekst(0);
    m_session.Modified = false;
    m_document.current().MarkSaved();
}

void FileCommands::FileOpenClick()
{
    if (!SaveQuestion())
        return;
    const QString chosen = m_dialogs.ChooseOpenFile(OpenFilterIndex);
    if (!chosen.isEmpty())
        OpenFile(chosen);
    else
        emit readerResyncDue();
}

bool FileCommands::OpenFirstDocument(const CommandLineOptions &commandLine)
{
    // The file the subtitler named when starting is the one they expect: say why it did not
    // open. Remembered files that fail are passed over quietly.
    QString commandLineError;
    auto first = App::OpenFirstDocument(
        commandLine, m_store.RecentFiles, m_prefs.ReloadOldFile,
        [this, &commandLine, &commandLineError](const QString &file, Core::TMemManager &doc) {
            const auto opened = FileDoOpen(file, doc);
            if (!opened && commandLine.fileFound && commandLineError.isEmpty() &&
                file == commandLine.file)
                commandLineError = opened.error().isEmpty() ? file : opened.error();
            return opened.ok();
        });
    if (!commandLineError.isEmpty())
        ShowLoadError(commandLineError);
    if (const QString ignored = IgnoredFilesMessage(commandLine); !ignored.isEmpty())
        m_prompts.message(Kind::Warning, ignored, Button::Ok);
    if (!first)
        return false;
    const int32_t firstOut = m_prefs.DefaultFirstOutCueMs();
    if (!first->opened && firstOut >= 0)
        first->document->InsertTime(0, firstOut, false, 0);
    m_document.replace(std::move(first->document));
    m_session.FileName = first->fileName;
    m_session.Modified = false;
    return true;
}

bool FileCommands::OpenFile(const QString &fileName)
{
    auto fresh = DocumentHolder::fresh();
    if (auto opened = FileDoOpen(fileName, *fresh); !opened) {
        ShowLoadError(opened.error());
        return false;
    }
    adoptFresh(std::move(fresh), fileName);
    rememberFile(fileName);
    emit readerResyncDue();
    return true;
}

std::unique_ptr<Core::TMemManager> FileCommands::readScratch(QString &chosen)
{
    chosen = m_dialogs.ChooseOpenFile(OpenFilterIndex);
    if (chosen.isEmpty())
        return nullptr;
    StoreEditor();
    auto scratch = DocumentHolder::fresh();
    if (auto opened = FileDoOpen(chosen, *scratch); !opened) {
        ShowLoadError(opened.error());
        return nullptr;
    }
    return scratch;
}

void FileCommands::FileAppendfileClick()
{
    QString chosen;
    auto scratch = readScratch(chosen);
    if (!scratch)
        return;
    Core::TMemManager &doc = m_document.current();
    const int first = doc.Count();
    Editing::RangeText::InsertRecords(doc, first, scratch->Texts());
    // One step takes the whole appended file away again.
    doc.PushRangeUndo(first, doc.Count() - 1, Core::urInserted);
    m_session.Modified = true;
    emit documentChanged();
}

void FileCommands::FileReadalternatefileClick()
{
    QString chosen;
    auto scratch = readScratch(chosen);
    if (!scratch)
        return;
    Core::TMemManager &doc = m_document.current();
    const int oldCount = doc.Count();
    const int overlap = std::min(oldCount, scratch->Count());
    if (overlap > 0)
        doc.PushRangeUndo(0, overlap - 1, Core::urModified);
    for (int i = 0; i < overlap; ++i) {
        Core::MQText t = scratch->At(i);
        t.InCue = doc.At(i).InCue;
        t.OutCue = doc.At(i).OutCue;
        doc.Put(i, t);
    }
    if (scratch->Count() > oldCount) {
        Editing::RangeText::InsertRecords(doc, oldCount, scratch->Texts().mid(oldCount));
        doc.PushRangeUndo(oldCount, doc.Count() - 1, Core::urInserted);
    }
    doc.SetCurrent(0);
    m_session.Modified = true;
    emit documentChanged();
}

void FileCommands::FileAutoSaveRecoveryClick()
{
    const QString backup = m_dialogs.ChooseBackup();
    if (backup.isEmpty() || !SaveQuestion())
        return;
    auto fresh = DocumentHolder::fresh();
    if (auto opened = FileDoOpen(backup, *fresh); !opened) {
        ShowLoadError(opened.error());
        return;
    }
    // The file the backup's work came from: Save as offers its name and folder, not the
    // backup's ("Untitled" for an untitled document's work). A backup that names none is offered
    // under its own name.
    const QString source = m_formats.BackupSource(backup);
    // A title the backup's writer filled in (an earlier version's: the backup's own name; an
    // untitled document's work: "Untitled") is no title of the work: it becomes what the writer
    // fills in now, the source's name, or none, so that saving gives the title the source would.
    Core::MetaData &meta = fresh->GetMetaData();
    if (meta.Title == QFileInfo(backup).fileName() || (source == Untitled && meta.Title == source))
        meta.Title =
            source.isEmpty() || source == Untitled ? QString() : QFileInfo(source).fileName();
    adoptFresh(std::move(fresh), backup);
    m_recoveredSource = source;
    m_prompts.message(Kind::Information,
                      QStringLiteral("Select directory, name and type for recovered backup file."),
                      Button::Ok);
    FileSaveAsClick();
}

bool FileCommands::saveByKind(const QString &fileName, int textFilter, bool &chooseAgain)
{
    chooseAgain = false;
    QStringList warnings;
    bool ok = false;
    Core::TMemManager &doc = m_document.current();
    switch (KindOfName(fileName)) {
    case FileKind::None:
        // A plug-in's format (its writer found by the name); otherwise a type must be chosen.
        if (!m_formats.CanSave(fileName)) {
            chooseAgain = true;
            return false;
        }
        ok = m_formats.Save(fileName, doc, warnings);
        break;
    case FileKind::Text:
        if (textFilter != TextWithoutCuesFilter && textFilter != TextWithCuesFilter) {
            chooseAgain = true;
            return false;
        }
        ok = m_formats.SaveText(fileName, doc, textFilter == TextWithCuesFilter, warnings);
        break;
    default:
        if (!m_formats.CanSave(fileName)) {
            chooseAgain = true;
            return false;
        }
        ok = m_formats.Save(fileName, doc, warnings);
        break;
    }
    HandleFileRoutineWarnings(warnings, 0);
    return ok;
}

bool FileCommands::FileSaveClick()
{
    // What was typed in the word processor is saved too.
    emit wordModeLeaveNeeded();
    StoreEditor();
    if (m_session.FileName == Untitled)
        return FileSaveAsClick();
    if (!mayReplaceOnDisk())
        return false;
    QWidget *w = window();
    const QString caption = w ? w->windowTitle() : QString();
    if (w)
        w->setWindowTitle(QStringLiteral("Saving"));
    bool chooseAgain = false;
    const bool ok = saveByKind(m_session.FileName, m_textFilter, chooseAgain);
    if (w)
        w->setWindowTitle(caption);
    if (chooseAgain) {
        // A text name saved before in no known text form, or a name no writer takes (after an
        // import): saved under a name the user picks, never reported as saved.
        if (KindOfName(m_session.FileName) == FileKind::Text)
            m_prompts.message(Kind::Information,
                              QStringLiteral("Please choose the desired text output format."),
                              Button::Ok);
        return FileSaveAsClick();
    }
    if (!ok) {
        m_prompts.message(Kind::Error, QStringLiteral("Error saving file! ") + m_session.FileName,
                          Button::Ok);
        return false;
    }
    m_session.Modified = false;
    m_document.current().MarkSaved();
    m_disk = diskState(m_session.FileName);
    return true;
}

bool FileCommands::Savefile(const QString &fileName)
{
    bool chooseAgain = false;
    return saveByKind(fileName, SaveFilterIndex, chooseAgain);
}

QString FileCommands::SaveAsSuggestion() const
{
    return FileNaming::SaveAsSuggestion(m_session.FileName);
}

bool FileCommands::FileSaveAsClick()
{
    emit wordModeLeaveNeeded();
    SaveFilterIndex = SaveFilterFromOpenFilter(OpenFilterIndex);
    // Recovered work is offered as its source file's type, not the backup's.
    if (const FileKind source = KindOfName(m_recoveredSource); source != FileKind::None)
        SaveFilterIndex = SaveFilterFromOpenFilter(OpenFilterOfKind(source));
    const QString suggestion = m_recoveredSource.isEmpty()
                                   ? SaveAsSuggestion()
                                   : FileNaming::SaveAsSuggestion(m_recoveredSource);
    const QString chosen = m_dialogs.ChooseSaveFile(suggestion, SaveFilterIndex);
    if (chosen.isEmpty()) {
        emit readerResyncDue();
        return false;
    }
    if (IsInFolder(chosen, m_prefs.AutoSaveDirectory)) {
        m_prompts.message(Kind::Error,
                          QStringLiteral("Cannot save into the \"Autosave directory\"!"),
                          Button::Ok);
        return false;
    }
    // A typed extension that a format owns decides over the type picked, and the name stays as
    // typed: "film.usf" under the PAC type is a USF file, never "film.pac", and "x.pac.usf" is
    // no "x.pac.pac". Any other name gets the picked type's extension.
    const FileKind typed = KindOfName(chosen);
    const bool pluginName = typed == FileKind::None && m_formats.CanSave(chosen);
    const bool agrees = KindOfName(ExtensionOfSaveFilter(SaveFilterIndex)) == typed;
    if ((typed != FileKind::None && !agrees) ||
        (!pluginName && (SaveFilterIndex < 1 || SaveFilterIndex > 7)))
        SaveFilterIndex = saveFilterOfName(chosen);
    StoreEditor();
    const QString old = m_session.FileName;
    const bool keepTyped = typed != FileKind::None || pluginName;
    m_session.FileName = keepTyped ? chosen : SaveAsName(chosen, SaveFilterIndex);
    const bool ok = Savefile(m_session.FileName);
    OpenFilterIndex = OpenFilterFromSaveFilter(SaveFilterIndex);
    if (!ok) {
        m_prompts.message(Kind::Error, QStringLiteral("Error saving file! ") + m_session.FileName,
                          Button::Ok);
        m_session.FileName = old;
    } else {
        m_session.Modified = false;
        m_document.current().MarkSaved();
        m_recoveredSource.clear();
        m_disk = diskState(m_session.FileName);
        const bool text = !pluginName && (SaveFilterIndex == TextWithoutCuesFilter ||
                                          SaveFilterIndex == TextWithCuesFilter);
        m_textFilter = text ? SaveFilterIndex : 0;
        // The caption always names the file Save writes to; a text file, which loses what the
        // text form cannot hold, is not offered for reopening.
        if (!text)
            rememberFile(m_session.FileName);
        emit captionChanged();
    }
    emit readerResyncDue();
    return ok;
}

void FileCommands::DropFiles(const QStringList &files)
{
    bool asked = false;
    for (const QString &file : files) {
        if (!isSubtitleFile(file))
            continue;
        if (!asked) {
            if (!SaveQuestion())
                return;
            asked = true;
        }
        OpenFile(file);
    }
    if (asked)
        m_editor.DisplayCursor();
}

bool FileCommands::SaveQuestion()
{
    emit wordModeLeaveNeeded();
    // What was typed since the last store counts as a change.
    StoreEditor();
    // Nothing changed, nothing to ask: also New, which would otherwise drop an untouched file
    // with a question about saving it.
    if (!m_prefs.ProgramPrompts || !m_session.Modified)
        return true;
    const Button answer = m_prompts.message(
        Kind::Confirmation, QStringLiteral("Do you want to save: ") + m_session.FileName,
        Button::Yes | Button::No | Button::Cancel);
    if (answer == Button::Cancel)
        return false;
    if (answer == Button::Yes)
        return FileSaveClick() && !m_session.Modified;
    return true;
}

bool FileCommands::CloseQuery()
{
    return SaveQuestion();
}

void FileCommands::HandleFileRoutineWarnings(const QStringList &warnings, int anchor)
{
    if (warnings.isEmpty())
        return;
    HandleGeneralWarnings(QStringLiteral("File warnings"), warnings, warningAnchor(anchor));
}

QPoint FileCommands::warningAnchor(int anchor) const
{
    QPoint at;
    if (m_commands && window()) {
        QAction *button =
            &m_commands->action(anchor == 0 ? Cmd::ToolbarSaveButton : Cmd::ToolbarOpenButton);
        QWidget *widget = m_commands->toolBar()->widgetForAction(button);
        at = widget ? widget->mapToGlobal(QPoint(0, widget->height()))
                    : window()->mapToGlobal(QPoint(0, 0));
    }
    return at;
}

void FileCommands::HandleGeneralWarnings(const QString &title, const QStringList &lines, QPoint at)
{
    m_lastWarnings = lines;
    if (!window()) {
        m_prompts.message(Kind::Warning, lines.join(QLatin1Char('\n')), Button::Ok);
        return;
    }
    if (!m_balloon)
        m_balloon = new WarningBalloon(window());
    m_balloon->showAt(at, title, lines);
}

void FileCommands::SetProgressBar(QProgressBar *bar)
{
    m_progressBar = bar;
}

void FileCommands::FileStatusCallBackProc(int value)
{
    value = std::clamp(value, 0, 100);
    if (value != 0 && value == m_lastProgressValue)
        return;
    m_lastProgressValue = value;
    // The bar repaints at once: at most every ProgressIntervalMs. The dialog below takes every
    // change, since its Cancel is seen only while it handles events.
    if (value == 0 || !m_lastProgress.isValid() || m_lastProgress.elapsed() >= ProgressIntervalMs) {
        if (m_progressBar)
            m_progressBar->setValue(value);
        m_lastProgress.start();
    }
    QWidget *w = window();
    if (value == 0) {
        m_lastProgress.invalidate();
        delete m_progress;
        return;
    }
    // Writes show the bar only: a write stopped half-way would leave a broken file behind.
    if (!m_reading || !w)
        return;
    if (!m_progress) {
        // Shown only when the read is expected to take long enough to be noticed.
        m_progress = new QProgressDialog(QStringLiteral("Reading file..."),
                                         QStringLiteral("Cancel"), 0, 100, w);
        m_progress->setObjectName(QStringLiteral("FileProgress"));
        m_progress->setWindowTitle(QStringLiteral("Marrowquill"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setAutoReset(false);
        m_progress->setAutoClose(false);
        m_progress->setMinimumDuration(ProgressDelayMs);
    }
    // Modal: the value also lets the dialog's Cancel button be clicked.
    m_progress->setValue(value);
    // The reader sees it at its next progress and stops; the fresh document it filled is thrown
    // away by the caller.
    if (m_progress->wasCanceled())
        m_readCancelled = true;
}

void FileCommands::AutoSaveTimerTimer()
{
    // In word edit mode the text is in the word processor; the document waits for it. A read in
    // progress (its dialog lets timers run) comes first; the next tick saves.
    if (m_modes.WordMode || m_reading)
        return;
    // The count is taken after the editor is stored, or typed text would give one more identical
    // backup on the next tick.
    StoreEditor();
    Core::TMemManager &doc = m_document.current();
    AutoSavePolicy::Inputs in;
    in.intervalMinutes = m_prefs.AutoSaveInterval;
    in.enabled = m_prefs.AutoSaveCBox;
    in.undoCount = doc.UndoCount();
    if (!m_autoSave->Tick(in))
        return;
    QWidget *w = window();
    const QString caption = w ? w->windowTitle() : QString();
    if (w)
        w->setWindowTitle(QStringLiteral("AutoSaving"));
    // The backup names the subtitler's file, and whatever the writer fills in (a title from the
    // backup's own name) stays in the backup: the document's metadata is put back as it was.
    const int nr = m_prefs.LastBackupNr;
    bool saved = false;
    QStringList warnings;
    {
        Core::MetaData kept;
        doc.GetMetaData().AssignTo(kept);
        const auto restore = qScopeGuard([&doc, &kept] { doc.SetMetaData(kept); });
        doc.GetMetaData().FileName = m_session.FileName;
        saved = m_formats.SaveBackup(AutoSavePolicy::BackupName(m_prefs.AutoSaveDirectory, nr), doc,
                                     m_session.FileName, warnings);
    }
    if (w)
        w->setWindowTitle(caption);
    if (!saved) {
        // The same number and the same changes are tried again on the next tick. The timer fires
        // while the subtitler types: the balloon tells it without taking the keys, once until a
        // backup works again.
        if (!m_autoSaveFailing) {
            QStringList lines{QStringLiteral("No backup could be written into the folder \"%1\".")
                                  .arg(QDir::toNativeSeparators(m_prefs.AutoSaveDirectory))};
            lines +=
                warnings.isEmpty() ? QStringList{QStringLiteral("No reason was given.")} : warnings;
            lines << QStringLiteral("The backup is tried again at every auto-save.");
            HandleGeneralWarnings(QStringLiteral("Autosave error!"), lines, warningAnchor(0));
        }
        m_autoSaveFailing = true;
        return;
    }
    m_autoSaveFailing = false;
    m_autoSave->BackedUp(in.undoCount);
    m_prefs.LastBackupNr = AutoSavePolicy::NextBackupNr(nr, m_prefs.AutoSaveFileCount);
    // Stored as it advances: after a crash the next session starts after the crashed session's
    // newest backup instead of writing over it.
    SaveLastBackupNr(m_prefs, m_store);
}

void FileCommands::AutoSavePreferencesChanged()
{
    AutoSavePolicy::Inputs in;
    in.intervalMinutes = m_prefs.AutoSaveInterval;
    in.enabled = m_prefs.AutoSaveCBox;
    in.undoCount = m_document.current().UndoCount();
    m_autoSave->PreferencesChanged(in);
}

} // namespace Mq::App
