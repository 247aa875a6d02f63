// SPDX-License-Identifier: GPL-3.0-or-later
#include "format.h"

#include "codepage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Mq::Platform::Script::Internal {

namespace {

// Inserts a comma after every three digits of the integer part, counted from the right, and leaves
// the sign and the fraction as they are. For example, "-1234567.50" becomes "-1,234,567.50".
QString groupThousands(const QString &digits)
{
    // digits: optional '-', integer part, optional fraction starting with '.'
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    // The integer part runs up to the first '.', or is the whole text when there is none.
    QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString rest = dot < 0 ? QString() : digits.mid(dot);
    // The sign is taken off before grouping, so "-123" is never split into "-,123".
    const bool negative = intPart.startsWith(QLatin1Char('-'));
    if (negative)
        intPart.remove(0, 1);
    // Inserting from the right end leftwards keeps the lower positions valid. i starts at size-3
    // and stops above 0, so no comma leads: six digits get one comma at 3 ("123,456") and three
    // digits get none.
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + intPart + rest;
}

// The decimal digits of |d| rounded to `precision` significant digits, without trailing zeros,
// and the decimal exponent of the first digit.
void decimalDigits(double d, int precision, QByteArray *digits, int *exponent)
{
    char buf[64];
    // "%.*e" with precision-1 decimals yields exactly `precision` significant digits, rounded by
    // the C library. For example, 1234.5 at precision 3 prints "1.23e+03".
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(d));
    // The exponent follows the 'e'. For "1.23e+03", atoi reads "+03" as 3.
    const char *e = std::strchr(buf, 'e');
    *exponent = std::atoi(e + 1);
    digits->clear();
    // Only the digit characters before the 'e' are kept, which drops the point: "1.23e+03" gives
    // "123".
    for (const char *p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digits->append(*p);
    // Trailing zeros are trimmed, but one digit always stays: 100 at precision 15 gives digits "1"
    // with exponent 2.
    while (digits->size() > 1 && digits->endsWith('0'))
        digits->chop(1);
}

QString specialText(double d)
{
    // Only non-finite values reach here, so anything that is not NaN is an infinity and its sign
    // picks the text.
    if (std::isnan(d))
        return QStringLiteral("NAN");
    return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

} // namespace

QString floatToText(double d, int precision)
{
    if (!std::isfinite(d))
        return specialText(d);
    // Zero, including negative zero (which compares equal and is not < 0), is always written as
    // "0".
    if (d == 0)
        return QStringLiteral("0");
    // The clamp makes a zero or negative precision still produce one significant digit.
    precision = std::clamp(precision, 1, 17);
    QByteArray digits;
    int exponent = 0;
    decimalDigits(d, precision, &digits, &exponent);
    QString out = d < 0 ? QStringLiteral("-") : QString();
    // For example, 1234.5 gives digits "12345" and exponent 3, so point is 4.
    const int point = exponent + 1; // digits before the decimal point
    // The general format: fixed from 1E-5 up to `precision` digits before the point.
    if (point > precision || point < -4) {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            out += QLatin1Char('.') + QString::fromLatin1(digits.mid(1));
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (point <= 0) {
        // 0.0001 has digits "1" and point -3, so this writes "0." then three zeros then "1",
        // giving "0.0001".
        out +=
            QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + QString::fromLatin1(digits);
    } else {
        // Digits are padded with zeros out to the point: 1200 ("12", point 4) gives "1200". 12.5
        // ("125", point 2) gives "12" followed by ".5".
        const QString all = QString::fromLatin1(digits).leftJustified(point, QLatin1Char('0'));
        out += all.left(point);
        if (all.size() > point)
            out += QLatin1Char('.') + all.mid(point);
    }
    return out;
}

QString floatToExponent(double d, int precision)
{
    if (!std::isfinite(d))
        return specialText(d);
    precision = std::clamp(precision, 1, 18);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, d);
    QString s = QString::fromLatin1(buf);
    // C writes at least two exponent digits; Delphi writes at least three.
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    // mid(e + 2) skips the 'E' and its sign. For example, "1.23E+04" yields "04", which becomes
    // "004", so the result is "1.23E+004".
    QString exponent = s.mid(e + 2);
    if (exponent.size() < 3)
        exponent = exponent.rightJustified(3, QLatin1Char('0'));
    return s.left(e + 2) + exponent;
}

// Accumulates the value unsigned against a limit that is one larger for negative text. So
// "-9223372036854775808" parses, while "9223372036854775808" returns false.
bool parseInteger(const QString &text, int64_t *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped here. A trailing blank or any other non-digit later makes the loop
    // return false.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    // The sign comes first, then at most one hex prefix: '$', a bare 'x'/'X', or "0x"/"0X". So
    // "-$FF" gives -255.
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Text that is empty, only blanks, or only a sign and/or prefix (such as "-" or "$") is
    // refused.
    if (i >= n)
        return false;
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // Letters a-f are read as digits but refused in base 10, so "1A" fails while "$1A" gives
        // 26.
        if (digit < 0 || digit >= base)
            return false;
        // value*base+digit stays within limit exactly when value <= (limit-digit)/base with
        // integer division. Testing before multiplying means the uint64 never wraps.
        if (value > (limit - uint64_t(digit)) / uint64_t(base))
            return false;
        value = value * uint64_t(base) + uint64_t(digit);
    }
    *out = negative ? int64_t(0 - value) : int64_t(value);
    return true;
}

bool parseReal(const QString &text, double *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

// Copies plain characters and expands each '%' spec in turn. next is an argument cursor shared
// across specs: an "n:" index moves it (0-based), and each conversion then advances it by one. So
// "%1:s %s" uses items 1 and 2.
QString formatText(Exec &ex, const QString &format, const Aggregate *args)
{
    QString out;
    size_t next = 0;
    // A null args list counts as empty, so any conversion reports the invalid-format error.
    const size_t count = args ? args->items.size() : 0;
    auto invalid = [&]() {
        ex.fail(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format),
                ErCustomError);
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // A lone '%' at the end of the format is invalid.
        if (++i >= format.size())
            invalid();
        if (format[i] == '%') {
            out += QLatin1Char('%');
            continue;
        }
        // Reads either '*', which takes the value from the next Integer argument clamped to
        // 0..1<<20, or a run of decimal digits. found tells "nothing read" apart from a number, so
        // an empty precision such as "%.s" reads as 0.
        auto number = [&](bool *found) {
            int64_t n = 0;
            *found = false;
            if (i < format.size() && format[i] == '*') {
                ++i;
                *found = true;
                if (next >= count)
                    invalid();
                const auto *box = static_cast<const VariantBox *>(args->items[next++].p.get());
                if (!box || box->type->kind != Kind::Integer)
                    invalid();
                return std::clamp<int64_t>(box->value.i, 0, 1 << 20);
            }
            // Stopping once n reaches 1<<20 keeps the accumulation far from overflow.
            while (i < format.size() && format[i].isDigit() && n < (1 << 20)) {
                n = n * 10 + (format[i].unicode() - '0');
                ++i;
                *found = true;
            }
            return std::min<int64_t>(n, 1 << 20);
        };
        bool has = false;
        int64_t n = number(&has);
        // A number followed by ':' is the argument index, not the width. has is reset so a '-' and
        // a width may still follow, as in "%2:-8s".
        if (has && i < format.size() && format[i] == ':') {
            next = size_t(n);
            ++i;
            has = false;
        }
        bool left = false;
        if (!has && i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        if (!has)
            n = number(&has);
        const int64_t width = has ? n : 0;
        // -1 means no precision was given; each conversion then uses its own default.
        int64_t precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            bool p = false;
            precision = number(&p);
        }
        if (i >= format.size())
            invalid();
        // The conversion letter is case-insensitive.
        const QChar type = format[i].toLower();
        if (next >= count)
            invalid();
        const auto *box = static_cast<const VariantBox *>(args->items[next++].p.get());
        if (!box)
            invalid();
        const Type *t = box->type;
        const Value &v = box->value;
        QString piece;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (t->kind != Kind::Integer)
                invalid();
            int64_t n = v.i;
            // %u shows a negative value through its low 32 bits: -1 prints 4294967295.
            if (type == 'u' && n < 0)
                n = int64_t(uint32_t(n));
            // The magnitude is taken in uint64 so the most negative value negates without
            // overflow. Zero padding to precision goes before the sign: '%.4d' of -5 gives
            // "-0005".
            piece = QString::number(n < 0 ? 0 - uint64_t(n) : uint64_t(n));
            if (precision > 0 && piece.size() < precision)
                piece = QString(qsizetype(precision - piece.size()), QLatin1Char('0')) + piece;
            if (n < 0)
                piece.prepend(QLatin1Char('-'));
            break;
        }
        case 'x': {
            if (t->kind != Kind::Integer)
                invalid();
            // Only a 64-bit argument shows all 64 bits. -1 as a 32-bit Integer prints "FFFFFFFF".
            const uint64_t n = t->bits == 64 ? uint64_t(v.i) : uint64_t(uint32_t(v.i));
            piece = QString::number(n, 16).toUpper();
            if (precision > 0 && piece.size() < precision)
                piece = QString(qsizetype(precision - piece.size()), QLatin1Char('0')) + piece;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            double d = 0;
            // Currency is read as an integer scaled by 10000: 12345 becomes 1.2345.
            if (t->kind == Kind::Real)
                d = v.r;
            else if (t->kind == Kind::Currency)
                d = double(v.i) / 10000.0;
            else
                invalid();
            // Without a precision, %g and %e use 15 significant digits and %f, %n and %m use 2
            // decimals. Any precision is capped at 30.
            const int prec = int(std::min<int64_t>(
                precision < 0 ? (type == 'g' || type == 'e' ? 15 : 2) : precision, 30));
            if (type == 'e') {
                piece = floatToExponent(d, prec);
            } else if (type == 'g') {
                piece = floatToText(d, prec);
            } else {
                // %n and %m group thousands, and %m also prefixes '$': 1234.5 under %m gives
                // "$1,234.50".
                piece = QString::number(d, 'f', prec);
                if (type != 'f')
                    piece = groupThousands(piece);
                if (type == 'm')
                    piece.prepend(QLatin1Char('$'));
            }
            break;
        }
        case 's':
            switch (t->kind) {
            case Kind::String:
                piece = ansiToWide(v.s);
                break;
            case Kind::WideString:
                piece = v.w;
                break;
            case Kind::Char:
                piece = QChar(ansiCharToWide(uint8_t(v.i)));
                break;
            case Kind::WideChar:
                piece = QChar(char16_t(v.i));
                break;
            default:
                invalid();
            }
            // For strings the precision is a maximum character count; "%.s" yields "".
            if (precision >= 0)
                piece.truncate(qsizetype(precision));
            break;
        case 'p':
            // %p writes the address held in the argument's value in upper-case hex, padded to at
            // least 8 digits.
            piece = QString::number(quintptr(v.p.get()), 16)
                        .toUpper()
                        .rightJustified(8, QLatin1Char('0'));
            break;
        default:
            invalid();
        }
        // Width only widens, padding with spaces; a longer piece is never cut.
        if (piece.size() < width)
            piece = left ? piece.leftJustified(qsizetype(width))
                         : piece.rightJustified(qsizetype(width));
        out += piece;
        // The running length goes to ex.checkLength after each piece, so the total is bounded
        // while it grows. Each spec can add up to 1<<20 characters of padding.
        ex.checkLength(out.size(), true);
    }
    return out;
}

} // namespace Mq::Platform::Script::Internal
