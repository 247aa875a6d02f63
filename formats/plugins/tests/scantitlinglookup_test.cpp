// SPDX-License-Identifier: GPL-3.0-or-later
// The factory's Scantitling language lookups through scripts, over the program's own language
// table: a code to its first locale, a locale to its code (unlisted locales take the table's
// fallback row), codes without a row, and nil arguments.
#include "pluginfixture.h"

using namespace Mq::Formats::Plugins::Testing;

namespace {

TEST(ScantitlingLookups, CodesAndLocalesMapThroughTheLanguageTable)
{
    PluginFixture f;
    const struct
    {
        const char *source, *expected;
    } cases[] = {
        // Several rows share a code: the first row's locale wins.
        {"var i: TLocaleInfo; begin i := PluginFactory.ScantitlingLanguageToLocale($09);\n"
         "Print(i.AbbreviatedLangName + ' ' + i.EnglishCountryName); i.Free; end.",
         "ENG United Kingdom"},
        {"var i: TLocaleInfo; begin i := PluginFactory.ScantitlingLanguageToLocale(7);\n"
         "Print(i.AbbreviatedLangName); i.Free; end.",
         "DAN"},
        {"begin if PluginFactory.ScantitlingLanguageToLocale(0) = nil then Print('nil');\n"
         "if PluginFactory.ScantitlingLanguageToLocale(255) = nil then Print('nil'); end.",
         "nil|nil"},
        {"var L: TLocaleList; i: TLocaleInfo; begin L := TLocaleList.Create(lkSupported);\n"
         "i := L.GetLocaleFromLanguageCode('DAN');\n"
         "Print(IntToStr(PluginFactory.LocaleToScantitlingLanguage(i)));\n"
         "Print(PluginFactory.LocaleToLanguageCode(i));\n"
         "i.Free; i := L.GetLocaleFromLanguageCode('ARA');\n"
         "Print(PluginFactory.LocaleToLanguageCode(i)); i.Free; L.Free; end.",
         "7|7|126"},
        // Afrikaans has no row of its own: the table's first row (English) stands in.
        {"var L: TLocaleList; i: TLocaleInfo; begin L := TLocaleList.Create(lkSupported);\n"
         "i := L.GetLocaleFromLanguageCode('AFK');\n"
         "Print(i.EnglishLanguageName + ' ' + PluginFactory.LocaleToLanguageCode(i));\n"
         "i.Free; L.Free; end.",
         "Afrikaans 9"},
        {"begin Print(IntToStr(PluginFactory.LocaleToScantitlingLanguage(nil))); end.",
         "run: The locale is nil"},
        {"begin Print(PluginFactory.LocaleToLanguageCode(nil)); end.", "run: The locale is nil"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

TEST(ScantitlingLookups, ALocaleAndItsCodeRoundTrip)
{
    // Every code the table gives a locale leads back to the same code.
    PluginFixture f;
    EXPECT_EQ(f.run(QStringLiteral("var c, n: Integer; i: TLocaleInfo; begin n := 0;\n"
                                   "for c := 1 to 254 do begin\n"
                                   "  i := PluginFactory.ScantitlingLanguageToLocale(c);\n"
                                   "  if i <> nil then begin n := n + 1;\n"
                                   "    if PluginFactory.LocaleToScantitlingLanguage(i) <> c then\n"
                                   "      Print('differs: ' + IntToStr(c));\n"
                                   "    i.Free; end; end;\n"
                                   "if n > 50 then Print('many'); end.")),
              QStringLiteral("many"));
}

} // namespace
