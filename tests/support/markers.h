// SPDX-License-Identifier: GPL-3.0-or-later
// Readable tag markers for test tables: '@', '#', '$' stand for markers 0, 1, 2, and back.
#pragma once

#include <core/taggedtext.h>

#include <QString>

namespace Mq::Testing {

inline QString Markers(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('@'), Core::TagMarker(0));
    s.replace(QLatin1Char('#'), Core::TagMarker(1));
    s.replace(QLatin1Char('$'), Core::TagMarker(2));
    return s;
}

inline QString Unmarkers(const QString &text)
{
    QString s = text;
    s.replace(Core::TagMarker(0), QStringLiteral("@"));
    s.replace(Core::TagMarker(1), QStringLiteral("#"));
    s.replace(Core::TagMarker(2), QStringLiteral("$"));
    return s;
}

} // namespace Mq::Testing
