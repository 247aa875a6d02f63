// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers the script-interface registration files share. Private to this library.
#pragma once

#include <platform/script/scriptengine.h>

#include <QString>

namespace Mq::Formats::Plugins::Registration {

inline QString S(const char *text)
{
    return QString::fromLatin1(text);
}

// Declarations that must exist: a refusal is a fault of the registering file, not of a script.
void must(bool ok, const char *what);

// The object a method runs on; a nil or foreign self is the script's error.
template <class T> T &self(Platform::Script::CallContext &c)
{
    T *object = c.selfAs<T>();
    if (!object)
        throw Platform::Script::ScriptException(QStringLiteral("Invalid object"));
    return *object;
}

} // namespace Mq::Formats::Plugins::Registration
