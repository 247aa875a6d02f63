// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages.h"

#include <algorithm>

namespace Mq::App {

namespace {
// The pointer is the address of the entry passed in, taken without copying, so it points wherever
// that entry lives.
LanguageChoice choiceFor(const Platform::Locale::LocaleInfo &info)
{
    return {info.lcid, info.displayName(), info.abbreviation(), &info};
}
} // namespace

QList<LanguageChoice> SupportedLanguages()
{
    QList<LanguageChoice> languages;
    for (const Platform::Locale::LocaleInfo &info : Platform::Locale::locales())
        languages.append(choiceFor(info));
    // A stable sort keeps the table's own order for equal names; localeAwareCompare orders by the
    // current locale's collation, not by code points.
    std::stable_sort(languages.begin(), languages.end(),
                     [](const LanguageChoice &a, const LanguageChoice &b) {
                         return a.localizedName.localeAwareCompare(b.localizedName) < 0;
                     });
    return languages;
}

LanguageChoice UserDefaultLanguage()
{
    return choiceFor(Platform::Locale::systemLocale());
}

// The match is exact and case-sensitive, and the first match in list order wins. An empty list, or
// a name that no entry has, gives UserDefaultLanguage().
LanguageChoice GetSelectedLocale(const QList<LanguageChoice> &languages,
                                 const QString &selectedName)
{
    for (const LanguageChoice &language : languages) {
        if (language.localizedName == selectedName)
            return language;
    }
    return UserDefaultLanguage();
}

LanguageChoice GetLocaleByAbbreviation(const QList<LanguageChoice> &languages,
                                       const QString &abbreviation, const QString &selectedName)
{
    for (const LanguageChoice &language : languages) {
        // An empty abbreviation matches nothing, so the lookup falls through to the name search;
        // an empty abbreviation field on an entry therefore never matches either.
        if (!abbreviation.isEmpty() && language.abbreviation == abbreviation)
            return language;
    }
    return GetSelectedLocale(languages, selectedName);
}

} // namespace Mq::App
