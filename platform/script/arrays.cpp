// SPDX-License-Identifier: GPL-3.0-or-later
// Arrays: packed elements, SetLength with amortised growth, and l-value identity for in-place
// appends.
#include "nodes.h"

namespace Mq::Platform::Script::Internal {

namespace {

// Work between two looks at the interrupt hook inside one long SetLength.
constexpr size_t kChunk = 1 << 16;

bool needsInit(const Type *t)
{
    return t->kind == Kind::Record || t->kind == Kind::StaticArray || t->kind == Kind::Set;
}

// Room for `n` elements: at least twice as much as now (amortised growth) but not beyond
// the limit, which `n` itself has already been checked against.
size_t grownCapacity(size_t capacity, size_t n, int64_t limit)
{
    if (n <= capacity)
        return capacity;
    const size_t grown = std::min<size_t>(capacity * 2, size_t(std::max<int64_t>(limit, 0)));
    return std::max(n, grown);
}

void growValues(Exec &ex, std::vector<Value> &items, size_t n, const Type *elem)
{
    if (n <= items.capacity() && n - items.size() <= kChunk && !needsInit(elem)) {
        items.resize(n); // a short step within the room already reserved
        return;
    }
    items.reserve(grownCapacity(items.capacity(), n, ex.limits->maxArrayLength));
    while (items.size() < n) {
        const size_t from = items.size();
        items.resize(std::min(n, from + kChunk));
        if (needsInit(elem))
            for (size_t i = from; i < items.size(); ++i)
                initValue(elem, items[i]);
        ex.pollInterrupt();
    }
}

void growBytes(Exec &ex, PackedArray &a, size_t n)
{
    const size_t bytes = n * a.width;
    if (bytes <= a.bytes.capacity() && bytes - a.bytes.size() <= kChunk * 16) {
        a.bytes.resize(bytes); // a short step within the room already reserved
        return;
    }
    a.bytes.reserve(grownCapacity(a.bytes.capacity() / a.width, n, ex.limits->maxArrayLength) *
                    a.width);
    while (a.bytes.size() < bytes) {
        a.bytes.resize(std::min(bytes, a.bytes.size() + kChunk * 16));
        ex.pollInterrupt();
    }
}

} // namespace

int64_t arrayLength(const Value &v, const Type *arrayType)
{
    if (!v.p)
        return 0;
    if (packOf(arrayType->elem) != Pack::None)
        return int64_t(static_cast<const PackedArray *>(v.p.get())->size());
    return int64_t(static_cast<const Aggregate *>(v.p.get())->items.size());
}

std::shared_ptr<Box> copyArray(const std::shared_ptr<Box> &array)
{
    if (const auto *p = dynamic_cast<const PackedArray *>(array.get()))
        return std::make_shared<PackedArray>(*p);
    if (const auto *a = dynamic_cast<const Aggregate *>(array.get()))
        return a->clone();
    return array;
}

void setArrayLength(Exec &ex, Value &slot, const Type *arrayType, int64_t length)
{
    ex.checkLength(length, false);
    const size_t n = size_t(length);
    if (n == 0) {
        slot.p.reset();
        return;
    }
    const Type *elem = arrayType->elem;
    const bool unique = slot.p && slot.p.use_count() == 1;
    if (packOf(elem) != Pack::None) {
        auto *old = static_cast<PackedArray *>(slot.p.get());
        if (unique) {
            if (n * old->width <= old->bytes.size())
                old->bytes.resize(n * old->width);
            else
                growBytes(ex, *old, n);
            return;
        }
        // Shared with another variable (or with a pending var argument): a fresh copy.
        auto fresh = makePacked(elem, 0);
        growBytes(ex, *fresh, n);
        if (old)
            std::copy_n(old->bytes.begin(), std::min(old->bytes.size(), fresh->bytes.size()),
                        fresh->bytes.begin());
        slot.p = std::move(fresh);
        return;
    }
    auto *old = static_cast<Aggregate *>(slot.p.get());
    if (unique) {
        if (n <= old->items.size())
            old->items.resize(n);
        else
            growValues(ex, old->items, n, elem);
        return;
    }
    auto fresh = std::make_shared<Aggregate>();
    const size_t keep = old ? std::min(old->items.size(), n) : 0;
    fresh->items.reserve(n);
    for (size_t i = 0; i < keep; ++i) {
        fresh->items.push_back(old->items[i]);
        cloneIfValue(fresh->items.back()); // records in the copy are the copy's own
        if (i % kChunk == kChunk - 1)
            ex.pollInterrupt();
    }
    growValues(ex, fresh->items, n, elem);
    slot.p = std::move(fresh);
}

PackedArray *PackedIndexExpr::locate(Exec &ex, size_t *at, std::shared_ptr<Box> *keep) const
{
    const int64_t i = intOf(index.get(), ex) - low;
    PackedArray *a = nullptr;
    if (base->isLValue()) {
        // No script code runs between here and the caller's access, so a plain pointer does
        // unless the caller holds the element across a call (by-reference arguments).
        Value *v = base->ref(ex, rooted ? nullptr : keep);
        a = static_cast<PackedArray *>(v->p.get());
        if (keep)
            *keep = v->p;
    } else {
        Value v = base->eval(ex);
        a = static_cast<PackedArray *>(v.p.get());
        *keep = std::move(v.p); // callers pass `keep` whenever the base can be a temporary
    }
    if (!a || i < 0 || uint64_t(i) >= a->size())
        ex.fail(QStringLiteral("Out of range"), ErOutOfRange, QString::number(i + low));
    *at = size_t(i);
    return a;
}

Value PackedIndexExpr::eval(Exec &ex) const
{
    std::shared_ptr<Box> keep;
    size_t at = 0;
    return locate(ex, &at, rooted ? nullptr : &keep)->get(at);
}

int64_t PackedIndexExpr::evalInt(Exec &ex) const
{
    std::shared_ptr<Box> keep;
    size_t at = 0;
    return locate(ex, &at, rooted ? nullptr : &keep)->getInt(at);
}

double PackedIndexExpr::evalReal(Exec &ex) const
{
    std::shared_ptr<Box> keep;
    size_t at = 0;
    return locate(ex, &at, rooted ? nullptr : &keep)->getReal(at);
}

Value *PackedIndexExpr::ref(Exec &ex, std::shared_ptr<Box> *) const
{
    // Every writer of packed elements is compiled to its own path; reaching this is a fault of
    // the compiler, reported rather than crashing.
    ex.fail(QStringLiteral("Internal error: packed element used as a variable"), ErInternalError);
}

bool isRooted(const Expr *e)
{
    if (dynamic_cast<const LocalVar *>(e) || dynamic_cast<const GlobalVar *>(e) ||
        dynamic_cast<const LocalRef *>(e))
        return e->isLValue();
    if (const auto *f = dynamic_cast<const FieldExpr *>(e))
        return isRooted(f->rec.get());
    if (const auto *i = dynamic_cast<const IndexExpr *>(e))
        return isRooted(i->base.get());
    return false;
}

bool sameLValue(const Expr *a, const Expr *b)
{
    if (const auto *x = dynamic_cast<const LocalVar *>(a)) {
        const auto *y = dynamic_cast<const LocalVar *>(b);
        return y && x->slot == y->slot;
    }
    if (const auto *x = dynamic_cast<const GlobalVar *>(a)) {
        const auto *y = dynamic_cast<const GlobalVar *>(b);
        return y && x->slot == y->slot;
    }
    if (const auto *x = dynamic_cast<const LocalRef *>(a)) {
        const auto *y = dynamic_cast<const LocalRef *>(b);
        return y && x->slot == y->slot;
    }
    if (const auto *x = dynamic_cast<const FieldExpr *>(a)) {
        const auto *y = dynamic_cast<const FieldExpr *>(b);
        return y && x->index == y->index && sameLValue(x->rec.get(), y->rec.get());
    }
    return false;
}

} // namespace Mq::Platform::Script::Internal
