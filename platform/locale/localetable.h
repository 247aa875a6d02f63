// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows locales the system names by number (LCID) or by three-letter abbreviation ("ENU",
// "DAN", "NOR"), with their English names, ISO codes, telephone country code and default ANSI and
// OEM code pages (0 and 1 for locales that have only Unicode). One table for the properties
// dialog, USF, Scantitling, web translation and the plug-in scripts.
// Thread: any; the table is immutable and lives for the whole process.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace Mq::Platform::Locale {

struct LocaleInfo
{
    uint16_t lcid;
    const char *tag;                 // BCP 47, e.g. "en-US", "sr-Latn-CS"
    const char *englishLanguage;     // e.g. "English"
    const char *englishCountry;      // e.g. "United States"
    const char *abbreviatedLanguage; // three letters, e.g. "ENU"
    const char *abbreviatedCountry;  // three letters, e.g. "USA"
    int countryCode;                 // international dialling code
    int ansiCodePage;
    int oemCodePage;

    QString iso639() const;  // "en"
    QString iso3166() const; // "US"
    // The language's own name for itself, from the Unicode locale data, e.g. "dansk" (the English
    // name when the data has none).
    QString nativeLanguageName() const;
    // "English (United States)".
    QString displayName() const;
    QString abbreviation() const { return QString::fromLatin1(abbreviatedLanguage); }
};

// Every locale, in the order of their numbers.
const QList<LocaleInfo> &locales();
const LocaleInfo *localeByLcid(int lcid);
// The first locale whose abbreviation equals code exactly (case matters).
const LocaleInfo *localeByAbbreviation(const QString &code);
// "en-US" or "en_US"; case does not matter.
const LocaleInfo *localeByTag(const QString &tag);
// The locale of the user's environment when listed, else English (United States).
const LocaleInfo &systemLocale();

} // namespace Mq::Platform::Locale
