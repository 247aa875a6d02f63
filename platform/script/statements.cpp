// SPDX-License-Identifier: GPL-3.0-or-later
// Statement nodes, routine calls and the run-time checks every statement passes through.
#include "nodes.h"

#include <QtCore/QVarLengthArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Mq::Platform::Script::Internal {

// Statement nodes run against an Exec and return a Flow, which tells the enclosing block or loop
// to go on, break or exit; run-time errors are thrown as Fault values that only try statements
// catch. Blocks and loops call ex.tick before each statement or iteration, and overBudget checks
// the step limit and interrupt hook and refills stepBudget. A detached timer thread bumps
// interruptEpoch about every 4 ms while any active InterruptTimer exists, so elapsed time can be
// noticed by comparing a counter. interruptEpoch is written only by that thread and read relaxed.
std::atomic<uint32_t> interruptEpoch{0};

namespace {

// One timer thread for the process, started on first use and asleep while no script with a
// hook runs. Never destroyed: it may still wait on its lock when static objects go away.
struct TimerState
{
    // Guards users; the timer thread waits on wake while users is zero.
    std::mutex mutex;
    std::condition_variable wake;
    int users = 0;
};

TimerState &timerState()
{
    // Built once, on first use, by the thread-safe static initialiser; heap-allocated and never
    // deleted so the detached thread never touches a destroyed object.
    static TimerState *state = [] {
        auto *s = new TimerState;
        std::thread([s] {
            constexpr auto kPeriod = std::chrono::milliseconds(4);
            for (;;) {
                {
                    std::unique_lock lock(s->mutex);
                    // The predicate absorbs spurious wakeups, and the lock is dropped before
                    // sleeping so timer constructors and destructors never wait out a 4 ms period.
                    s->wake.wait(lock, [s] { return s->users > 0; });
                }
                std::this_thread::sleep_for(kPeriod);
                // Relaxed order is enough: the counter only signals that time passed and publishes
                // no other data.
                interruptEpoch.fetch_add(1, std::memory_order_relaxed);
            }
        }).detach();
        return s;
    }();
    return *state;
}

} // namespace

// An active timer counts itself as a user and wakes the thread; an inactive one never starts the
// thread.
InterruptTimer::InterruptTimer(bool active) : m_active(active)
{
    if (!m_active)
        return;
    TimerState &s = timerState();
    std::lock_guard lock(s.mutex);
    ++s.users;
    s.wake.notify_one();
}

InterruptTimer::~InterruptTimer()
{
    if (!m_active)
        return;
    TimerState &s = timerState();
    std::lock_guard lock(s.mutex);
    // No notify is needed: the thread finishes its current period, then blocks again once users is
    // zero.
    --s.users;
}

QStringList errorKindNames()
{
    return {QStringLiteral("ErNoError"),
            QStringLiteral("ErCannotImport"),
            QStringLiteral("ErInvalidType"),
            QStringLiteral("ErInternalError"),
            QStringLiteral("ErInvalidHeader"),
            QStringLiteral("ErInvalidOpcode"),
            QStringLiteral("ErInvalidOpcodeParameter"),
            QStringLiteral("ErNoMainProc"),
            QStringLiteral("ErOutOfGlobalVarsRange"),
            QStringLiteral("ErOutOfProcRange"),
            QStringLiteral("ErOutOfRange"),
            QStringLiteral("ErOutOfStackRange"),
            QStringLiteral("ErTypeMismatch"),
            QStringLiteral("ErUnexpectedEof"),
            QStringLiteral("ErVersionError"),
            QStringLiteral("ErDivideByZero"),
            QStringLiteral("ErMathError"),
            QStringLiteral("ErCouldNotCallProc"),
            QStringLiteral("ErOutofRecordRange"),
            QStringLiteral("ErOutOfMemory"),
            QStringLiteral("ErException"),
            QStringLiteral("ErNullPointerException"),
            QStringLiteral("ErNullVariantError"),
            QStringLiteral("ErInterfaceNotSupported"),
            QStringLiteral("ErCustomError")};
}

// Records the position of the current statement, or zeros when none is set. When param is empty it
// repeats text, so fail("Out of memory", ErOutOfMemory) gets the parameter "Out of memory".
void Exec::fail(const QString &text, int kind, const QString &param)
{
    Fault f;
    f.text = text;
    f.param = param.isEmpty() ? text : param;
    f.kind = kind;
    f.routine = routine;
    if (current) {
        f.row = current->row;
        f.col = current->col;
        f.offset = current->offset;
    }
    throw f;
}

// Marks the fault uncatchable, so TryExceptStmt rethrows it, while TryFinallyStmt still runs its
// finally part on the way out.
void Exec::stop(const QString &text)
{
    try {
        fail(text, ErCustomError);
    } catch (Fault &f) {
        f.uncatchable = true;
        throw;
    }
}

// With a limit of 1000 the script stops once steps exceeds 1000. Without a limit, stepBudget
// becomes INT64_MAX.
void Exec::overBudget()
{
    seenEpoch = interruptEpoch.load(std::memory_order_relaxed);
    if (limits->stepLimit && steps > limits->stepLimit)
        stop(QStringLiteral("Script stopped: step limit reached"));
    if (interrupt && *interrupt && (*interrupt)())
        stop(QStringLiteral("Script interrupted"));
    stepBudget = limits->stepLimit ? limits->stepLimit : INT64_MAX;
}

void Exec::tooLong(int64_t length)
{
    fail(QStringLiteral("Out of memory"), ErOutOfMemory, QString::number(length));
}

// Drops every object, byte string and text the slots hold, then pops m_size slots, so this frame
// must be the top of its stack.
void Frame::release()
{
    for (size_t i = 0; i < m_size; ++i) {
        Value &v = m_data[i];
        v.i = 0;
        if (v.p)
            v.p.reset();
        if (!v.s.isNull())
            v.s = QByteArray();
        if (!v.w.isNull())
            v.w = QString();
    }
    m_stack->top -= m_size;
}

// The result slot is moved out before the frame is released, which would otherwise clear it.
Value callRoutine(Exec &ex, const Routine &r, Frame &frame)
{
    runRoutineBody(ex, r, frame);
    if (r.resultSlot >= 0)
        return std::move(frame[size_t(r.resultSlot)]);
    return Value();
}

Flow BlockStmt::exec(Exec &ex) const
{
    for (const StmtPtr &s : body) {
        ex.tick(s.get());
        const Flow f = s->exec(ex);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

// keep holds any box the target reference depends on alive until the store is done.
Flow AssignStmt::exec(Exec &ex) const
{
    Value v = value->eval(ex);
    if (cloneValue)
        cloneIfValue(v);
    std::shared_ptr<Box> keep;
    *target->ref(ex, &keep) = std::move(v);
    return Flow::Normal;
}

// Integer stores to a local write the slot directly, without building a reference.
Flow AssignIntStmt::exec(Exec &ex) const
{
    const int64_t v = value->evalInt(ex);
    if (localSlot >= 0) {
        ex.locals[localSlot].i = v;
        return Flow::Normal;
    }
    std::shared_ptr<Box> keep;
    target->ref(ex, &keep)->i = v;
    return Flow::Normal;
}

Flow AppendStmt::exec(Exec &ex) const
{
    // Every piece is evaluated before the target grows: a piece may read the target itself.
    QVarLengthArray<Value, 4> values;
    int64_t extra = 0;
    for (const ExprPtr &p : pieces) {
        values.append(p->eval(ex));
        extra += wide ? values.last().w.size() : values.last().s.size();
    }
    std::shared_ptr<Box> keep;
    Value *t = target->ref(ex, &keep);
    // The final length is checked before anything is appended: a 10-character target with pieces
    // of 3 and 4 checks 17.
    ex.checkLength((wide ? t->w.size() : t->s.size()) + extra, true);
    for (const Value &v : values) {
        if (wide)
            t->w += v.w;
        else
            t->s += v.s;
    }
    return Flow::Normal;
}

Flow StorePackedStmt::exec(Exec &ex) const
{
    std::shared_ptr<Box> keep;
    // Rooted targets need no keep-alive holder.
    std::shared_ptr<Box> *k = target->rooted ? nullptr : &keep;
    size_t at = 0;
    if (real) {
        const double d = value->evalReal(ex);
        target->locate(ex, &at, k)->setReal(at, d);
    } else {
        const int64_t n = value->evalInt(ex);
        target->locate(ex, &at, k)->setInt(at, n);
    }
    return Flow::Normal;
}

// The value and index are evaluated before the string reference is taken. Indexes are 1-based: for
// "abc", index 3 writes element 2, and 0 or 4 fail.
Flow SetCharStmt::exec(Exec &ex) const
{
    const int64_t c = value->evalInt(ex);
    const int64_t i = intOf(index.get(), ex);
    std::shared_ptr<Box> keep;
    Value *t = str->ref(ex, &keep);
    const qsizetype n = wide ? t->w.size() : t->s.size();
    if (i < 1 || i > n)
        ex.fail(QStringLiteral("Out of string range"), ErOutOfRange, QString::number(i));
    if (wide)
        t->w[qsizetype(i - 1)] = QChar(char16_t(c));
    else
        t->s[qsizetype(i - 1)] = char(c);
    return Flow::Normal;
}

Flow ExprStmt::exec(Exec &ex) const
{
    expr->evalInt(ex); // the value is dropped; the integer path builds none
    return Flow::Normal;
}

Flow IfStmt::exec(Exec &ex) const
{
    if (cond->evalInt(ex))
        return then ? then->exec(ex) : Flow::Normal;
    return otherwise ? otherwise->exec(ex) : Flow::Normal;
}

Flow WhileStmt::exec(Exec &ex) const
{
    // The condition is tested before each tick, so a false start runs no body. Flows other than
    // Break and Exit carry on with the next test.
    while (cond->evalInt(ex)) {
        ex.tick(this);
        const Flow f = body->exec(ex);
        if (f == Flow::Break)
            break;
        if (f == Flow::Exit)
            return f;
    }
    return Flow::Normal;
}

Flow RepeatStmt::exec(Exec &ex) const
{
    do {
        ex.tick(this);
        const Flow f = body->exec(ex);
        if (f == Flow::Break)
            break;
        if (f == Flow::Exit)
            return f;
    } while (!cond->evalInt(ex));
    return Flow::Normal;
}

// Bounds are evaluated once. An empty range returns without assigning the variable, and the i ==
// last test stops before i could step past an end such as INT64_MAX: from 1 to 3 runs with 1, 2
// and 3.
Flow ForStmt::exec(Exec &ex) const
{
    const int64_t first = from->evalInt(ex);
    const int64_t last = to->evalInt(ex);
    if (down ? first < last : first > last)
        return Flow::Normal;
    for (int64_t i = first;; down ? --i : ++i) {
        if (localSlot >= 0) {
            ex.locals[localSlot].i = wrapInteger(varType, i);
        } else {
            std::shared_ptr<Box> keep;
            var->ref(ex, &keep)->i = wrapInteger(varType, i);
        }
        ex.tick(this);
        const Flow f = body->exec(ex);
        if (f == Flow::Break)
            break;
        if (f == Flow::Exit)
            return f;
        if (i == last)
            break;
    }
    return Flow::Normal;
}

// The first matching branch runs; string selectors are matched on their wide text, integers
// against inclusive ranges.
Flow CaseStmt::exec(Exec &ex) const
{
    if (isString) {
        const Value v = selector->eval(ex);
        for (const Branch &b : branches)
            if (b.strings.contains(v.w))
                return b.body ? b.body->exec(ex) : Flow::Normal;
    } else {
        const int64_t v = selector->evalInt(ex);
        for (const Branch &b : branches)
            for (const auto &[lo, hi] : b.ranges)
                if (v >= lo && v <= hi)
                    return b.body ? b.body->exec(ex) : Flow::Normal;
    }
    return otherwise ? otherwise->exec(ex) : Flow::Normal;
}

// The fault may come from nested calls, so locals, routine and depth are restored to their values
// at entry. handling points at the fault so a bare raise can rethrow it, and Restore resets it
// however the handler ends.
Flow TryExceptStmt::exec(Exec &ex) const
{
    Value *locals = ex.locals;
    const int routine = ex.routine, depth = ex.depth;
    try {
        return body->exec(ex);
    } catch (Fault &f) {
        if (f.uncatchable)
            throw;
        ex.locals = locals;
        ex.routine = routine;
        ex.depth = depth;
        const Fault *outer = ex.handling;
        ex.handling = &f;
        struct Restore
        {
            Exec &ex;
            const Fault *outer;
            ~Restore() { ex.handling = outer; }
        } restore{ex, outer};
        return handler ? handler->exec(ex) : Flow::Normal;
    }
}

// On a Fault, uncatchable stops included, the finally part runs and the fault is rethrown.
// Otherwise a non-Normal flow from finally, such as Exit, overrides the body's flow.
Flow TryFinallyStmt::exec(Exec &ex) const
{
    Flow f;
    try {
        f = body->exec(ex);
    } catch (Fault &) {
        finally->exec(ex);
        throw;
    }
    const Flow g = finally->exec(ex);
    return g != Flow::Normal ? g : f;
}

// With a message, raises a new exception; without one, rethrows a copy of the fault being handled.
Flow RaiseStmt::exec(Exec &ex) const
{
    if (message) {
        const QString text = message->eval(ex).w;
        ex.fail(text, ErException, text);
    }
    if (!ex.handling)
        ex.fail(QStringLiteral("Re-raise outside an exception handler"), ErException);
    throw Fault(*ex.handling);
}

Flow FlowStmt::exec(Exec &) const
{
    return flow;
}

// An assignable record subject is bound through a RefBox, so field writes reach the original; any
// other subject is copied into the slot.
Flow WithStmt::exec(Exec &ex) const
{
    Value *slotValue = slot->ref(ex, nullptr);
    if (subject->isLValue() && subject->type->kind == Kind::Record) {
        auto ref = std::make_shared<RefBox>();
        ref->target = subject->ref(ex, &ref->keep);
        slotValue->p = std::move(ref);
    } else {
        *slotValue = subject->eval(ex);
    }
    return body->exec(ex);
}

} // namespace Mq::Platform::Script::Internal
