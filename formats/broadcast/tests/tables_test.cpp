// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcasttesthelpers.h"

#include <formats/broadcast/conversiontable.h>
#include <formats/broadcast/fileroutines.h>
#include <formats/broadcast/pu2000.h>
#include <formats/broadcast/scantitlinglanguages.h>
#include <platform/codepage/codepage.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

using namespace Mq::Formats::Broadcast;
using namespace Mq::Formats::Broadcast::Test;
namespace CP = Mq::Platform::CodePage;

TEST(ConversionTable, ParsesNumbersBlanksCommentsAndDropsBadLines)
{
    // Receives the 1-based numbers of the lines parse rejected; a comment line, a line holding
    // "//" anywhere and a blank line are skipped without being listed.
    QList<int> dropped;
    const auto table =
        ConversionTable::parse(u"// a comment line $41=66\n"
                               "$E1 61 = 229, a ring // a comment anywhere drops the line\n"
                               " $E1\t41 =\u00A0197 , A ring, more comment\r\n"
                               "35=163\n"
                               "\n"
                               "$=65\n"
                               "$FFFFFFFFFF=65\n"
                               "-3=65\n"
                               "$10000=65\n"
                               "66=0\n"
                               "67=$D800\n"
                               "68=$110000\n"
                               "no equals sign\n"
                               "$7E=$1F600, outside the basic plane\n",
                               &dropped);
    ASSERT_EQ(table.entries().size(), 3);
    EXPECT_EQ(table.entries()[0].bytes, Bytes("E1 41"));
    EXPECT_EQ(table.entries()[0].ch, U'Å');
    // "35" is decimal, so the byte is 0x23.
    EXPECT_EQ(table.entries()[1].bytes, Bytes("23"));
    EXPECT_EQ(table.entries()[1].ch, U'£');
    EXPECT_EQ(table.entries()[2].ch, char32_t(0x1F600));
    EXPECT_EQ(dropped, (QList<int>{6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(ConversionTable, FileOrderIsPrecedenceAndConvertedPlacesAreNeverConvertedAgain)
{
    // The table maps A to B, AA to C, B to A, a blank to X and C to B. These chains would change
    // the result if a converted character were looked up again, or if a later pair won over an
    // earlier single.
    const auto table = ConversionTable::parse(u"$41=66, A is B\n$4141=67\n$42=65, B is A\n"
                                              "$20=88, a blank is X\n$43=66, C is B too\n");
    // The empty code pages play no part here, because every byte and character used has a table
    // entry.
    const TextCodec codec(table, CP::systemAnsi(), CP::systemOem());
    // The single A wins over the pair that comes later; a converted place keeps its character.
    EXPECT_EQ(codec.decode("AAB C"), QStringLiteral("BBAXB"));
    // Receives the number of characters encode could not write.
    int lost = 0;
    // Writing: the first entry for a character wins; B written as A is not turned back into B.
    EXPECT_EQ(codec.encode(u"BA", lost), QByteArray("AB"));
    EXPECT_EQ(lost, 0);
}

namespace {

// The rule itself, entry after entry over the whole line: the first entry in file order that
// can apply at a place converts it, and a converted place (both of a pair) is never converted
// again. Bytes no entry converts are left as U+FFFD here; the tables below give every byte used.
QString decodedByTheRule(const ConversionTable &table, const QByteArray &raw)
{
    const qsizetype n = raw.size();
    // Every place starts as U+FFFD. A place that no entry converts keeps it.
    std::vector<char32_t> chars(size_t(n), 0xFFFD);
    // done marks places already converted. gone marks the second byte of a converted pair, which
    // gives no character of its own.
    std::vector<bool> done(static_cast<size_t>(n)), gone(static_cast<size_t>(n));
    // Entries form the outer loop, so precedence follows file order, not position. For example,
    // with $4142 before $4243, the input ABC becomes X at places 0 and 1, BC can no longer apply,
    // and the single C gives "Xc".
    for (const ConversionEntry &e : table.entries()) {
        for (qsizetype i = 0; i < n; ++i) {
            if (done[size_t(i)] || raw[i] != e.bytes[0])
                continue;
            if (e.bytes.size() == 2) {
                // A pair cannot start at the last byte, and it cannot use a second byte that an
                // earlier entry already converted.
                if (i + 1 >= n || done[size_t(i) + 1] || raw[i + 1] != e.bytes[1])
                    continue;
                done[size_t(i) + 1] = gone[size_t(i) + 1] = true;
            }
            done[size_t(i)] = true;
            chars[size_t(i)] = e.ch;
        }
    }
    QString out;
    // fromUcs4 gives a surrogate pair for a character beyond the basic plane, such as U+1F600.
    for (qsizetype i = 0; i < n; ++i)
        if (!gone[size_t(i)])
            out += QString::fromUcs4(&chars[size_t(i)], 1);
    return out;
}

} // namespace

TEST(ConversionTable, PairsThatOverlapOrCompeteWithSingleBytesConvertInFileOrder)
{
    // Single entries for every byte the cases use, after the pairs unless a case puts one first.
    const QString singles = "$41=97\n$42=98\n$43=99\n$44=100\n$E2=96\n$65=101\n$20=32\n";
    struct Case
    {
        const char *name;
        QString pairs; // entries before the singles
        const char *bytes;
        QString text;
    };
    // For example, in "a pair of one byte twice" with AAAAA: places 0 and 1 pair, then places 2
    // and 3 pair, place 4 has no next byte, and the single A gives "XXa".
    const Case cases[] = {
        {"a pair at the line's end", "$E265=233\n", "'e ' E2 65", "e é"},
        {"a pair's first byte ends the line", "$E265=233\n", "65 E2", "e`"},
        {"a pair's first byte twice", "$E265=233\n", "E2 E2 65 E2", "`é`"},
        {"overlapping pairs: the earlier entry wins", "$4142=88\n$4243=89\n", "'ABC'", "Xc"},
        {"overlapping pairs in the other order", "$4243=89\n$4142=88\n", "'ABC'", "aY"},
        {"a chain of three pairs, the middle one first", "$4243=89\n$4142=88\n$4344=90\n", "'ABCD'",
         "aYd"},
        {"a chain of three pairs, the outer ones first", "$4142=88\n$4344=90\n$4243=89\n", "'ABCD'",
         "XZ"},
        {"a pair of one byte twice goes left to right", "$4141=88\n", "'AAAAA'", "XXa"},
        {"a single entry before the pair takes its first byte", "$41=81\n$4142=88\n", "'AB'", "Qb"},
        {"a single entry before the pair takes its second byte", "$42=81\n$4142=88\n", "'AB'",
         "aQ"},
        {"a later duplicate of a pair never converts", "$4142=88\n$4142=89\n", "'AB'", "X"},
        {"a pair outside the basic plane", "$4142=$1F600\n", "'AB A'", "\U0001F600 a"},
        {"an empty line", "$4142=88\n", "", ""},
    };
    for (const Case &c : cases) {
        const auto table = ConversionTable::parse(c.pairs + singles);
        const TextCodec codec(table, CP::systemAnsi(), CP::systemOem());
        const QByteArray raw = Bytes(c.bytes);
        // The reference rule is checked against the hand-written texts first, so it can serve as
        // the oracle for the random lines below.
        EXPECT_EQ(decodedByTheRule(table, raw), c.text) << c.name << " (the rule)";
        EXPECT_EQ(codec.decode(raw), c.text) << c.name;
    }

    // Random lines through tables with and without overlapping pairs, and the shipped table,
    // against the rule.
    const auto shipped = RepoTables().pu2020();
    ASSERT_TRUE(shipped);
    struct Random
    {
        const char *name;
        ConversionTable table;
        QByteArray alphabet;
    };
    // Each byte here has a single entry, so no random line leaves a U+FFFD from the reference
    // rule.
    const QByteArray letters = Bytes("41 42 43 44 E2 65 20");
    std::vector<Random> tables;
    tables.push_back({"no overlaps",
                      ConversionTable::parse(QStringLiteral("$E265=233\n$4142=88\n") + singles),
                      letters});
    // Chains, a pair of one byte twice, a single B that comes before the singles and an E2 pair
    // that competes with E2 alone.
    tables.push_back(
        {"overlaps",
         ConversionTable::parse(QStringLiteral("$4243=89\n$4142=88\n$4344=90\n$4141=87\n"
                                               "$42=81\n$E241=86\n") +
                                singles),
         letters});
    QByteArray shippedAlphabet = Bytes("E0 E1 E2 E3 E4 E5 E6 23 5C 5D 5E 7C 7D 7E 41 61 65 75");
    // This is a copy, so the shipped table is not changed. Each alphabet byte that lacks a single
    // entry gets one mapping to 0x100 plus the byte; for example, 0x41 gives U+0141. The reference
    // rule then never falls back to U+FFFD.
    ConversionTable withEveryByte = *shipped.value();
    for (char b : shippedAlphabet)
        if (std::none_of(withEveryByte.entries().begin(), withEveryByte.entries().end(),
                         [&](const ConversionEntry &e) { return e.bytes == QByteArray(1, b); }))
            withEveryByte.setEntry(QByteArray(1, b), char32_t(0x100 + uint8_t(b)));
    tables.push_back({"shipped", withEveryByte, shippedAlphabet});
    // A fixed seed makes the random lines the same on every run.
    QRandomGenerator random(46);
    for (const Random &r : tables) {
        const TextCodec codec(r.table, CP::systemAnsi(), CP::systemOem());
        for (int round = 0; round < 2000; ++round) {
            QByteArray raw;
            // Lines of 0 to 11 bytes, so the empty line is also drawn.
            for (int i = random.bounded(12); i > 0; --i)
                raw += r.alphabet[random.bounded(int(r.alphabet.size()))];
            // Stops at the first mismatch and prints the table's name with the line's bytes in
            // hex.
            ASSERT_EQ(codec.decode(raw), decodedByTheRule(r.table, raw))
                << r.name << ": " << Hex(raw).toStdString();
        }
    }
}

TEST(ConversionTable, EncodesThroughAnsiThenOemAndCountsLosses)
{
    const ConversionTable empty;
    // With no entries, every character goes through the two code pages alone.
    const TextCodec codec(empty, *CP::codePage(1252), *CP::codePage(850));
    int lost = 0;
    // é is in both pages; € only in 1252; ─ only in 850; the emoji in neither.
    EXPECT_EQ(codec.encode(QStringLiteral("é€─\U0001F600a"), lost), Bytes("82 '???a'"));
    EXPECT_EQ(lost, 3);
    // Passing true changes the mapping of some bytes: here F1 reads as U+FFF1, while 82 still
    // reads through page 850.
    EXPECT_EQ(codec.decode(Bytes("82 F1"), true), QStringLiteral("é\uFFF1"));
    EXPECT_EQ(codec.encode(QStringLiteral("\uFFF0\uFFF8"), lost, true), Bytes("00 F8"));
}

TEST(Pu2000Table, CharactersAreThoseOfCodePage850)
{
    const char16_t expected[62] = {u'å', u'Å', u'á', u'à', u'ã', u'â', u'ä', u'ç', u'é', u'è', u'ê',
                                   u'ë', u'í', u'ì', u'î', u'ï', u'ñ', u'õ', u'ó', u'ò', u'ô', u'ö',
                                   u'ú', u'ù', u'ü', u'û', u'ý', u'Á', u'À', u'Ã', u'Â', u'Ä', u'Ç',
                                   u'É', u'È', u'Ê', u'Ë', u'Í', u'Ì', u'Î', u'Ï', u'Ñ', u'Õ', u'Ó',
                                   u'Ò', u'Ô', u'Ö', u'Ú', u'Ù', u'Ü', u'Û', u'Ý', u'ø', u'æ', u'`',
                                   u'Ø', u'Æ', u'£', u'§', u'÷', u'<', u'>'};
    const auto table = Pu2000Table();
    // The count is checked first, so the loop never indexes past the 62 expected characters.
    ASSERT_EQ(table.size(), 62u);
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(CP::codePage(850)->toUnicode(table[i].cp850), expected[i]) << "entry " << i;
}

TEST(DataTables, ParseCleanlyAndHoldTheirFixedEntries)
{
    const auto loaded = RepoTables().pu2020();
    ASSERT_TRUE(loaded) << loaded.error().toStdString();
    const auto &pu2020 = loaded.value();
    // The shipped file is read again directly because parse reports dropped lines only through its
    // second argument.
    QFile file(QStringLiteral(MQ_SOURCE_DIR "/data/PU2020ConversionTable.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<int> dropped;
    ConversionTable::parse(ConversionTable::fileText(file.readAll()), &dropped);
    EXPECT_TRUE(dropped.isEmpty());
    const TextCodec codec(*pu2020, CP::systemAnsi(), CP::systemOem());
    // A lone E2 before '.' has no pair, so it decodes as a backtick on its own, while E2 followed
    // by 'e' gives é.
    EXPECT_EQ(codec.decode(Bytes("E1 41 's' E2 'e' E2 '.' 5C E6 's'")), QStringLiteral("Åsé`.Æş"));
    // No entry may give a byte the block structure uses.
    for (const ConversionEntry &e : pu2020->entries())
        for (char b : e.bytes)
            EXPECT_FALSE((b >= 1 && b <= 8) || b == 0x1D || b == 0x1F || uint8_t(b) >= 0xFE ||
                         uint8_t(b) == 0x80)
                << Hex(e.bytes).toStdString();

    // valueOr(nullptr) turns a failed load into a null, which the ASSERT catches.
    const auto scantitling = RepoTables().scantitling().valueOr(nullptr);
    ASSERT_TRUE(scantitling);
    EXPECT_EQ(scantitling->entries().size(), 4);
    const auto languages = RepoTables().scantitlingLanguages().valueOr(nullptr);
    ASSERT_TRUE(languages);
    EXPECT_TRUE(languages->hasFallbackRow());
    // Rows are keyed by the four hex digits followed by a blank.
    EXPECT_EQ(languages->row(QStringLiteral("0406 "))->code, 0x07);
    EXPECT_EQ(languages->row(QStringLiteral("0419 "))->font1, ScantitlingFontIndex("KYRILL"));
    EXPECT_EQ(languages->languageIdForCode(0x09), 0x0809);
    EXPECT_EQ(languages->languageIdForCode(0x22), 0x0418);
}

// Indexes 13, 16 and -1 all give "NOFONT". Name lookup ignores case, and an unknown name gives
// index 0.
TEST(ScantitlingFonts, NamesAndIndexes)
{
    EXPECT_EQ(ScantitlingFontName(0), QStringLiteral("VFONTL"));
    EXPECT_EQ(ScantitlingFontName(15), QStringLiteral("TTXDBL"));
    EXPECT_EQ(ScantitlingFontName(13), QStringLiteral("NOFONT"));
    EXPECT_EQ(ScantitlingFontName(16), QStringLiteral("NOFONT"));
    EXPECT_EQ(ScantitlingFontName(-1), QStringLiteral("NOFONT"));
    EXPECT_EQ(ScantitlingFontIndex(QStringLiteral("greek4")), 12);
    EXPECT_EQ(ScantitlingFontIndex(QStringLiteral("Unknown")), 0);
}

TEST(ScantitlingLanguageTable, LooksUpByKeyThenKeyAndBlankThenFallback)
{
    TableFolder folder;
    folder.with(ScantitlingLanguageFile, "0406=$07,VFONTL,KYRILL,danish\n"
                                         "0409 =$09, VFONTL , VFONTL,ENGLISH\n"
                                         "0410 = , VFONTL\n"
                                         "0411 =x12,VFONTL\n"
                                         "0809 =$09,VFONTL,VFONTL,ENGLISH\n"
                                         "0412 =$6C,NOFONT,NOFONT,HEBREW $09\n");
    auto tables = folder.tables();
    Mq::Core::TMemManager document;
    // The routines read the language table from the folder's tables and collect their warnings.
    TFileRoutines routines(&document, {}, tables.get());

    const auto danish = routines.LocaleToScantitlingLanguage(0x0406);
    ASSERT_TRUE(danish);
    EXPECT_EQ(danish->code, 0x07);
    // KYRILL in the third field gives font index 2.
    EXPECT_EQ(danish->font2, 2);
    // The fourth field comes back in upper case.
    EXPECT_EQ(danish->fourth, QStringLiteral("DANISH"));
    EXPECT_EQ(routines.LocaleToScantitlingLanguage(0x0409)->code, 0x09);
    // Rows that exist and parse leave no warning.
    EXPECT_TRUE(routines.Warnings().isEmpty());

    // An empty first field and a missing row take the fallback row, with the warning.
    EXPECT_EQ(routines.LocaleToScantitlingLanguage(0x0410)->code, 0x09);
    EXPECT_EQ(routines.LocaleToScantitlingLanguage(0x0C0A)->code, 0x09);
    EXPECT_TRUE(routines.Warnings().contains(
        QStringLiteral("Error finding scantitle values for LocalizedLangName: Italian (Italy), "
                       "using values for English (United Kingdom) instead")));
    // A code that is not a number is reported, and the fallback row serves.
    EXPECT_EQ(routines.LocaleToScantitlingLanguage(0x0411)->code, 0x09);
    // The warnings are joined so the substring search covers them all.
    EXPECT_TRUE(routines.Warnings().join(u'\n').contains(u"is not a number"));

    // Reverse: the first line holding "$09".
    EXPECT_EQ(routines.ScantitlingLanguageToLocale(0x09), 0x0409);
    EXPECT_EQ(routines.ScantitlingLanguageToLocale(0x6C), 0x0412);
    // No row has the code 0x55.
    EXPECT_EQ(routines.ScantitlingLanguageToLocale(0x55), std::nullopt);
}

TEST(ScantitlingLanguageTable, WithoutFallbackRowTheLookupFails)
{
    TableFolder folder;
    folder.with(ScantitlingLanguageFile, "0406 =$07,VFONTL,VFONTL,DANISH\n");
    auto tables = folder.tables();
    Mq::Core::TMemManager document;
    TFileRoutines routines(&document, {}, tables.get());
    // Without a 0809 row, a missing key has nothing to fall back on, and the warning names no
    // substitute.
    EXPECT_FALSE(routines.LocaleToScantitlingLanguage(0x0409));
    EXPECT_TRUE(routines.Warnings().contains(QStringLiteral(
        "Error finding scantitle values for LocalizedLangName: English (United States)")));
}
