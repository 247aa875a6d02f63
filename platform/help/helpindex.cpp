// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpindex.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace Mq::Platform::Help {

namespace {

void count(const QString &text, QHash<QString, int> &into)
{
    // words() lowercases, so the counts do not depend on case.
    for (const QString &w : HelpIndex::words(text))
        ++into[w];
}

int hits(const QHash<QString, int> &words, const QString &prefix)
{
    int n = 0;
    // Counting is by prefix: the query "sub" counts both "subtitle" and "subtitles".
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        if (it.key().startsWith(prefix))
            n += it.value();
    return n;
}

} // namespace

QStringList HelpIndex::words(const QString &text)
{
    // Letters and digits joined by a straight or curly apostrophe or a hyphen form one word, so
    // "don't" and "frame-rate" each count once.
    static const QRegularExpression word(
        QStringLiteral("[\\p{L}\\p{N}]+(?:['’-][\\p{L}\\p{N}]+)*"));
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();)
        out.append(it.next().captured().toLower());
    return out;
}

HelpIndex HelpIndex::build(const QString &folder)
{
    static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    HelpIndex index;
    const QDir dir(folder);
    // Only top-level files ending in .html are indexed.
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        QTextDocument doc;
        doc.setHtml(html);
        Page page;
        page.file = name;
        const QRegularExpressionMatch m = titleTag.match(html);
        QTextDocument title;
        // The title goes through QTextDocument so entities and tags become plain text; without a
        // title tag, the file name is used.
        title.setHtml(m.hasMatch() ? m.captured(1) : name);
        page.title = title.toPlainText().simplified();
        count(doc.toPlainText(), page.words);
        count(page.title, page.titleWords);
        // Title words are also counted in page.words, so a word found only in the title still
        // passes the all-words test in find.
        count(page.title, page.words);
        index.m_pages.append(std::move(page));
    }
    // Pages are sorted by title in locale order; find's stable sort keeps this order for equal
    // scores.
    std::sort(index.m_pages.begin(), index.m_pages.end(), [](const Page &a, const Page &b) {
        return QString::localeAwareCompare(a.title, b.title) < 0;
    });
    return index;
}

QList<const HelpIndex::Page *> HelpIndex::find(const QString &query) const
{
    const QStringList wanted = words(query);
    QList<std::pair<int, const Page *>> found;
    // A query with no words matches nothing.
    if (wanted.isEmpty())
        return {};
    for (const Page &page : m_pages) {
        int score = 0;
        bool all = true;
        for (const QString &w : wanted) {
            const int inText = hits(page.words, w);
            // Every query word must be a prefix of some word on the page, or the page is dropped.
            if (inText == 0) {
                all = false;
                break;
            }
            // Title hits weigh 20 each, on top of being counted in the text. Example: "frame"
            // three times on a page, once of them in the title, scores 3 + 20 = 23.
            score += inText + 20 * hits(page.titleWords, w);
        }
        if (all)
            found.append({score, &page});
    }
    // Stable: equal scores keep the title order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<const Page *> out;
    for (const auto &f : found)
        out.append(f.second);
    return out;
}

} // namespace Mq::Platform::Help
