// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers, abbreviations and code pages from the public locale-identifier documentation; tags and
// native names follow the Unicode locale data.
#include "localetable.h"

#include <QLocale>

#include <algorithm>

namespace Mq::Platform::Locale {

namespace {

// clang-format off
const LocaleInfo Table[] = {
    {0x0401, "ar-SA", "Arabic", "Saudi Arabia", "ARA", "SAU", 966, 1256, 720},
    {0x0402, "bg-BG", "Bulgarian", "Bulgaria", "BGR", "BGR", 359, 1251, 866},
    {0x0403, "ca-ES", "Catalan", "Spain", "CAT", "ESP", 34, 1252, 850},
    {0x0404, "zh-TW", "Chinese", "Taiwan", "CHT", "TWN", 886, 950, 950},
    {0x0405, "cs-CZ", "Czech", "Czech Republic", "CSY", "CZE", 420, 1250, 852},
    {0x0406, "da-DK", "Danish", "Denmark", "DAN", "DNK", 45, 1252, 850},
    {0x0407, "de-DE", "German", "Germany", "DEU", "DEU", 49, 1252, 850},
    {0x0408, "el-GR", "Greek", "Greece", "ELL", "GRC", 30, 1253, 737},
    {0x0409, "en-US", "English", "United States", "ENU", "USA", 1, 1252, 437},
    {0x040B, "fi-FI", "Finnish", "Finland", "FIN", "FIN", 358, 1252, 850},
    {0x040C, "fr-FR", "French", "France", "FRA", "FRA", 33, 1252, 850},
    {0x040D, "he-IL", "Hebrew", "Israel", "HEB", "ISR", 972, 1255, 862},
    {0x040E, "hu-HU", "Hungarian", "Hungary", "HUN", "HUN", 36, 1250, 852},
    {0x040F, "is-IS", "Icelandic", "Iceland", "ISL", "ISL", 354, 1252, 850},
    {0x0410, "it-IT", "Italian", "Italy", "ITA", "ITA", 39, 1252, 850},
    {0x0411, "ja-JP", "Japanese", "Japan", "JPN", "JPN", 81, 932, 932},
    {0x0412, "ko-KR", "Korean", "Korea", "KOR", "KOR", 82, 949, 949},
    {0x0413, "nl-NL", "Dutch", "Netherlands", "NLD", "NLD", 31, 1252, 850},
    {0x0414, "nb-NO", "Norwegian (Bokmal)", "Norway", "NOR", "NOR", 47, 1252, 850},
    {0x0415, "pl-PL", "Polish", "Poland", "PLK", "POL", 48, 1250, 852},
    {0x0416, "pt-BR", "Portuguese", "Brazil", "PTB", "BRA", 55, 1252, 850},
    {0x0417, "rm-CH", "Romansh", "Switzerland", "RMC", "CHE", 41, 1252, 850},
    {0x0418, "ro-RO", "Romanian", "Romania", "ROM", "ROM", 40, 1250, 852},
    {0x0419, "ru-RU", "Russian", "Russia", "RUS", "RUS", 7, 1251, 866},
    {0x041A, "hr-HR", "Croatian", "Croatia", "HRV", "HRV", 385, 1250, 852},
    {0x041B, "sk-SK", "Slovak", "Slovakia", "SKY", "SVK", 421, 1250, 852},
    {0x041C, "sq-AL", "Albanian", "Albania", "SQI", "ALB", 355, 1250, 852},
    {0x041D, "sv-SE", "Swedish", "Sweden", "SVE", "SWE", 46, 1252, 850},
    {0x041E, "th-TH", "Thai", "Thailand", "THA", "THA", 66, 874, 874},
    {0x041F, "tr-TR", "Turkish", "Turkey", "TRK", "TUR", 90, 1254, 857},
    {0x0420, "ur-PK", "Urdu", "Pakistan", "URD", "PAK", 92, 1256, 720},
    {0x0421, "id-ID", "Indonesian", "Indonesia", "IND", "IDN", 62, 1252, 850},
    {0x0422, "uk-UA", "Ukrainian", "Ukraine", "UKR", "UKR", 380, 1251, 866},
    {0x0423, "be-BY", "Belarusian", "Belarus", "BEL", "BLR", 375, 1251, 866},
    {0x0424, "sl-SI", "Slovenian", "Slovenia", "SLV", "SVN", 386, 1250, 852},
    {0x0425, "et-EE", "Estonian", "Estonia", "ETI", "EST", 372, 1257, 775},
    {0x0426, "lv-LV", "Latvian", "Latvia", "LVI", "LVA", 371, 1257, 775},
    {0x0427, "lt-LT", "Lithuanian", "Lithuania", "LTH", "LTU", 370, 1257, 775},
    {0x0429, "fa-IR", "Persian", "Iran", "FAR", "IRN", 98, 1256, 720},
    {0x042A, "vi-VN", "Vietnamese", "Vietnam", "VIT", "VNM", 84, 1258, 1258},
    {0x042B, "hy-AM", "Armenian", "Armenia", "HYE", "ARM", 374, 0, 1},
    {0x042C, "az-Latn-AZ", "Azeri (Latin)", "Azerbaijan", "AZE", "AZE", 994, 1254, 857},
    {0x042D, "eu-ES", "Basque", "Spain", "EUQ", "ESP", 34, 1252, 850},
    {0x042F, "mk-MK", "Macedonian", "Macedonia", "MKI", "MKD", 389, 1251, 866},
    {0x0432, "tn-ZA", "Setswana", "South Africa", "TSN", "ZAF", 27, 1252, 850},
    {0x0434, "xh-ZA", "isiXhosa", "South Africa", "XHO", "ZAF", 27, 1252, 850},
    {0x0435, "zu-ZA", "isiZulu", "South Africa", "ZUL", "ZAF", 27, 1252, 850},
    {0x0436, "af-ZA", "Afrikaans", "South Africa", "AFK", "ZAF", 27, 1252, 850},
    {0x0437, "ka-GE", "Georgian", "Georgia", "KAT", "GEO", 995, 0, 1},
    {0x0438, "fo-FO", "Faroese", "Faroe Islands", "FOS", "FRO", 298, 1252, 850},
    {0x0439, "hi-IN", "Hindi", "India", "HIN", "IND", 91, 0, 1},
    {0x043A, "mt-MT", "Maltese", "Malta", "MLT", "MLT", 356, 0, 1},
    {0x043B, "se-NO", "Sami (Northern)", "Norway", "SME", "NOR", 47, 1252, 850},
    {0x043E, "ms-MY", "Malay", "Malaysia", "MSL", "MYS", 60, 1252, 850},
    {0x043F, "kk-KZ", "Kazakh", "Kazakhstan", "KKZ", "KAZ", 7, 1251, 866},
    {0x0440, "ky-KG", "Kyrgyz", "Kyrgyzstan", "KYR", "KGZ", 996, 1251, 866},
    {0x0441, "sw-KE", "Kiswahili", "Kenya", "SWK", "KEN", 254, 1252, 437},
    {0x0443, "uz-Latn-UZ", "Uzbek (Latin)", "Uzbekistan", "UZB", "UZB", 998, 1254, 857},
    {0x0444, "tt-RU", "Tatar", "Russia", "TTT", "RUS", 7, 1251, 866},
    {0x0445, "bn-IN", "Bengali", "India", "BNG", "IND", 91, 0, 1},
    {0x0446, "pa-IN", "Punjabi", "India", "PAN", "IND", 91, 0, 1},
    {0x0447, "gu-IN", "Gujarati", "India", "GUJ", "IND", 91, 0, 1},
    {0x0449, "ta-IN", "Tamil", "India", "TAM", "IND", 91, 0, 1},
    {0x044A, "te-IN", "Telugu", "India", "TEL", "IND", 91, 0, 1},
    {0x044B, "kn-IN", "Kannada", "India", "KDI", "IND", 91, 0, 1},
    {0x044E, "mr-IN", "Marathi", "India", "MAR", "IND", 91, 0, 1},
    {0x0450, "mn-MN", "Mongolian", "Mongolia", "MON", "MNG", 976, 1251, 866},
    {0x0452, "cy-GB", "Welsh", "United Kingdom", "CYM", "GBR", 44, 1252, 850},
    {0x0456, "gl-ES", "Galician", "Spain", "GLC", "ESP", 34, 1252, 850},
    {0x0462, "fy-NL", "Frisian", "Netherlands", "FYN", "NLD", 31, 1252, 850},
    {0x046E, "lb-LU", "Luxembourgish", "Luxembourg", "LBX", "LUX", 352, 1252, 850},
    {0x0481, "mi-NZ", "Maori", "New Zealand", "MRI", "NZL", 64, 1252, 850},
    {0x0801, "ar-IQ", "Arabic", "Iraq", "ARI", "IRQ", 964, 1256, 720},
    {0x0804, "zh-CN", "Chinese", "People's Republic of China", "CHS", "CHN", 86, 936, 936},
    {0x0807, "de-CH", "German", "Switzerland", "DES", "CHE", 41, 1252, 850},
    {0x0809, "en-GB", "English", "United Kingdom", "ENG", "GBR", 44, 1252, 850},
    {0x080A, "es-MX", "Spanish", "Mexico", "ESM", "MEX", 52, 1252, 850},
    {0x080C, "fr-BE", "French", "Belgium", "FRB", "BEL", 32, 1252, 850},
    {0x0810, "it-CH", "Italian", "Switzerland", "ITS", "CHE", 41, 1252, 850},
    {0x0813, "nl-BE", "Dutch", "Belgium", "NLB", "BEL", 32, 1252, 850},
    {0x0814, "nn-NO", "Norwegian (Nynorsk)", "Norway", "NON", "NOR", 47, 1252, 850},
    {0x0816, "pt-PT", "Portuguese", "Portugal", "PTG", "PRT", 351, 1252, 850},
    {0x081A, "sr-Latn-CS", "Serbian (Latin)", "Serbia", "SRL", "SRB", 381, 1250, 852},
    {0x081D, "sv-FI", "Swedish", "Finland", "SVF", "FIN", 358, 1252, 850},
    {0x082C, "az-Cyrl-AZ", "Azeri (Cyrillic)", "Azerbaijan", "AZC", "AZE", 994, 1251, 866},
    {0x083C, "ga-IE", "Irish", "Ireland", "IRE", "IRL", 353, 1252, 850},
    {0x0843, "uz-Cyrl-UZ", "Uzbek (Cyrillic)", "Uzbekistan", "UZB", "UZB", 998, 1251, 866},
    {0x0C01, "ar-EG", "Arabic", "Egypt", "ARE", "EGY", 20, 1256, 720},
    {0x0C04, "zh-HK", "Chinese", "Hong Kong S.A.R.", "ZHH", "HKG", 852, 950, 950},
    {0x0C07, "de-AT", "German", "Austria", "DEA", "AUT", 43, 1252, 850},
    {0x0C09, "en-AU", "English", "Australia", "ENA", "AUS", 61, 1252, 850},
    {0x0C0A, "es-ES", "Spanish", "Spain", "ESN", "ESP", 34, 1252, 850},
    {0x0C0C, "fr-CA", "French", "Canada", "FRC", "CAN", 2, 1252, 850},
    {0x0C1A, "sr-Cyrl-CS", "Serbian (Cyrillic)", "Serbia", "SRB", "SRB", 381, 1251, 855},
    {0x1001, "ar-LY", "Arabic", "Libya", "ARL", "LBY", 218, 1256, 720},
    {0x1004, "zh-SG", "Chinese", "Singapore", "ZHI", "SGP", 65, 936, 936},
    {0x1007, "de-LU", "German", "Luxembourg", "DEL", "LUX", 352, 1252, 850},
    {0x1009, "en-CA", "English", "Canada", "ENC", "CAN", 2, 1252, 850},
    {0x100A, "es-GT", "Spanish", "Guatemala", "ESG", "GTM", 502, 1252, 850},
    {0x100C, "fr-CH", "French", "Switzerland", "FRS", "CHE", 41, 1252, 850},
    {0x101A, "hr-BA", "Croatian", "Bosnia and Herzegovina", "HRB", "BIH", 387, 1250, 852},
    {0x1401, "ar-DZ", "Arabic", "Algeria", "ARG", "DZA", 213, 1256, 720},
    {0x1404, "zh-MO", "Chinese", "Macao S.A.R.", "ZHM", "MAC", 853, 950, 950},
    {0x1407, "de-LI", "German", "Liechtenstein", "DEC", "LIE", 41, 1252, 850},
    {0x1409, "en-NZ", "English", "New Zealand", "ENZ", "NZL", 64, 1252, 850},
    {0x140A, "es-CR", "Spanish", "Costa Rica", "ESC", "CRI", 506, 1252, 850},
    {0x140C, "fr-LU", "French", "Luxembourg", "FRL", "LUX", 352, 1252, 850},
    {0x141A, "bs-Latn-BA", "Bosnian (Latin)", "Bosnia and Herzegovina", "BSB", "BIH", 387, 1250,
     852},
    {0x1801, "ar-MA", "Arabic", "Morocco", "ARM", "MAR", 212, 1256, 720},
    {0x1809, "en-IE", "English", "Ireland", "ENI", "IRL", 353, 1252, 850},
    {0x180A, "es-PA", "Spanish", "Panama", "ESA", "PAN", 507, 1252, 850},
    {0x180C, "fr-MC", "French", "Monaco", "FRM", "MCO", 377, 1252, 850},
    {0x1C01, "ar-TN", "Arabic", "Tunisia", "ART", "TUN", 216, 1256, 720},
    {0x1C09, "en-ZA", "English", "South Africa", "ENS", "ZAF", 27, 1252, 437},
    {0x1C0A, "es-DO", "Spanish", "Dominican Republic", "ESD", "DOM", 1, 1252, 850},
    {0x2001, "ar-OM", "Arabic", "Oman", "ARO", "OMN", 968, 1256, 720},
    {0x2009, "en-JM", "English", "Jamaica", "ENJ", "JAM", 1, 1252, 850},
    {0x200A, "es-VE", "Spanish", "Venezuela", "ESV", "VEN", 58, 1252, 850},
    {0x2401, "ar-YE", "Arabic", "Yemen", "ARY", "YEM", 967, 1256, 720},
    {0x240A, "es-CO", "Spanish", "Colombia", "ESO", "COL", 57, 1252, 850},
    {0x2801, "ar-SY", "Arabic", "Syria", "ARS", "SYR", 963, 1256, 720},
    {0x2809, "en-BZ", "English", "Belize", "ENL", "BLZ", 501, 1252, 850},
    {0x280A, "es-PE", "Spanish", "Peru", "ESR", "PER", 51, 1252, 850},
    {0x2C01, "ar-JO", "Arabic", "Jordan", "ARJ", "JOR", 962, 1256, 720},
    {0x2C09, "en-TT", "English", "Trinidad and Tobago", "ENT", "TTO", 1, 1252, 850},
    {0x2C0A, "es-AR", "Spanish", "Argentina", "ESS", "ARG", 54, 1252, 850},
    {0x3001, "ar-LB", "Arabic", "Lebanon", "ARB", "LBN", 961, 1256, 720},
    {0x3009, "en-ZW", "English", "Zimbabwe", "ENW", "ZWE", 263, 1252, 437},
    {0x300A, "es-EC", "Spanish", "Ecuador", "ESF", "ECU", 593, 1252, 850},
    {0x3401, "ar-KW", "Arabic", "Kuwait", "ARK", "KWT", 965, 1256, 720},
    {0x3409, "en-PH", "English", "Philippines", "ENP", "PHL", 63, 1252, 437},
    {0x340A, "es-CL", "Spanish", "Chile", "ESL", "CHL", 56, 1252, 850},
    {0x3801, "ar-AE", "Arabic", "U.A.E.", "ARU", "ARE", 971, 1256, 720},
    {0x380A, "es-UY", "Spanish", "Uruguay", "ESY", "URY", 598, 1252, 850},
    {0x3C01, "ar-BH", "Arabic", "Bahrain", "ARH", "BHR", 973, 1256, 720},
    {0x3C0A, "es-PY", "Spanish", "Paraguay", "ESZ", "PRY", 595, 1252, 850},
    {0x4001, "ar-QA", "Arabic", "Qatar", "ARQ", "QAT", 974, 1256, 720},
    {0x4009, "en-IN", "English", "India", "ENN", "IND", 91, 1252, 437},
    {0x400A, "es-BO", "Spanish", "Bolivia", "ESB", "BOL", 591, 1252, 850},
    {0x440A, "es-SV", "Spanish", "El Salvador", "ESE", "SLV", 503, 1252, 850},
    {0x480A, "es-HN", "Spanish", "Honduras", "ESH", "HND", 504, 1252, 850},
    {0x4C0A, "es-NI", "Spanish", "Nicaragua", "ESI", "NIC", 505, 1252, 850},
    {0x500A, "es-PR", "Spanish", "Puerto Rico", "ESU", "PRI", 1, 1252, 850},
};
// clang-format on

QString tagPart(const char *tag, bool country)
{
    // Splits the tag at each '-': "sr-Latn-CS" gives ["sr", "Latn", "CS"]. Every tag in the table
    // has at least one '-', so first and last differ; a tag without one would return the whole tag
    // for both.
    const QStringList parts = QString::fromLatin1(tag).split(QLatin1Char('-'));
    // Only the first and last subtags are used, so a script in the middle ("Latn", "Cyrl") is
    // skipped: "az-Cyrl-AZ" yields "az" for the language and "AZ" for the region.
    return country ? parts.last() : parts.first();
}

} // namespace

// The first subtag as written in the table, in lower case, e.g. "es" for "es-ES" and "sr" for both
// Serbian entries.
QString LocaleInfo::iso639() const
{
    return tagPart(tag, false);
}

// The last subtag of the tag, whatever sits before it, with one region code replaced.
QString LocaleInfo::iso3166() const
{
    // Serbia's numbers still carry the former union's region code; its ISO code today is RS.
    const QString region = tagPart(tag, true);
    // Only an exact "CS" is swapped, so "sr-Latn-CS" reports "RS" while every other entry returns
    // its region unchanged, e.g. "GB" for "en-GB".
    return region == QLatin1String("CS") ? QStringLiteral("RS") : region;
}

// Asks Qt's locale data for the language's own name, building the locale from the table's tag.
QString LocaleInfo::nativeLanguageName() const
{
    QString name = QString::fromLatin1(tag);
    // Swaps "-CS" for "-RS" so the tag given to QLocale carries the same region that iso3166()
    // reports: "sr-Cyrl-CS" becomes "sr-Cyrl-RS". The replacement touches any "-CS" in the tag;
    // only the Serbian entries have one.
    name.replace(QLatin1String("-CS"), QLatin1String("-RS"));
    // The script subtag stays in the name given to QLocale, unlike in iso639(), so "uz-Cyrl-UZ" is
    // asked for whole.
    const QString native = QLocale(name).nativeLanguageName();
    // The locale data lacks a few languages (Setswana); their English name stands in.
    return native.isEmpty() ? QString::fromLatin1(englishLanguage) : native;
}

// English language and country joined as "language (country)"; names that already carry
// parentheses keep them, so "nb-NO" gives "Norwegian (Bokmal) (Norway)".
QString LocaleInfo::displayName() const
{
    return QString::fromLatin1(englishLanguage) + QStringLiteral(" (") +
           QString::fromLatin1(englishCountry) + QLatin1Char(')');
}

// The whole table as a QList, built on the first call; a function-local static is initialised
// exactly once even when threads race to that first call, and it lives until the process exits.
const QList<LocaleInfo> &locales()
{
    // Copies every Table entry in its written order, which is rising by number. The lookups below
    // return pointers into this list, not into Table, so two lookups that find the same entry give
    // equal pointers, and those pointers stay valid for the whole process.
    static const QList<LocaleInfo> all(std::begin(Table), std::end(Table));
    return all;
}

// Linear scan over all entries, and the first match wins; the numbers are unique, so at most one
// entry can match. An unlisted number, such as 0, gives nullptr, which callers must check for.
const LocaleInfo *localeByLcid(int lcid)
{
    for (const LocaleInfo &l : locales())
        if (l.lcid == lcid)
            return &l;
    return nullptr;
}

// Linear scan in table order. Abbreviations are not unique: "UZB" belongs to both Uzbek (Latin)
// and Uzbek (Cyrillic), and the Latin entry is returned because it comes first, so the Cyrillic
// one is reachable only by number or by tag.
const LocaleInfo *localeByAbbreviation(const QString &code)
{
    for (const LocaleInfo &l : locales())
        if (code == QLatin1String(l.abbreviatedLanguage))
            return &l;
    return nullptr;
}

// Normalises the separator, then compares the whole tag with each entry, ignoring case: "en_gb"
// finds "en-GB".
const LocaleInfo *localeByTag(const QString &tag)
{
    QString wanted = tag;
    // Every '_' becomes '-', so mixed input such as "sr_Latn-CS" is accepted too.
    wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
    // The match must cover the full tag: "en" alone finds nothing, script-tagged entries need
    // their script ("az-Latn-AZ"), and the Serbian entries match only with "CS", not with the "RS"
    // that iso3166() reports.
    for (const LocaleInfo &l : locales())
        if (wanted.compare(QLatin1String(l.tag), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

// Builds a language-territory tag from the environment's locale and looks it up, falling back to
// English (United States).
const LocaleInfo &systemLocale()
{
    const QLocale system = QLocale::system();
    // The built tag never has a script subtag, so entries such as "sr-Latn-CS" or "uz-Cyrl-UZ" can
    // never be found this way; a German environment in Germany gives "de-DE", which is listed.
    const QString tag = QLocale::languageToCode(system.language()) + QLatin1Char('-') +
                        QLocale::territoryToCode(system.territory());
    const LocaleInfo *found = localeByTag(tag);
    // 0x0409 is in the table, so the fallback dereference never sees nullptr and every caller gets
    // a listed entry; the reference points into the static list and stays valid.
    return found ? *found : *localeByLcid(0x0409);
}

} // namespace Mq::Platform::Locale
