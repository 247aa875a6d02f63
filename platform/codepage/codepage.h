// SPDX-License-Identifier: GPL-3.0-or-later
// Windows single-byte code pages (the OEM and ANSI pages the subtitle formats name) as 256-entry
// tables made from glibc's charmaps. Decoding maps every byte to one UTF-16 unit; encoding maps
// each character without a byte in the page to the default character "?". The four double-byte
// pages convert through glibc's converters instead (decode, encode).
//
// The "system" ANSI and OEM code pages of the original platform are process-wide choices here,
// 1252 and 850 unless changed at start-up.
//
// Thread: any. Pages are immutable and live for the whole process.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace Mq::Platform::CodePage {

class CodePage final
{
public:
    int number() const { return m_number; }
    // The glibc charmap the table was made from, e.g. "IBM850".
    QString charmapName() const;

    char16_t toUnicode(uint8_t byte) const { return m_table[byte]; }
    QString toUnicode(QByteArrayView bytes) const;
    // The byte for ch, none when the page has no such character.
    std::optional<uint8_t> fromUnicode(char16_t ch) const;
    // One byte per character (a surrogate pair is one character); characters outside the page
    // become DefaultChar and clear *lossless when given.
    QByteArray fromUnicode(QStringView text, bool *lossless = nullptr) const;
    bool canEncode(QStringView text) const;

    static constexpr char DefaultChar = '?';

    // Made by the code-page layer only.
    CodePage(int number, const char *charmap, const char16_t *table);

private:
    int m_number;
    const char *m_charmap;
    const char16_t *m_table;
    // Characters sorted with their bytes, for encoding.
    QList<std::pair<char16_t, uint8_t>> m_reverse;
};

// The page with this Windows number; nullptr for a page that is not single-byte or not known.
const CodePage *codePage(int number);
QList<int> availableCodePages();

// Text in any page plug-ins may name: the single-byte pages above and the double-byte pages 932
// (Japanese), 936 (Simplified Chinese), 949 (Korean) and 950 (Traditional Chinese), which are
// converted by glibc's own converters at run time. Decoding turns a byte sequence the page does
// not define into U+FFFD; encoding writes DefaultChar for a character the page lacks and clears
// *lossless. None: the page is not known (or the system has no converter for it).
bool isDoubleBytePage(int number);
std::optional<QString> decode(int number, QByteArrayView bytes);
std::optional<QByteArray> encode(int number, QStringView text, bool *lossless = nullptr);

// The process-wide ANSI and OEM pages (1252 and 850 by default). Setting an unknown page keeps
// the old one and returns false. Set them at start-up, before other threads use them.
const CodePage &systemAnsi();
const CodePage &systemOem();
bool setSystemAnsi(int number);
bool setSystemOem(int number);

} // namespace Mq::Platform::CodePage
