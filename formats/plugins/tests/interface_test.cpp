// SPDX-License-Identifier: GPL-3.0-or-later
// The script interface as plug-ins see it: every declared member compiles, the members whose
// types are not part of the interface are unknown, and the helper classes behave as a table of
// scripts says.
#include "pluginfixture.h"

#include <core/framerate.h>
#include <core/timecode.h>

#include <vector>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;

namespace {

// One statement per declared member, by class. A member the host failed to register makes the
// script fail to compile, naming it.
const char *const EveryMember = R"(
var e: TExportFile; t: TPluginTool; i: TImportFile; s: TSubtitle; m: TMetaData; L: TSubtitleList;
  w: TPluginWideStringList; u: TPluginUtility; wu: TPluginWideUtility; li: TLocaleInfo;
  ll: TLocaleList; c: TConfigManager; f: TPluginFactory; x: WideString; b: Boolean; n: Integer;
  k: Byte; h, mi, se, fr: Byte; hw, mw, sw, fw: Word; ex: Extended; bytes: TByteArray;
  chars: TCharArray; p: TPoint; pt: TPluginType; al: SubtitleAlignment; tt: MQTextType;
  sf: TWideStringsFormat; lk: TLocalesKind; cb: TDoSaveFileCallBackProc;
  ab: TDoAddExportCallBackProc; wc: WideChar; i64: Int64; o: TObject; st: string;
  r: TRicheditPlugin; ms: TMemoryStreamEx; strm: TStream; sh: Shortint; sm: Smallint;
  cd: Cardinal; wd: Word; ch: Char; lb: LongBool; sg: Single; db: Double; cu: Currency;
  xu: TXMLUtility; zp: TZipPlugin; pc: TParserCharDataCallBack; pa: TParserAttributeCallBack;
  ps: TParserStartElementCallBack; pe: TParserEndElementCallBack;
function Save(sFileName: WideString): Boolean; begin Result := True; end;
procedure OnChars(oOwner: TObject; sValue: WideString); begin end;
procedure OnAttr(oOwner: TObject; sName, sValue: WideString; bSpecified: Boolean); begin end;
procedure Added(pExportFile: TExportFile); begin end;
begin
  n := WC_NO_BEST_FIT_CHARS; pt := ptTool; pt := ptExportFile; pt := ptImportFile;
  lk := lkInstalled; lk := lkSupported; sf := wfAnsi; sf := wfUnicode; sf := wfUTF8;
  al := subDummy; al := subLeft; al := subCenter; al := subRight; al := subCenteredLeft;
  tt := Normal; tt := Teletext; cb := @Save; ab := @Added;
  e := TExportFile.Create(ptExportFile, 'n', 'c', 'x'); t := e; i := t;
  st := e.m_sPluginByteCode; e.m_sPluginByteCode := st; o := e.GetTabSheetControl;
  e.Name := e.Name; e.FileName := e.FileName; e.FileType := e.FileType;
  e.Caption := e.Caption; e.Parent := e.Parent; e.PluginType := e.PluginType;
  e.OnSaveFile := e.OnSaveFile; e.OnLoadFile := e.OnLoadFile;
  e.ProcessFileFunction := e.ProcessFileFunction; e.OnShowFunction := e.OnShowFunction;
  e.ByteCode := e.ByteCode;
  s := TSubtitle.Create; s.Clear; s.InsertLineAtBottom('a', subLeft); s.AddTag(p, p, 'x');
  x := s.GetLineRaw(0); s.Line[0] := s.Line[0]; s.Alignment[0] := s.Alignment[0];
  n := s.LineCount; s.InTime := s.InTime; s.OutTime := s.OutTime; s.Notes := s.Notes;
  s.TextType := s.TextType;
  m := TMetaData.Create; m.sTitle := m.sTitle; m.sOriginalTitle := m.sOriginalTitle;
  m.sEpisode := m.sEpisode; m.sOriginalEpisode := m.sOriginalEpisode;
  m.sEditorName := m.sEditorName; m.sEditorContactDetails := m.sEditorContactDetails;
  m.sTranslatorName := m.sTranslatorName;
  m.sTranslatorContactDetails := m.sTranslatorContactDetails;
  m.sPublisherName := m.sPublisherName; m.sLanguage := m.sLanguage;
  m.sLanguageCode := m.sLanguageCode; m.iSubtitleCount := m.iSubtitleCount; m.oDate := m.oDate;
  m.sComment := m.sComment; m.iStartTimeCode := m.iStartTimeCode;
  m.iRevisionNumber := m.iRevisionNumber; m.sReferenceCode := m.sReferenceCode;
  L.Add(s); L.Clear; L.SetMetaData(m); m := L.GetMetaData; b := L.GetStatistics(n, n, True);
  n := L.Count; s := L.Items[0];
  w := TPluginWideStringList.Create; n := w.Add('a'); w.Clear; b := w.SaveToFile('f', '|');
  w.SaveFormat := w.SaveFormat; b := w.LoadFromFile('f'); w.Split('a,b', ',');
  w.Line[0] := w.Line[0]; n := w.Count; x := w.Values['a']; x := w.Names[0];
  u := TPluginUtility.Create; x := u.Format('%d', 1); x := u.MilisecToString(0);
  n := u.StringToMilisec(x); n := u.ByteToMilisec(1, 2, 3, 4);
  u.MilisecToByte(0, h, mi, se, fr); u.MilisecToWord(0, hw, mw, sw, fw);
  n := u.MilisecToFrames(0); n := u.FramesToMilisec(0); n := u.ConvertISOStrToMilisec('');
  st := u.ConvertMilisecToISOStr(0); ex := u.GetFrameRate; u.SetFrameRate(25);
  x := u.TrimSpaces(x); x := u.RemoveComment(x); x := u.FixItalicSpacing(x, True);
  x := u.DeleteStr(x, 1, 1); x := u.Replace('a', x, 'b'); n := u.WideCharPos('a', x);
  n := u.CharPos('a', st); n := u.LastPos('a', x); b := u.TryStrToInt(x, n);
  b := u.TryStrToFloat(x, ex); n := u.ReadFromStream('f', bytes); x := u.GetClassName(u);
  st := u.CreateGUID; x := u.GetFontFileName('Arial'); x := u.FloatToStrF(1.5, 15, 2);
  x := u.ExtractFileName(x); x := u.ChangeFileExt(x, '.y'); b := u.DeleteFile(x);
  x := u.GetTempFolder; x := u.GetWindowsSystemFolder; x := u.GetWindowsFolder;
  i64 := u.GetSizeOfFile(st); b := u.ForceDirectories(x); b := u.FileCopy(x, x, False);
  p := u.Point(1, 2); u.CopyMemory(1, 2, 3); u.Move(bytes, bytes, 0);
  wu := TPluginWideUtility.Create; wc := wu.GetWideChar(x, 1); x := wu.InsertWideChar('a', x, 1);
  x := wu.DeleteWideChar(x, 1, 1); wc := wu.IntToWideChar(65);
  x := wu.StringToWideString(st, 1252); st := wu.WideStringToString(x, 1252);
  x := wu.WideCompose(x); x := wu.WideDeCompose(x, False);
  b := wu.UnicodeIsCombiningDiacriticalMark(wc); b := wu.UnicodeIsSurrogate(wc);
  b := wu.UnicodeIsModifier(wc); b := wu.UnicodeIsModifierSymbol(wc); b := wu.UnicodeIsSymbol(wc);
  st := li.AbbreviatedCountryName; st := li.ISOAbbreviatedCountryName; n := li.CodePageANSI;
  n := li.CountryCode; st := li.EnglishCountryName; st := li.ISOAbbreviatedLanguageName;
  st := li.EnglishLanguageName; st := li.LocalizedLanguageName; st := li.AbbreviatedLangName;
  ll := TLocaleList.Create(lkSupported); li := ll.GetDefault;
  li := ll.GetLocaleFromLanguageCode('ENU'); n := ll.Count; li := ll.Items[0]; li := ll[0];
  c.CreateRegKey('a', 'b'); b := c.DeleteRegKey('a'); b := c.KeyExists('a'); x := c.Read('a');
  b := c.ReadBoolean('a'); n := c.ReadInt('a'); x := c.Update('a', 'b');
  n := c.UpdateInteger('a', 1); b := c.Updateboolean('a', True); c.Write('a', 'b');
  c.WriteInteger('a', 1); c.Writeboolean('a', True);
  f := PluginFactory; x := f.m_sFileName; st := f.m_sPluginByteCode; o := f.m_pParent;
  f := TPluginFactory.Create; e := f.CreatePluginTool(ptTool, 'a', 'b', 'c');
  f.AddExportFile(e); f.AddImportFile(i); o := f.GetParent; o := f.GetControl('a');
  x := f.GetPluginPath; L := f.CreateSubtitleList; f.SetSubtitleList(L);
  li := f.ScantitlingLanguageToLocale(1); k := f.LocaleToScantitlingLanguage(li);
  st := f.LocaleToLanguageCode(li); f.DoAddExport := @Added; f.DoAddImport := @Added;
  f.SubtitleList := f.SubtitleList; c := f.ConfigManager;
  f.TrackBarPosition := f.TrackBarPosition; u := f.PluginUtility;
  f.GuiLineSpacing := f.GuiLineSpacing; f.GuiHorizontalCenter := f.GuiHorizontalCenter;
  xu := f.XMLUtility; xu.ClearDocument; xu.CreateUSFDocument('t', True, False);
  x := xu.GetErrorMsg(0); xu.CreateTextFilter; xu.CreateXmlFilter(True, False);
  xu.CreateDocumentType('a', 'b'); xu.SetFilterEncoding('UTF8'); b := xu.LoadDataSource('f');
  b := xu.LoadStream(strm); b := xu.SaveToFile('f'); b := xu.FilterSaveToFile('f');
  b := xu.SaveToStream(strm); b := xu.ValidateDocument; xu.SetStyleURL('s');
  x := xu.GetStyleURL; b := xu.ApplyStyle(x); xu.SetStyleVariable('a', 'b');
  x := xu.GetStyleVariable('a'); x := xu.GetCurrentElement(o); b := xu.ParseDataSource('f');
  pc := @OnChars; pa := @OnAttr; ps := @OnChars; pe := @OnChars;
  xu.ParserCharDataCallBack := pc; xu.ParserAttributeCallBack := pa;
  xu.ParserStartElementCallBack := ps; xu.ParserEndElementCallBack := pe;
  pc := xu.ParserCharDataCallBack; pa := xu.ParserAttributeCallBack;
  ps := xu.ParserStartElementCallBack; pe := xu.ParserEndElementCallBack;
  xu.StyleURL := xu.StyleURL;
  zp := TZipPlugin.Create; zp.AddFile('f'); n := zp.ExtractFiles('d', True);
  b := zp.OpenZipFile('f'); x := zp.ZipFileName; n := zp.FilesAdded;
  r := TRicheditPlugin.Create; b := r.SaveToFile('f'); r.CreateTable(1, 1);
  r.SetCellText(0, 0, 'a', subLeft); r.SetCellWidth(0, 0, 10); r.SetLineSpacing(100);
  r.Line[0] := r.Line[0];
  ms := TMemoryStreamEx.Create; strm := ms;
  n := ms.ReadInteger(n); n := ms.ReadCardinal(cd); n := ms.ReadShortint(sh);
  n := ms.ReadSmallint(sm); n := ms.ReadLongint(n); n := ms.ReadInt64(i64); n := ms.ReadByte(k);
  n := ms.ReadWord(wd); n := ms.ReadLongWord(cd); n := ms.ReadChar(ch); n := ms.ReadBoolean(b);
  n := ms.ReadLongBool(lb); n := ms.ReadSingle(sg); n := ms.ReadDouble(db);
  n := ms.ReadExtended(ex); n := ms.ReadCurrency(cu); n := ms.ReadCharArray(chars);
  n := ms.WriteInteger(n); n := ms.WriteCardinal(cd); n := ms.WriteShortint(sh);
  n := ms.WriteSmallint(sm); n := ms.WriteLongint(n); n := ms.WriteInt64(i64);
  n := ms.WriteByte(k); n := ms.WriteWord(wd); n := ms.WriteLongWord(cd); n := ms.WriteChar(ch);
  n := ms.WriteBoolean(b); n := ms.WriteLongBool(lb); n := ms.WriteSingle(sg);
  n := ms.WriteDouble(db); n := ms.WriteExtended(ex); n := ms.WriteCurrency(cu);
  n := ms.ReadNTCSIntoString(st); n := ms.WriteStringHowNTCS(st);
  LogInfo('x'); o := Application; o := Self;
end.)";

// Only compiles EveryMember and never runs it, so variables that are never assigned (c, li, L and
// others) are fine: each statement proves only that the host registered the member under that name
// and with types that fit. The engine is taken from the fixture's host, so it sees every class the
// host registered.
TEST(PluginInterface, EveryDeclaredMemberCompiles)
{
    PluginFixture f;
    Mq::Platform::Script::ScriptEngine &e = f.host->Engine();
    // compile reports a single pass or fail. firstError holds the first member the engine did not
    // know, with its position, and the streamed message prints it so a failure names the missing
    // member.
    EXPECT_TRUE(e.compile(QString::fromUtf8(EveryMember)))
        << e.firstError().toString().toStdString();
}

// Each script must fail to compile with exactly this text: f.run puts "compile: [Error] " before
// the engine's (line:column) and message. The column is 1-based at the offending token, e.g. in
// the first source 'TabSheet' starts at column 46 (after "var e: TExportFile; o: TObject; begin o
// := e."), and in the TSubtitleList case column 67 is the 'o' inside Create(, where a call without
// arguments expected ')'.
TEST(PluginInterface, MembersOfTypesOutsideTheInterfaceAreUnknown)
{
    // Unknown members; the constructors fall back to TObject's, which takes no argument.
    const struct
    {
        // source is a whole one-line script; error is the text expected after the prefix.
        const char *source, *error;
    } cases[] = {
        {"var e: TExportFile; o: TObject; begin o := e.TabSheet; end.",
         "(1:46): Unknown identifier 'TabSheet'"},
        {"var s: TSubtitle; o: TObject; begin o := s.Text; end.",
         "(1:44): Unknown identifier 'Text'"},
        {"var L: TSubtitleList; o: TObject; begin L := TSubtitleList.Create(o); end.",
         "(1:67): ')' expected but 'o' found"},
        {"var li: TLocaleInfo; o: TObject; begin o := li.LocaleInfo; end.",
         "(1:48): Unknown identifier 'LocaleInfo'"},
        {"var c: TConfigManager; o: TObject; begin c := TConfigManager.Create(o); end.",
         "(1:69): ')' expected but 'o' found"},
        {"var o: TObject; begin PluginFactory.SetPreferences(o, o, o); end.",
         "(1:37): Unknown identifier 'SetPreferences'"},
        {"var o: TObject; begin PluginFactory.SetFileStatusCallBackProc(o); end.",
         "(1:37): Unknown identifier 'SetFileStatusCallBackProc'"},
        {"var x: TXMLUtility; o: TObject; begin x := TXMLUtility.Create(o, o); end.",
         "(1:63): ')' expected but 'o' found"},
        {"var x: TXMLUtility; o: TObject; begin x.XpXSLProcessorText(o, o); end.",
         "(1:41): Unknown identifier 'XpXSLProcessorText'"},
    };
    // One fixture serves every case. The source is streamed on a mismatch so the failing case can
    // be told apart.
    PluginFixture f;
    for (const auto &c : cases)
        EXPECT_EQ(f.run(QString::fromLatin1(c.source)),
                  QStringLiteral("compile: [Error] ") + QString::fromLatin1(c.error))
            << c.source;
}

// Pairs a script fragment with its expected output; three tests read it differently: a Print
// argument, a statement spliced into a script, or a SaveFormat constant whose file bytes are
// expected as upper-case hex.
struct Row
{
    // Both are UTF-8 literals where they hold non-ASCII text, and are decoded with fromUtf8 except
    // where only ASCII constants are used.
    const char *expression, *expected;
};

// Each row becomes a script that prints its expression; the output must equal expected exactly, so
// a trailing space (as in RemoveComment's "text ") counts.
TEST(PluginInterface, UtilityHelpersAsATable)
{
    // The time rows depend on the rate, so it is fixed at 25 first and the test stops if Set
    // refuses it. At 25 fps a frame is 40 ms: 3723040 ms is 1 h 2 min 3 s and 40 ms, i.e. frame
    // 01, giving "01:02:03:01" and back; 1000 ms is 25 frames.
    ASSERT_TRUE(Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences));
    // Worked rows: -1 and "--:--:--:--" map to each other both ways. CharPos reports a miss as -1
    // while WideCharPos reports 0, hence "0-1". LastPos gives the 1-based start of the last match,
    // 4 in "banana". RemoveComment cuts only at "//", so a lone '/' stays. ChangeFileExt changes
    // only the last name's extension, not a dot in a folder name.
    const Row rows[] = {
        {"u.Format('%.3d items', 7)", "007 items"},
        {"u.Format('%-4d|%x', 255)", "255 |FF"},
        {"u.Format('Ωμέγα %d ñ', 7)", "Ωμέγα 7 ñ"},
        {"u.MilisecToString(-1)", "--:--:--:--"},
        {"IntToStr(u.StringToMilisec('--:--:--:--'))", "-1"},
        {"u.MilisecToString(3723040)", "01:02:03:01"},
        {"IntToStr(u.StringToMilisec('01:02:03:01'))", "3723040"},
        {"IntToStr(u.MilisecToFrames(1000))", "25"},
        {"u.TrimSpaces(' a b' + #9 + 'c' + #160)", "abc"},
        {"u.RemoveComment('text // note')", "text "},
        {"u.RemoveComment('a/b')", "a/b"},
        {"u.RemoveComment('/')", "/"},
        {"u.RemoveComment('abc//')", "abc"},
        {"u.DeleteStr('abcdef', 2, 3)", "aef"},
        {"u.Replace('a', 'banana', 'aa')", "baanaanaa"},
        {"IntToStr(u.WideCharPos('z', 'abc')) + IntToStr(u.CharPos('z', 'abc'))", "0-1"},
        {"IntToStr(u.LastPos('an', 'banana'))", "4"},
        {"u.ChangeFileExt('C:\\dir.x\\name', '.csv')", "C:\\dir.x\\name.csv"},
        {"u.ExtractFileName('C:\\films\\reel.pac')", "reel.pac"},
        {"u.GetClassName(PluginFactory)", "TPluginFactory"},
        {"IntToStr(Length(u.CreateGUID))", "38"},
        {"wu.GetWideChar('abc', 3)", "c"},
        {"wu.WideStringToString('Ω', 1253) + '|' + wu.WideStringToString('Ω', 1252)", "Ù|?"},
        {"wu.StringToWideString(#$D9, 1253)", "Ω"},
        // The double-byte pages, both ways, and a character the page lacks.
        {"IntToStr(Length(wu.WideStringToString('日本語', 932))) + "
         "wu.StringToWideString(wu.WideStringToString('日本語', 932), 932)",
         "6日本語"},
        {"wu.StringToWideString(wu.WideStringToString('中文 and 한국어', 949), 949)",
         "中文 and 한국어"},
        // Printed bytes read as Windows-1252: A4 A4 is 中 in 950, an emoji becomes one '?'.
        {"IntToStr(Length(wu.WideStringToString('中文', 936))) + "
         "wu.WideStringToString('😀中', 950)",
         "4?¤¤"},
        {"wu.StringToWideString('a', 65001) + IntToStr(Length(wu.WideStringToString('中', 950)))",
         "a2"},
        {"BoolToStr(wu.UnicodeIsSymbol('+'), True) + BoolToStr(wu.UnicodeIsModifier('a'), True)",
         "TrueFalse"},
        {"BoolToStr(wu.UnicodeIsCombiningDiacriticalMark(#$0301), True)", "True"},
    };
    // One fixture runs all rows in turn.
    PluginFixture f;
    for (const Row &r : rows) {
        // %1 becomes Print's argument. u is the factory's utility and wu is created in each
        // script, so both names are valid in every row.
        const QString source = QStringLiteral("var u: TPluginUtility; wu: TPluginWideUtility;\n"
                                              "begin u := PluginFactory.PluginUtility;\n"
                                              "wu := TPluginWideUtility.Create; Print(%1); end.")
                                   .arg(QString::fromUtf8(r.expression));
        // The expression is streamed on a mismatch so the failing row is named.
        EXPECT_EQ(f.run(source), QString::fromUtf8(r.expected)) << r.expression;
    }
}

// A script's rate goes through the program's frame-rate owner, which tells the window; a rate
// that is no frame rate stops the script and changes nothing.
TEST(PluginInterface, SetFrameRateIsAnnouncedAsTheScripts)
{
    // Starting from a known rate and source makes the later change to 30 a real change that
    // Changed announces.
    ASSERT_TRUE(Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences));
    // Collects every rate announced while the connection is open.
    std::vector<double> heard;
    // The connection is kept so it can be cut before the closing reset to 25. Otherwise that
    // reset, with source Preferences, would reach the lambda, whose captured vector ends with the
    // test.
    const QMetaObject::Connection connection =
        QObject::connect(&Mq::Core::FrameRate::Instance(), &Mq::Core::FrameRate::Changed,
                         [&heard](double rate, Mq::Core::FrameRate::Source source) {
                             // Every announcement heard must name the script as its source.
                             EXPECT_EQ(source, Mq::Core::FrameRate::Source::Script);
                             heard.push_back(rate);
                         });
    PluginFixture f;
    // %1 is the rate; 'set' is printed only if SetFrameRate returns normally.
    const QString set = QStringLiteral("begin PluginFactory.PluginUtility.SetFrameRate(%1); "
                                       "Print('set'); end.");
    // 30 is accepted, so the script runs to its Print.
    EXPECT_EQ(f.run(set.arg(QStringLiteral("30"))), QStringLiteral("set"));
    // A rate of 0 stops the script before Print; whatever error text appears, it is not "set".
    EXPECT_NE(f.run(set.arg(QStringLiteral("0"))), QStringLiteral("set"));
    QObject::disconnect(connection);
    // The refused 0 changed nothing, so the rate is still the 30 from the first script.
    EXPECT_EQ(Mq::Core::GetFrameRate(), 30.0);
    // Exactly one announcement: the refused rate was never announced.
    EXPECT_EQ(heard, std::vector<double>{30.0});
    // Restores the rate the other tests expect; it happens after the disconnect, so the lambda
    // does not hear it.
    Mq::Core::FrameRate::Instance().Set(25, Mq::Core::FrameRate::Source::Preferences);
}

// The name mixes Greek, Cyrillic and CJK characters, none of which Windows-1252 holds, so the file
// is found only if the name stays Unicode on its way to the file system.
TEST(PluginInterface, GetSizeOfFileFindsANameOutsideWindows1252)
{
    PluginFixture f;
    // f.write creates the file with five bytes and returns the path that the script receives.
    const QString name = f.write(QStringLiteral("Ωфильм 日本.txt"), "12345");
    EXPECT_EQ(f.run(QStringLiteral("begin Print(IntToStr(PluginFactory.PluginUtility."
                                   "GetSizeOfFile('%1'))); end.")
                        .arg(name)),
              QStringLiteral("5"));
}

// Each row is spliced as the last statement after the setup: a holds 4 bytes starting 01 02, and b
// holds 2. GetWideChar counts from 1, so 0 and 4 lie outside 1..3 for 'abc'. u.Move refuses any
// count, including a negative one, that does not fit both arrays, and copies 2 bytes into b, which
// the wrapper prints as "0102".
TEST(PluginInterface, OutOfRangeAccessIsARunTimeError)
{
    const Row rows[] = {
        {"Print(wu.GetWideChar('abc', 4))", "run: Character index 4 is not within 1..3"},
        {"Print(wu.GetWideChar('abc', 0))", "run: Character index 0 is not within 1..3"},
        {"Move(a, b, 3)", "run: Move of 3 bytes beyond an array (source 4, destination 2 bytes)"},
        {"Move(a, b, -1)", "run: Move of -1 bytes beyond an array (source 4, destination 2 bytes)"},
        {"Move(a, b, 2)", "0102"},
        {"Print(u.Format('%s', 1))", "run: Format '%s' invalid or incompatible with argument"},
    };
    PluginFixture f;
    for (const Row &r : rows) {
        // The script's own Move procedure calls u.Move and then prints b's first two bytes in hex,
        // so the hex appears only when u.Move returned normally.
        const QString source =
            QStringLiteral(
                "var u: TPluginUtility; wu: TPluginWideUtility; a, b: TByteArray;\n"
                "procedure Move(var x, y: TByteArray; n: Integer);\n"
                "begin u.Move(x, y, n); Print(IntToHex(y[0], 2) + IntToHex(y[1], 2)); "
                "end;\n"
                "begin u := PluginFactory.PluginUtility; wu := TPluginWideUtility.Create;\n"
                "SetLength(a, 4); a[0] := 1; a[1] := 2; SetLength(b, 2);\n"
                "%1; end.")
                .arg(QString::fromUtf8(r.expression));
        // A match is either the whole output or its ending, so a run-time error counts even when
        // other text comes before it.
        const QString got = f.run(source);
        EXPECT_TRUE(got == QString::fromUtf8(r.expected) ||
                    got.endsWith(QString::fromUtf8(r.expected)))
            << r.expression << " gave " << got.toStdString();
    }
}

// Each format saves the single line 'a'. wfUnicode writes the FF FE mark and UTF-16LE, wfUTF8
// writes the EF BB BF mark, and wfAnsi writes no mark; every format ends the line with CR LF.
TEST(PluginInterface, WideStringListFilesAreByteExact)
{
    PluginFixture f;
    // Every row writes the same out.txt in this folder, so the read-back below sees the last,
    // wfAnsi, file.
    const QString dir = f.folder();
    const Row rows[] = {
        {"wfUnicode", "FFFE61000D000A00"},
        {"wfUTF8", "EFBBBF610D0A"},
        {"wfAnsi", "610D0A"},
    };
    for (const Row &r : rows) {
        // The script's path uses a backslash while the check below opens it with '/', so
        // SaveToFile must accept either separator.
        EXPECT_EQ(f.run(QStringLiteral("var w: TPluginWideStringList; begin w := "
                                       "TPluginWideStringList.Create;\n"
                                       "w.SaveFormat := %1; w.Add('a');\n"
                                       "if w.SaveToFile('%2\\out.txt', '|') then Print('ok'); "
                                       "w.Free; end.")
                            .arg(QString::fromLatin1(r.expression), dir)),
                  QStringLiteral("ok"));
        QFile out(dir + QStringLiteral("/out.txt"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // The raw bytes are compared as upper-case hex, so a byte-order mark, an encoding or a
        // line end that differs shows as a mismatch.
        EXPECT_EQ(out.readAll().toHex().toUpper(), QByteArray(r.expected)) << r.expression;
    }
    // Loading the wfAnsi file gives one line 'a', printed as "1a". After adding "k=v", Values['K']
    // finds "v", so the name lookup ignores case, and Names[1] is "k". Loading a missing file
    // stops the script with its path and the system's reason; the fixture separates each printed
    // text with '|'.
    EXPECT_EQ(
        f.run(QStringLiteral("var w: TPluginWideStringList; begin w := "
                             "TPluginWideStringList.Create;\n"
                             "w.LoadFromFile('%1/out.txt'); Print(IntToStr(w.Count) + w.Line[0]);\n"
                             "w.Add('k=v'); Print(w.Values['K'] + w.Names[1]);\n"
                             "w.LoadFromFile('%1/missing.txt'); end.")
                  .arg(dir)),
        QStringLiteral("1a|vk|run: Cannot open \"%1/missing.txt\": No such file or directory")
            .arg(dir));
    // Saving into a folder that does not exist is a run-time error: the missing folders are not
    // made for the call.
    EXPECT_TRUE(f.run(QStringLiteral("var w: TPluginWideStringList; begin w := "
                                     "TPluginWideStringList.Create;\n"
                                     "w.SaveToFile('%1/no/such/folder/x.txt', ''); end.")
                          .arg(dir))
                    .startsWith(QStringLiteral("run: Cannot write")));
}

} // namespace
