// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the Universal Subtitle Format (".usf"): the editor's full-fidelity XML format and the
// format of the automatic backups. Every text and attribute goes through the XML writer, so what is
// written always parses back; tags become real elements.
// The document is borrowed for the call and not changed; main thread.
#pragma once

#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QString>

namespace Mq::Core {
class TMemManager;
struct MetaData;
} // namespace Mq::Core

namespace Mq::Formats::Usf {

struct UsfWriteSettings
{
    QString FontName;           // the editor font; "arial" when empty
    QString LocaleLanguageName; // English name of the subtitle language, for an empty Language
    QString LocaleLanguageCode; // its abbreviated name, for an empty LanguageCode
    bool IncludeZeroSubtitle = true;
    bool SpacedItalics = false;
    // A backup's: the file whose work it holds, written as "sourcefile" at the end of the
    // metadata (read back as the metadata's FileName). Other saves leave it empty and write none.
    QString SourceFile;
};

// The file's bytes (UTF-8). An empty Title becomes fileName without its folder (a backup's:
// SourceFile without its folder, the title saving the work there gives), an empty Language and
// LanguageCode the locale's; the metadata as written, defaults included, goes to *written.
QByteArray BuildUSFDocument(const Core::TMemManager &document, const QString &fileName,
                            const UsfWriteSettings &settings, FormatOperation &op,
                            Core::MetaData *written = nullptr);
// Builds and writes atomically; false (old file intact) when the file cannot be written.
bool WriteUSFFile(const QString &fileName, const Core::TMemManager &document,
                  const UsfWriteSettings &settings, FormatOperation &op,
                  Core::MetaData *written = nullptr);

} // namespace Mq::Formats::Usf
