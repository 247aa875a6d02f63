// SPDX-License-Identifier: GPL-3.0-or-later
#include "format.h"

#include "codepage.h"

namespace Mq::Platform::Script::Internal {

namespace {

QString groupThousands(const QString &digits)
{
    // digits: optional '-', integer part, optional fraction starting with '.'
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString rest = dot < 0 ? QString() : digits.mid(dot);
    const bool negative = intPart.startsWith(QLatin1Char('-'));
    if (negative)
        intPart.remove(0, 1);
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + intPart + rest;
}

} // namespace

QString formatText(Exec &ex, const QString &format, const Aggregate *args)
{
    QString out;
    size_t next = 0;
    const size_t count = args ? args->items.size() : 0;
    auto invalid = [&]() { ex.fail(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format), ErCustomError); };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= format.size())
            invalid();
        if (format[i] == '%') {
            out += QLatin1Char('%');
            continue;
        }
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
            while (i < format.size() && format[i].isDigit() && n < (1 << 20)) {
                n = n * 10 + (format[i].unicode() - '0');
                ++i;
                *found = true;
            }
            return std::min<int64_t>(n, 1 << 20);
        };
        bool has = false;
        int64_t n = number(&has);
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
        int64_t precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            bool p = false;
            precision = number(&p);
        }
        if (i >= format.size())
            invalid();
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
        case 'd': case 'u': {
            if (t->kind != Kind::Integer)
                invalid();
            int64_t n = v.i;
            if (type == 'u' && n < 0)
                n = int64_t(uint32_t(n));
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
            const uint64_t n = t->bits == 64 ? uint64_t(v.i) : uint64_t(uint32_t(v.i));
            piece = QString::number(n, 16).toUpper();
            if (precision > 0 && piece.size() < precision)
                piece = QString(qsizetype(precision - piece.size()), QLatin1Char('0')) + piece;
            break;
        }
        case 'e': case 'f': case 'g': case 'n': case 'm': {
            double d = 0;
            if (t->kind == Kind::Real)
                d = v.r;
            else if (t->kind == Kind::Currency)
                d = double(v.i) / 10000.0;
            else
                invalid();
            const int prec = int(std::min<int64_t>(precision < 0 ? (type == 'g' ? 15 : 2) : precision, 30));
            if (type == 'e') {
                piece = QString::number(d, 'E', precision < 0 ? 14 : std::max(prec - 1, 0));
            } else if (type == 'g') {
                piece = QString::number(d, 'g', prec);
            } else {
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
            case Kind::String: piece = ansiToWide(v.s); break;
            case Kind::WideString: piece = v.w; break;
            case Kind::Char: piece = QChar(ansiCharToWide(uint8_t(v.i))); break;
            case Kind::WideChar: piece = QChar(char16_t(v.i)); break;
            default: invalid();
            }
            if (precision >= 0)
                piece.truncate(qsizetype(precision));
            break;
        case 'p':
            piece = QString::number(quintptr(v.p.get()), 16).toUpper().rightJustified(8, QLatin1Char('0'));
            break;
        default:
            invalid();
        }
        if (piece.size() < width)
            piece = left ? piece.leftJustified(qsizetype(width)) : piece.rightJustified(qsizetype(width));
        out += piece;
        ex.checkLength(out.size(), true);
    }
    return out;
}

} // namespace Mq::Platform::Script::Internal
