// SPDX-License-Identifier: GPL-3.0-or-later
#include "filefactory.h"

#include <core/mainthread.h>
#include <core/memmanager.h>
#include <core/utils.h>

#include <exception>

namespace Mq::Formats::Registry {

namespace {

// Builds the reason given when no entry fits, with kind "reader" or "writer" and the type taken
// from the file-name part: "/a/x.doc" gives "There is no reader for files of the type ".doc".",
// and a name without an extension gets the other sentence.
QString noEntry(const QString &kind, const QString &fileName)
{
    const QString extension = Core::GetFileExtension(fileName);
    return extension.isEmpty()
               ? QStringLiteral("There is no %1 for files without an extension.").arg(kind)
               : QStringLiteral("There is no %1 for files of the type \".%2\".")
                     .arg(kind, extension);
}

} // namespace

// Sets only these four fields; routines, script fields, FileName and AnyThread keep their
// defaults, so a caller sets FileName to mark a plug-in entry.
std::unique_ptr<TExportFile> TExportFile::Create(TPluginType type, const QString &name,
                                                 const QString &caption, const QString &fileType)
{
    auto entry = std::make_unique<TExportFile>();
    entry->PluginType = type;
    entry->Name = name;
    entry->Caption = caption;
    entry->FileType = fileType;
    return entry;
}

// Replaces any host given through SetPluginHost, then appends after the entries already added,
// which is why those stand ahead of the built-ins in every lookup.
void TFileFactory::RegisterBuiltInFormats(const BuiltInRoutines &routines, IPluginHost *pluginHost)
{
    m_pluginHost = pluginHost;
    struct Row
    {
        TPluginType type;
        const char *name, *caption, *fileType;
        // A reference into routines, valid only during this call; the function itself is copied
        // into the entry below.
        const NativeFileFunction &routine;
    };
    const Row rows[] = {
        {ptImportFile, "PAC file", "Screen PAC subtitling file", "pac", routines.LoadPacFile},
        {ptImportFile, "RAC file", "Screen RAC subtitling file", "rac", routines.LoadRacFile},
        {ptImportFile, "890 file", "Scantitling file", "890", routines.LoadScantitlingFile},
        {ptImportFile, "txt file", "Marrowquill text format file", "txt", routines.LoadTextFile},
        {ptImportFile, "stl file", "Spruce DVD subtitle format file", "stl",
         routines.LoadSpruceSTLFile},
        {ptImportFile, "usf file", "Universal subtitle format file", "usf", routines.LoadUSFFile},
        {ptExportFile, "PAC file", "Screen PAC subtitling file", "pac", routines.SavePacFile},
        {ptExportFile, "RAC file", "Screen RAC subtitling file", "rac", routines.SaveRacFile},
        {ptExportFile, "890 file", "Scantitling file", "890", routines.SaveScantitlingFile},
        {ptExportFile, "stl file", "Spruce DVD subtitle format file", "stl",
         routines.SaveSpruceSTLFile},
        {ptExportFile, "usf file", "Universal subtitle format file", "usf", routines.SaveUSFFile},
    };
    for (const Row &row : rows) {
        // An empty routine leaves its row out, so with no text routines wired there is no "txt
        // file" import.
        if (!row.routine)
            continue;
        // An import row gets the routine as OnLoadFile and an export row as OnSaveFile; the other
        // one stays empty.
        auto entry = TExportFile::Create(row.type, QString::fromLatin1(row.name),
                                         QString::fromLatin1(row.caption),
                                         QString::fromLatin1(row.fileType));
        (row.type == ptImportFile ? entry->OnLoadFile : entry->OnSaveFile) = row.routine;
        entry->AnyThread = routines.AnyThread;
        Add(std::move(entry));
    }
}

void TFileFactory::Add(std::unique_ptr<TExportFile> entry)
{
    if (entry)
        m_entries.push_back(std::move(entry));
}

TExportFile *TFileFactory::Items(int index) const
{
    // Negative or past-the-end indices give null, e.g. Items(13) with 13 entries.
    return index >= 0 && index < Count() ? m_entries[size_t(index)].get() : nullptr;
}

bool TFileFactory::ExtensionMatches(const QString &fileName, const TExportFile &entry)
{
    // The extension of the file-name part only: "x.pac/notes.txt" is a text file.
    const QString extension = Core::GetFileExtension(fileName);
    // An entry with an empty FileType never matches, because a file without an extension is
    // rejected first.
    return !extension.isEmpty() && extension.compare(entry.FileType, Qt::CaseInsensitive) == 0;
}

QStringList TFileFactory::PluginFileFilters(TPluginType pluginType) const
{
    QStringList filters;
    // Plug-in entries are those with a script FileName; caption and extension are used as stored,
    // so "txt" and "TXT" give two filters.
    for (const auto &entry : m_entries)
        if (entry->PluginType == pluginType && !entry->FileName.isEmpty() &&
            !entry->FileType.isEmpty())
            filters.append(QStringLiteral("%1 (*.%2)").arg(entry->Caption, entry->FileType));
    return filters;
}

QStringList TFileFactory::PluginFileTypes(TPluginType pluginType) const
{
    QStringList types;
    // Lower-cased before the duplicate check, so "txt" and "TXT" give one "txt".
    for (const auto &entry : m_entries)
        if (entry->PluginType == pluginType && !entry->FileName.isEmpty() &&
            !entry->FileType.isEmpty() && !types.contains(entry->FileType.toLower()))
            types.append(entry->FileType.toLower());
    return types;
}

bool TFileFactory::ConvertsOnAnyThread(const QString &fileName, const TExportFile &entry) const
{
    // The writer's extension is not compared with fileName; only its own flag counts.
    if (!entry.AnyThread)
        return false;
    // Any importer LoadFile could try for this name that is not AnyThread forces the main thread;
    // a name no importer matches still returns true.
    for (const auto &e : m_entries)
        if (e->PluginType == ptImportFile && ExtensionMatches(fileName, *e) && !e->AnyThread)
            return false;
    return true;
}

TExportFile *TFileFactory::FindByExtension(const QString &fileName, TPluginType pluginType) const
{
    // The first entry in list order wins, so an added or plug-in entry shadows a built-in of the
    // same extension.
    for (const auto &entry : m_entries)
        if (entry->PluginType == pluginType && ExtensionMatches(fileName, *entry))
            return entry.get();
    return nullptr;
}

bool TFileFactory::run(const TExportFile &entry, const NativeFileFunction &native,
                       const QString &fileName, Core::TMemManager &document, QStringList *warnings)
{
    // Stays false when there is neither a native routine nor a host, with no warning; SaveFile and
    // LoadFileWith then add their generic reason.
    bool ok = false;
    // Off the main thread: no progress or cancel (they drive widgets), questions passed over.
    const bool mainThread = Core::IsMainThread();
    // Built on either thread but handed to op only off the main thread; it holds m_prompter and
    // the answers kept for the whole batch.
    MainThreadPrompter passOn(m_prompter, &m_workerAnswers);
    FormatOperation op = mainThread ? FormatOperation(m_progress, m_prompter, m_cancel)
                                    : FormatOperation({}, &passOn, {});
    // Refused before the format is called; the warning still reaches *warnings.
    if (!mainThread && !entry.AnyThread) {
        op.warn(entry.Caption + QStringLiteral(": this format runs on the main thread only."));
        if (warnings)
            *warnings += op.warnings();
        return false;
    }
    try {
        // A native routine is preferred over the script; for a script, CallPluginFunction is
        // skipped when RunPluginByteCode returns false.
        if (native)
            ok = native(fileName, document, op);
        else if (m_pluginHost)
            ok = m_pluginHost->RunPluginByteCode(entry) &&
                 m_pluginHost->CallPluginFunction(entry, fileName, document);
    } catch (const std::exception &e) {
        // A format must not take the batch converter down with it.
        op.warn(entry.Caption + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
        ok = false;
    }
    // A plug-in need not report the end, and a reader that threw could not.
    op.progress(0);
    // The host is asked only for script runs; a native run's cancel comes from op alone.
    const bool cancelled =
        op.cancelled() || (!native && m_pluginHost && m_pluginHost->LastRunCancelled());
    if (mainThread)
        m_lastRunCancelled = cancelled;
    // Only op's own cancel forces failure; a cancel the host reports sets m_lastRunCancelled but
    // keeps the script's result.
    if (op.cancelled()) {
        // A writer stopped through its own window says so itself.
        if (entry.PluginType == ptImportFile)
            op.warn(entry.Caption + QStringLiteral(": Reading was cancelled."));
        ok = false;
    }
    if (warnings)
        *warnings += op.warnings();
    return ok;
}

// Every matching importer gets the same document in turn, so a later one starts from what a failed
// one left; the warnings of failed attempts are handed back even when a later one succeeds.
bool TFileFactory::LoadFile(const QString &fileName, Core::TMemManager &document,
                            QStringList *warnings)
{
    if (Core::IsMainThread())
        m_lastRunCancelled = false;
    QStringList reasons;
    const TExportFile *tried = nullptr;
    for (const auto &entry : m_entries) {
        if (entry->PluginType != ptImportFile || !ExtensionMatches(fileName, *entry))
            continue;
        // Ends as the last matching importer tried, whose caption the generic reason names.
        tried = entry.get();
        if (run(*entry, entry->OnLoadFile, fileName, document, &reasons)) {
            if (warnings)
                *warnings += reasons;
            // Set only on success; a failed load leaves the metadata file name as it was.
            document.GetMetaData().FileName = fileName;
            return true;
        }
    }
    // A failed load always says why.
    if (!tried)
        reasons.append(noEntry(QStringLiteral("reader"), fileName));
    else if (reasons.isEmpty())
        reasons.append(QStringLiteral("The file \"%1\" could not be read as a %2.")
                           .arg(fileName, tried->Caption));
    if (warnings)
        *warnings += reasons;
    return false;
}

// The entry is not matched against the extension; a null or export entry gives the "no reader"
// reason for the file's own extension, even when a reader for it exists.
bool TFileFactory::LoadFileWith(const QString &fileName, const TExportFile *entry,
                                Core::TMemManager &document, QStringList *warnings)
{
    if (Core::IsMainThread())
        m_lastRunCancelled = false;
    QStringList reasons;
    bool ok = false;
    // ok is assigned inside the condition; the generic reason is added only when run left none.
    if (!entry || entry->PluginType != ptImportFile)
        reasons.append(noEntry(QStringLiteral("reader"), fileName));
    else if ((ok = run(*entry, entry->OnLoadFile, fileName, document, &reasons)))
        document.GetMetaData().FileName = fileName;
    else if (reasons.isEmpty())
        reasons.append(QStringLiteral("The file \"%1\" could not be read as a %2.")
                           .arg(fileName, entry->Caption));
    if (warnings)
        *warnings += reasons;
    return ok;
}

// Leaves the document's metadata file name unchanged, unlike a load.
bool TFileFactory::SaveFile(const QString &fileName, const TExportFile *entry,
                            Core::TMemManager &document, QStringList *warnings)
{
    if (Core::IsMainThread())
        m_lastRunCancelled = false;
    QStringList reasons;
    bool ok = false;
    if (!entry || entry->PluginType != ptExportFile)
        reasons.append(noEntry(QStringLiteral("writer"), fileName));
    else if (!(ok = run(*entry, entry->OnSaveFile, fileName, document, &reasons)) &&
             reasons.isEmpty())
        reasons.append(QStringLiteral("The file \"%1\" could not be saved as a %2.")
                           .arg(fileName, entry->Caption));
    if (warnings)
        *warnings += reasons;
    return ok;
}

} // namespace Mq::Formats::Registry
