// SPDX-License-Identifier: GPL-3.0-or-later
// The table of help context numbers and the pages they open ("contexts.txt" in the help folder):
// one "<number> <page>" per line; blank lines and lines starting with "#" are skipped, as are
// malformed lines and pages that would leave the help folder. Thread: any; immutable once loaded.
#pragma once

#include <QHash>
#include <QString>

namespace Mq::Platform::Help {

class HelpContexts final
{
public:
    // Reads folder/contexts.txt; an unreadable file gives an empty table.
    static HelpContexts load(const QString &folder);
    static HelpContexts parse(const QByteArray &text);

    // The page for context, relative to the help folder; empty when unknown.
    QString page(int context) const { return m_pages.value(context); }
    qsizetype size() const { return m_pages.size(); }
    // Every context number of the table, ascending.
    QList<int> contexts() const;

private:
    QHash<int, QString> m_pages;
};

} // namespace Mq::Platform::Help
