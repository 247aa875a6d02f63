// SPDX-License-Identifier: GPL-3.0-or-later
// Unicode text routines shared by the editor, the formats and the web services: word characters,
// accent composition for formats that write accents as separate characters, locale-free numbers
// and dates, and URL and HTML coding. Pure functions on QString; any thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Mq::Core {

// Adds each piece of text between separators to list, the last piece too; a separator at the very
// end adds no empty piece, one at the start adds an empty first piece; empty text adds nothing.
void SplitIntoList(QStringList &list, const QString &text, const QString &separator);
// The running program's folder, no trailing separator (the same as GetProgramFolder).
void GetApplicationFolder(QString &folder);

// A letter (upper, lower, title, modifier, other) or decimal digit, or "|".
bool IsWordChar(QChar ch);
// U+0300 to U+036D.
bool IsCombiningMark(QChar ch);

// The five spacing accents "^", "`", "~", U+F8F8 and U+00AF become combining marks placed after
// their letter, then the text is composed canonically. Undoes WideDeCompose for those accents.
QString WideCompose(const QString &s);
// Decomposes (canonically, or with compatibility mappings), puts every mark in front of its
// letter and turns the five combining accents into their spacing forms.
QString WideDeCompose(const QString &s, bool compatible);

// "yyyy-mm-ddThh:mm:ss"; the date alone at exactly midnight.
QString DateTimeToISOStr(const QDateTime &dateTime);
// The reverse (also a date alone, or hours and minutes); the current date and time when s does not
// parse.
QDateTime ISOStrToDateTime(const QString &s);

// "." as decimal separator whatever the user's locale; throws EConvertError for text that is no
// number.
double StrToFloatInvariant(const QString &s);
bool TryStrToFloatInvariant(const QString &s, double &value);
// General form with 15 significant digits: 0.1 + 0.2 gives "0.3", 1e20 gives "1E20".
QString FloatToStrInvariant(double value);
// Fixed form with the value rounded to 15 significant digits, then to digits decimals (0..18).
QString FloatToStrFInvariant(double value, int digits);

// s upper-cased, one trailing "H" dropped, read as hexadecimal; any other character (or more than
// 16 digits) gives 0.
int64_t HexToInt(const QString &s);

// UTF-8 bytes; letters, digits and ! $ ' ( ) * - . _ @ stay, a blank becomes "+" (plusForSpace) or
// "%20", every other byte "%XX".
QByteArray UrlEncodeUtf8(const QString &s, bool plusForSpace);
// "%XX" bytes read as UTF-8 (invalid sequences become U+FFFD), "+" a blank, "\uXXXX" that UTF-16
// unit (an unpaired surrogate becomes U+FFFD); malformed escapes stay as they are.
QString UrlDecodeUtf8(const QString &s);
// "&#nnn;" (and "&#xhh;"), "&amp;", "&lt;", "&gt;", "&quot;". Throws EConvertError
// "InvalidHTMLEncodedChar: &c" for an "&" that starts none of these; a number beyond U+10FFFF, a
// surrogate or zero gives U+FFFD.
QString HtmlDecode(const QString &s);

} // namespace Mq::Core
