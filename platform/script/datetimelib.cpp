// SPDX-License-Identifier: GPL-3.0-or-later
// Date and time routines. A TDateTime counts days since 1899-12-30; the fraction is the time of
// day. Texts use the fixed formats "yyyy-mm-dd" and "hh:nn:ss", independent of the system locale.
#include "engine_p.h"
#include "format.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace Mq::Platform::Script::Internal {

namespace {

constexpr qint64 kEpochJulianDay = 2415019; // 1899-12-30
// Used to turn the day fraction into milliseconds and back.
constexpr double kMsPerDay = 86400000.0;
// Used for the '/' token in output and as the split point in StrToDate.
const QString kDateSeparator = QStringLiteral("-");
const QString kShortDateFormat = QStringLiteral("yyyy-mm-dd");
const QString kLongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
const QString kLongTimeFormat = QStringLiteral("hh:nn:ss");

// Gives whole days relative to kEpochJulianDay, so the day after that epoch gives 1.0.
double fromDate(const QDate &d)
{
    return double(d.toJulianDay() - kEpochJulianDay);
}

// Splits a TDateTime into date and milliseconds of the day, the way negative values count
// (the fraction is taken as an absolute part).
bool split(double value, QDate *date, qint64 *ms)
{
    // Non-finite values and values beyond 3e6 in magnitude are rejected before the integer
    // conversion below.
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        return false;
    // trunc rounds toward zero, so -1.25 gives day -1 and 0.25 of a day, i.e. 06:00.
    const double day = std::trunc(value);
    *date = QDate::fromJulianDay(qint64(day) + kEpochJulianDay);
    *ms = qint64(std::llround(std::fabs(value - day) * kMsPerDay));
    // Rounding can produce a full day (e.g. a fraction of 0.9999999999). It is clamped to 86399999
    // ms so the hour never reaches 24.
    if (*ms >= qint64(kMsPerDay))
        *ms = qint64(kMsPerDay) - 1;
    return date->isValid();
}

// Expands format tokens against value. Tokens are matched case-insensitively on a lowered copy,
// but literal text is copied from the original fmt. Each token is a run of one repeated character.
// Quoted text is copied verbatim, and an invalid value throws a ScriptException.
QString formatDateTime(const QString &fmt, double value)
{
    QDate date;
    qint64 ms = 0;
    if (!split(value, &date, &ms))
        throw ScriptException(QStringLiteral("Invalid date/time value"));
    const int hour = int(ms / 3600000), minute = int(ms / 60000 % 60), second = int(ms / 1000 % 60),
              milli = int(ms % 1000);
    static const char *const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    static const char *const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    QString out;
    // Set after an h run, so a following m or mm means minutes, not the month.
    bool lastWasHour = false;
    const QString lower = fmt.toLower();
    auto run = [&](qsizetype i, QChar c) {
        qsizetype n = 0;
        while (i + n < lower.size() && lower[i + n] == c)
            ++n;
        return n;
    };
    auto pad = [](int v, int width) {
        return QString::number(v).rightJustified(width, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = lower[i];
        // Quoted text runs to the matching quote, or to the end if there is none.
        if (c == '\'' || c == '"') {
            const qsizetype end = fmt.indexOf(fmt[i], i + 1);
            const qsizetype stop = end < 0 ? fmt.size() : end;
            out += fmt.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const qsizetype n = run(i, c);
        switch (c.unicode()) {
        case 'y':
            // y or yy give two digits and longer runs give four, so year 7 becomes 07 or 0007.
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case 'm':
            // m or mm right after hours means minutes, so in hh:mm the m run gives minutes. mmm
            // gives a three-letter month name and longer runs the full name.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(minute) : pad(minute, 2);
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += pad(date.month(), 2);
            } else {
                const QString name = QString::fromLatin1(months[date.month() - 1]);
                out += n == 3 ? name.left(3) : name;
            }
            break;
        case 'd':
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += QString::fromLatin1(days[date.dayOfWeek() % 7]).left(3);
            else if (n == 4)
                out += QString::fromLatin1(days[date.dayOfWeek() % 7]);
            else if (n == 5)
                out += formatDateTime(kShortDateFormat, value);
            else
                out += formatDateTime(kLongDateFormat, value);
            break;
        case 'c':
            out += formatDateTime(kShortDateFormat, value);
            // The time is appended only when the time of day is not exactly midnight.
            if (ms)
                out += QLatin1Char(' ') + formatDateTime(kLongTimeFormat, value);
            break;
        case 'h':
            out += n == 1 ? QString::number(hour) : pad(hour, 2);
            break;
        case 'n':
            out += n == 1 ? QString::number(minute) : pad(minute, 2);
            break;
        case 's':
            out += n == 1 ? QString::number(second) : pad(second, 2);
            break;
        case 'z':
            // z and zz print milliseconds unpadded, while zzz and longer pad them to three digits.
            out += n >= 3 ? pad(milli, 3) : QString::number(milli);
            break;
        case 't':
            // A single t gives hh:nn; tt or longer gives the full time.
            out += formatDateTime(n == 1 ? QStringLiteral("hh:nn") : kLongTimeFormat, value);
            break;
        case '/':
            // Each '/' in the run becomes one separator.
            out += kDateSeparator.repeated(n);
            break;
        case 'a':
            // am/pm and a/p are matched case-insensitively and always printed upper case. Any
            // other run of a's is kept as literal text.
            if (lower.mid(i, 5) == QLatin1String("am/pm")) {
                out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                i += 5;
                continue;
            }
            if (lower.mid(i, 3) == QLatin1String("a/p")) {
                out += hour < 12 ? QStringLiteral("A") : QStringLiteral("P");
                i += 3;
                continue;
            }
            out += fmt.mid(i, n);
            break;
        default:
            // Unknown characters are copied from the original text with their case unchanged.
            out += fmt.mid(i, n);
            break;
        }
        // Only letters update the flag, so in h:m the colon keeps it and m still means minutes.
        if (c.isLetter())
            lastWasHour = c == 'h';
        i += n;
    }
    return out;
}

// Range checks run before the int conversion, so huge arguments cannot wrap. QDate then rejects
// impossible days such as day 31 of month 4.
bool encodeDate(qint64 y, qint64 m, qint64 d, double *out)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    const QDate date{int(y), int(m), int(d)};
    if (!date.isValid())
        return false;
    *out = fromDate(date);
    return true;
}

bool encodeTime(qint64 h, qint64 n, qint64 s, qint64 ms, double *out)
{
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        return false;
    *out = double(((h * 60 + n) * 60 + s) * 1000 + ms) / kMsPerDay;
    return true;
}

double now()
{
    // This uses local time.
    const QDateTime t = QDateTime::currentDateTime();
    return fromDate(t.date()) + double(t.time().msecsSinceStartOfDay()) / kMsPerDay;
}

} // namespace

// Values split cannot handle are shown as a plain number. The time part is added only when it is
// not midnight.
QString dateTimeText(double value)
{
    QDate date;
    qint64 ms = 0;
    if (!split(value, &date, &ms))
        return floatToText(value);
    return formatDateTime(
        ms ? kShortDateFormat + QLatin1Char(' ') + kLongTimeFormat : kShortDateFormat, value);
}

void registerDateTimeLibrary(ScriptEngine &e)
{
    auto add = [&e](const char *decl, HostFunction fn) {
        const bool ok = e.addFunction(QString::fromLatin1(decl), std::move(fn));
        // The declaration is checked only in debug builds; release builds ignore the result.
        Q_ASSERT(ok);
        (void)ok;
    };
    add("function EncodeDate(Year, Month, Day: Word): TDateTime", [](CallContext &c) {
        double d = 0;
        // The limits come from encodeDate, not from the Word parameter type.
        if (!encodeDate(c.toInt(0), c.toInt(1), c.toInt(2), &d))
            throw ScriptException(QStringLiteral("Invalid argument to date encode"));
        c.setResult(d);
    });
    add("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", [](CallContext &c) {
        double d = 0;
        if (!encodeTime(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), &d))
            throw ScriptException(QStringLiteral("Invalid argument to time encode"));
        c.setResult(d);
    });
    add("function TryEncodeDate(Year, Month, Day: Word; var Date: TDateTime): Boolean",
        [](CallContext &c) {
            double d = 0;
            const bool ok = encodeDate(c.toInt(0), c.toInt(1), c.toInt(2), &d);
            // The var argument is written only on success, so it keeps its old value on failure.
            if (ok)
                c.set(3, d);
            c.setResult(ok);
        });
    add("function TryEncodeTime(Hour, Min, Sec, MSec: Word; var Time: TDateTime): Boolean",
        [](CallContext &c) {
            double d = 0;
            const bool ok = encodeTime(c.toInt(0), c.toInt(1), c.toInt(2), c.toInt(3), &d);
            if (ok)
                c.set(4, d);
            c.setResult(ok);
        });
    add("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)",
        [](CallContext &c) {
            QDate date;
            qint64 ms = 0;
            if (!split(c.toReal(0), &date, &ms))
                throw ScriptException(QStringLiteral("Invalid date/time value"));
            c.set(1, date.year());
            c.set(2, date.month());
            c.set(3, date.day());
        });
    add("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)",
        [](CallContext &c) {
            QDate date;
            qint64 ms = 0;
            if (!split(c.toReal(0), &date, &ms))
                throw ScriptException(QStringLiteral("Invalid date/time value"));
            c.set(1, qlonglong(ms / 3600000));
            c.set(2, qlonglong(ms / 60000 % 60));
            c.set(3, qlonglong(ms / 1000 % 60));
            c.set(4, qlonglong(ms % 1000));
        });
    add("function DayOfWeek(const DateTime: TDateTime): Word", [](CallContext &c) {
        QDate date;
        qint64 ms = 0;
        if (!split(c.toReal(0), &date, &ms))
            throw ScriptException(QStringLiteral("Invalid date/time value"));
        // (Qt day % 7) + 1 maps Sunday (7) to 1 and Monday (1) to 2.
        c.setResult(date.dayOfWeek() % 7 + 1); // 1 = Sunday
    });
    // Date drops the time of day, while Time below keeps only the fraction.
    add("function Date: TDateTime", [](CallContext &c) { c.setResult(std::trunc(now())); });
    add("function Time: TDateTime", [](CallContext &c) {
        const double n = now();
        c.setResult(n - std::trunc(n));
    });
    add("function Now: TDateTime", [](CallContext &c) { c.setResult(now()); });
    add("function DateTimeToUnix(D: TDateTime): Int64", [](CallContext &c) {
        const double seconds = (c.toReal(0) - 25569.0) * 86400.0;
        // Non-finite or oversized results are rejected before llround converts them to an integer.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 9e15)
            throw ScriptException(QStringLiteral("Invalid date/time value"));
        c.setResult(qlonglong(std::llround(seconds)));
    });
    add("function UnixToDateTime(U: Int64): TDateTime",
        [](CallContext &c) { c.setResult(double(c.toInt(0)) / 86400.0 + 25569.0); });
    add("function DateToStr(D: TDateTime): string",
        [](CallContext &c) { c.setResult(formatDateTime(kShortDateFormat, c.toReal(0))); });
    add("function StrToDate(const S: WideString): TDateTime", [](CallContext &c) {
        // The text is trimmed, then split on the separator. It must have exactly three parts, and
        // each must parse as an integer.
        const QStringList parts = c.toString(0).trimmed().split(kDateSeparator);
        bool ok = parts.size() == 3;
        double d = 0;
        if (ok) {
            bool y = false, m = false, dd = false;
            // A part that fails to parse clears its flag, so the date is rejected even if the zero
            // it yields passed encodeDate.
            ok = encodeDate(parts[0].toInt(&y), parts[1].toInt(&m), parts[2].toInt(&dd), &d) && y &&
                 m && dd;
        }
        if (!ok)
            throw ScriptException(QStringLiteral("'%1' is not a valid date").arg(c.toString(0)));
        c.setResult(d);
    });
    add("function FormatDateTime(const Format: WideString; DateTime: TDateTime): WideString",
        [](CallContext &c) { c.setResult(formatDateTime(c.toString(0), c.toReal(1))); });
}

} // namespace Mq::Platform::Script::Internal
