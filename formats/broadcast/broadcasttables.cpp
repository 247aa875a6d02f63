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

bool BroadcastTables::readText(const QString &name, QString &text, QString &error) const
{
    const QString path = QDir(m_folder).filePath(name);
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, MaxTableBytes, &error))
        return false; // the reason names the file
    text = ConversionTable::fileText(bytes);
    return true;
}

std::shared_ptr<const ConversionTable> BroadcastTables::pu2020(QString &error)
{
    QMutexLocker locker(&m_lock);
    QString text;
    if (!m_pu2020 && readText(Pu2020TableFile, text, error))
        m_pu2020 = std::make_shared<const ConversionTable>(ConversionTable::parse(text));
    return m_pu2020;
}

std::shared_ptr<const ConversionTable> BroadcastTables::scantitling(QString &error)
{
    QMutexLocker locker(&m_lock);
    QString text;
    if (!m_scantitling && readText(ScantitlingTableFile, text, error))
        m_scantitling = std::make_shared<const ConversionTable>(ConversionTable::parse(text));
    return m_scantitling;
}

std::shared_ptr<const ScantitlingLanguageTable>
BroadcastTables::scantitlingLanguages(QString &error)
{
    QMutexLocker locker(&m_lock);
    QString text;
    if (!m_languages && readText(ScantitlingLanguageFile, text, error))
        m_languages =
            std::make_shared<const ScantitlingLanguageTable>(ScantitlingLanguageTable::parse(text));
    return m_languages;
}

BroadcastTables &BroadcastTables::shared()
{
    static BroadcastTables tables(Core::GetDataFolder());
    return tables;
}

} // namespace Mq::Formats::Broadcast
