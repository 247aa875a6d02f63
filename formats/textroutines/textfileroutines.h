// SPDX-License-Identifier: GPL-3.0-or-later
// The file routines of the text and XML formats (plain text, Spruce STL, USF and its backups, the
// clip edit list) for the rest of the program: each call works on the document handed over, starts
// with no warnings and reports progress to the callback set here (none: no progress).
// The broadcast formats have routines of their own; both sets feed the format registry.
// The document and prompter are not owned and must outlive their use here. Main thread only.
#pragma once

#include <formats/common/formatoperation.h>
#include <formats/registry/filefactory.h>
#include <formats/stl/sprucestl.h>
#include <formats/usf/usfwriter.h>

#include <QStringList>

#include <functional>

namespace Mq::Core {
class TMemManager;
}

namespace Mq::Formats::TextRoutines {

struct TextFormatSettings
{
    Stl::SpruceWriteSettings Spruce;
    Usf::UsfWriteSettings Usf; // editor font and the subtitle language's locale names
};

class TFileRoutines final
{
public:
    TFileRoutines(Core::TMemManager *document, TextFormatSettings settings,
                  FormatPrompter *prompter = nullptr);

    void SetDocument(Core::TMemManager *document) { m_document = document; }
    void SetSettings(const TextFormatSettings &settings) { m_settings = settings; }
    void SetProgressCallback(FormatOperation::ProgressCallback callback)
    {
        m_progress = std::move(callback);
    }

    bool SaveTextFile(const QString &fileName, bool withCues);
    bool LoadTextFile(const QString &fileName);
    // False also when the ANSI-loss question was answered No; LastSaveCancelled() tells them apart.
    bool SaveSpruceSTLFile(const QString &fileName);
    bool LoadSpruceSTLFile(const QString &fileName);
    // Writes every subtitle; the default Title, Language and LanguageCode stay in the document.
    bool SaveUSFFile(const QString &fileName);
    // The same file for the automatic backups, leaving the document's metadata alone.
    bool SaveUSFBackup(const QString &fileName);
    // Afterwards, in every case, an empty document holds one empty subtitle and subtitle 0 is
    // current.
    bool LoadUSFFile(const QString &fileName);
    // As LoadUSFFile but reads the metadata only; pass a scratch document.
    bool ReadAutoSaveHeader(const QString &fileName);
    bool ReadEDLVFile(const QString &fileName, QString &start, QString &stop);

    const QStringList &Warnings() const { return m_warnings; }
    bool LastSaveCancelled() const { return m_cancelled; }

private:
    FormatOperation begin();
    bool end(const FormatOperation &op, bool result);
    bool saveUsf(const QString &fileName, bool stampDefaults);
    bool loadUsf(const QString &fileName, bool headerOnly);

    Core::TMemManager *m_document;
    TextFormatSettings m_settings;
    FormatPrompter *m_prompter;
    FormatOperation::ProgressCallback m_progress;
    QStringList m_warnings;
    bool m_cancelled = false;
};

// The text formats' routines for the registry. settings is asked at every call, so changed
// preferences apply at once.
void AddTextFormatRoutines(Registry::BuiltInRoutines &routines,
                           std::function<TextFormatSettings()> settings);

} // namespace Mq::Formats::TextRoutines
