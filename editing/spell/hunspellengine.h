// SPDX-License-Identifier: GPL-3.0-or-later
// The spell engine on hunspell. Main dictionaries are "<name>.aff" + "<name>.dic" pairs found in
// the search folders (the user's dictionary folder, the program's data folder, the system's
// hunspell folder), first folder first. The user folder holds "Spell.cfg" and the personal word
// list "<login name>.adu"; it is created on first use.
//
// Words pass to hunspell in the dictionary's own encoding; a word that encoding cannot hold is
// not in that dictionary (the personal list still accepts it). When no dictionary can be loaded
// at all, every word is accepted and nothing is suggested.
//
// hunspell itself is loaded with the first dictionary. While it cannot be, the engine keeps the
// chosen dictionary's name and says why through unavailable(), which tries again.
//
// Ownership: owns its hunspell instance. Thread: main thread.
#pragma once

#include "spellengine.h"

#include <QSet>

#include <memory>

struct Hunhandle;

namespace Mq::Editing::Spell {

struct DictionaryFiles
{
    QString name;
    QString affPath;
    QString dicPath;
};

// Every dictionary in the folders, by name; a name found twice keeps its first folder.
QList<DictionaryFiles> FindDictionaries(const QStringList &folders);
// The folders Debian's hunspell packages install to.
QStringList SystemDictionaryFolders();

class HunspellEngine final : public SpellEngine
{
public:
    // userFolder: the "Marrowquill/Dictionaries" folder; searchFolders come after it.
    // userName names the personal word list.
    HunspellEngine(const QString &userFolder, const QStringList &searchFolders,
                   const QString &userName);
    ~HunspellEngine() override;

    bool isAcceptable(const QString &word) override;
    QStringList suggest(const QString &word) override;
    SpellOptions options() const override { return m_options; }
    void setOptions(const SpellOptions &options) override;
    QStringList mainDictionaries() const override;
    QString mainDictionary() const override { return m_dictionary; }
    bool setMainDictionary(const QString &name) override;
    bool hasCustomDictionary() const override { return !m_wordListPath.isEmpty(); }
    QStringList customWords() const override { return m_words; }
    bool addWord(const QString &word) override;
    bool removeWord(const QString &word) override;
    QString unavailable() override;

    QString customDictionaryPath() const { return m_wordListPath; }

    // The dictionary chosen when none is set; the old default "American.adm" means the same.
    static QString DefaultDictionary() { return QStringLiteral("en_US"); }

private:
    class Encoder;
    struct Destroy
    {
        void operator()(Hunhandle *handle) const;
    };
    bool load(const QString &name);
    bool loadChosen(const QString &name);
    bool hunspellAccepts(const QString &word);
    void saveConfig() const;

    QString m_userFolder;
    QStringList m_folders;
    QString m_wordListPath;
    QString m_dictionary;
    SpellOptions m_options;
    QStringList m_words;
    QSet<QString> m_wordSet;
    QString m_libraryMissing; // why hunspell could not be loaded; empty once it is
    std::unique_ptr<Hunhandle, Destroy> m_hunspell;
    std::unique_ptr<Encoder> m_encoder;
};

} // namespace Mq::Editing::Spell
