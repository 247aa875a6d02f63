// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/preferences/languages.h>

#include <gtest/gtest.h>

using namespace Mq::App;

// Checks that the list is in locale-aware order of localized names. Then it checks the lookups: an
// unknown abbreviation falls back to the selected name's language, and a name matching nothing
// falls back to the user's default language, even when both lookups miss.
TEST(Languages, ListIsSortedAndLookupsFallBack)
{
    const QList<LanguageChoice> languages = SupportedLanguages();
    ASSERT_GT(languages.size(), 10);
    for (qsizetype i = 1; i < languages.size(); ++i)
        EXPECT_LE(languages[i - 1].localizedName.localeAwareCompare(languages[i].localizedName), 0);

    // The selected name is only the fallback; it is ignored because the abbreviation matches.
    const LanguageChoice danish =
        GetLocaleByAbbreviation(languages, "DAN", "English (United States)");
    EXPECT_EQ(danish.lcid, 0x0406u);
    EXPECT_EQ(danish.localizedName, "Danish (Denmark)");
    EXPECT_EQ(GetSelectedLocale(languages, "Danish (Denmark)").abbreviation, "DAN");
    // An unknown abbreviation gives the selected language; an unknown name the user's own.
    EXPECT_EQ(GetLocaleByAbbreviation(languages, "XYZ", "Danish (Denmark)").abbreviation, "DAN");
    EXPECT_EQ(GetSelectedLocale(languages, "Klingon").lcid, UserDefaultLanguage().lcid);
    EXPECT_EQ(GetLocaleByAbbreviation(languages, "", "Klingon").lcid, UserDefaultLanguage().lcid);
}
