// SPDX-License-Identifier: GPL-3.0-or-later
#include "spellfiles.h"

#include <core/atomicfile.h>

#include <QFile>
#include <QSet>

#include <pwd.h>
#include <unistd.h>

namespace Mq::Editing::Spell {

namespace {

// A file that cannot be opened, whether missing or unreadable, yields empty bytes; ParseWordList
// turns these into an empty list and ParseSpellConfig into a default config.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    return Core::WriteFileAtomically(path, bytes).ok();
}

// Parallel to OptionFields: entry i names the option stored through OptionFields[i], so both
// arrays must keep the same order and length.
const char *const OptionNames[] = {"IgnoreNumbers", "IgnoreAbbreviations", "ReportRepeatedWords",
                                   "ReportDualCapitals"};

bool SpellOptions::*const OptionFields[] = {
    &SpellOptions::ignoreNumbers, &SpellOptions::ignoreAbbreviations,
    &SpellOptions::reportRepeatedWords, &SpellOptions::reportDualCapitals};

} // namespace

QStringList ParseWordList(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // A leading UTF-8 byte-order mark decodes to U+FEFF and would otherwise stick to the first
    // word.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList words;
    QSet<QString> seen;
    // Splitting on '\n' alone still reads "\r\n" files, because trimming removes the '\r'; a last
    // line without a newline is kept.
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed().toString();
        // Length is counted in UTF-16 units after trimming, and comparison is case-sensitive; the
        // first copy of a duplicate keeps its place, so "a\nb\na" gives a, b.
        if (word.isEmpty() || word.size() > MaxWordLength || seen.contains(word))
            continue;
        seen.insert(word);
        words.append(word);
    }
    return words;
}

QByteArray FormatWordList(const QStringList &words)
{
    QByteArray bytes;
    // Every word ends with '\n', the last one included; an empty list gives empty bytes.
    for (const QString &word : words)
        bytes += word.toUtf8() + '\n';
    return bytes;
}

QStringList LoadWordList(const QString &path)
{
    return ParseWordList(readAll(path));
}

bool SaveWordList(const QString &path, const QStringList &words)
{
    return writeAtomically(path, FormatWordList(words));
}

SpellConfig ParseSpellConfig(const QByteArray &bytes)
{
    SpellConfig config;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const qsizetype eq = line.indexOf('=');
        // Skips lines with no '=' (index -1) and lines starting with '=' (empty name).
        if (eq <= 0)
            continue;
        const QByteArray name = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        // Any value is taken, even an empty one.
        if (name == "MainDictionary") {
            config.mainDictionary = QString::fromUtf8(value);
            continue;
        }
        // Only "0" or "1" changes an option; "IgnoreNumbers=yes" leaves the default in place.
        for (size_t i = 0; i < std::size(OptionNames); ++i) {
            if (name == OptionNames[i] && (value == "0" || value == "1"))
                config.options.*OptionFields[i] = value == "1";
        }
    }
    return config;
}

QByteArray FormatSpellConfig(const SpellConfig &config)
{
    // MainDictionary comes first, then each option as 0 or 1, e.g. "IgnoreNumbers=1", which
    // ParseSpellConfig reads back to the same values.
    QByteArray bytes = "MainDictionary=" + config.mainDictionary.toUtf8() + '\n';
    for (size_t i = 0; i < std::size(OptionNames); ++i)
        bytes +=
            QByteArray(OptionNames[i]) + '=' + (config.options.*OptionFields[i] ? '1' : '0') + '\n';
    return bytes;
}

SpellConfig LoadSpellConfig(const QString &path)
{
    return ParseSpellConfig(readAll(path));
}

bool SaveSpellConfig(const QString &path, const SpellConfig &config)
{
    return writeAtomically(path, FormatSpellConfig(config));
}

QString CurrentUserName()
{
    const passwd *entry = getpwuid(getuid());
    // Falls back to the numeric user id, e.g. "1000", when there is no entry or its name is empty.
    if (entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(getuid());
}

} // namespace Mq::Editing::Spell
