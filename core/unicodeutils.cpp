// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodeutils.h"

#include "timecode.h"
#include "utils.h"

#include <QLocale>

#include <cmath>

namespace Mq::Core {

namespace {

// Spacing accent and the combining mark it stands for, in the order the formats list them.
constexpr std::pair<char16_t, char16_t> Accents[] = {
    {0x005E, 0x0302}, {0x0060, 0x0300}, {0x007E, 0x0303}, {0xF8F8, 0x0307}, {0x00AF, 0x0304},
};

// Built once as a function-local static; RejectGroupSeparator makes "1,000" fail to parse instead
// of being read as 1000, and OmitGroupSeparator keeps output free of separators.
const QLocale &invariant()
{
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        return l;
    }();
    return c;
}

// Only ASCII hex digits count; anything else, including other scripts' digits, gives -1.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of count hex digits at s[pos], or -1.
int hexAt(const QString &s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexValue(s[pos + i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

// Replaces every surrogate that is not half of a pair.
QString withPairedSurrogates(QString s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A valid pair is skipped in one step so its low half is not then seen alone; a lone low
        // half, or a high half at the end or before anything but a low half, becomes U+FFFD.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            s[i] = QChar::ReplacementCharacter;
    }
    return s;
}

} // namespace

// Pieces are appended, so earlier list contents stay. Example: "a,,b," with "," adds "a", "" and
// "b"; an empty separator adds the whole text as one piece.
void SplitIntoList(QStringList &list, const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return;
    if (separator.isEmpty()) {
        list.append(text);
        return;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0) {
            if (start < text.size())
                list.append(text.mid(start));
            return;
        }
        list.append(text.mid(start, at - start));
        start = at + separator.size();
    }
}

void GetApplicationFolder(QString &folder)
{
    GetProgramFolder(folder);
}

bool IsWordChar(QChar ch)
{
    // Combining marks, punctuation and blanks are not word characters; "|" is the single exception
    // added outside the letter and digit categories.
    switch (ch.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return ch == QLatin1Char('|');
    }
}

bool IsCombiningMark(QChar ch)
{
    return ch.unicode() >= 0x0300 && ch.unicode() <= 0x036D;
}

QString WideCompose(const QString &s)
{
    QString r = s;
    // The loop stops before the last character, so a spacing accent at the very end stays as it
    // is. Each accent is first turned into its combining mark; a mark is then swapped with the
    // following character and ++i skips that character. Example: "^e" becomes U+0302 "e", then "e"
    // U+0302, which NFC composes to "ê".
    for (qsizetype i = 0; i + 1 < r.size(); ++i) {
        for (const auto &[spacing, combining] : Accents)
            if (r[i].unicode() == spacing)
                r[i] = QChar(combining);
        if (IsCombiningMark(r[i])) {
            const QChar mark = r[i];
            r[i] = r[i + 1];
            r[i + 1] = mark;
            ++i;
        }
    }
    return r.normalized(QString::NormalizationForm_C);
}

QString WideDeCompose(const QString &s, bool compatible)
{
    QString r =
        s.normalized(compatible ? QString::NormalizationForm_KD : QString::NormalizationForm_D);
    // Each mark, and each "~", is swapped with the character before it; because i then moves on to
    // the next character, a run of marks all end up ahead of the letter: "e" m1 m2 becomes m1 "e"
    // m2, then m1 m2 "e". Example: "ê" decomposes to "e" U+0302, becomes U+0302 "e", and the loop
    // below turns it into "^e".
    for (qsizetype i = 1; i < r.size(); ++i) {
        if (IsCombiningMark(r[i]) || r[i] == QLatin1Char('~')) {
            const QChar mark = r[i];
            r[i] = r[i - 1];
            r[i - 1] = mark;
        }
    }
    for (QChar &c : r)
        for (const auto &[spacing, combining] : Accents)
            if (c.unicode() == combining)
                c = QChar(spacing);
    return r;
}

QString DateTimeToISOStr(const QDateTime &dateTime)
{
    // Only exactly midnight drops the time; seconds are the finest unit written, so any
    // milliseconds are lost.
    if (dateTime.time() == QTime(0, 0))
        return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dateTime.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QDateTime ISOStrToDateTime(const QString &s)
{
    // Replacing "T" with a blank lets both the ISO and the blank-separated forms match the same
    // patterns; the most complete pattern is tried first.
    const QString text = QString(s).replace(QLatin1Char('T'), QLatin1Char(' ')).trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    // Text that matches no pattern gives the current local time, never an invalid QDateTime, so a
    // caller cannot tell a failed parse from the returned value alone.
    return QDateTime::currentDateTime();
}

bool TryStrToFloatInvariant(const QString &s, double &value)
{
    bool ok = false;
    // Surrounding blanks are accepted; on failure value is left exactly as the caller passed it.
    const double v = invariant().toDouble(s.trimmed(), &ok);
    if (ok)
        value = v;
    return ok;
}

double StrToFloatInvariant(const QString &s)
{
    double value = 0;
    if (!TryStrToFloatInvariant(s, value))
        throw EConvertError("'" + s.toStdString() + "' is not a valid floating point value");
    return value;
}

QString FloatToStrInvariant(double value)
{
    QString text = QString::number(value, 'g', 15);
    // "1e+20" and "1.5e-07" are written "1E20" and "1.5E-7".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        // Drops the sign character that follows "e"; whether it was a minus is already kept in
        // negative.
        exponent.remove(0, 1);
        // Leading zeros go, but one digit always stays, so an exponent of "00" becomes "0".
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) +
               exponent;
    }
    return text;
}

QString FloatToStrFInvariant(double value, int digits)
{
    digits = std::clamp(digits, 0, 18);
    // Non-finite values and magnitudes of 1e15 or more go to the general form, which may use an
    // exponent, so the digits argument is ignored for them.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return FloatToStrInvariant(value);
    // 15 significant digits as "d.dddddddddddddde±x", then rounded in decimal to the decimals
    // asked for, so 0.1 + 0.2 shows as 0.30000... and not the binary value's tail.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(e + 1).toInt();
    QByteArray mantissa = sci.left(e).remove(1, 1).toLatin1(); // 15 digits, point after the first
    // Digits before the point: exponent + 1 (may be <= 0).
    const int intDigits = exponent + 1;
    // keep may be 0 when the value is smaller than the last decimal asked for; kept is then empty
    // and only the rounding check decides the result.
    const int keep = std::max(0, intDigits + digits); // significant digits kept
    QByteArray kept = mantissa.left(keep);
    while (kept.size() < keep)
        kept.append('0');
    bool roundUp = keep < mantissa.size() && mantissa[keep] >= '5';
    int shift = intDigits; // digits before the point in `kept`
    if (roundUp) {
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
        // The carry ran off the front: 9.995 with 2 digits turns "999" into "000", gains a leading
        // "1" and one more whole digit, giving "10.00". With keep 0, 0.006 at 2 digits rounds
        // empty kept to "1" with shift -1, giving "0.01".
        if (i < 0) {
            kept.prepend('1');
            ++shift;
        }
    }
    // Place the decimal point.
    QByteArray whole;
    QByteArray fraction;
    if (shift > 0) {
        whole = kept.left(shift);
        fraction = kept.mid(shift);
    } else {
        whole = "0";
        fraction = QByteArray(-shift, '0') + kept;
    }
    fraction = fraction.left(digits);
    while (fraction.size() < digits)
        fraction.append('0');
    if (whole.isEmpty())
        whole = "0";
    // A negative value that rounds to all zeros is written without a minus, so -0.001 at 2 digits
    // gives "0.00".
    const bool zero = whole.count('0') == whole.size() && fraction.count('0') == fraction.size();
    QString text = QString::fromLatin1(whole);
    if (digits > 0)
        text += QLatin1Char('.') + QString::fromLatin1(fraction);
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

int64_t HexToInt(const QString &s)
{
    // Only one trailing "H" is dropped, and "H" alone leaves empty text, which gives 0.
    QString text = s.toUpper();
    if (text.endsWith(QLatin1Char('H')))
        text.chop(1);
    if (text.isEmpty())
        return 0;
    uint64_t value = 0;
    int significant = 0;
    for (QChar c : text) {
        const int d = hexValue(c);
        if (d < 0)
            return 0;
        // Leading zeros are not counted toward the 16-digit limit, so long zero-padded text still
        // converts.
        if (value != 0 || d != 0)
            ++significant;
        if (significant > 16)
            return 0;
        value = value * 16 + static_cast<uint64_t>(d);
    }
    // A 16-digit value with the top bit set comes back negative: "FFFFFFFFFFFFFFFF" gives -1.
    return static_cast<int64_t>(value);
}

QByteArray UrlEncodeUtf8(const QString &s, bool plusForSpace)
{
    static const char Hex[] = "0123456789ABCDEF";
    // The test works on UTF-8 bytes, so a non-ASCII character becomes several escapes: "é" gives
    // "%C3%A9". The reserve covers the worst case of three bytes out per byte in.
    const QByteArray utf8 = s.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            QByteArrayView("!$'()*-._@").contains(c)) {
            out.append(c);
        } else if (b == ' ' && plusForSpace) {
            out.append('+');
        } else {
            out.append('%');
            out.append(Hex[b >> 4]);
            out.append(Hex[b & 0x0F]);
        }
    }
    return out;
}

QString UrlDecodeUtf8(const QString &s)
{
    QString out;
    // Buffering lets a character whose UTF-8 bytes are split over several escapes decode as one:
    // "%C3%A9" collects C3 and A9, and the flush turns them into "é" instead of two replacement
    // characters.
    QByteArray pending; // bytes of consecutive "%" escapes, read as UTF-8 together
    const auto flush = [&] {
        if (!pending.isEmpty())
            out += QString::fromUtf8(pending);
        pending.clear();
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A "%" without two hex digits after it falls through and is copied literally, after any
        // pending bytes are flushed.
        if (c == QLatin1Char('%')) {
            const int byte = hexAt(s, i + 1, 2);
            if (byte >= 0) {
                pending.append(static_cast<char>(byte));
                i += 2;
                continue;
            }
        }
        flush();
        if (c == QLatin1Char('+')) {
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1] == QLatin1Char('u') &&
                   hexAt(s, i + 2, 4) >= 0) {
            out += QChar(static_cast<char16_t>(hexAt(s, i + 2, 4)));
            i += 5;
        } else {
            out += c;
        }
    }
    flush();
    return withPairedSurrogates(out);
}

QString HtmlDecode(const QString &s)
{
    static const std::pair<const char *, char16_t> Named[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    // The error text shows at most two characters starting at the "&", which may be just "&" at
    // the end of the input.
    const auto invalid = [&](qsizetype at) {
        const QString shown = s.mid(at, 2);
        return EConvertError("InvalidHTMLEncodedChar: " + shown.toStdString());
    };
    QString out;
    // Every entity is longer than the one or two UTF-16 units it yields (the shortest, "&#1;", has
    // four), so the output never outgrows this reservation.
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('&')) {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == QLatin1Char('#')) {
            qsizetype j = i + 2;
            const bool hex = j < s.size() && (s[j] == QLatin1Char('x') || s[j] == QLatin1Char('X'));
            if (hex)
                ++j;
            const qsizetype firstDigit = j;
            uint32_t code = 0;
            for (; j < s.size(); ++j) {
                const int d =
                    hex ? hexValue(s[j])
                        : (s[j].isDigit() && s[j].unicode() < 128 ? s[j].unicode() - '0' : -1);
                if (d < 0)
                    break;
                // Saturate: any longer number is out of range anyway.
                code =
                    std::min<uint32_t>(code * (hex ? 16 : 10) + static_cast<uint32_t>(d), 0x110000);
            }
            // At least one digit and a ";" right after the digits are required; "&#;", "&#x;" and
            // "&#65" at the end of the text all throw.
            if (j == firstDigit || j >= s.size() || s[j] != QLatin1Char(';'))
                throw invalid(i);
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                out += QChar::ReplacementCharacter;
            else
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            // i is left on the ";" so the loop's ++i resumes right after the entity.
            i = j;
            continue;
        }
        bool matched = false;
        for (const auto &[entity, ch] : Named) {
            const QLatin1String name(entity);
            // Names are compared as a prefix of the rest of the text, case-sensitively, so "&AMP;"
            // or "&amp" without ";" throws.
            if (QStringView(s).mid(i).startsWith(name)) {
                out += QChar(ch);
                // Leaves i on the entity's ";" for the loop's ++i to step past.
                i += name.size() - 1;
                matched = true;
                break;
            }
        }
        if (!matched)
            throw invalid(i);
    }
    return out;
}

} // namespace Mq::Core
