// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpcontexts.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace Mq::Platform::Help {

HelpContexts HelpContexts::load(const QString &folder)
{
    QFile file(folder + QStringLiteral("/contexts.txt"));
    // A missing or unreadable file gives an empty table, so page() returns an empty string for
    // every context.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

QList<int> HelpContexts::contexts() const
{
    QList<int> out = m_pages.keys();
    // QHash order is unspecified, so the keys are sorted here.
    std::sort(out.begin(), out.end());
    return out;
}

HelpContexts HelpContexts::parse(const QByteArray &text)
{
    // A page is a plain file name inside the help folder, never a path or a URL.
    static const QRegularExpression line(
        QStringLiteral("^\\s*(\\d{1,9})\\s+([A-Za-z0-9_-]+\\.html?)"
                       "(?:#([A-Za-z0-9_-]+))?\\s*$"));
    HelpContexts table;
    for (const QByteArray &raw : text.split('\n')) {
        const QString entry = QString::fromUtf8(raw).trimmed();
        // Lines are trimmed before the test, so an indented "#" line is also skipped.
        if (entry.isEmpty() || entry.startsWith(QLatin1Char('#')))
            continue;
        // The pattern allows at most nine digits, so toInt cannot overflow. Example: "12
        // intro.html#start" maps 12 to "intro.html#start".
        const QRegularExpressionMatch m = line.match(entry);
        if (!m.hasMatch())
            continue;
        QString page = m.captured(2);
        if (m.hasCaptured(3))
            page += QLatin1Char('#') + m.captured(3);
        // A repeated number replaces the earlier entry, so the last line for it wins.
        table.m_pages.insert(m.captured(1).toInt(), page);
    }
    return table;
}

} // namespace Mq::Platform::Help
