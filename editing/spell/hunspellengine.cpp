// SPDX-License-Identifier: GPL-3.0-or-later
#include "hunspellengine.h"

#include "hunspellforwards.h"
#include "spellfiles.h"

#include <core/logging.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.h>

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>

namespace Mq::Editing::Spell {

// Converts words to a dictionary's declared encoding ("SET" in its .aff file) and back.
class HunspellEngine::Encoder
{
public:
    // A name that is empty or UTF-8 keeps m_utf8, so no iconv handle is opened and words pass
    // through unchanged; any other name opens one handle for each direction, and the encoder is
    // valid only when both open.
    explicit Encoder(const std::string &encoding)
    {
        const QByteArray name = QByteArray::fromStdString(encoding).trimmed().toUpper();
        if (name.isEmpty() || name == "UTF-8" || name == "UTF8")
            return;
        // Older dictionaries name the Windows pages this way; iconv knows them as CPnnnn.
        const QByteArray iconvName = name.startsWith("MICROSOFT-CP") ? name.mid(10) : name;
        // For example "microsoft-cp1251" is upper-cased to "MICROSOFT-CP1251", and mid(10) drops
        // "MICROSOFT-" to leave "CP1251".
        m_to = iconv_open(iconvName.constData(), "UTF-8");
        m_from = iconv_open("UTF-8", iconvName.constData());
        m_utf8 = false;
        m_valid = m_to != invalid() && m_from != invalid();
    }
    // Only handles that were opened are closed; a UTF-8 encoder has none.
    ~Encoder()
    {
        if (m_to != invalid())
            iconv_close(m_to);
        if (m_from != invalid())
            iconv_close(m_from);
    }
    // Copying is deleted because two copies would close the same iconv handles twice.
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    bool valid() const { return m_valid; }

    // Nothing when the dictionary's encoding cannot hold the word.
    std::optional<std::string> encode(const QString &word) const
    {
        const QByteArray utf8 = word.toUtf8();
        if (m_utf8)
            return utf8.toStdString();
        return convert(m_to, utf8.toStdString());
    }
    QString decode(const std::string &bytes) const
    {
        if (m_utf8)
            return QString::fromStdString(bytes);
        const auto utf8 = convert(m_from, bytes);
        // A byte string that cannot be converted becomes an empty QString, which suggest() then
        // drops.
        return utf8 ? QString::fromStdString(*utf8) : QString();
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

    static std::optional<std::string> convert(iconv_t cd, const std::string &in)
    {
        // Resets the handle's shift state so that a previous conversion cannot affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Four output bytes per input byte plus a margin leaves room for the text to grow; if the
        // output still does not fit, or the input holds a sequence the encoding lacks, iconv
        // returns -1 and the result is nothing.
        std::string out(in.size() * 4 + 8, '\0');
        char *src = const_cast<char *>(in.data());
        size_t srcLeft = in.size();
        char *dst = out.data();
        size_t dstLeft = out.size();
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        // Keeps only the bytes iconv wrote, which is the buffer size minus what is left over.
        out.resize(out.size() - dstLeft);
        return out;
    }

    bool m_utf8 = true;
    bool m_valid = true;
    iconv_t m_to = invalid();
    iconv_t m_from = invalid();
};

// Within each folder the .aff files are taken in name order, and each needs a .dic file of the
// same base name. completeBaseName strips only the last suffix, so "de_DE.frami.aff" is named
// "de_DE.frami". A name already found in an earlier folder is skipped.
QList<DictionaryFiles> FindDictionaries(const QStringList &folders)
{
    QList<DictionaryFiles> found;
    QSet<QString> names;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList affixes =
            dir.entryList({QStringLiteral("*.aff")}, QDir::Files, QDir::Name);
        for (const QString &aff : affixes) {
            const QString name = QFileInfo(aff).completeBaseName();
            const QString dic = dir.filePath(name + QStringLiteral(".dic"));
            if (names.contains(name) || !QFileInfo(dic).isFile())
                continue;
            names.insert(name);
            found.append({name, dir.filePath(aff), dic});
        }
    }
    return found;
}

QStringList SystemDictionaryFolders()
{
    // Only folders that exist are returned, so the list may be empty.
    QStringList folders;
    for (const char *folder : {"/usr/share/hunspell", "/usr/share/myspell/dicts"}) {
        if (QFileInfo(QLatin1String(folder)).isDir())
            folders.append(QLatin1String(folder));
    }
    return folders;
}

namespace {

// Letters after two capitals that are not all capitals: "THe", "MHz".
bool hasDualCapitals(const QString &word)
{
    // "THe" and "MHz" qualify; "THE" does not (no lowercase letter after the first two), and
    // neither does "Th" (shorter than three).
    if (word.size() < 3 || !word[0].isUpper() || !word[1].isUpper())
        return false;
    for (qsizetype i = 2; i < word.size(); ++i) {
        if (word[i].isLower())
            return true;
    }
    return false;
}

bool isAllCapitals(const QString &word)
{
    // "NASA" counts; "A" does not (one letter), and neither does "42", since a word without cased
    // letters equals its own lowercase form.
    return word.size() > 1 && word == word.toUpper() && word != word.toLower();
}

bool isSplitSuggestion(const QString &s)
{
    return s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('-'));
}

} // namespace

HunspellEngine::HunspellEngine(const QString &userFolder, const QStringList &searchFolders,
                               const QString &userName)
    : m_userFolder(userFolder)
{
    // The user folder is searched first, so its dictionaries win over same-named ones in the
    // search folders.
    m_folders.append(userFolder);
    m_folders.append(searchFolders);
    // The personal word list path is set only when the user folder exists or can be created and a
    // user name is given; otherwise hasCustomDictionary() is false.
    if (QDir().mkpath(userFolder) && !userName.isEmpty())
        m_wordListPath = QDir(userFolder).filePath(userName + QStringLiteral(".adu"));
    else
        Core::LogLine(QStringLiteral("Spell check: no personal word list in ") + userFolder);

    const SpellConfig config =
        LoadSpellConfig(QDir(userFolder).filePath(QStringLiteral("Spell.cfg")));
    m_options = config.options;
    // Word splitting starts off whatever Spell.cfg holds.
    m_options.suggestWordSplit = false;
    if (!m_wordListPath.isEmpty()) {
        m_words = LoadWordList(m_wordListPath);
        m_wordSet = QSet<QString>(m_words.begin(), m_words.end());
    }
    QString name = config.mainDictionary;
    // Both an unset name and the old "American.adm" fall back to the default dictionary.
    if (name.isEmpty() || name.compare(QLatin1String("American.adm"), Qt::CaseInsensitive) == 0)
        name = DefaultDictionary();
    loadChosen(name);
}

HunspellEngine::~HunspellEngine() = default;

void HunspellEngine::Destroy::operator()(Hunhandle *handle) const
{
    Hunspell_destroy(handle);
}

// The chosen dictionary, else the default one. Without hunspell the choice is kept as it is, to
// be loaded once hunspell can be and stored unchanged meanwhile.
bool HunspellEngine::loadChosen(const QString &name)
{
    // The name is kept while hunspell cannot be loaded, so unavailable() can retry it and
    // saveConfig() writes it back unchanged.
    if (const Core::Result<void> loaded = HunspellLibrary().load(); !loaded) {
        m_libraryMissing = loaded.error();
        m_dictionary = name;
        Core::LogLine(QStringLiteral("Spell check: ") + m_libraryMissing);
        return false;
    }
    m_libraryMissing.clear();
    // If the chosen dictionary cannot be loaded, the default one is tried, unless the chosen one
    // already was the default.
    return load(name) || (name != DefaultDictionary() && load(DefaultDictionary()));
}

QString HunspellEngine::unavailable()
{
    // The library load is retried only while it is missing; once loaded, this returns an empty
    // string without doing anything.
    if (!m_libraryMissing.isEmpty())
        loadChosen(m_dictionary);
    return m_libraryMissing;
}

bool HunspellEngine::load(const QString &name)
{
    if (const Core::Result<void> loaded = HunspellLibrary().load(); !loaded)
        return false;
    // The first dictionary of that name in search order is used.
    for (const DictionaryFiles &files : FindDictionaries(m_folders)) {
        if (files.name != name)
            continue;
        std::unique_ptr<Hunhandle, Destroy> hunspell(
            Hunspell_create(QFile::encodeName(files.affPath).constData(),
                            QFile::encodeName(files.dicPath).constData()));
        // The encoding comes from the loaded dictionary's own declaration.
        auto encoder = std::make_unique<Encoder>(Hunspell_get_dic_encoding(hunspell.get()));
        if (!encoder->valid()) {
            Core::LogLine(QStringLiteral("Spell check: unknown encoding in ") + files.affPath);
            return false;
        }
        // The new instance replaces the current one only after its encoder is valid, so a failed
        // load keeps the previous dictionary working.
        m_hunspell = std::move(hunspell);
        m_encoder = std::move(encoder);
        m_dictionary = name;
        // A new hunspell instance knows only its own files, so each personal word is added again;
        // words its encoding cannot hold are skipped there but still accepted through m_wordSet.
        for (const QString &word : std::as_const(m_words)) {
            if (const auto bytes = m_encoder->encode(word))
                Hunspell_add(m_hunspell.get(), bytes->c_str());
        }
        return true;
    }
    Core::LogLine(QStringLiteral("Spell check: no dictionary named ") + name);
    return false;
}

bool HunspellEngine::hunspellAccepts(const QString &word)
{
    const auto bytes = m_encoder->encode(word);
    return bytes && Hunspell_spell(m_hunspell.get(), bytes->c_str());
}

bool HunspellEngine::isAcceptable(const QString &word)
{
    // Personal words are accepted before any option is applied, and with no dictionary loaded
    // every word is accepted.
    if (word.isEmpty() || m_wordSet.contains(word) || !m_hunspell)
        return true;
    if (m_options.ignoreNumbers &&
        std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
        return true;
    if (m_options.ignoreAbbreviations && isAllCapitals(word))
        return true;
    if (hunspellAccepts(word))
        return true;
    // When dual capitals are not reported, a word such as "THe" that hunspell rejects is checked
    // again as "The"; "MHz" becomes "Mhz".
    if (!m_options.reportDualCapitals && hasDualCapitals(word))
        return hunspellAccepts(word.left(1) + word.mid(1).toLower());
    return false;
}

QStringList HunspellEngine::suggest(const QString &word)
{
    QStringList result;
    if (!m_hunspell)
        return result;
    const auto bytes = m_encoder->encode(word);
    if (!bytes)
        return result;
    char **list = nullptr;
    const int count = Hunspell_suggest(m_hunspell.get(), &list, bytes->c_str());
    for (int i = 0; i < count; ++i) {
        const QString suggestion = m_encoder->decode(list[i]);
        // Failed decodings arrive as empty strings and are dropped, and unless splitting is
        // allowed, any suggestion holding a blank or a hyphen is dropped as well.
        if (suggestion.isEmpty() || (!m_options.suggestWordSplit && isSplitSuggestion(suggestion)))
            continue;
        result.append(suggestion);
    }
    // The list comes from hunspell and goes back to it with the same count.
    Hunspell_free_list(m_hunspell.get(), &list, count);
    return result;
}

void HunspellEngine::setOptions(const SpellOptions &options)
{
    // The comparison substitutes the current suggestWordSplit, so a change of that flag alone is
    // taken into m_options without rewriting Spell.cfg.
    const bool changed = !(SpellOptions{options.ignoreNumbers, options.ignoreAbbreviations,
                                        options.reportRepeatedWords, options.reportDualCapitals,
                                        m_options.suggestWordSplit} == m_options);
    m_options = options;
    if (changed)
        saveConfig();
}

QStringList HunspellEngine::mainDictionaries() const
{
    QStringList names;
    for (const DictionaryFiles &files : FindDictionaries(m_folders))
        names.append(files.name);
    names.sort();
    return names;
}

bool HunspellEngine::setMainDictionary(const QString &name)
{
    // Asking for the dictionary already loaded succeeds without reloading or writing the config.
    if (name == m_dictionary && m_hunspell)
        return true;
    if (!load(name))
        return false;
    // The config is written only after a successful load, so a failed choice leaves Spell.cfg
    // untouched.
    saveConfig();
    return true;
}

void HunspellEngine::saveConfig() const
{
    const QString path = QDir(m_userFolder).filePath(QStringLiteral("Spell.cfg"));
    if (!SaveSpellConfig(path, {m_dictionary, m_options}))
        Core::LogLine(QStringLiteral("Spell check: settings not written to ") + path);
}

bool HunspellEngine::addWord(const QString &word)
{
    // The word is trimmed before every test, so " zork " adds "zork", and a word already in the
    // list is refused.
    const QString w = word.trimmed();
    if (!hasCustomDictionary() || w.isEmpty() || w.size() > MaxWordLength || m_wordSet.contains(w))
        return false;
    QStringList words = m_words;
    words.append(w);
    // The list is written from a copy first; if writing fails, the words in memory stay as they
    // were.
    if (!SaveWordList(m_wordListPath, words))
        return false;
    m_words = words;
    m_wordSet.insert(w);
    // The running dictionary learns the word at once, so the current check accepts it without
    // reloading.
    if (m_hunspell) {
        if (const auto bytes = m_encoder->encode(w))
            Hunspell_add(m_hunspell.get(), bytes->c_str());
    }
    return true;
}

bool HunspellEngine::removeWord(const QString &word)
{
    // Unlike addWord, the word is not trimmed and must match a stored entry exactly.
    if (!hasCustomDictionary() || !m_wordSet.contains(word))
        return false;
    QStringList words = m_words;
    words.removeAll(word);
    if (!SaveWordList(m_wordListPath, words))
        return false;
    m_words = words;
    m_wordSet.remove(word);
    if (m_hunspell) {
        if (const auto bytes = m_encoder->encode(word))
            Hunspell_remove(m_hunspell.get(), bytes->c_str());
    }
    return true;
}

} // namespace Mq::Editing::Spell
