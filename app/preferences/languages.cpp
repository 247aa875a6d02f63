// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages.h"

#include <QLocale>

namespace Mq::App {

// Until the shared locale table is in place, the list holds the user's own language only.
QList<LanguageChoice> SupportedLanguages() { return {UserDefaultLanguage()}; }

LanguageChoice UserDefaultLanguage()
{
    const QLocale system = QLocale::system();
    LanguageChoice choice;
    choice.localizedName = QLocale::languageToString(system.language()) + QStringLiteral(" (")
                           + QLocale::territoryToString(system.territory()) + QLatin1Char(')');
    return choice;
}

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
        if (!abbreviation.isEmpty() && language.abbreviation == abbreviation)
            return language;
    }
    return GetSelectedLocale(languages, selectedName);
}

} // namespace Mq::App
