// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include "codepagetables.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace Mq::Platform::CodePage {

namespace {

const std::vector<std::unique_ptr<CodePage>> &pages()
{
    // A static local is built once, even across threads, and never destroyed, so pointers handed
    // out by codePage stay valid for the whole process.
    static const std::vector<std::unique_ptr<CodePage>> all = [] {
        std::vector<std::unique_ptr<CodePage>> list;
        for (int i = 0; i < Internal::TableCount; ++i) {
            const Internal::TableEntry &e = Internal::Tables[i];
            list.push_back(std::make_unique<CodePage>(e.number, e.charmap, e.table));
        }
        return list;
    }();
    return all;
}

std::atomic<const CodePage *> g_ansi{nullptr};
std::atomic<const CodePage *> g_oem{nullptr};

} // namespace

CodePage::CodePage(int number, const char *charmap, const char16_t *table)
    : m_number(number), m_charmap(charmap), m_table(table)
{
    // Bytes whose table entry is U+FFFD are holes in the page; they are left out, so nothing ever
    // encodes to them.
    m_reverse.reserve(256);
    for (int b = 0; b < 256; ++b)
        if (table[b] != 0xFFFD)
            m_reverse.append({table[b], static_cast<uint8_t>(b)});
    // Stable: when two bytes give one character, the lower byte is the one written.
    std::stable_sort(m_reverse.begin(), m_reverse.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
}

QString CodePage::charmapName() const
{
    return QString::fromLatin1(m_charmap);
}

QString CodePage::toUnicode(QByteArrayView bytes) const
{
    // There is exactly one UTF-16 unit per byte, so the result has bytes.size() units.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(m_table[static_cast<uint8_t>(bytes[i])]);
    return text;
}

std::optional<uint8_t> CodePage::fromUnicode(char16_t ch) const
{
    // Binary search over the entries sorted by character; among equal characters the stable sort
    // keeps the lower byte first, and lower_bound finds it.
    const auto it = std::lower_bound(m_reverse.begin(), m_reverse.end(), ch,
                                     [](const auto &entry, char16_t c) { return entry.first < c; });
    if (it == m_reverse.end() || it->first != ch)
        return std::nullopt;
    return it->second;
}

QByteArray CodePage::fromUnicode(QStringView text, bool *lossless) const
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        // A valid surrogate pair is consumed whole and yields a single DefaultChar, so "😀" (two
        // units) gives one "?". A lone surrogate falls through to the lookup, which finds nothing.
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the basic plane, never in a single-byte page
        else if (const auto byte = fromUnicode(ch)) {
            bytes.append(static_cast<char>(*byte));
            continue;
        }
        // Reached both for a surrogate pair and for a unit the page lacks.
        bytes.append(DefaultChar);
        all = false;
    }
    if (lossless)
        *lossless = all;
    return bytes;
}

bool CodePage::canEncode(QStringView text) const
{
    bool lossless = true;
    // The whole text is encoded and the bytes are thrown away; only the flag is kept.
    fromUnicode(text, &lossless);
    return lossless;
}

const CodePage *codePage(int number)
{
    for (const auto &page : pages())
        if (page->number() == number)
            return page.get();
    return nullptr;
}

QList<int> availableCodePages()
{
    QList<int> numbers;
    for (const auto &page : pages())
        numbers.append(page->number());
    return numbers;
}

const CodePage &systemAnsi()
{
    const CodePage *page = g_ansi.load();
    // Until a page is set, this falls back to 1252, and the OEM getter below to 850.
    return page ? *page : *codePage(1252);
}

const CodePage &systemOem()
{
    const CodePage *page = g_oem.load();
    return page ? *page : *codePage(850);
}

bool setSystemAnsi(int number)
{
    const CodePage *page = codePage(number);
    // An unknown number leaves the previous choice in place.
    if (page)
        g_ansi.store(page);
    return page != nullptr;
}

bool setSystemOem(int number)
{
    const CodePage *page = codePage(number);
    if (page)
        g_oem.store(page);
    return page != nullptr;
}

} // namespace Mq::Platform::CodePage
