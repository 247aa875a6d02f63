// SPDX-License-Identifier: GPL-3.0-or-later
// TMemoryStreamEx: typed little-endian reads and writes at the stream's position, for binary
// subtitle formats. A read at the end fills the variable only as far as bytes were there, byte by
// byte from the low end, and returns how many it read.
#include "registration.h"
#include "streams.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

// The stream behind the call's object, used by every method registered below.
MemoryStreamObject &streamOf(CallContext &c)
{
    return self<MemoryStreamObject>(c);
}

enum class Layout { Signed, Unsigned, Boolean, LongBool, Single, Double, Extended, Currency };

// One row for each ReadX/WriteX pair: the type's name, its stored width and how its bytes are laid
// out.
struct Typed
{
    const char *name; // as in ReadX / WriteX
    const char *type; // the parameter's type text
    // The stored width in bytes. The largest, 10 for Extended, matches the 10-byte buffers in
    // encode and decode.
    int bytes;
    Layout layout;
};

// The order of these rows sets the order in which the methods are registered.
constexpr Typed kTypes[] = {
    {"Integer", "Integer", 4, Layout::Signed},      {"Cardinal", "Cardinal", 4, Layout::Unsigned},
    {"Shortint", "Shortint", 1, Layout::Signed},    {"Smallint", "Smallint", 2, Layout::Signed},
    {"Longint", "Longint", 4, Layout::Signed},      {"Int64", "Int64", 8, Layout::Signed},
    {"Byte", "Byte", 1, Layout::Unsigned},          {"Word", "Word", 2, Layout::Unsigned},
    {"LongWord", "LongWord", 4, Layout::Unsigned},  {"Char", "Char", 1, Layout::Unsigned},
    {"Boolean", "Boolean", 1, Layout::Boolean},     {"LongBool", "LongBool", 4, Layout::LongBool},
    {"Single", "Single", 4, Layout::Single},        {"Double", "Double", 8, Layout::Double},
    {"Extended", "Extended", 10, Layout::Extended}, {"Currency", "Currency", 8, Layout::Currency},
};

// The value of argument 0 in its stored layout.
QByteArray encode(CallContext &c, const Typed &t)
{
    unsigned char out[10] = {};
    switch (t.layout) {
    case Layout::Signed:
    case Layout::Unsigned:
    case Layout::Boolean:
        // The value goes in as 64 bits and encode keeps only the first t.bytes, so a negative
        // number is stored as its low two's-complement bytes. For example, Smallint -2 is stored
        // as FE FF.
        qToLittleEndian<quint64>(quint64(c.toInt(0)), out);
        break;
    case Layout::LongBool:
        // True has every bit set in a LongBool.
        qToLittleEndian<quint32>(c.toBool(0) ? 0xFFFFFFFFu : 0u, out);
        break;
    case Layout::Single: {
        const float f = float(c.toReal(0));
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        qToLittleEndian<quint32>(bits, out);
        break;
    }
    case Layout::Double: {
        const double d = c.toReal(0);
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        qToLittleEndian<quint64>(bits, out);
        break;
    }
    case Layout::Extended:
        DoubleToExtended(c.toReal(0), out);
        break;
    case Layout::Currency: {
        // Currency is stored as an integer in units of 1/10000: 1.5 becomes 15000. A value that is
        // not finite, or is outside the int64 range, is stored as 0.
        const double scaled = c.toReal(0) * 10000.0;
        const qint64 v =
            std::isfinite(scaled) && std::fabs(scaled) < 9.2e18 ? qint64(std::llround(scaled)) : 0;
        qToLittleEndian<quint64>(quint64(v), out);
        break;
    }
    }
    return QByteArray(reinterpret_cast<const char *>(out), t.bytes);
}

QVariant decode(const QByteArray &bytes, const Typed &t)
{
    unsigned char in[10] = {};
    // An input shorter than 10 bytes is padded with zeros before the 64-bit load.
    std::memcpy(in, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), 10)));
    const quint64 raw = qFromLittleEndian<quint64>(in);
    switch (t.layout) {
    case Layout::Signed: {
        const int shift = 64 - 8 * t.bytes;
        // This sign-extends from the stored width. For Smallint the shift is 48, so FE FF gives
        // 0xFFFE, shifted left and then arithmetically right, which is -2.
        return QVariant(qint64(raw << shift) >> shift);
    }
    case Layout::Unsigned: {
        // The mask keeps the stored width: a Cardinal FF FF FF FF reads as 4294967295. An 8-byte
        // width keeps all 64 bits.
        const quint64 mask = t.bytes == 8 ? ~quint64(0) : (quint64(1) << (8 * t.bytes)) - 1;
        return QVariant(qlonglong(raw & mask));
    }
    case Layout::Boolean:
        return QVariant(in[0] != 0);
    case Layout::LongBool:
        return QVariant(qFromLittleEndian<quint32>(in) != 0);
    case Layout::Single: {
        const quint32 bits = qFromLittleEndian<quint32>(in);
        float f;
        std::memcpy(&f, &bits, 4);
        return QVariant(double(f));
    }
    case Layout::Double: {
        double d;
        std::memcpy(&d, &raw, 8);
        return QVariant(d);
    }
    case Layout::Extended:
        return QVariant(ExtendedToDouble(in));
    case Layout::Currency:
        return QVariant(double(qint64(raw)) / 10000.0);
    }
    return {};
}

} // namespace

// Writes the 10-byte extended layout: a 64-bit mantissa with an explicit leading bit, then 15
// exponent bits with bias 16383 and the sign bit on top. For 1.0, frexp gives m = 0.5 and e = 1,
// so the mantissa is 2^63 and the exponent is 16383. Zero leaves everything 0 except the sign of
// -0.
void DoubleToExtended(double value, unsigned char out[10])
{
    std::memset(out, 0, 10);
    const bool negative = std::signbit(value);
    quint16 exponent = 0;
    quint64 mantissa = 0;
    if (std::isnan(value)) {
        // NaN sets the two top mantissa bits, while infinity sets only the leading bit.
        exponent = 0x7FFF;
        mantissa = quint64(0xC000000000000000ull);
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = quint64(0x8000000000000000ull);
    } else if (value != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(value), &e); // value = m * 2^e, m in [0.5, 1)
        // With m in [0.5, 1) the result lies in [2^63, 2^64), so the leading bit is always set and
        // the value fits.
        mantissa = quint64(std::ldexp(m, 64));             // exact: 53 bits fit in 64
        exponent = quint16(e - 1 + 16383);
    }
    qToLittleEndian<quint64>(mantissa, out);
    qToLittleEndian<quint16>(quint16(exponent | (negative ? 0x8000 : 0)), out + 8);
}

// The inverse of DoubleToExtended: mantissa times 2^(exponent - 16383 - 63). For 2^63 with
// exponent 16383 this gives 1.0. The double conversion rounds the 64-bit mantissa to 53 bits.
double ExtendedToDouble(const unsigned char in[10])
{
    const quint64 mantissa = qFromLittleEndian<quint64>(in);
    const quint16 top = qFromLittleEndian<quint16>(in + 8);
    const bool negative = top & 0x8000;
    const int exponent = top & 0x7FFF;
    double value;
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

void RegisterMemoryStreamEx(ScriptEngine &e)
{
    const QString cls = S("TMemoryStreamEx");
    must(e.addClassFor<MemoryStreamExObject>(
             cls, S("TMemoryStream"), [] { return std::make_shared<MemoryStreamExObject>(); }),
         "TMemoryStreamEx");
    // The reads first, then the writes, each in the table's order, then the two string forms.
    for (const Typed &t : kTypes) {
        const QString decl = QStringLiteral("Function Read%1( var Variable : %2) : Longint")
                                 .arg(QLatin1String(t.name), QLatin1String(t.type));
        must(e.addMethod(cls, decl,
                         [&t](CallContext &c) {
                             // The variable's current value is encoded first and then overlaid
                             // with the bytes read. A short read at the end replaces only the low
                             // bytes. For example, ReadInteger on 0x11223344 with AA BB left gives
                             // 0x1122BBAA and returns 2.
                             QByteArray value = encode(c, t);
                             const QByteArray got = streamOf(c).read(t.bytes);
                             value.replace(0, got.size(), got);
                             c.set(0, decode(value, t));
                             c.setResult(int(got.size()));
                         }),
             t.name);
        // ReadCharArray is registered right after ReadCurrency, the last row of the table, so it
        // follows every typed read.
        if (QLatin1String(t.name) == QLatin1String("Currency"))
            must(e.addMethod(cls,
                             S("Function ReadCharArray( var Variable : array of Char) : Longint"),
                             [](CallContext &c) {
                                 QByteArray chars = c.toBytes(0);
                                 if (chars.isEmpty())
                                     return c.setResult(-1);
                                 MemoryStreamObject &s = streamOf(c);
                                 int last = 0;
                                 // One byte is read per element, and elements past the end keep
                                 // their old value. The result is the size of the last read only:
                                 // four chars with two bytes left replace two elements and return
                                 // 0.
                                 for (qsizetype k = 0; k < chars.size(); ++k) {
                                     const QByteArray got = s.read(1);
                                     last = int(got.size());
                                     if (last)
                                         chars[k] = got[0];
                                 }
                                 c.set(0, chars);
                                 c.setResult(last);
                             }),
                 "ReadCharArray");
    }
    for (const Typed &t : kTypes) {
        const QString decl = QStringLiteral("Function Write%1( Variable : %2) : Longint")
                                 .arg(QLatin1String(t.name), QLatin1String(t.type));
        must(e.addMethod(cls, decl,
                         [&t](CallContext &c) {
                             streamOf(c).write(encode(c, t));
                             // The result is the type's width, not a count of bytes actually
                             // written.
                             c.setResult(t.bytes);
                         }),
             t.name);
    }
    must(e.addMethod(cls, S("Function ReadNTCSIntoString( var Variable : string) : Longint"),
                     [](CallContext &c) {
                         MemoryStreamObject &s = streamOf(c);
                         // The position is clamped to the data size, so a position past the end
                         // reads empty text.
                         const qsizetype from =
                             qsizetype(std::min<qint64>(s.position, s.data.size()));
                         qsizetype end = s.data.indexOf('\0', from);
                         const bool terminated = end >= 0;
                         if (!terminated)
                             end = s.data.size();
                         const QByteArray text = s.data.mid(from, end - from);
                         // A terminated string moves the position past its NUL. An unterminated
                         // one moves it to the end of the data, but never back from a position
                         // already past the end.
                         s.position = terminated ? end + 1 : std::max<qint64>(s.position, end);
                         c.set(0, text);
                         // The result counts a terminator even when none was found.
                         c.setResult(int(text.size() + 1));
                     }),
         "ReadNTCSIntoString");
    must(e.addMethod(cls, S("Function WriteStringHowNTCS( Variable : string) : Longint"),
                     [](CallContext &c) {
                         const QByteArray text = c.toBytes(0);
                         streamOf(c).write(text + QByteArray(1, '\0'));
                         c.setResult(int(text.size() + 1));
                     }),
         "WriteStringHowNTCS");
}

} // namespace Mq::Formats::Plugins
