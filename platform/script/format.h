// SPDX-License-Identifier: GPL-3.0-or-later
// Pascal-style Format: %[index:][-][width][.precision]type with d u x e f g n m p s and %%.
#pragma once

#include "runtime.h"

namespace Mq::Platform::Script::Internal {

// `args` holds VariantBox values (the elements of `array of const`); may be null.
QString formatText(Exec &ex, const QString &format, const Aggregate *args);

} // namespace Mq::Platform::Script::Internal
