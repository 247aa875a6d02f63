// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes of host declaration texts: each accepted, or refused when it names an unknown type.
#include <platform/script/scriptengine.h>

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;

namespace {

// Only compiling happens here, so no callback is ever invoked.
void noop(CallContext &) {}

TEST(ScriptDeclarations, FormsOfTypesMethodsAndProperties)
{
    ScriptEngine e;
    struct TypeCase
    {
        const char *name, *text;
        bool accepted;
    };
    // Keyword case and spacing may vary freely. An incomplete "array of" and a procedural type
    // with an unknown parameter type are refused.
    const TypeCase types[] = {
        {"TKind", "( kA, kB, kC )", true},
        {"TChars", "array of char", true},
        {"TBytes", "array of byte", true},
        {"TNotify", "Procedure ( oOwner : TObject; sName, sValue : WideString; bFlag : Boolean)",
         true},
        {"TAsk", "function(sFileName : WideString):boolean", true},
        {"TBroken", "array of", false},
        {"TLost", "Procedure ( p : TMissing)", false},
    };
    // Accepted types go in before the methods and properties below that name TKind, TBytes and
    // TNotify.
    for (const TypeCase &t : types)
        EXPECT_EQ(e.addType(QString::fromLatin1(t.name), QString::fromLatin1(t.text)), t.accepted)
            << t.text;

    ASSERT_TRUE(e.addClass(QStringLiteral("TThing")));
    ASSERT_TRUE(e.addType(QStringLiteral("TThingAlias"), QStringLiteral("TThing")));
    // A second Create is refused even with other parameters. Empty parentheses and none at all are
    // both accepted. TPoint is never added here, yet Where is accepted, so a fresh engine already
    // knows it.
    const std::pair<const char *, bool> methods[] = {
        {"Constructor Create( )", true},
        {"Constructor Create( AKind : TKind)", false}, // a second Create
        {"Procedure Clear( )", true},
        {"Procedure ClearAll", true},
        {"Function IsValid : Boolean", true},
        {"Function GetName( ) : WideString", true},
        {"Procedure SetName( const Value : WideString)", true},
        {"Function Stats( var iStart : integer; var iStop : integer; bZero : boolean) : boolean",
         true},
        {"Procedure Split( TCTime : integer; var H, M, S, F : byte)", true},
        {"Function ReadChars( var Variable : array of Char) : Longint", true},
        {"Function Fill( var Buffer : TBytes) : LongInt", true},
        {"Function Where( AX, AY : Integer) : TPoint", true},
        {"Function Owner( ) : TThingAlias", true},
        {"Function Guess( obj : TObject) : widestring", true},
        {"Function Size( const FileName : string) : Int64", true},
        {"Function Rate( ) : single", true},
        {"Procedure Attach( var Mem : TMissing)", false},
        {"Procedure Detach( Proc : TMissingProc)", false},
        {"Function Broken(", false},
    };
    for (const auto &[text, accepted] : methods)
        EXPECT_EQ(e.addMethod(QStringLiteral("TThing"), QString::fromLatin1(text), noop), accepted)
            << text;

    // A second word in a property's type text is its index type. That is why the script below can
    // write t.Line[0] and t.Values['k'], and reach Items through t[0].
    const struct
    {
        const char *name, *type;
        PropertyAccess access;
        bool accepted;
    } properties[] = {
        {"Caption", "WideString", PropertyAccess::ReadWrite, true},
        {"Line", "WideString integer", PropertyAccess::ReadWrite, true},
        {"Values", "WideString WideString", PropertyAccess::ReadOnly, true},
        {"Items", "TThing integer", PropertyAccess::ReadOnly, true},
        {"Kind", "TKind", PropertyAccess::ReadWrite, true},
        {"OnEvent", "TNotify", PropertyAccess::WriteOnly, true},
        {"ByteCode", "string", PropertyAccess::ReadWrite, true},
        {"Stamp", "TDateTime", PropertyAccess::ReadWrite, true},
        {"Page", "TMissingPage", PropertyAccess::ReadWrite, false},
        {"Cells", "WideString TMissing", PropertyAccess::ReadOnly, false},
    };
    for (const auto &p : properties)
        EXPECT_EQ(e.addProperty(QStringLiteral("TThing"), QString::fromLatin1(p.name),
                                QString::fromLatin1(p.type), p.access, noop, noop),
                  p.accepted)
            << p.name;
    // Only an indexed property may become the default one, which is why Caption is refused.
    EXPECT_TRUE(e.setDefaultProperty(QStringLiteral("TThing"), QStringLiteral("Items")));
    EXPECT_FALSE(
        e.setDefaultProperty(QStringLiteral("TThing"), QStringLiteral("Caption"))); // not indexed

    EXPECT_TRUE(e.addFunction(QStringLiteral("procedure LogInfo(str: WideString);"), noop));
    // Re-adding a routine succeeds when its text differs only in case, spacing or a trailing
    // semicolon. A different parameter type under the same name is refused. A constructor cannot
    // be a free routine.
    EXPECT_TRUE(
        e.addFunction(QStringLiteral("Procedure LogInfo( str : WideString)"), noop)); // same text
    EXPECT_FALSE(e.addFunction(QStringLiteral("procedure LogInfo(str: string);"), noop)); // differs
    EXPECT_FALSE(e.addFunction(QStringLiteral("constructor Make;"), noop));
    EXPECT_TRUE(e.addVariable(QStringLiteral("Main"), QStringLiteral("TThing")));
    EXPECT_FALSE(e.addVariable(QStringLiteral("Lost"), QStringLiteral("TMissing")));
    EXPECT_FALSE(e.addClass(QStringLiteral("TOrphan"), QStringLiteral("TMissing")));

    // Everything accepted above is usable from a script, and everything refused is unknown.
    EXPECT_TRUE(e.compile(QStringLiteral(
        "var t: TThingAlias; k: TKind; s, v: WideString; a, b: Integer; h, m, sec, f: Byte;\n"
        "    c: array of Char; bytes: TBytes; p: TPoint;\n"
        "begin t := TThing.Create; t.Clear; t.ClearAll; if t.IsValid then s := t.GetName;\n"
        "t.SetName('x'); t.Stats(a, b, True); t.Split(1, h, m, sec, f); a := t.ReadChars(c);\n"
        "a := t.Fill(bytes); p := t.Where(1, 2); t := t.Owner; s := t.Guess(t); a := t.Size('f');\n"
        "t.Caption := t.Line[0] + t.Values['k'] + t[0].Caption; k := kC; t.Kind := k; LogInfo(s);\n"
        "Main.ByteCode := 'x'; t.Stamp := Now; end.")))
        << e.firstError().toString().toStdString();
    // Each refused declaration left no trace, so using it fails with "Unknown identifier".
    // firstError is read after each compile on the same engine.
    for (const char *missing : {"t.Attach(t)", "t.Page := nil", "t.Cells['a']", "Lost := nil"}) {
        EXPECT_FALSE(
            e.compile(QStringLiteral("var t: TThing; begin %1; end.").arg(QLatin1String(missing))))
            << missing;
        EXPECT_TRUE(e.firstError().text.startsWith(QStringLiteral("Unknown identifier")))
            << missing;
    }
}

} // namespace
