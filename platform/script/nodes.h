// SPDX-License-Identifier: GPL-3.0-or-later
// The node kinds the compiler builds. Every node is typed and resolved at compile time; the run
// time does no name look-ups. Nodes own their children.
#pragma once

#include "registry.h"

namespace Mq::Platform::Script::Internal {

Aggregate *aggregateOf(Exec &ex, const Value &v);
const ObjectBox *liveObject(Exec &ex, const Value &v);   // fails on nil and freed objects
bool objectIs(const ObjectBox *o, const ClassInfo *cls); // the class or a descendant

struct ConstExpr final : Expr
{
    ConstExpr() { shape = Shape::Const; }
    Value v;
    Value eval(Exec &) const override { return v; }
    int64_t evalInt(Exec &) const override { return v.i; }
    double evalReal(Exec &) const override { return v.r; }
    bool isConst() const override { return true; }
};

struct LocalVar final : Expr
{
    LocalVar() { shape = Shape::Local; }
    int slot = 0;
    bool constant = false; // const parameters: readable, never assignable
    Value eval(Exec &ex) const override { return ex.locals[slot]; }
    int64_t evalInt(Exec &ex) const override { return ex.locals[slot].i; }
    double evalReal(Exec &ex) const override { return ex.locals[slot].r; }
    Value *ref(Exec &ex, std::shared_ptr<Box> *) const override { return &ex.locals[slot]; }
    bool isLValue() const override { return !constant; }
};

// A by-reference parameter: the frame slot holds a RefBox.
struct LocalRef final : Expr
{
    int slot = 0;
    bool writable = true;
    const RefBox *box(Exec &ex) const
    {
        return static_cast<const RefBox *>(ex.locals[slot].p.get());
    }
    Value eval(Exec &ex) const override { return *box(ex)->target; }
    int64_t evalInt(Exec &ex) const override { return box(ex)->target->i; }
    double evalReal(Exec &ex) const override { return box(ex)->target->r; }
    Value *ref(Exec &ex, std::shared_ptr<Box> *keep) const override
    {
        const RefBox *b = box(ex);
        if (keep)
            *keep = b->keep;
        return b->target;
    }
    bool isLValue() const override { return writable; }
};

struct GlobalVar final : Expr
{
    GlobalVar() { shape = Shape::Global; }
    int slot = 0;
    Value eval(Exec &ex) const override { return ex.globals[slot]; }
    int64_t evalInt(Exec &ex) const override { return ex.globals[slot].i; }
    double evalReal(Exec &ex) const override { return ex.globals[slot].r; }
    Value *ref(Exec &ex, std::shared_ptr<Box> *) const override { return &ex.globals[slot]; }
    bool isLValue() const override { return true; }
};

// What e->evalInt(ex) gives, reading variables and constants directly.
inline int64_t intOf(const Expr *e, Exec &ex)
{
    switch (e->shape) {
    case Expr::Shape::Local:
        return ex.locals[static_cast<const LocalVar *>(e)->slot].i;
    case Expr::Shape::Global:
        return ex.globals[static_cast<const GlobalVar *>(e)->slot].i;
    case Expr::Shape::Const:
        return static_cast<const ConstExpr *>(e)->v.i;
    default:
        return e->evalInt(ex);
    }
}

// The slot of a plain variable (local or global), read in place; null for other expressions.
inline const Value *variableOf(const Expr *e, Exec &ex)
{
    switch (e->shape) {
    case Expr::Shape::Local:
        return &ex.locals[static_cast<const LocalVar *>(e)->slot];
    case Expr::Shape::Global:
        return &ex.globals[static_cast<const GlobalVar *>(e)->slot];
    default:
        return nullptr;
    }
}

struct HostVar final : Expr
{
    int slot = 0;
    Value eval(Exec &ex) const override;
};

// `rooted` (set by the compiler, see isRooted): the l-value lies in a variable, so a plain pointer
// into it stays valid while no script code runs; otherwise every access holds its container.
struct FieldExpr final : Expr
{
    ExprPtr rec;
    int index = 0;
    bool rooted = false;
    Value eval(Exec &ex) const override;
    Value *ref(Exec &ex, std::shared_ptr<Box> *keep) const override;
    bool isLValue() const override { return rec->isLValue(); }
};

// Element of a static or dynamic array (or open-array parameter).
struct IndexExpr final : Expr
{
    ExprPtr base, index;
    int64_t low = 0;
    bool rooted = false;
    Value *element(Exec &ex, std::shared_ptr<Box> *keep) const;
    Value eval(Exec &ex) const override;
    int64_t evalInt(Exec &ex) const override;
    Value *ref(Exec &ex, std::shared_ptr<Box> *keep) const override { return element(ex, keep); }
    // Elements of dynamic arrays are writable wherever the array comes from; those of constant
    // arrays and const parameters are not.
    bool isLValue() const override
    {
        return base->isLValue() || base->type->kind == Kind::DynArray;
    }
};

// Element of an array whose elements are packed (see packOf). It has no Value slot of its own:
// writes go through StorePackedStmt, Inc/Dec and the copy-back of by-reference arguments.
struct PackedIndexExpr final : Expr
{
    ExprPtr base, index;
    int64_t low = 0;
    bool rooted = false;
    // The array and the element's position; `keep` holds the array alive (required unless rooted).
    PackedArray *locate(Exec &ex, size_t *at, std::shared_ptr<Box> *keep) const;
    Value eval(Exec &ex) const override;
    int64_t evalInt(Exec &ex) const override;
    double evalReal(Exec &ex) const override;
    Value *ref(Exec &ex, std::shared_ptr<Box> *keep) const override;
    bool isLValue() const override
    {
        return base->isLValue() || base->type->kind == Kind::DynArray;
    }
};

// SetLength on a dynamic array: in place while the array is not shared (amortised growth),
// otherwise into a fresh copy. The length is checked against the limit before allocating.
void setArrayLength(Exec &ex, Value &slot, const Type *arrayType, int64_t length);
int64_t arrayLength(const Value &v, const Type *arrayType);
std::shared_ptr<Box> copyArray(const std::shared_ptr<Box> &array); // elements copied, records too
// Whether an l-value lies in a variable or parameter rather than in a value a call returned.
bool isRooted(const Expr *e);
// Whether two l-value expressions name the same variable, parameter or field.
bool sameLValue(const Expr *a, const Expr *b);

// S[i] read, for both string kinds; 1-based, checked.
struct CharAtExpr final : Expr
{
    ExprPtr str, index;
    bool wide = false;
    Value eval(Exec &ex) const override
    {
        Value v;
        v.i = evalInt(ex);
        return v;
    }
    int64_t evalInt(Exec &ex) const override;
};

enum class Conv {
    IntToReal,
    Wrap,
    CharToStr,
    WCharToWStr,
    CharToWStr,
    WCharToStr,
    StrToWStr,
    WStrToStr,
    CharToWChar,
    WCharToChar,
    CurrToReal,
    RealToCurr,
    IntToCurr,
    ToSingle,
    ToVariant,
    FromVariant,
    ToBool
};

struct ConvExpr final : Expr
{
    ExprPtr src;
    Conv op = Conv::Wrap;
    Value eval(Exec &ex) const override;
    int64_t evalInt(Exec &ex) const override;
    double evalReal(Exec &ex) const override;
};

// Currency (scaled by 10,000) from an integer or a real; "Out of range" beyond its span.
int64_t currencyFromInteger(Exec *ex, int64_t n);
int64_t currencyFromReal(Exec *ex, double d);

enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge };

struct BinaryExpr : Expr
{
    Op op = Op::Add;
    ExprPtr a, b;
};

// Creates the node for an integer, real, Boolean, string, set or reference operation whose
// operands already have the operation's operand type. `operand` is that type.
ExprPtr makeBinary(Op op, ExprPtr a, ExprPtr b, const Type *operand, const Type *result);
ExprPtr makeUnary(bool isNot, ExprPtr a, const Type *result);
// Variant operations: either operand may be a Variant or a scalar of its static type. Arithmetic
// gives a Variant, comparisons a Boolean.
ExprPtr makeVariantBinary(Op op, ExprPtr a, ExprPtr b, const Type *result);
ExprPtr makeVariantUnary(bool isNot, ExprPtr a);
// A variant's content converted to `to`, with Delphi's rules and its "Could not convert" errors.
Value variantTo(Exec *ex, const Value &variant, const Type *to);
Value nullVariant();

struct InSetExpr final : Expr
{
    ExprPtr elem, set;
    Value eval(Exec &ex) const override
    {
        Value v;
        v.i = evalInt(ex);
        return v;
    }
    int64_t evalInt(Exec &ex) const override;
};

struct SetCtorExpr final : Expr
{
    std::vector<std::pair<ExprPtr, ExprPtr>> ranges; // second null for a single element
    Value eval(Exec &ex) const override;
};

struct CallScriptExpr final : Expr
{
    const Routine *routine = nullptr;
    std::vector<ExprPtr> args;
    // Set by the compiler when every argument is an ordinal or real passed by value: such calls
    // bind their arguments without the general path's checks. `realArgs` marks the reals.
    bool numericArgs = false;
    std::vector<uint8_t> realArgs;
    void planArgs();
    void run(Exec &ex, Frame &frame) const;
    Value eval(Exec &ex) const override;
    int64_t evalInt(Exec &ex) const override;
    double evalReal(Exec &ex) const override;
};

// Calls a procedural value: a script routine bound to its instance.
struct CallProcValueExpr final : Expr
{
    ExprPtr proc;
    std::vector<ExprPtr> args;
    Value eval(Exec &ex) const override;
};

// Host functions, methods, constructors and property accessors.
struct CallHostExpr final : Expr
{
    const HostFunction *fn = nullptr;
    const Signature *sig = nullptr;
    ExprPtr self;                           // methods and properties
    const ClassInfo *createClass = nullptr; // constructors
    std::vector<ExprPtr> args;
    std::vector<const Type *> argTypes; // property indexes and values (no signature)
    QString name;
    Value eval(Exec &ex) const override;
};

// TObject.Create when the class declares no constructor: the class factory.
struct DefaultCreateExpr final : Expr
{
    const ClassInfo *cls = nullptr;
    Value eval(Exec &ex) const override;
};

struct ProcValueExpr final : Expr
{
    int routine = 0;
    Value eval(Exec &ex) const override;
};

enum class ClassOp { Cast, Is, As };
struct ClassOpExpr final : Expr
{
    ExprPtr obj;
    const ClassInfo *cls = nullptr;
    ClassOp op = ClassOp::Cast;
    Value eval(Exec &ex) const override;
};

// The elements of `array of const`: each boxed with its static type.
struct ArrayOfConstExpr final : Expr
{
    std::vector<ExprPtr> items;
    Value eval(Exec &ex) const override;
};

enum class Intrinsic {
    Length,
    SetLength,
    High,
    Low,
    Copy,
    Pos,
    Delete,
    Insert,
    Inc,
    Dec,
    Ord,
    Chr,
    Succ,
    Pred,
    Assigned,
    Free,
    Format,
    Trim,
    TrimLeft,
    TrimRight,
    UpperCase,
    LowerCase,
    StringOfChar,
    Abs,
    Sqr,
    ExceptionParam,
    ExceptionType,
    ExceptionToString,
    GetExceptionMessage,
    RaiseException,
    Exclude,
    Include,
    Odd,
    AnsiUpperCase,
    AnsiLowerCase,
    IntToHex,
    Null,
    Unassigned,
    VarIsNull,
    VarIsEmpty
};

struct IntrinsicExpr final : Expr
{
    Intrinsic id = Intrinsic::Length;
    std::vector<ExprPtr> args;
    const PackedIndexExpr *packedTarget = nullptr; // Inc and Dec of a packed element
    Value eval(Exec &ex) const override;
    int64_t evalInt(Exec &ex) const override;
};

// ---- statements

struct BlockStmt final : Stmt
{
    std::vector<StmtPtr> body;
    Flow exec(Exec &ex) const override;
};

struct AssignStmt final : Stmt
{
    ExprPtr target, value;
    bool cloneValue = false;
    Flow exec(Exec &ex) const override;
};

struct AssignIntStmt final : Stmt // integer and ordinal targets: no Value copies
{
    ExprPtr target, value;
    int localSlot = -1; // the target is this frame slot (a plain local variable)
    Flow exec(Exec &ex) const override;
};

struct AppendStmt final : Stmt // S := S + X + Y ...: appends in place, amortised linear
{
    ExprPtr target;
    std::vector<ExprPtr> pieces;
    bool wide = false;
    Flow exec(Exec &ex) const override;
};

struct StorePackedStmt final : Stmt // A[i] := X on a packed element
{
    std::unique_ptr<PackedIndexExpr> target;
    ExprPtr value;
    bool real = false;
    Flow exec(Exec &ex) const override;
};

struct SetCharStmt final : Stmt // S[i] := c
{
    ExprPtr str, index, value;
    bool wide = false;
    Flow exec(Exec &ex) const override;
};

struct ExprStmt final : Stmt
{
    ExprPtr expr;
    Flow exec(Exec &ex) const override;
};

struct IfStmt final : Stmt
{
    ExprPtr cond;
    StmtPtr then, otherwise;
    Flow exec(Exec &ex) const override;
};

struct WhileStmt final : Stmt
{
    ExprPtr cond;
    StmtPtr body;
    Flow exec(Exec &ex) const override;
};

struct RepeatStmt final : Stmt
{
    ExprPtr cond;
    StmtPtr body;
    Flow exec(Exec &ex) const override;
};

struct ForStmt final : Stmt
{
    ExprPtr var, from, to;
    int localSlot = -1; // the control variable is this frame slot (a plain local variable)
    const Type *varType = nullptr;
    bool down = false;
    StmtPtr body;
    Flow exec(Exec &ex) const override;
};

struct CaseStmt final : Stmt
{
    struct Branch
    {
        std::vector<std::pair<int64_t, int64_t>> ranges;
        QStringList strings;
        StmtPtr body;
    };
    ExprPtr selector;
    bool isString = false;
    std::vector<Branch> branches;
    StmtPtr otherwise;
    Flow exec(Exec &ex) const override;
};

struct TryExceptStmt final : Stmt
{
    StmtPtr body, handler;
    Flow exec(Exec &ex) const override;
};

struct TryFinallyStmt final : Stmt
{
    StmtPtr body, finally;
    Flow exec(Exec &ex) const override;
};

struct RaiseStmt final : Stmt
{
    ExprPtr message; // null: re-raise the fault being handled
    Flow exec(Exec &ex) const override;
};

struct FlowStmt final : Stmt
{
    Flow flow = Flow::Break;
    Flow exec(Exec &ex) const override;
};

// with R do ...: the subject is evaluated once into a hidden slot.
struct WithStmt final : Stmt
{
    ExprPtr subject;
    ExprPtr slot;
    StmtPtr body;
    Flow exec(Exec &ex) const override;
};

struct EmptyStmt final : Stmt
{
    Flow exec(Exec &) const override { return Flow::Normal; }
};

} // namespace Mq::Platform::Script::Internal
