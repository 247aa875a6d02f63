// SPDX-License-Identifier: GPL-3.0-or-later
// The help index: every page of the help folder read once, its title and the words of its text
// counted, so a search finds a page by any word it holds (not only by a hand-kept keyword list).
// Thread: any; immutable once built.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Mq::Platform::Help {

class HelpIndex final
{
public:
    struct Page
    {
        QString file;              // relative to the help folder
        QString title;             // the page's <title>, or its file name
        QHash<QString, int> words; // lower-case word -> times on the page (title included)
        QHash<QString, int> titleWords;
    };

    // Reads every .html page of folder; unreadable pages are left out.
    static HelpIndex build(const QString &folder);
    // The lower-case words of text: letters and digits, apostrophes and hyphens inside a word.
    static QStringList words(const QString &text);

    // The pages holding every word of query (a query word also finds longer words it begins,
    // "subtitl" finds "subtitles"), best first: words in the title count most, then how often
    // the words occur. Empty for an empty query.
    QList<const Page *> find(const QString &query) const;
    // Every page, by title.
    const QList<Page> &pages() const { return m_pages; }

private:
    QList<Page> m_pages;
};

} // namespace Mq::Platform::Help
