// SPDX-License-Identifier: GPL-3.0-or-later
// Fake translation services on a loopback server: the request's text is read back from its query
// and "translated" by upper-casing it, which keeps the protection and tag characters as a real
// service keeps them. Test code.
#pragma once

#include <platform/http/tests/loopbackserver.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Mq::Editing::Translate::Testing {

using Platform::Http::Testing::CannedAnswer;

// The decoded value of name in the request target's query.
inline QString QueryValue(const QByteArray &target, const QByteArray &name)
{
    const QByteArray query = target.mid(target.indexOf('?') + 1);
    for (QByteArray part : query.split('&'))
        if (part.startsWith(name + '=')) {
            part = part.mid(name.size() + 1).replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
        }
    return {};
}

inline CannedAnswer GoogleAnswer(const QString &text)
{
    const QJsonObject translation{{QStringLiteral("translatedText"), text}};
    const QJsonObject data{{QStringLiteral("translations"), QJsonArray{translation}}};
    return {200, QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(),
            "application/json; charset=UTF-8"};
}

inline CannedAnswer BingAnswer(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r"), QStringLiteral("&#xD;"));
    return {200,
            "<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">" +
                escaped.toUtf8() + "</string>",
            "application/xml; charset=utf-8"};
}

// Answers every request as the Google service would, upper-cased.
inline void EchoGoogle(Platform::Http::Testing::LoopbackServer &server)
{
    server.answer = [](const QByteArray &target) {
        return GoogleAnswer(QueryValue(target, "q").toUpper());
    };
}

} // namespace Mq::Editing::Translate::Testing
