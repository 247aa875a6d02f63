// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixtures of the compare window: documents from short texts and a reader of a tiny file
// form ("in out text" per line, '|' between rows) that empties the document first, as the real
// readers do.
#pragma once

#include <core/memmanager.h>

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace Mq::Editing::CompareWidgets::Testing {

inline Core::MQText makeSubtitle(int32_t in, const QString &text)
{
    Core::MQText t = Core::InitMQText();
    t.InCue = in;
    t.OutCue = in < 0 ? -1 : in + 2000;
    const QStringList rows = text.split(QLatin1Char('|'));
    for (int i = 0; i < rows.size() && i < Core::MaxLines; ++i)
        t.Lines[size_t(Core::MaxLines - rows.size() + i)] = rows[i];
    return t;
}

// Subtitle i starts at 10 s + 3 s * i.
inline void fillDocument(Core::TMemManager &doc, const QStringList &texts)
{
    doc.SetCount(0);
    for (int i = 0; i < texts.size(); ++i)
        doc.Add(makeSubtitle(10000 + 3000 * i, texts[i]));
}

inline bool writeFixture(const QString &path, const QStringList &texts)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(texts.join(QLatin1Char('\n')).toUtf8());
    return true;
}

inline Core::Result<void> readFixture(const QString &path, Core::TMemManager &doc)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Core::Error{f.errorString()};
    const QString all = QString::fromUtf8(f.readAll());
    if (all.startsWith(QStringLiteral("BROKEN")))
        return Core::Error{QStringLiteral("The file is not a fixture file.")};
    doc.Clear();
    doc.GetMetaData().Title = QStringLiteral("read by the fixture reader");
    fillDocument(doc, all.split(QLatin1Char('\n')));
    return Core::Success();
}

} // namespace Mq::Editing::CompareWidgets::Testing
