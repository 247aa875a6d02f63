// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in host with small fixture plug-ins: the load loop and its log, the stamp of each
// entry, calls by name, failure paths, refused files and endless loops.
#include "pluginfixture.h"

#include <formats/registry/filefactory.h>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;
using Mq::Formats::Registry::TExportFile;

namespace {

// Collects each entry's Name in registration order, so a test can compare the load order as one
// list.
QStringList names(const std::vector<std::unique_ptr<TExportFile>> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out.append(e->Name);
    return out;
}

TEST(PluginHost, GoodPluginLogsItsStepsAndStampsItsEntry)
{
    PluginFixture f;
    // The fixture's exporter registers one export entry, "One", whose ProcessFileFunction is Save.
    const QString path = f.write(QStringLiteral("ok.rops"), PluginFixture::exporter("One"));
    EXPECT_TRUE(f.host->LoadPlugins(f.folder()));
    // Four lines: the compile step, its success, then one success for the main body and one for
    // InitPlugin.
    EXPECT_EQ(f.host->Log(), (QStringList{QStringLiteral("Compiling: ") + path,
                                          QStringLiteral("Compiled succesfully"),
                                          QStringLiteral("Succesfully executed"),
                                          QStringLiteral("Succesfully executed")}));
    ASSERT_EQ(f.exports.size(), 1u);
    EXPECT_EQ(f.exports[0]->FileName, path);
    // With one plug-in loaded, the engine's current program is this plug-in's, so the entry
    // carries the same bytes.
    EXPECT_EQ(f.exports[0]->ByteCode, f.host->Engine().program());
    EXPECT_EQ(f.exports[0]->ProcessFileFunction, QStringLiteral("Save"));
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(PluginHost, LoadsInNameOrderIgnoringCaseAndSkipsWhatIsNoPlugin)
{
    PluginFixture f;
    // Files are written out of order and with mixed-case extensions; the entry names show which
    // ones loaded.
    f.write(QStringLiteral("b.rops"), PluginFixture::exporter("b"));
    f.write(QStringLiteral("A.ROPS"), PluginFixture::exporter("A"));
    f.write(QStringLiteral("c.Rops"), PluginFixture::exporter("c"));
    // These are skipped: a name starting with a dot, another extension, a file named only rops,
    // and a folder named like a plug-in.
    f.write(QStringLiteral(".hidden.rops"), PluginFixture::exporter("hidden"));
    f.write(QStringLiteral("notes.txt"), PluginFixture::exporter("txt"));
    f.write(QStringLiteral("rops"), PluginFixture::exporter("no extension"));
    ASSERT_TRUE(QDir(f.folder()).mkdir(QStringLiteral("d.rops")));
    EXPECT_TRUE(f.host->LoadPlugins(f.folder()));
    // Order is by name ignoring case, so A.ROPS comes before b.rops and c.Rops.
    EXPECT_EQ(names(f.exports),
              (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(PluginHost, CompileErrorStopsLoadingAndLogsItsPosition)
{
    PluginFixture f;
    // a.rops sorts first. Row 3 misspells True, so the compiler stops at column 13, where Tru
    // begins after two blanks and "Result := ".
    const QString bad = f.write(QStringLiteral("a.rops"),
                                "function InitPlugin: Boolean;\nbegin\n  Result := Tru;\nend;\n"
                                "begin end.");
    f.write(QStringLiteral("b.rops"), PluginFixture::exporter("b"));
    EXPECT_FALSE(f.host->LoadPlugins(f.folder()));
    EXPECT_FALSE(f.host->LoadSucceeded());
    // Three lines: the compile step, the compiler's message with row and column, and the failure.
    EXPECT_EQ(f.host->Log(),
              (QStringList{QStringLiteral("Compiling: ") + bad,
                           QStringLiteral("Compiler: [Error] (3:13): Unknown identifier 'Tru'"),
                           QStringLiteral("Compiling failed")}));
    EXPECT_TRUE(f.exports.empty()); // the second plug-in was never compiled
}

TEST(PluginHost, OutcomeOfInitPluginDecides)
{
    // firstErrorLine is matched with startsWith against every log line, so only its beginning
    // needs to be fixed.
    struct Case
    {
        const char *name, *source;
        bool loaded;
        const char *firstErrorLine; // the line after "Compiled succesfully"/"Succesfully executed"
    };
    // Only the first case loads: a failing main body is logged, but InitPlugin returning True
    // still decides. A missing, false or raising InitPlugin fails the load.
    const Case cases[] = {
        {"body fails, InitPlugin true",
         "function InitPlugin: Boolean; begin Result := True; end;\n"
         "begin RaiseException(erCustomError, 'body broke'); end.",
         true, "body broke at 0."},
        {"no InitPlugin", "begin end.", false, "Unknown procedure 'InitPlugin' at 0.0"},
        {"InitPlugin false", "function InitPlugin: Boolean; begin Result := False; end; begin end.",
         false, "InitPlugin returned False"},
        {"InitPlugin raises",
         "function InitPlugin: Boolean; begin RaiseException(erCustomError, 'no init'); end;\n"
         "begin end.",
         false, "no init at 1."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so each log and folder hold only that case's plug-in.
        PluginFixture f;
        f.write(QStringLiteral("p.rops"), c.source);
        EXPECT_EQ(f.host->LoadPlugins(f.folder()).ok(), c.loaded);
        const QStringList log = f.host->Log();
        // Even a failing load logs the compile step, its success and at least one outcome line.
        ASSERT_GE(log.size(), 3);
        EXPECT_TRUE(log.contains(QStringLiteral("Compiled succesfully")));
        const QString wanted = QString::fromLatin1(c.firstErrorLine);
        const auto hit = std::find_if(log.begin(), log.end(),
                                      [&](const QString &l) { return l.startsWith(wanted); });
        EXPECT_NE(hit, log.end()) << log.join(QLatin1Char('\n')).toStdString();
        if (c.loaded) {
            // The five error lines of the body, then InitPlugin's success.
            EXPECT_EQ(log.size(), 8);
            EXPECT_EQ(log.last(), QStringLiteral("Succesfully executed"));
            // Index 3 is the second of the body's error lines, giving row 2, column 7, where
            // RaiseException begins after "begin ".
            EXPECT_TRUE(log[3].startsWith(QStringLiteral("Position (2, 7)")));
        } else {
            EXPECT_NE(log.last(), QStringLiteral("Succesfully executed"));
        }
    }
}

TEST(PluginHost, EntriesAddedByTheMainBodyCarryTheirOwnPlugin)
{
    PluginFixture f;
    f.write(QStringLiteral("a.rops"), PluginFixture::exporter("a"));
    // b.rops adds its entry in the main body rather than in InitPlugin.
    const QString second =
        f.write(QStringLiteral("b.rops"),
                "function InitPlugin: Boolean; begin Result := True; end;\n"
                "var e: TExportFile; begin\n"
                "  e := PluginFactory.CreatePluginTool(ptExportFile, 'b', 'b', 'y');\n"
                "  PluginFactory.AddExportFile(e); end.");
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    ASSERT_EQ(f.exports.size(), 2u);
    EXPECT_EQ(f.exports[1]->FileName, second);
    // The entry added by the main body is stamped with b's own file and program, not with those of
    // a, which loaded first.
    EXPECT_EQ(f.exports[1]->ByteCode, f.host->Engine().program());
    EXPECT_NE(f.exports[1]->ByteCode, f.exports[0]->ByteCode);
}

TEST(PluginHost, NothingToLoadIsSuccessWithAnEmptyLog)
{
    PluginFixture f;
    // An empty folder loads nothing and succeeds without a single log line; a folder that does not
    // exist is treated the same way.
    EXPECT_TRUE(f.host->LoadPlugins(f.folder()));
    EXPECT_TRUE(f.host->Log().isEmpty());
    EXPECT_TRUE(f.host->LoadPlugins(f.folder() + QStringLiteral("/missing")));
    EXPECT_TRUE(f.host->Log().isEmpty());
}

TEST(PluginHost, FilesAndFoldersOthersCanWriteAreRefused)
{
    PluginFixture f;
    const QString open = f.write(QStringLiteral("open.rops"), PluginFixture::exporter("open"));
    // Other users can now write this file.
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther |
                                    QFile::ReadOther);
    const auto refused = f.host->LoadPlugins(f.folder());
    EXPECT_FALSE(refused);
    EXPECT_TRUE(f.exports.empty());
    // The log has two lines, the second naming the refused file, and nothing registers.
    ASSERT_EQ(f.host->Log().size(), 2);
    EXPECT_TRUE(f.host->Log()[1].startsWith(QStringLiteral("Refused: \"") + open));
    EXPECT_TRUE(refused.error().contains(QStringLiteral("other users")));

    // The file is owner-only again, but the folder gets group write, so the folder itself is now
    // refused.
    QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(f.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::WriteGroup | QFile::ExeGroup);
    EXPECT_FALSE(f.host->LoadPlugins(f.folder()));
    EXPECT_TRUE(f.exports.empty());
    // The refusal leaves a single log line, and nothing registers.
    EXPECT_EQ(f.host->Log().size(), 1);
    // Loading one file from such a folder is refused too.
    EXPECT_FALSE(f.host->LoadPlugin(open));
    EXPECT_TRUE(f.exports.empty());
}

TEST(PluginHost, ALinkedPluginIsJudgedByTheFolderItLeadsTo)
{
    // Each case sets the permissions of the folder holding the link's target, not those of the
    // plug-in folder.
    const struct
    {
        const char *name;
        QFile::Permissions folder;
        bool loads;
    } cases[] = {
        {"only its owner can change the folder",
         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, true},
        {"others can change the folder",
         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
             QFile::ExeOther,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PluginFixture f;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("real.rops"));
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(PluginFixture::exporter("Linked"));
        }
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(elsewhere.path(), c.folder));
        // The link sits in the fixture's owner-only folder, so only the target's folder decides
        // the outcome.
        ASSERT_TRUE(QFile::link(target, f.folder() + QStringLiteral("/linked.rops")));
        const auto loaded = f.host->LoadPlugins(f.folder());
        EXPECT_EQ(bool(loaded), c.loads);
        // Exactly one entry when the target folder is owner-only, none otherwise.
        EXPECT_EQ(f.exports.size(), c.loads ? 1u : 0u);
        if (!c.loads)
            EXPECT_TRUE(loaded.error().contains(QStringLiteral("leads to a folder other users")))
                << loaded.error().toStdString();
    }
}

TEST(PluginHost, EndlessLoopsAreStoppedByTheStepLimit)
{
    PluginFixture f;
    // 200,000 steps bound each run; both endless loops below reach that limit.
    f.host->SetStepLimit(200'000);
    f.write(QStringLiteral("loop.rops"),
            "function InitPlugin: Boolean; begin Result := True; end;\n"
            "function Spin(sFileName: WideString): Boolean; begin while True do; end;\n"
            "begin while True do begin end; end.");
    // The main body stops; InitPlugin still registers the plug-in.
    EXPECT_TRUE(f.host->LoadPlugins(f.folder()));
    // Row 3, column 7 is where the main body's while begins after "begin ".
    EXPECT_TRUE(f.host->Log().contains(QStringLiteral("Position (3, 7)")))
        << f.host->Log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.host->Log().contains(
        QStringLiteral("ExecErrorParam: Script stopped: step limit reached")));
    // A function that never returns is stopped the same way.
    const auto spun =
        f.host->CallPluginFunction({QStringLiteral("x")}, f.document, QStringLiteral("Spin"));
    EXPECT_FALSE(spun);
    EXPECT_TRUE(spun.error().startsWith(QStringLiteral("Script stopped")));
}

TEST(PluginHost, CallsByNameSwapTheDocumentAndAlwaysRestoreIt)
{
    PluginFixture f;
    // Count compares the list size with the number passed as the file name; Fail clears the list
    // and then raises.
    f.write(QStringLiteral("p.rops"),
            "function InitPlugin: Boolean; begin Result := True; end;\n"
            "function Count(sFileName: WideString): Boolean;\n"
            "begin Result := PluginFactory.SubtitleList.Count = StrToInt(sFileName); end;\n"
            "function Fail(sFileName: WideString): Boolean;\n"
            "begin PluginFactory.SubtitleList.Clear; RaiseException(erCustomError, 'gone'); end;\n"
            "begin end.");
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    Mq::Core::TMemManager other;
    // A new document already holds one entry, so two AddEmpty calls make three, matching the "3"
    // passed.
    other.AddEmpty();
    other.AddEmpty();
    // The name is found regardless of case: "count" calls Count.
    EXPECT_TRUE(f.host->CallPluginFunction({QStringLiteral("3")}, other, QStringLiteral("count")));
    // This fixture's document holds only its first entry, so "1" matches.
    EXPECT_TRUE(
        f.host->CallPluginFunction({QStringLiteral("1")}, f.document, QStringLiteral("Count")));
    auto called = f.host->CallPluginFunction({QStringLiteral("x")}, other, QStringLiteral("Fail"));
    EXPECT_FALSE(called);
    // The raised text gets the row and column of the raise appended: row 5, column 41, where
    // RaiseException starts.
    EXPECT_EQ(called.error(), QStringLiteral("gone (row 5, column 41)"));
    // Changes the script made before raising stay in the document it was given.
    EXPECT_EQ(other.Count(), 0);
    // After the failed call, the factory's list views the fixture's document again.
    EXPECT_EQ(&f.host->Factory().SubtitleList()->document(), &f.document);
    called = f.host->CallPluginFunction({}, other, QStringLiteral("NoSuchFunction"));
    EXPECT_FALSE(called);
    // An unknown function fails with an error that names it.
    EXPECT_TRUE(called.error().contains(QStringLiteral("NoSuchFunction")));
}

TEST(PluginHost, AFailedRunUnloadsSoTheNextCallFailsCleanly)
{
    PluginFixture f;
    f.write(QStringLiteral("a.rops"),
            "function InitPlugin: Boolean; begin Result := True; end;\n"
            "function Hello(s: WideString): Boolean; begin Result := True; end;\nbegin end.");
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    ASSERT_TRUE(f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Hello")));

    // A copy of the current program with bit 0x20 flipped in its middle byte.
    QByteArray damaged = f.host->Engine().program();
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x20);
    // The altered program fails to run, and the host informs once through the prompter. Afterwards
    // no plug-in is current, so Hello can no longer be called.
    EXPECT_FALSE(f.host->RunPluginByteCode(nullptr, damaged));
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages[0].startsWith(QStringLiteral("Error executing Setcompiled script")));
    EXPECT_FALSE(f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Hello")));

    // A program whose main body fails is not current either.
    Mq::Platform::Script::ScriptEngine other;
    ASSERT_TRUE(other.compile(
        QStringLiteral("function Hello(s: WideString): Boolean; begin Result := True; end;\n"
                       "begin RaiseException(erCustomError, 'no'); end.")));
    EXPECT_FALSE(f.host->RunPluginByteCode(nullptr, other.program()));
    EXPECT_FALSE(f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Hello")));
}

TEST(PluginHost, APluginCannotMakeAnotherCurrentWhileItRuns)
{
    PluginFixture f;
    f.write(QStringLiteral("a.rops"),
            "function InitPlugin: Boolean; begin Result := True; end;\n"
            "function Go(s: WideString): Boolean; begin Reenter; Result := True; end;\nbegin end.");
    PluginHost &host = *f.host;
    // Reenter is registered before loading so the plug-in compiles against it. While Go is still
    // running, it asks the host to make the current program current again, and it ignores that
    // call's result.
    ASSERT_TRUE(host.Engine().addFunction(
        QStringLiteral("procedure Reenter"), [&host](Mq::Platform::Script::CallContext &) {
            static_cast<void>(host.RunPluginByteCode(nullptr, host.Engine().program()));
        }));
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    // The refusal inside Reenter surfaces as Go's own error.
    const auto went = f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Go"));
    EXPECT_FALSE(went);
    EXPECT_TRUE(
        went.error().startsWith(QStringLiteral("A plug-in cannot make another plug-in current")));
}

TEST(PluginHost, ScriptCallbacksOfAnEntryRunInTheirOwnPlugin)
{
    PluginFixture f;
    // A's global Mine is set only by A's main body. SaveA clears whatever list it is given and
    // succeeds only if that global is still 'a'.
    f.write(QStringLiteral("a.rops"),
            "var Mine: WideString;\n"
            "function SaveA(sFileName: WideString): Boolean;\n"
            "begin PluginFactory.SubtitleList.Clear; Result := Mine = 'a'; end;\n"
            "function InitPlugin: Boolean; var e: TExportFile; begin\n"
            "  e := PluginFactory.CreatePluginTool(ptExportFile, 'A', 'A', 'a');\n"
            "  e.OnSaveFile := @SaveA; PluginFactory.AddExportFile(e); Result := True; end;\n"
            "begin Mine := 'a'; end.");
    // B loads after A, so B's program is the current one.
    f.write(QStringLiteral("b.rops"), PluginFixture::exporter("B"));
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    ASSERT_EQ(f.exports.size(), 2u);
    ASSERT_TRUE(f.exports[0]->OnSaveFile);
    // Plug-in B is the current one; A's writer still runs A's code on the given document.
    Mq::Core::TMemManager target;
    Mq::Formats::FormatOperation op({}, nullptr);
    // A's writer runs with A's globals and on target, clearing it to zero entries, while the
    // fixture's document keeps its single entry.
    EXPECT_TRUE(f.exports[0]->OnSaveFile(QStringLiteral("x.a"), target, op));
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(f.document.Count(), 1);
}

TEST(PluginHost, RegistryRunsPluginEntriesAheadOfLaterOnes)
{
    PluginFixture f;
    // With a file factory set, plug-in entries are registered into it.
    Mq::Formats::Registry::TFileFactory registry;
    f.host->SetFileFactory(&registry);
    // Three import entries: A, which reads via Load; a second A without a function; and B, whose
    // Broken divides by zero because the two lengths are equal.
    f.write(QStringLiteral("a.rops"),
            "function Load(sFileName: WideString): Boolean; var s: TSubtitle; begin\n"
            "  s := TSubtitle.Create; s.Line[11] := sFileName; PluginFactory.SubtitleList.Add(s);\n"
            "  s.Free; Result := True; end;\n"
            "function Broken(sFileName: WideString): Boolean; begin Result := 1 div "
            "(Length(sFileName) - Length(sFileName)) = 0; end;\n"
            "function InitPlugin: Boolean; var e: TImportFile; begin\n"
            "  e := PluginFactory.CreatePluginTool(ptImportFile, 'A', 'A', 'aa');\n"
            "  e.ProcessFileFunction := 'Load'; PluginFactory.AddImportFile(e);\n"
            "  e := PluginFactory.CreatePluginTool(ptImportFile, 'A', 'again', 'aa');\n"
            "  PluginFactory.AddImportFile(e);\n"
            "  e := PluginFactory.CreatePluginTool(ptImportFile, 'B', 'B', 'bb');\n"
            "  e.ProcessFileFunction := 'Broken'; PluginFactory.AddImportFile(e);\n"
            "  Result := True; end;\nbegin end.");
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    // The second entry named "A" is not registered, leaving A and B.
    ASSERT_EQ(registry.Count(), 2); // the second "A" is left out
    Mq::Core::TMemManager target;
    QStringList warnings;
    // The extension is matched regardless of case: .AA reaches entry A, whose extension is aa.
    EXPECT_TRUE(registry.LoadFile(QStringLiteral("/t/file.AA"), target, &warnings))
        << warnings.join(QLatin1Char('\n')).toStdString();
    // target starts with one entry; Load appends one whose row 11 is the file name, at index 1.
    EXPECT_EQ(target.Count(), 2);
    EXPECT_EQ(target.Get(1).Lines[11], QStringLiteral("/t/file.AA"));
    // B's division by zero fails the load, and its message reaches the warnings.
    EXPECT_FALSE(registry.LoadFile(QStringLiteral("/t/file.bb"), target, &warnings));
    EXPECT_TRUE(warnings.join(QLatin1Char(' ')).contains(QStringLiteral("Division by zero")))
        << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
