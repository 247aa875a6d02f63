// SPDX-License-Identifier: GPL-3.0-or-later
// Expressions: designators, operators with static typing, conversions and calls.
#include "compiler.h"

#include "codepage.h"

namespace Mq::Platform::Script::Internal {

namespace {

// RAII counter shared with parseExpr and parseFactor. It raises the compiler's nesting depth for
// as long as one parse frame is alive, and lowers it again on any exit from the scope, including
// stack unwinding. The nesting checks therefore always see the current recursion depth.
struct DepthGuard
{
    int &depth;
    DepthGuard(int &d, const Compiler *) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

// True when each character is below U+0100, or when wideCharToAnsi maps it to something other than
// '?'. Characters below U+0100 pass without conversion. Literals use this to choose between the
// ANSI types (Char, String) and the wide types (WideChar, WideString).
bool fitsAnsi(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x100 && wideCharToAnsi(c.unicode()) == '?')
            return false;
    return true;
}

} // namespace

// Relational level. It parses one simple expression, then at most one relational operator (=, <>,
// <, <=, >, >=, in, is) and its right side, so comparisons do not chain. For "a = b = c" it
// returns after "a = b" and leaves "= c" to the caller. The depth check lives here and in
// parseFactor because parentheses and prefixes recurse through these two.
ExprPtr Compiler::parseExpr()
{
    if (m_depth > kMaxNesting)
        error(QStringLiteral("Expression nested too deeply"));
    DepthGuard guard(m_depth, this);
    ExprPtr a = parseSimple();
    // The token is copied, not referenced, because next() moves m_pos. The operator's row and
    // column are still needed for the node after the right side has been parsed.
    const Token at = tok();
    Op op;
    switch (at.kind) {
    case Tok::Equal:
        op = Op::Eq;
        break;
    case Tok::NotEqual:
        op = Op::Ne;
        break;
    case Tok::Less:
        op = Op::Lt;
        break;
    case Tok::LessEq:
        op = Op::Le;
        break;
    case Tok::Greater:
        op = Op::Gt;
        break;
    case Tok::GreaterEq:
        op = Op::Ge;
        break;
    // 'in' and 'is' arrive as identifier tokens. Any other identifier after a simple expression
    // (for example 'then' or 'do') ends the expression and is left to the caller.
    case Tok::Ident:
        if (at.is("in")) {
            next();
            ExprPtr set = parseSimple();
            // Only the shapes are checked here: the right side must be a set and the left side any
            // ordinal.
            if (set->type->kind != Kind::Set || !isOrdinal(a->type))
                errorAt(at.row, at.col,
                        QStringLiteral("Type mismatch: 'in' needs an ordinal and a set"));
            auto e = std::make_unique<InSetExpr>();
            e->row = at.row;
            e->col = at.col;
            e->type = builtins().booleanT;
            e->elem = std::move(a);
            e->set = std::move(set);
            return e;
        }
        if (at.is("is")) {
            next();
            // 'is' takes a type name, not an expression, so the right side is read by
            // parseTypeName. The result is always Boolean.
            const Type *t = parseTypeName();
            if (t->kind != Kind::Class || a->type->kind != Kind::Class)
                errorAt(at.row, at.col, QStringLiteral("Type mismatch: 'is' needs a class"));
            auto e = std::make_unique<ClassOpExpr>();
            e->row = at.row;
            e->col = at.col;
            e->type = builtins().booleanT;
            e->obj = std::move(a);
            e->cls = t->cls;
            e->op = ClassOp::Is;
            return e;
        }
        return a;
    default:
        return a;
    }
    // Reached only for the six comparison tokens, which set op above. It consumes the operator and
    // parses the right side at the same level, leaving binary() to type the pair.
    next();
    ExprPtr b = parseSimple();
    return binary(op, std::move(a), std::move(b), at.row, at.col);
}

// Adding level (+, -, or, xor), built left-associatively by the loop. "a - b - c" becomes
// Sub(Sub(a, b), c), because each new term is combined with the result so far.
ExprPtr Compiler::parseSimple()
{
    ExprPtr a = parseTerm();
    for (;;) {
        const Token at = tok();
        Op op;
        if (at.kind == Tok::Plus)
            op = Op::Add;
        else if (at.kind == Tok::Minus)
            op = Op::Sub;
        else if (at.is("or"))
            op = Op::Or;
        else if (at.is("xor"))
            op = Op::Xor;
        else
            return a;
        // The operator is consumed only after a match. A token that does not match stays unread
        // for the caller.
        next();
        ExprPtr b = parseTerm();
        a = binary(op, std::move(a), std::move(b), at.row, at.col);
    }
}

// Multiplying level, also left-associative. 'as' is handled here as a postfix cast, so "x as T"
// binds as tightly as '*'. "a + x as T" therefore casts x alone.
ExprPtr Compiler::parseTerm()
{
    ExprPtr a = parseFactor();
    for (;;) {
        const Token at = tok();
        Op op;
        if (at.kind == Tok::Star)
            op = Op::Mul;
        else if (at.kind == Tok::Slash)
            op = Op::Div;
        else if (at.is("div"))
            op = Op::IntDiv;
        else if (at.is("mod"))
            op = Op::Mod;
        else if (at.is("and"))
            op = Op::And;
        else if (at.is("shl"))
            op = Op::Shl;
        else if (at.is("shr"))
            op = Op::Shr;
        else if (at.is("as")) {
            // 'as' takes a type name. The node is typed as the target class, so selectors and
            // operators that follow see that class.
            next();
            const Type *t = parseTypeName();
            if (t->kind != Kind::Class || a->type->kind != Kind::Class)
                errorAt(at.row, at.col, QStringLiteral("Type mismatch: 'as' needs a class"));
            auto e = std::make_unique<ClassOpExpr>();
            e->row = at.row;
            e->col = at.col;
            e->type = t;
            e->obj = std::move(a);
            e->cls = t->cls;
            e->op = ClassOp::As;
            a = std::move(e);
            // There is no right operand after 'as', so the generic binary step below is skipped.
            continue;
        } else
            return a;
        next();
        ExprPtr b = parseFactor();
        a = binary(op, std::move(a), std::move(b), at.row, at.col);
    }
}

// Primary level: literals, parenthesised expressions with selectors, unary + - not, @routine, set
// constructors, nil and designators. Each case consumes its own tokens and returns. Anything else
// falls to the error messages at the end.
ExprPtr Compiler::parseFactor()
{
    if (m_depth > kMaxNesting)
        error(QStringLiteral("Expression nested too deeply"));
    DepthGuard guard(m_depth, this);
    const BuiltinTypes &bt = builtins();
    const Token at = tok();
    Value v;
    switch (at.kind) {
    case Tok::Integer:
        next();
        // The type follows the literal's value. 2147483647 becomes Integer, while 2147483648 or
        // -2147483649 become Int64.
        v.i = at.ival;
        return constant(at.ival >= INT32_MIN && at.ival <= INT32_MAX ? bt.integerT : bt.int64T, v,
                        at.row, at.col);
    case Tok::Real:
        next();
        v.r = at.rval;
        return constant(bt.doubleT, v, at.row, at.col);
    case Tok::String:
        next();
        // A one-character literal becomes a Char constant, or a WideChar constant when its
        // character cannot be represented in ANSI. v.i holds the ANSI code in the first case and
        // the UTF-16 unit in the second. The text forms are kept as well, so the constant can also
        // serve where a string is expected.
        if (at.text.size() == 1) {
            const char16_t c = at.text[0].unicode();
            const bool ansi = fitsAnsi(at.text);
            v.i = ansi ? wideCharToAnsi(c) : c;
            v.w = at.text;
            v.s = wideToAnsi(at.text);
            return constant(ansi ? bt.charT : bt.wideCharT, v, at.row, at.col);
        }
        // Longer literals keep both the wide and the ANSI text. They are typed String when every
        // character fits ANSI, otherwise WideString. An empty literal also takes this path and
        // becomes String.
        v.w = at.text;
        v.s = wideToAnsi(at.text);
        return constant(fitsAnsi(at.text) ? bt.stringT : bt.wideStringT, v, at.row, at.col);
    // Parentheses may be followed by selectors, as in (a).b or (p)[i]. The inner expression is
    // therefore wrapped as a value Item and passed through applySelectors.
    case Tok::LParen: {
        next();
        ExprPtr e = parseExpr();
        expect(Tok::RParen, "')'");
        Item item;
        item.kind = Item::Value;
        item.expr = std::move(e);
        applySelectors(item);
        return toExpr(std::move(item));
    }
    // The operand comes from parseFactor, so "-a * b" means (-a) * b. A Variant operand is left to
    // a runtime unary. Unary '+' only checks that the operand is numeric and returns it unchanged.
    case Tok::Minus:
    case Tok::Plus: {
        next();
        ExprPtr e = parseFactor();
        if (e->type->kind == Kind::Variant)
            return at.kind == Tok::Plus ? std::move(e) : makeVariantUnary(false, std::move(e));
        if (!isIntegerType(e->type) && !isRealType(e->type))
            errorAt(at.row, at.col, QStringLiteral("Type mismatch: number expected"));
        if (at.kind == Tok::Plus)
            return e;
        // Negating an integer happens in the type integerResult gives for the operand paired with
        // Integer, and the operand is coerced to that type first. Real operands keep their own
        // type.
        const Type *t =
            e->type->kind == Kind::Integer ? integerResult(e->type, bt.integerT) : e->type;
        if (t != e->type)
            e = coerce(std::move(e), t);
        // Constness is read before the operand is moved into the node. A constant operand lets the
        // negation be folded at compile time.
        const bool c = e->isConst();
        ExprPtr u = makeUnary(false, std::move(e), t);
        u->row = at.row;
        u->col = at.col;
        return c ? fold(std::move(u)) : std::move(u);
    }
    // '@' accepts only a script routine. It yields that routine's index typed with its procedural
    // type, and no call is made.
    case Tok::At: {
        next();
        const Token n = tok();
        expectIdent();
        const Symbol *s = lookup(n.lower);
        if (!s || s->kind != Symbol::ScriptRoutine)
            errorAt(n.row, n.col, QStringLiteral("Script routine expected after '@'"));
        auto p = std::make_unique<ProcValueExpr>();
        p->routine = s->routine->index;
        p->type = procTypeOf(*s->routine);
        p->row = at.row;
        p->col = at.col;
        return p;
    }
    // Set constructor such as [a, b..c]. The first element fixes the element type, and every later
    // element and range end is coerced to it. An empty [] leaves the element type null.
    case Tok::LBracket: {
        next();
        auto set = std::make_unique<SetCtorExpr>();
        set->row = at.row;
        set->col = at.col;
        const Type *elem = nullptr;
        bool allConst = true;
        if (tok().kind != Tok::RBracket) {
            do {
                ExprPtr first = parseExpr();
                if (!isOrdinal(first->type))
                    errorAt(first->row, first->col, QStringLiteral("Ordinal expression expected"));
                if (!elem)
                    elem = first->type;
                first = coerce(std::move(first), elem);
                ExprPtr last;
                if (accept(Tok::DotDot))
                    last = coerce(parseExpr(), elem);
                // The set is folded only if every bound of every range is constant.
                allConst = allConst && first->isConst() && (!last || last->isConst());
                set->ranges.emplace_back(std::move(first), std::move(last));
            } while (accept(Tok::Comma));
        }
        expect(Tok::RBracket, "']'");
        // Each constructor gets a new set type from the arena, with the element type found above.
        Type *t = m_arena.make(Kind::Set);
        t->elem = elem;
        set->type = t;
        return allConst ? fold(std::move(set)) : std::move(set);
    }
    case Tok::Ident:
        // 'not' takes a Boolean or an integer, and the result keeps the operand's type. Variant
        // operands are negated at runtime. Constant operands fold like unary minus.
        if (at.is("not")) {
            next();
            ExprPtr e = parseFactor();
            if (e->type->kind == Kind::Variant)
                return makeVariantUnary(true, std::move(e));
            if (e->type->kind != Kind::Boolean && !isIntegerType(e->type))
                errorAt(at.row, at.col,
                        QStringLiteral("Type mismatch: Boolean or integer expected"));
            const bool c = e->isConst();
            const Type *t = e->type;
            ExprPtr u = makeUnary(true, std::move(e), t);
            u->row = at.row;
            u->col = at.col;
            return c ? fold(std::move(u)) : std::move(u);
        }
        // nil is a constant of the nil type built from the default Value.
        if (at.is("nil")) {
            next();
            return constant(bt.nilT, v, at.row, at.col);
        }
        // A reserved word cannot start a factor, so it breaks out to the "Expression expected"
        // error.
        if (isReservedWord(at.lower))
            break;
        // Any other identifier is a designator. toExpr turns the final Item into a value, calling
        // routines that were named without parentheses and reading properties.
        return toExpr(parseDesignator());
    // The lexer reports its errors as tokens whose text is the message.
    case Tok::Error:
        error(at.text);
    default:
        break;
    }
    if (at.kind == Tok::End)
        error(QStringLiteral("Unexpected end of file"));
    error(QStringLiteral("Expression expected but %1 found")
              .arg(at.kind == Tok::Ident ? QLatin1Char('\'') + at.text + QLatin1Char('\'')
                                         : QStringLiteral("symbol")));
}

// An expression for a place that expects `expected`: a bare routine name becomes a procedure
// value when a procedural type is expected.
ExprPtr Compiler::parseExprFor(const Type *expected)
{
    // The special case applies only when a procedural type is expected and the next identifier is
    // a script routine not followed by '(' or '.'. Then "Callback := MyProc" yields a procedure
    // value, while "MyProc(1)" or "MyProc.X" still parses as an ordinary expression.
    if (expected && expected->kind == Kind::Proc && tok().kind == Tok::Ident) {
        const Tok after = peekTok().kind;
        const Symbol *s = lookup(tok().lower);
        if (s && s->kind == Symbol::ScriptRoutine && after != Tok::LParen && after != Tok::Dot) {
            const Token at = tok();
            next();
            auto p = std::make_unique<ProcValueExpr>();
            p->routine = s->routine->index;
            p->type = procTypeOf(*s->routine);
            p->row = at.row;
            p->col = at.col;
            return p;
        }
    }
    return parseExpr();
}

// ---- designators

ExprPtr Compiler::variableExpr(const Symbol &s)
{
    // Globals are addressed by slot whatever the byRef and readOnly flags say. By-reference locals
    // become LocalRef, writable unless readOnly. Other locals become LocalVar, marked constant
    // when readOnly.
    if (s.global) {
        auto g = std::make_unique<GlobalVar>();
        g->slot = s.slot;
        g->type = s.type;
        return g;
    }
    if (s.byRef) {
        auto r = std::make_unique<LocalRef>();
        r->slot = s.slot;
        r->type = s.type;
        r->writable = !s.readOnly;
        return r;
    }
    auto l = std::make_unique<LocalVar>();
    l->slot = s.slot;
    l->type = s.type;
    l->constant = s.readOnly;
    return l;
}

// Builds a throwaway local Symbol, with global left false, so a 'with' subject is always read from
// a frame slot, through a reference when byRef is set.
ExprPtr Compiler::withSlotExpr(int slot, bool byRef, const Type *type)
{
    Symbol s;
    s.slot = slot;
    s.byRef = byRef;
    s.type = type;
    return variableExpr(s);
}

// 'with' scopes are searched from innermost to outermost before the ordinary symbols. A matching
// record field (case-insensitive), class property, class method or "Free" of the nearest 'with'
// therefore shadows outer scopes and all declared names.
Compiler::Item Compiler::identifierItem(const Token &t)
{
    Item item;
    item.row = t.row;
    item.col = t.col;
    item.name = t.text;
    for (auto w = m_with.rbegin(); w != m_with.rend(); ++w) {
        bool member = false;
        if (w->type->kind == Kind::Record) {
            for (const Field &f : w->type->fields)
                member = member || f.name.compare(t.text, Qt::CaseInsensitive) == 0;
        } else if (w->type->kind == Kind::Class) {
            member = w->type->cls->findProperty(t.lower) || w->type->cls->findMethod(t.lower) ||
                     t.lower == QLatin1String("free");
        }
        if (member)
            return memberItem(withSlotExpr(w->slot, w->byRef, w->type), t);
    }
    // Only after no 'with' scope claims the name is the symbol table consulted. An unknown name
    // stops compilation.
    const Symbol *s = lookup(t.lower);
    if (!s)
        errorAt(t.row, t.col, QStringLiteral("Unknown identifier '%1'").arg(t.text));
    // Only variables that are locals of the routine being compiled are recorded as used, for the
    // routine's notes on unused locals.
    if (s->kind == Symbol::Var && m_locals.contains(t.lower))
        m_usedLocals.insert(t.lower);
    switch (s->kind) {
    case Symbol::Var:
        item.kind = Item::Value;
        item.expr = variableExpr(*s);
        break;
    case Symbol::Const:
        item.kind = Item::Value;
        item.expr = constant(s->type, s->value, t.row, t.col);
        break;
    case Symbol::TypeName:
        item.kind = Item::TypeRef;
        item.type = s->type;
        break;
    case Symbol::ScriptRoutine:
        item.kind = Item::Routine;
        item.routine = s->routine;
        break;
    case Symbol::HostRoutine:
        item.kind = Item::HostFunc;
        item.host = s->slot;
        break;
    case Symbol::HostVariable: {
        auto h = std::make_unique<HostVar>();
        h->slot = s->slot;
        h->type = s->type;
        item.kind = Item::Value;
        item.expr = std::move(h);
        break;
    }
    case Symbol::Builtin:
        item.kind = Item::Intrinsic;
        item.intrinsic = s->intrinsic;
        break;
    }
    // Only value items carry an expression, and it gets the identifier's position for later
    // messages.
    if (item.expr) {
        item.expr->row = t.row;
        item.expr->col = t.col;
    }
    return item;
}

// Resolves ".name" on a subject expression. For a record it looks up a field (case-insensitive),
// and for a class it looks up a property, then a non-constructor method, then Free. A property
// therefore shadows a method of the same name, and any miss is an error.
Compiler::Item Compiler::memberItem(ExprPtr subject, const Token &t)
{
    Item item;
    item.row = t.row;
    item.col = t.col;
    item.name = t.text;
    const Type *st = subject->type;
    if (st->kind == Kind::Record) {
        for (size_t i = 0; i < st->fields.size(); ++i) {
            if (st->fields[i].name.compare(t.text, Qt::CaseInsensitive) == 0) {
                auto f = std::make_unique<FieldExpr>();
                f->row = t.row;
                f->col = t.col;
                f->type = st->fields[i].type;
                f->index = int(i);
                // Rootedness is taken from the subject before the subject is moved into the field
                // node.
                f->rooted = isRooted(subject.get());
                f->rec = std::move(subject);
                item.kind = Item::Value;
                item.expr = std::move(f);
                return item;
            }
        }
    } else if (st->kind == Kind::Class) {
        if (const Property *p = st->cls->findProperty(t.lower)) {
            item.kind = Item::Property;
            item.property = p;
            item.expr = std::move(subject);
            return item;
        }
        if (const Method *m = st->cls->findMethod(t.lower); m && !m->constructor) {
            item.kind = Item::Method;
            item.method = m;
            item.expr = std::move(subject);
            return item;
        }
        if (t.lower == QLatin1String("free")) {
            item.kind = Item::Intrinsic;
            item.intrinsic = Intrinsic::Free;
            item.expr = std::move(subject);
            return item;
        }
    } else {
        errorAt(t.row, t.col,
                QStringLiteral("Record or class type required before '.%1'").arg(t.text));
    }
    errorAt(t.row, t.col, QStringLiteral("Unknown identifier '%1'").arg(t.text));
}

// Consumes the leading identifier, resolves it, then applies every postfix selector that follows.
Compiler::Item Compiler::parseDesignator()
{
    const Token t = tok();
    next();
    Item item = identifierItem(t);
    applySelectors(item);
    return item;
}

// Applies postfix selectors ('.', '[', '(') until none follows. Each round rewrites the item, and
// the item's current kind decides what the selector means.
void Compiler::applySelectors(Item &item)
{
    for (;;) {
        const Token at = tok();
        if (at.kind == Tok::Dot) {
            next();
            const Token m = tok();
            if (m.kind != Tok::Ident)
                error(QStringLiteral("Identifier expected after '.'"));
            next();
            // A type name followed by '.' allows only "Create" or a declared constructor. The
            // method stays null for "Create" without a matching constructor, and callItem then
            // builds a default construction of createClass.
            if (item.kind == Item::TypeRef) {
                if (item.type->kind != Kind::Class)
                    errorAt(m.row, m.col, QStringLiteral("Unknown identifier '%1'").arg(m.text));
                const Method *ctor = item.type->cls->findMethod(m.lower);
                if (m.lower != QLatin1String("create") && !(ctor && ctor->constructor))
                    errorAt(m.row, m.col, QStringLiteral("Unknown identifier '%1'").arg(m.text));
                Item c;
                c.kind = Item::Method;
                c.method = ctor && ctor->constructor ? ctor : nullptr;
                c.createClass = item.type->cls;
                c.name = m.text;
                c.row = m.row;
                c.col = m.col;
                item = std::move(c);
                continue;
            }
            // Any other item becomes a value first. A routine name here is therefore called
            // without arguments, as in GetObj.Name.
            item = memberItem(toExpr(std::move(item)), m);
            continue;
        }
        if (at.kind == Tok::LBracket) {
            next();
            // An indexed property not yet indexed reads exactly as many comma-separated indexes as
            // it declares, each coerced to its declared type. A wrong count ends in a ',' or ']'
            // error.
            if (item.kind == Item::Property && !item.property->indexTypes.empty() &&
                item.indexes.empty()) {
                for (size_t i = 0; i < item.property->indexTypes.size(); ++i) {
                    if (i)
                        expect(Tok::Comma, "','");
                    item.indexes.push_back(coerce(parseExpr(), item.property->indexTypes[i]));
                }
                expect(Tok::RBracket, "']'");
                continue;
            }
            // Otherwise the item is evaluated, and a class with a default property turns obj[i]
            // into a read of that property with index i.
            ExprPtr base = toExpr(std::move(item));
            if (base->type->kind == Kind::Class && !base->type->cls->defaultProperty.isEmpty()) {
                Item p;
                p.kind = Item::Property;
                p.property = base->type->cls->findProperty(base->type->cls->defaultProperty);
                p.expr = std::move(base);
                p.row = at.row;
                p.col = at.col;
                for (size_t i = 0; i < p.property->indexTypes.size(); ++i) {
                    if (i)
                        expect(Tok::Comma, "','");
                    p.indexes.push_back(coerce(parseExpr(), p.property->indexTypes[i]));
                }
                expect(Tok::RBracket, "']'");
                item = std::move(p);
                continue;
            }
            // a[i, j] is handled as a[i][j]: each index applies to the result of the previous one.
            do {
                const Type *bt = base->type;
                ExprPtr index = parseExpr();
                if (isStringType(bt)) {
                    auto c = std::make_unique<CharAtExpr>();
                    c->wide = bt->kind == Kind::WideString;
                    c->type = c->wide ? builtins().wideCharT : builtins().charT;
                    // String indexing yields a Char or WideChar read, with the index coerced to
                    // Int64.
                    c->index = coerce(std::move(index), builtins().int64T);
                    // Widening to Int64 changes no value: read the index itself.
                    if (auto *w = dynamic_cast<ConvExpr *>(c->index.get());
                        w && w->op == Conv::Wrap && w->type->bits == 64)
                        c->index = std::move(w->src);
                    c->str = std::move(base);
                    c->row = at.row;
                    c->col = at.col;
                    base = std::move(c);
                } else if (bt->kind == Kind::StaticArray || bt->kind == Kind::DynArray ||
                           bt->kind == Kind::OpenArray || bt->kind == Kind::ArrayOfConst) {
                    // Only static arrays carry a low bound, which goes into the node. Their index
                    // is coerced to the declared index type, or to its own type when none is
                    // declared. Other arrays keep low at 0.
                    int64_t low = 0;
                    if (bt->kind == Kind::StaticArray) {
                        low = bt->low;
                        const Type *indexType = bt->index ? bt->index : index->type;
                        index = coerce(std::move(index), indexType); // the type before the move
                    }
                    if (!isOrdinal(index->type))
                        errorAt(index->row, index->col, QStringLiteral("Ordinal index expected"));
                    // Elements of an array of const are read as Variant.
                    const Type *elem =
                        bt->kind == Kind::ArrayOfConst ? builtins().variantT : bt->elem;
                    const bool rooted = isRooted(base.get());
                    // Element types with a packed representation need their own indexing node.
                    if (packOf(elem) != Pack::None) {
                        auto e = std::make_unique<PackedIndexExpr>();
                        e->type = elem;
                        e->low = low;
                        e->rooted = rooted;
                        e->index = std::move(index);
                        e->base = std::move(base);
                        e->row = at.row;
                        e->col = at.col;
                        base = std::move(e);
                    } else {
                        auto e = std::make_unique<IndexExpr>();
                        e->type = elem;
                        e->low = low;
                        e->rooted = rooted;
                        e->index = std::move(index);
                        e->base = std::move(base);
                        e->row = at.row;
                        e->col = at.col;
                        base = std::move(e);
                    }
                } else {
                    errorAt(at.row, at.col, QStringLiteral("Array type required"));
                }
            } while (accept(Tok::Comma));
            expect(Tok::RBracket, "']'");
            // The item is reset so that fields from the previous kind do not remain.
            item = Item();
            item.kind = Item::Value;
            item.expr = std::move(base);
            continue;
        }
        if (at.kind == Tok::LParen) {
            // TypeName(expr) is a cast, not a call.
            if (item.kind == Item::TypeRef) {
                next();
                ExprPtr e = parseExpr();
                expect(Tok::RParen, "')'");
                ExprPtr c = castTo(item.type, std::move(e));
                item = Item();
                item.kind = Item::Value;
                item.expr = std::move(c);
                continue;
            }
            // A property holding a procedure and taking no indexes is read first, so
            // obj.OnEvent(x) calls the stored procedure.
            if (item.kind == Item::Property && item.property->type->kind == Kind::Proc &&
                item.property->indexTypes.empty()) {
                ExprPtr value = toExpr(std::move(item));
                item = Item();
                item.kind = Item::Value;
                item.expr = std::move(value);
            }
            // Any procedural value followed by '(' is called through the value, with arguments
            // checked against the type's signature.
            if (item.kind == Item::Value && item.expr->type->kind == Kind::Proc) {
                const Type *pt = item.expr->type;
                auto call = std::make_unique<CallProcValueExpr>();
                call->args = parseArgs(pt->sig, QStringLiteral("procedure"));
                call->proc = std::move(item.expr);
                call->type = pt->sig.result ? pt->sig.result : builtins().voidT;
                call->row = at.row;
                call->col = at.col;
                item.expr = std::move(call);
                continue;
            }
            // A plain value or an indexed property cannot be followed by '('. Routines, host
            // functions, methods and intrinsics go on to callItem.
            if (item.kind == Item::Value || item.kind == Item::Property)
                error(QStringLiteral("Routine expected before '('"));
            ExprPtr call = callItem(item);
            item = Item();
            item.kind = Item::Value;
            item.expr = std::move(call);
            continue;
        }
        return;
    }
}

// Arguments are matched to parameters by position. Array-of-const parameters take a [..] literal
// with items coerced to Variant, or an existing array of const. var/out parameters need a variable
// of identical type. Open arrays take any array with the same element type. Value parameters are
// coerced.
std::vector<ExprPtr> Compiler::parseArgs(const Signature &sig, const QString &name)
{
    std::vector<ExprPtr> args;
    const Token start = tok();
    // With no '(' and with "()" alike, no explicit arguments are read.
    if (accept(Tok::LParen) && !accept(Tok::RParen)) {
        do {
            // The count is checked before sig.params is indexed, so extra arguments stop with an
            // error.
            if (args.size() >= sig.params.size())
                error(QStringLiteral("Too many actual parameters for '%1'").arg(name));
            const Param &p = sig.params[args.size()];
            if (p.type->kind == Kind::ArrayOfConst) {
                const Token at = tok();
                if (at.kind != Tok::LBracket) { // an `array of const` parameter passed on
                    ExprPtr e = parseExpr();
                    if (e->type->kind != Kind::ArrayOfConst)
                        errorAt(
                            e->row, e->col,
                            QStringLiteral("Type mismatch: array of const expected but %1 found")
                                .arg(typeName(e->type)));
                    args.push_back(std::move(e));
                    continue;
                }
                expect(Tok::LBracket, "'['");
                auto list = std::make_unique<ArrayOfConstExpr>();
                list->type = p.type;
                list->row = at.row;
                list->col = at.col;
                if (!accept(Tok::RBracket)) {
                    do {
                        list->items.push_back(coerce(parseExpr(), builtins().variantT));
                    } while (accept(Tok::Comma));
                    expect(Tok::RBracket, "']'");
                }
                args.push_back(std::move(list));
                continue;
            }
            ExprPtr e = parseExprFor(p.type);
            if (p.byRef() || p.type->kind == Kind::OpenArray) {
                if (p.type->kind == Kind::OpenArray) {
                    const Type *t = e->type;
                    if (!((t->kind == Kind::DynArray || t->kind == Kind::StaticArray ||
                           t->kind == Kind::OpenArray) &&
                          sameType(t->elem, p.type->elem)))
                        errorAt(e->row, e->col,
                                QStringLiteral("Type mismatch: %1 expected but %2 found")
                                    .arg(typeName(p.type), typeName(t)));
                    if (p.byRef() && !e->isLValue())
                        errorAt(e->row, e->col, QStringLiteral("Variable required"));
                } else {
                    if (!e->isLValue())
                        errorAt(e->row, e->col, QStringLiteral("Variable required"));
                    if (!sameType(e->type, p.type))
                        errorAt(e->row, e->col,
                                QStringLiteral("Types of actual and formal var parameters must be "
                                               "identical: %1 expected but %2 found")
                                    .arg(typeName(p.type), typeName(e->type)));
                }
                args.push_back(std::move(e));
            } else {
                args.push_back(coerce(std::move(e), p.type));
            }
        } while (accept(Tok::Comma));
        expect(Tok::RParen, "')'");
    }
    // Parameters left out take their declared defaults.
    while (args.size() < sig.params.size() && sig.params[args.size()].defaultValue &&
           !sig.params[args.size()].byRef()) {
        const Param &p = sig.params[args.size()];
        auto value = std::make_unique<ConstExpr>();
        value->v = *p.defaultValue;
        value->type = p.type;
        // Default values are placed at the token where the argument list began.
        value->row = start.row;
        value->col = start.col;
        args.push_back(std::move(value));
    }
    if (args.size() < sig.params.size())
        errorAt(start.row, start.col,
                QStringLiteral("Not enough actual parameters for '%1'").arg(name));
    return args;
}

// Builds the call node for the item's kind and reads its argument list. It is reached from
// applySelectors on '(' and from toExpr for bare names, where parseArgs finds no '(' and uses
// defaults alone.
ExprPtr Compiler::callItem(Item &item)
{
    const BuiltinTypes &bt = builtins();
    switch (item.kind) {
    case Item::Routine: {
        auto call = std::make_unique<CallScriptExpr>();
        call->routine = item.routine;
        call->args = parseArgs(item.routine->sig, item.routine->name);
        call->planArgs();
        call->type = item.routine->sig.result ? item.routine->sig.result : bt.voidT;
        call->row = item.row;
        call->col = item.col;
        return call;
    }
    case Item::HostFunc: {
        const HostRoutine &h = m_registry.functionList[size_t(item.host)];
        auto call = std::make_unique<CallHostExpr>();
        call->fn = &h.fn;
        call->sig = &h.sig;
        call->name = h.name;
        call->args = parseArgs(h.sig, h.name);
        call->type = h.sig.result ? h.sig.result : bt.voidT;
        call->row = item.row;
        call->col = item.col;
        return call;
    }
    case Item::Method: {
        // Default construction accepts only empty parentheses. Anything inside them fails the ')'
        // check.
        if (!item.method) { // TObject.Create
            if (tok().kind == Tok::LParen) {
                next();
                expect(Tok::RParen, "')'");
            }
            auto c = std::make_unique<DefaultCreateExpr>();
            c->cls = item.createClass;
            c->type = item.createClass->type;
            c->row = item.row;
            c->col = item.col;
            return c;
        }
        auto call = std::make_unique<CallHostExpr>();
        call->fn = &item.method->fn;
        call->sig = &item.method->sig;
        call->name = item.method->name;
        call->args = parseArgs(item.method->sig, item.method->name);
        call->self = std::move(item.expr);
        call->createClass = item.createClass;
        // A constructor call is typed as the class being created, whatever result its signature
        // declares.
        call->type = item.createClass
                         ? item.createClass->type
                         : (item.method->sig.result ? item.method->sig.result : bt.voidT);
        call->row = item.row;
        call->col = item.col;
        return call;
    }
    case Item::Intrinsic:
        return compileIntrinsic(item);
    default:
        errorAt(item.row, item.col, QStringLiteral("Routine expected"));
    }
}

// Turns an Item into a value expression. Call kinds are called, with only default arguments if no
// '(' follows. Properties are read through their getter. Type names are rejected.
ExprPtr Compiler::toExpr(Item item)
{
    switch (item.kind) {
    case Item::Value:
        return std::move(item.expr);
    case Item::Routine:
    case Item::HostFunc:
    case Item::Method:
    case Item::Intrinsic:
        return callItem(item);
    case Item::Property: {
        const Property *p = item.property;
        if (!p->getter)
            errorAt(item.row, item.col, QStringLiteral("Property '%1' is write-only").arg(p->name));
        // A property must have all its indexes, so a bare use of an indexed property is an error.
        if (item.indexes.size() != p->indexTypes.size())
            errorAt(item.row, item.col,
                    QStringLiteral("Property '%1' needs an index").arg(p->name));
        auto call = std::make_unique<CallHostExpr>();
        call->fn = &p->getter;
        call->name = p->name;
        call->self = std::move(item.expr);
        call->args = std::move(item.indexes);
        // The getter receives the index argument types, alongside the owning object as self.
        call->argTypes = p->indexTypes;
        call->type = p->type;
        call->row = item.row;
        call->col = item.col;
        return call;
    }
    case Item::TypeRef:
        errorAt(item.row, item.col,
                QStringLiteral("Expression expected but type '%1' found").arg(typeName(item.type)));
    default:
        errorAt(item.row, item.col, QStringLiteral("Expression expected"));
    }
}

} // namespace Mq::Platform::Script::Internal
