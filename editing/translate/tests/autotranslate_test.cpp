// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeservice.h"
#include <core/memmanager.h>
#include <editing/translate/autotranslate.h>
#include <platform/http/httpclient.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Mq::Editing::Translate;
using namespace Mq::Editing::Translate::Testing;
using Mq::Core::MQText;
using Mq::Core::TMemManager;
using Mq::Platform::Http::HttpClient;
using Mq::Platform::Http::HttpResult;
using Mq::Platform::Http::Testing::LoopbackServer;

namespace {

// Single-character strings of the markers, used to build what protection should send.
const QString Open = QString(QChar(ItalicOpenMark));
const QString Close = QString(QChar(ItalicCloseMark));
const QString Break = QString(QChar(LineBreakMark));

// Places n lines in the bottom n rows, keeping their order. For example, three lines fill rows
// MaxLines-3 to MaxLines-1 and leave the rows above empty.
MQText subtitle(const QStringList &lines)
{
    MQText text;
    for (qsizetype i = 0; i < lines.size(); ++i)
        text.Lines[size_t(Mq::Core::MaxLines - lines.size() + i)] = lines[i];
    return text;
}

QStringList linesOf(const TMemManager &doc, int index)
{
    // Reads the subtitle as one CRLF-separated string and drops empty pieces, so a blank subtitle
    // gives an empty list.
    return doc.GetAllIntoLargeString(index, false)
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

TEST(Translate, ProtectionTravelsBothWaysAndAnswersComeBackAsSubtitleText)
{
    // Angle brackets become the italic markers and each inner CRLF becomes the break mark. The
    // final CRLF is dropped, which is why the round trips add it back. Bing's form puts spaces
    // inside the markers and Google's does not.
    const QString text = QStringLiteral("<Tom & Jerry>\r\n5 + 3 = 100%\r\n");
    EXPECT_EQ(ProtectGoogle(text), Open + "Tom & Jerry" + Close + Break + "5 + 3 = 100%");
    EXPECT_EQ(ProtectBing(text), Open + " Tom & Jerry " + Close + Break + "5 + 3 = 100%");
    EXPECT_EQ(Restore(ProtectGoogle(text)) + "\r\n", text);
    EXPECT_EQ(Restore(ProtectBing(text)) + "\r\n", text);
    // Restore trims spaces around markers and breaks. It reads the spelled-out break word as a
    // break, turns LF, CR, CRLF and U+2028 each into CRLF, and unescapes quotes. The bell is
    // dropped and the tab becomes a space.
    const struct
    {
        QString answer, restored;
    } cases[] = {
        {Open + " Hi " + Close, "<Hi>"},
        {"a " + Break + " b", "a\r\nb"},
        {"aMARROWQUILLNEWLINEb", "a\r\nb"},
        {"a\nb\rc\r\nd" + QString(QChar(0x2028)) + "e", "a\r\nb\r\nc\r\nd\r\ne"},
        {"say \\\"hi\\\"", "say \"hi\""},
        {"bell\x07 and\ttab", "bell and tab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Restore(c.answer), c.restored) << c.answer.toStdString();
}

// Each reserved sign is percent-encoded exactly once: & becomes %26, + becomes %2B and % becomes
// %25. A space becomes +, and æ becomes its UTF-8 bytes %C3%A6.
TEST(Translate, RequestAddressesCarryTheTextEncodedOnce)
{
    ServiceSettings s;
    s.googleKey = QStringLiteral("123-abc");
    s.bingAppId = QStringLiteral("ABCDEF");
    s.from = QStringLiteral("da");
    s.to = QStringLiteral("en");
    const QString text = QStringLiteral("Tom & Jerry 5+3 100% \u00e6");
    EXPECT_EQ(BuildGoogleUrl(s, text).toEncoded(),
              "https://translation.googleapis.com/language/translate/v2?key=123-abc&format=text"
              "&q=Tom+%26+Jerry+5%2B3+100%25+%C3%A6&source=da&target=en");
    EXPECT_EQ(BuildBingUrl(s, text).toEncoded(),
              "https://api.microsofttranslator.com/v2/Http.svc/Translate?appId=ABCDEF&from=da"
              "&to=en&text=Tom+%26+Jerry+5%2B3+100%25+%C3%A6");
}

TEST(Translate, EveryAnswerIsReadAsOutsideInput)
{
    // Builds a reply as the HTTP client would: ok only for status 200, with the client's error
    // text otherwise.
    auto reply = [](int status, const QByteArray &body) {
        HttpResult r;
        r.httpStatus = status;
        r.ok = status == 200;
        r.errorText =
            r.ok ? QString()
                 : QStringLiteral("The server answered with an error (HTTP %1).").arg(status);
        r.body = body;
        r.text = QString::fromUtf8(body);
        return r;
    };
    const QString unreadableGoogle =
        QStringLiteral("Error using google translate, the service's answer could not be read.");
    const QString unreadableBing =
        QStringLiteral("Error using Bing translate, the service's answer could not be read.");
    // Google accepts the v2 JSON and also an array form, whose pieces are joined. A service
    // message is put on one line, with HTML left as text. Bing decodes entities, so &#xD; plus a
    // newline gives CRLF. It refuses a DOCTYPE entity, nested elements and two root elements. A
    // control character in its error text becomes a space.
    const struct
    {
        Service service;
        int status;
        QByteArray body;
        QString text;  // when read
        QString error; // what the error starts with
    } cases[] = {
        {Service::Google,
         200,
         R"({"data":{"translations":[{"translatedText":"Tom & Jerry\n+ 100%"}]}})",
         "Tom & Jerry\n+ 100%",
         {}},
        {Service::Google,
         200,
         R"([[["Hello. ","Hej. ",null],["World.","Verden.",null]],null,"da"])",
         "Hello. World.",
         {}},
        // The service's own reason, whatever it is, as plain text on one line.
        {Service::Google,
         403,
         R"({"error":{"code":403,"message":"The request is missing a valid API key.",)"
         R"("status":"PERMISSION_DENIED"}})",
         {},
         "Error using google translate: The request is missing a valid API key. (HTTP 403)"},
        {Service::Google,
         400,
         R"({"error":{"code":400,"message":"API key not valid.\nPlease pass a valid API key."}})",
         {},
         "Error using google translate: API key not valid. Please pass a valid API key. "
         "(HTTP 400)"},
        {Service::Google,
         429,
         R"({"error":{"code":429,"message":"Quota exceeded for quota metric 'Characters'."}})",
         {},
         "Error using google translate: Quota exceeded for quota metric 'Characters'. (HTTP 429)"},
        {Service::Google,
         403,
         R"({"error":{"code":403,"message":"<b>billing</b>"}})",
         {},
         "Error using google translate: <b>billing</b> (HTTP 403)"},
        {Service::Google, 403, R"({"error":{"code":403}})", {}, GooglePaidAccountError},
        {Service::Google, 200, R"({"data":{"translations":[]}})", {}, NoTranslationError},
        {Service::Google, 200, R"({"data":{}})", {}, NoTranslationError},
        {Service::Google, 200, R"([[]])", {}, NoTranslationError},
        {Service::Google, 200, "<html><script>alert(1)</script></html>", {}, unreadableGoogle},
        {Service::Google, 200, R"([[[42,"x"]]])", {}, unreadableGoogle},
        {Service::Google,
         500,
         "oops",
         {},
         "Error using google translate: The server answered with an error (HTTP 500)."},
        {Service::Bing,
         200,
         R"(<string xmlns="http://schemas.microsoft.com/2003/10/Serialization/">Tom &amp; Jerry&#xD;
+ 100%</string>)",
         "Tom & Jerry\r\n+ 100%",
         {}},
        {Service::Bing, 400, "<html>TranslateApiException: quota</html>", {}, BingQuotaError},
        {Service::Bing,
         400,
         "<html>Argument Exception <b>appId</b>\x01</html>",
         {},
         "Error occurred: <html>Argument Exception <b>appId</b> </html>"},
        {Service::Bing, 200, "not xml at all", {}, unreadableBing},
        {Service::Bing,
         200,
         R"(<!DOCTYPE s [<!ENTITY x "boom">]><string>&x;</string>)",
         {},
         unreadableBing},
        {Service::Bing, 200, "<string>a<b>c</b></string>", {}, unreadableBing},
        {Service::Bing, 200, "<string>a</string><string>b</string>", {}, unreadableBing},
        {Service::Bing, 502, "", {}, "Error using Bing translate: The server answered"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const HttpResult r = reply(c.status, c.body);
        const Answer a = c.service == Service::Google ? ReadGoogleAnswer(r) : ReadBingAnswer(r);
        // A case succeeds exactly when it expects no error. Errors are compared by their start, so
        // the HTTP detail may follow.
        EXPECT_EQ(a.ok, c.error.isEmpty());
        EXPECT_EQ(a.text, c.text);
        EXPECT_TRUE(a.error.startsWith(c.error)) << a.error.toStdString();
    }
}

// A document of 8 subtitles after the zero one: italics, two lines, signs, a tag, one empty.
struct Document
{
    // Subtitles 1 to 8: subtitle 3 is empty and subtitle 8 holds the tag character in its text.
    Document()
    {
        const QString tag = QString(QChar(0xE000));
        const QList<QStringList> texts = {
            {"<In italics>", "and not"}, {"Tom & Jerry"}, {},       {"5 + 3 = 100%"},
            {"one", "two", "three"},     {"fem"},         {"seks"}, {"syv " + tag + "tagged"},
        };
        for (const QStringList &t : texts)
            doc.Add(subtitle(t));
        // The tag string is set through Get and Put after adding, so it lives in Tags and not in
        // the text sent.
        MQText tagged = doc.Get(8);
        tagged.Tags = QStringList{QStringLiteral("<font color=\"red\">")};
        doc.Put(8, tagged);
    }
    TMemManager doc;
};

struct Loop
{
    // Both services point at the loopback server, which echoes Google answers in capitals.
    explicit Loop(Service service = Service::Google)
    {
        settings.googleKey = settings.bingAppId = QStringLiteral("SECRET");
        settings.googleAddress = server.url("/language/translate/v2").toString();
        settings.bingAddress = server.url("/v2/Http.svc/Translate").toString();
        settings.from = QStringLiteral("da");
        settings.to = QStringLiteral("en");
        translator = std::make_unique<Translator>(service, settings, client);
        EchoGoogle(server);
        // Pauses are recorded instead of slept.
        hooks.wait = [this](int ms) { waits << ms; };
        // Running turns false once stopAfter requests have reached the server; a negative value
        // never stops.
        hooks.running = [this] { return stopAfter < 0 || int(server.targets.size()) < stopAfter; };
    }
    RangeOutcome run(TMemManager &doc, int from, int to)
    {
        return TranslateRange(doc, from, to, *translator, hooks);
    }
    LoopbackServer server;
    // 64 KiB is the answer bound, so the 70000-byte answer below is refused as too large.
    HttpClient client{64 * 1024}; // as the dialog bounds one answer
    ServiceSettings settings;
    std::unique_ptr<Translator> translator;
    RangeHooks hooks;
    QList<int> waits;
    int stopAfter = -1;
};

TEST(Translate, ARangeKeepsMarkersBreaksSignsAndTagsInOneUndoStep)
{
    Document d;
    const auto before = d.doc.Texts();
    Loop loop;
    // A bound of 99 past the end still covers only subtitles 0 to 8. Subtitle 0 and the empty
    // subtitle 3 send nothing, which leaves 7 requests.
    const RangeOutcome out = loop.run(d.doc, 0, 99);
    EXPECT_EQ(out.error, QString());
    EXPECT_EQ(out.translated, 7);
    EXPECT_EQ(loop.server.targets.size(), 7); // the zero and the empty subtitle send nothing
    // One pause between each pair of the 7 requests gives 6 pauses, with none after the last.
    EXPECT_EQ(loop.waits, QList<int>(6, RequestPauseMs));
    EXPECT_EQ(linesOf(d.doc, 1), (QStringList{"<IN ITALICS>", "AND NOT"}));
    EXPECT_EQ(linesOf(d.doc, 2), QStringList{"TOM & JERRY"});
    EXPECT_EQ(linesOf(d.doc, 3), QStringList{});
    EXPECT_EQ(linesOf(d.doc, 4), QStringList{"5 + 3 = 100%"});
    EXPECT_EQ(linesOf(d.doc, 5), (QStringList{"ONE", "TWO", "THREE"}));
    EXPECT_EQ(linesOf(d.doc, 8), QStringList{"SYV " + QString(QChar(0xE000)) + "TAGGED"});
    EXPECT_EQ(d.doc.Get(8).Tags, QStringList{QStringLiteral("<font color=\"red\">")});
    // The whole range is one undo step, and undoing it points at subtitle 1, the first that
    // changed.
    EXPECT_EQ(d.doc.UndoCount(), 1);
    EXPECT_EQ(d.doc.Undo(), 1) << "Undo shows the first subtitle that changed";
    EXPECT_EQ(d.doc.Texts(), before);
}

TEST(Translate, AShorterAnswerLeavesNoOldRowsAbove)
{
    Document d;
    Loop loop;
    // Both breaks come back, but with nothing after them: one row is left.
    loop.server.answer = [](const QByteArray &) { return GoogleAnswer("Single" + Break + Break); };
    loop.run(d.doc, 5, 5);
    EXPECT_EQ(d.doc.Get(5).Lines, subtitle({"Single"}).Lines);
}

TEST(Translate, TheRangeEndsAtAFailureAtStopAndAtItsBounds)
{
    {
        SCOPED_TRACE("from 5 to 7");
        Document d;
        Loop loop;
        loop.run(d.doc, 5, 7);
        // Subtitles 5, 6 and 7 are sent, while subtitle 4, outside the range, keeps its text.
        EXPECT_EQ(loop.server.targets.size(), 3);
        EXPECT_EQ(linesOf(d.doc, 4), QStringList{"5 + 3 = 100%"});
    }
    {
        SCOPED_TRACE("the second request fails");
        Document d;
        Loop loop;
        loop.server.answer = [&](const QByteArray &target) {
            // The second request fails with 500. Subtitle 1 stays translated, and the range ends
            // before subtitle 2 changes.
            return loop.server.targets.size() == 2
                       ? CannedAnswer{500, "down"}
                       : GoogleAnswer(QueryValue(target, "q").toUpper());
        };
        const RangeOutcome out = loop.run(d.doc, 1, 8);
        EXPECT_EQ(out.translated, 1);
        EXPECT_EQ(out.error,
                  "Error using google translate: The server answered with an error (HTTP 500).");
        EXPECT_EQ(linesOf(d.doc, 1), (QStringList{"<IN ITALICS>", "AND NOT"}));
        EXPECT_EQ(linesOf(d.doc, 2), QStringList{"Tom & Jerry"});
    }
    {
        SCOPED_TRACE("stop after the second");
        Document d;
        Loop loop;
        // After two requests running turns false, so subtitle 4 is never sent.
        loop.stopAfter = 2;
        loop.run(d.doc, 1, 8);
        EXPECT_EQ(loop.server.targets.size(), 2);
        EXPECT_EQ(linesOf(d.doc, 4), QStringList{"5 + 3 = 100%"});
    }
}

TEST(Translate, ASubtitleWhoseAnswerLostAMarkerOrBreakKeepsItsText)
{
    // What services do to characters they do not know: drop them, or give something else back.
    const struct
    {
        const char *name;
        // Each way of damaging the answer is applied to the protected text before it is
        // capitalised.
        std::function<QString(QString)> mangle;
    } cases[] = {
        {"italic marker dropped", [](QString q) { return q.remove(Open); }},
        {"line break dropped", [](QString q) { return q.replace(Break, " "); }},
        {"line break altered", [](QString q) { return q.replace(Break, QString(QChar(0xFFFD))); }},
        {"tag marker dropped", [](QString q) { return q.remove(QChar(0xE000)); }},
        {"markers swapped", [](QString q) { return q.replace(Close, Open); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        const auto before = d.doc.Texts();
        Loop loop;
        loop.server.answer = [&](const QByteArray &target) {
            const QString q = QueryValue(target, "q");
            return GoogleAnswer(c.mangle(q).toUpper());
        };
        const RangeOutcome out = loop.run(d.doc, 1, 8);
        EXPECT_EQ(out.error, QString());
        ASSERT_FALSE(out.keptOriginal.isEmpty());
        for (int i : out.keptOriginal)
            EXPECT_EQ(d.doc.Texts()[i], before[i]) << i;
        // Plain subtitles went on being translated after the damaged one.
        EXPECT_EQ(linesOf(d.doc, 6), QStringList{"FEM"});
        // Every subtitle that sent a request is either translated or kept, so the two counts add
        // up to 7.
        EXPECT_EQ(out.translated + out.keptOriginal.size(), 7);
    }
    {
        SCOPED_TRACE("which subtitles");
        Document d;
        Loop loop;
        loop.server.answer = [&](const QByteArray &target) {
            // Dropping breaks and italic openers hits only subtitles with them. Subtitle 1 has
            // both and subtitle 5 has two breaks, so only they are kept. Subtitle 2 has neither
            // and is translated.
            return GoogleAnswer(QueryValue(target, "q").remove(Break).remove(Open).toUpper());
        };
        const RangeOutcome out = loop.run(d.doc, 1, 8);
        EXPECT_EQ(out.keptOriginal, (QList<int>{1, 5}));
        EXPECT_EQ(linesOf(d.doc, 1), (QStringList{"<In italics>", "and not"}));
        EXPECT_EQ(linesOf(d.doc, 5), (QStringList{"one", "two", "three"}));
        EXPECT_EQ(linesOf(d.doc, 2), QStringList{"TOM & JERRY"});
    }
}

TEST(Translate, AMalformedAnswerChangesNothing)
{
    // Thirteen rows are more than a subtitle holds, so the answer is refused before anything is
    // written.
    const QByteArray thirteen =
        R"({"data":{"translations":[{"translatedText":"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13"}]}})";
    const struct
    {
        Service service;
        CannedAnswer answer;
        QString error;
    } cases[] = {
        {Service::Google,
         {200, "{\"data\":"},
         "Error using google translate, the service's answer could not be read."},
        {Service::Google,
         {200, thirteen},
         "Error using google translate, the answer is longer than a subtitle can hold."},
        {Service::Google,
         {200, QByteArray(70000, '[')},
         "Error using google translate: The server's answer is too large."},
        {Service::Google,
         {200, "{}", "application/json", 0, 500},
         "Error using google translate: The server's answer was cut short or broken."},
        {Service::Bing,
         {200, "<string>unclosed"},
         "Error using Bing translate, the service's answer could not be read."},
        {Service::Bing, {200, "<string>TranslateApiException</string>"}, BingQuotaError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        Document d;
        const auto before = d.doc.Texts();
        Loop loop(c.service);
        loop.server.answer = [&](const QByteArray &) { return c.answer; };
        // The first subtitle already fails, so nothing is translated, the document is unchanged
        // and no undo step is made.
        const RangeOutcome out = loop.run(d.doc, 1, 8);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.translated, 0);
        EXPECT_EQ(d.doc.Texts(), before);
        EXPECT_EQ(d.doc.UndoCount(), 0);
    }
}

// The message names the first twenty subtitles kept as they were, and says when there are more.
TEST(Translate, TheKeptOriginalMessageNamesTheFirstTwentySubtitles)
{
    // Gives the subtitle numbers 1 to count.
    const auto numbers = [](int count) {
        QList<int> list;
        for (int i = 1; i <= count; ++i)
            list << i;
        return list;
    };
    const QString twenty =
        QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20");
    const struct
    {
        int count;
        QString listed;
    } cases[] = {{2, QStringLiteral("1, 2")}, {20, twenty}, {21, twenty + QStringLiteral(", ...")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(KeptOriginalMessage(numbers(c.count)),
                  QStringLiteral("The translation service dropped or changed the italics, tags or "
                                 "line breaks of %1 subtitle(s); they keep their original text: "
                                 "%2.")
                      .arg(c.count)
                      .arg(c.listed));
    }
}

// An answer of the longest length a subtitle takes is checked for its markers like any other;
// one character more is refused.
TEST(Translate, AnAnswerOfTheLongestLengthKeepsItsMarkerCheck)
{
    // 3998 letters plus the two markers make exactly 4000 characters. The 4001 case adds one
    // letter.
    const QString body4000 = QString(3998, QLatin1Char('A'));
    const struct
    {
        const char *what;
        QString answer;
        bool ok, lost;
        QString result;
    } cases[] = {
        {"4000 characters with both markers", Open + body4000 + Close, true, false,
         "<" + body4000 + ">\r\n"},
        {"4000 characters without the markers", QString(4000, QLatin1Char('A')), true, true,
         "<a>\r\n"},
        {"4001 characters", Open + body4000 + "A" + Close, false, false,
         "Error using google translate, the answer is longer than a subtitle can hold."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Loop loop;
        loop.server.answer = [&](const QByteArray &) { return GoogleAnswer(c.answer); };
        bool lost = false;
        // Translate returns either the restored text or the error. When markers went missing, lost
        // is set and the original text comes back, still as a success.
        const auto translated = loop.translator->Translate(QStringLiteral("<a>\r\n"), &lost);
        ASSERT_EQ(translated.ok(), c.ok);
        EXPECT_EQ(c.ok ? translated.value() : translated.error(), c.result);
        EXPECT_EQ(lost, c.lost);
    }
}

TEST(Translate, RequestsAreASecondApart)
{
    TMemManager doc;
    doc.Add(subtitle({"en"}));
    doc.Add(subtitle({"to"}));
    Loop loop;
    // Real waiting in an event loop replaces the recording hook, so the server's arrival times
    // show the pause.
    loop.hooks.wait = WaitInEventLoop;
    loop.run(doc, 1, 2);
    ASSERT_EQ(loop.server.times.size(), 2);
    // The two arrivals must be at least RequestPauseMs apart.
    EXPECT_GE(loop.server.times[1] - loop.server.times[0], RequestPauseMs);
}

} // namespace
