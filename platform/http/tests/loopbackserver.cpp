// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopbackserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace Mq::Platform::Http::Testing {

LoopbackServer::LoopbackServer()
{
    m_clock.start();
    // Port 0 lets the system pick a free port; port() and url() read it back afterwards.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LoopbackServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void LoopbackServer::serve(QTcpSocket *socket)
{
    // Bytes pile up in the socket's "request" property across readyRead calls; nothing is answered
    // until the blank line ending the headers arrives, and "served" gives each connection one
    // answer, ignoring anything sent later.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("served").toBool())
        return;
    socket->setProperty("served", true);
    // For "GET /a?b=1 HTTP/1.1" the target is "/a?b=1"; a request line without spaces gives an
    // empty target.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray target = line.value(1);
    targets << target;
    times << m_clock.elapsed();
    // Without an answer function every request gets the default: 200 with an empty plain-text
    // body.
    const CannedAnswer a = answer ? answer(target) : CannedAnswer{};
    if (a.never)
        return;
    QByteArray out = a.raw;
    if (out.isEmpty()) {
        out = "HTTP/1.1 " + QByteArray::number(a.status) +
              " Canned\r\nContent-Type: " + a.contentType + "\r\nContent-Length: " +
              QByteArray::number(a.announcedLength >= 0 ? a.announcedLength : a.body.size()) +
              "\r\nConnection: close\r\n\r\n" + a.body;
    }
    // The QPointer lets each delayed step skip a socket that has already been destroyed.
    QPointer<QTcpSocket> s(socket);
    QTimer::singleShot(a.delayMs, this, [this, s, out, a] {
        if (!s)
            return;
        s->write(out);
        s->flush();
        QTimer::singleShot(a.closeDelayMs, this, [s, a] {
            if (!s)
                return;
            if (a.reset)
                s->abort();
            else
                s->disconnectFromHost();
        });
    });
}

} // namespace Mq::Platform::Http::Testing
