// SPDX-License-Identifier: GPL-3.0-or-later
// Pascal-style Format: %[index:][-][width][.precision]type with d u x e f g n m p s and %%.
#pragma once

#include "runtime.h"

namespace Mq::Platform::Script::Internal {

// `args` holds VariantBox values (the elements of `array of const`); may be null.
QString formatText(Exec &ex, const QString &format, const Aggregate *args);

// Numbers as Delphi writes them: the general form of FloatToStr ("1E20", "1E-5", "0.0001"; at most
// `precision` significant digits) and the exponent form of Format's %e ("1.23E+004").
QString floatToText(double d, int precision = 15);
QString floatToExponent(double d, int precision);
// Integer text as Val reads it: leading blanks, a sign, decimal or $/0x hexadecimal digits, and
// nothing after them. False on anything else or beyond Int64.
bool parseInteger(const QString &text, int64_t *out);
// A real with '.' as the decimal separator; blanks around it are allowed.
bool parseReal(const QString &text, double *out);
// TDateTime as DateTimeToStr writes it (date, and the time unless it is midnight).
QString dateTimeText(double value);

} // namespace Mq::Platform::Script::Internal
