// SPDX-License-Identifier: GPL-3.0-or-later
// TFileRoutines for the broadcast formats: Screen PAC (".pac"), Screen RAC (".rac") and
// Scantitling (".890"). Each Load/Save is one operation: it empties the warnings, reports progress
// through the callback, asks its questions through the prompter and returns a Boolean; the caller
// shows Warnings() afterwards. Saves are atomic: a failed or refused save leaves the old file.
//
// Main thread (or one thread per object). The document, the prompter and the tables are not owned;
// they must outlive the calls that use them.
#pragma once

#include "broadcastsettings.h"
#include "broadcasttables.h"
#include "scantitlinglanguages.h"

#include <core/memmanager.h>
#include <formats/common/formatoperation.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Mq::Formats::Broadcast {

class TFileRoutines final
{
public:
    // tables: nullptr for the program's own (BroadcastTables::shared()).
    TFileRoutines(Core::TMemManager *document, const BroadcastSettings &settings,
                  BroadcastTables *tables = nullptr);

    void SetDocument(Core::TMemManager *document) { m_document = document; }
    void SetSettings(const BroadcastSettings &settings) { m_settings = settings; }
    const BroadcastSettings &Settings() const { return m_settings; }
    void SetFileStatusCallBackProc(FormatOperation::ProgressCallback callback);
    // Whether the subtitler cancelled the read that runs (see FormatOperation).
    void SetCancelQuery(FormatOperation::CancelQuery query) { m_cancel = std::move(query); }
    void SetPrompter(FormatPrompter *prompter) { m_prompter = prompter; }
    // The Windows language id of this object's locale (English (United Kingdom) at first). A
    // Scantitling save writes its language; a Scantitling read replaces it with the file's.
    void SetLocale(uint16_t languageId) { m_locale = languageId; }
    uint16_t Locale() const { return m_locale; }

    bool LoadPacFile(const QString &fileName);
    // May throw EPU2020FormatDetected (nothing written then).
    bool SavePacFile(const QString &fileName);
    bool LoadRacFile(const QString &fileName);
    // May throw EPU2020FormatDetected (nothing written then).
    bool SaveRacFile(const QString &fileName);
    bool LoadScantitlingFile(const QString &fileName);
    bool SaveScantitlingFile(const QString &fileName);

    // The same operations on file images in memory.
    bool ReadPac(QByteArrayView data);
    bool WritePac(QByteArray &data);
    bool ReadRac(QByteArrayView data);
    bool WriteRac(QByteArray &data);
    bool ReadScantitling(QByteArrayView data);
    bool WriteScantitling(QByteArray &data);

    // The language row of languageId (then of the id followed by a blank); without one, the row
    // "0809 " with a warning; none when that is missing too or the table cannot be read (the
    // reason is then a warning of the current operation).
    std::optional<ScantitlingLanguage> LocaleToScantitlingLanguage(uint16_t languageId);
    // The language id of the first row holding the code; none when no row does.
    std::optional<uint16_t> ScantitlingLanguageToLocale(uint8_t code);

    const QStringList &Warnings() const { return m_operation.warnings(); }

private:
    enum class Format { Pac, Rac, Scantitling };
    void begin();
    bool load(Format format, const QString &fileName);
    bool save(Format format, const QString &fileName);
    bool read(Format format, QByteArrayView data);
    bool write(Format format, QByteArray &data);
    // The PU2020 table: required in the PU2020 variant; in PU2000 only used when the reader
    // switches over, so its absence is no failure there.
    bool pu2020Table(std::shared_ptr<const ConversionTable> &table);
    bool readPacRac(Format format, QByteArrayView data);
    bool readScantitling(QByteArrayView data);
    bool writeScantitling(QByteArray &data);

    Core::TMemManager *m_document;
    BroadcastSettings m_settings;
    BroadcastTables &m_tables;
    FormatOperation::ProgressCallback m_progress;
    FormatOperation::CancelQuery m_cancel;
    FormatPrompter *m_prompter = nullptr;
    FormatOperation m_operation;
    uint16_t m_locale = 0x0809;
};

} // namespace Mq::Formats::Broadcast
