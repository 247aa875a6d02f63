// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileroutines.h"

#include "pacformat.h"
#include "racformat.h"
#include "scantitlingformat.h"

#include <formats/common/atomicfile.h>
#include <platform/locale/localetable.h>

namespace Mq::Formats::Broadcast {

namespace {

// Far beyond any subtitle file of these formats (a full RAC file is 248,583 bytes).
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

QString languageName(uint16_t languageId)
{
    // Without a known locale, the id is shown as four upper-case hexadecimal digits, e.g. 0x413
    // gives "0413".
    const auto *locale = Platform::Locale::localeByLcid(languageId);
    return locale ? locale->displayName()
                  : QStringLiteral("%1").arg(languageId, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The tables are bound once, as a reference, and cannot be replaced afterwards; nullptr selects
// the shared instance.
TFileRoutines::TFileRoutines(Core::TMemManager *document, const BroadcastSettings &settings,
                             BroadcastTables *tables)
    : m_document(document), m_settings(settings),
      m_tables(tables ? *tables : BroadcastTables::shared())
{}

void TFileRoutines::SetFileStatusCallBackProc(FormatOperation::ProgressCallback callback)
{
    m_progress = std::move(callback);
}

void TFileRoutines::begin()
{
    // A fresh operation drops the warnings of the previous one. It takes the callback, prompter
    // and cancel query as they are now, so setters take effect at the next operation.
    m_operation = FormatOperation(m_progress, m_prompter, m_cancel);
}

bool TFileRoutines::LoadPacFile(const QString &fileName)
{
    return load(Format::Pac, fileName);
}
bool TFileRoutines::SavePacFile(const QString &fileName)
{
    return save(Format::Pac, fileName);
}
bool TFileRoutines::LoadRacFile(const QString &fileName)
{
    return load(Format::Rac, fileName);
}
bool TFileRoutines::SaveRacFile(const QString &fileName)
{
    return save(Format::Rac, fileName);
}

bool TFileRoutines::LoadScantitlingFile(const QString &fileName)
{
    return load(Format::Scantitling, fileName);
}

bool TFileRoutines::SaveScantitlingFile(const QString &fileName)
{
    return save(Format::Scantitling, fileName);
}

bool TFileRoutines::ReadPac(QByteArrayView data)
{
    // read and write do not call begin, so each in-memory entry point starts its own operation
    // here.
    begin();
    return read(Format::Pac, data);
}
bool TFileRoutines::WritePac(QByteArray &data)
{
    begin();
    return write(Format::Pac, data);
}
bool TFileRoutines::ReadRac(QByteArrayView data)
{
    begin();
    return read(Format::Rac, data);
}
bool TFileRoutines::WriteRac(QByteArray &data)
{
    begin();
    return write(Format::Rac, data);
}

bool TFileRoutines::ReadScantitling(QByteArrayView data)
{
    begin();
    return read(Format::Scantitling, data);
}

bool TFileRoutines::WriteScantitling(QByteArray &data)
{
    begin();
    return write(Format::Scantitling, data);
}

bool TFileRoutines::load(Format format, const QString &fileName)
{
    begin();
    const Core::Result<QByteArray> data = ReadWholeFile(fileName, MaxFileBytes);
    // The read runs only when the whole file could be read, within MaxFileBytes.
    return m_operation.succeeded(data) && read(format, data.value());
}

bool TFileRoutines::save(Format format, const QString &fileName)
{
    begin();
    QByteArray data;
    // The image is built completely in memory first, so the file is not touched when writing fails
    // or throws.
    if (!write(format, data))
        return false;
    return m_operation.succeeded(WriteFileAtomically(fileName, data));
}

bool TFileRoutines::pu2020Table(std::shared_ptr<const ConversionTable> &table)
{
    const auto loaded = m_tables.pu2020();
    // The table may stay null. Without the PU2020 setting that is not a failure, and the readers
    // and writers receive nullptr.
    table = loaded.valueOr(nullptr);
    if (!table && m_settings.pu2020) {
        m_operation.warn(loaded.error());
        return false;
    }
    return true;
}

bool TFileRoutines::read(Format format, QByteArrayView data)
{
    // Without a document, this fails with no warning added.
    if (!m_document)
        return false;
    // Scantitling uses its own tables, so the PU2020 table is not loaded for it.
    if (format == Format::Scantitling)
        return readScantitling(data);
    std::shared_ptr<const ConversionTable> table;
    if (!pu2020Table(table))
        return false;
    return format == Format::Pac
               ? Broadcast::ReadPac(data, *m_document, m_settings, m_operation, table.get())
               : Broadcast::ReadRac(data, *m_document, m_settings, m_operation, table.get());
}

bool TFileRoutines::write(Format format, QByteArray &data)
{
    if (!m_document)
        return false;
    if (format == Format::Scantitling)
        return writeScantitling(data);
    std::shared_ptr<const ConversionTable> table;
    if (!pu2020Table(table))
        return false;
    data = format == Format::Pac
               ? Broadcast::WritePac(*m_document, m_settings, m_operation, table.get())
               : Broadcast::WriteRac(*m_document, m_settings, m_operation, table.get());
    return true;
}

bool TFileRoutines::readScantitling(QByteArrayView data)
{
    const auto table = m_tables.scantitling();
    if (!m_operation.succeeded(table))
        return false;
    // Both tables must load before any byte is read; either failure ends the operation.
    const auto languages = m_tables.scantitlingLanguages();
    if (!m_operation.succeeded(languages))
        return false;
    uint8_t code = 0;
    if (!Broadcast::ReadScantitling(data, *m_document, m_operation, *table.value(), code))
        return false;
    Core::MetaData &meta = m_document->GetMetaData();
    // m_locale and the language metadata change only when the file's code maps to a language id.
    // The metadata also needs a known locale for that id.
    if (const auto id = languages.value()->languageIdForCode(code)) {
        m_locale = *id;
        if (const auto *locale = Platform::Locale::localeByLcid(*id)) {
            meta.Language = QString::fromLatin1(locale->englishLanguage);
            meta.LanguageCode = locale->abbreviation();
        }
    }
    return true;
}

bool TFileRoutines::writeScantitling(QByteArray &data)
{
    const auto table = m_tables.scantitling();
    if (!m_operation.succeeded(table))
        return false;
    // The row for m_locale gives the language and its fonts. Fonts named in the settings replace
    // the row's fonts, and empty settings keep them.
    auto language = LocaleToScantitlingLanguage(m_locale);
    if (!language)
        return false;
    if (!m_settings.scantitlingFont1.isEmpty())
        language->font1 = ScantitlingFontIndex(m_settings.scantitlingFont1);
    if (!m_settings.scantitlingFont2.isEmpty())
        language->font2 = ScantitlingFontIndex(m_settings.scantitlingFont2);
    data = Broadcast::WriteScantitling(*m_document, m_settings, m_operation, *table.value(),
                                       *language);
    return true;
}

std::optional<ScantitlingLanguage> TFileRoutines::LocaleToScantitlingLanguage(uint16_t languageId)
{
    const auto loaded = m_tables.scantitlingLanguages();
    if (!m_operation.succeeded(loaded))
        return std::nullopt;
    const auto &languages = loaded.value();
    // The key is four upper-case hexadecimal digits: 0x0809 gives "0809". If that row is not
    // found, "0809 " with a trailing blank is tried next.
    const QString key = QStringLiteral("%1").arg(languageId, 4, 16, QLatin1Char('0')).toUpper();
    auto row = languages->row(key, m_operation);
    if (!row)
        row = languages->row(key + u' ', m_operation);
    if (row)
        return row;
    const QString missing =
        QStringLiteral("Error finding scantitle values for LocalizedLangName: ") +
        languageName(languageId);
    row = languages->row(ScantitlingLanguageTable::FallbackKey);
    // The warning says whether the fallback row was used. The fallback is returned whether or not
    // it was found.
    m_operation.warn(row ? missing + QStringLiteral(", using values for English (United Kingdom) "
                                                    "instead")
                         : missing);
    return row;
}

std::optional<uint16_t> TFileRoutines::ScantitlingLanguageToLocale(uint8_t code)
{
    const auto languages = m_tables.scantitlingLanguages();
    if (!m_operation.succeeded(languages))
        return std::nullopt;
    // Returns no id when the table cannot load; the failure is then recorded through
    // m_operation.succeeded.
    return languages.value()->languageIdForCode(code);
}

} // namespace Mq::Formats::Broadcast
