// SPDX-License-Identifier: GPL-3.0-or-later
// The spell checker's own files in the user's "Marrowquill/Dictionaries" folder: the personal word
// list (UTF-8, one word a line) and "Spell.cfg" (the chosen main dictionary and the options, as
// "Name=Value" lines). Both are written atomically; both readers take any bytes.
// Thread: any.
#pragma once

#include "spellengine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Mq::Editing::Spell {

// Words in file order, trimmed, without empty lines, duplicates or a leading byte-order mark.
// Bytes that are not UTF-8 become U+FFFD; lines longer than MaxWordLength are dropped.
QStringList ParseWordList(const QByteArray &bytes);
QByteArray FormatWordList(const QStringList &words);
constexpr int MaxWordLength = 100;

// A missing file reads as an empty list.
QStringList LoadWordList(const QString &path);
bool SaveWordList(const QString &path, const QStringList &words);

struct SpellConfig
{
    QString mainDictionary;
    SpellOptions options;
};

// Unknown names and malformed lines are ignored; missing values keep the defaults.
SpellConfig ParseSpellConfig(const QByteArray &bytes);
QByteArray FormatSpellConfig(const SpellConfig &config);
SpellConfig LoadSpellConfig(const QString &path);
bool SaveSpellConfig(const QString &path, const SpellConfig &config);

// The login name from the password database (never the environment), for "<name>.adu".
QString CurrentUserName();

} // namespace Mq::Editing::Spell
