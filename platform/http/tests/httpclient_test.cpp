// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopbackserver.h"
#include <platform/http/httpclient.h>

#include <gtest/gtest.h>

#include <QTimer>

using namespace Mq::Platform::Http;
using Testing::CannedAnswer;
using Testing::LoopbackServer;

namespace {

struct Case
{
    const char *name;
    CannedAnswer answer;
    bool ok;
    const char *error; // what the error text starts with
    const char *text;  // the decoded body, when checked
};

TEST(HttpClient, AnswersOfEveryKindGiveTheirOwnResultAndNeverTheAddress)
{
    const QByteArray huge(4096, 'x');
    const Case cases[] = {
        {"utf-8", {200, "gr\xc3\xb8n \xe2\x82\xac"}, true, "", "gr\u00f8n \u20ac"},
        {"latin-1", {200, "gr\xf8n", "text/plain; charset=ISO-8859-1"}, true, "", "gr\u00f8n"},
        {"server error",
         {500, "oops"},
         false,
         "The server answered with an error (HTTP 500).",
         "oops"},
        {"redirect", {302, ""}, false, "The server sent the request elsewhere", nullptr},
        {"huge", {200, huge}, false, "The server's answer is too large.", nullptr},
        {"huge without a length",
         {200, {}, {}, 0, -1, "HTTP/1.1 200 OK\r\n\r\n" + huge},
         false,
         "The server's answer is too large.",
         nullptr},
        {"cut short",
         {200, "half", "text/plain", 0, 100},
         false,
         "The server's answer was cut short",
         nullptr},
        {"slow",
         {200, "late", "text/plain", 5000},
         false,
         "The server did not answer in time.",
         nullptr},
        {"silent",
         {200, {}, {}, 0, -1, {}, true},
         false,
         "The server did not answer in time.",
         nullptr},
        {"garbage",
         {200, {}, {}, 0, -1, "\x01\x02 not http at all\r\n\r\n"},
         false,
         "The ",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.answer = [&](const QByteArray &) { return c.answer; };
        HttpClient client(1024);
        const HttpResult r = client.get(server.url("/t?key=SECRETKEY"), 1500);
        EXPECT_EQ(r.ok, c.ok);
        if (*c.error)
            EXPECT_TRUE(r.errorText.startsWith(QLatin1String(c.error)))
                << r.errorText.toStdString();
        else
            EXPECT_EQ(r.errorText, QString());
        EXPECT_FALSE(r.errorText.contains(QLatin1String("SECRETKEY")));
        EXPECT_FALSE(r.errorText.contains(QLatin1String("127.0.0.1")));
        EXPECT_LE(r.body.size(), 1024);
        if (c.text) {
            EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        }
        // One request, as it was given, whatever the answer.
        EXPECT_EQ(server.targets, QList<QByteArray>{"/t?key=SECRETKEY"});
    }
}

TEST(HttpClient, NobodyListeningIsUnreachable)
{
    LoopbackServer server;
    const QUrl url = server.url("/t");
    server.close();
    HttpClient client;
    const HttpResult r = client.get(url, 3000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, QStringLiteral("The server could not be reached."));
}

TEST(HttpClient, OnlySecureOrLocalAddressesAreRequested)
{
    for (const char *url : {"http://example.org/x", "ftp://127.0.0.1/x", "file:///etc/passwd",
                            "javascript:alert(1)", "https://", "http://127.0.0.1.example.org/"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(IsAllowedUrl(QUrl(QString::fromLatin1(url))));
        HttpClient client;
        EXPECT_FALSE(client.get(QUrl(QString::fromLatin1(url)), 1000).ok);
    }
    for (const char *url : {"https://example.org/x", "http://127.0.0.1:8080/x",
                            "http://localhost/x", "http://[::1]/x"})
        EXPECT_TRUE(IsAllowedUrl(QUrl(QString::fromLatin1(url)))) << url;
}

TEST(HttpClient, CancelEndsAWaitingRequest)
{
    LoopbackServer server;
    server.answer = [](const QByteArray &) { return CannedAnswer{200, {}, {}, 0, -1, {}, true}; };
    HttpClient client;
    QTimer::singleShot(100, [&] { client.cancel(); });
    const HttpResult r = client.get(server.url("/t"), 30000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorText, QStringLiteral("Cancelled."));
}

// An answer is whole only when every announced byte came: one byte short is cut short, and what
// did come is still handed back. A compressed answer announces its compressed size and is whole.
TEST(HttpClient, AnAnswerShorterThanItsLengthIsCutShortByOneByteAlready)
{
    const QByteArray body = "0123456789";
    const QByteArray packed = qCompress(body).mid(4); // a zlib stream, as "deflate" carries it
    const struct
    {
        const char *name;
        CannedAnswer answer;
        bool ok;
    } cases[] = {
        {"exact", {200, body, "text/plain", 0, body.size()}, true},
        {"one byte short", {200, body, "text/plain", 0, body.size() + 1}, false},
        {"nothing of it", {200, {}, "text/plain", 0, 5}, false},
        {"an older server's answer, ended by closing",
         {200, {}, {}, 0, -1, "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\n" + body},
         false},
        {"compressed",
         {200,
          {},
          {},
          0,
          -1,
          "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: deflate\r\n"
          "Content-Length: " +
              QByteArray::number(packed.size()) + "\r\nConnection: close\r\n\r\n" + packed},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.answer = [&](const QByteArray &) { return c.answer; };
        HttpClient client;
        const HttpResult r = client.get(server.url("/t"), 3000);
        EXPECT_EQ(r.ok, c.ok) << r.errorText.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.body, body);
        } else {
            EXPECT_EQ(r.errorText, QStringLiteral("The server's answer was cut short or broken."));
            // What did come is handed back (nothing for the answer that brought none).
            EXPECT_EQ(r.body, c.answer.body.isEmpty() && c.answer.announcedLength == 5
                                  ? QByteArray()
                                  : body);
        }
    }
}

// A server that ends the connection before its answer is whole: a chunked body without its last
// (empty) chunk, a chunk cut inside its bytes or its size line, or headers cut off. Each is a
// failure with the cut-short text, never a success holding part of the body, however soon after
// the last byte the connection is closed or reset; the whole chunked answer still reads.
TEST(HttpClient, AnAnswerCutBeforeItsEndIsBrokenWhateverItsFraming)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                            "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    const struct
    {
        const char *name;
        QByteArray raw;
        bool ok;
    } cases[] = {
        {"whole chunked", head + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", true},
        {"chunked without its last chunk", head + "5\r\nhello\r\n6\r\n world\r\n", false},
        {"chunked cut inside a chunk", head + "5\r\nhello\r\n6\r\n wo", false},
        {"chunked cut inside a size line", head + "5\r\nhello\r\n6", false},
        {"headers cut off", "HTTP/1.1 200 OK\r\nContent-Type: text/pl", false},
        {"headers without their blank line", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", false},
    };
    // How the connection ends changes which way the reading side learns of it.
    const struct
    {
        int closeDelayMs;
        bool reset;
    } ends[] = {{0, false}, {5, false}, {50, false}, {5, true}, {50, true}};
    for (const auto &c : cases) {
        for (const auto &end : ends) {
            SCOPED_TRACE(std::string(c.name) + (end.reset ? ", reset after " : ", closed after ") +
                         std::to_string(end.closeDelayMs) + " ms");
            CannedAnswer answer{200, {}, {}, 0, -1, c.raw};
            answer.closeDelayMs = end.closeDelayMs;
            answer.reset = end.reset;
            LoopbackServer server;
            server.answer = [&](const QByteArray &) { return answer; };
            HttpClient client;
            const HttpResult r = client.get(server.url("/t"), 3000);
            EXPECT_EQ(r.ok, c.ok) << r.errorText.toStdString();
            if (c.ok) {
                EXPECT_EQ(r.body, "hello world");
                EXPECT_EQ(r.errorText, QString());
            } else {
                EXPECT_EQ(r.errorText,
                          QStringLiteral("The server's answer was cut short or broken."));
            }
        }
    }
}

// Chunk sizes are hexadecimal, in either case and with leading zeros; an extension after ';' is
// read past. Answers of translation services and the update check come in chunks of any size.
TEST(HttpClient, ChunkSizesAreReadAsHexadecimal)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                            "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    const auto bytes = [](int n, char c) { return QByteArray(n, c); };
    const struct
    {
        const char *name;
        QByteArray chunks; // after the head, the last chunk included
        QByteArray body;
    } cases[] = {
        {"sixteen bytes", "10\r\n" + bytes(16, 'a') + "\r\n0\r\n\r\n", bytes(16, 'a')},
        {"ten and twenty-six bytes",
         "a\r\n" + bytes(10, 'b') + "\r\n1a\r\n" + bytes(26, 'c') + "\r\n0\r\n\r\n",
         bytes(10, 'b') + bytes(26, 'c')},
        {"capital digits", "1A\r\n" + bytes(26, 'd') + "\r\n0\r\n\r\n", bytes(26, 'd')},
        {"256 bytes after a short chunk", "3\r\nabc\r\n100\r\n" + bytes(256, 'e') + "\r\n0\r\n\r\n",
         "abc" + bytes(256, 'e')},
        {"leading zeros", "0010\r\n" + bytes(16, 'f') + "\r\n000\r\n\r\n", bytes(16, 'f')},
        {"an extension", "1a;name=value\r\n" + bytes(26, 'g') + "\r\n0\r\n\r\n", bytes(26, 'g')},
        {"4 KB in one chunk and a trailer",
         "1000\r\n" + bytes(4096, 'h') + "\r\n0\r\nX-Checked: yes\r\n\r\n", bytes(4096, 'h')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.answer = [&](const QByteArray &) {
            return CannedAnswer{200, {}, {}, 0, -1, head + c.chunks};
        };
        HttpClient client;
        const HttpResult r = client.get(server.url("/t"), 3000);
        EXPECT_TRUE(r.ok) << r.errorText.toStdString();
        EXPECT_EQ(r.body, c.body);
    }
}

} // namespace
