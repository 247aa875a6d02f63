// SPDX-License-Identifier: GPL-3.0-or-later
// The bounds of a plug-in run: each limit lets a run just inside it finish and stops one just
// beyond it with a text that names the limit; start-up runs share one time budget and a stopped
// plug-in stops the loading; the log is capped; a watcher can cancel file runs; and whatever a
// stopped run would have changed (a file it saves over, the document of a tool) stays as it was.
#include "pluginfixture.h"

#include <core/logging.h>
#include <formats/registry/filefactory.h>

#include <QFile>

namespace {

using Mq::Formats::Plugins::PluginLimits;
using Mq::Formats::Plugins::PluginRun;
using Mq::Formats::Plugins::PluginRunWatcher;
using Mq::Formats::Plugins::Testing::PluginFixture;

// Limits with every bound off but the ones a case sets; the step bound stays as a backstop, so a
// broken bound fails the test with the wrong text instead of hanging it.
PluginLimits only(void (*set)(PluginLimits &))
{
    PluginLimits l;
    l.steps = 400'000'000;
    l.startUpMs = l.toolMs = 0;
    l.memoryBytes = l.stringLength = l.arrayLength = l.logBytes = 0;
    set(l);
    return l;
}

QByteArray twoFunctions(const QByteArray &under, const QByteArray &over)
{
    return "function InitPlugin: Boolean; begin Result := True; end;\n"
           "function Under(s: WideString): Boolean;\n" +
           under + "\nfunction Over(s: WideString): Boolean;\n" + over + "\nbegin end.";
}

TEST(PluginLimits, EachLimitLetsARunInsideItFinishAndStopsOneBeyondIt)
{
    struct Case
    {
        const char *limit;
        void (*set)(PluginLimits &);
        QByteArray under, over;
        const char *error;
    };
    // A realistic endless loop: a list that grows and never advances.
    const QByteArray growing = "var L: TStringList; i: Integer; begin L := TStringList.Create;\n"
                               "i := 0; while True do L.Add('line ' + IntToStr(i)); end;";
    const Case cases[] = {
        // Statements are counted one by one: five run, the sixth is refused.
        {"steps", [](PluginLimits &l) { l.steps = 5; },
         "var x: Integer; begin x := 1; x := 2; x := 3; x := 4; Result := True; end;",
         "var x: Integer; begin x := 1; x := 2; x := 3; x := 4; x := 5; Result := True; end;",
         "Script stopped: step limit reached"},
        {"tool time", [](PluginLimits &l) { l.toolMs = 1000; },
         "var i, x: Integer; begin x := 0; for i := 1 to 10000 do x := x + 1; Result := True; "
         "end;",
         "var x: Integer; begin x := 0; while True do x := x + 1; end;",
         "Script stopped: time limit of 1 s reached"},
        {"memory", [](PluginLimits &l) { l.memoryBytes = 64 << 20; },
         "var L: TStringList; i: Integer; begin L := TStringList.Create;\n"
         "for i := 1 to 20000 do L.Add('line ' + IntToStr(i)); L.Free; Result := True; end;",
         growing, "Script stopped: memory limit of 64 MB reached"},
        {"string length", [](PluginLimits &l) { l.stringLength = 1000; },
         "var t: WideString; begin SetLength(t, 1000); Result := True; end;",
         "var t: WideString; begin SetLength(t, 1001); Result := True; end;", "Out of memory"},
        {"array length", [](PluginLimits &l) { l.arrayLength = 1000; },
         "var a: array of Integer; begin SetLength(a, 1000); Result := True; end;",
         "var a: array of Integer; begin SetLength(a, 1001); Result := True; end;",
         "Out of memory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        PluginFixture f;
        f.host->SetLimits(only(c.set));
        f.write(QStringLiteral("p.rops"), twoFunctions(c.under, c.over));
        ASSERT_TRUE(f.host->LoadPlugins(f.folder())) << f.host->Log().join('\n').toStdString();
        auto ran = f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Under"));
        EXPECT_TRUE(ran) << ran.error().toStdString();
        ran = f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Over"));
        EXPECT_FALSE(ran);
        EXPECT_TRUE(ran.error().startsWith(QLatin1String(c.error))) << ran.error().toStdString();
        // The next run starts with a full budget.
        ran = f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Under"));
        EXPECT_TRUE(ran) << ran.error().toStdString();
    }
}

TEST(PluginLimits, TheDefaultsBoundEveryRun)
{
    const PluginLimits l;
    EXPECT_EQ(l.steps, 50'000'000);
    EXPECT_EQ(l.startUpMs, 3000);
    EXPECT_EQ(l.toolMs, 5000);
    EXPECT_EQ(l.memoryBytes, qint64(512) << 20);
    EXPECT_EQ(l.stringLength, qint64(32) << 20);
    EXPECT_EQ(l.arrayLength, qint64(4) << 20);
    EXPECT_EQ(l.logBytes, qint64(256) << 10);
    PluginFixture f;
    EXPECT_EQ(f.host->Limits().toolMs, l.toolMs);
}

TEST(PluginLimits, StartUpStopsOnTimeAndThePluginsAfterItAreNotLoaded)
{
    struct Case
    {
        const char *what;
        QByteArray source;
        int stops; // runs stopped: the main body and InitPlugin share one budget
    };
    const Case cases[] = {
        {"InitPlugin logging in a loop",
         "function InitPlugin: Boolean; begin while True do LogInfo('starting'); end;\n"
         "begin end.",
         1},
        {"both looping",
         "function InitPlugin: Boolean; begin while True do; end;\n"
         "var x: Integer; begin while True do x := x + 1; end.",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PluginFixture f;
        // The tool's bound is set too: taken for start-up by mistake, it ends the run with its
        // own text instead of leaving the loop to the step backstop.
        f.host->SetLimits(only([](PluginLimits &l) {
            l.startUpMs = 300;
            l.toolMs = 1000;
        }));
        f.write(QStringLiteral("a.rops"), c.source);
        f.write(QStringLiteral("b.rops"), PluginFixture::exporter("B"));
        EXPECT_FALSE(f.host->LoadPlugins(f.folder()));
        const QString log = f.host->Log().join(QLatin1Char('\n'));
        EXPECT_EQ(log.count(QStringLiteral("ExecErrorParam: Script stopped: time limit of 300 ms "
                                           "reached")),
                  c.stops)
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("b.rops")));
        EXPECT_TRUE(f.exports.empty());
    }
}

int countLines(const QString &needle)
{
    QFile file(Mq::Core::LogFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromUtf8(file.readAll()).count(needle));
}

TEST(PluginLimits, LogInfoWritesUpToItsLimitPerRunThenSaysOnceThatItLeavesLinesOut)
{
    PluginFixture f;
    f.host->SetLimits(only([](PluginLimits &l) { l.logBytes = 100; }));
    // Ten lines of ten bytes fill the limit exactly; the eleventh is over it.
    f.write(QStringLiteral("p.rops"),
            twoFunctions("var i: Integer; begin for i := 1 to 10 do LogInfo('cap-line-' + "
                         "IntToStr(i mod 10)); Result := True; end;",
                         "var i: Integer; begin for i := 1 to 1000 do LogInfo('cap-line-' + "
                         "IntToStr(i mod 10)); Result := True; end;"));
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    const int before = countLines(QStringLiteral("cap-line-"));
    const int notesBefore = countLines(QStringLiteral("later lines are left out"));
    ASSERT_TRUE(f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Under")));
    EXPECT_EQ(countLines(QStringLiteral("cap-line-")), before + 10);
    EXPECT_EQ(countLines(QStringLiteral("later lines are left out")), notesBefore);
    // The run goes on; only its log is cut.
    ASSERT_TRUE(f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Over")));
    EXPECT_EQ(countLines(QStringLiteral("cap-line-")), before + 20);
    EXPECT_EQ(countLines(QStringLiteral("later lines are left out")), notesBefore + 1);
}

struct CancellingWatcher final : PluginRunWatcher
{
    void started(PluginRun kind, const QString &what) override
    {
        runs.append(QStringLiteral("%1 %2").arg(int(kind)).arg(what));
        ++open;
        polls = 0;
    }
    bool cancelRequested() override { return kindCancels && ++polls > 5; }
    void finished() override { --open; }
    QStringList runs;
    int open = 0, polls = 0;
    bool kindCancels = true;
};

TEST(PluginLimits, ACancelledExportLeavesTheFileItWasSavingOverAsItWas)
{
    PluginFixture f;
    Mq::Formats::Registry::TFileFactory registry;
    f.host->SetFileFactory(&registry);
    // Writes the file, then hangs: a stop must still leave what was stored before.
    f.write(QStringLiteral("p.rops"),
            "function Save(sFileName: WideString): Boolean; var L: TStringList; begin\n"
            "  L := TStringList.Create; L.Add('new'); L.SaveToFile(sFileName);\n"
            "  if Pos('hang', sFileName) > 0 then while True do L.Add('more');\n"
            "  L.Free; Result := True; end;\n"
            "function InitPlugin: Boolean; var e: TExportFile; begin\n"
            "  e := PluginFactory.CreatePluginTool(ptExportFile, 'X', 'X', 'xx');\n"
            "  e.ProcessFileFunction := 'Save'; PluginFactory.AddExportFile(e);\n"
            "  Result := True; end;\nbegin end.");
    f.host->SetLimits(only([](PluginLimits &) {}));
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    CancellingWatcher watcher;
    f.host->SetWatcher(&watcher);
    const auto *entry =
        registry.FindByExtension(QStringLiteral("a.xx"), Mq::Formats::Registry::ptExportFile);
    ASSERT_NE(entry, nullptr);
    const QString kept = f.write(QStringLiteral("hang-old.xx"), "old\n");
    const QString fresh = QDir(f.folder()).filePath(QStringLiteral("hang-new.xx"));
    const QString done = QDir(f.folder()).filePath(QStringLiteral("done.xx"));
    const auto read = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("(none)");
    };
    for (const QString &target : {kept, fresh}) {
        QStringList warnings;
        EXPECT_FALSE(registry.SaveFile(target, entry, f.document, &warnings));
        EXPECT_TRUE(warnings.join(' ').contains(QStringLiteral("Script stopped: cancelled")))
            << warnings.join('\n').toStdString();
    }
    EXPECT_EQ(read(kept), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(QDir(f.folder()).entryList({QStringLiteral("*.kept")}, QDir::Files).size(), 0);
    // A run that ends before the watcher asks to stop writes its file.
    watcher.kindCancels = false;
    QStringList warnings;
    EXPECT_TRUE(registry.SaveFile(done, entry, f.document, &warnings))
        << warnings.join('\n').toStdString();
    EXPECT_TRUE(read(done).endsWith("new")) << read(done).toStdString();
    EXPECT_EQ(watcher.open, 0);
    EXPECT_TRUE(watcher.runs.contains(QStringLiteral("%1 X").arg(int(PluginRun::File))))
        << watcher.runs.join('\n').toStdString();
}

// Rebuilds the list as the shipped tools do (the object model changes nothing in place): skips
// subtitle `skip`, writes "changed" into subtitle `change`, and appends `extra` new subtitles.
QByteArray tool(const char *name, int skip, int change, int extra)
{
    return QByteArray("function ") + name +
           "(s: WideString): Boolean;\n"
           "var List: TSubtitleList; Meta: TMetaData; Copies: array of TSubtitle; Sub: TSubtitle;\n"
           "  i, j, n: Integer;\n"
           "begin\n"
           "  List := PluginFactory.SubtitleList; n := List.Count; SetLength(Copies, n);\n"
           "  for i := 0 to n - 1 do begin\n"
           "    Sub := List.Items[i]; Copies[i] := TSubtitle.Create;\n"
           "    Copies[i].InTime := Sub.InTime; Copies[i].OutTime := Sub.OutTime;\n"
           "    Copies[i].Notes := Sub.Notes; Copies[i].TextType := Sub.TextType;\n"
           "    for j := 0 to 11 do begin Copies[i].Line[j] := Sub.Line[j];\n"
           "      Copies[i].Alignment[j] := Sub.Alignment[j]; end;\n"
           "    if i = " +
           QByteArray::number(change) +
           " then Copies[i].Line[11] := 'changed';\n"
           "  end;\n"
           "  Meta := List.GetMetaData; List.Clear; List.SetMetaData(Meta); Meta.Free;\n"
           "  for i := 0 to n - 1 do if i <> " +
           QByteArray::number(skip) +
           " then List.Add(Copies[i]);\n"
           "  for i := 1 to " +
           QByteArray::number(extra) +
           " do begin Sub := TSubtitle.Create; Sub.Line[11] := 'added'; List.Add(Sub); end;\n"
           "  Result := True;\n"
           "end;\n";
}

TEST(PluginLimits, AToolsRunIsOneUndoStepOrNothingWhenItIsStopped)
{
    struct Case
    {
        const char *function;
        int count; // after the run
    };
    const Case cases[] = {
        {"ChangeOne", 4},
        {"DropOne", 3},
        {"AppendTwo", 6},
        {"Nothing", 4},
    };
    PluginFixture f;
    QByteArray source = tool("ChangeOne", -1, 2, 0) + tool("DropOne", 1, -1, 0) +
                        tool("AppendTwo", -1, -1, 2) + tool("Nothing", -1, -1, 0) +
                        "function Hang(s: WideString): Boolean; begin\n"
                        "  PluginFactory.SubtitleList.Clear; while True do; end;\n"
                        "function InitPlugin: Boolean; var e: TPluginTool; begin\n"
                        "  e := PluginFactory.CreatePluginTool(ptTool, 'T', 'T', '');\n"
                        "  PluginFactory.AddExportFile(e); Result := True; end;\nbegin end.";
    f.write(QStringLiteral("t.rops"), source);
    ASSERT_TRUE(f.host->LoadPlugins(f.folder())) << f.host->Log().join('\n').toStdString();
    ASSERT_EQ(f.exports.size(), 1u);
    Mq::Formats::Registry::TExportFile &entry = *f.exports[0];
    for (int i = 0; i < 3; ++i) {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.Lines[11] = QStringLiteral("Text %1").arg(i);
        t.InCue = 1000 * (i + 1);
        t.OutCue = t.InCue + 800;
        f.document.Add(t);
    }
    const Mq::Core::TMemManager &doc = f.document;
    const std::unique_ptr<Mq::Core::TMemManager> before = doc.Clone();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        entry.ProcessFileFunction = QString::fromLatin1(c.function);
        const int steps = doc.UndoCount();
        const auto ran = f.host->RunDocumentOperation(entry, f.document);
        ASSERT_TRUE(ran) << ran.error().toStdString();
        EXPECT_EQ(doc.Count(), c.count);
        const bool changed = c.count != before->Count() || QByteArray(c.function) == "ChangeOne";
        EXPECT_EQ(doc.UndoCount(), steps + (changed ? 1 : 0));
        if (changed)
            f.document.Undo();
        ASSERT_EQ(doc.Count(), before->Count());
        for (int i = 0; i < doc.Count(); ++i)
            EXPECT_EQ(doc.At(i), before->At(i)) << i;
    }
    // Stopped half-way: the document is as it was, and no step is recorded.
    f.host->SetLimits(only([](PluginLimits &l) { l.toolMs = 200; }));
    entry.ProcessFileFunction = QStringLiteral("Hang");
    const int steps = doc.UndoCount();
    const auto stopped = f.host->RunDocumentOperation(entry, f.document);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().startsWith(QStringLiteral("Script stopped: time limit")));
    EXPECT_EQ(doc.UndoCount(), steps);
    ASSERT_EQ(doc.Count(), before->Count());
}

} // namespace
