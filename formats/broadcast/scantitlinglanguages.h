// SPDX-License-Identifier: GPL-3.0-or-later
// The Scantitling language table ("ScantitlingLanguageTable.txt": a Windows language id as four
// hexadecimal digits, optionally one blank, "=" and "$XX,FONT1,FONT2,NAME") and the font names.
// Immutable after parsing; share it read-only between threads.
#pragma once

#include <formats/common/formatoperation.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Mq::Formats::Broadcast {

// One row: the file's language byte, the indexes of its two fonts and the unused fourth field.
struct ScantitlingLanguage
{
    uint8_t code = 0;
    int font1 = 0;
    int font2 = 0;
    QString fourth;
};

// The 16 font names; 13 and any index outside 0..15 give "NOFONT".
QString ScantitlingFontName(int index);
// Compared in upper case; an unknown name gives 0 ("VFONTL").
int ScantitlingFontIndex(const QString &name);

class ScantitlingLanguageTable final
{
public:
    static ScantitlingLanguageTable parse(QStringView text);

    // The row stored under key (compared without case, as written, blanks kept); none when the
    // key is missing or its value has no first field. A line whose first field is not a number
    // is passed over with the reason as a warning of op (the read that consults the table).
    std::optional<ScantitlingLanguage> row(const QString &key, FormatOperation &op) const;
    // The same where nobody is told of a passed-over line.
    std::optional<ScantitlingLanguage> row(const QString &key) const;
    // The language id of the first line containing "$" and the code in upper-case hexadecimal.
    std::optional<uint16_t> languageIdForCode(uint8_t code) const;
    bool hasFallbackRow() const;

    static inline const QString FallbackKey = QStringLiteral("0809 ");

private:
    QStringList m_lines;
};

} // namespace Mq::Formats::Broadcast
