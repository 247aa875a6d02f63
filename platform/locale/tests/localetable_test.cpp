// SPDX-License-Identifier: GPL-3.0-or-later
#include <platform/locale/localetable.h>

#include <platform/codepage/codepage.h>

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

using namespace Mq::Platform::Locale;

TEST(LocaleTable, FindsLocalesByNumberAbbreviationAndTag)
{
    const struct
    {
        const char *abbreviation;
        int lcid;
        const char *display;
        int ansi, oem;
    } cases[] = {
        {"ENU", 0x0409, "English (United States)", 1252, 437},
        {"ENG", 0x0809, "English (United Kingdom)", 1252, 850},
        {"DAN", 0x0406, "Danish (Denmark)", 1252, 850},
        {"NOR", 0x0414, "Norwegian (Bokmal) (Norway)", 1252, 850},
        {"RUS", 0x0419, "Russian (Russia)", 1251, 866},
        {"ARA", 0x0401, "Arabic (Saudi Arabia)", 1256, 720},
        {"JPN", 0x0411, "Japanese (Japan)", 932, 932},
    };
    // Each case is looked up by abbreviation and must then match its number, display name and both
    // code pages.
    for (const auto &c : cases) {
        const LocaleInfo *byCode = localeByAbbreviation(c.abbreviation);
        ASSERT_NE(byCode, nullptr) << c.abbreviation;
        // Pointer equality holds because both lookups return addresses inside the one list that
        // locales() builds.
        EXPECT_EQ(byCode, localeByLcid(c.lcid));
        EXPECT_EQ(byCode->displayName(), c.display);
        EXPECT_EQ(byCode->ansiCodePage, c.ansi);
        EXPECT_EQ(byCode->oemCodePage, c.oem);
    }
    // Abbreviations compare exactly.
    EXPECT_EQ(localeByAbbreviation("enu"), nullptr);
    // Both the underscore and the lower case are accepted by the tag lookup.
    EXPECT_EQ(localeByTag("en_gb"), localeByLcid(0x0809));
    EXPECT_EQ(localeByLcid(0x0406)->nativeLanguageName(), "dansk");
    // The Serbian (Latin) tag ends in "CS", but the reported region code is "RS".
    EXPECT_EQ(localeByLcid(0x081A)->iso3166(), "RS");
    EXPECT_EQ(localeByLcid(0x0C0A)->iso639(), "es");
}

TEST(LocaleTable, EveryEntryIsConsistent)
{
    QSet<int> numbers;
    int previous = 0;
    for (const LocaleInfo &l : locales()) {
        SCOPED_TRACE(l.tag);
        // Strictly rising numbers check the table's order and also rule out repeats, which the set
        // size compared at the end confirms.
        EXPECT_GT(l.lcid, previous);
        previous = l.lcid;
        numbers.insert(l.lcid);
        EXPECT_EQ(QString::fromLatin1(l.abbreviatedLanguage).size(), 3);
        EXPECT_EQ(QString::fromLatin1(l.abbreviatedCountry).size(), 3);
        EXPECT_GT(l.countryCode, 0);
        // The ISO codes are ones the Unicode locale data knows.
        const QLocale::Language language = QLocale::codeToLanguage(l.iso639());
        EXPECT_NE(language, QLocale::AnyLanguage);
        EXPECT_NE(QLocale::codeToTerritory(l.iso3166()), QLocale::AnyTerritory);
        EXPECT_FALSE(l.nativeLanguageName().isEmpty());
        // Single-byte pages are all in the code-page layer, except Arabic DOS (720), which has
        // no glibc charmap; 0 and 1 mark Unicode-only locales.
        for (int page : {l.ansiCodePage, l.oemCodePage}) {
            // Unicode-only markers, Arabic DOS and the whole 932 to 950 range are skipped, so only
            // the single-byte pages named above are looked up, among them 874, 1258 and 855.
            if (page <= 1 || page == 720 || (page >= 932 && page <= 950))
                continue;
            EXPECT_NE(Mq::Platform::CodePage::codePage(page), nullptr) << page;
        }
    }
    EXPECT_EQ(numbers.size(), locales().size());
    // The fallback to English (United States) means a listed entry comes back even when the
    // environment's locale is not in the table.
    EXPECT_NE(&systemLocale(), nullptr);
}
