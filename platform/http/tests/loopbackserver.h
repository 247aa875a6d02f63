// SPDX-License-Identifier: GPL-3.0-or-later
// A canned-answer HTTP server on 127.0.0.1 (a free port) in the test's own thread: the client's
// local event loop serves it. Each request's target (path and query) is recorded, with the time
// it came in, and answered by answer(). Test code.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace Mq::Platform::Http::Testing {

struct CannedAnswer
{
    CannedAnswer(int status = 200, QByteArray body = {},
                 QByteArray contentType = "text/plain; charset=utf-8", int delayMs = 0,
                 qint64 announcedLength = -1, QByteArray raw = {}, bool never = false)
        : status(status), body(std::move(body)), contentType(std::move(contentType)),
          delayMs(delayMs), announcedLength(announcedLength), raw(std::move(raw)), never(never)
    {}
    int status;
    QByteArray body;
    QByteArray contentType;
    int delayMs;            // before the answer starts
    qint64 announcedLength; // the Content-Length sent; -1: the body's size
    QByteArray raw;         // sent as it is in place of a whole answer when not empty
    bool never;             // no answer at all (the connection stays open)
    int closeDelayMs = 0;   // between the answer's last byte and the close
    bool reset = false;     // the connection is reset rather than closed
};

class LoopbackServer final : public QObject
{
public:
    LoopbackServer();
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    quint16 port() const { return m_server.serverPort(); }
    // Closes the listening socket: later requests find nobody.
    void close() { m_server.close(); }

    std::function<CannedAnswer(const QByteArray &target)> answer;
    QList<QByteArray> targets;
    QList<qint64> times; // ms since the server was made

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QElapsedTimer m_clock;
};

} // namespace Mq::Platform::Http::Testing
