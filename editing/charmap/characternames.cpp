// SPDX-License-Identifier: GPL-3.0-or-later
#include "characternames.h"

#include <core/utils.h>

#include <QFile>

namespace Mq::Editing::Charmap {

CharacterNames CharacterNames::Parse(const QByteArray &bytes)
{
    CharacterNames names;
    // Reserves about one entry per 24 bytes of input.
    names.m_names.reserve(bytes.size() / 24);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        // A last line without a newline is still read.
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(pos, end - pos);
        pos = end + 1;
        const qsizetype semi = line.indexOf(';');
        // The code field must be 4 to 6 hexadecimal digits, so a line whose first semicolon is
        // elsewhere is skipped.
        if (semi < 4 || semi > 6)
            continue;
        bool ok = false;
        const int code = line.first(semi).toInt(&ok, 16);
        // toInt would accept a leading sign, so signed fields are rejected explicitly.
        if (!ok || code < 0 || code > 0x10FFFF || line.first(semi).startsWith('+') ||
            line.first(semi).startsWith('-'))
            continue;
        QByteArrayView rest = line.sliced(semi + 1);
        const qsizetype next = rest.indexOf(';');
        // The name is the text up to the next semicolon, with a trailing carriage return dropped
        // for CRLF files.
        if (next >= 0)
            rest = rest.first(next);
        if (rest.endsWith('\r'))
            rest.chop(1);
        // Empty names, names over MaxNameLength and repeated codes are skipped, so the first name
        // of a code wins.
        if (rest.isEmpty() || rest.size() > MaxNameLength || names.m_names.contains(code))
            continue;
        names.m_names.insert(code, QString::fromUtf8(rest));
    }
    return names;
}

CharacterNames CharacterNames::Load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Bytes beyond MaxFileSize are never read.
    return Parse(file.read(MaxFileSize));
}

const CharacterNames &CharacterNames::Shared()
{
    // The static local is built on the first call and the same object is returned after that.
    static const CharacterNames names =
        Load(Core::GetDataFolder() + QStringLiteral("/UnicodeData.txt"));
    return names;
}

bool CharacterNames::GetCharInfo(int code, QString &name) const
{
    // A missing code gives an empty string, and Parse stores no empty names, so false means the
    // code has no entry.
    name = m_names.value(code);
    return !name.isEmpty();
}

QString CharacterInfoText(int code, const CharacterNames &names)
{
    QString name;
    names.GetCharInfo(code, name);
    // 0x41 named "LATIN CAPITAL LETTER A" gives "LATIN CAPITAL LETTER A ($0041)"; a code without a
    // name gives " ($0041)", starting with the blank.
    return name + QStringLiteral(" ($") +
           QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char(')');
}

} // namespace Mq::Editing::Charmap
