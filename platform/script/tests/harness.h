// SPDX-License-Identifier: GPL-3.0-or-later
// A script engine with a Print routine that collects output lines, for the conformance tests.
#pragma once

#include <platform/script/scriptengine.h>

#include <QtCore/QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace Mq::Platform::Script::Testing {

struct Harness
{
    ScriptEngine engine;
    QStringList output;

    Harness()
    {
        engine.addFunction(QStringLiteral("procedure Print(const S: WideString)"),
                           [this](CallContext &c) { output.append(c.toString(0)); });
        engine.setStepLimit(10'000'000);
    }

    // Compiles and runs the main body; returns the output joined by '|', or the compiler's first
    // error / the run-time error text prefixed with "compile: " / "run: ".
    QString run(const QString &source)
    {
        output.clear();
        if (!engine.compile(source))
            return QStringLiteral("compile: ") + engine.firstError().toString();
        if (!engine.runMain())
            return (output + QStringList{QStringLiteral("run: ") + engine.lastErrorText()})
                .join(QLatin1Char('|'));
        return output.join(QLatin1Char('|'));
    }
};

} // namespace Mq::Platform::Script::Testing
