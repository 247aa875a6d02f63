// SPDX-License-Identifier: GPL-3.0-or-later
// The script engine as the host sees it: register host declarations (as Pascal declaration text),
// compile a source text or load a stored program, run the main body and call script routines by
// name; a run returns its value or the run-time error record. One engine holds one program at a
// time.
//
// Threads: an engine and everything it hands out belong to the thread that created it; a run
// uses up to about 2 MB of that thread's stack (deeper script recursion stops with an error).
// Re-entry: host functions may call back into the engine (Callable::call, callFunction) while a
// script runs; compile() and loadProgram() are refused while a script runs.
#pragma once

#include "hostobject.h"

#include <platform/result/result.h>

#include <QtCore/QList>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariant>

#include <functional>
#include <stdexcept>

namespace Mq::Platform::Script {

class ScriptEngine;
class CallContext;
using HostFunction = std::function<void(CallContext &)>;

namespace Internal {
struct Box;
struct Value;
struct Registry;
struct Program;
struct Instance;
struct Exec;
struct Type;
struct Engine;
} // namespace Internal

struct CompilerMessage
{
    enum class Kind { Error, Warning, Hint };
    Kind kind = Kind::Error;
    int row = 0, column = 0;
    QString text;
    // "[Error] (12:7): Unknown identifier 'Text'"
    QString toString() const;
};

struct RuntimeErrorRecord
{
    QString text;    // e.g. "Out of range"
    int routine = 0; // 0: the main body, then script routines in declaration order
    int offset = 0;  // character offset of the failing statement in the source
    int row = 0, column = 0;
    QString parameter; // the exception message or the offending value
    bool isSet() const { return !text.isEmpty(); }
};

// What a run returns: the routine's result (an invalid QVariant for a procedure or the main body),
// or where and why the script stopped.
template <typename T> using RunResult = Platform::Result<T, RuntimeErrorRecord>;

// Thrown by host functions to raise a script exception that scripts can catch with try/except.
class ScriptException : public std::runtime_error
{
public:
    explicit ScriptException(const QString &message);
    QString message() const;
};

enum class Ownership {
    Script, // the script may Free it (constructors, objects handed over)
    Host    // Free from a script is a run-time error; the host keeps it alive
};

// A script routine stored by the host (assigned to a procedure-typed property). It stays bound to
// the program instance it came from; calling it after that program was replaced, or after the
// engine is gone, fails cleanly (false).
class Callable
{
public:
    bool isNull() const;
    bool operator==(const Callable &other) const;
    // Runs the routine: its result, or the run-time error (also when the routine's program or
    // engine is gone).
    RunResult<QVariant> call(const QVariantList &args = {}) const;
    // The same routine holding its program instance alive, so that it still runs (with that
    // program's globals) after another program was loaded. For host-side stores the script cannot
    // reach; a pinned value kept in a script-visible object would keep its program alive forever.
    Callable pinned() const;

private:
    friend class CallContext;
    friend struct Internal::Engine;
    std::shared_ptr<Internal::Box> m_proc;
    std::weak_ptr<Internal::Engine> m_engine;
    std::shared_ptr<Internal::Instance> m_pin;
};

// What a host function sees of one call: its arguments (self first for methods is separate),
// var parameters it may write, and the result. Index and value arguments of property accessors
// come as arguments too: a getter gets the indexes, a setter the indexes then the value.
class CallContext
{
public:
    int count() const;
    qint64 toInt(int i) const;
    double toReal(int i) const;
    bool toBool(int i) const;
    QString toString(int i) const;   // any string or char argument
    QByteArray toBytes(int i) const; // byte strings; arrays of Byte/Char as raw bytes
    QVariant toVariant(int i) const; // scalars, strings; arrays as QVariantList
    std::shared_ptr<HostObject> object(int i) const; // nil gives null
    template <class T> T *objectAs(int i) const { return dynamic_cast<T *>(object(i).get()); }
    // The script class the object argument was handed out as ("TExportFile"); empty for nil.
    QString className(int i) const;
    Callable callable(int i) const;
    std::shared_ptr<HostObject> self() const;
    // The script class self was handed out as ("TStringList").
    QString selfClassName() const;
    template <class T> T *selfAs() const { return dynamic_cast<T *>(self().get()); }

    // Writes a var or out parameter; the value is converted to the parameter's type.
    void set(int i, const QVariant &value);
    void setObject(int i, std::shared_ptr<HostObject> object, Ownership ownership);
    void setResult(const QVariant &value);
    void setResultCallable(const Callable &callable);
    void setResultObject(std::shared_ptr<HostObject> object, Ownership ownership,
                         const QString &className = {});

    ScriptEngine &engine() const;
    // For long host routines: stops the script (by throwing through the routine) when the
    // interrupt hook asks to. Cheap enough to call in an inner loop.
    void checkInterrupt() const;

private:
    friend struct Internal::Engine;
    CallContext() = default;
    Internal::Value *slot(int i) const;
    const Internal::Type *typeOf(int i) const;
    Internal::Exec *m_exec = nullptr;
    QVarLengthArray<Internal::Value *, 8> m_args;
    QVarLengthArray<const Internal::Type *, 8> m_types;
    Internal::Value *m_result = nullptr;
    const Internal::Type *m_resultType = nullptr;
    const Internal::Value *m_self = nullptr;
};

enum class PropertyAccess { ReadWrite, ReadOnly, WriteOnly };

class ScriptEngine
{
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // --- Registration. Each returns false when the declaration names an unknown type, does not
    // parse, or clashes with a different declaration of the same name; the member is then absent.
    // Repeating an identical declaration is accepted.
    bool addType(const QString &name, const QString &declaration); // "(a, b)", "array of byte", ...
    bool addConstant(const QString &name, const QString &typeName, const QVariant &value);
    bool addFunction(const QString &declaration,
                     HostFunction fn); // "function F(x: Integer): Boolean"
    // A class: `factory` makes instances for the inherited parameterless `Create`; `isInstance`
    // lets checked casts and `is` recognise objects the host handed out under an ancestor type.
    bool addClass(const QString &name, const QString &parent = QStringLiteral("TObject"),
                  std::function<std::shared_ptr<HostObject>()> factory = {},
                  std::function<bool(const HostObject &)> isInstance = {});
    // The same for a class whose objects are the C++ type T (or derived from it): `is` and checked
    // casts then recognise them whatever type they were handed out under.
    template <class T>
    bool addClassFor(const QString &name, const QString &parent = QStringLiteral("TObject"),
                     std::function<std::shared_ptr<HostObject>()> factory = {})
    {
        return addClass(name, parent, std::move(factory),
                        [](const HostObject &o) { return dynamic_cast<const T *>(&o) != nullptr; });
    }
    // Methods and constructors: "Function GetStyleURL( ) : WideString", "Constructor Create( )".
    // A constructor's function must call setResultObject.
    bool addMethod(const QString &className, const QString &declaration, HostFunction fn);
    // `typeText`: "WideString", or "WideString integer" for a property indexed by an integer.
    bool addProperty(const QString &className, const QString &name, const QString &typeText,
                     PropertyAccess access, HostFunction getter, HostFunction setter);
    bool setDefaultProperty(const QString &className, const QString &name);
    bool addVariable(const QString &name, const QString &typeName);
    // Run-time bindings of registered variables; they apply to every later run.
    bool setVariable(const QString &name, std::shared_ptr<HostObject> object,
                     Ownership ownership = Ownership::Host);
    bool setVariable(const QString &name, const QVariant &value);

    // --- Programs.
    bool compile(const QString &source);
    bool compile(const QByteArray &sourceBytes); // UTF-8 (with or without BOM) or Windows-1252
    const QList<CompilerMessage> &messages() const;
    // The first error, or a message with row 0 when compiling succeeded.
    CompilerMessage firstError() const;
    // The stored program: a self-checking byte string that loadProgram() accepts later.
    QByteArray program() const;
    // Replaces the current program. Damaged or foreign bytes are refused (false, messages set).
    bool loadProgram(const QByteArray &bytes);
    bool hasProgram() const;

    // --- Running. Each returns the run-time error when the script stops with one.
    RunResult<void> runMain();
    // Calls a script function or procedure by name (case-insensitive): its result (invalid for a
    // procedure).
    RunResult<QVariant> callFunction(const QString &name, const QVariantList &args = {});

    // --- Safety. A script stops with a run-time error after `steps` statements (0: no limit),
    // or when the hook returns true. The hook is called on the script's thread every few
    // milliseconds of running time, whatever the script is doing (long built-in routines and
    // host routines that call CallContext::checkInterrupt included).
    void setStepLimit(qint64 steps);
    void setInterruptHook(std::function<bool()> hook);
    // Lengths of strings (characters) and arrays (elements); checked before allocating.
    void setMemoryLimits(qint64 maxStringLength, qint64 maxArrayLength);
    // Nesting of script routine calls (default 1000). Deeper recursion stops with "Out of stack
    // range", as does anything that would use more than about 2 MB of the native stack.
    void setRecursionLimit(int depth);

private:
    friend class Callable;
    friend class CallContext;
    friend struct Internal::Engine;
    std::shared_ptr<Internal::Engine> d; // shared so that a Callable can tell it is gone
};

} // namespace Mq::Platform::Script

// Objects travel in QVariant arguments of Callable::call and callFunction as this type.
Q_DECLARE_METATYPE(std::shared_ptr<Mq::Platform::Script::HostObject>)
