// SPDX-License-Identifier: GPL-3.0-or-later
// Program structure, declarations and types.
#include "compiler.h"

namespace Mq::Platform::Script::Internal {

namespace {
// Sets the most elements a static array may have: 1<<20 = 1048576. It limits each dimension and
// also the product of all dimensions.
constexpr int64_t kMaxStaticArray = 1 << 20;

// Produces the text used in error messages. String literals are cut to 20 characters.
QString tokenText(const Token &t)
{
    switch (t.kind) {
    case Tok::End:
        return QStringLiteral("end of file");
    case Tok::Ident:
        return QLatin1Char('\'') + t.text + QLatin1Char('\'');
    case Tok::Integer:
        return QString::number(t.ival);
    case Tok::Real:
        return QString::number(t.rval);
    case Tok::String:
        return QLatin1Char('\'') + t.text.left(20) + QLatin1Char('\'');
    default:
        break;
    }
    // This table is indexed by int(t.kind), so its entries must stay in the same order as Tok.
    // Empty entries stand for kinds that are handled above or that have no symbol.
    static const char *const symbols[] = {"",     "",     "",    "",     "",    "'+'",  "'-'",
                                          "'*'",  "'/'",  "'='", "'<>'", "'<'", "'<='", "'>'",
                                          "'>='", "'('",  "')'", "'['",  "']'", "','",  "';'",
                                          "':'",  "':='", "'.'", "'..'", "'@'", "'^'",  ""};
    return QString::fromLatin1(symbols[int(t.kind)]);
}

} // namespace

Compiler::Compiler(Registry &registry, TypeArena &arena) : m_registry(registry), m_arena(arena) {}

const Token &Compiler::peekTok(int ahead) const
{
    // Lookahead past the end is clamped to the last token, so peeking never reads out of range.
    const size_t i = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
    return m_tokens[i];
}

void Compiler::next()
{
    // The position never moves past the last token, so parsing at the end keeps seeing that token
    // and reports it in errors.
    if (m_pos + 1 < m_tokens.size())
        ++m_pos;
}

bool Compiler::accept(Tok kind)
{
    if (tok().kind != kind)
        return false;
    next();
    return true;
}

bool Compiler::acceptWord(const char *keyword)
{
    if (!tok().is(keyword))
        return false;
    next();
    return true;
}

void Compiler::expect(Tok kind, const char *what)
{
    // On a mismatch this throws through error and never returns.
    if (!accept(kind))
        error(
            QStringLiteral("%1 expected but %2 found").arg(QLatin1String(what), tokenText(tok())));
}

void Compiler::expectWord(const char *keyword)
{
    if (!acceptWord(keyword))
        error(QStringLiteral("'%1' expected but %2 found")
                  .arg(QLatin1String(keyword), tokenText(tok())));
}

QString Compiler::expectIdent()
{
    // Reserved words also count as identifiers here, so they are rejected explicitly. The name
    // keeps its original spelling.
    if (tok().kind != Tok::Ident || isReservedWord(tok().lower))
        error(QStringLiteral("Identifier expected but %1 found").arg(tokenText(tok())));
    const QString name = tok().text;
    next();
    return name;
}

void Compiler::error(const QString &text) const
{
    errorAt(tok().row, tok().col, text);
}

void Compiler::errorAt(int row, int col, const QString &text) const
{
    // Errors travel as exceptions. compileProgram catches the first one, so compilation stops at
    // that error.
    throw CompileError{row, col, text};
}

void Compiler::setSource(const QString &text)
{
    m_tokens = tokenize(text);
    m_pos = 0;
    const Token &last = m_tokens.back();
    if (last.kind == Tok::Error) {
        // Report lexical errors where they are reached, so earlier syntax errors win.
        m_tokens.back().kind = Tok::Error;
    }
}

// ---- whole programs

bool Compiler::compileProgram(const QString &source, Program &program, CompileError *err)
{
    // This is set before parsing so that declarations and routines are added to this program.
    m_program = &program;
    try {
        setSource(source);
        parseProgram();
        return true;
    } catch (const CompileError &e) {
        // err may be null, in which case the only outcome is false.
        if (err)
            *err = e;
        return false;
    }
}

void Compiler::parseProgram()
{
    // Routine 0 is always main. declare() uses "current routine is routine 0" to decide that a
    // name is global.
    auto mainBody = std::make_unique<Routine>();
    mainBody->name = QStringLiteral("main");
    m_routine = mainBody.get();
    m_program->routines.push_back(std::move(mainBody));
    // The name in a program or unit header is read and then ignored.
    if (acceptWord("program") || acceptWord("unit")) {
        expectIdent();
        expect(Tok::Semicolon, "';'");
    }
    acceptWord("interface");
    acceptWord("implementation");
    if (acceptWord("uses")) {
        // The uses clause is only checked against this list; nothing is loaded. Names are compared
        // in lower case.
        static const QStringList known = {
            QStringLiteral("system"),   QStringLiteral("sysutils"),  QStringLiteral("classes"),
            QStringLiteral("controls"), QStringLiteral("stdctrls"),  QStringLiteral("forms"),
            QStringLiteral("graphics"), QStringLiteral("dateutils"), QStringLiteral("math"),
            QStringLiteral("strutils"), QStringLiteral("dialogs"),   QStringLiteral("variants")};
        do {
            // The token is copied before expectIdent advances, so an unknown unit is reported at
            // its own name.
            const Token t = tok();
            expectIdent();
            if (!known.contains(t.lower))
                errorAt(t.row, t.col, QStringLiteral("Unknown unit '%1'").arg(t.text));
        } while (accept(Tok::Comma));
        expect(Tok::Semicolon, "';'");
    }
    parseDeclarations(true);
    // Parsing routines changes m_routine and m_locals, so the main context has to be restored
    // before its body is parsed.
    Routine *main = m_program->routines[0].get();
    m_routine = main;
    m_locals.clear();
    if (tok().is("begin")) {
        main->row = tok().row;
        main->col = tok().col;
        main->body = parseCompound();
    } else {
        expectWord("end");
        main->body = std::make_unique<BlockStmt>();
    }
    finishFrame(*main);
    main->defined = true;
    expect(Tok::Dot, "'.'");
    // This runs after everything else has been parsed. A routine that was declared forward but
    // never defined is reported at its declaration.
    for (const auto &r : m_program->routines)
        if (!r->defined)
            errorAt(r->row, r->col,
                    QStringLiteral("Unsatisfied forward declaration '%1'").arg(r->name));
}

void Compiler::parseDeclarations(bool global)
{
    // Sections may appear in any order and any number of times. The loop stops at the first token
    // that starts none of them.
    for (;;) {
        if (acceptWord("const")) {
            parseConstSection();
        } else if (acceptWord("type")) {
            parseTypeSection();
        } else if (acceptWord("var")) {
            parseVarSection(global);
        } else if (tok().is("procedure") || tok().is("function")) {
            // parseRoutine calls this with global false, so a procedure inside a routine is
            // rejected.
            if (!global)
                error(QStringLiteral("Nested routines are not supported"));
            parseRoutine();
        } else {
            return;
        }
    }
}

void Compiler::declare(const QString &name, Symbol sym, int row, int col)
{
    // A name is local unless the current routine is main. Locals live in a separate hash, so a
    // local may shadow a global of the same name.
    QHash<QString, Symbol> &scope =
        m_routine == m_program->routines[0].get() ? m_globals : m_locals;
    const QString lower = name.toLower();
    // Names are compared in lower case, so 'X' and 'x' count as duplicates within the same scope.
    if (scope.contains(lower))
        errorAt(row, col, QStringLiteral("Duplicate identifier '%1'").arg(name));
    scope.insert(lower, std::move(sym));
}

const Compiler::Symbol *Compiler::lookup(const QString &lower) const
{
    // Lookup order is script locals, then script globals, then registry constants, types, host
    // functions, host variables and intrinsics. A script name therefore hides a host name.
    if (auto it = m_locals.constFind(lower); it != m_locals.cend())
        return &*it;
    if (auto it = m_globals.constFind(lower); it != m_globals.cend())
        return &*it;
    // Registry hits are returned through one thread_local Symbol. The returned pointer is only
    // good until the next lookup on the same thread, so callers must read what they need first.
    static thread_local Symbol scratch;
    scratch = Symbol();
    if (auto it = m_registry.constants.constFind(lower); it != m_registry.constants.cend()) {
        scratch.kind = Symbol::Const;
        scratch.type = it->type;
        scratch.value = it->value;
        return &scratch;
    }
    if (const Type *t = m_registry.findType(lower)) {
        scratch.kind = Symbol::TypeName;
        scratch.type = t;
        return &scratch;
    }
    if (auto it = m_registry.functions.constFind(lower); it != m_registry.functions.cend()) {
        scratch.kind = Symbol::HostRoutine;
        scratch.slot = *it;
        return &scratch;
    }
    if (auto it = m_registry.variables.constFind(lower); it != m_registry.variables.cend()) {
        scratch.kind = Symbol::HostVariable;
        scratch.slot = *it;
        scratch.type = m_registry.variableList[size_t(*it)].type;
        return &scratch;
    }
    if (auto it = m_registry.intrinsics.constFind(lower); it != m_registry.intrinsics.cend()) {
        scratch.kind = Symbol::Builtin;
        scratch.intrinsic = *it;
        return &scratch;
    }
    return nullptr;
}

void Compiler::finishFrame(Routine &r)
{
    // initSlots lists the slots past the parameters whose type is record, static array or set.
    // These slots start from a prepared value instead of an empty one.
    r.frameSize = int(r.slotTypes.size());
    r.initSlots.clear();
    for (size_t i = r.sig.params.size(); i < r.slotTypes.size(); ++i) {
        const Type *t = r.slotTypes[i];
        if (t && (t->kind == Kind::Record || t->kind == Kind::StaticArray || t->kind == Kind::Set))
            r.initSlots.push_back(int(i));
    }
    const auto number = [](const Type *t) {
        return t && (isOrdinal(t) || t->kind == Kind::Currency || t->kind == Kind::Real);
    };
    // plainFrame stays true only if every parameter is passed by value with a number type and
    // every other slot is a number type. For example, one string local makes it false.
    r.plainFrame = true;
    for (size_t i = 0; i < r.slotTypes.size(); ++i) {
        const bool param = i < r.sig.params.size();
        if (param ? r.sig.params[i].byRef() || !number(r.sig.params[i].type)
                  : !number(r.slotTypes[i]))
            r.plainFrame = false;
    }
}

int Compiler::addLocal(const Type *type)
{
    // A new local's slot is the next index; frameSize is updated at the same time.
    m_routine->slotTypes.push_back(type);
    m_routine->frameSize = int(m_routine->slotTypes.size());
    return m_routine->frameSize - 1;
}

const Type *Compiler::procTypeOf(const Routine &r)
{
    // There is one Proc type per routine index, so repeated uses of the same routine share the
    // type.
    if (auto it = m_procTypes.constFind(r.index); it != m_procTypes.cend())
        return *it;
    Type *t = m_arena.make(Kind::Proc);
    t->sig = r.sig;
    m_procTypes.insert(r.index, t);
    return t;
}

// ---- constants

Value Compiler::constantValue(const Type *expected, const Type **actualType)
{
    const Token at = tok();
    // With an expected type, the expression is parsed and coerced to that type. The result must
    // then fold to a constant expression; anything else is an error.
    ExprPtr e = expected ? parseExprFor(expected) : parseExpr();
    if (expected)
        e = coerce(std::move(e), expected);
    if (!e->isConst())
        errorAt(at.row, at.col, QStringLiteral("Constant expression expected"));
    if (actualType)
        *actualType = e->type;
    return static_cast<ConstExpr *>(e.get())->v;
}

Value Compiler::typedConstant(const Type *t)
{
    // Nesting is limited by kMaxNesting. The Guard lowers m_depth on every exit, including when an
    // error is thrown.
    if (++m_depth > kMaxNesting)
        error(QStringLiteral("Constant nested too deeply"));
    struct Guard
    {
        int &d;
        ~Guard() { --d; }
    } guard{m_depth};
    // Only a parenthesised list is rejected for dynamic arrays; a plain expression is passed on to
    // constantValue.
    if (t->kind == Kind::DynArray && tok().kind == Tok::LParen)
        error(QStringLiteral("Constants of dynamic array type are not supported"));
    if (t->kind != Kind::StaticArray && t->kind != Kind::Record)
        return constantValue(t, nullptr);
    Value v;
    // Starts from the type's initial value. A static array needs exactly high - low + 1 elements:
    // for [1..3], a missing element gives "',' expected" and an extra one gives "')' expected".
    initValue(t, v);
    expect(Tok::LParen, "'('");
    if (t->kind == Kind::StaticArray) {
        const size_t n = size_t(t->high - t->low + 1);
        auto *packed = dynamic_cast<PackedArray *>(v.p.get());
        for (size_t i = 0; i < n; ++i) {
            if (i)
                expect(Tok::Comma, "','");
            const Value e = typedConstant(t->elem);
            if (packed)
                packed->set(i, e);
            else
                static_cast<Aggregate *>(v.p.get())->items[i] = e;
        }
    } else {
        // Record fields are given by name, in any order and matched case-insensitively. Fields
        // that are not listed keep their initial value, and a field listed twice takes the last
        // value. A semicolon before ')' is accepted.
        auto *record = static_cast<Aggregate *>(v.p.get());
        while (tok().kind != Tok::RParen) {
            const Token n = tok();
            expectIdent();
            size_t f = 0;
            while (f < t->fields.size() &&
                   t->fields[f].name.compare(n.text, Qt::CaseInsensitive) != 0)
                ++f;
            if (f == t->fields.size())
                errorAt(n.row, n.col, QStringLiteral("Unknown identifier '%1'").arg(n.text));
            expect(Tok::Colon, "':'");
            record->items[f] = typedConstant(t->fields[f].type);
            if (!accept(Tok::Semicolon))
                break;
        }
    }
    expect(Tok::RParen, "')'");
    return v;
}

int64_t Compiler::ordinalConstant(const Type **type)
{
    const Token at = tok();
    const Type *t = nullptr;
    // The expression's own type is checked, and the raw integer is returned.
    const Value v = constantValue(nullptr, &t);
    if (!isOrdinal(t))
        errorAt(at.row, at.col, QStringLiteral("Ordinal constant expected"));
    if (type)
        *type = t;
    return v.i;
}

void Compiler::parseConstSection()
{
    while (tok().kind == Tok::Ident && !isReservedWord(tok().lower)) {
        const Token at = tok();
        const QString name = expectIdent();
        Symbol sym;
        sym.kind = Symbol::Const;
        // "X: T = value" builds a typed constant. "X = expr" takes its type from the expression.
        if (accept(Tok::Colon)) {
            const Type *t = parseType();
            expect(Tok::Equal, "'='");
            sym.type = t;
            sym.value = typedConstant(t);
        } else {
            expect(Tok::Equal, "'='");
            sym.value = constantValue(nullptr, &sym.type);
        }
        declare(name, std::move(sym), at.row, at.col);
        expect(Tok::Semicolon, "';'");
    }
}

void Compiler::parseTypeSection()
{
    // The section ends at the first reserved word or non-identifier, which is the keyword of the
    // next section.
    while (tok().kind == Tok::Ident && !isReservedWord(tok().lower)) {
        const Token at = tok();
        const QString name = expectIdent();
        expect(Tok::Equal, "'='");
        // An optional 'type' after '=' is accepted and ignored.
        acceptWord("type");
        const Type *t = parseType();
        // A type that already has a name, as in "T = Integer", keeps that name, so T is only an
        // alias.
        if (t->name.isEmpty())
            const_cast<Type *>(t)->name = name; // a type we just made in our own arena
        Symbol sym;
        sym.kind = Symbol::TypeName;
        sym.type = t;
        declare(name, std::move(sym), at.row, at.col);
        expect(Tok::Semicolon, "';'");
    }
}

void Compiler::parseVarSection(bool global)
{
    while (tok().kind == Tok::Ident && !isReservedWord(tok().lower)) {
        // Several names share one type. An initializer is only allowed when a single name is
        // declared.
        const std::vector<Token> names = parseIdentList();
        const Type *t = parseType();
        if (t->kind == Kind::ArrayOfConst || t->kind == Kind::OpenArray)
            error(QStringLiteral("Invalid variable type"));
        std::optional<Value> init;
        if (accept(Tok::Equal)) {
            if (names.size() != 1)
                error(QStringLiteral("Only one variable can be initialized"));
            init = typedConstant(t);
        }
        for (const Token &n : names) {
            Symbol sym;
            sym.kind = Symbol::Var;
            sym.type = t;
            if (global) {
                sym.global = true;
                // A global's slot is its index in globalTypes, and an initializer is recorded
                // together with that slot.
                sym.slot = int(m_program->globalTypes.size());
                m_program->globalTypes.push_back(t);
                if (init)
                    m_program->globalInits.push_back({sym.slot, *init});
            } else {
                // The frame slot is reserved before a local initializer is rejected. That is
                // harmless, because the error ends compilation.
                sym.slot = addLocal(t);
                if (init)
                    error(QStringLiteral("Local variables cannot be initialized"));
                // Local declarations are remembered so that unused ones can be reported once the
                // routine has been parsed.
                m_localDecls.push_back(n);
            }
            declare(n.text, std::move(sym), n.row, n.col);
        }
        expect(Tok::Semicolon, "';'");
    }
}

// ---- types

std::vector<Token> Compiler::parseIdentList()
{
    std::vector<Token> names;
    do {
        names.push_back(tok());
        expectIdent();
    } while (accept(Tok::Comma));
    expect(Tok::Colon, "':'");
    return names;
}

const Type *Compiler::parseTypeName()
{
    const Token at = tok();
    const QString name = expectIdent();
    const Symbol *s = lookup(name.toLower());
    if (!s || s->kind != Symbol::TypeName)
        errorAt(at.row, at.col, QStringLiteral("Unknown type '%1'").arg(name));
    return s->type;
}

const Type *Compiler::parseType()
{
    // The same depth guard as in typedConstant limits how deeply types can nest.
    if (++m_depth > kMaxNesting)
        error(QStringLiteral("Type nested too deeply"));
    struct Guard
    {
        int &d;
        ~Guard() { --d; }
    } guard{m_depth};
    const Token at = tok();
    if (accept(Tok::LParen)) {
        Type *t = m_arena.make(Kind::Enum);
        // The bounds start at the opposite extremes, so the first value sets both low and high.
        t->low = INT64_MAX;
        t->high = INT64_MIN;
        int64_t next = 0;
        do {
            const Token n = tok();
            t->enumNames.push_back(expectIdent());
            int64_t value = next;
            if (accept(Tok::Equal)) { // (a = 1, b = 5, c): c is 6
                const Token at = tok();
                const Type *vt = nullptr;
                value = ordinalConstant(&vt);
                // Explicit values must be integer constants within the 32-bit range.
                if (!isIntegerType(vt) || value < INT32_MIN || value > INT32_MAX)
                    errorAt(at.row, at.col,
                            QStringLiteral("Enumeration value must be an integer constant"));
            }
            t->enumValues.push_back(value);
            t->low = std::min(t->low, value);
            t->high = std::max(t->high, value);
            next = value + 1;
            Symbol sym;
            sym.kind = Symbol::Const;
            sym.type = t;
            sym.value.i = value;
            // Enum names become constants only while a program is being compiled. Text parsed
            // before any program exists does not declare them.
            if (m_program)
                declare(n.text, std::move(sym), n.row, n.col);
        } while (accept(Tok::Comma));
        expect(Tok::RParen, "')'");
        return t;
    }
    if (acceptWord("array")) {
        if (accept(Tok::LBracket)) {
            std::vector<std::pair<int64_t, int64_t>> dims;
            do {
                int64_t lo = 0, hi = 0;
                const Symbol *s = tok().kind == Tok::Ident ? lookup(tok().lower) : nullptr;
                // A type name that is not followed by '..' supplies both bounds. Otherwise the
                // bounds come from two constants.
                if (s && s->kind == Symbol::TypeName && peekTok().kind != Tok::DotDot) {
                    next();
                    // The subtraction is done in unsigned arithmetic so that wide ranges cannot
                    // overflow a signed value.
                    if (!isOrdinal(s->type) ||
                        uint64_t(s->type->high) - uint64_t(s->type->low) >= kMaxStaticArray)
                        error(QStringLiteral("Invalid array index type"));
                    lo = s->type->low;
                    hi = s->type->high;
                } else {
                    lo = ordinalConstant(nullptr);
                    expect(Tok::DotDot, "'..'");
                    hi = ordinalConstant(nullptr);
                }
                if (hi < lo || uint64_t(hi) - uint64_t(lo) >= kMaxStaticArray)
                    error(QStringLiteral("Invalid array bounds"));
                dims.emplace_back(lo, hi);
            } while (accept(Tok::Comma));
            expect(Tok::RBracket, "']'");
            expectWord("of");
            const Type *elem = parseType();
            // Dimensions are wrapped starting from the innermost, so [1..2, 0..3] of T becomes
            // array[1..2] of array[0..3] of T.
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                Type *t = m_arena.make(Kind::StaticArray);
                t->low = it->first;
                t->high = it->second;
                t->elem = elem;
                elem = t;
            }
            // This checks the product of all dimensions. [0..1023, 0..1023] gives exactly 1048576
            // and passes, while [0..1024, 0..1023] gives 1049600 and is rejected.
            int64_t total = 1;
            for (const Type *t = elem; t->kind == Kind::StaticArray; t = t->elem) {
                total *= (t->high - t->low + 1);
                if (total > kMaxStaticArray)
                    errorAt(at.row, at.col, QStringLiteral("Array too large"));
            }
            return elem;
        }
        expectWord("of");
        // Every 'array of const' shares the single builtin type.
        if (acceptWord("const"))
            return builtins().arrayOfConstT;
        Type *t = m_arena.make(Kind::DynArray);
        t->elem = parseType();
        return t;
    }
    if (acceptWord("record")) {
        Type *t = m_arena.make(Kind::Record);
        while (!tok().is("end")) {
            const std::vector<Token> names = parseIdentList();
            const Type *ft = parseType();
            for (const Token &n : names) {
                // A field name is checked against the fields already added, including those from
                // earlier groups.
                for (const Field &f : t->fields)
                    if (f.name.compare(n.text, Qt::CaseInsensitive) == 0)
                        errorAt(n.row, n.col,
                                QStringLiteral("Duplicate identifier '%1'").arg(n.text));
                t->fields.push_back({n.text, ft});
            }
            if (!accept(Tok::Semicolon))
                break;
        }
        expectWord("end");
        return t;
    }
    if (acceptWord("set")) {
        expectWord("of");
        const Type *elem = parseType();
        // A set's base type must be ordinal, with bounds inside 0..255.
        if (!isOrdinal(elem) || elem->low < 0 || elem->high > 255)
            errorAt(at.row, at.col, QStringLiteral("Set base type out of range"));
        Type *t = m_arena.make(Kind::Set);
        t->elem = elem;
        return t;
    }
    if (tok().is("procedure") || tok().is("function")) {
        const bool isFunction = tok().is("function");
        next();
        Type *t = m_arena.make(Kind::Proc);
        t->sig = parseParams();
        if (isFunction) {
            expect(Tok::Colon, "':'");
            t->sig.result = parseTypeName();
        }
        // "of object" is accepted and ignored.
        if (acceptWord("of"))
            expectWord("object");
        return t;
    }
    // A subrange of constants, or a type name.
    const bool isTypeName = tok().kind == Tok::Ident && peekTok().kind != Tok::DotDot &&
                            (lookup(tok().lower) && lookup(tok().lower)->kind == Symbol::TypeName);
    if (isTypeName)
        return parseTypeName();
    if (tok().kind == Tok::Ident && peekTok().kind != Tok::DotDot && !lookup(tok().lower))
        errorAt(at.row, at.col, QStringLiteral("Unknown type '%1'").arg(tok().text));
    const Type *base = nullptr;
    const int64_t lo = ordinalConstant(&base);
    expect(Tok::DotDot, "'..'");
    const int64_t hi = ordinalConstant(nullptr);
    if (hi < lo)
        errorAt(at.row, at.col, QStringLiteral("Invalid subrange"));
    // A subrange copies its base type (an enum keeps its names), clears the name and narrows the
    // bounds. An Integer subrange keeps the base name.
    Type *t = m_arena.make(base->kind);
    *t = *base;
    t->name.clear();
    t->low = lo;
    t->high = hi;
    if (base->kind == Kind::Integer) {
        // Stored at the base width; the bounds matter for sets and array indexes.
        t->name = base->name;
    }
    return t;
}

Signature Compiler::parseParams()
{
    Signature sig;
    // A routine without parentheses and one with empty parentheses both get an empty parameter
    // list.
    if (!accept(Tok::LParen))
        return sig;
    if (accept(Tok::RParen))
        return sig;
    do {
        // A mode applies to the whole group of names before the colon.
        ParamMode mode = ParamMode::Value;
        if (acceptWord("var"))
            mode = ParamMode::Var;
        else if (acceptWord("const"))
            mode = ParamMode::Const;
        else if (acceptWord("out"))
            mode = ParamMode::Out;
        QStringList names;
        do {
            names.push_back(expectIdent());
        } while (accept(Tok::Comma));
        expect(Tok::Colon, "':'");
        const Type *t = nullptr;
        // An open array's element type has to be a type name.
        if (acceptWord("array")) {
            expectWord("of");
            if (acceptWord("const")) {
                t = builtins().arrayOfConstT;
            } else {
                Type *open = m_arena.make(Kind::OpenArray);
                open->elem = parseTypeName();
                t = open;
            }
        } else {
            t = parseTypeName();
        }
        std::shared_ptr<const Value> defaultValue;
        // The default value is a constant coerced to the parameter type, and all names in the
        // group share it.
        if (accept(Tok::Equal))
            defaultValue = std::make_shared<const Value>(constantValue(t, nullptr));
        for (const QString &n : names)
            sig.params.push_back({n, t, mode, defaultValue});
    } while (accept(Tok::Semicolon));
    expect(Tok::RParen, "')'");
    return sig;
}

void Compiler::parseRoutine()
{
    const bool isFunction = tok().is("function");
    next();
    const Token at = tok();
    const QString name = expectIdent();
    Signature sig = parseParams();
    if (isFunction) {
        expect(Tok::Colon, "':'");
        sig.result = parseTypeName();
    }
    expect(Tok::Semicolon, "';'");

    Routine *r = nullptr;
    // A name that is already global must be a script routine that was declared but not yet
    // defined. Anything else is a duplicate.
    if (auto it = m_globals.find(name.toLower()); it != m_globals.end()) {
        r = it->kind == Symbol::ScriptRoutine ? it->routine : nullptr;
        if (!r || r->defined)
            errorAt(at.row, at.col, QStringLiteral("Duplicate identifier '%1'").arg(name));
        // A bare header such as "procedure F;" matches any forward declaration. When a full header
        // is given, it is compared with the forward one. Either way, the forward signature is the
        // one that is kept.
        if (!sig.params.empty() || sig.result) {
            if (!signaturesMatch(r->sig, sig))
                errorAt(at.row, at.col,
                        QStringLiteral("Declaration of '%1' differs from the forward declaration")
                            .arg(name));
        }
    } else {
        auto routine = std::make_unique<Routine>();
        r = routine.get();
        r->name = name;
        r->index = int(m_program->routines.size());
        r->sig = std::move(sig);
        r->row = at.row;
        r->col = at.col;
        m_program->routines.push_back(std::move(routine));
        m_program->routineByName.insert(name.toLower(), r->index);
        Symbol s;
        s.kind = Symbol::ScriptRoutine;
        s.routine = r;
        m_globals.insert(name.toLower(), s);
    }
    // After a forward declaration the routine stays undefined until its body appears. parseProgram
    // reports it if the body never does.
    if (acceptWord("forward")) {
        expect(Tok::Semicolon, "';'");
        return;
    }

    // The per-routine state is reset here, and the saved routine is restored at the end.
    Routine *outer = m_routine;
    m_routine = r;
    m_locals.clear();
    m_localDecls.clear();
    m_usedLocals.clear();
    m_resultByName = false;
    r->slotTypes.clear();
    // Parameters fill slots 0..n-1 in order and have null slot types, so finishFrame does not list
    // them in initSlots. An open array is always passed by reference.
    for (size_t i = 0; i < r->sig.params.size(); ++i) {
        const Param &p = r->sig.params[i];
        Symbol s;
        s.kind = Symbol::Var;
        s.type = p.type;
        s.slot = int(i);
        s.byRef = p.byRef() || p.type->kind == Kind::OpenArray;
        s.readOnly = p.mode == ParamMode::Const;
        r->slotTypes.push_back(nullptr); // parameters arrive initialized
        if (m_locals.contains(p.name.toLower()))
            errorAt(at.row, at.col, QStringLiteral("Duplicate identifier '%1'").arg(p.name));
        m_locals.insert(p.name.toLower(), s);
    }
    // A function's result takes the first slot after the parameters and can be reached under the
    // name 'result'.
    if (r->sig.result) {
        Symbol s;
        s.kind = Symbol::Var;
        s.type = r->sig.result;
        s.slot = int(r->slotTypes.size());
        r->resultSlot = s.slot;
        r->slotTypes.push_back(r->sig.result);
        m_locals.insert(QStringLiteral("result"), s);
    }
    r->frameSize = int(r->slotTypes.size());
    parseDeclarations(false);
    if (!tok().is("begin"))
        error(QStringLiteral("'begin' expected but %1 found").arg(tokenText(tok())));
    r->defined = true; // before the body, so that it may call itself
    r->body = parseCompound();
    finishFrame(*r);
    expect(Tok::Semicolon, "';'");
    // Each local that the body never used produces a note at its declaration.
    for (const Token &t : m_localDecls)
        if (!m_usedLocals.contains(t.lower))
            m_notes.push_back(
                {false, t.row, t.col,
                 QStringLiteral("Variable '%1' declared but never used").arg(t.text)});
    // This note is added unless the body set m_resultByName or used Result.
    if (r->sig.result && !m_resultByName && !m_usedLocals.contains(QStringLiteral("result")))
        m_notes.push_back(
            {true, r->row, r->col,
             QStringLiteral("Return value of function '%1' might be undefined").arg(r->name)});
    m_locals.clear();
    m_with.clear();
    m_routine = outer;
}

// ---- host declaration texts

const Type *Compiler::parseTypeText(const QString &text)
{
    // Parses one type from a host declaration text; the trailing semicolon is optional. An error,
    // or any token left over, returns null.
    try {
        setSource(text);
        const Type *t = parseType();
        accept(Tok::Semicolon);
        if (tok().kind != Tok::End)
            return nullptr;
        return t;
    } catch (const CompileError &) {
        return nullptr;
    }
}

bool Compiler::parseRoutineDeclaration(const QString &text, QString *name, Signature *sig,
                                       bool *constructor)
{
    // Accepts a procedure, function or constructor header. The constructor flag is set before the
    // kind is checked. The result is true only if the whole text was consumed.
    try {
        setSource(text);
        const bool isFunction = tok().is("function");
        *constructor = tok().is("constructor");
        if (!isFunction && !*constructor && !tok().is("procedure"))
            return false;
        next();
        *name = expectIdent();
        *sig = parseParams();
        if (isFunction) {
            expect(Tok::Colon, "':'");
            sig->result = parseTypeName();
        }
        accept(Tok::Semicolon);
        return tok().kind == Tok::End;
    } catch (const CompileError &) {
        return false;
    }
}

} // namespace Mq::Platform::Script::Internal
