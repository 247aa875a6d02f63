// SPDX-License-Identifier: GPL-3.0-or-later
// The languages the preferences offer ("LocalizedLangName") and the lookups the formats use: the
// selected language, or one by its three-letter Windows abbreviation ("ENU", "DAN"). A value type
// list; thread: any.
#pragma once

#include <platform/locale/localetable.h>

#include <QList>
#include <QString>

#include <cstdint>

namespace Mq::App {

struct LanguageChoice
{
    uint32_t lcid = 0;
    QString localizedName; // the name the language list shows and the setting stores
    QString abbreviation;  // three letters, e.g. "ENU"
    const Platform::Locale::LocaleInfo *info = nullptr; // the shared table's entry
};

// Every locale of the shared locale table, sorted by localized name.
QList<LanguageChoice> SupportedLanguages();
// The user's default language (the system locale, else English (United States)).
LanguageChoice UserDefaultLanguage();

// The language whose localized name is exactly selectedName; else the user's default.
LanguageChoice GetSelectedLocale(const QList<LanguageChoice> &languages,
                                 const QString &selectedName);
// The language with exactly that abbreviation; else GetSelectedLocale.
LanguageChoice GetLocaleByAbbreviation(const QList<LanguageChoice> &languages,
                                       const QString &abbreviation, const QString &selectedName);

} // namespace Mq::App
