// SPDX-License-Identifier: GPL-3.0-or-later
// The character names of the character map, from a file of lines "XXXX;NAME;..." (the Unicode
// character database's format: the code in hexadecimal first, the name second; lines starting
// with "#" are notes). The file is read once into a map; every line is found, the first and the
// last included. A missing file gives no names.
//
// Plain value; any thread may read a built one.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Mq::Editing::Charmap {

class CharacterNames final
{
public:
    CharacterNames() = default;
    // Lines that are not "code;name" are skipped; a code given twice keeps its first name.
    static CharacterNames Parse(const QByteArray &bytes);
    // Reads at most MaxFileSize bytes; an unreadable file gives no names.
    static CharacterNames Load(const QString &path);
    // "UnicodeData.txt" of the program's data folder, loaded on first use and kept for the run.
    // Main thread only.
    static const CharacterNames &Shared();

    // The name of code; false (name emptied) when the file has none.
    bool GetCharInfo(int code, QString &name) const;
    int size() const { return int(m_names.size()); }

    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;
    static constexpr int MaxNameLength = 200;

private:
    QHash<int, QString> m_names;
};

// The info panel's text: the name, " ($", the code as at least four upper-case hexadecimal
// digits and ")".
QString CharacterInfoText(int code, const CharacterNames &names);

} // namespace Mq::Editing::Charmap
