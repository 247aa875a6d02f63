// SPDX-License-Identifier: GPL-3.0-or-later
// The Scantitling language table ("ScantitlingLanguageTable.txt": a Windows language id as four
// hexadecimal digits, optionally one blank, "=" and "$XX,FONT1,FONT2,NAME") and the font names.
// Immutable after parsing; share it read-only between threads.
#pragma once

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
    // key is missing or its value has no first field. A first field that is not a number is an
    // error: none, with the reason in *error.
    std::optional<ScantitlingLanguage> row(const QString &key, QString *error = nullptr) const;
    // The language id of the first line containing "$" and the code in upper-case hexadecimal.
    std::optional<uint16_t> languageIdForCode(uint8_t code) const;
    bool hasFallbackRow() const;

    static inline const QString FallbackKey = QStringLiteral("0809 ");

private:
    QStringList m_lines;
};

} // namespace Mq::Formats::Broadcast
