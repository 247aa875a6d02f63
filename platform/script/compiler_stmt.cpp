// SPDX-License-Identifier: GPL-3.0-or-later
// Statements.
#include "compiler.h"

namespace Mq::Platform::Script::Internal {

// Parses Pascal-style statements into statement nodes by recursive descent. parseStatement
// dispatches on the leading word to one parser per construct. Compound bodies, repeat bodies, try
// parts and case else parts go through parseStatementList, which collects statements separated by
// ';' and checks for a terminator word. The counters m_depth, m_loopDepth and m_exceptDepth are
// raised and lowered in pairs around the bodies they cover, and m_with holds the active with
// subjects. Assignments are specialised by target into setter calls, character stores, packed
// stores, integer assignments, string appends or general assignments; stmt<T> stamps each node
// with the position of its first token.
template <class T> std::unique_ptr<T> Compiler::stmt(const Token &at)
{
    auto s = std::make_unique<T>();
    s->row = at.row;
    s->col = at.col;
    s->offset = at.offset;
    return s;
}

StmtPtr Compiler::parseStatement()
{
    // Bounds recursion depth. The Guard below restores m_depth on every return from this function,
    // including the early ones.
    if (++m_depth > kMaxNesting)
        error(QStringLiteral("Statement nested too deeply"));
    struct Guard
    {
        int &d;
        ~Guard() { --d; }
    } guard{m_depth};
    const Token at = tok();
    if (at.kind == Tok::Error)
        error(at.text);
    // A statement starting with '(' can only be a parenthesised cast followed by a call or
    // assignment, as in the example.
    if (at.kind == Tok::LParen) // (Obj as TStringList).Free;
        return parseAssignmentOrCall();
    if (at.kind == Tok::Ident) {
        if (at.is("begin"))
            return parseCompound();
        if (at.is("if"))
            return parseIf();
        if (at.is("while"))
            return parseWhile();
        if (at.is("repeat"))
            return parseRepeat();
        if (at.is("for"))
            return parseFor();
        if (at.is("case"))
            return parseCase();
        if (at.is("try"))
            return parseTry();
        if (at.is("with"))
            return parseWith();
        if (at.is("raise"))
            return parseRaise();
        // exit, break and continue become flow statements only when no user symbol shadows them; a
        // variable or routine with one of these names falls through to assignment or call parsing.
        if (at.is("exit") || at.is("break") || at.is("continue")) {
            const Symbol *s = lookup(at.lower);
            if (!s || s->kind == Symbol::Builtin) {
                next();
                auto f = stmt<FlowStmt>(at);
                if (at.is("exit")) {
                    f->flow = Flow::Exit;
                } else {
                    // m_loopDepth is raised by while, repeat and for bodies, so break or continue
                    // at depth 0 is reported.
                    if (m_loopDepth == 0)
                        errorAt(at.row, at.col, QStringLiteral("'%1' outside a loop").arg(at.text));
                    f->flow = at.is("break") ? Flow::Break : Flow::Continue;
                }
                return f;
            }
        }
        // Any other unreserved identifier starts an assignment or call. A reserved word such as
        // end, else or until yields an EmptyStmt without consuming the token, which lets "begin
        // end" and a trailing ';' parse.
        if (!isReservedWord(at.lower))
            return parseAssignmentOrCall();
    }
    return stmt<EmptyStmt>(at);
}

std::unique_ptr<BlockStmt> Compiler::parseCompound()
{
    const Token at = tok();
    expectWord("begin");
    StmtPtr list = parseStatementList({"end"});
    expectWord("end");
    // parseStatementList always builds a BlockStmt, so the downcast holds; the position is moved
    // to the 'begin' token.
    auto *block = static_cast<BlockStmt *>(list.release());
    block->row = at.row;
    block->col = at.col;
    return std::unique_ptr<BlockStmt>(block);
}

StmtPtr Compiler::parseStatementList(std::initializer_list<const char *> terminators)
{
    auto block = stmt<BlockStmt>(tok());
    for (;;) {
        StmtPtr s = parseStatement();
        // Empty statements produced by ";;" or a trailing ';' are dropped from the block.
        if (!dynamic_cast<EmptyStmt *>(s.get()))
            block->body.push_back(std::move(s));
        if (!accept(Tok::Semicolon))
            break;
    }
    // On success the terminator is left unconsumed, so the caller's expectWord can match it.
    for (const char *t : terminators)
        if (tok().is(t))
            return block;
    if (tok().kind == Tok::Error)
        error(tok().text);
    const Token &t = tok();
    const QString found = t.kind == Tok::End     ? QStringLiteral("end of file")
                          : t.kind == Tok::Ident ? QLatin1Char('\'') + t.text + QLatin1Char('\'')
                                                 : QStringLiteral("symbol");
    // A word that can begin a statement follows one that ended without its ';'.
    static const QStringList statementWords{
        QStringLiteral("begin"), QStringLiteral("if"),     QStringLiteral("while"),
        QStringLiteral("for"),   QStringLiteral("repeat"), QStringLiteral("case"),
        QStringLiteral("try"),   QStringLiteral("with"),   QStringLiteral("raise")};
    // An unreserved identifier or a statement keyword right after a statement means its ';' is
    // missing: "x := 1 y := 2" reports "';' expected but 'y' found".
    if (t.kind == Tok::Ident && (!isReservedWord(t.lower) || statementWords.contains(t.lower)))
        error(QStringLiteral("';' expected but %1 found").arg(found));
    // Other reserved words and end of file report the first terminator: "begin x := 1 until" gives
    // "'end' expected but 'until' found".
    if (t.kind == Tok::Ident || t.kind == Tok::End)
        error(QStringLiteral("'%1' expected but %2 found")
                  .arg(QLatin1String(*terminators.begin()), found));
    error(QStringLiteral("';' expected but %1 found").arg(found));
}

StmtPtr Compiler::parseAssignmentOrCall()
{
    const Token at = tok();
    ExprPtr target;
    Item item;
    // Inside a function, its own name followed by ':=' writes to the result slot, and
    // m_resultByName records that this form was used. Without ':=' the name goes through normal
    // designator parsing.
    if (m_routine && m_routine->resultSlot >= 0 && at.lower == m_routine->name.toLower() &&
        peekTok().kind == Tok::Assign) {
        next();
        m_resultByName = true;
        auto r = std::make_unique<LocalVar>();
        r->slot = m_routine->resultSlot;
        r->type = m_routine->sig.result;
        item.kind = Item::Value;
        item.expr = std::move(r);
    } else if (accept(Tok::LParen)) {
        item.kind = Item::Value;
        item.expr = parseExpr();
        item.row = at.row;
        item.col = at.col;
        expect(Tok::RParen, "')'");
        applySelectors(item);
    } else {
        item = parseDesignator();
    }
    const Token assign = tok();
    if (!accept(Tok::Assign)) {
        // A procedural value with no ':=' is called, and its arguments are parsed against the
        // procedure type's signature.
        if (item.kind == Item::Value && item.expr->type->kind == Kind::Proc) {
            auto call = std::make_unique<CallProcValueExpr>();
            call->args = parseArgs(item.expr->type->sig, QStringLiteral("procedure"));
            call->type =
                item.expr->type->sig.result ? item.expr->type->sig.result : builtins().voidT;
            call->proc = std::move(item.expr);
            auto s = stmt<ExprStmt>(at);
            s->expr = std::move(call);
            return s;
        }
        const bool isCall = item.kind == Item::Routine || item.kind == Item::HostFunc ||
                            item.kind == Item::Method || item.kind == Item::Intrinsic;
        ExprPtr e = toExpr(std::move(item));
        // Without ':=' the statement must be a call. A bare variable or constant reports "':='
        // expected" at the token where the assignment should have been.
        if (!isCall && !dynamic_cast<CallScriptExpr *>(e.get()) &&
            !dynamic_cast<CallHostExpr *>(e.get()) && !dynamic_cast<CallProcValueExpr *>(e.get()) &&
            !dynamic_cast<IntrinsicExpr *>(e.get()) && !dynamic_cast<DefaultCreateExpr *>(e.get()))
            errorAt(assign.row, assign.col,
                    QStringLiteral("':=' expected but %1 found")
                        .arg(assign.kind == Tok::Ident
                                 ? QLatin1Char('\'') + assign.text + QLatin1Char('\'')
                                 : QStringLiteral("symbol")));
        auto s = stmt<ExprStmt>(at);
        s->expr = std::move(e);
        return s;
    }
    // Assigning to a property becomes a call to its setter, passing any index arguments followed
    // by the coerced value. A missing setter or a wrong index count is reported.
    if (item.kind == Item::Property) {
        const Property *p = item.property;
        if (!p->setter)
            errorAt(at.row, at.col, QStringLiteral("Property '%1' is read-only").arg(p->name));
        if (item.indexes.size() != p->indexTypes.size())
            errorAt(at.row, at.col, QStringLiteral("Property '%1' needs an index").arg(p->name));
        auto call = std::make_unique<CallHostExpr>();
        call->fn = &p->setter;
        call->name = p->name;
        call->self = std::move(item.expr);
        call->args = std::move(item.indexes);
        call->args.push_back(coerce(parseExprFor(p->type), p->type));
        call->argTypes = p->indexTypes;
        call->argTypes.push_back(p->type);
        call->type = builtins().voidT;
        call->row = at.row;
        call->col = at.col;
        auto s = stmt<ExprStmt>(at);
        s->expr = std::move(call);
        return s;
    }
    target = toExpr(std::move(item));
    // "S[i] := c" becomes a SetCharStmt, which needs the string itself to be assignable. Its index
    // and string are moved out of the CharAtExpr.
    if (auto *c = dynamic_cast<CharAtExpr *>(target.get())) {
        if (!c->str->isLValue())
            errorAt(at.row, at.col, QStringLiteral("Left side cannot be assigned to"));
        auto s = stmt<SetCharStmt>(at);
        s->wide = c->wide;
        s->value = coerce(parseExpr(), c->type);
        s->index = std::move(c->index);
        s->str = std::move(c->str);
        return s;
    }
    if (!target->isLValue())
        errorAt(at.row, at.col, QStringLiteral("Left side cannot be assigned to"));
    // The target type is passed to parseExprFor before the value is coerced to it.
    ExprPtr value = coerce(parseExprFor(target->type), target->type);
    const Kind k = target->type->kind;
    // The store takes over the PackedIndexExpr by releasing target and resetting s->target with
    // the same pointer, so the node has exactly one owner. s->real marks a Real element.
    if (auto *packed = dynamic_cast<PackedIndexExpr *>(target.get())) {
        auto s = stmt<StorePackedStmt>(at);
        s->real = k == Kind::Real;
        s->value = std::move(value);
        target.release();
        s->target.reset(packed);
        return s;
    }
    // Ordinal and Currency targets take the integer path, and a local target's slot is recorded in
    // the statement.
    if (isOrdinal(target->type) || k == Kind::Currency) {
        auto s = stmt<AssignIntStmt>(at);
        if (const auto *local = dynamic_cast<const LocalVar *>(target.get()))
            s->localSlot = local->slot;
        s->target = std::move(target);
        s->value = std::move(value);
        return s;
    }
    if (isStringType(target->type)) {
        // S := S + A + B ...: the left spine of the sum starts with the target itself.
        std::vector<BinaryExpr *> spine;
        Expr *leftmost = value.get();
        // Walks down the left operands while each node is an Add with the same type as the whole
        // value. For "S := S + A + B" the value is ((S + A) + B), the spine holds the outer then
        // the inner node, and leftmost ends at S.
        while (auto *b = dynamic_cast<BinaryExpr *>(leftmost)) {
            if (b->op != Op::Add || b->type != value->type)
                break;
            spine.push_back(b);
            leftmost = b->a.get();
        }
        // When the leftmost operand is the target itself, an AppendStmt is built. Walking the
        // spine in reverse takes the right operands in source order, A then B; otherwise the code
        // falls through to a plain assignment.
        if (!spine.empty() && sameLValue(target.get(), leftmost)) {
            auto s = stmt<AppendStmt>(at);
            s->wide = k == Kind::WideString;
            for (auto it = spine.rbegin(); it != spine.rend(); ++it)
                s->pieces.push_back(std::move((*it)->b));
            s->target = std::move(target);
            return s;
        }
    }
    auto s = stmt<AssignStmt>(at);
    // Records and static arrays are flagged for cloning, so the target receives its own copy of
    // the value.
    s->cloneValue = k == Kind::Record || k == Kind::StaticArray;
    s->target = std::move(target);
    s->value = std::move(value);
    return s;
}

StmtPtr Compiler::parseIf()
{
    const Token at = tok();
    next();
    auto s = stmt<IfStmt>(at);
    s->cond = coerce(parseExpr(), builtins().booleanT);
    expectWord("then");
    s->then = parseStatement();
    // A dangling else binds to the nearest if, because the inner parseStatement consumes it first.
    if (acceptWord("else"))
        s->otherwise = parseStatement();
    return s;
}

StmtPtr Compiler::parseWhile()
{
    const Token at = tok();
    next();
    auto s = stmt<WhileStmt>(at);
    s->cond = coerce(parseExpr(), builtins().booleanT);
    expectWord("do");
    // The loop depth covers only the body, so break inside the condition would be rejected.
    ++m_loopDepth;
    s->body = parseStatement();
    --m_loopDepth;
    return s;
}

StmtPtr Compiler::parseRepeat()
{
    const Token at = tok();
    next();
    auto s = stmt<RepeatStmt>(at);
    ++m_loopDepth;
    // The repeat body is a statement list ended by until; the condition after it is parsed outside
    // the loop depth.
    s->body = parseStatementList({"until"});
    --m_loopDepth;
    expectWord("until");
    s->cond = coerce(parseExpr(), builtins().booleanT);
    return s;
}

StmtPtr Compiler::parseFor()
{
    const Token at = tok();
    next();
    auto s = stmt<ForStmt>(at);
    const Token v = tok();
    expectIdent();
    Item item = identifierItem(v);
    // The control variable must be a plain, assignable ordinal value, and both bounds are coerced
    // to its type.
    if (item.kind != Item::Value || !item.expr->isLValue() || !isOrdinal(item.expr->type))
        errorAt(v.row, v.col, QStringLiteral("Ordinal variable expected"));
    s->var = std::move(item.expr);
    s->varType = s->var->type;
    if (const auto *local = dynamic_cast<const LocalVar *>(s->var.get()))
        s->localSlot = local->slot;
    expect(Tok::Assign, "':='");
    s->from = coerce(parseExpr(), s->varType);
    if (acceptWord("downto"))
        s->down = true;
    else
        expectWord("to");
    s->to = coerce(parseExpr(), s->varType);
    expectWord("do");
    ++m_loopDepth;
    s->body = parseStatement();
    --m_loopDepth;
    return s;
}

StmtPtr Compiler::parseCase()
{
    const Token at = tok();
    next();
    auto s = stmt<CaseStmt>(at);
    ExprPtr sel = parseExpr();
    // String selectors are compared as WideString, and their labels are parsed as wide-string
    // constants.
    s->isString = isStringType(sel->type);
    if (s->isString)
        sel = coerce(std::move(sel), builtins().wideStringT);
    else if (!isOrdinal(sel->type))
        errorAt(sel->row, sel->col, QStringLiteral("Ordinal or string expression expected"));
    const Type *selType = sel->type;
    s->selector = std::move(sel);
    expectWord("of");
    // Branches are read until else, otherwise or end; a branch with no trailing ';' ends the list.
    while (!tok().is("else") && !tok().is("otherwise") && !tok().is("end")) {
        CaseStmt::Branch b;
        do {
            if (s->isString) {
                const Value v = constantValue(builtins().wideStringT, nullptr);
                b.strings.push_back(v.w);
            } else {
                // Each label is a constant or a lo..hi range, and a single label is stored with lo
                // equal to hi: "1, 3..5:" gives the ranges (1,1) and (3,5).
                const int64_t lo = constantValue(selType, nullptr).i;
                int64_t hi = lo;
                if (accept(Tok::DotDot))
                    hi = constantValue(selType, nullptr).i;
                b.ranges.emplace_back(lo, hi);
            }
        } while (accept(Tok::Comma));
        expect(Tok::Colon, "':'");
        b.body = parseStatement();
        s->branches.push_back(std::move(b));
        if (!accept(Tok::Semicolon))
            break;
    }
    // Both else and otherwise introduce the default branch, which is parsed as a statement list.
    if (acceptWord("else") || acceptWord("otherwise"))
        s->otherwise = parseStatementList({"end"});
    expectWord("end");
    return s;
}

StmtPtr Compiler::parseTry()
{
    const Token at = tok();
    next();
    // The protected body ends at either except or finally, and finally is checked first.
    StmtPtr body = parseStatementList({"except", "finally"});
    if (acceptWord("finally")) {
        auto s = stmt<TryFinallyStmt>(at);
        s->body = std::move(body);
        s->finally = parseStatementList({"end"});
        expectWord("end");
        return s;
    }
    expectWord("except");
    auto s = stmt<TryExceptStmt>(at);
    s->body = std::move(body);
    // m_exceptDepth is raised only while the handler is parsed, which is where a bare raise is
    // allowed.
    ++m_exceptDepth;
    s->handler = parseStatementList({"end"});
    --m_exceptDepth;
    expectWord("end");
    return s;
}

StmtPtr Compiler::parseWith()
{
    const Token at = tok();
    next();
    std::vector<std::unique_ptr<WithStmt>> levels;
    do {
        auto w = stmt<WithStmt>(at);
        w->subject = parseExpr();
        const Type *t = w->subject->type;
        if (t->kind != Kind::Record && t->kind != Kind::Class)
            errorAt(w->subject->row, w->subject->col,
                    QStringLiteral("Record or class type required"));
        // byRef is true only for a record subject that is assignable; class subjects and record
        // values that are not variables get false.
        const bool byRef = t->kind == Kind::Record && w->subject->isLValue();
        // Each subject gets its own hidden local slot, and its entry is pushed onto m_with before
        // the body is parsed so that names inside it can resolve against it.
        const int slot = addLocal(nullptr);
        auto raw = std::make_unique<LocalVar>();
        raw->slot = slot;
        raw->type = t;
        w->slot = std::move(raw);
        m_with.push_back({t, slot, byRef});
        levels.push_back(std::move(w));
    } while (accept(Tok::Comma));
    expectWord("do");
    StmtPtr body = parseStatement();
    // "with A, B do S" is nested as "with A do with B do S". Each level wraps the body from the
    // last subject outward and pops one m_with entry.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        (*it)->body = std::move(body);
        body = std::move(*it);
        m_with.pop_back();
    }
    return body;
}

StmtPtr Compiler::parseRaise()
{
    const Token at = tok();
    next();
    auto s = stmt<RaiseStmt>(at);
    // A bare re-raise is recognised by a following ';', end or else.
    if (tok().kind == Tok::Semicolon || tok().is("end") || tok().is("else")) {
        if (m_exceptDepth == 0)
            errorAt(at.row, at.col,
                    QStringLiteral("'raise' without an exception outside an except block"));
        return s;
    }
    // raise Exception.Create(Message)
    const Token e = tok();
    // Only the form "Exception.Create(msg)" is accepted: the three next() calls consume Exception,
    // '.' and Create, and the message is coerced to WideString.
    if (e.is("exception") && peekTok().kind == Tok::Dot && peekTok(2).is("create")) {
        next();
        next();
        next();
        expect(Tok::LParen, "'('");
        s->message = coerce(parseExpr(), builtins().wideStringT);
        expect(Tok::RParen, "')'");
        return s;
    }
    errorAt(e.row, e.col, QStringLiteral("Exception.Create expected after 'raise'"));
}

} // namespace Mq::Platform::Script::Internal
