// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptengine.h"

#include "codepage.h"
#include "compiler.h"
#include "engine_p.h"
#include "lexer.h"
#include "storedprogram.h"

#include <QtCore/QPoint>

#include <cmath>
#include <optional>

namespace Mq::Platform::Script {

using namespace Internal;

// Connects host C++ code to the script interpreter: it converts QVariant values to and from
// interpreter Values by script type, and it runs a loaded program's routines. Callable wraps a
// procedure value with weak references to its engine and instance, so a call made after either is
// gone returns an error record. invokeHost evaluates arguments, by reference where the signature
// asks for it, and gives host functions a CallContext over them. It then turns C++ exceptions
// thrown by the host into script faults. runRoutine nests inside an already active run by
// inheriting its depth, step count and native stack base, and writes the steps back when it
// finishes. install, normalize and declare set up a program instance and tell repeated host
// declarations from clashing ones.
QString CompilerMessage::toString() const
{
    static const char *const kinds[] = {"Error", "Warning", "Hint"};
    return QStringLiteral("[%1] (%2:%3): %4")
        .arg(QLatin1String(kinds[int(kind)]))
        .arg(row)
        .arg(column)
        .arg(text);
}

// The message is kept as a std::string in runtime_error; message() turns what() back into a
// QString with fromStdString.
ScriptException::ScriptException(const QString &message) : std::runtime_error(message.toStdString())
{}

QString ScriptException::message() const
{
    return QString::fromStdString(what());
}

// ---- Callable

bool Callable::isNull() const
{
    return !m_proc;
}

// Two null callables are equal and a null one never equals a set one. Otherwise the routine index
// must match and the instances must share an owner; owner_before compares control blocks, so this
// also works after the instance has expired.
bool Callable::operator==(const Callable &other) const
{
    const auto *a = static_cast<const ProcBox *>(m_proc.get());
    const auto *b = static_cast<const ProcBox *>(other.m_proc.get());
    if (!a || !b)
        return a == b;
    return a->routine == b->routine && !a->instance.owner_before(b->instance) &&
           !b->instance.owner_before(a->instance);
}

// The copy holds a strong reference to the instance, which keeps the program loaded for as long as
// the copy lives. If the instance has already gone, lock() gives null and the copy pins nothing.
Callable Callable::pinned() const
{
    Callable copy = *this;
    if (const auto *box = static_cast<const ProcBox *>(m_proc.get()))
        copy.m_pin = box->instance.lock();
    return copy;
}

// The checks run in order: no procedure, then a dead engine, then an unloaded program. Each
// failure yields a record carrying only text. runRoutine checks the argument count.
RunResult<QVariant> Callable::call(const QVariantList &args) const
{
    const auto gone = [](const char *why) {
        RuntimeErrorRecord e;
        e.text = QString::fromLatin1(why);
        return e;
    };
    const std::shared_ptr<Engine> engine = m_engine.lock();
    if (!m_proc)
        return gone("No procedure assigned");
    if (!engine)
        return gone("The procedure belongs to a script engine that no longer exists");
    const auto *box = static_cast<const ProcBox *>(m_proc.get());
    const auto inst = box->instance.lock();
    if (!inst)
        return gone("The procedure belongs to a program that is no longer loaded");
    return engine->runRoutine(inst, box->routine, args);
}

// ---- CallContext

Value *CallContext::slot(int i) const
{
    // Any out-of-range index throws ScriptException. Inside a host call, invokeHost turns that
    // into a script fault of kind ErException.
    if (i < 0 || i >= m_args.size())
        throw ScriptException(
            QStringLiteral("Host function read argument %1 of %2").arg(i).arg(m_args.size()));
    return m_args[i];
}

const Type *CallContext::typeOf(int i) const
{
    // slot() is called only for its bounds check; the pointer is discarded.
    slot(i);
    return m_types[i];
}

int CallContext::count() const
{
    return int(m_args.size());
}

// Reals round to the nearest integer; non-finite values, and magnitudes at or above 9.2e18 where
// llround could overflow, give 0. Currency is stored scaled by 10000, and the integer division
// truncates: 12.3456 is stored as 123456 and gives 12.
qint64 CallContext::toInt(int i) const
{
    const Value *v = slot(i);
    const Type *t = typeOf(i);
    if (isOrdinal(t))
        return v->i;
    if (t->kind == Kind::Real)
        return std::isfinite(v->r) && std::fabs(v->r) < 9.2e18 ? qint64(std::llround(v->r)) : 0;
    if (t->kind == Kind::Currency)
        return v->i / 10000;
    return toVariant(i).toLongLong();
}

// Currency is unscaled here, so 123456 gives 12.3456. Non-numeric types go through toVariant.
double CallContext::toReal(int i) const
{
    const Value *v = slot(i);
    const Type *t = typeOf(i);
    if (t->kind == Kind::Real)
        return v->r;
    if (t->kind == Kind::Currency)
        return double(v->i) / 10000.0;
    if (isOrdinal(t))
        return double(v->i);
    return toVariant(i).toDouble();
}

// Goes through toInt, so a real 0.4 rounds to 0 and reads as false.
bool CallContext::toBool(int i) const
{
    return toInt(i) != 0;
}

// Ansi strings pass through ansiToWide; other types are converted by their QVariant form.
QString CallContext::toString(int i) const
{
    const Value *v = slot(i);
    const Type *t = typeOf(i);
    if (t->kind == Kind::WideString) // the common case, without a QVariant in between
        return v->w;
    if (t->kind == Kind::String)
        return ansiToWide(v->s);
    return toVariant(i).toString();
}

// For types other than the two string kinds, a QByteArray variant is returned as is; any other
// variant is taken as text and converted with wideToAnsi.
QByteArray CallContext::toBytes(int i) const
{
    const Value *v = slot(i);
    const Type *t = typeOf(i);
    if (t->kind == Kind::String)
        return v->s;
    if (t->kind == Kind::WideString)
        return wideToAnsi(v->w);
    const QVariant var = Engine::toVariant(*v, t);
    return var.typeId() == QMetaType::QByteArray ? var.toByteArray() : wideToAnsi(var.toString());
}

QVariant CallContext::toVariant(int i) const
{
    return Engine::toVariant(*slot(i), typeOf(i));
}

// Gives null for a non-object value, for nil, and for an object marked freed.
std::shared_ptr<HostObject> CallContext::object(int i) const
{
    const Value *v = slot(i);
    const auto *o = dynamic_cast<const ObjectBox *>(v->p.get());
    return o && !o->freed ? o->object : nullptr;
}

QString CallContext::className(int i) const
{
    const auto *o = dynamic_cast<const ObjectBox *>(slot(i)->p.get());
    return o && !o->freed && o->cls ? o->cls->name : QString();
}

// Only a procedure value gives a set Callable. It shares the ProcBox and refers to the engine
// weakly.
Callable CallContext::callable(int i) const
{
    Callable c;
    const Value *v = slot(i);
    if (dynamic_cast<const ProcBox *>(v->p.get())) {
        c.m_proc = v->p;
        c.m_engine = m_exec->engine->d;
    }
    return c;
}

QString CallContext::selfClassName() const
{
    const auto *o = m_self ? dynamic_cast<const ObjectBox *>(m_self->p.get()) : nullptr;
    return o && !o->freed && o->cls ? o->cls->name : QString();
}

std::shared_ptr<HostObject> CallContext::self() const
{
    const auto *o = m_self ? dynamic_cast<const ObjectBox *>(m_self->p.get()) : nullptr;
    return o && !o->freed ? o->object : nullptr;
}

// For by-reference parameters the slot is the caller's own variable, so writes land there
// directly. Open arrays keep their length: with 4 target elements, a host list of 6 fills all 4,
// and a list of 2 replaces the first 2 and keeps the rest.
void CallContext::set(int i, const QVariant &value)
{
    Value *v = slot(i);
    const Type *t = typeOf(i);
    if (t->kind == Kind::OpenArray) {
        // Fixed-size targets keep their size; only the elements change.
        const Value fresh = Engine::fromVariant(value, t);
        // A conversion that gave no array (for example an empty list) leaves the target untouched.
        if (auto *a = dynamic_cast<PackedArray *>(v->p.get())) {
            const auto *src = static_cast<const PackedArray *>(fresh.p.get());
            if (src)
                std::copy_n(src->bytes.begin(), std::min(a->bytes.size(), src->bytes.size()),
                            a->bytes.begin());
            return;
        }
        auto *a = dynamic_cast<Aggregate *>(v->p.get());
        const auto *src = static_cast<const Aggregate *>(fresh.p.get());
        if (!a || !src)
            return;
        for (size_t k = 0; k < std::min(a->items.size(), src->items.size()); ++k)
            a->items[k] = src->items[k];
        return;
    }
    *v = Engine::fromVariant(value, t);
}

// Only class-typed arguments can take an object; the ownership decides whether the script owns the
// box.
void CallContext::setObject(int i, std::shared_ptr<HostObject> object, Ownership ownership)
{
    const Type *t = typeOf(i);
    if (t->kind != Kind::Class)
        throw ScriptException(QStringLiteral("Argument %1 is not an object").arg(i));
    *slot(i) = Engine::objectValue(std::move(object), t->cls, ownership);
}

// Void calls leave m_resultType null, so a result set for one is ignored.
void CallContext::setResult(const QVariant &value)
{
    if (m_result && m_resultType)
        *m_result = Engine::fromVariant(value, m_resultType);
}

// Only a procedure-typed result takes a callable; it shares the callable's ProcBox.
void CallContext::setResultCallable(const Callable &callable)
{
    if (m_result && m_resultType && m_resultType->kind == Kind::Proc)
        m_result->p = callable.m_proc;
}

// A non-void result of any other type is left as initValue made it.
void CallContext::setResultObject(std::shared_ptr<HostObject> object, Ownership ownership,
                                  const QString &className)
{
    if (!m_result || !m_resultType || m_resultType->kind != Kind::Class)
        return;
    const ClassInfo *cls = m_resultType->cls;
    // A className may narrow the object to a registered subclass of the declared result class. An
    // unknown or unrelated name keeps the declared class.
    if (!className.isEmpty()) {
        const Type *t = m_exec->registry->findType(className.toLower());
        if (t && t->kind == Kind::Class && t->cls->inherits(cls))
            cls = t->cls;
    }
    *m_result = Engine::objectValue(std::move(object), cls, ownership);
}

ScriptEngine &CallContext::engine() const
{
    return *m_exec->engine;
}

// Lets long host functions stop promptly when the interrupt timer has advanced the epoch since the
// last check.
void CallContext::checkInterrupt() const
{
    m_exec->pollInterrupt();
}

} // namespace Mq::Platform::Script

namespace Mq::Platform::Script::Internal {

// Registered host types are looked up before builtins, so a host type shadows a builtin with the
// same lower-case name.
const Type *Registry::findType(const QString &lower) const
{
    if (auto it = types.constFind(lower); it != types.cend())
        return *it;
    if (auto it = builtins().byName.constFind(lower); it != builtins().byName.cend())
        return *it;
    return nullptr;
}

Value Engine::objectValue(std::shared_ptr<HostObject> object, const ClassInfo *cls,
                          Ownership ownership)
{
    // A null object gives an empty Value, which scripts see as nil.
    Value v;
    if (!object)
        return v;
    auto box = std::make_shared<ObjectBox>();
    box->object = std::move(object);
    box->cls = cls;
    box->scriptOwned = ownership == Ownership::Script;
    v.p = std::move(box);
    return v;
}

Value Engine::invokeHost(Exec &ex, const CallHostExpr &call)
{
    // Each argument is handed to the host as a Value pointer. The pointer is either the caller's
    // own slot, or a local copy in `values` that lives until the call returns.
    CallContext ctx;
    ctx.m_exec = &ex;
    const size_t n = call.args.size();
    QVarLengthArray<Value, 8> values{};
    values.resize(qsizetype(n));
    // `keeps` holds the aggregate that contains each referenced slot, so the pointer stays valid
    // even if the script's only other reference to it goes away.
    QVarLengthArray<std::shared_ptr<Box>, 8> keeps{};
    keeps.resize(qsizetype(n));
    QVarLengthArray<std::pair<size_t, size_t>, 2> packedArgs; // argument, element: copied back
    for (size_t i = 0; i < n; ++i) {
        // Without a signature every argument is passed by value, using the types the compiler
        // recorded.
        const Type *t = call.sig ? call.sig->params[i].type : call.argTypes[i];
        const bool byRef = call.sig && (call.sig->params[i].byRef() || t->kind == Kind::OpenArray);
        const auto *packed =
            byRef ? dynamic_cast<const PackedIndexExpr *>(call.args[i].get()) : nullptr;
        // A packed element has no Value slot to point at. It is copied into `values`, passed by
        // pointer, and written back after the call. An out parameter starts empty rather than with
        // the old element.
        if (packed) {
            size_t at = 0;
            PackedArray *a = packed->locate(ex, &at, &keeps[qsizetype(i)]);
            values[qsizetype(i)] = a->get(at);
            if (call.sig->params[i].mode == ParamMode::Out)
                values[qsizetype(i)] = Value();
            packedArgs.append({i, at});
            ctx.m_args.push_back(&values[qsizetype(i)]);
        } else if (byRef && call.args[i]->isLValue()) {
            Value *p = call.args[i]->ref(ex, &keeps[qsizetype(i)]);
            if (call.sig->params[i].mode == ParamMode::Out && t->kind != Kind::OpenArray)
                initValue(t, *p);
            ctx.m_args.push_back(p);
        } else {
            values[qsizetype(i)] = call.args[i]->eval(ex);
            ctx.m_args.push_back(&values[qsizetype(i)]);
        }
        ctx.m_types.push_back(t);
    }
    Value self;
    if (call.self) {
        self = call.self->eval(ex);
        const ObjectBox *o = liveObject(ex, self);
        // The nearest class that can recognise its objects vouches for `self`, so host code
        // never sees an object of another C++ type.
        for (const ClassInfo *c = call.self->type->cls; c; c = c->parent) {
            if (c->isInstance) {
                if (!c->isInstance(*o->object))
                    ex.fail(
                        QStringLiteral("Invalid type cast"), ErTypeMismatch,
                        QStringLiteral("%1 -> %2").arg(o->cls ? o->cls->name : QString(), c->name));
                break;
            }
        }
        ctx.m_self = &self;
    }
    // A non-void result starts as the type's initial value, so a host function that never sets it
    // still returns a well-formed value.
    Value result;
    const Type *rt = call.type->kind == Kind::Void ? nullptr : call.type;
    if (rt)
        initValue(rt, result);
    ctx.m_result = &result;
    ctx.m_resultType = rt;
    // A Fault is rethrown unchanged so its kind and uncatchable flag survive. Host ScriptException
    // and std::exception become catchable ErException faults, with the message also as the
    // parameter.
    try {
        (*call.fn)(ctx);
    } catch (const Fault &) {
        throw;
    } catch (const ScriptException &e) {
        ex.fail(e.message(), ErException, e.message());
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        ex.fail(m, ErException, m);
    }
    // Packed write-back is checked against the array's current size before each element is stored.
    for (const auto &[i, at] : packedArgs) {
        auto *a = static_cast<PackedArray *>(keeps[qsizetype(i)].get());
        if (at < a->size())
            a->set(at, values[qsizetype(i)]);
    }
    // A constructor must return an object, and it becomes script-owned. Its class is kept when it
    // is the created class or a subclass; otherwise it is set to the created class.
    if (call.createClass) {
        auto *o = static_cast<ObjectBox *>(result.p.get());
        if (!o)
            ex.fail(QStringLiteral("%1.Create gave no object").arg(call.createClass->name),
                    ErCouldNotCallProc);
        o->scriptOwned = true;
        if (!o->cls || !o->cls->inherits(call.createClass))
            o->cls = call.createClass;
    }
    return result;
}

static bool isByteElement(const Type *t)
{
    // Byte-sized elements are Char and 8-bit integers; these travel as raw QByteArray data.
    return t && (t->kind == Kind::Char || (t->kind == Kind::Integer && t->bits == 8));
}

// Arrays of simple elements from a host value: raw bytes for Byte and Char, else a list.
static Value packedFromVariant(const QVariant &v, const Type *t)
{
    Value out;
    std::shared_ptr<PackedArray> a;
    // A QByteArray fills byte-element arrays directly; anything else is read as a list, element by
    // element.
    if (isByteElement(t->elem) && v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        a = makePacked(t->elem, size_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), a->bytes.begin());
    } else {
        const QVariantList list = v.toList();
        a = makePacked(t->elem, size_t(list.size()));
        for (qsizetype k = 0; k < list.size(); ++k)
            a->set(size_t(k), Engine::fromVariant(list[k], t->elem));
    }
    // A static array takes its declared length as high - low + 1 elements, times the element width
    // in bytes: array[1..4] gets 4 * width bytes, whatever the host passed.
    if (t->kind == Kind::StaticArray) {
        a->valueSemantics = true;
        a->bytes.resize(size_t(t->high - t->low + 1) * a->width);
    }
    // An empty dynamic array is nil. Static and open arrays always get storage.
    if (a->size() || t->kind != Kind::DynArray)
        out.p = std::move(a);
    return out;
}

Value Engine::fromVariant(const QVariant &v, const Type *t)
{
    Value out;
    const int id = v.typeId();
    switch (t->kind) {
    case Kind::Integer:
    case Kind::Enum:
    case Kind::Boolean:
    case Kind::Char:
    case Kind::WideChar:
        // Char types take the first UTF-16 unit of a string, or 0 for an empty one. Char then maps
        // it to the Ansi code page.
        if (isCharType(t) && (id == QMetaType::QString || id == QMetaType::QChar)) {
            const QString s = v.toString();
            const char16_t c = s.isEmpty() ? 0 : s[0].unicode();
            out.i = t->kind == Kind::Char ? wideCharToAnsi(c) : c;
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            out.i = std::isfinite(d) && std::fabs(d) < 9.2e18 ? int64_t(std::llround(d)) : 0;
        } else if (id == QMetaType::Bool) {
            out.i = v.toBool();
        } else {
            out.i = v.toLongLong();
        }
        out.i = wrapInteger(t, out.i);
        return out;
    case Kind::Real:
        out.r = v.toDouble();
        // Single is rounded to float precision so it reads back as a 32-bit real.
        if (t->bits == 32)
            out.r = double(float(out.r));
        return out;
    case Kind::Currency: {
        // Scaled by 10000 and rounded: 1.5 becomes 15000.
        const double d = v.toDouble() * 10000.0;
        out.i = std::isfinite(d) && std::fabs(d) < 9.2e18 ? int64_t(std::llround(d)) : 0;
        return out;
    }
    case Kind::String:
        out.s = id == QMetaType::QByteArray ? v.toByteArray() : wideToAnsi(v.toString());
        return out;
    case Kind::WideString:
        out.w = id == QMetaType::QByteArray ? ansiToWide(v.toByteArray()) : v.toString();
        return out;
    case Kind::DynArray:
    case Kind::StaticArray:
    case Kind::OpenArray:
        // Arrays whose elements can be packed take the packed path; the rest fall through to a
        // list of Values.
        if (packOf(t->elem) != Pack::None)
            return packedFromVariant(v, t);
        [[fallthrough]];
    case Kind::ArrayOfConst: {
        // Elements of an array of const are Variants.
        const Type *elem = t->kind == Kind::ArrayOfConst ? builtins().variantT : t->elem;
        auto a = std::make_shared<Aggregate>();
        a->valueSemantics = t->kind == Kind::StaticArray;
        // Each byte is stored unsigned, giving 0..255.
        if (isByteElement(t->elem) && id == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            a->items.resize(size_t(bytes.size()));
            for (qsizetype k = 0; k < bytes.size(); ++k)
                a->items[size_t(k)].i = uint8_t(bytes[k]);
        } else {
            const QVariantList list = v.toList();
            a->items.resize(size_t(list.size()));
            for (qsizetype k = 0; k < list.size(); ++k)
                a->items[size_t(k)] = fromVariant(list[k], elem);
        }
        // A static array is truncated or padded to its declared length; padding elements get their
        // type's initial value.
        if (t->kind == Kind::StaticArray) {
            const size_t n = size_t(t->high - t->low + 1);
            const size_t old = a->items.size();
            a->items.resize(n);
            for (size_t k = old; k < n; ++k)
                initValue(t->elem, a->items[k]);
        }
        // An empty dynamic array is nil.
        if (!a->items.empty() || t->kind != Kind::DynArray)
            out.p = std::move(a);
        return out;
    }
    case Kind::Record: {
        initValue(t, out);
        auto *a = static_cast<Aggregate *>(out.p.get());
        // A QPoint fills a record of exactly two fields with x and y.
        if (id == QMetaType::QPoint && a->items.size() == 2) {
            a->items[0].i = v.toPoint().x();
            a->items[1].i = v.toPoint().y();
            return out;
        }
        // Other inputs are read as a list in field order: extra items are ignored and missing
        // fields keep their initial values.
        const QVariantList list = v.toList();
        for (size_t k = 0; k < std::min(a->items.size(), size_t(list.size())); ++k)
            a->items[k] = fromVariant(list[qsizetype(k)], t->fields[k].type);
        return out;
    }
    case Kind::Set: {
        initValue(t, out);
        // Member n sets bit n & 7 of byte n >> 3, so 10 sets bit 2 of byte 1. Values outside
        // 0..255 are ignored.
        for (const QVariant &e : v.toList()) {
            const qlonglong n = e.toLongLong();
            if (n >= 0 && n <= 255)
                out.s[qsizetype(n >> 3)] = char(uint8_t(out.s[qsizetype(n >> 3)]) | (1 << (n & 7)));
        }
        return out;
    }
    case Kind::Class: {
        // Objects the host passes in stay the host's; one of another class arrives as nil.
        const auto object = v.value<std::shared_ptr<HostObject>>();
        for (const ClassInfo *c = t->cls; c && object; c = c->parent) {
            if (c->isInstance) {
                if (!c->isInstance(*object))
                    return out;
                break;
            }
        }
        return objectValue(object, t->cls, Ownership::Host);
    }
    case Kind::Variant: {
        const BuiltinTypes &bt = builtins();
        const Type *inner = nullptr;
        // The QVariant type picks the inner type. Unsigned int goes to Int64 because it may exceed
        // Integer, and unlisted types give an empty Variant.
        switch (id) {
        case QMetaType::Bool:
            inner = bt.booleanT;
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::Char:
        case QMetaType::SChar:
            inner = bt.integerT;
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            inner = bt.int64T;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            inner = bt.doubleT;
            break;
        case QMetaType::QByteArray:
            inner = bt.stringT;
            break;
        case QMetaType::QString:
        case QMetaType::QChar:
            inner = bt.wideStringT;
            break;
        default:
            return out;
        }
        auto box = std::make_shared<VariantBox>();
        box->type = inner;
        box->value = fromVariant(v, inner);
        out.p = std::move(box);
        return out;
    }
    default:
        return out;
    }
}

QVariant Engine::toVariant(const Value &v, const Type *t)
{
    switch (t->kind) {
    case Kind::Integer:
        // 64-bit integers, and unsigned 32-bit ones above INT_MAX, go out as qlonglong so they are
        // not truncated to int.
        if (t->bits == 64 || (t->bits == 32 && !t->isSigned))
            return QVariant(qlonglong(v.i));
        return QVariant(int(v.i));
    case Kind::Enum:
        return QVariant(int(v.i));
    case Kind::Boolean:
        return QVariant(v.i != 0);
    case Kind::Char:
        // Char goes out as a one-character string through the Ansi code page.
        return QVariant(QString(QChar(ansiCharToWide(uint8_t(v.i)))));
    case Kind::WideChar:
        return QVariant(QString(QChar(char16_t(v.i))));
    case Kind::Real:
        return QVariant(v.r);
    case Kind::Currency:
        return QVariant(double(v.i) / 10000.0);
    case Kind::String:
        return QVariant(ansiToWide(v.s));
    case Kind::WideString:
        return QVariant(v.w);
    case Kind::DynArray:
    case Kind::StaticArray:
    case Kind::OpenArray:
    case Kind::ArrayOfConst: {
        const Type *elem = t->kind == Kind::ArrayOfConst ? builtins().variantT : t->elem;
        // Packed arrays of byte elements go out as raw bytes; others as a list of converted
        // elements.
        if (const auto *p = dynamic_cast<const PackedArray *>(v.p.get())) {
            if (isByteElement(elem))
                return QVariant(QByteArray(reinterpret_cast<const char *>(p->bytes.data()),
                                           qsizetype(p->bytes.size())));
            QVariantList list;
            for (size_t k = 0; k < p->size(); ++k)
                list.append(toVariant(p->get(k), elem));
            return QVariant(list);
        }
        // A nil aggregate, such as an empty dynamic array, gives an empty byte array or list.
        const auto *a = static_cast<const Aggregate *>(v.p.get());
        if (isByteElement(elem)) {
            QByteArray bytes;
            if (a)
                for (const Value &e : a->items)
                    bytes.append(char(e.i));
            return QVariant(bytes);
        }
        QVariantList list;
        if (a)
            for (const Value &e : a->items)
                list.append(toVariant(e, elem));
        return QVariant(list);
    }
    case Kind::Record: {
        QVariantList list;
        // Fields go out as a list in declaration order, the reverse of fromVariant.
        if (const auto *a = static_cast<const Aggregate *>(v.p.get()))
            for (size_t k = 0; k < a->items.size() && k < t->fields.size(); ++k)
                list.append(toVariant(a->items[k], t->fields[k].type));
        return QVariant(list);
    }
    case Kind::Set: {
        QVariantList list;
        // Only a 32-byte bitmap is read; bit n becomes the member n.
        for (int n = 0; n < 256 && v.s.size() == 32; ++n)
            if ((uint8_t(v.s[qsizetype(n >> 3)]) >> (n & 7)) & 1)
                list.append(n);
        return QVariant(list);
    }
    case Kind::Variant: {
        const auto *box = static_cast<const VariantBox *>(v.p.get());
        // A Variant unwraps to its inner value; an unassigned one gives an invalid QVariant.
        return box ? toVariant(box->value, box->type) : QVariant();
    }
    default:
        return QVariant();
    }
}

RuntimeErrorRecord Engine::record(const Fault &f)
{
    // Copies the fault's text, parameter and location into the record the host receives.
    RuntimeErrorRecord e;
    e.text = f.text;
    e.routine = f.routine;
    e.offset = f.offset;
    e.row = f.row;
    e.column = f.col;
    e.parameter = f.param;
    return e;
}

RunResult<QVariant> Engine::runRoutine(const std::shared_ptr<Instance> &inst, int index,
                                       const QVariantList &args)
{
    const Routine &r = *inst->program->routines[size_t(index)];
    // The argument count is checked before any run state is set up, so a mismatch touches nothing.
    if (size_t(args.size()) != r.sig.params.size()) {
        RuntimeErrorRecord e;
        e.text = QStringLiteral("Wrong number of parameters for '%1'").arg(r.name);
        e.routine = r.index;
        e.parameter = r.name;
        return e;
    }
    Exec ex;
    ex.globals = inst->globals.data();
    ex.instance = inst.get();
    ex.registry = registry.get();
    ex.engine = q;
    ex.limits = &limits;
    ex.interrupt = &interrupt;
    ex.routine = r.index;
    // A run started from host code inside another run inherits the outer depth, step count and
    // native stack base. This lets the limits cover the whole nested chain; the outer step count
    // is updated afterwards.
    Exec *outer = active;
    // The address of this local marks the native stack at the outermost run; runRoutineBody
    // measures stack use from it.
    const char marker = 0;
    ex.stackBase = &marker;
    if (outer) {
        ex.depth = outer->depth;
        ex.steps = outer->steps;
        ex.stackBase = outer->stackBase;
    }
    // By-reference and open-array parameters get a RefBox into `holder`, which each RefBox keeps
    // alive. The host's arguments are a const list, so their changes are not returned.
    auto holder = std::make_shared<Aggregate>();
    holder->items.resize(size_t(args.size()));
    ex.stack = &stack;
    // A step limit of 0 means no limit. Since nested runs start from the outer step count, the
    // limit applies to the total.
    ex.stepBudget = limits.stepLimit ? limits.stepLimit : INT64_MAX;
    // Only the outermost run with an interrupt hook starts the timer; nested runs share it.
    const InterruptTimer timer(!outer && interrupt != nullptr);
    // The epoch is read after the timer starts, so only later advances trigger an interrupt check.
    ex.seenEpoch = interruptEpoch.load(std::memory_order_relaxed);
    Frame frame(ex, size_t(r.frameSize));
    for (size_t i = 0; i < r.sig.params.size(); ++i) {
        const Param &p = r.sig.params[i];
        Value v = fromVariant(args[qsizetype(i)], p.type);
        if (p.byRef() || p.type->kind == Kind::OpenArray) {
            holder->items[i] = std::move(v);
            auto ref = std::make_shared<RefBox>();
            ref->target = &holder->items[i];
            ref->keep = holder;
            frame[i].p = std::move(ref);
        } else {
            frame[i] = std::move(v);
        }
    }
    // Holds the instance for the whole run, so unloading the program from inside the script does
    // not free the routines being run.
    const std::shared_ptr<Instance> keepAlive = inst;
    ++inst->running;
    active = &ex;
    std::optional<RunResult<QVariant>> outcome;
    // Every fault, out-of-memory error and standard exception becomes an error record, so the
    // state restored below is reset for them.
    try {
        Value v = callRoutine(ex, r, frame);
        outcome.emplace(r.sig.result ? toVariant(v, r.sig.result) : QVariant());
    } catch (const Fault &f) {
        outcome.emplace(record(f));
    } catch (const std::bad_alloc &) {
        Fault f;
        f.text = QStringLiteral("Out of memory");
        f.kind = ErOutOfMemory;
        outcome.emplace(record(f));
    } catch (const std::exception &e) {
        Fault f;
        f.text = QString::fromUtf8(e.what());
        outcome.emplace(record(f));
    }
    active = outer;
    if (outer)
        outer->steps = ex.steps;
    --inst->running;
    return std::move(*outcome);
}

bool Engine::install(std::shared_ptr<const Program> prog, const QByteArray &storedBytes)
{
    auto inst = std::make_shared<Instance>();
    inst->program = prog;
    // Globals first get their types' initial values; the program's initialisers then overwrite
    // their slots, each copied so the instance does not share the program's stored values.
    inst->globals.resize(prog->globalTypes.size());
    for (size_t i = 0; i < prog->globalTypes.size(); ++i)
        initValue(prog->globalTypes[i], inst->globals[i]);
    for (const auto &[slot, value] : prog->globalInits) {
        inst->globals[size_t(slot)] = value;
        cloneIfValue(inst->globals[size_t(slot)]);
    }
    program = std::move(prog);
    instance = std::move(inst);
    stored = storedBytes;
    return true;
}

QString Engine::normalize(const QString &text)
{
    // Token by token, so that spacing, case and a closing ';' do not make two declarations differ.
    QStringList parts;
    // Identifiers are lower-cased, strings quoted, numbers written by value and other tokens by
    // kind. "Function Foo(X: Integer): Integer;" and "function foo ( x : integer ) : integer"
    // therefore normalize alike.
    for (const Token &t : tokenize(text)) {
        // Reading stops at the end or at the first lexer error.
        if (t.kind == Tok::End || t.kind == Tok::Error)
            break;
        switch (t.kind) {
        case Tok::Ident:
            parts.append(t.lower);
            break;
        case Tok::String:
            parts.append(QLatin1Char('\'') + t.text + QLatin1Char('\''));
            break;
        case Tok::Integer:
            parts.append(QString::number(t.ival));
            break;
        case Tok::Real:
            parts.append(QString::number(t.rval));
            break;
        default:
            parts.append(QLatin1Char('#') + QString::number(int(t.kind)));
            break;
        }
    }
    if (!parts.isEmpty() && parts.last() == QLatin1Char('#') + QString::number(int(Tok::Semicolon)))
        parts.removeLast();
    return parts.join(QLatin1Char(' '));
}

Engine::Declaration Engine::declare(const QString &key, const QString &text) const
{
    // A key not yet declared is new. Identical or token-equal text is a repeat, and any other text
    // under the same key clashes.
    const auto it = registry->declarations.constFind(key);
    if (it == registry->declarations.cend())
        return Declaration::New;
    // Kept as registered and compared token by token only here: most are never declared twice,
    // and tokenizing each at registration was a good part of making an engine.
    return *it == text || normalize(*it) == normalize(text) ? Declaration::Repeat
                                                            : Declaration::Clash;
}

} // namespace Mq::Platform::Script::Internal
