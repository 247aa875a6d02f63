// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcasttables.h"

#include <core/utils.h>
#include <formats/common/atomicfile.h>

#include <QDir>

namespace Mq::Formats::Broadcast {

namespace {
// Our tables are a few kilobytes; anything far larger is not a table.
constexpr qint64 MaxTableBytes = 4 * 1024 * 1024;
} // namespace

Core::Result<QString> BroadcastTables::readText(const QString &name) const
{
    // The file is read with MaxTableBytes as its limit, and a failure goes back unchanged.
    const QString path = QDir(m_folder).filePath(name);
    const Core::Result<QByteArray> bytes = ReadWholeFile(path, MaxTableBytes);
    if (!bytes)
        return bytes.failure(); // the reason names the file
    // The bytes become text through ConversionTable::fileText, the same way for all three tables.
    return ConversionTable::fileText(bytes.value());
}

Core::Result<std::shared_ptr<const ConversionTable>> BroadcastTables::pu2020()
{
    // Under the lock, so two threads never parse the same table at once; the pointer is set only
    // after the text was read, so a missing file is tried again on the next call.
    QMutexLocker locker(&m_lock);
    if (!m_pu2020) {
        const Core::Result<QString> text = readText(Pu2020TableFile);
        if (!text)
            return text.failure();
        m_pu2020 = std::make_shared<const ConversionTable>(ConversionTable::parse(text.value()));
    }
    return m_pu2020;
}

// Same pattern as pu2020, for the Scantitling conversion table.
Core::Result<std::shared_ptr<const ConversionTable>> BroadcastTables::scantitling()
{
    QMutexLocker locker(&m_lock);
    if (!m_scantitling) {
        const Core::Result<QString> text = readText(ScantitlingTableFile);
        if (!text)
            return text.failure();
        m_scantitling =
            std::make_shared<const ConversionTable>(ConversionTable::parse(text.value()));
    }
    return m_scantitling;
}

// Same pattern, for the Scantitling language table.
Core::Result<std::shared_ptr<const ScantitlingLanguageTable>>
BroadcastTables::scantitlingLanguages()
{
    QMutexLocker locker(&m_lock);
    if (!m_languages) {
        const Core::Result<QString> text = readText(ScantitlingLanguageFile);
        if (!text)
            return text.failure();
        m_languages = std::make_shared<const ScantitlingLanguageTable>(
            ScantitlingLanguageTable::parse(text.value()));
    }
    return m_languages;
}

BroadcastTables &BroadcastTables::shared()
{
    // A function-local static: built on the first call, which the language makes thread-safe, with
    // the data folder as it is then.
    static BroadcastTables tables(Core::GetDataFolder());
    return tables;
}

} // namespace Mq::Formats::Broadcast
