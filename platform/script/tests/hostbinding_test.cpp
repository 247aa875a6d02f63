// SPDX-License-Identifier: GPL-3.0-or-later
// Host registration from declaration texts: classes, properties, var parameters, callbacks,
// exceptions and object ownership.
#include "harness.h"

#include <gtest/gtest.h>

using namespace Mq::Platform::Script;
using Mq::Platform::Script::Testing::Harness;

namespace {

// Registers a small object model from declaration texts and runs scripts against it. It covers
// host classes backed by HostObject subclasses, indexed, default, read-only and write-only
// properties, var parameters filled by host routines, and procedure-typed properties holding
// Callables. It also covers host exceptions raised as script errors and object ownership. SetUp
// registers everything on a fresh Harness and binds the script global Bag to the fixture's shared
// bag, so tests can set or inspect bag->items from C++ around a run. Callables are also tested
// after their program is replaced and after their engine is destroyed.
struct Item : HostObject
{
    QString name;
    // Two default lines give Line a valid index range of 0..1, which the expected error texts
    // depend on.
    QStringList lines = {QStringLiteral("one"), QStringLiteral("two")};
    int alive = 1;
};

struct Bag : HostObject
{
    // Shared with the script through the Items property, so scripts see and change the same Item
    // objects.
    std::vector<std::shared_ptr<Item>> items;
    // Stored by the OnAdd setter and invoked by Add after each push, when not null.
    Callable onAdd;
    // Last value written to the Sink property, decoded from bytes as Latin-1.
    QString written;
};

// Registered as TSpecial with TItem as parent, so 'is TSpecial' and 'is TItem' both hold for it.
struct Special : Item
{
};

// A small object model in the style of the plug-in interface.
class ScriptHostTest : public testing::Test
{
protected:
    // Registration order matters because declarations naming unknown types are refused.
    // TItemCallBack and TByteArray must exist before the members that use them, and TItem must
    // exist before TSpecial names it as parent.
    void SetUp() override
    {
        ScriptEngine &e = h.engine;
        bag = std::make_shared<Bag>();
        ASSERT_TRUE(e.addType(QStringLiteral("TItemCallBack"),
                              QStringLiteral("Procedure ( oItem : TObject)")));
        // addClassFor links TItem to the Item C++ type with a factory. TBag is registered with
        // plain addClass and no factory, so TBag.Create compiles but fails at run time.
        ASSERT_TRUE(e.addClassFor<Item>(QStringLiteral("TItem"), QStringLiteral("TObject"),
                                        [] { return std::make_shared<Item>(); }));
        ASSERT_TRUE(e.addClassFor<Special>(QStringLiteral("TSpecial"), QStringLiteral("TItem")));
        ASSERT_TRUE(e.addClass(QStringLiteral("TBag")));
        // Each script call builds a new Item and hands it over with Script ownership, unlike the
        // bag's items, which the host keeps.
        ASSERT_TRUE(e.addMethod(QStringLiteral("TItem"),
                                QStringLiteral("Constructor Create( sName : WideString)"),
                                [](CallContext &c) {
                                    auto item = std::make_shared<Item>();
                                    item->name = c.toString(0);
                                    c.setResultObject(item, Ownership::Script);
                                }));
        ASSERT_TRUE(e.addProperty(
            QStringLiteral("TItem"), QStringLiteral("Name"), QStringLiteral("WideString"),
            PropertyAccess::ReadWrite, [](CallContext &c) { c.setResult(c.selfAs<Item>()->name); },
            [](CallContext &c) { c.selfAs<Item>()->name = c.toString(0); }));
        // Argument 0 is the index and, for the setter, argument 1 is the new value. The getter
        // throws a ScriptException naming the range 0..size-1, for example 0..1 with the default
        // lines. The setter ignores an out-of-range index.
        ASSERT_TRUE(e.addProperty(
            QStringLiteral("TItem"), QStringLiteral("Line"), QStringLiteral("WideString integer"),
            PropertyAccess::ReadWrite,
            [](CallContext &c) {
                Item *item = c.selfAs<Item>();
                const qint64 i = c.toInt(0);
                if (i < 0 || i >= item->lines.size())
                    throw ScriptException(
                        QStringLiteral("TItem.GetLine %1 is not within the valid range of %2..%3")
                            .arg(i)
                            .arg(0)
                            .arg(item->lines.size() - 1));
                c.setResult(item->lines[i]);
            },
            [](CallContext &c) {
                Item *item = c.selfAs<Item>();
                const qint64 i = c.toInt(0);
                if (i >= 0 && i < item->lines.size())
                    item->lines[i] = c.toString(1);
            }));
        // A read-only property indexed by a string. The getter upper-cases the index, so
        // Values['k'] yields 'K'.
        ASSERT_TRUE(e.addProperty(QStringLiteral("TItem"), QStringLiteral("Values"),
                                  QStringLiteral("WideString WideString"), PropertyAccess::ReadOnly,
                                  [](CallContext &c) { c.setResult(c.toString(0).toUpper()); },
                                  {}));
        // Var parameters A and B are written back by position 1 and 2. A source without a comma
        // leaves B empty, because QStringList::value returns an empty string for a missing index.
        ASSERT_TRUE(e.addMethod(
            QStringLiteral("TItem"),
            QStringLiteral("Procedure Split( const S : WideString; var A, B : WideString)"),
            [](CallContext &c) {
                const QStringList parts = c.toString(0).split(QLatin1Char(','));
                c.set(1, parts.value(0));
                c.set(2, parts.value(1));
            }));
        ASSERT_TRUE(e.addMethod(
            QStringLiteral("TItem"), QStringLiteral("Function Describe : WideString"),
            [](CallContext &c) { c.setResult(QStringLiteral("item ") + c.selfAs<Item>()->name); }));
        // Returns the fixture's own Item pointers with Host ownership, so script writes to Name or
        // Line change the C++ objects. The setDefaultProperty call below makes Bag[0] mean
        // Bag.Items[0].
        ASSERT_TRUE(e.addProperty(QStringLiteral("TBag"), QStringLiteral("Items"),
                                  QStringLiteral("TItem integer"), PropertyAccess::ReadOnly,
                                  [this](CallContext &c) {
                                      const qint64 i = c.toInt(0);
                                      // The negative check must come first; converting a negative
                                      // qint64 to size_t would wrap to a huge value and pass the
                                      // bound test.
                                      if (i < 0 || size_t(i) >= bag->items.size())
                                          throw ScriptException(QStringLiteral("index %1").arg(i));
                                      c.setResultObject(bag->items[size_t(i)], Ownership::Host);
                                  },
                                  {}));
        ASSERT_TRUE(e.setDefaultProperty(QStringLiteral("TBag"), QStringLiteral("Items")));
        ASSERT_TRUE(e.addProperty(QStringLiteral("TBag"), QStringLiteral("Count"),
                                  QStringLiteral("integer"), PropertyAccess::ReadOnly,
                                  [this](CallContext &c) { c.setResult(int(bag->items.size())); },
                                  {}));
        // Write-only: the setter only stores the Callable, and Add calls it later.
        ASSERT_TRUE(e.addProperty(QStringLiteral("TBag"), QStringLiteral("OnAdd"),
                                  QStringLiteral("TItemCallBack"), PropertyAccess::WriteOnly, {},
                                  [this](CallContext &c) { bag->onAdd = c.callable(0); }));
        // Declared as 'string', the value is taken as bytes with toBytes and decoded as Latin-1
        // into bag->written.
        ASSERT_TRUE(e.addProperty(
            QStringLiteral("TBag"), QStringLiteral("Sink"), QStringLiteral("string"),
            PropertyAccess::WriteOnly, {},
            [this](CallContext &c) { bag->written = QString::fromLatin1(c.toBytes(0)); }));
        // Refuses a nil or non-Item object, keeps the item, then calls OnAdd with the same handle
        // if one is set. The callback runs while the script call that reached Add is still
        // running. A failed callback becomes a ScriptException in that script.
        ASSERT_TRUE(e.addMethod(QStringLiteral("TBag"),
                                QStringLiteral("Procedure Add( oItem : TItem)"),
                                [this](CallContext &c) {
                                    auto item = std::dynamic_pointer_cast<Item>(c.object(0));
                                    if (!item)
                                        throw ScriptException(QStringLiteral("nil item"));
                                    bag->items.push_back(item);
                                    if (!bag->onAdd.isNull() &&
                                        !bag->onAdd.call({QVariant::fromValue(c.object(0))}).ok())
                                        throw ScriptException(QStringLiteral("callback failed"));
                                }));
        // Both var integers are always written: iStartTime is 100, and iStopTime is 0 when
        // bExportZeroSubtitle is true and 900 otherwise. A script passing False therefore sees
        // '100-900'.
        ASSERT_TRUE(e.addMethod(
            QStringLiteral("TBag"),
            QStringLiteral("Function GetStatistics( var iStartTime : integer; var iStopTime : "
                           "integer; bExportZeroSubtitle : boolean) : boolean"),
            [](CallContext &c) {
                c.set(0, 100);
                c.set(1, c.toBool(2) ? 0 : 900);
                c.setResult(true);
            }));
        // Hands out a Special under the declared result type TItem; run-time 'is' and 'as' checks
        // still see the real class TSpecial.
        ASSERT_TRUE(
            e.addMethod(QStringLiteral("TBag"), QStringLiteral("Function MakeSpecial( ) : TItem"),
                        [](CallContext &c) {
                            c.setResultObject(std::make_shared<Special>(), Ownership::Script);
                        }));
        ASSERT_TRUE(e.addType(QStringLiteral("TByteArray"), QStringLiteral("array of byte")));
        // Writing a QByteArray into a var dynamic byte array resizes it to the data. An empty
        // script buffer ends with Length 3, and element 2 holds 3.
        ASSERT_TRUE(
            e.addMethod(QStringLiteral("TBag"),
                        QStringLiteral("Function ReadBytes( var Buffer : TByteArray) : Longint"),
                        [](CallContext &c) {
                            c.set(0, QByteArray("\x01\x02\x03"));
                            c.setResult(3);
                        }));
        // old.size() reports the passed array's current length. The six written bytes fill only as
        // many elements as the array holds: 2 for a two-element dynamic array, 3 for array[1..3]
        // of Char.
        ASSERT_TRUE(e.addMethod(
            QStringLiteral("TBag"),
            QStringLiteral("Function ReadCharArray( var Variable : array of Char) : Longint"),
            [](CallContext &c) {
                const QByteArray old = c.toBytes(0);
                c.set(0, QByteArray("abcdef"));
                c.setResult(int(old.size()));
            }));
        // A faulty host routine that hands out a bag as an item.
        ASSERT_TRUE(
            e.addMethod(QStringLiteral("TBag"), QStringLiteral("Function Wrong( ) : TItem"),
                        [this](CallContext &c) { c.setResultObject(bag, Ownership::Host); }));
        // The script global Bag is bound to the fixture's bag with Host ownership, so a script
        // cannot free it and C++ sees every change.
        ASSERT_TRUE(e.addVariable(QStringLiteral("Bag"), QStringLiteral("TBag")));
        ASSERT_TRUE(e.setVariable(QStringLiteral("Bag"), bag, Ownership::Host));
        ASSERT_TRUE(e.addConstant(QStringLiteral("WC_NO_BEST_FIT_CHARS"),
                                  QStringLiteral("LongWord"), 1024));
    }

    // Each test gets its own Harness, so registrations and programs do not carry over between
    // tests.
    Harness h;
    std::shared_ptr<Bag> bag;
};

// Each registration that names an unknown type returns false and adds nothing. Afterwards the
// script sees neither the Text property nor SetProc, and both fail as unknown identifiers.
TEST_F(ScriptHostTest, DeclarationsNamingUnknownTypesAreSkipped)
{
    ScriptEngine &e = h.engine;
    EXPECT_FALSE(e.addMethod(QStringLiteral("TBag"),
                             QStringLiteral("Constructor Create( var MemManager : TMemManager)"),
                             [](CallContext &) {}));
    EXPECT_FALSE(e.addProperty(
        QStringLiteral("TItem"), QStringLiteral("Text"), QStringLiteral("MQText"),
        PropertyAccess::ReadWrite, [](CallContext &) {}, [](CallContext &) {}));
    EXPECT_FALSE(e.addFunction(QStringLiteral("Procedure SetProc( Proc : TFileStatusCallBackProc)"),
                               [](CallContext &) {}));
    EXPECT_EQ(
        h.run(QStringLiteral("var i: TItem; begin i := TItem.Create('a'); Print(i.Text); end.")),
        QStringLiteral("compile: [Error] (1:53): Unknown identifier 'Text'"));
    EXPECT_EQ(h.run(QStringLiteral("begin SetProc(nil); end.")),
              QStringLiteral("compile: [Error] (1:7): Unknown identifier 'SetProc'"));
    // No constructor of its own, so the inherited TObject.Create applies; TBag has no factory.
    EXPECT_EQ(h.run(QStringLiteral("var b: TBag; begin b := TBag.Create; end.")),
              QStringLiteral("run: Class TBag cannot be created"));
}

// Repeating a type with an equivalent definition succeeds even when case, spacing and layout
// differ; a different definition under the same name is refused. Aliases, enumerations and array
// types register too. ptImportFile is the third value with ordinal 2, which followed by the
// constant prints '21024'.
TEST_F(ScriptHostTest, IdenticalRepeatsAreAcceptedAndConflictsRefused)
{
    ScriptEngine &e = h.engine;
    EXPECT_TRUE(e.addType(QStringLiteral("TDoSaveFileCallBackProc"),
                          QStringLiteral("function(sFileName : WideString):boolean")));
    EXPECT_TRUE(e.addType(QStringLiteral("TDoSaveFileCallBackProc"),
                          QStringLiteral("Function ( sFileName : WideString) : boolean")));
    EXPECT_FALSE(e.addType(QStringLiteral("TDoSaveFileCallBackProc"), QStringLiteral("Procedure")));
    EXPECT_TRUE(e.addType(QStringLiteral("TImportFile"), QStringLiteral("TItem")));
    EXPECT_TRUE(e.addType(QStringLiteral("TPluginType"),
                          QStringLiteral("( ptTool, ptExportFile, ptImportFile )")));
    EXPECT_TRUE(e.addType(QStringLiteral("TCharArray"), QStringLiteral("array of char")));
    EXPECT_EQ(
        h.run(QStringLiteral(
            "var f: TImportFile; p: TPluginType; a: TCharArray; cb: TDoSaveFileCallBackProc;\n"
            "function Save(sFileName: WideString): Boolean; begin Result := True; end;\n"
            "begin f := TItem.Create('x'); Bag.Add(f); p := ptImportFile; SetLength(a, 2);\n"
            "cb := @Save; if cb('n') then Print(IntToStr(Ord(p)) + "
            "IntToStr(WC_NO_BEST_FIT_CHARS)); end.")),
        QStringLiteral("21024"));
}

// Misusing a read-only or write-only property is a compile error, not a run-time one.
TEST_F(ScriptHostTest, PropertiesIndexedDefaultReadOnlyAndWriteOnly)
{
    bag->items.push_back(std::make_shared<Item>());
    bag->items[0]->name = QStringLiteral("first");
    EXPECT_EQ(
        h.run(QStringLiteral(
            "var it: TItem;\n"
            "begin it := Bag[0]; Print(it.Name + ' ' + Bag.Items[0].Line[1] + ' ' + "
            "IntToStr(Bag.Count));\n"
            "it.Line[0] := 'uno'; it.Name := 'renamed'; Print(it.Line[0] + ' ' + it.Values['k']);\n"
            "Bag.Sink := 'bytes'; Print(it.Describe); Print(Bag[0].Describe()); end.")),
        QStringLiteral("first two 1|uno K|item renamed|item renamed"));
    EXPECT_EQ(bag->items[0]->name, QStringLiteral("renamed"));
    EXPECT_EQ(bag->written, QStringLiteral("bytes"));
    EXPECT_EQ(h.run(QStringLiteral("begin Bag.Count := 1; end.")),
              QStringLiteral("compile: [Error] (1:7): Property 'Count' is read-only"));
    EXPECT_EQ(h.run(QStringLiteral("begin Print(Bag.Sink); end.")),
              QStringLiteral("compile: [Error] (1:17): Property 'Sink' is write-only"));
}

// Host routines write back into any assignable place: plain variables, record fields, fixed array
// elements, and dynamic byte arrays, which are resized. Dynamic and fixed char arrays are filled
// without resizing. TryStrToInt shows an engine-provided routine with a var parameter.
TEST_F(ScriptHostTest, VarParametersIntoHostRoutines)
{
    EXPECT_EQ(
        h.run(QStringLiteral(
            "type TRec = record S: WideString; end;\n"
            "var a, b: WideString; r: TRec; t1, t2: Integer; buf: array of Byte; arr: array[0..1] "
            "of WideString;\n"
            "    it: TItem; n: Integer; chars: array of Char; fixed: array[1..3] of Char;\n"
            "begin it := TItem.Create('x'); it.Split('left,right', a, b); Print(a + '/' + b);\n"
            "it.Split('p,q', r.S, arr[1]); Print(r.S + arr[1]);\n"
            "if Bag.GetStatistics(t1, t2, False) then Print(IntToStr(t1) + '-' + IntToStr(t2));\n"
            "n := Bag.ReadBytes(buf); Print(IntToStr(n) + ':' + IntToStr(Length(buf)) + ':' + "
            "IntToStr(buf[2]));\n"
            "SetLength(chars, 2); n := Bag.ReadCharArray(chars); Print(IntToStr(n) + chars[0] + "
            "chars[1]);\n"
            "n := Bag.ReadCharArray(fixed); Print(fixed[1] + fixed[3]);\n"
            "if TryStrToInt('77', n) then Print(IntToStr(n)); end.")),
        QStringLiteral("left/right|pq|100-900|3:3:3|2ab|ac|77"));
}

// A ScriptException thrown by a host getter becomes a script exception. Inside try/except its text
// is available as ExceptionParam. Uncaught, it ends the run with that text as both the error and
// the record's parameter, positioned at the failing statement (row 4, column 1).
TEST_F(ScriptHostTest, HostExceptionsBecomeCatchableScriptErrors)
{
    EXPECT_EQ(h.run(QStringLiteral(
                  "var it: TItem; s: WideString;\n"
                  "begin it := TItem.Create('x');\n"
                  "try s := it.Line[5]; except Print('caught: ' + ExceptionParam); end;\n"
                  "Print(it.Line[7]); end.")),
              QStringLiteral("caught: TItem.GetLine 5 is not within the valid range of 0..1|"
                             "run: TItem.GetLine 7 is not within the valid range of 0..1"));
    const RuntimeErrorRecord r = h.lastRun.failure();
    EXPECT_EQ(r.row, 4);
    EXPECT_EQ(r.column, 1);
    EXPECT_EQ(r.parameter, QStringLiteral("TItem.GetLine 7 is not within the valid range of 0..1"));
}

// AddTwo is called from C++ after runMain, and each Bag.Add inside it calls Added while AddTwo is
// still running. Count therefore reads 1 then 2, and Seen reaches 2. The later call from C++
// passes the bag itself, so 'is TItem' is false and only 'added 2' prints. After a new compile,
// the stored callable's call fails instead of running.
TEST_F(ScriptHostTest, CallbacksRunLaterAndWhileAScriptCallIsRunning)
{
    ASSERT_TRUE(h.engine.compile(QStringLiteral(
        "var Seen: Integer;\n"
        "procedure Added(oItem: TObject); begin Inc(Seen); Print('added ' + IntToStr(Bag.Count));\n"
        "  if oItem is TItem then Print(TItem(oItem).Name); end;\n"
        "function AddTwo: Boolean; begin Bag.Add(TItem.Create('a')); Bag.Add(TItem.Create('b'));\n"
        "  Result := Seen = 2; end;\n"
        "begin Bag.OnAdd := @Added; end.")));
    ASSERT_TRUE(h.engine.runMain());
    ASSERT_FALSE(bag->onAdd.isNull());
    const RunResult<QVariant> result = h.engine.callFunction(QStringLiteral("AddTwo"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->toBool());
    EXPECT_TRUE(bag->onAdd.call({QVariant::fromValue(std::shared_ptr<HostObject>(bag))})); // later
    EXPECT_EQ(h.output, (QStringList{QStringLiteral("added 1"), QStringLiteral("a"),
                                     QStringLiteral("added 2"), QStringLiteral("b"),
                                     QStringLiteral("added 2")}));
    // The callable is bound to its program: replacing the program makes it fail cleanly.
    ASSERT_TRUE(h.engine.compile(QStringLiteral("begin end.")));
    EXPECT_FALSE(bag->onAdd.call({QVariant()}));
}

// A Callable kept after its ScriptEngine is destroyed stays non-null, but call() returns a failure
// instead of running.
TEST(ScriptCallables, OutlivingTheirEngineFailCleanly)
{
    Callable kept;
    {
        ScriptEngine e;
        ASSERT_TRUE(e.addType(QStringLiteral("TProc"), QStringLiteral("procedure")));
        ASSERT_TRUE(e.addFunction(QStringLiteral("procedure Keep(P: TProc)"),
                                  [&kept](CallContext &c) { kept = c.callable(0); }));
        ASSERT_TRUE(e.compile(QStringLiteral("procedure P; begin end; begin Keep(@P); end.")));
        ASSERT_TRUE(e.runMain());
        EXPECT_TRUE(kept.call());
    }
    EXPECT_FALSE(kept.isNull());
    EXPECT_FALSE(kept.call());
}

// pinned() keeps the callable tied to its own program. After another compile and run it still runs
// the first P with that program's Tag, printing 'first own' and never the new program's 'second'.
TEST(ScriptCallables, PinnedOnesKeepRunningInTheirOwnProgram)
{
    ScriptEngine e;
    Callable kept;
    QStringList out;
    ASSERT_TRUE(e.addType(QStringLiteral("TProc"), QStringLiteral("procedure")));
    ASSERT_TRUE(e.addFunction(QStringLiteral("procedure Keep(P: TProc)"),
                              [&kept](CallContext &c) { kept = c.callable(0).pinned(); }));
    ASSERT_TRUE(e.addFunction(QStringLiteral("procedure Print(const S: WideString)"),
                              [&out](CallContext &c) { out.append(c.toString(0)); }));
    ASSERT_TRUE(e.compile(
        QStringLiteral("var Tag: WideString; procedure P; begin Print('first ' + Tag); end;\n"
                       "begin Tag := 'own'; Keep(@P); end.")));
    ASSERT_TRUE(e.runMain());
    // Another program replaces it: the pinned routine still runs, with its own globals.
    ASSERT_TRUE(e.compile(QStringLiteral(
        "var Tag: WideString; procedure P; begin Print('second'); end; begin Tag := 'x'; end.")));
    ASSERT_TRUE(e.runMain());
    EXPECT_TRUE(kept.call());
    EXPECT_EQ(out, QStringList{QStringLiteral("first own")});
}

// The getter returns the stored Callable, which starts unassigned, so Assigned is false at first.
// The setter stores Save. Bag.OnSave('a.txt') then reads the Callable back and calls it. The same
// Callable can also be called from C++ after the run, with a string argument and a boolean result.
TEST_F(ScriptHostTest, ProcedurePropertiesCanBeReadBackAndCalled)
{
    Callable stored;
    ASSERT_TRUE(h.engine.addType(QStringLiteral("TSaveProc"),
                                 QStringLiteral("Function ( sFileName : WideString) : boolean")));
    ASSERT_TRUE(h.engine.addProperty(
        QStringLiteral("TBag"), QStringLiteral("OnSave"), QStringLiteral("TSaveProc"),
        PropertyAccess::ReadWrite, [&stored](CallContext &c) { c.setResultCallable(stored); },
        [&stored](CallContext &c) { stored = c.callable(0); }));
    EXPECT_EQ(h.run(QStringLiteral(
                  "function Save(sFileName: WideString): Boolean; begin Print('saving ' + "
                  "sFileName); Result := True; end;\n"
                  "begin if not Assigned(Bag.OnSave) then Print('unset'); Bag.OnSave := Save;\n"
                  "if Bag.OnSave('a.txt') then Print('saved'); end.")),
              QStringLiteral("unset|saving a.txt|saved"));
    const RunResult<QVariant> result = stored.call({QStringLiteral("b.txt")});
    EXPECT_TRUE(result);
    EXPECT_TRUE(result.ok() && result->toBool());
}

// A routine whose parameter list does not match the callback type is refused when the script is
// compiled, and the message names the expected type.
TEST_F(ScriptHostTest, CallbackSignatureIsCheckedAtCompileTime)
{
    EXPECT_EQ(
        h.run(QStringLiteral(
            "procedure Wrong(n: Integer); begin end;\nbegin Bag.OnAdd := @Wrong; end.")),
        QStringLiteral(
            "compile: [Error] (2:20): Type mismatch: TItemCallBack expected but procedure found"));
}

// Handles are checked at run time. A nil or freed handle cannot be used, a second Free is an
// access to a freed object, Free on nil does nothing, and host-owned objects cannot be freed.
// Casts are checked against the real class, so both TItem(o) on the bag and Wrong's bag posing as
// TItem fail. A Variant holding an object cannot be assigned to a TItem.
TEST_F(ScriptHostTest, ObjectHandlesAreCheckedOnEveryUse)
{
    struct Case
    {
        const char *source;
        const char *expected;
    };
    const Case cases[] = {
        {"var it: TItem; begin it := TItem.Create('x'); it.Free; Print(it.Name); end.",
         "run: Access to a freed object"},
        {"var it: TItem; begin it := nil; Print(it.Name); end.", "run: Access to a nil object"},
        {"begin Bag.Free; end.",
         "run: Object of class TBag belongs to the host and cannot be freed"},
        {"var it: TItem; begin it := TItem.Create('x'); it.Free; it.Free; end.",
         "run: Access to a freed object"},
        {"var it: TItem; begin it := nil; it.Free; Print('nil free is fine'); end.",
         "nil free is fine"},
        {"var o: TObject; it: TItem; begin o := Bag; it := TItem(o); end.",
         "run: Invalid type cast"},
        {"var o: TObject; begin o := Bag.MakeSpecial; if o is TSpecial then Print('special');\n"
         "if o is TItem then Print('item'); if not (o is TBag) then Print('not bag');\n"
         "Print((o as TItem).Name + '.'); end.",
         "special|item|not bag|."},
        {"var v: Variant; it: TItem; begin v := Bag; it := v; Print(it.Name); end.",
         "run: Type mismatch"},
        {"begin Print(Bag.Wrong.Describe); end.", "run: Invalid type cast"},
        {"var o: TObject; begin o := TObject.Create; if Assigned(o) then Print('made'); o.Free;\n"
         "if not Assigned(o) then Print('gone'); end.",
         "made|gone"},
    };
    // The streamed source names the failing script in the gtest message.
    for (const Case &c : cases)
        EXPECT_EQ(h.run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

// freedByScript is reached only by an explicit Free. A local handle leaving scope in P does not
// count, and one Free counts exactly once. The factory gives each object a pointer to the test's
// counter.
TEST(ScriptFree, ReachesTheObjectOnlyOnAScriptsFree)
{
    struct Counted : HostObject
    {
        int *frees = nullptr;
        void freedByScript() override { ++*frees; }
    };
    Harness h;
    int frees = 0;
    ASSERT_TRUE(h.engine.addClassFor<Counted>(QStringLiteral("TCounted"), QStringLiteral("TObject"),
                                              [&frees] {
                                                  auto o = std::make_shared<Counted>();
                                                  o->frees = &frees;
                                                  return o;
                                              }));
    // A handle going out of scope is not a Free; an explicit one is, once.
    EXPECT_EQ(h.run(QStringLiteral("procedure P; var c: TCounted; begin c := TCounted.Create; "
                                   "end;\nvar c: TCounted; begin P; Print(IntToStr(0)); end.")),
              QStringLiteral("0"));
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(h.run(QStringLiteral("var c: TCounted; begin c := TCounted.Create; c.Free; end.")),
              QString());
    EXPECT_EQ(frees, 1);
}

TEST_F(ScriptHostTest, WithStatementReachesProperties)
{
    EXPECT_EQ(
        h.run(QStringLiteral(
            "var it: TItem; begin it := TItem.Create('x');\n"
            "with it do begin Name := 'w'; Line[0] := Name + '!'; Print(Line[0]); end; end.")),
        QStringLiteral("w!"));
}

} // namespace
