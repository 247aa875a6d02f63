// SPDX-License-Identifier: GPL-3.0-or-later
// The data-folder tables of the broadcast formats, loaded on first use and kept for the rest of
// the run. A table that cannot be read is not remembered: every operation that needs it fails
// with the reason, and a table put in place later is picked up.
//
// Thread: any (one lock). Returned tables are immutable and shared; they stay valid as long as
// the caller holds them.
#pragma once

#include "conversiontable.h"
#include "scantitlinglanguages.h"
#include <core/result.h>

#include <QMutex>
#include <QString>

#include <memory>

namespace Mq::Formats::Broadcast {

inline const QString Pu2020TableFile = QStringLiteral("PU2020ConversionTable.txt");
inline const QString ScantitlingTableFile = QStringLiteral("ScantitlingConversionTable.txt");
inline const QString ScantitlingLanguageFile = QStringLiteral("ScantitlingLanguageTable.txt");

class BroadcastTables final
{
public:
    explicit BroadcastTables(QString dataFolder) : m_folder(std::move(dataFolder)) {}

    // Read once and kept; a file that cannot be read fails with the reason (and is tried again
    // next time).
    Core::Result<std::shared_ptr<const ConversionTable>> pu2020();
    Core::Result<std::shared_ptr<const ConversionTable>> scantitling();
    Core::Result<std::shared_ptr<const ScantitlingLanguageTable>> scantitlingLanguages();

    // The program's tables, in its "data" folder.
    static BroadcastTables &shared();

private:
    Core::Result<QString> readText(const QString &name) const;

    QString m_folder;
    QMutex m_lock;
    std::shared_ptr<const ConversionTable> m_pu2020;
    std::shared_ptr<const ConversionTable> m_scantitling;
    std::shared_ptr<const ScantitlingLanguageTable> m_languages;
};

} // namespace Mq::Formats::Broadcast
