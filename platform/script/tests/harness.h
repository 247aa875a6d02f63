// SPDX-License-Identifier: GPL-3.0-or-later
// A script engine with a Print routine that collects output lines, for the conformance tests.
#pragma once

#include <platform/script/scriptengine.h>

#include <QtCore/QStringList>

#include <cctype>
#include <ostream>
#include <string>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace Mq::Platform::Script::Testing {

struct Harness
{
    ScriptEngine engine;
    QStringList output;
    RunResult<void> lastRun; // of run()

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
        lastRun = engine.runMain();
        if (!lastRun)
            return (output + QStringList{QStringLiteral("run: ") + lastRun.error()})
                .join(QLatin1Char('|'));
        return output.join(QLatin1Char('|'));
    }
};

// One row of a table of scripts: the script prints what it computes, joined by '|'.
struct ScriptCase
{
    const char *name;
    const char *source;
    const char *expected;
};

// A GoogleTest name from a row's name: letters and digits kept, everything else '_'.
template <typename Info> std::string ScriptCaseName(const Info &info)
{
    std::string n;
    for (const char *p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

} // namespace Mq::Platform::Script::Testing
