// SPDX-License-Identifier: GPL-3.0-or-later
// The spell-check engine as the spell-check dialog and the preferences pages use it: the word
// test, suggestions, the choice of main dictionary, the options the preferences show, and the
// user's personal word list.
//
// Words are whole words as the caller splits them (digits and punctuation are delimiters there).
// Ownership: the main window owns the engine; dialogs keep a non-owning pointer for as long as
// the main window lives. Thread: main thread.
#pragma once

#include <QString>
#include <QStringList>

namespace Mq::Editing::Spell {

struct SpellOptions
{
    bool ignoreNumbers = true;        // words holding digits are accepted
    bool ignoreAbbreviations = false; // words in capitals only are accepted
    bool reportRepeatedWords = true;  // the checking session flags a word given twice in a row
    bool reportDualCapitals = true;   // "THe" is an error even when "The" is a word
    bool suggestWordSplit = false;    // suggestions may split the word with a blank or hyphen
    bool operator==(const SpellOptions &) const = default;
};

class SpellEngine
{
public:
    virtual ~SpellEngine() = default;

    virtual bool isAcceptable(const QString &word) = 0;
    virtual QStringList suggest(const QString &word) = 0;

    virtual SpellOptions options() const = 0;
    // Kept for the next run, except suggestWordSplit, which the preferences own.
    virtual void setOptions(const SpellOptions &options) = 0;

    // Names of the installed main dictionaries ("en_US", ...), sorted.
    virtual QStringList mainDictionaries() const = 0;
    virtual QString mainDictionary() const = 0;
    // False (and nothing changes) when no dictionary of that name can be loaded.
    virtual bool setMainDictionary(const QString &name) = 0;

    // The personal word list: without one, words cannot be added.
    virtual bool hasCustomDictionary() const = 0;
    virtual QStringList customWords() const = 0;
    // Both write the list at once; false when the word is empty, already there (add) or missing
    // (remove), or the list cannot be written (the engine then keeps its previous list).
    virtual bool addWord(const QString &word) = 0;
    virtual bool removeWord(const QString &word) = 0;

    // Why no word can be checked (the checker itself cannot be loaded), or nothing. Asked as a
    // check starts; each call tries again.
    virtual QString unavailable() { return {}; }
};

// No dictionary: every word is accepted, nothing is suggested, no word list.
class NullSpellEngine final : public SpellEngine
{
public:
    bool isAcceptable(const QString &) override { return true; }
    QStringList suggest(const QString &) override { return {}; }
    SpellOptions options() const override { return m_options; }
    void setOptions(const SpellOptions &options) override { m_options = options; }
    QStringList mainDictionaries() const override { return {}; }
    QString mainDictionary() const override { return {}; }
    bool setMainDictionary(const QString &) override { return false; }
    bool hasCustomDictionary() const override { return false; }
    QStringList customWords() const override { return {}; }
    bool addWord(const QString &) override { return false; }
    bool removeWord(const QString &) override { return false; }

private:
    SpellOptions m_options;
};

} // namespace Mq::Editing::Spell
