// SPDX-License-Identifier: GPL-3.0-or-later
// ScriptEngine: compiling, storing, loading and running programs.
#include "scriptengine.h"

#include "codepage.h"
#include "compiler.h"
#include "engine_p.h"
#include "storedprogram.h"

namespace Mq::Platform::Script {

using namespace Internal;

namespace {
// Upper bound on compiled programs that loadProgram keeps, keyed by the stored program's hash;
// when it is reached the whole cache is cleared instead of evicting one entry.
constexpr int kCacheSize = 16;
}

ScriptEngine::ScriptEngine() : d(std::make_shared<Engine>())
{
    d->q = this;
    d->stack.values.resize(8192);
    d->registry = std::make_shared<Registry>();
    // TObject is registered under the lower-case key "tobject" because type names are looked up
    // lower-cased; its factory yields a plain HostObject for classes that declare no constructor.
    ClassInfo *object = d->registry->arena.makeClass(QStringLiteral("TObject"));
    object->factory = [] { return std::make_shared<HostObject>(); };
    d->registry->types.insert(QStringLiteral("tobject"), object->type);
    registerSystemLibrary(*this, *d->registry);
    addMethod(QStringLiteral("TObject"), QStringLiteral("function ClassName: string"),
              [](CallContext &c) { c.setResult(c.selfClassName()); });
    registerDateTimeLibrary(*this);
}

ScriptEngine::~ScriptEngine() = default;

const QList<CompilerMessage> &ScriptEngine::messages() const
{
    return d->messages;
}

// Skips warnings and hints and returns the first Error; gives a default-constructed message when
// there is none.
CompilerMessage ScriptEngine::firstError() const
{
    for (const CompilerMessage &m : d->messages)
        if (m.kind == CompilerMessage::Kind::Error)
            return m;
    return {};
}

static CompilerMessage errorMessage(int row, int col, const QString &text)
{
    CompilerMessage m;
    m.kind = CompilerMessage::Kind::Error;
    m.row = row;
    m.column = col;
    m.text = text;
    return m;
}

bool ScriptEngine::compile(const QString &source)
{
    // Cleared first so that messages() reports only this attempt, including the refusal below.
    d->messages.clear();
    // Refusing here leaves the running program, its instance and the stored bytes untouched.
    if (d->active) {
        d->messages.append(
            errorMessage(0, 0, QStringLiteral("Cannot compile while a script runs")));
        return false;
    }
    auto prog = std::make_shared<Program>();
    prog->registry = d->registry;
    prog->source = source;
    Compiler compiler(*d->registry, prog->arena);
    CompileError err;
    // A failed compile drops the current program, instance and stored bytes, so hasProgram() turns
    // false and runMain reports "No program loaded".
    if (!compiler.compileProgram(source, *prog, &err)) {
        d->messages.append(errorMessage(err.row, err.col, err.text));
        d->program.reset();
        d->instance.reset();
        d->stored.clear();
        return false;
    }
    // Notes are reported only after a successful compile; each becomes a Warning or a Hint,
    // keeping its row and column.
    for (const CompileNote &n : compiler.notes()) {
        CompilerMessage m = errorMessage(n.row, n.col, n.text);
        m.kind = n.warning ? CompilerMessage::Kind::Warning : CompilerMessage::Kind::Hint;
        d->messages.append(m);
    }
    // The stored form is encoded from the source, so program() returns bytes that loadProgram can
    // decode again.
    return d->install(std::move(prog), encodeStoredProgram(source));
}

bool ScriptEngine::compile(const QByteArray &sourceBytes)
{
    return compile(decodeSource(sourceBytes));
}

QByteArray ScriptEngine::program() const
{
    return d->stored;
}

bool ScriptEngine::hasProgram() const
{
    return d->program != nullptr;
}

bool ScriptEngine::loadProgram(const QByteArray &bytes)
{
    d->messages.clear();
    if (d->active) {
        d->messages.append(
            errorMessage(0, 0, QStringLiteral("Cannot load a program while a script runs")));
        return false;
    }
    const auto stored = decodeStoredProgram(bytes);
    if (!stored) {
        d->messages.append(errorMessage(0, 0, stored.error()));
        d->program.reset();
        d->instance.reset();
        d->stored.clear();
        return false;
    }
    // A cache hit installs the already compiled Program with the given bytes and skips compiling,
    // so messages stays empty.
    if (auto it = d->cache.constFind(stored->hash); it != d->cache.cend())
        return d->install(*it, bytes);
    // On a miss, compile installs the program and sets the stored bytes to its own encoding of the
    // source.
    if (!compile(stored->source))
        return false;
    // With 16 cached programs, a 17th distinct load clears all of them and then inserts, leaving
    // one entry.
    if (d->cache.size() >= kCacheSize)
        d->cache.clear();
    d->cache.insert(stored->hash, d->program);
    return true;
}

namespace {

RuntimeErrorRecord notRun(const QString &text, const QString &parameter = {})
{
    RuntimeErrorRecord e;
    e.text = text;
    e.parameter = parameter;
    return e;
}

} // namespace

RunResult<void> ScriptEngine::runMain()
{
    if (!d->instance)
        return notRun(QStringLiteral("No program loaded"));
    // Runs routine 0 of the installed instance with no arguments; a failure is passed on
    // unchanged.
    if (auto run = d->runRoutine(d->instance, 0, {}); !run)
        return run.failure();
    return {};
}

RunResult<QVariant> ScriptEngine::callFunction(const QString &name, const QVariantList &args)
{
    if (!d->instance)
        return notRun(QStringLiteral("No program loaded"));
    // Names are matched lower-cased, so the lookup ignores case; an unknown name fails with that
    // name as the parameter.
    const auto it = d->instance->program->routineByName.constFind(name.toLower());
    if (it == d->instance->program->routineByName.cend())
        return notRun(QStringLiteral("Unknown procedure '%1'").arg(name), name);
    return d->runRoutine(d->instance, *it, args);
}

void ScriptEngine::setStepLimit(qint64 steps)
{
    // Negative values are clamped to 0.
    d->limits.stepLimit = std::max<qint64>(0, steps);
}

void ScriptEngine::setInterruptHook(std::function<bool()> hook)
{
    d->interrupt = std::move(hook);
}

void ScriptEngine::setRecursionLimit(int depth)
{
    // The depth is kept at 1 or more.
    d->limits.maxDepth = std::max(1, depth);
}

void ScriptEngine::setMemoryLimits(qint64 maxStringLength, qint64 maxArrayLength)
{
    // Negative lengths are clamped to 0.
    d->limits.maxStringLength = std::max<qint64>(0, maxStringLength);
    d->limits.maxArrayLength = std::max<qint64>(0, maxArrayLength);
}

} // namespace Mq::Platform::Script
