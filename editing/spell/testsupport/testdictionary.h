// SPDX-License-Identifier: GPL-3.0-or-later
// A small hunspell dictionary written by the tests into a folder of their own, so that no test
// depends on an installed dictionary. Header only; tests and benchmarks include it.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace Mq::Editing::Spell::Testing {

// The words every test document is made of.
inline QStringList TestWords()
{
    return {"the",   "cat",  "sat",  "on",    "a",   "mat",    "hello",   "world", "good", "night",
            "dog",   "is",   "well", "known", "don", "t",      "it",      "s",     "we",   "go",
            "home",  "now",  "and",  "you",   "are", "here",   "tehran",  "this",  "very", "nice",
            "place", "come", "back", "soon",  "my",  "friend", "catalog", "text"};
}

// Writes "<name>.aff" and "<name>.dic" (UTF-8) into folder and "Spell.cfg" choosing it into
// userFolder (created as needed). False when a file cannot be written.
inline bool WriteTestDictionary(const QString &folder, const QString &userFolder,
                                const QString &name = QStringLiteral("en_TEST"),
                                const QStringList &words = TestWords())
{
    QDir().mkpath(folder);
    QDir().mkpath(userFolder);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QByteArray dic = QByteArray::number(words.size()) + '\n';
    for (const QString &w : words)
        dic += w.toUtf8() + '\n';
    return write(folder + "/" + name + ".aff",
                 "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ\n") &&
           write(folder + "/" + name + ".dic", dic) &&
           write(userFolder + "/Spell.cfg", "MainDictionary=" + name.toUtf8() + '\n');
}

} // namespace Mq::Editing::Spell::Testing
