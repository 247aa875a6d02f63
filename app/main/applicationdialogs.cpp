// SPDX-License-Identifier: GPL-3.0-or-later
#include "applicationdialogs.h"

#include "boardservices.h"
#include "builtinformats.h"
#include "printing.h"
#include "promptingformatprompter.h"
#include "stoppablewrite.h"

#include <app/hotkeys/widgets/hotkeysform.h>
#include <app/mainwindow/commands/fileids.h>
#include <app/mainwindow/commands/filenaming.h>
#include <app/mainwindow/commands/spellids.h>
#include <app/mainwindow/mainwindow.h>
#include <app/preferences/preferences.h>
#include <app/preferences/preferencesio.h>
#include <app/preferences/widgets/preferencesform.h>
#include <app/startup/documentholder.h>
#include <app/startup/videohandler.h>
#include <app/video/dialogs/capturedialogs.h>
#include <app/video/dialogs/devicepropertiesdialog.h>
#include <app/video/dialogs/videosettingsdialog.h>
#include <app/video/videohandler.h>
#include <core/mqassert.h>
#include <core/utils.h>
#include <editing/compare/comparelines.h>
#include <editing/compare/widgets/compareform.h>
#include <editing/range/dialogs/rangemodifierform.h>
#include <formats/dialogs/autosaverecoveryform.h>
#include <formats/dialogs/batchfileconvertform.h>
#include <formats/dialogs/exportform.h>
#include <formats/dialogs/importform.h>
#include <formats/dvd/philipsdvd.h>
#include <formats/registry/exportfile.h>
#include <formats/registry/filefactory.h>
#include <platform/help/helpkeyfilter.h>
#include <platform/help/helpwindow.h>
#include <platform/prompts/prompts.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

namespace Mq::App {

// The copied services hold references, so every service object must outlive this one. No dialog is
// made here: Create makes the export and import windows, and the others appear on first use.
ApplicationDialogs::ApplicationDialogs(const DialogServices &services) : m_services(services) {}

ApplicationDialogs::~ApplicationDialogs() = default;

QString ApplicationDialogs::HelpFolder()
{
    // The help window opened from the preferences window reads its pages from here.
    return Core::GetDataFolder() + QStringLiteral("/help");
}

// Must run before any call that uses the main window or the export and import windows. ExportForm,
// ImportForm, Export, CanImport and Import dereference those pointers without a check.
void ApplicationDialogs::Create(TForm1 &window)
{
    m_window = &window;
    // The export window adds its DVD format now, so it stands first in the registry; the plug-in
    // formats join these windows while the plug-ins load.
    Formats::Registry::TFileFactory &registry = m_services.formats.factory();
    // The pictures are drawn in the editor's font as it is at the export, whether File > Export
    // or the batch converter runs it (the batch never opens the export window), both of which
    // are given it. A package takes
    // seconds: it shows its progress, and Stop leaves no package (an earlier one stays).
    const auto exportDvd = [this](const QString &fileName, Core::TMemManager &document,
                                  Formats::FormatOperation &op) {
        // m_dvdFontFamily is read when an export runs, not when this lambda is made. Export and
        // BatchConvert set it just before their dialogs run, so each package uses the editor font
        // of that moment.
        Formats::Dvd::PhilipsDvdOptions options;
        options.fontFamily = m_dvdFontFamily;
        // The prompter lives only for this export, and questions during the run go through the
        // shared prompt service.
        PromptingFormatPrompter prompter(m_services.prompts);
        return RunStoppable(QStringLiteral("Please wait while exporting..."), op, &prompter,
                            [&](Formats::FormatOperation &stoppable) {
                                return Formats::Dvd::ExportPhilipsDVD(fileName, document, options,
                                                                      stoppable);
                            });
    };
    // The window is the Qt parent and owns the form, so Destroy leaves it alone.
    m_exportForm =
        new Formats::Dialogs::TExportForm(registry, m_services.prompts, exportDvd, m_window);
    // Both forms share one registry, so a format registered there (a plug-in's, say) reaches both
    // windows.
    m_importForm = new Formats::Dialogs::TImportForm(registry, m_services.prompts, m_window);
}

Widgets::TPreferencesForm &ApplicationDialogs::preferencesForm()
{
    // m_preferencesForm is a QPointer. If its window is deleted (as Destroy does), it reads null
    // and the next call builds and connects a new form.
    if (m_preferencesForm)
        return *m_preferencesForm;
    // A Qt child of the main window, which owns it; DestroyDialogs frees it early, while the
    // settings store it writes to still exists. Each showing loads the preferences from the
    // store, so the first one shows what the start-up loaded and what was changed since.
    m_preferencesForm = new Widgets::TPreferencesForm(m_services.preferences, m_window);
    m_preferencesForm->SetPrompts(&m_services.prompts);
    m_preferencesForm->SetStore(m_services.store);
    // The lambda's context object is the main window, so the connection ends when either the form
    // or the window goes. The help context is taken from the form each time help is asked for.
    QObject::connect(
        m_preferencesForm, &Widgets::TPreferencesForm::helpRequested, m_window, [this] {
            Platform::Help::HelpWindow::showShared(
                HelpFolder(), Platform::Help::HelpKeyFilter::contextFor(m_preferencesForm.data()));
        });
    // The form is given the window's frame-rate message to use when the frame rate changes.
    m_preferencesForm->SetFrameRateMessage(&m_window->Message(WindowMessage::FrameRateChanged));
    return *m_preferencesForm;
}

void ApplicationDialogs::ShowPreferences(const QString &startPage,
                                         Editing::Spell::SpellEngine &spellEngine)
{
    Widgets::TPreferencesForm &form = preferencesForm();
    // An empty start page leaves the form on whatever page it was last set to.
    if (!startPage.isEmpty())
        form.SetStartPage(startPage);
    // The spell engine is passed on each call rather than kept, so the form always gets the
    // caller's current one.
    form.SetSpellEngine(&spellEngine);
    form.exec();
}

void ApplicationDialogs::PreferencesApplied()
{
    // The reader board is null until it is made, and then nothing is re-applied.
    // BoardServices::reapply itself ignores a blank or unchanged address.
    if (m_services.boards)
        m_services.boards->reapply(m_services.preferences.TimeCardAddressLB);
}

bool ApplicationDialogs::ShowRecordingStatus()
{
    // Made once. The video preferences and the stop-video message are set again on every showing.
    if (!m_recordingStatus)
        m_recordingStatus = new Video::TRecordingStatus(m_window);
    m_recordingStatus->SetPreferences(&m_services.video,
                                      &m_window->Message(WindowMessage::StopVideo));
    // Not minimised as the last recording may have left it.
    m_recordingStatus->showNormal();
    // Always true: showing this window cannot fail here.
    return true;
}

void ApplicationDialogs::CloseRecordingStatus()
{
    // Does nothing when the window was never shown or has already been freed.
    if (m_recordingStatus)
        m_recordingStatus->Finish();
}

Formats::Dialogs::FolderPreferences ApplicationDialogs::folders() const
{
    // Built fresh on each call, so a folder changed in the preferences applies to the next import,
    // export or batch run.
    return {m_services.preferences.UseLastSelectedFolder, m_services.preferences.SubtitleDirectory};
}

// The form is local and is destroyed on return. An empty string means the subtitler did not choose
// to recover.
QString ApplicationDialogs::ChooseBackup()
{
    // The backups of the auto-save folder as it is set now.
    Formats::Dialogs::TAutoSaveRecoveryForm form(m_services.prompts, m_window);
    form.SetPreferences(m_services.preferences.AutoSaveDirectory);
    form.exec();
    return form.Recover() ? form.SelectedPath() : QString();
}

Printing &ApplicationDialogs::printing()
{
    // Made on first print or preview and owned here, not by Qt.
    if (!m_printing)
        m_printing = std::make_unique<Printing>(*m_window, m_services.store, m_services.prompts);
    return *m_printing;
}

void ApplicationDialogs::Print(const PrintJob &job)
{
    printing().Print(job);
}

void ApplicationDialogs::PrintPreview(const PrintJob &job)
{
    printing().Preview(job);
}

bool ApplicationDialogs::ShowVideoConfiguration()
{
    // The configuration needs the concrete TVideoHandler. A different handler, or one whose video
    // never initialised, gets the error and false.
    auto *h = dynamic_cast<Video::TVideoHandler *>(m_services.video.get());
    if (!h || !h->IsVideoInitialized()) {
        m_services.prompts.message(Platform::Prompts::Kind::Error,
                                   QStringLiteral("The video could not be set up, so its settings "
                                                  "cannot be shown."),
                                   Platform::Prompts::Button::Ok);
        return false;
    }
    Video::VideoSettingsDialog dialog(*h, m_services.store, m_services.prompts, m_window);
    // True only when the settings dialog is accepted.
    return dialog.exec() == QDialog::Accepted;
}

void ApplicationDialogs::ShowClipManager()
{
    if (!m_clipManager)
        m_clipManager = new Video::TVideoFileManagerForm(m_services.prompts, m_window);
    // The video, store and record-video message are given again on every showing of the same
    // window.
    m_clipManager->SetPreferences(&m_services.video, &m_services.store,
                                  &m_window->Message(WindowMessage::RecordVideo));
    m_clipManager->exec();
}

void ApplicationDialogs::ShowPostCaptureDialog()
{
    if (!m_postCapture)
        m_postCapture = new Video::TPostCaptureConfig(m_services.prompts, m_window);
    m_postCapture->SetPreferences(&m_services.video);
    // A third down the main window, centred across it.
    const QRect frame = m_window->geometry();
    // For example, a window at x=100 with width 800 and a dialog 400 wide gives x = 100 + (800 -
    // 400) / 2 = 300. With y=50 and height 600, the top edge lands at 50 + 200 = 250.
    m_postCapture->move(frame.x() + (frame.width() - m_postCapture->width()) / 2,
                        frame.y() + frame.height() / 3);
    m_postCapture->exec();
}

FitRangeAnswer ApplicationDialogs::ChooseFitRange()
{
    Editing::Range::Dialogs::TRangeModifierForm dialog(m_window);
    dialog.SetupForm(QStringLiteral("Fit cues to scene changes"),
                     QStringLiteral("Outcue will only be moved if interval is within limit"),
                     m_services.document.current());
    dialog.EnableSpinEdit(QStringLiteral("Interval Makeover upper limit:"), 17);
    // The zero subtitle's cues are the format's, never a scene's.
    if (auto *from = dialog.findChild<QSpinBox *>(QStringLiteral("FromSubtitle"));
        from && from->value() == 0)
        from->setValue(std::min(1, from->maximum()));
    // The answer's fields are read whether or not the dialog was confirmed, so callers must check
    // confirmed first.
    dialog.exec();
    FitRangeAnswer answer;
    answer.confirmed = dialog.OK();
    answer.from = dialog.From();
    answer.to = dialog.To();
    answer.window = dialog.SpinValue();
    return answer;
}

QString ApplicationDialogs::ChooseFolder(const QString &start)
{
    // QFileDialog returns an empty string when the choice is cancelled.
    return QFileDialog::getExistingDirectory(m_window, QString(), start);
}

void ApplicationDialogs::ShowDriverDialog(const QString &title)
{
    // A handler that is not a TVideoHandler passes no capture controls.
    auto *h = dynamic_cast<Video::TVideoHandler *>(m_services.video.get());
    Video::ShowDeviceProperties(h ? h->captureControls() : nullptr, title, m_services.prompts,
                                m_window);
}

std::optional<QStringList> ApplicationDialogs::Export(Core::TMemManager &document,
                                                      const QFont &editorFont)
{
    // Must be set before exec, because the DVD export lambda reads it during the run.
    m_dvdFontFamily = editorFont.family();
    m_exportForm->SetPreferences(m_services.plugins.get(), &document, folders());
    // A cancel gives nullopt. An accepted export gives its warnings, which may be an empty list.
    if (m_exportForm->exec() != QDialog::Accepted)
        return std::nullopt;
    return m_exportForm->Warnings();
}

bool ApplicationDialogs::CanImport()
{
    // True once at least one import format has been registered into the import window.
    return m_importForm->FormatCount() > 0;
}

ImportedDocument ApplicationDialogs::Import()
{
    ImportedDocument imported;
    // The form fills this new document. On cancel, `imported` keeps its default values and the
    // document is dropped with `fresh`.
    auto fresh = DocumentHolder::fresh();
    m_importForm->SetPreferences(m_services.plugins.get(), fresh.get(), folders());
    if (m_importForm->exec() != QDialog::Accepted)
        return imported;
    imported.document = std::move(fresh);
    // The path is taken from the form's line edit, trimmed of surrounding spaces.
    imported.fileName = m_importForm->FilePath()->text().trimmed();
    imported.warnings = m_importForm->Warnings();
    return imported;
}

QString ApplicationDialogs::ChooseOpenFile(int &filterIndex)
{
    // With the test seam set, no dialog is shown and filterIndex stays as it was.
    if (OpenFileAnswer)
        return OpenFileAnswer();
    QFileDialog dialog(m_window, QString(), m_services.preferences.SubtitleDirectory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("pac"));
    // The plug-ins' formats come first; the built-in filters keep their numbers after them.
    const QStringList plugins = m_services.formats.PluginFilters(false);
    const int offset = int(plugins.size());
    const QStringList filters = plugins + FileNaming::OpenFilters();
    dialog.setNameFilters(filters);
    // filterIndex counts the built-in filters from 1 and is clamped to 1..7. For example, with 3
    // plug-in filters and filterIndex 2, this selects filters[3 + 2 - 1], the second built-in
    // filter. An index past the list end gives an empty string from value().
    dialog.selectNameFilter(filters.value(offset + std::clamp(filterIndex, 1, 7) - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // A plug-in filter gives 0 or less, and so does a filter not found (-1 - offset + 1), so
    // filterIndex then keeps its last built-in number. For example, offset 3 and plug-in index 1
    // gives -1.
    const int picked = int(filters.indexOf(dialog.selectedNameFilter())) - offset + 1;
    if (picked >= 1)
        filterIndex = picked;
    return dialog.selectedFiles().first();
}

QString ApplicationDialogs::ChooseSaveFile(const QString &suggestion, int &filterIndex)
{
    if (SaveFileAnswer)
        return SaveFileAnswer(suggestion);
    // A relative suggestion is taken inside the subtitle folder. For example, "film" with folder
    // "/subs" becomes "/subs/film", which opens in "/subs" and suggests "film" plus the chosen
    // filter's extension.
    const QFileInfo start(
        QFileInfo(suggestion).isAbsolute()
            ? suggestion
            : QDir(m_services.preferences.SubtitleDirectory).filePath(suggestion));
    QFileDialog dialog(m_window, QString(), start.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList plugins = m_services.formats.PluginFilters(true);
    const int offset = int(plugins.size());
    const QStringList filters = plugins + FileNaming::SaveFilters();
    dialog.setNameFilters(filters);
    // Outside 1..7 the first built-in save filter is used.
    const int index = filterIndex >= 1 && filterIndex <= 7 ? filterIndex : 1;
    dialog.selectNameFilter(filters[offset + index - 1]);
    dialog.selectFile(start.fileName() + FileNaming::ExtensionOfSaveFilter(index));
    // The typed name follows the type picked.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, offset](const QString &filter) {
                         const QStringList typed = dialog.selectedFiles();
                         if (typed.isEmpty())
                             return;
                         const QString name = QFileInfo(typed.first()).fileName();
                         // A built-in filter (picked >= 1) lets FileNaming rewrite the name for
                         // that type.
                         const int picked = int(filters.indexOf(filter)) - offset + 1;
                         if (picked >= 1) {
                             dialog.selectFile(FileNaming::NameForFilterChange(name, picked));
                             return;
                         }
                         // A plug-in's type: its extension is the one in the filter's "(*.ext)".
                         const qsizetype star = filter.lastIndexOf(QLatin1String("(*"));
                         // For example, the filter "Foo (*.abc)" gives ".abc" after "(*" with the
                         // closing bracket chopped off. The name "film.pac" then becomes
                         // "film.abc".
                         const QString ext = filter.mid(star + 2).chopped(1);
                         const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                         // Only a dot after the first character counts as an extension, so ".pac"
                         // becomes ".pac.abc".
                         dialog.selectFile((dot > 0 ? name.left(dot) : name) + ext);
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // A plug-in's type leaves the number unset; the typed name then decides.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) - offset + 1;
    return dialog.selectedFiles().first();
}

void ApplicationDialogs::ShowKeyboardConfiguration()
{
    // The hot keys are null until the menu has been read. In that case the check fails and no
    // dialog is shown.
    MQ_ASSERT(m_services.hotkeys, return );
    Hotkeys::THotkeys dialog(*m_services.hotkeys, m_services.prompts, m_window);
    dialog.execute();
}

Formats::Dialogs::TBatchFileConvertForm &ApplicationDialogs::BatchForm()
{
    // Kept once made: its file list and choices stay for the next run in the session.
    if (!m_batchForm)
        m_batchForm = new Formats::Dialogs::TBatchFileConvertForm(m_services.formats.factory(),
                                                                  m_services.prompts, m_window);
    // A QPointer: if the window deletes the form, the next call makes a new one with an empty
    // list.
    return *m_batchForm;
}

void ApplicationDialogs::BatchConvert(const QFont &editorFont)
{
    // The batch converter never opens the export window, so the font for its DVD packages is set
    // here.
    m_dvdFontFamily = editorFont.family();
    Formats::Dialogs::TBatchFileConvertForm &form = BatchForm();
    form.SetPreferences(folders());
    form.exec();
}

Editing::CompareWidgets::TCompareForm &ApplicationDialogs::CompareForm()
{
    // Made on first use: most runs never compare, and start-up stays short.
    if (m_compareForm)
        return *m_compareForm;

    // Files open through the same registry as File > Open. A failure becomes an error whose text
    // is the warnings joined by newlines.
    auto read = [this](const QString &file, Core::TMemManager &doc) -> Core::Result<void> {
        QStringList warnings;
        if (m_services.formats.Open(file, doc, warnings))
            return Core::Success();
        return Core::Error{warnings.join(QLatin1Char('\n'))};
    };
    // The registry is read each time this is called, and empty entries are skipped. Only entries
    // of the import-file type are listed, with their caption and file type.
    auto imports = [this] {
        QList<Editing::Compare::ImportFormat> list;
        const Formats::Registry::TFileFactory &factory = m_services.formats.factory();
        for (int i = 0; i < factory.Count(); ++i) {
            const Formats::Registry::TExportFile *entry = factory.Items(i);
            if (entry && entry->PluginType == Formats::Registry::ptImportFile)
                list.append({entry->Caption, entry->FileType});
        }
        return list;
    };
    // Owned by the unique_ptr with no Qt parent, so it is its own top-level window and does not go
    // with the main window.
    m_compareForm =
        std::make_unique<Editing::CompareWidgets::TCompareForm>(read, imports, m_services.prompts);
    return *m_compareForm;
}

void ApplicationDialogs::FileCompare(const QFont &editorFont, const QString &fileName)
{
    Editing::CompareWidgets::TCompareForm &form = CompareForm();
    // The current document is loaded into the form before the second file is asked for.
    form.LoadCurrentDocument(m_services.document.current(), editorFont, fileName);
    form.show();
    form.raise();
    form.OpenSecondFile();
}

void ApplicationDialogs::CloseCompareForm()
{
    // The next CompareForm call makes a new form with fresh state.
    m_compareForm.reset();
}

void ApplicationDialogs::Destroy()
{
    // The preferences write "LastBackupNr" as they go, so the store must still exist; their
    // window writes it as it goes, and without one it is written here.
    if (m_preferencesForm)
        delete m_preferencesForm.data();
    else
        SaveLastBackupNr(m_services.preferences, m_services.store);
    // QPointer::data() is null for a window that was never made or is already gone, and deleting
    // null does nothing.
    delete m_clipManager.data();
    delete m_recordingStatus.data();
    delete m_postCapture.data();
}

} // namespace Mq::App
