// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtinformats.h"

#include <app/preferences/languages.h>
#include <app/preferences/preferences.h>
#include <core/mainthread.h>
#include <core/settings/registrymanager.h>
#include <formats/broadcast/blockcodec.h>
#include <formats/broadcast/fileroutines.h>
#include <formats/registry/filefactory.h>
#include <formats/text/plaintext.h>
#include <formats/textroutines/textfileroutines.h>
#include <formats/usf/usfreader.h>
#include <formats/usf/usfwriter.h>

namespace Mq::App {

using Formats::FormatOperation;
using Formats::Registry::NativeFileFunction;
using Formats::Registry::ptExportFile;
using Formats::Registry::ptImportFile;

namespace {

LanguageChoice preferredLanguage(const Preferences &prefs)
{
    // The language list is built once, on first use, and then shared.
    static const QList<LanguageChoice> languages = SupportedLanguages();
    return GetSelectedLocale(languages, prefs.LanguageSetComboBox);
}

void copyWarnings(const QStringList &from, FormatOperation &op)
{
    for (const QString &w : from)
        op.warn(w);
}

} // namespace

// The broadcast routines start with no document and default settings. Each call gives them a
// document and fresh settings.
BuiltInFormats::BuiltInFormats(Preferences &preferences, Core::TRegistryManager &store,
                               Formats::FormatPrompter *prompter)
    : m_prefs(preferences), m_store(store), m_prompter(prompter),
      m_factory(std::make_unique<Formats::Registry::TFileFactory>(prompter)),
      m_broadcast(std::make_unique<Formats::Broadcast::TFileRoutines>(
          nullptr, Formats::Broadcast::BroadcastSettings{}))
{
    m_broadcast->SetPrompter(prompter);
}

BuiltInFormats::~BuiltInFormats() = default;

uint16_t BuiltInFormats::preferredLanguageId() const
{
    // The selected language's LCID narrowed to 16 bits. broadcastSettings compares it with the
    // last one it applied.
    return uint16_t(preferredLanguage(m_prefs).lcid);
}

Formats::Broadcast::BroadcastSettings BuiltInFormats::broadcastSettings()
{
    const uint16_t language = preferredLanguageId();
    // The locale is set only when the preferred language changes. A locale set by reading a
    // Scantitling file therefore stays until the subtitler picks another language.
    if (language != m_preferredLanguage) {
        // A newly chosen subtitle language replaces the one the last Scantitling file named.
        m_preferredLanguage = language;
        m_broadcast->SetLocale(language);
    }
    // Only empty font preferences are filled in, from the language's row, and each one is also
    // written to the store. For example, with Font1 already set and Font2 empty, only Font2 is
    // filled and written. Since this writes the preferences, workers reach it through
    // RunOnMainThread.
    if (m_prefs.cbScantitlingFont1.isEmpty() || m_prefs.cbScantitlingFont2.isEmpty()) {
        if (const auto row = m_broadcast->LocaleToScantitlingLanguage(language)) {
            const struct
            {
                QString Preferences::*field;
                const char *name;
                int font;
            } fonts[] = {{&Preferences::cbScantitlingFont1, "ScantitlingFont1", row->font1},
                         {&Preferences::cbScantitlingFont2, "ScantitlingFont2", row->font2}};
            for (const auto &f : fonts) {
                if (!(m_prefs.*f.field).isEmpty())
                    continue;
                m_prefs.*f.field = Formats::Broadcast::ScantitlingFontName(f.font);
                m_store.Write(QString::fromLatin1(f.name), m_prefs.*f.field);
            }
        }
    }
    Formats::Broadcast::BroadcastSettings s;
    s.pu2020 = m_prefs.PU2020Format;
    s.forceHyphen = m_prefs.ForceHyphenCBox;
    s.pushItalics = m_prefs.PushItalicsSpinEdit;
    s.formatMode = m_store.FormatMode;
    s.scantitlingFont1 = m_prefs.cbScantitlingFont1;
    s.scantitlingFont2 = m_prefs.cbScantitlingFont2;
    s.scantitlingSkipText0 = m_prefs.cbScantitlingSkipText0;
    return s;
}

Formats::TextRoutines::TextFormatSettings BuiltInFormats::textSettings() const
{
    Formats::TextRoutines::TextFormatSettings s;
    // An empty preference keeps the settings' own default for that field.
    auto take = [](QString &field, const QString &preference) {
        if (!preference.isEmpty())
            field = preference;
    };
    take(s.Spruce.Encoding, m_prefs.STLEncodingCombo);
    take(s.Spruce.Delimiter, m_prefs.STLDelimiterCombo);
    take(s.Spruce.ElementDelimiter, m_prefs.STLElementDelimiterCombo);
    s.Usf.FontName = m_store.FontName;
    const LanguageChoice language = preferredLanguage(m_prefs);
    // The USF language name and code are set only when the chosen language has its details.
    if (language.info) {
        s.Usf.LocaleLanguageName = QString::fromLatin1(language.info->englishLanguage);
        s.Usf.LocaleLanguageCode = language.info->abbreviation();
    }
    return s;
}

void BuiltInFormats::RegisterBuiltInFormats(Formats::Registry::IPluginHost *pluginHost)
{
    using Broadcast = Formats::Broadcast::TFileRoutines;
    // Each built-in broadcast format becomes a function the registry can call from any thread. Off
    // the main thread it runs on that thread's own routines; on the main thread it uses the shared
    // m_broadcast.
    auto broadcast = [this](bool (Broadcast::*call)(const QString &)) -> NativeFileFunction {
        return [this, call](const QString &file, Core::TMemManager &doc, FormatOperation &op) {
            if (!Core::IsMainThread())
                return runOnWorker(call, file, doc, op);
            Broadcast &routines = *m_broadcast;
            routines.SetDocument(&doc);
            routines.SetSettings(broadcastSettings());
            // The registry's progress and cancel; the routines must not keep the document or the
            // operation afterwards.
            routines.SetFileStatusCallBackProc([&op](int percent) { op.progress(percent); });
            routines.SetCancelQuery([&op] { return op.cancelled(); });
            // The destructor clears the document and both callbacks on every exit, including an
            // exception, so the routines keep no reference to this call's document or operation.
            struct Release
            {
                Broadcast &routines;
                ~Release()
                {
                    routines.SetDocument(nullptr);
                    routines.SetFileStatusCallBackProc({});
                    routines.SetCancelQuery({});
                }
            } release{routines};
            bool ok = false;
            try {
                ok = (routines.*call)(file);
            } catch (const Formats::Broadcast::EPU2020FormatDetected &) {
                keepPu2020();
                routines.SetSettings(broadcastSettings());
                ok = (routines.*call)(file);
            }
            copyWarnings(routines.Warnings(), op);
            return ok;
        };
    };
    Formats::Registry::BuiltInRoutines r;
    r.LoadPacFile = broadcast(&Broadcast::LoadPacFile);
    r.LoadRacFile = broadcast(&Broadcast::LoadRacFile);
    r.LoadScantitlingFile = broadcast(&Broadcast::LoadScantitlingFile);
    r.SavePacFile = broadcast(&Broadcast::SavePacFile);
    r.SaveRacFile = broadcast(&Broadcast::SaveRacFile);
    r.SaveScantitlingFile = broadcast(&Broadcast::SaveScantitlingFile);
    // The text routines read the preferences, so their settings are always taken on the main
    // thread, even when the format runs on a worker.
    Formats::TextRoutines::AddTextFormatRoutines(r, [this] {
        Formats::TextRoutines::TextFormatSettings s;
        Core::RunOnMainThread([&] { s = textSettings(); });
        return s;
    });
    // Lets the registry call these routines from worker threads, which the wrappers above handle.
    r.AnyThread = true;
    m_factory->RegisterBuiltInFormats(r, pluginHost);
}

void BuiltInFormats::keepPu2020()
{
    // The subtitler chose to keep the colours as PU2020: that is the variant from now on, kept
    // like every other preference.
    m_prefs.PU2020Format = true;
    // Written at once, so the choice survives a restart.
    m_store.Writeboolean(QStringLiteral("PU2020 format"), true);
}

bool BuiltInFormats::runOnWorker(bool (Formats::Broadcast::TFileRoutines::*call)(const QString &),
                                 const QString &file, Core::TMemManager &doc, FormatOperation &op)
{
    // Routines of this thread's own; the settings and the subtitle language are the main
    // thread's, taken for each file, so a Scantitling file's language reaches its own output
    // and no other file's.
    Formats::Broadcast::BroadcastSettings settings;
    uint16_t language = 0;
    // Both values are taken on the main thread for each file, because broadcastSettings reads and
    // may write the preferences.
    Core::RunOnMainThread([&] {
        settings = broadcastSettings();
        language = preferredLanguageId();
    });
    // Made once per thread with the settings of that thread's first file. Later files replace the
    // settings before each call.
    thread_local std::unique_ptr<Formats::Broadcast::TFileRoutines> own;
    if (!own)
        own = std::make_unique<Formats::Broadcast::TFileRoutines>(nullptr, settings);
    Formats::Broadcast::TFileRoutines &routines = *own;
    // The questions go through the registry's operation, which takes them to the main thread.
    struct Ask final : Formats::FormatPrompter
    {
        explicit Ask(FormatOperation &op) : op(op) {}
        bool askYesNo(const QString &question, bool defaultAnswer) override
        {
            return op.askYesNo(question, defaultAnswer);
        }
        void inform(const QString &message) override { op.inform(message); }
        FormatOperation &op;
    } ask(op);
    routines.SetPrompter(&ask);
    // Only reads set the locale from the preferred language. A save keeps whatever locale this
    // thread's routines last held.
    const bool reading = call == &Formats::Broadcast::TFileRoutines::LoadPacFile ||
                         call == &Formats::Broadcast::TFileRoutines::LoadRacFile ||
                         call == &Formats::Broadcast::TFileRoutines::LoadScantitlingFile;
    if (reading)
        routines.SetLocale(language);
    routines.SetDocument(&doc);
    routines.SetSettings(settings);
    bool ok = false;
    try {
        ok = (routines.*call)(file);
    } catch (const Formats::Broadcast::EPU2020FormatDetected &) {
        Core::RunOnMainThread([&] {
            keepPu2020();
            settings = broadcastSettings();
        });
        routines.SetSettings(settings);
        ok = (routines.*call)(file);
    }
    // The routines are per thread and outlive this call, so the document and the stack-held
    // prompter are detached.
    routines.SetDocument(nullptr);
    routines.SetPrompter(nullptr);
    copyWarnings(routines.Warnings(), op);
    return ok;
}

bool BuiltInFormats::Open(const QString &fileName, Core::TMemManager &document,
                          QStringList &warnings)
{
    // The registry picks the format from the file and adds any warnings to the list.
    return m_factory->LoadFile(fileName, document, &warnings);
}

bool BuiltInFormats::Save(const QString &fileName, Core::TMemManager &document,
                          QStringList &warnings)
{
    // The export format is chosen from the file name's extension.
    const auto *entry = m_factory->FindByExtension(fileName, ptExportFile);
    return m_factory->SaveFile(fileName, entry, document, &warnings);
}

bool BuiltInFormats::SaveBackup(const QString &fileName, Core::TMemManager &document,
                                const QString &sourceFile, QStringList &warnings)
{
    // Backups are always written as USF, whatever format the subtitle file itself has.
    FormatOperation op({}, m_prompter);
    Formats::Usf::UsfWriteSettings settings = textSettings().Usf;
    // The source file is written into the backup, where BackupSource reads it back.
    settings.SourceFile = sourceFile;
    const bool ok = Formats::Usf::WriteUSFFile(fileName, document, settings, op);
    warnings += op.warnings();
    return ok;
}

QString BuiltInFormats::BackupSource(const QString &backup)
{
    // The header only: the source is named in the metadata.
    FormatOperation op;
    Core::MetaData meta;
    // Empty when the header cannot be read.
    return Formats::Usf::ReadUSFHeaderFile(backup, meta, op) ? meta.FileName : QString();
}

bool BuiltInFormats::CanSave(const QString &fileName) const
{
    return m_factory->FindByExtension(fileName, ptExportFile) != nullptr;
}

bool BuiltInFormats::CanOpen(const QString &fileName) const
{
    return m_factory->FindByExtension(fileName, ptImportFile) != nullptr;
}

QStringList BuiltInFormats::PluginFilters(bool forSave) const
{
    // Save asks for export filters and open for import filters. ChooseOpenFile and ChooseSaveFile
    // place these before the built-in filters.
    return m_factory->PluginFileFilters(forSave ? ptExportFile : ptImportFile);
}

void BuiltInFormats::ReportProgressTo(std::function<void(int)> status,
                                      std::function<bool()> cancelled)
{
    // A copy is kept for FileStatus before the callback is moved into the registry.
    m_status = status;
    m_factory->SetFileStatusCallBackProc(std::move(status));
    m_factory->SetCancelQuery(std::move(cancelled));
}

void BuiltInFormats::FileStatus(int value) const
{
    // Without a callback from ReportProgressTo, progress is dropped.
    if (m_status)
        m_status(value);
}

bool BuiltInFormats::SaveText(const QString &fileName, Core::TMemManager &document, bool withCues,
                              QStringList &warnings)
{
    FormatOperation op({}, m_prompter);
    // withCues chooses whether the cues are written with the text.
    const bool ok = Formats::Text::SaveTextFile(fileName, withCues, document, op);
    warnings += op.warnings();
    return ok;
}

} // namespace Mq::App
