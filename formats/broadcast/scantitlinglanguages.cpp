// SPDX-License-Identifier: GPL-3.0-or-later
#include "scantitlinglanguages.h"

#include <array>

namespace Mq::Formats::Broadcast {

namespace {

// The position in this list is the font index stored in ScantitlingLanguage and returned by
// ScantitlingFontIndex. Index 13 is the fallback name.
const std::array<const char *, 16> FontNames = {
    "VFONTL", "ARABIC", "KYRILL", "KYRIL3", "GREEK3", "THAI01", "VIETN1", "LH2103",
    "LH3103", "SFN803", "SFN804", "KYRIL4", "GREEK4", "NOFONT", "VF9X16", "TTXDBL",
};

// The text before the first '='. A line without '=' gives a null string.
QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

} // namespace

QString ScantitlingFontName(int index)
{
    // Any out-of-range index falls back to 13.
    if (index < 0 || index >= int(FontNames.size()))
        index = 13;
    return QString::fromLatin1(FontNames[size_t(index)]);
}

int ScantitlingFontIndex(const QString &name)
{
    const QString upper = name.toUpper();
    for (size_t i = 0; i < FontNames.size(); ++i)
        if (upper == QLatin1String(FontNames[i]))
            return int(i);
    // An unknown name is not an error: it gives index 0.
    return 0;
}

ScantitlingLanguageTable ScantitlingLanguageTable::parse(QStringView text)
{
    ScantitlingLanguageTable table;
    // CRLF files are read like LF files. Blank and "//" lines are dropped, and the rest are kept
    // whole and untrimmed, in file order.
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Our own comment lines; they hold no key and no "$" anyway.
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(u"//"))
            table.m_lines.append(line.toString());
    }
    return table;
}

std::optional<ScantitlingLanguage> ScantitlingLanguageTable::row(const QString &key) const
{
    // A throwaway operation whose warnings nobody reads.
    FormatOperation unheard;
    return row(key, unheard);
}

std::optional<ScantitlingLanguage> ScantitlingLanguageTable::row(const QString &key,
                                                                 FormatOperation &op) const
{
    for (const QString &line : m_lines) {
        // The key is not trimmed, so "0809 " and "0809" are different keys. FallbackKey ends in a
        // blank.
        if (keyOf(line).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(line.indexOf(u'=') + 1);
        // Blanks and tabs are removed before splitting, so "$09, VFONTL" parses like "$09,VFONTL".
        value.remove(u' ').remove(u'\t');
        const QStringList fields = value.split(u',');
        if (fields.value(0).isEmpty())
            return std::nullopt;
        QStringView code(fields[0]);
        bool ok = false;
        // "$1A" is read as hexadecimal and "26" as decimal, and both give 26. Anything above 0xFF
        // is refused.
        const uint number = code.startsWith(u'$') ? code.mid(1).toUInt(&ok, 16) : code.toUInt(&ok);
        if (!ok || number > 0xFF) {
            op.warn(QStringLiteral("The language code \"%1\" of \"%2\" in the Scantitling "
                                   "language table is not a number.")
                        .arg(fields[0], key));
            // The search goes on, so a later line with the same key can still give a row.
            continue;
        }
        ScantitlingLanguage row;
        row.code = uint8_t(number);
        // A missing field is an empty string, which gives font index 0.
        row.font1 = ScantitlingFontIndex(fields.value(1));
        row.font2 = ScantitlingFontIndex(fields.value(2));
        row.fourth = fields.value(3).toUpper();
        return row;
    }
    return std::nullopt;
}

std::optional<uint16_t> ScantitlingLanguageTable::languageIdForCode(uint8_t code) const
{
    // Code 10 gives the needle "$0A": two digits, zero-padded, upper case. It is matched anywhere
    // in a line.
    const QString needle = QStringLiteral("$%1").arg(uint(code), 2, 16, QLatin1Char('0')).toUpper();
    for (const QString &line : m_lines) {
        if (!line.contains(needle))
            continue;
        bool ok = false;
        const uint id = keyOf(line).trimmed().toUInt(&ok, 16);
        if (ok && id <= 0xFFFF)
            return uint16_t(id);
        // The first line containing the needle decides. If its key is not hexadecimal, the later
        // lines are not searched.
        return std::nullopt;
    }
    return std::nullopt;
}

bool ScantitlingLanguageTable::hasFallbackRow() const
{
    // Only a line keyed "0809 " whose code parses counts as the fallback row.
    return row(FallbackKey).has_value();
}

} // namespace Mq::Formats::Broadcast
