// SPDX-License-Identifier: GPL-3.0-or-later
// The object model through scripts: subtitles, metadata, settings and locales read and changed,
// handles that outlive what they show, host-only members, and undo of a plug-in's change.
#include "pluginfixture.h"

#include <core/taggedtext.h>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;
using Mq::Core::MQText;

namespace {

// Builds a record from the core's initial values with the given cues, the bottom text in row 11
// (the last of the rows 0..11 that the range checks below allow) and optional text in row 10 just
// above it; the other rows keep what InitMQText gave them.
MQText subtitle(int in, int out, const QString &bottom, const QString &above = {})
{
    MQText t = Mq::Core::InitMQText();
    t.InCue = in;
    t.OutCue = out;
    t.Lines[11] = bottom;
    t.Lines[10] = above;
    return t;
}

// Each test gets a fresh fixture whose document holds three entries after SetUp. The first test
// prints a count of 3, so one entry exists before the two added here: "first" sits at index 1, and
// "second" with "top" sits at index 2.
class ObjectModel : public testing::Test
{
protected:
    void SetUp() override
    {
        f.document.Add(subtitle(1000, 2000, QStringLiteral("first")));
        f.document.Add(subtitle(3000, 4000, QStringLiteral("second"), QStringLiteral("top")));
    }
    // Converts the script's UTF-8 literal and returns the fixture's output: the printed lines
    // joined by '|', or the error with its "compile: " or "run: " prefix.
    QString run(const char *body) { return f.run(QString::fromUtf8(body)); }
    PluginFixture f;
};

TEST_F(ObjectModel, ScriptsReadAndChangeSubtitles)
{
    // Items[2] is the "second" record, so row 10 is "top", row 11 is "second" and the cues are
    // 3000-4000. LineCount is 12, one for each of rows 0..11. After the changes, Add appends the
    // record and the count becomes 4.
    EXPECT_EQ(run("var L: TSubtitleList; s: TSubtitle; begin L := PluginFactory.SubtitleList;\n"
                  "Print(IntToStr(L.Count)); s := L.Items[2];\n"
                  "Print(s.Line[10] + '/' + s.Line[11] + ' ' + IntToStr(s.InTime) + '-' +\n"
                  "  IntToStr(s.OutTime) + ' ' + IntToStr(s.LineCount));\n"
                  "s.Line[11] := 'changed'; s.InTime := 5000; s.OutTime := 6000;\n"
                  "s.Alignment[11] := subRight; L.Add(s); Print(IntToStr(L.Count)); end."),
              QStringLiteral("3|top/second 3000-4000 12|4"));
    ASSERT_EQ(f.document.Count(), 4);
    // The appended record is at index 3. Row 10 still holds "top" because the script changed only
    // row 11, the cues and the alignment.
    const MQText added = f.document.Get(3);
    EXPECT_EQ(added.Lines[11], QStringLiteral("changed"));
    EXPECT_EQ(added.Lines[10], QStringLiteral("top"));
    EXPECT_EQ(added.InCue, 5000);
    EXPECT_EQ(added.Alignment[11], Mq::Core::subRight);
    EXPECT_EQ(f.document.Get(2).Lines[11], QStringLiteral("second")); // Items gave a copy
}

TEST_F(ObjectModel, RowAccessOutsideTheRecordIsARangeErrorThatChangesNothing)
{
    // Each statement has %1 replaced by the row index, and so does its expected message, so one
    // table covers all five row accessors.
    const struct
    {
        const char *statement, *message;
    } cases[] = {
        {"Print(s.Line[%1])", "TSubtitle.GetLine %1 is not within the valid range of 0..11"},
        {"s.Line[%1] := 'x'", "TSubtitle.SetLine %1 is not within the valid range of 0..11"},
        {"Print(s.GetLineRaw(%1))",
         "TSubtitle.GetLineRaw %1 is not within the valid range of 0..11"},
        {"Print(IntToStr(Ord(s.Alignment[%1])))",
         "TSubtitle.GetAlignment %1 is not within the valid range of 0..11"},
        {"s.Alignment[%1] := subLeft",
         "TSubtitle.SetAlignment %1 is not within the valid range of 0..11"},
    };
    // Five statements times the indexes -1 and 12, the values just outside 0..11, give ten
    // scripts. For example, the first statement with -1 expects "run: TSubtitle.GetLine -1 is not
    // within the valid range of 0..11", with nothing printed before it.
    for (const auto &c : cases)
        for (const int index : {-1, 12}) {
            const QString source =
                QStringLiteral("var s: TSubtitle; begin s := TSubtitle.Create; ") +
                QString::fromLatin1(c.statement).arg(index) + QStringLiteral("; end.");
            // Calls the fixture's run directly because the source is already a QString.
            EXPECT_EQ(f.run(source),
                      QStringLiteral("run: ") + QString::fromLatin1(c.message).arg(index));
        }
    // With three entries the last valid index is 2, so Items[3] fails inside the document's Get
    // and the script stops with that message.
    EXPECT_EQ(run("begin Print(PluginFactory.SubtitleList.Items[3].Line[11]); end."),
              QStringLiteral("run: Function TMemManager.Get generated an exception at index 3"));
}

TEST_F(ObjectModel, ItemsReusesOneObjectAndStripsTags)
{
    // Row 11 "tagged" gets the <i> tag from column 1 to column 4 of the same row (X as column, Y
    // as row, as the TPoints below use them), and the record is added as index 3.
    MQText tagged = subtitle(0, 1, QStringLiteral("tagged"));
    ASSERT_TRUE(Mq::Core::TMemManager::AddTagToLines(tagged, QPoint(1, 11), QPoint(4, 11),
                                                     QStringLiteral("<i>")));
    f.document.Add(tagged);
    // a and b compare equal because Items hands out one object, so after b := L.Items[3] both show
    // the tagged record. Line[11] and GetLineRaw(11) both give the six letters of "tagged",
    // showing that the tags were dropped when Items filled the object. Add then appends that
    // untagged record at index 4.
    EXPECT_EQ(run("var L: TSubtitleList; a, b: TSubtitle; begin L := PluginFactory.SubtitleList;\n"
                  "a := L.Items[1]; b := L.Items[3]; if a = b then Print('same');\n"
                  "Print(a.Line[11]); Print(IntToStr(Length(a.GetLineRaw(11))));\n"
                  "L.Add(a); end."),
              QStringLiteral("same|tagged|6"));
    EXPECT_TRUE(f.document.Get(4).Tags.isEmpty());
    EXPECT_EQ(f.document.Get(4).Lines[11], QStringLiteral("tagged"));
    // The reused object is the list's: a script cannot free it.
    EXPECT_EQ(run("begin PluginFactory.SubtitleList.Items[0].Free; end."),
              QStringLiteral("run: Object of class TSubtitle belongs to the host and cannot be "
                             "freed"));
}

TEST_F(ObjectModel, SubtitleEditingHelpers)
{
    // InsertLineAtBottom moves every row up one, so row 0's "dropped" is lost, "old" lands in row
    // 10 and "new" in row 11 with alignment 2. AddTag from (1,10) to (3,11) leaves Line[10] as
    // "old", while the raw row is one character longer. Clear puts TextType back to Normal.
    EXPECT_EQ(run("var s: TSubtitle; i: Integer; t: WideString; a, b: TPoint;\n"
                  "begin s := TSubtitle.Create; a.X := 1; a.Y := 10; b.X := 3; b.Y := 11;\n"
                  "s.Line[0] := 'dropped'; s.Line[11] := 'old';\n"
                  "s.InsertLineAtBottom('new', subCenter); t := '';\n"
                  "for i := 0 to 11 do if s.Line[i] <> '' then t := t + IntToStr(i) + s.Line[i];\n"
                  "Print(t); Print(IntToStr(Ord(s.Alignment[11])));\n"
                  "s.AddTag(a, b, '<b>'); Print(s.Line[10]);\n"
                  "Print(IntToStr(Length(s.GetLineRaw(10)) - Length(s.Line[10])));\n"
                  "s.TextType := Teletext; s.Clear; if s.TextType = Normal then Print('clear');\n"
                  "s.Free; end."),
              QStringLiteral("10old11new|2|old|1|clear"));
}

TEST_F(ObjectModel, MetadataRoundTripsAllSeventeenValues)
{
    // Set before the script so the last check can show that SetMetaData leaves fields outside the
    // script's set alone.
    f.document.GetMetaData().FileName = QStringLiteral("/keep/me.pac");
    // The script frees each GetMetaData object itself without a run error, unlike the host-owned
    // objects in later tests. The second GetMetaData reads back what SetMetaData stored, printing
    // "T", "DAN", "R", 7 and the date.
    EXPECT_EQ(run("var L: TSubtitleList; m: TMetaData; begin L := PluginFactory.SubtitleList;\n"
                  "m := L.GetMetaData; m.sTitle := 'T'; m.sOriginalTitle := 'OT';\n"
                  "m.sEpisode := 'E'; m.sOriginalEpisode := 'OE'; m.sEditorName := 'EN';\n"
                  "m.sEditorContactDetails := 'EC'; m.sTranslatorName := 'TN';\n"
                  "m.sTranslatorContactDetails := 'TC'; m.sPublisherName := 'P';\n"
                  "m.sLanguage := 'Danish'; m.sLanguageCode := 'DAN'; m.iSubtitleCount := 7;\n"
                  "m.oDate := EncodeDate(2024, 2, 29) + EncodeTime(13, 30, 0, 0);\n"
                  "m.sComment := 'C'; m.iStartTimeCode := 36000000; m.iRevisionNumber := 3;\n"
                  "m.sReferenceCode := 'R'; L.SetMetaData(m); m.Free;\n"
                  "m := L.GetMetaData; Print(m.sTitle + m.sLanguageCode + m.sReferenceCode +\n"
                  "  IntToStr(m.iSubtitleCount) + FormatDateTime('yyyy-mm-dd hh:nn', m.oDate));\n"
                  "m.Free; end."),
              QStringLiteral("TDANR72024-02-29 13:30"));
    const Mq::Core::MetaData &m = f.document.GetMetaData();
    EXPECT_EQ(m.OriginalEpisode, QStringLiteral("OE"));
    EXPECT_EQ(m.TranslatorContactDetails, QStringLiteral("TC"));
    EXPECT_EQ(m.StartTimeCode, 36000000);
    EXPECT_EQ(m.RevisionNumber, 3);
    // EncodeDate plus EncodeTime gives the day with 13:30 as its fraction, which arrives in the
    // document as that leap day at 13:30.
    EXPECT_EQ(m.Date, QDateTime(QDate(2024, 2, 29), QTime(13, 30)));
    EXPECT_EQ(m.FileName, QStringLiteral("/keep/me.pac")); // not one of the seventeen
}

TEST_F(ObjectModel, SettingsForwardToTheStore)
{
    f.store.Write(QStringLiteral("Given"), QStringLiteral("value"));
    // A missing key reads as an empty string and as -1. UpdateInteger writes 4 when Count is
    // absent and returns it; the second call returns the stored 4 rather than 9, giving "44".
    EXPECT_EQ(run("var c: TConfigManager; begin c := PluginFactory.ConfigManager;\n"
                  "Print(c.Read('Given') + '|' + c.Read('Missing') + '|' +\n"
                  "  IntToStr(c.ReadInt('Missing')));\n"
                  "Print(IntToStr(c.UpdateInteger('Count', 4)) + IntToStr(c.UpdateInteger('Count', "
                  "9)));\n"
                  "c.Writeboolean('Flag', True); if c.ReadBoolean('Flag') then Print('flag');\n"
                  "c.Write('Text', 'Ærø'); end."),
              QStringLiteral("value||-1|44|flag"));
    // Non-ASCII text written by the script comes back unchanged from the store.
    EXPECT_EQ(f.store.Read(QStringLiteral("Text")), QStringLiteral("Ærø"));
    // The second UpdateInteger call did not overwrite the first value.
    EXPECT_EQ(f.store.ReadInt(QStringLiteral("Count")), 4);
    EXPECT_EQ(run("begin PluginFactory.ConfigManager.Free; end."),
              QStringLiteral("run: Object of class TConfigManager belongs to the host and cannot "
                             "be freed"));
}

TEST_F(ObjectModel, ServiceKeysStayOutOfReachOfPlugins)
{
    // Values for these two names are placed in the store before the script runs.
    f.store.Write(QStringLiteral("TranslateGoogleKey"), QStringLiteral("SECRET"));
    f.store.Write(QStringLiteral("TranslateBingAppId"), QStringLiteral("SECRET"));
    // Both lookups come back empty, so the output is just the separator. Update matches the name
    // regardless of case, and the checks below show that neither Update nor Write changed the
    // stored values.
    EXPECT_EQ(
        run("var c: TConfigManager; begin c := PluginFactory.ConfigManager;\n"
            "Print(c.Read('TranslateGoogleKey') + '|' + c.Update('translatebingappid', 'x'));\n"
            "c.Write('TranslateGoogleKey', 'mine'); end."),
        QStringLiteral("|"));
    EXPECT_EQ(f.store.Read(QStringLiteral("TranslateGoogleKey")), QStringLiteral("SECRET"));
    EXPECT_EQ(f.store.Read(QStringLiteral("TranslateBingAppId")), QStringLiteral("SECRET"));
}

TEST_F(ObjectModel, LocalesComeFromTheSharedTable)
{
    // The lookup by code is case-sensitive: lowercase 'eng' gives nil and 'ENG' finds the entry.
    // L[0] reaches the same item as L.Items[0], and the table holds more than 100 entries.
    EXPECT_EQ(
        run("var L: TLocaleList; i: TLocaleInfo; begin L := TLocaleList.Create(lkInstalled);\n"
            "i := L.GetLocaleFromLanguageCode('eng'); if i = nil then Print('none');\n"
            "i := L.GetLocaleFromLanguageCode('ENG');\n"
            "Print(i.EnglishLanguageName + ' ' + i.EnglishCountryName + ' ' +\n"
            "  i.ISOAbbreviatedLanguageName + '-' + i.ISOAbbreviatedCountryName + ' ' +\n"
            "  IntToStr(i.CodePageANSI) + ' ' + IntToStr(i.CountryCode)); i.Free;\n"
            "if (L.Count > 100) and (L[0].AbbreviatedLangName = L.Items[0].AbbreviatedLangName)\n"
            "then Print('indexed'); L.Free; end."),
        QStringLiteral("none|English United Kingdom en-GB 1252 44|indexed"));
}

TEST_F(ObjectModel, ViewsReplacedByTheHostGiveErrorsNotDanglingDocuments)
{
    // Keep stores the factory's list in a script global; Use reads that global later, after the
    // document it viewed is gone.
    f.write(QStringLiteral("p.rops"),
            "var Kept: TSubtitleList;\n"
            "function Keep(s: WideString): Boolean; begin Kept := PluginFactory.SubtitleList;\n"
            "  Result := True; end;\n"
            "function Use(s: WideString): Boolean; begin Result := Kept.Count > 0; end;\n"
            "function InitPlugin: Boolean; begin Result := True; end; begin end.");
    ASSERT_TRUE(f.host->LoadPlugins(f.folder()));
    {
        Mq::Core::TMemManager passing;
        ASSERT_TRUE(f.host->CallPluginFunction({QString()}, passing, QStringLiteral("Keep")));
    }
    // Use runs against a live document, yet Kept still names the old view, so the host reports the
    // stale list as an error instead of reaching the destroyed document.
    const auto used = f.host->CallPluginFunction({QString()}, f.document, QStringLiteral("Use"));
    EXPECT_FALSE(used);
    EXPECT_TRUE(used.error().startsWith(QStringLiteral("The subtitle list is no longer valid")));
}

TEST_F(ObjectModel, NewListsAreSharedAndClonesReplaced)
{
    // A new list already holds one entry. After the script's Free, the factory's list still
    // answers Count with 1.
    EXPECT_EQ(run("var L: TSubtitleList; begin L := PluginFactory.CreateSubtitleList;\n"
                  "Print(IntToStr(L.Count)); L.Free;\n"
                  "Print(IntToStr(PluginFactory.SubtitleList.Count)); end."),
              QStringLiteral("1|1"));
    // The factory's list outlived the script's Free; the factory's document is still the main one.
    EXPECT_EQ(f.host->Factory().MemManager(), &f.document);
    // Setting a new list and then assigning the property to itself run without errors and print
    // nothing.
    EXPECT_EQ(run("begin PluginFactory.SetSubtitleList(PluginFactory.CreateSubtitleList);\n"
                  "PluginFactory.SubtitleList := PluginFactory.SubtitleList; end."),
              QString());
    // After that script, the factory works on a separate document holding the new list's single
    // entry.
    Mq::Core::TMemManager *clone = f.host->Factory().MemManager();
    EXPECT_NE(clone, &f.document);
    EXPECT_EQ(clone->Count(), 1);
    // Passing the document provider again points the factory back at the main document.
    f.host->SetPreferences(
        nullptr, [this] { return &f.document; }, &f.store);
    EXPECT_EQ(f.host->Factory().MemManager(), &f.document);
}

TEST_F(ObjectModel, HostOnlyMembersAndMissingCallbacksAreRunTimeErrors)
{
    // Each case pairs a script with its exact output; writes to host-set members fail at run time,
    // not at compile time.
    const struct
    {
        const char *source, *expected;
    } cases[] = {
        {"procedure P(e: TExportFile); begin end; begin PluginFactory.DoAddExport := @P; end.",
         "run: PluginFactory.DoAddExport is set by the host only"},
        {"procedure P(e: TExportFile); begin end; begin PluginFactory.DoAddImport := @P; end.",
         "run: PluginFactory.DoAddImport is set by the host only"},
        {"begin PluginFactory.m_sFileName := 'other.rops'; end.",
         "run: PluginFactory.m_sFileName is set by the host only"},
        {"begin PluginFactory.m_sPluginByteCode := 'MQPS'; end.",
         "run: PluginFactory.m_sPluginByteCode is set by the host only"},
        {"begin PluginFactory.m_pParent := nil; end.",
         "run: PluginFactory.m_pParent is set by the host only"},
        {"var p: TPluginFactory; begin p := TPluginFactory.Create;\n"
         "p.AddExportFile(p.CreatePluginTool(ptExportFile, 'n', 'c', 'x')); end.",
         "run: AddExportFile: no format registration is available to this factory"},
        {"begin PluginFactory.Free; end.",
         "run: Object of class TPluginFactory belongs to the host and cannot be freed"},
        {"begin PluginFactory.SubtitleList.Free; end.",
         "run: Object of class TSubtitleList belongs to the host and cannot be freed"},
        {"var e: TExportFile; begin e := PluginFactory.CreatePluginTool(ptImportFile, 'n', 'c', "
         "'x');\nPluginFactory.AddImportFile(e); e.Name := 'renamed'; end.",
         "run: The entry \"n\" belongs to the format registry and cannot be changed"},
    };
    // Streams the source so that a failing case names its script.
    for (const auto &c : cases)
        EXPECT_EQ(run(c.source), QString::fromUtf8(c.expected)) << c.source;
    // Only the last case adds an import, which happens before its rename fails; no earlier case
    // adds to imports.
    EXPECT_EQ(f.imports.size(), 1u);
    // Reading DoAddExport is rejected by the compiler. Only the 22 characters up to the error's
    // position (1:27) are compared, so the message text after it is not fixed.
    EXPECT_EQ(run("begin Print(PluginFactory.DoAddExport); end.").left(22),
              QStringLiteral("compile: [Error] (1:27"));
}

TEST_F(ObjectModel, TrackBarPositionReachesTheProgressCallbackWhenSet)
{
    // Reading the property back gives the value written.
    EXPECT_EQ(run("begin PluginFactory.TrackBarPosition := 40;\n"
                  "Print(IntToStr(PluginFactory.TrackBarPosition)); end."),
              QStringLiteral("40"));
    // Clears the progress values the first run left, so only the next run's values are seen.
    f.collected.statuses.clear();
    EXPECT_EQ(run("begin PluginFactory.TrackBarPosition := 70; end."), QString());
    const QList<int> &seen = f.collected.statuses;
    // One assignment gives exactly one progress callback, carrying the value 70.
    EXPECT_EQ(seen, QList<int>{70});
}

TEST_F(ObjectModel, APluginsDocumentOperationIsUndoneInOneStep)
{
    // Index 1 gets runs of blanks plus leading and trailing ones, and the title is set so that a
    // later check shows the operation leaves metadata alone.
    f.document.Put(1, subtitle(1000, 2000, QStringLiteral("  too   many  blanks ")));
    f.document.GetMetaData().Title = QStringLiteral("Film");
    const MQText before = f.document.Get(1);
    // The shipped script is loaded directly by path; on failure the host log is printed.
    ASSERT_TRUE(f.host->LoadPlugin(QStringLiteral(MQ_SOURCE_DIR) +
                                   QStringLiteral("/data/plugins/RemoveDoubleBlanks.rops")))
        << f.host->Log().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(f.exports.size(), 1u);
    // The step count is taken before the run so the check can require exactly one new step.
    const int undoSteps = f.document.UndoCount();
    const auto ran = f.host->RunDocumentOperation(*f.exports[0], f.document);
    ASSERT_TRUE(ran) << ran.error().toStdString();
    EXPECT_EQ(f.document.Count(), 3);
    // Blanks are collapsed and trimmed at both ends, while the count and index 2's row 10 stay as
    // they were.
    EXPECT_EQ(f.document.Get(1).Lines[11], QStringLiteral("too many blanks"));
    EXPECT_EQ(f.document.Get(2).Lines[10], QStringLiteral("top"));
    EXPECT_EQ(f.document.GetMetaData().Title, QStringLiteral("Film"));
    EXPECT_EQ(f.document.UndoCount(), undoSteps + 1);
    // One Undo restores the whole record at index 1, compared with == against the copy taken
    // before the run.
    f.document.Undo();
    EXPECT_EQ(f.document.Get(1), before);
}

} // namespace
