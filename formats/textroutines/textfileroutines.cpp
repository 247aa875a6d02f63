// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfileroutines.h"

#include <core/memmanager.h>
#include <formats/text/plaintext.h>
#include <formats/usf/editlist.h>
#include <formats/usf/usfreader.h>

namespace Mq::Formats::TextRoutines {

namespace {

// The document is cleared before reading, so a failed read never mixes old and new subtitles.
// Metadata is stored only when the read succeeds.
bool loadUsfInto(const QString &fileName, Core::TMemManager &document, FormatOperation &op,
                 bool headerOnly)
{
    document.Clear();
    Core::MetaData meta;
    const bool ok = headerOnly ? Usf::ReadUSFHeaderFile(fileName, meta, op)
                               : Usf::ReadUSFFile(fileName, document, meta, op);
    if (ok)
        document.SetMetaData(meta);
    // A header-only read adds no subtitles, and a failed read may leave none. Adding an empty
    // subtitle keeps the one-subtitle, current-0 state that callers get in every case.
    if (document.Count() == 0)
        document.AddEmpty();
    document.SetCurrent(0);
    return ok;
}

// WriteUSFFile reports the metadata it actually wrote, including the defaults it filled in. Only
// with stampDefaults, and only on success, is that copied back into the document. Backups pass
// false.
bool saveUsfFrom(const QString &fileName, Core::TMemManager &document,
                 const Usf::UsfWriteSettings &settings, FormatOperation &op, bool stampDefaults)
{
    Core::MetaData written;
    const bool ok = Usf::WriteUSFFile(fileName, document, settings, op, &written);
    if (ok && stampDefaults)
        document.SetMetaData(written);
    return ok;
}

} // namespace

TFileRoutines::TFileRoutines(Core::TMemManager *document, TextFormatSettings settings,
                             FormatPrompter *prompter)
    : m_document(document), m_settings(std::move(settings)), m_prompter(prompter)
{}

// Every public routine starts here: the warnings and the cancelled flag of the previous call are
// dropped, and the new operation carries the current progress callback and prompter.
FormatOperation TFileRoutines::begin()
{
    m_warnings.clear();
    m_cancelled = false;
    return FormatOperation(m_progress, m_prompter);
}

// The operation's warnings replace m_warnings, so Warnings() always describes the last call only.
// The result passes through unchanged.
bool TFileRoutines::end(const FormatOperation &op, bool result)
{
    m_warnings = op.warnings();
    return result;
}

bool TFileRoutines::SaveTextFile(const QString &fileName, bool withCues)
{
    FormatOperation op = begin();
    // With no document the && skips the save, end() still runs, and the result is false.
    return end(op, m_document && Text::SaveTextFile(fileName, withCues, *m_document, op));
}

bool TFileRoutines::LoadTextFile(const QString &fileName)
{
    FormatOperation op = begin();
    return end(op, m_document && Text::LoadTextFile(fileName, *m_document, op));
}

bool TFileRoutines::SaveSpruceSTLFile(const QString &fileName)
{
    FormatOperation op = begin();
    if (!m_document)
        return false;
    const auto result = Stl::SaveSpruceSTLFile(fileName, *m_document, m_settings.Spruce, op);
    // Both a No answer to the ANSI-loss question and a failure return false; this flag keeps them
    // apart for the caller.
    m_cancelled = result == Stl::SaveResult::Cancelled;
    return end(op, result == Stl::SaveResult::Saved);
}

bool TFileRoutines::LoadSpruceSTLFile(const QString &fileName)
{
    FormatOperation op = begin();
    return end(op, m_document && Stl::LoadSpruceSTLFile(fileName, *m_document, op));
}

bool TFileRoutines::saveUsf(const QString &fileName, bool stampDefaults)
{
    FormatOperation op = begin();
    return end(op,
               m_document && saveUsfFrom(fileName, *m_document, m_settings.Usf, op, stampDefaults));
}

bool TFileRoutines::SaveUSFFile(const QString &fileName)
{
    return saveUsf(fileName, true);
}

bool TFileRoutines::SaveUSFBackup(const QString &fileName)
{
    return saveUsf(fileName, false);
}

bool TFileRoutines::loadUsf(const QString &fileName, bool headerOnly)
{
    FormatOperation op = begin();
    return end(op, m_document && loadUsfInto(fileName, *m_document, op, headerOnly));
}

bool TFileRoutines::LoadUSFFile(const QString &fileName)
{
    return loadUsf(fileName, false);
}

bool TFileRoutines::ReadAutoSaveHeader(const QString &fileName)
{
    return loadUsf(fileName, true);
}

bool TFileRoutines::ReadEDLVFile(const QString &fileName, QString &start, QString &stop)
{
    // This path takes no FormatOperation, so the warnings are cleared here instead of in begin().
    m_warnings.clear();
    return Usf::ReadEDLVFile(fileName, start, stop);
}

// Each lambda gets the document and operation from the registry per call. The save lambdas call
// settings() inside, so they see the preferences current at that moment.
void AddTextFormatRoutines(Registry::BuiltInRoutines &routines,
                           std::function<TextFormatSettings()> settings)
{
    routines.LoadTextFile = [](const QString &f, Core::TMemManager &d, FormatOperation &op) {
        return Text::LoadTextFile(f, d, op);
    };
    routines.LoadSpruceSTLFile = [](const QString &f, Core::TMemManager &d, FormatOperation &op) {
        return Stl::LoadSpruceSTLFile(f, d, op);
    };
    routines.LoadUSFFile = [](const QString &f, Core::TMemManager &d, FormatOperation &op) {
        return loadUsfInto(f, d, op, false);
    };
    routines.SaveSpruceSTLFile = [settings](const QString &f, Core::TMemManager &d,
                                            FormatOperation &op) {
        // A cancelled Spruce save comes back as false here; the registry cannot tell it from a
        // failure.
        return Stl::SaveSpruceSTLFile(f, d, settings().Spruce, op) == Stl::SaveResult::Saved;
    };
    routines.SaveUSFFile = [settings](const QString &f, Core::TMemManager &d, FormatOperation &op) {
        return saveUsfFrom(f, d, settings().Usf, op, true);
    };
}

} // namespace Mq::Formats::TextRoutines
