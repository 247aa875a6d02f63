// SPDX-License-Identifier: GPL-3.0-or-later
// The executable form of a compiled program: a tree of typed nodes whose variables are resolved
// to frame and global slots, run by one Exec per call from the host. Not thread-safe; a program
// instance belongs to the thread that runs it (the host's main thread).
#pragma once

#include "types.h"

#include <QtCore/QHash>

#include <atomic>
#include <optional>

namespace Mq::Platform::Script {
class ScriptEngine;
}

namespace Mq::Platform::Script::Internal {

// Error kinds, numbered as scripts see them through `ExceptionType` and `RaiseException`.
enum ErrorKind {
    ErNoError,
    ErCannotImport,
    ErInvalidType,
    ErInternalError,
    ErInvalidHeader,
    ErInvalidOpcode,
    ErInvalidOpcodeParameter,
    ErNoMainProc,
    ErOutOfGlobalVarsRange,
    ErOutOfProcRange,
    ErOutOfRange,
    ErOutOfStackRange,
    ErTypeMismatch,
    ErUnexpectedEof,
    ErVersionError,
    ErDivideByZero,
    ErMathError,
    ErCouldNotCallProc,
    ErOutOfRecordRange,
    ErOutOfMemory,
    ErException,
    ErNullPointerException,
    ErNullVariantError,
    ErInterfaceNotSupported,
    ErCustomError
};
QStringList errorKindNames();

struct Fault
{
    QString text;
    QString param;
    int kind = ErException;
    bool uncatchable = false; // step limit and interrupts: try/except must not swallow them
    int routine = 0, row = 0, col = 0, offset = 0;
};

struct Stmt;
struct Instance;
struct Registry;

struct Limits
{
    int64_t stepLimit = 0; // 0: no limit
    int maxDepth = 1000;
    int64_t maxStringLength = 256 * 1024 * 1024;
    int64_t maxArrayLength = 16 * 1024 * 1024;
};

// Advanced every few milliseconds by a timer thread while a script with an interrupt hook runs,
// so that the hook is consulted by elapsed time, however slow each statement is.
extern std::atomic<uint32_t> interruptEpoch;
// Keeps the timer running for the lifetime of the object (nested uses are counted).
class InterruptTimer
{
public:
    explicit InterruptTimer(bool active);
    ~InterruptTimer();
    InterruptTimer(const InterruptTimer &) = delete;
    InterruptTimer &operator=(const InterruptTimer &) = delete;

private:
    bool m_active = false;
};

struct Exec
{
    Value *locals = nullptr;
    Value *globals = nullptr;
    Instance *instance = nullptr;
    Registry *registry = nullptr;
    ScriptEngine *engine = nullptr;
    const Limits *limits = nullptr;
    const std::function<bool()> *interrupt = nullptr;
    int64_t steps = 0;
    int depth = 0;
    int routine = 0;
    const Stmt *current = nullptr;
    const Fault *handling = nullptr;    // the fault an except block is handling
    struct ValueStack *stack = nullptr; // frames live here, so calls do not allocate
    const char *stackBase = nullptr;    // native stack at the outermost run, for the depth guard

    [[noreturn]] void fail(const QString &text, int kind = ErException, const QString &param = {});
    [[noreturn]] void stop(const QString &text);
    void tick(const Stmt *s)
    {
        current = s;
        if (++steps > stepBudget || interruptEpoch.load(std::memory_order_relaxed) != seenEpoch)
            overBudget();
    }
    // Long built-in routines call this between chunks of work.
    void pollInterrupt()
    {
        if (interruptEpoch.load(std::memory_order_relaxed) != seenEpoch)
            overBudget();
    }
    void overBudget();
    int64_t stepBudget = INT64_MAX; // the step count at which the step limit stops the run
    uint32_t seenEpoch = 0;
    // Checked before allocating: a length beyond the host's limit fails with "Out of memory".
    void checkLength(int64_t length, bool string)
    {
        if (length < 0 || length > (string ? limits->maxStringLength : limits->maxArrayLength))
            [[unlikely]]
            tooLong(length);
    }
    [[noreturn]] void tooLong(int64_t length);
};

struct Expr
{
    const Type *type = nullptr;
    int row = 0, col = 0;
    // Variables and constants say so, so that hot nodes read them without a virtual call.
    enum class Shape : uint8_t { Other, Local, Global, Const };
    Shape shape = Shape::Other;
    virtual ~Expr() = default;
    virtual Value eval(Exec &ex) const = 0;
    virtual int64_t evalInt(Exec &ex) const { return eval(ex).i; }
    virtual double evalReal(Exec &ex) const { return eval(ex).r; }
    // L-values: the addressed slot and, when it lies inside an aggregate, that aggregate.
    virtual Value *ref(Exec &, std::shared_ptr<Box> *) const { return nullptr; }
    virtual bool isLValue() const { return false; }
    virtual bool isConst() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;

enum class Flow { Normal, Break, Continue, Exit };

struct Stmt
{
    int row = 0, col = 0, offset = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Exec &ex) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;

struct Routine
{
    QString name;
    int index = 0;
    Signature sig;
    int frameSize = 0;
    int resultSlot = -1;
    std::vector<const Type *> slotTypes; // every frame slot, parameters first
    std::vector<int> initSlots;          // slots past the parameters that need a fresh aggregate
    bool plainFrame = false; // every slot an ordinal or real by value: nothing to release
    StmtPtr body;
    bool defined = false;
    int row = 0, col = 0;
};

struct Program
{
    TypeArena arena;
    std::shared_ptr<Registry> registry;             // keeps host types alive
    std::vector<std::unique_ptr<Routine>> routines; // index 0 is the main body
    std::vector<const Type *> globalTypes;
    std::vector<std::pair<int, Value>> globalInits;
    QHash<QString, int> routineByName; // lower-case names
    QString source;
};

struct Instance : std::enable_shared_from_this<Instance>
{
    std::shared_ptr<const Program> program;
    std::vector<Value> globals;
    int running = 0;
};

// One stack of values per engine, shared by nested runs. Slots above `top` are always reset.
struct ValueStack
{
    std::vector<Value> values; // sized once; never reallocated, so frame pointers stay valid
    size_t top = 0;
};

// A routine's frame: a slice of the value stack, or its own storage when the stack is full.
class Frame
{
public:
    // A `plain` frame holds numbers only (see Routine::plainFrame), so leaving it just zeroes them.
    Frame(Exec &ex, size_t size, bool plain = false) : m_size(size), m_plain(plain)
    {
        ValueStack *stack = ex.stack;
        if (stack && stack->values.size() - stack->top >= size) [[likely]] {
            m_stack = stack;
            m_data = stack->values.data() + stack->top;
            stack->top += size;
        } else {
            m_heap = std::make_unique<Value[]>(size);
            m_data = m_heap.get();
        }
    }
    ~Frame()
    {
        if (!m_stack)
            return;
        if (m_plain) {
            for (size_t i = 0; i < m_size; ++i)
                m_data[i].i = 0;
            m_stack->top -= m_size;
        } else {
            release();
        }
    }
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;
    Value &operator[](size_t i) { return m_data[i]; }
    Value *data() { return m_data; }

private:
    void release();
    ValueStack *m_stack = nullptr;
    Value *m_data = nullptr;
    size_t m_size = 0;
    bool m_plain = false;
    std::unique_ptr<Value[]> m_heap;
};

// Runs a routine with already evaluated arguments (by-reference slots hold RefBoxes); the result
// stays in the frame's result slot.
inline void runRoutineBody(Exec &ex, const Routine &r, Frame &frame)
{
    // Script recursion times expression nesting could still exhaust the native stack; keep the
    // interpreter within a fixed budget of it as well.
    constexpr ptrdiff_t kNativeStackBudget = 2 * 1024 * 1024;
    const char marker = 0;
    if (ex.depth >= ex.limits->maxDepth ||
        (ex.stackBase && ex.stackBase - &marker > kNativeStackBudget)) [[unlikely]]
        ex.fail(QStringLiteral("Out of stack range"), ErOutOfStackRange);
    for (int slot : r.initSlots)
        initValue(r.slotTypes[size_t(slot)], frame[size_t(slot)]);
    struct Restore
    {
        Exec &ex;
        Value *locals;
        int routine;
        const Stmt *current;
        ~Restore()
        {
            ex.locals = locals;
            ex.routine = routine;
            ex.current = current;
            --ex.depth;
        }
    } restore{ex, ex.locals, ex.routine, ex.current};
    ++ex.depth;
    ex.locals = frame.data();
    ex.routine = r.index;
    if (!r.body) [[unlikely]]
        ex.fail(QStringLiteral("Routine %1 has no body").arg(r.name), ErCouldNotCallProc);
    r.body->exec(ex);
}

Value callRoutine(Exec &ex, const Routine &r, Frame &frame);

} // namespace Mq::Platform::Script::Internal
