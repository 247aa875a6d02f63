// SPDX-License-Identifier: GPL-3.0-or-later
// One-pass compiler from Pascal source (or a host declaration text) to typed, slot-resolved
// nodes. Stops at the first error. Used on the engine's thread only.
#pragma once

#include "lexer.h"
#include "nodes.h"

#include <QtCore/QList>
#include <QtCore/QSet>

namespace Mq::Platform::Script::Internal {

// How deep statements and expressions may nest before the compiler refuses the source.
inline constexpr int kMaxNesting = 200;

struct CompileError
{
    int row = 0, col = 0;
    QString text;
};

// Warnings and hints of a successful compile.
struct CompileNote
{
    bool warning = false; // else a hint
    int row = 0, col = 0;
    QString text;
};

// The integer type of an arithmetic result on two integer operands.
const Type *integerResult(const Type *a, const Type *b);

class Compiler
{
public:
    Compiler(Registry &registry, TypeArena &arena);

    // Compiles a whole program into `program`; throws nothing, returns the error if any.
    bool compileProgram(const QString &source, Program &program, CompileError *error);
    const std::vector<CompileNote> &notes() const { return m_notes; }

    // Host declarations, parsed against the registry. Return null / false on any problem.
    const Type *parseTypeText(const QString &text);
    bool parseRoutineDeclaration(const QString &text, QString *name, Signature *sig,
                                 bool *constructor);

private:
    struct Symbol
    {
        enum Kind { Var, Const, TypeName, ScriptRoutine, HostRoutine, HostVariable, Builtin };
        Kind kind = Var;
        const Type *type = nullptr;
        Value value;  // constants
        int slot = 0; // variables; host routine / variable index
        bool global = false;
        bool byRef = false;
        bool readOnly = false;
        Routine *routine = nullptr;
        Intrinsic intrinsic = Intrinsic::Length;
    };

    struct Item
    {
        enum Kind { None, Value, TypeRef, Routine, HostFunc, Method, Property, Intrinsic };
        Kind kind = None;
        ExprPtr expr;               // Value; self of Method and Property
        const Type *type = nullptr; // TypeRef
        Internal::Routine *routine = nullptr;
        int host = 0;
        const Internal::Method *method = nullptr;
        const ClassInfo *createClass = nullptr;
        const Internal::Property *property = nullptr;
        std::vector<ExprPtr> indexes;
        Internal::Intrinsic intrinsic = Internal::Intrinsic::Length;
        QString name;
        int row = 0, col = 0;
    };

    struct WithScope
    {
        const Type *type = nullptr;
        int slot = 0;
        bool byRef = false;
    };

    // tokens
    const Token &tok() const { return m_tokens[m_pos]; }
    const Token &peekTok(int ahead = 1) const;
    void next();
    bool accept(Tok kind);
    bool acceptWord(const char *keyword);
    void expect(Tok kind, const char *what);
    void expectWord(const char *keyword);
    QString expectIdent();
    [[noreturn]] void error(const QString &text) const;
    [[noreturn]] void errorAt(int row, int col, const QString &text) const;
    void setSource(const QString &text);

    // declarations (compiler.cpp)
    void parseProgram();
    void parseDeclarations(bool global);
    void parseConstSection();
    void parseTypeSection();
    void parseVarSection(bool global);
    void parseRoutine();
    Signature parseParams();
    const Type *parseType();
    std::vector<Token> parseIdentList(); // "a, b, c :"
    const Type *parseTypeName();
    void declare(const QString &name, Symbol sym, int row, int col);
    const Symbol *lookup(const QString &lower) const;
    int addLocal(const Type *type);
    void finishFrame(Routine &r);
    Value constantValue(const Type *expected, const Type **actualType);
    Value typedConstant(const Type *t); // also "(1, 2)" for arrays, "(X: 1; Y: 2)" for records
    int64_t ordinalConstant(const Type **type);
    const Type *procTypeOf(const Routine &r);

    // expressions (compiler_expr.cpp)
    ExprPtr parseExpr();
    ExprPtr parseExprFor(const Type *expected);
    ExprPtr parseSimple();
    ExprPtr parseTerm();
    ExprPtr parseFactor();
    Item parseDesignator();
    Item identifierItem(const Token &t);
    Item memberItem(ExprPtr subject, const Token &t);
    void applySelectors(Item &item);
    ExprPtr toExpr(Item item);
    ExprPtr callItem(Item &item);
    std::vector<ExprPtr> parseArgs(const Signature &sig, const QString &name);
    ExprPtr binary(Op op, ExprPtr a, ExprPtr b, int row, int col);
    ExprPtr coerce(ExprPtr e, const Type *to, bool allowExplicit = false);
    ExprPtr conv(ExprPtr e, Conv op, const Type *to);
    ExprPtr fold(ExprPtr e);
    ExprPtr constant(const Type *t, const Value &v, int row = 0, int col = 0);
    ExprPtr castTo(const Type *t, ExprPtr e);
    ExprPtr compileIntrinsic(Item &item);
    ExprPtr withSlotExpr(int slot, bool byRef, const Type *type);
    ExprPtr variableExpr(const Symbol &s);

    // statements (compiler_stmt.cpp)
    StmtPtr parseStatement();
    std::unique_ptr<BlockStmt> parseCompound();
    StmtPtr parseStatementList(std::initializer_list<const char *> terminators);
    StmtPtr parseAssignmentOrCall();
    StmtPtr parseIf();
    StmtPtr parseWhile();
    StmtPtr parseRepeat();
    StmtPtr parseFor();
    StmtPtr parseCase();
    StmtPtr parseTry();
    StmtPtr parseWith();
    StmtPtr parseRaise();
    template <class T> std::unique_ptr<T> stmt(const Token &at);

    Registry &m_registry;
    TypeArena &m_arena;
    Program *m_program = nullptr;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    QHash<QString, Symbol> m_globals;
    QHash<QString, Symbol> m_locals;
    std::vector<WithScope> m_with;
    Routine *m_routine = nullptr; // the routine being compiled (main body included)
    int m_loopDepth = 0;
    int m_exceptDepth = 0;
    int m_depth = 0; // nesting guard against stack exhaustion
    QHash<int, const Type *> m_procTypes;
    std::vector<CompileNote> m_notes;
    std::vector<Token> m_localDecls; // local variables of the routine being compiled
    QSet<QString> m_usedLocals;      // lower-case names read or written in its body
    bool m_resultByName = false;     // the function's name was assigned to
};

} // namespace Mq::Platform::Script::Internal
