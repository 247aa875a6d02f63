// SPDX-License-Identifier: GPL-3.0-or-later
// TXMLUtility through the script engine: a conformance script walks every member's main path and
// its errors from tables, on fixtures written here (under a folder with a non-ASCII name). Unsafe
// documents (entity expansion, outside entities, addresses) are refused with run-time errors.
#include "pluginfixture.h"

#include <formats/plugins/xmlforwards.h>
#include <formats/plugins/xmlutility.h>

#include <core/mqtext.h>

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

using namespace Mq::Formats::Plugins;
using namespace Mq::Formats::Plugins::Testing;

namespace {

// Each entity lolN (N = 1..9) is ten references to lol(N-1), so &lol9; would expand to 10^9 copies
// of "lol"; steps 4 and 8 below expect it refused at 4096 characters.
QByteArray billionLaughs()
{
    QByteArray dtd = "<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            dtd += "&lol" + QByteArray::number(i - 1) + ";";
        dtd += "\">\n";
    }
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n" + dtd + "]>\n<lolz>&lol9;</lolz>\n";
}

// Writes the sample documents and style sheets into a sub-folder of the plug-in fixture's folder,
// named with non-ASCII letters and a space, and runs scripts against them.
struct XmlFixture : PluginFixture
{
    QString sub;
    XmlFixture()
    {
        sub = folder() + QStringLiteral("/Ünïcode ω");
        QDir().mkpath(sub);
        // a.xml carries its own DTD, so it validates, and an internal entity with non-ASCII text,
        // so outputs show it expanded as "Hello Wörld".
        put(QStringLiteral("a.xml"),
            "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r (i*)><!ELEMENT i (#PCDATA)>"
            "<!ATTLIST i n CDATA #IMPLIED><!ENTITY who \"W\xC3\xB6rld\">]>\n"
            "<r><i n=\"1\">Hello &who;</i><i n=\"2\">\xCE\xA9</i></r>\n");
        // invalid.xml is well-formed but breaks its DTD, since r is declared EMPTY yet holds x: it
        // loads but fails validation. broken.xml is not well-formed and fails to load.
        put(QStringLiteral("invalid.xml"),
            "<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r EMPTY>]><r><x/></r>");
        put(QStringLiteral("broken.xml"), "<r><i></r>");
        put(QStringLiteral("plain.xml"), "<r><i>x</i></r>");
        put(QStringLiteral("laughs.xml"), billionLaughs());
        // xxe.xml declares an external general entity and xpe.xml an external parameter entity;
        // loading either must be refused.
        put(QStringLiteral("xxe.xml"), "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                                       "\"file:///etc/passwd\">]><r>&x;</r>");
        put(QStringLiteral("xpe.xml"), "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % p SYSTEM "
                                       "\"file:///etc/passwd\"> %p;]><r/>");
        // The sheet includes included.xsl by a relative href, puts parameter p into an attribute
        // of out, and writes one x per r/i with its text.
        put(QStringLiteral("style.xsl"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:include href=\"included.xsl\"/>"
            "<xsl:param name=\"p\"/><xsl:template match=\"/\"><out p=\"{$p}\">"
            "<xsl:for-each select=\"r/i\"><x><xsl:value-of select=\".\"/></x></xsl:for-each>"
            "</out></xsl:template></xsl:stylesheet>");
        put(QStringLiteral("included.xsl"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:template match=\"i\"/></xsl:stylesheet>");
        // writer.xsl asks, through xsl:document, to write written.txt into the fixture folder; the
        // tests expect the write refused and no such file afterwards.
        put(QStringLiteral("writer.xsl"),
            "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:template match=\"/\"><xsl:document href=\"" +
                QFile::encodeName(sub) +
                "/written.txt\" method=\"text\">x</xsl:document></xsl:template>"
                "</xsl:stylesheet>");
    }
    // ASSERT_TRUE in this void helper ends only put, not the test that called it.
    void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(sub + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes(const QString &name) const
    {
        QFile f(sub + QLatin1Char('/') + name);
        // A file that cannot be opened reads as the text "(missing)" rather than failing the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // Runs a script body with x a fresh TXMLUtility and D the fixture folder (with backslashes,
    // as scripts for the original platform write paths).
    QString script(const QString &body)
    {
        QString folderText = sub;
        // Scripts append names with '\', so D is built with backslashes; the scripts still pass
        // '/' paths in places.
        folderText.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // %1 is the body, which must define Main; %2 is the folder. Check prints only mismatches,
        // so a passing script prints nothing. The callbacks log tagged events into Log: S or s for
        // a start, E for an end, A for an attribute with T or F for specified, and C for text with
        // the element current at that moment. OnStartFrees frees y during its own parse, and
        // OnStartFails raises.
        return run(QStringLiteral(R"(
var x, y: TXMLUtility; s: WideString; D: WideString; Log: WideString;
function B(v: Boolean): WideString; begin if v then Result := 'T' else Result := 'F'; end;
procedure Check(const what, got, want: WideString);
begin if got <> want then Print(what + ': got "' + got + '", want "' + want + '"'); end;
procedure OnChars(oOwner: TObject; sValue: WideString);
begin Log := Log + 'C(' + x.GetCurrentElement(oOwner) + '):' + sValue + '|'; end;
procedure OnAttr(oOwner: TObject; sName, sValue: WideString; bSpecified: Boolean);
begin Log := Log + 'A:' + sName + '=' + sValue + B(bSpecified) + '|'; end;
procedure OnStart(oOwner: TObject; sValue: WideString); begin Log := Log + 'S:' + sValue + '|'; end;
procedure OnStart2(oOwner: TObject; sValue: WideString); begin Log := Log + 's:' + sValue + '|'; end;
procedure OnEnd(oOwner: TObject; sValue: WideString); begin Log := Log + 'E:' + sValue + '|'; end;
procedure OnEndAt(oOwner: TObject; sValue: WideString);
begin Log := Log + 'E(' + x.GetCurrentElement(oOwner) + '):' + sValue + '|'; end;
procedure OnStartFrees(oOwner: TObject; sValue: WideString);
begin if sValue = 'i' then begin y.Free; y := nil; end; end;
procedure OnStartFails(oOwner: TObject; sValue: WideString);
begin RaiseException(erCustomError, 'stop at ' + sValue); end;
%1
begin D := '%2'; x := PluginFactory.XMLUtility; y := PluginFactory.XMLUtility; Main; end.)")
                       .arg(body, folderText));
    }
};

TEST(XmlUtility, MembersFollowTheirTable)
{
    XmlFixture f;
    // One subtitle with a Greek line, which the USF document later writes as decimal references.
    f.document.Add([] {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.InCue = 1000;
        t.OutCue = 2000;
        t.Lines[0] = QStringLiteral("Καλημέρα");
        return t;
    }());
    // Under a text filter, ApplyStyle gives the text with the entity expanded; after
    // SetFilterEncoding('iso88591'), the Ω, which Latin-1 lacks, becomes '?'. The XML output turns
    // the parameter's double quotes into &quot; and keeps the apostrophe. Error messages are
    // indexed: a missing style gives 'Cannot open' at index 0, and a writing style gives its
    // refusal at index 1. A document type made by CreateDocumentType still fails validation. Parse
    // events give attributes before their start element and split text at the entity.
    const QString got = f.script(QStringLiteral(R"(
procedure Main;
var m: TMemoryStream; s2: WideString;
begin
  Check('load', B(x.LoadDataSource(D + '\a.xml')), 'T');
  Check('valid', B(x.ValidateDocument), 'T');
  Check('save', B(x.SaveToFile(D + '\saved.xml')), 'T');
  x.SetStyleURL(D + '\style.xsl');
  Check('style url', x.StyleURL + '|' + x.GetStyleURL, D + '\style.xsl|' + D + '\style.xsl');
  x.StyleURL := D + '/style.xsl'; Check('style url property', x.GetStyleURL, D + '/style.xsl');
  x.SetStyleVariable('p', 'it''s "quoted"');
  Check('variable', x.GetStyleVariable('p'), 'it''s "quoted"');
  Check('no variable', x.GetStyleVariable('q'), '');
  x.CreateTextFilter;
  Check('text filter', B(x.ApplyStyle(s)) + s, 'THello W' + #$F6 + 'rld' + #$3A9);
  x.SetFilterEncoding('iso88591');
  Check('latin-1 text', B(x.ApplyStyle(s)) + s, 'THello W' + #$F6 + 'rld?');
  Check('text to file', B(x.FilterSaveToFile(D + '\text.txt')), 'T');
  // A text filter made after an XML filter is the one applied and saved.
  y.LoadDataSource(D + '\a.xml'); y.StyleURL := x.StyleURL;
  y.CreateXmlFilter(True, False); y.CreateTextFilter;
  Check('text after xml filter', B(y.ApplyStyle(s)) + s, 'THello W' + #$F6 + 'rld' + #$3A9);
  Check('text after xml filter to file', B(y.FilterSaveToFile(D + '\text2.txt')), 'T');
  y.Free; y := PluginFactory.XMLUtility;
  x.CreateXmlFilter(True, False);
  // Once a text filter was made, the text out is always its output.
  Check('xml filter', B(x.ApplyStyle(s)) + s, 'THello W' + #$F6 + 'rld?');
  y.LoadDataSource(D + '\a.xml'); y.StyleURL := x.StyleURL;
  y.SetStyleVariable('p', 'it''s "quoted"');
  y.CreateXmlFilter(True, False);
  Check('xml output', B(y.ApplyStyle(s)) + s, 'T<out p="it''s &quot;quoted&quot;"><x>Hello W' +
    #$F6 + 'rld</x><x>' + #$3A9 + '</x></out>' + #10);
  y.SetFilterEncoding('Utf16LE');
  Check('utf-16 output', B(y.ApplyStyle(s)) + Copy(s, 1, 8), 'T<out p="');
  Check('utf-16 file', B(y.FilterSaveToFile(D + '\out16.xml')), 'T');
  x.SetStyleURL(D + '\missing.xsl');
  Check('missing style', B(x.ApplyStyle(s)) + IntToStr(Pos('Cannot open', x.GetErrorMsg(0))), 'F1');
  x.SetStyleURL(D + '\writer.xsl');
  Check('style may not write', B(x.ApplyStyle(s)) + B(Pos('File write for', x.GetErrorMsg(1)) > 0), 'FT');
  Check('broken', B(x.LoadDataSource(D + '\broken.xml')) + IntToStr(Pos('Line 1', x.GetErrorMsg(0))), 'F1');
  Check('missing file', B(x.LoadDataSource(D + '\none.xml')), 'F');
  Check('invalid', B(x.LoadDataSource(D + '\invalid.xml')) + B(x.ValidateDocument), 'TF');
  Check('invalid message', x.GetErrorMsg(0), 'Element r was declared EMPTY this one has content');
  x.LoadDataSource(D + '\plain.xml');
  Check('no document type', B(x.ValidateDocument), 'F');
  x.CreateDocumentType('r', 'doc');
  Check('own document type', B(x.ValidateDocument), 'F');
  Check('document type saved', B(x.SaveToFile(D + '\doctype.xml')), 'T');
  m := TMemoryStream.Create;
  Check('to stream', B(x.SaveToStream(m)), 'T');
  m.Position := 0;
  Check('from stream', B(y.LoadStream(m)), 'T');
  y.SaveToFile(D + '\restreamed.xml');
  m.Free;
  x.ClearDocument; x.SaveToFile(D + '\cleared.xml');
  x.CreateUSFDocument('Title', True, False);
  Check('usf saved', B(x.SaveToFile(D + '\usf.xml')), 'T');
  Check('usf loads', B(y.LoadDataSource(D + '\usf.xml')), 'T');
  Check('element outside a parse', x.GetCurrentElement(x), '');
  x.ParserCharDataCallBack := @OnChars; x.ParserAttributeCallBack := @OnAttr;
  x.ParserStartElementCallBack := @OnStart; x.ParserEndElementCallBack := @OnEnd;
  Check('parse', B(x.ParseDataSource(D + '\a.xml')), 'T');
  Check('events', Log, 'S:r|A:n=1T|S:i|C(i):Hello |C(i):W' + #$F6 + 'rld|E:i|A:n=2T|S:i|C(i):' +
    #$3A9 + '|E:i|E:r|');
  Log := ''; x.ParserStartElementCallBack := @OnStart2; x.ParserCharDataCallBack := nil;
  x.ParserAttributeCallBack := nil; x.ParserEndElementCallBack := nil;
  Check('second parse', B(x.ParseDataSource(D + '\plain.xml')) + Log, 'Ts:r|s:i|');
  Check('broken parse', B(x.ParseDataSource(D + '\broken.xml')), 'F');
  Check('missing parse', B(x.ParseDataSource(D + '\none.xml')), 'F');
  // A callback may free the object whose parse calls it; the parse finishes on its own copy.
  y.ParserStartElementCallBack := @OnStartFrees; y.ParserCharDataCallBack := @OnChars;
  Check('freed during its parse', B(y.ParseDataSource(D + '\broken.xml')), 'F');
  Check('freed', B(y = nil), 'T');
end;)"));
    // Empty output means every Check in the script matched.
    EXPECT_EQ(got, QString());
    // The write that writer.xsl asked for was refused.
    EXPECT_FALSE(QFile::exists(f.sub + QStringLiteral("/written.txt")));
    // SaveToFile writes the entity reference as it was, not its expansion.
    EXPECT_TRUE(f.bytes(QStringLiteral("saved.xml")).contains("<i n=\"1\">Hello &who;</i>"));
    // The Latin-1 file holds ö as the single byte F6 and Ω as '?'.
    EXPECT_EQ(f.bytes(QStringLiteral("text.txt")), QByteArray("Hello W\xF6rld?"));
    // y's text filter used the default encoding, which this shows to be UTF-8.
    EXPECT_EQ(f.bytes(QStringLiteral("text2.txt")), QByteArray("Hello W\xC3\xB6rld\xCE\xA9"));
    // The UTF-16LE file begins directly with '<' followed by a zero byte, so no byte order mark is
    // written.
    EXPECT_TRUE(f.bytes(QStringLiteral("out16.xml")).startsWith(QByteArray("<\0o\0u\0t\0", 8)));
    // The script's own document type is named doc, not after the root r, and declares r as ANY.
    EXPECT_TRUE(
        f.bytes(QStringLiteral("doctype.xml")).contains("<!DOCTYPE doc [\n<!ELEMENT r ANY>\n]>"))
        << f.bytes(QStringLiteral("doctype.xml")).toStdString();
    // Saving x to a stream, loading y from it and saving y gives the same bytes as the file saved
    // from x.
    EXPECT_EQ(f.bytes(QStringLiteral("restreamed.xml")), f.bytes(QStringLiteral("doctype.xml")));
    // A cleared document saves as the XML declaration alone.
    EXPECT_EQ(f.bytes(QStringLiteral("cleared.xml")),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    // The USF document keeps characters beyond ASCII as decimal references and drops the white
    // space between elements.
    const QByteArray usf = f.bytes(QStringLiteral("usf.xml"));
    EXPECT_TRUE(usf.contains("&#922;&#945;&#955;&#951;&#956;&#941;&#961;&#945;"))
        << usf.toStdString();
    EXPECT_TRUE(usf.contains("<title>Title</title>")) << usf.toStdString();
    EXPECT_FALSE(usf.contains("\n  <")) << usf.toStdString();
}

// Characters beyond the Basic Multilingual Plane reach the USF document as surrogate pairs; each
// is written as one reference to the character, never as two to its halves.
TEST(XmlUtility, TheUsfDocumentWritesACharacterBeyondTheBmpAsOneReference)
{
    struct Case
    {
        QString line;
        QByteArray want;
    };
    // Each case pairs a line with the reference the USF document must hold: U+1F600 is 128512,
    // U+20BB7 is 134071, and Ω stays one reference, 937.
    const Case cases[] = {
        {QStringLiteral("Smile \U0001F600 now"), "Smile &#128512; now"},
        {QStringLiteral("\U0001F600\U0001F602"), "&#128512;&#128514;"},
        {QStringLiteral("\u03A9 then \U00020BB7"), "&#937; then &#134071;"},
    };
    XmlFixture f;
    int cue = 1000;
    // The lambda runs at once for each case, so cue gives subtitles at 1000, 2000 and 3000, each
    // 500 long.
    for (const Case &c : cases)
        f.document.Add([&] {
            Mq::Core::MQText t = Mq::Core::InitMQText();
            t.InCue = cue;
            t.OutCue = cue + 500;
            t.Lines[0] = c.line;
            cue += 1000;
            return t;
        }());
    // The title comes from the script: a WideString built from the two halves.
    const QString got = f.script(QStringLiteral(R"(
procedure Main;
begin
  x.CreateUSFDocument('Title ' + #$D83D + #$DE00, True, False);
  Check('usf saved', B(x.SaveToFile(D + '\emoji.xml')), 'T');
end;)"));
    EXPECT_EQ(got, QString());
    const QByteArray usf = f.bytes(QStringLiteral("emoji.xml"));
    // The title's halves D83D and DE00 join to (0x3D × 0x400) + 0x200 + 0x10000 = 0x1F600, that is
    // 128512.
    EXPECT_TRUE(usf.contains("<title>Title &#128512;</title>")) << usf.toStdString();
    for (const Case &c : cases)
        EXPECT_TRUE(usf.contains(c.want)) << c.want.toStdString() << "\n" << usf.toStdString();
    // Every decimal reference in the file is scanned; none may fall in D800..DFFF, the range of
    // surrogate halves.
    QRegularExpressionMatchIterator refs =
        QRegularExpression(QStringLiteral("&#(\\d+);")).globalMatch(QString::fromLatin1(usf));
    while (refs.hasNext()) {
        const uint code = refs.next().captured(1).toUInt();
        EXPECT_FALSE(code >= 0xD800 && code <= 0xDFFF) << "surrogate half &#" << code << ';';
    }
}

TEST(XmlUtility, ErrorsAndUnsafeDocumentsAreRunTimeErrors)
{
    XmlFixture f;
    // Each step runs in its own try, so one error does not stop the rest; Want gives text the
    // exception must contain, and a step prints only when it raises nothing or the wrong thing.
    // Steps 1 to 3 act on a fresh utility: there is no filter yet and there are no errors, so the
    // index range is 0..-1. Step 9 shows that an exception raised in a callback ends the parse
    // with its own message, at the first element, r.
    const QString got = f.script(QStringLiteral(R"(
procedure Step(n: Integer);
begin
  case n of
    1: x.ApplyStyle(s);
    2: x.FilterSaveToFile(D + '\f.txt');
    3: x.GetErrorMsg(0);
    4: x.LoadDataSource(D + '\laughs.xml');
    5: x.LoadDataSource(D + '\xxe.xml');
    6: x.LoadDataSource(D + '\xpe.xml');
    7: x.LoadDataSource('http://example.com/a.xml');
    8: x.ParseDataSource(D + '\laughs.xml');
    9: begin x.ParserStartElementCallBack := @OnStartFails; x.ParseDataSource(D + '\plain.xml'); end;
    10: begin x.LoadDataSource(D + '\plain.xml'); x.GetErrorMsg(-1); end;
  end;
end;
function Want(n: Integer): WideString;
begin
  case n of
    1: Result := 'make a filter first';
    2: Result := 'make a filter first';
    3: Result := 'Error index 0 is not within 0..-1';
    4: Result := 'expands to more than 4096 characters';
    5: Result := 'External entity ''x'' is not allowed';
    6: Result := 'External entity ''p'' is not allowed';
    7: Result := 'only local files can be read';
    8: Result := 'expands to more than 4096 characters';
    9: Result := 'stop at r';
    10: Result := 'Error index -1 is not within';
  else Result := '';
  end;
end;
procedure Main;
var i: Integer;
begin
  for i := 1 to 10 do
    try
      Step(i);
      Print(IntToStr(i) + ': no error');
    except
      if Pos(Want(i), ExceptionParam) = 0 then
        Print(IntToStr(i) + ': ' + ExceptionParam);
    end;
end;)"));
    EXPECT_EQ(got, QString());
}

TEST(XmlUtility, ReferencesCountAgainstTheDocumentsBudget)
{
    // Each entity is small, but a million references would expand far beyond the budget.
    QByteArray doc =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r>";
    for (int i = 0; i < 3000; ++i)
        doc += "&e;";
    doc += "</r>";
    QStringList errors;
    try {
        // 3000 references of 4000 characters each would expand to 12,000,000 characters, so the
        // call must throw a ScriptException instead of returning.
        ParseXmlSafely(doc, QStringLiteral("many.xml"), errors);
        ADD_FAILURE() << "not refused";
    } catch (const Mq::Platform::Script::ScriptException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("expand to more than"))) << e.what();
    }
    // The same prolog with only two references, 8000 characters in all, is accepted: the budget
    // counts the whole expansion, not each entity alone.
    EXPECT_TRUE(ParseXmlSafely(doc.left(doc.indexOf("<r>") + 3) + "&e;&e;</r>",
                               QStringLiteral("two.xml"), errors));
}

TEST(XmlUtility, EventParserDeliversNestedEntitiesOnce)
{
    const QByteArray doc = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"x\">"
                           "<!ENTITY b \"&a;-&a;\">]><r>&b;|&b;<i>&amp;</i></r>";
    XmlParserObject parser;
    QStringList errors, events;
    // The callback returns true to go on; each event is logged as its kind number, name and value.
    EXPECT_TRUE(ParseXmlEvents(
        doc, QStringLiteral("nested.xml"), parser,
        [&](XmlEvent kind, const QString &name, const QString &value) {
            events << QString::number(int(kind)) + name + value;
            return true;
        },
        errors));
    // In this trace, 2 marks a start, 0 text and 3 an end: &b; arrives once as the single text
    // x-x, not as its nested parts, and &amp; arrives as &.
    EXPECT_EQ(events.join(QLatin1Char(' ')), QStringLiteral("2r 0x-x 0| 0x-x 2i 0& 3i 3r"));
}

// A style sheet may ask for some elements to be written as CDATA: their text is text all the same.
TEST(XmlUtility, TheTextFilterKeepsTextTheStyleWritesAsCdata)
{
    XmlFixture f;
    f.put(QStringLiteral("cdata.xsl"),
          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
          "<xsl:output cdata-section-elements=\"x\"/><xsl:template match=\"/\"><out><x>"
          "<xsl:value-of select=\"r/i\"/></x>;<y>plain</y></out></xsl:template>"
          "</xsl:stylesheet>");
    // The sheet writes x as CDATA and y as plain text; the text filter must give both texts, with
    // the ';' between them and no CDATA markers.
    const QString got = f.script(QStringLiteral(R"(
procedure Main;
begin
  Check('load', B(x.LoadDataSource(D + '\plain.xml')), 'T');
  x.SetStyleURL(D + '\cdata.xsl'); x.CreateTextFilter;
  Check('text', B(x.ApplyStyle(s)) + s, 'Tx;plain');
end;)"));
    EXPECT_EQ(got, QString());
}

// The current element follows the nesting: at an end it is still the element that ends, and back
// to the parent after it, in mixed content too; attributes come with their own element current.
// White space is dropped between the USF document's elements only: inside its text it is the
// subtitle's own.
TEST(XmlUtility, CurrentElementAndWhiteSpaceFollowTheNesting)
{
    XmlFixture f;
    f.put(QStringLiteral("mixed.xml"), "<r>head<i>x<b>y</b>z</i>tail<e/>end</r>");
    f.put(QStringLiteral("attributes.xml"), "<r a=\"1\"><i n=\"2\" m=\"3\"><b/></i></r>");
    f.document.Add([] {
        Mq::Core::MQText t = Mq::Core::InitMQText();
        t.InCue = 1000;
        t.OutCue = 2000;
        // A line of "<a> <b>" gives the USF text checked below, where the space between its two
        // parts is kept.
        t.Lines[11] = QStringLiteral("<a> <b>");
        return t;
    }());
    // At an end, the current element is still the one ending, and text after it belongs to the
    // parent again: z goes to i after b ends, and tail to r after i ends. OnAttrAt asks y, whose
    // parse it serves, so each attribute logs with its own element current, before that element's
    // start event.
    const QString got = f.script(QStringLiteral(R"(
procedure OnAttrAt(oOwner: TObject; sName, sValue: WideString; bSpecified: Boolean);
begin Log := Log + 'A(' + y.GetCurrentElement(oOwner) + '):' + sName + '|'; end;
procedure Main;
begin
  x.ParserCharDataCallBack := @OnChars; x.ParserEndElementCallBack := @OnEndAt;
  Check('parse', B(x.ParseDataSource(D + '\mixed.xml')), 'T');
  Check('events', Log, 'C(r):head|C(i):x|C(b):y|E(b):b|C(i):z|E(i):i|C(r):tail|E(e):e|C(r):end|E(r):r|');
  // Attributes come with their own element current.
  Log := ''; y.ParserAttributeCallBack := @OnAttrAt; y.ParserStartElementCallBack := @OnStart;
  Check('parse attributes', B(y.ParseDataSource(D + '\attributes.xml')), 'T');
  Check('attribute events', Log, 'A(r):a|S:r|A(i):n|A(i):m|S:i|S:b|');
  x.CreateUSFDocument('Title', True, False);
  Check('usf saved', B(x.SaveToFile(D + '\usf.xml')), 'T');
end;)"));
    EXPECT_EQ(got, QString());
    const QByteArray usf = f.bytes(QStringLiteral("usf.xml"));
    EXPECT_TRUE(usf.contains("<text alignment=\"BottomLeft\"><i>a</i> <i>b</i><br/></text>"))
        << usf.toStdString();
    // statistics is followed directly by SubtitleCount, with no white space between the elements.
    EXPECT_TRUE(usf.contains("<statistics><SubtitleCount>")) << usf.toStdString();
}

// libxml2 and libxslt are loaded when a plug-in first takes an XML utility. Where either cannot
// be, taking one is a run-time error that names the library, the program goes on, and the next
// utility loads it. Each library in a process of its own, started afresh, so no earlier test has
// loaded them.
TEST(XmlUtility, AMissingLibraryIsARunTimeErrorAndTheNextUtilityLoadsIt)
{
    // The threadsafe style starts each child by running the test program again, so no library is
    // loaded there yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        Mq::Core::LateLibrary &(*library)();
        const char *missing;
        const char *told;
    } libraries[] = {{XmlLibrary, "libxml2-not-installed.so.2", "libxml2 cannot be loaded ("},
                     {XsltLibrary, "libxslt-not-installed.so.1", "libxslt cannot be loaded ("}};
    for (const auto &library : libraries) {
        // In the child, setFileName points the library at a name that does not exist and returns
        // the installed one, which is restored before the second run. The child exits 0 only if
        // the first run's error names the library and the missing file, and the second run prints
        // the expected text; _Exit skips the process's cleanup. stderr gets both outputs for
        // diagnosis, since no stderr pattern is matched.
        EXPECT_EXIT(
            {
                XmlFixture f;
                // A style applied to a document: both libraries at work.
                const QString use = QStringLiteral(R"(
procedure Main;
begin
  x.LoadDataSource(D + '\a.xml'); x.StyleURL := D + '\style.xsl'; x.CreateTextFilter;
  x.ApplyStyle(s); Print(s);
end;)");
                const QString installed =
                    library.library().setFileName(QLatin1String(library.missing));
                const QString missing = f.script(use);
                library.library().setFileName(installed);
                const QString found = f.script(use);
                std::fprintf(stderr, "missing: %s\nfound: %s\n", qPrintable(missing),
                             qPrintable(found));
                const bool named = missing.startsWith(QStringLiteral("run: TXMLUtility: ") +
                                                      QLatin1String(library.told)) &&
                                   missing.contains(QLatin1String(library.missing));
                std::_Exit(named && found == QStringLiteral("Hello W\u00F6rld\u03A9") ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << library.missing;
    }
}

} // namespace
